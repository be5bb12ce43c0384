"""Checks of the American Truck Simulator part of the catalogue generator."""
import contextlib
import filecmp
import io
import json
import os
import tempfile
import unittest

import make_catalogue as mc

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
SOURCES = os.path.join(HERE, "sources", mc.ATS_FOLDER)
# The full public downloads, beside the repository when they are there at all.
FULL = os.path.join(REPO, "..", "shared", "data")


def fields_of(lines, sep=";"):
    return {line.split(sep, 1)[0]: line.split(sep) for line in lines if not line.startswith("#")}


class Compiled(unittest.TestCase):
    """The catalogue the extracts in the repository give."""

    @classmethod
    def setUpClass(cls):
        with contextlib.redirect_stdout(io.StringIO()):
            cls.outputs, cls.report = mc.make_ats_outputs(SOURCES)

    def test_counts_of_game_1_60(self):
        countries = fields_of(self.outputs["Countries.txt"])
        self.assertEqual(len(countries), 284)
        self.assertEqual(len({f[1] for f in countries.values()}), 20)
        self.assertEqual(countries["alamogordo"][1], "New_mexico")  # lowered, the state token
        cargos = fields_of(self.outputs["Cargos.txt"])
        # 264 of the snapshot and 12 special transports only the special table has.
        self.assertEqual(len(cargos), 264 + 12)
        self.assertIn("cargo.cars_suv", cargos)
        trailers = fields_of(self.outputs["TrailerDefinitions.txt"])
        self.assertEqual(len(trailers), 562 + 15)
        names = [line.split(";") for line in self.outputs["Names.txt"][1:]]
        named = {(kind, token) for kind, token, _ in names}
        for city, (_, state) in countries.items():
            self.assertIn(("city", city), named)
            self.assertIn(("country", state.lower()), named)
        self.assertIn(["company", "18w_trl_svc", "18 Wheels"], names)
        # 217 companies; those the snapshot names only by their token in words are left to the program.
        with open(os.path.join(SOURCES, mc.NAMES), encoding="utf-8") as f:
            self.assertEqual(len(json.load(f)["companies"]), 217)
        companies = {token for kind, token, _ in names if kind == "company"}
        self.assertEqual(len(companies), 197)
        self.assertNotIn("aport_abq", companies)  # "Aport Abq"
        self.assertEqual(self.outputs["Distances.txt"], [mc.DISTANCE_HEADER])
        self.assertEqual(self.outputs["Ferries.txt"], [mc.FERRIES_HEADER])
        self.assertIn("game-version=1.60.1.8", self.outputs["Catalogue.txt"])

    def test_cargo_flags_and_special_cargos(self):
        cargos = fields_of(self.outputs["Cargos.txt"])
        self.assertEqual(cargos["cargo.motor_grader"][8], "1")  # overweight in the special table
        self.assertEqual(cargos["cargo.transformer"][8], "1")  # Heavy Cargo Pack
        self.assertEqual(cargos["cargo.boat"][8], "0")  # oversize, not overweight
        self.assertEqual(cargos["cargo.cattle"][9], "600")
        self.assertEqual(cargos["cargo.stones"][9], "400")
        self.assertEqual(sum(f[9] != "-1" for f in cargos.values()), 6)
        # The special table's rewards are the mod's: a cargo only it has gets none.
        self.assertEqual(cargos["cargo.cars_suv"][7], "0")

    def test_trailers_bound_to_states_name_states_of_the_map(self):
        states = {f[1].lower() for f in fields_of(self.outputs["Countries.txt"]).values()}
        trailers = fields_of(self.outputs["TrailerDefinitions.txt"])
        bound = {token: f[6].split(",") for token, f in trailers.items() if len(f) == 7}
        self.assertEqual(len(bound), 140)
        for token, valid in bound.items():
            self.assertTrue(set(valid) <= states, token)
            self.assertEqual(valid, sorted(valid), token)
        # A 53 ft drop deck is for the western and central states, not California.
        dropdeck = bound["trailer_def.lodeking.bril_drop.single_53.dropdeck_alw"]
        self.assertIn("texas", dropdeck)
        self.assertNotIn("california", dropdeck)
        self.assertEqual(trailers["trailer_def.lodeking.bril_drop.single_48.dropdeck_alw"][4], "2")
        self.assertEqual(trailers["trailer_def.cars_suv.van_trans"][3], "0")  # length unknown

    def test_exact_positions_win_over_projected_ones(self):
        positions = fields_of(self.outputs["CityPositions.txt"])
        self.assertEqual(len(positions), 279)
        self.assertEqual(positions["aberdeen_wa"][1:], ["-105848", "-61123.8"])  # exact, not -106211.7
        self.assertEqual(positions["abilene"][1:], ["-17842.8", "36512.9"])  # projected only
        self.assertIn("primm", positions)  # exact only
        self.assertNotIn("pajarito", positions)
        self.assertIn("116 exact, 163 projected", "\n".join(self.report))


class Fixtures(unittest.TestCase):
    DEFS = {"cities": {"dallas": {"country": "texas"}, "santa_fe": {"country": "new_mexico"}},
            "cargo": {"gravel": {"fragility": 0.1, "high_value": False, "adr_class": 0, "groups": ["bulk"],
                                 "volume": 1, "mass": 1500, "value": 0.5},
                      "dozer": {"fragility": 0.3, "high_value": True, "adr_class": 0, "groups": ["machinery"],
                                "volume": 30, "mass": 40000, "value": 9, "dlc": "heavy_cargo"}},
            "trailers": {"scs.flatbed.single_53.flatbed": {"gross_weight_limit": 30000, "chassis_mass": 6000,
                                                           "body_mass": 500, "length": 16.15, "volume": 100,
                                                           "axles": 2, "country_validity": ["Texas ", "new_mexico"]}}}
    SPECIAL = {"gravel": {"cargo": "cargo.gravel", "mass": "1500", "volume": "1", "fragility": "0.1",
                          "overweight": "", "maximum_distance": "400"},
               "cars_suv": {"cargo": "cargo.cars_suv", "mass": "54.4", "volume": "1", "fragility": "0.95",
                            "valuable": "true", "adr_class": "", "groups": "machinery", "overweight": "",
                            "maximum_distance": ""}}
    SPECIAL_TRAILERS = [
        {"trailer_definition": "trailer_def.cars_suv.van_trans", "gross_trailer_weight_limit": "11344.11",
         "chassis_mass": "5900", "body_mass": "0", "axles": "2", "volume": "100", "country_validity": ""},
        {"trailer_definition": "trailer_def.dryvan.scs_dry45r", "gross_trailer_weight_limit": "5875.2",
         "chassis_mass": "5874.1", "body_mass": "0", "axles": "2", "volume": "100", "country_validity": ""},
    ]

    def test_cargos_take_flags_from_the_special_table_and_the_heavy_pack(self):
        lines, only_special = mc.make_ats_cargos(self.DEFS, self.SPECIAL)
        self.assertEqual(only_special, ["cars_suv"])
        self.assertEqual(lines, ["cargo.cars_suv;0.95;1;0;16;1;54.4;0;0;-1",
                                 "cargo.dozer;0.3;1;0;16;30;40000;9;1;-1",
                                 "cargo.gravel;0.1;0;0;2;1;1500;0.5;0;400"])

    def test_sources_that_disagree_stop_the_generator(self):
        special = {"gravel": {**self.SPECIAL["gravel"], "mass": "1600"}}
        with contextlib.redirect_stderr(io.StringIO()) as err, self.assertRaises(SystemExit):
            mc.make_ats_cargos(self.DEFS, special)
        self.assertIn("gravel", err.getvalue())

    def test_state_validity_and_special_trailers(self):
        lines, kept, left_out = mc.make_ats_trailers(self.DEFS, self.SPECIAL_TRAILERS, {"gravel", "cars_suv"},
                                                     {"texas", "new_mexico"})
        self.assertEqual(lines, ["trailer_def.cars_suv.van_trans;11344;5900;0;2;100",
                                 "trailer_def.scs.flatbed.single_53.flatbed;30000;6500;16.15;2;100;new_mexico,texas"])
        self.assertEqual(kept, ["trailer_def.cars_suv.van_trans"])
        self.assertEqual(left_out, ["trailer_def.dryvan.scs_dry45r"])
        # A state the map does not have is a fault of the sources.
        with contextlib.redirect_stderr(io.StringIO()) as err, self.assertRaises(SystemExit):
            mc.make_ats_trailers(self.DEFS, [], set(), {"texas"})
        self.assertIn("new_mexico", err.getvalue())

    def test_exact_position_before_projected(self):
        lines, exact, projected, unknown = mc.make_ats_positions(
            {"dallas": (1.0, 2.0), "atlantis": (0.0, 0.0)}, {"dallas": (9.0, 9.0), "santa_fe": (3.0, -4.5)},
            {"dallas", "santa_fe", "pedro"})
        self.assertEqual(lines, [mc.POSITIONS_HEADER, "dallas;1;2", "santa_fe;3;-4.5"])
        self.assertEqual((exact, projected, unknown), (1, 1, ["atlantis"]))


@unittest.skipUnless(os.path.isfile(os.path.join(FULL, mc.ATS_FULL_GAME_DEFS)), "the full downloads are not here")
class Extracts(unittest.TestCase):
    def test_extracts_are_what_the_full_downloads_give(self):
        with tempfile.TemporaryDirectory() as tmp, contextlib.redirect_stdout(io.StringIO()):
            mc.ats_extract_sources(FULL, tmp)
            written = sorted(os.listdir(tmp))
            self.assertIn(mc.GAME_DEFS, written)
            _, mismatch, errors = filecmp.cmpfiles(tmp, SOURCES, written, shallow=False)
        self.assertEqual(mismatch + errors, [])


if __name__ == "__main__":
    unittest.main()
