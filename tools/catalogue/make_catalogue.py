#!/usr/bin/env python3
"""Regenerates the compiled catalogue (src/catalogue/data/*.txt) from the public game data.

    tools/catalogue/make_catalogue.py [--game ets2|ats] [--sources DIR] [--out DATA_DIR] [--check]
    tools/catalogue/make_catalogue.py [--game ets2|ats] --extract FULL_SOURCES_DIR

The generator reads the small extracts kept in tools/catalogue/sources/ (origins and licences in
its README), so that anyone with the repository can rebuild and check the compiled data.
--extract makes those extracts afresh from the full public downloads (a folder holding
sources/alexoq-trucker, sources/quper-realistic-economy-cargo, ...).

--game ats does the same for American Truck Simulator: from tools/catalogue/sources/ats/ into
src/catalogue/data/ats/, with ATS_GAME_VERSION and ATS_DATA_DATE (full downloads:
sources/alexoq-trucker-ats).

The game version and the date of the data live in GAME_VERSION and DATA_DATE below and are
written to Catalogue.txt, the one place the build reads them from.

When the next game version comes out: refresh the full sources, adjust GAME_VERSION / DATA_DATE /
the source file names below, run --extract, run this script and commit the diff of
tools/catalogue/sources/ and src/catalogue/data/.
"""
import argparse
import csv
import datetime
import io
import json
import os
import re
import sys
import unicodedata

# The game build the game-defs snapshot was parsed from, and the day of that snapshot.
GAME_VERSION = "1.58"
DATA_DATE = datetime.date(2026, 3, 19)

# The full public downloads, below the folder given to --extract.
FULL_GAME_DEFS = "sources/alexoq-trucker/game-defs.ets2.json"
FULL_RAW_CARGO_DIR = "sources/quper-realistic-economy-cargo/def/cargo"
FULL_SAVE_TRAILER_BLOCKS = "sources/derived-from-saves/trailer_defs_weige0903_game.sii_4cec4fef.csv"
FULL_PAIR_DISTANCES = "sources/derived-from-saves/city_pair_distances.csv"
FULL_CITY_POSITIONS = "sources/koenvh-city-positions/ets2-cities.csv"
FULL_CITY_POSITION_CANDIDATES = "sources/koenvh-city-positions/ets2-cities-candidates.csv"
FULL_CITY_POSITIONS_LICENCE = "sources/koenvh-city-positions/LICENSE.md"

# The extracts the generator reads, in tools/catalogue/sources/.
GAME_DEFS = "game-defs.json"
RAW_CARGO = "raw-cargo-defs.json"
SAVE_TRAILER_BLOCKS = "save-trailer-blocks.csv"
PAIR_DISTANCES = "city-pair-distances.csv"
CITY_POSITIONS = "city-positions.csv"
# Cities of today's game that only a mod list or another spelling places, each with the median
# error of the estimate against real offers; those that fit worse than this are left out.
CITY_POSITION_CANDIDATES = "city-position-candidates.csv"
MAX_CANDIDATE_ERROR_PCT = 20.0
CITY_POSITIONS_LICENCE = "city-positions-LICENSE.txt"
# The names players read: cities and countries as the game shows them, trailer body and chain.
NAMES = "game-names.json"
# Written for this program: the English names of the cities whose name in the snapshot is in Greek
# or Cyrillic script (the game's English interface shows them in Latin letters), and English names
# for the cargos whose locale key is no readable word ("hwaste").
ENGLISH_NAMES = "names-english.csv"

# What the generator uses of the game-defs snapshot and of the raw cargo_data units.
GAME_DEFS_FIELDS = {
    "cities": ["country"],
    "cargo": ["fragility", "high_value", "adr_class", "groups", "volume", "mass", "value"],
    "trailers": ["gross_weight_limit", "chassis_mass", "body_mass", "length", "volume", "country_validity"],
}
# What the names extract keeps of the same snapshot.
NAMES_FIELDS = {
    "cargo": ["name"],
    "cities": ["name"],
    "countries": ["name"],
    "trailers": ["body_type", "chain_type"],
}
RAW_CARGO_FIELDS = ["name", "overweight", "maximum_distance", "fragility", "valuable", "adr_class", "group", "volume",
                    "mass", "unit_reward_per_km"]
# Later saves first: their distances replace those of older game versions.
SAVE_PRIORITY = ["sn3akyEZ_IndiaAutoBlog_819089be", "weige0903_game.sii_4cec4fef"]

# The game's cargo_data documentation gives no default for "fragility". The cargos whose raw
# definitions leave it out are glass, packed glass, tableware, mason jars, potted flowers,
# explosives, fireworks, ammunition, vaccines, compressed gases, live animals, a helicopter and a
# yacht: exactly the loads the game treats as most delicate. An omitted value therefore stands for
# the top of the scale, 1.0, the value the game-defs parser also reports for those cargos.
GAME_DEFAULT_FRAGILITY = 1.0

# Bit positions of the program's cargo group set; game groups outside it (e.g. "adr") are dropped.
CARGO_GROUP_BITS = ["nogroup", "bulk", "construction", "containers", "machinery",
                    "refrigerated", "gooseneck", "liquid", "livestock", "inloader"]

NAMES_HEADER = "# Kind; token; name shown to the player (UTF-8)"
# Trailer makers as they spell themselves; a token not listed here is shown with a capital.
TRAILER_BRANDS = {
    "scs": "SCS",
    "schmitz": "Schmitz Cargobull",
    "kassbohrer": "K\u00e4ssbohrer",
    "kogel": "K\u00f6gel",
    "schwmuller": "Schwarzm\u00fcller",
}
# The game's body types in words; one not listed here is shown as its token, blanks for "_".
TRAILER_BODIES = {
    "dryvan": "dry van",
    "curtainside": "curtainsider",
    "flatbed_brck": "flatbed",
    "log": "timber",
    "chemtank": "chemical tank",
    "foodtank": "food tank",
    "fueltank": "fuel tank",
    "gastank": "gas tank",
}
# Only trailer chains get a word: a single trailer is what a player expects.
TRAILER_CHAINS = {"double": "double", "b_double": "B-double", "hct": "HCT"}

DISTANCE_HEADER = "# Departure, Destination, shortest distance (km), ferry time (m) "
FERRIES_HEADER = "# crossing;port;port;ferry minutes;road km  -  island;island;city (no road leaves the island)"
# A route with a ferry and no more road than this runs from port to port: it is a crossing.
MAX_CROSSING_ROAD_KM = 60
# The islands of the map that no road leaves (the tunnel under the Channel is a train the game
# counts as a ferry). Great Britain is every city of the country "uk"; the others by city token.
# The generator checks them against the offers: no route without a ferry may leave an island.
ISLAND_COUNTRIES = {"great_britain": "uk"}
ISLAND_CITIES = {
    "sardinia": ["cagliari", "olbia", "sassari"],
    "sicily": ["catania", "messina", "palermo"],
    "corsica": ["ajaccio", "bastia", "bonifacio", "calvi", "lile_rousse", "porto_vecchi"],
    "crete": ["chania", "heraklion"],
    "rhodes": ["rhodes"],
    "chios": ["chios"],
    "lesbos": ["mitilini"],
    "kefalonia": ["argostoli"],
}
POSITIONS_HEADER = "# City; x; z (game-world units)"
# Positions beyond this are not of the game's map (which spans about +-150,000 units).
MAX_POSITION = 1.0e6


def fail(message):
    print("make_catalogue: " + message, file=sys.stderr)
    sys.exit(1)


def number_text(value):
    """Shortest decimal text of a number, with "." and without a trailing ".0"."""
    value = float(value)
    if value == int(value):
        return str(int(value))
    return repr(value)


def latin1_safe(text):
    try:
        text.encode("latin-1")
    except UnicodeEncodeError:
        fail("not representable in Latin-1: %r" % text)
    return text


def country_display_name(token):
    """The country as the user sees it; lower-cases back to the game's token."""
    token = token.strip().lower()
    if len(token) <= 2:
        return token.upper()
    return token[0].upper() + token[1:]


# ---------------------------------------------------------------- raw cargo definitions

def read_raw_cargo_defs(folder):
    """The cargo_data units of the raw definition files: {cargo id: {attribute: [values]}}."""
    units = {}
    unit_start = re.compile(r"^\s*cargo_data\s*:\s*([\w.]+)")
    attribute = re.compile(r"^\s*(\w+)(\[\])?\s*:\s*(.*?)\s*$")
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".sui"):
            continue
        current = None
        with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as f:
            for line in f:
                line = line.split("#", 1)[0].split("//", 1)[0]
                m = unit_start.match(line)
                if m:
                    current = units.setdefault(m.group(1), {})
                    continue
                if current is None or line.strip() in ("{", "}", ""):
                    continue
                m = attribute.match(line)
                if m:
                    current.setdefault(m.group(1), []).append(m.group(3).strip('"'))
    return units


def raw_value(unit, key, default=None):
    values = unit.get(key)
    return values[-1] if values else default


def group_mask(groups):
    mask = 0
    for g in groups:
        if g in CARGO_GROUP_BITS:
            mask |= 1 << CARGO_GROUP_BITS.index(g)
    if mask == 0:
        mask = 1  # nogroup
    return mask


def cargo_line(cargo_id, fragility, valuable, adr, groups, volume, mass, reward, heavy, max_distance):
    return ";".join([
        cargo_id,
        number_text(fragility),
        "1" if valuable else "0",
        str(int(adr)),
        str(group_mask(groups)),
        number_text(volume),
        number_text(mass),
        number_text(reward),
        "1" if heavy else "0",
        str(int(max_distance)),
    ])


def make_cargos(defs, raw):
    lines = []
    only_raw = []
    for name in sorted(set(defs["cargo"]) | {k.split(".", 1)[1] for k in raw}):
        cargo_id = "cargo." + name
        unit = raw.get(cargo_id, {})
        heavy = raw_value(unit, "overweight", "false") == "true"
        max_distance = raw_value(unit, "maximum_distance")
        max_distance = int(float(max_distance)) if max_distance else -1
        if name in defs["cargo"]:
            c = defs["cargo"][name]
            fragility = c.get("fragility")
            if unit and raw_value(unit, "fragility") is None:
                fragility = GAME_DEFAULT_FRAGILITY
            if fragility is None:
                fragility = GAME_DEFAULT_FRAGILITY
            lines.append(cargo_line(cargo_id, fragility, c.get("high_value"), c.get("adr_class") or 0,
                                    c.get("groups") or [], c["volume"], c["mass"], c["value"],
                                    heavy, max_distance))
        else:
            # Special-transporter and oversize cargos the game-defs snapshot leaves out.
            only_raw.append(name)
            fragility = raw_value(unit, "fragility")
            lines.append(cargo_line(
                cargo_id,
                float(fragility) if fragility is not None else GAME_DEFAULT_FRAGILITY,
                raw_value(unit, "valuable", "false") == "true",
                int(raw_value(unit, "adr_class", "0")),
                unit.get("group", []),
                float(raw_value(unit, "volume", "1")),
                float(raw_value(unit, "mass", "0")),
                float(raw_value(unit, "unit_reward_per_km", "0")),
                heavy, max_distance))
    return lines, only_raw


# ---------------------------------------------------------------- trailers

CHAINED_KINDS = ("double", "bdouble", "hct")


def axles_from_token(trailer_id):
    """Axle count from the chassis token of a trailer id ("scs.box.double_3_2.curtain" -> 5).

    The token is the chain kind followed by "_"-separated groups. Chained kinds (double, bdouble,
    hct) list one single-digit axle count per trailer; for single trailers (single, singl, ch)
    only the first group counts axles and later groups name lengths or container sizes
    ("single_3_15", "ch_3_33_dal"). A two-digit first group is an axle split ("single_41" = 4+1).
    """
    parts = trailer_id.split(".")
    if len(parts) < 3:
        return 0
    groups = parts[2].split("_")
    kind, rest = groups[0], groups[1:]
    counts = []
    for g in rest:
        m = re.match(r"(\d+)", g)
        counts.append(m.group(1) if m else None)
    if not counts or counts[0] is None:
        return 0
    if kind in CHAINED_KINDS:
        return sum(int(c) for c in counts if c is not None and len(c) == 1)
    return sum(int(d) for d in counts[0])


def read_save_trailer_axles(path):
    axles = {}
    with open(path, newline="", encoding="utf-8") as f:
        for row in csv.DictReader(f):
            if row["source_name"].startswith("trailer_def."):
                axles[row["source_name"]] = int(row["axles"])
    return axles


def make_trailers(defs, save_axles):
    lines = []
    checked = 0
    for trailer_id in sorted(defs["trailers"]):
        t = defs["trailers"][trailer_id]
        token = "trailer_def." + trailer_id
        axles = axles_from_token(trailer_id)
        if axles <= 0:
            fail("no axle count in trailer token " + token)
        if token in save_axles:
            checked += 1
            if save_axles[token] != axles:
                fail("axles of %s: token says %d, the save says %d" % (token, axles, save_axles[token]))
        fields = [
            latin1_safe(token),
            str(int(t["gross_weight_limit"])),
            # The empty trailer weighs its chassis plus its body, as the game adds them up.
            str(int(t["chassis_mass"]) + int(t.get("body_mass") or 0)),
            number_text(t["length"]),
            str(axles),
            number_text(t["volume"]),
        ]
        validity = t.get("country_validity") or []
        if validity:
            fields.append(",".join(sorted(v.strip().lower() for v in validity)))
        lines.append(";".join(fields))
    # Tokens of the save's own trailer blocks that this game version no longer has still tell
    # whether the token rule reads axles right.
    for token, axles in save_axles.items():
        if axles_from_token(token[len("trailer_def."):]) != axles:
            fail("axle rule disagrees with the save for " + token)
    return lines, checked


# ---------------------------------------------------------------- countries and distances

def make_countries(defs):
    lines = []
    for city in sorted(defs["cities"]):
        country = defs["cities"][city]["country"].strip().lower()  # fixes "Hungary" for pecs
        lines.append("%s;%s" % (latin1_safe(city), country_display_name(country)))
    return lines


def shown_name(kind, token, name):
    """One line of the names table; a name that would break the line stops the generator."""
    name = " ".join((name or "").split())
    if not name or ";" in name or ";" in token:
        fail("%s %r: no usable name %r" % (kind, token, name))
    return "%s;%s;%s" % (kind, token, name)


def trailer_shown_name(trailer_id, body_type, chain_type, brands=None, bodies=None, chains=None):
    """Maker, chain and body in words ("Krone curtainsider", "SCS double dry van"); the words of
    one game by default, another game's with brands, bodies and chains."""
    brands = TRAILER_BRANDS if brands is None else brands
    bodies = TRAILER_BODIES if bodies is None else bodies
    chains = TRAILER_CHAINS if chains is None else chains
    brand = trailer_id.split(".", 1)[0]
    words = [brands.get(brand, brand[:1].upper() + brand[1:])]
    if chain_type in chains:
        words.append(chains[chain_type])
    if body_type:
        words.append(bodies.get(body_type, body_type.replace("_", " ")))
    return " ".join(words)


def read_english_names(path):
    """{(kind, token): name} of the hand-written English names."""
    english = {}
    with open(path, newline="", encoding="utf-8") as f:
        for row in csv.DictReader(f):
            english[(row["kind"].strip(), row["token"].strip())] = row["name"].strip()
    return english


def is_latin_text(name):
    """True when every letter of name is in Latin script (the script of every window language)."""
    return all(not ch.isalpha() or "LATIN" in unicodedata.name(ch, "") for ch in name)


def cargo_name_key(name):
    """The readable part of a cargo's name: the snapshot's "roofing_felt", the raw "@@cn_roofing_felt@@"."""
    name = (name or "").strip().strip("@")
    return name[3:] if name.startswith("cn_") else name


# Makers in cargo keys, written as they write themselves.
CARGO_MAKERS = {"bobcat": "Bobcat", "cat": "CAT", "czloko": "CZ LOKO", "jcb": "JCB", "krone": "Krone",
                "scania": "Scania", "volvo": "Volvo"}


def words_of_key(key):
    """"roofing_felt" as "Roofing felt"; makers by their names, model codes ("ec220e") in capitals."""
    words = []
    for word in key.replace("_", " ").split():
        if word in CARGO_MAKERS:
            word = CARGO_MAKERS[word]
        elif any(ch.isdigit() for ch in word) and any(ch.isalpha() for ch in word):
            word = word.upper()
        words.append(word)
    text = " ".join(words)
    return text[:1].upper() + text[1:]


def make_names(names, defs, raw, english):
    """Cities, countries and cargos by the names the game shows, and the trailers in words.

    Keyed by the tokens the program reads and writes: the city token of the save, the lower-case
    country token (the country of Countries.txt lowered), the cargo without "cargo." and the
    trailer definition. City names in another script than Latin are given in English."""
    lines = [NAMES_HEADER]
    countries = {defs["cities"][c]["country"].strip().lower() for c in defs["cities"]}
    for token in sorted(countries):
        name = names["countries"].get(token, {}).get("name")
        if name:
            lines.append(shown_name("country", token, name))
    for token in sorted(defs["cities"]):
        name = names["cities"].get(token, {}).get("name")
        if name and not is_latin_text(name):
            if ("city", token) not in english:
                fail("city %r: %r has no English name in %s" % (token, name, ENGLISH_NAMES))
            name = english[("city", token)]
        if name:
            lines.append(shown_name("city", token, name))
    for token in sorted(set(defs["cargo"]) | {k.split(".", 1)[1] for k in raw}):
        key = cargo_name_key(names["cargo"].get(token, {}).get("name")) or \
            cargo_name_key(raw_value(raw.get("cargo." + token, {}), "name")) or token
        lines.append(shown_name("cargo", token, english.get(("cargo", key), words_of_key(key))))
    for trailer_id in sorted(defs["trailers"]):
        t = names["trailers"].get(trailer_id, {})
        lines.append(shown_name("trailer", "trailer_def." + trailer_id,
                                trailer_shown_name(trailer_id, t.get("body_type"), t.get("chain_type"))))
    return lines


def make_distances(path, cities):
    by_save = {}
    with open(path, newline="", encoding="utf-8") as f:
        for row in csv.DictReader(f):
            by_save.setdefault(row["save"], []).append(row)
    unknown_saves = set(by_save) - set(SAVE_PRIORITY)
    if unknown_saves:
        fail("no priority for saves " + ", ".join(sorted(unknown_saves)))
    pairs = {}
    for save in SAVE_PRIORITY:
        found = {}
        for row in by_save.get(save, []):
            a, b = row["src_city"].strip(), row["dst_city"].strip()
            if a not in cities or b not in cities:
                continue
            km, ferry = int(row["min_km"]), int(row["min_ferry_time"])
            key = (min(a, b), max(a, b))
            # Both directions get one value: the shorter of the two the save offers.
            if key not in found or km < found[key][0]:
                found[key] = (km, ferry)
        for key, value in found.items():
            pairs.setdefault(key, value)
    lines = [DISTANCE_HEADER]
    rows = []
    for (a, b), (km, ferry) in pairs.items():
        rows.append((a, b, km, ferry))
        if a != b:
            rows.append((b, a, km, ferry))
    for a, b, km, ferry in sorted(rows):
        lines.append("%s,%s,%d,%d" % (a, b, km, ferry))
    return lines


def make_ferries(path, defs):
    """The crossings between ports the offers show, and the cities of the islands."""
    cities = defs["cities"]
    island_of = {}
    for island, country in ISLAND_COUNTRIES.items():
        for city, item in cities.items():
            if item.get("country") == country:
                island_of[city] = island
    for island, tokens in ISLAND_CITIES.items():
        for city in tokens:
            if city not in cities:
                fail("island %s: %s is no city of the game" % (island, city))
            island_of[city] = island
    crossings = {}
    with open(path, newline="", encoding="utf-8") as f:
        for row in csv.DictReader(f):
            a, b = row["src_city"].strip(), row["dst_city"].strip()
            if a not in cities or b not in cities or a == b:
                continue
            km, ferry = int(row["min_km"]), int(row["min_ferry_time"])
            if ferry <= 0:
                if island_of.get(a) != island_of.get(b):
                    fail("%s-%s is offered without a ferry, but the sea lies between them" % (a, b))
                continue
            if km > MAX_CROSSING_ROAD_KM:
                continue
            key = (min(a, b), max(a, b))
            if key not in crossings or (ferry, km) < crossings[key]:
                crossings[key] = (ferry, km)
    lines = [FERRIES_HEADER]
    for (a, b), (ferry, km) in sorted(crossings.items()):
        lines.append("crossing;%s;%s;%d;%d" % (a, b, ferry, km))
    for city, island in sorted(island_of.items(), key=lambda item: (item[1], item[0])):
        lines.append("island;%s;%s" % (island, city))
    return lines


def read_positions(path, max_error_pct=None):
    """{city: (x, z)} of a positions file; a malformed row stops the generator. With max_error_pct,
    rows whose measured median_abs_err_pct is above it are left out."""
    positions = {}
    with open(path, newline="", encoding="utf-8") as f:
        for n, row in enumerate(csv.DictReader(f), start=2):
            if max_error_pct is not None and float(row.get("median_abs_err_pct") or "inf") > max_error_pct:
                continue
            try:
                city = row["city"].strip()
                x, z = float(row["x"]), float(row["z"])
            except (KeyError, TypeError, ValueError):
                fail("%s line %d: not city,x,z" % (path, n))
            if not city or not (abs(x) <= MAX_POSITION and abs(z) <= MAX_POSITION):
                fail("%s line %d: no city or a position off the map" % (path, n))
            if city in positions:
                fail("%s line %d: %s appears twice" % (path, n, city))
            positions[city] = (x, z)
    return positions


def make_positions(positions, cities):
    """Lines city;x;z for the cities of the game; returns them and the tokens left out."""
    lines = [POSITIONS_HEADER]
    for city in sorted(positions):
        if city in cities:
            x, z = positions[city]
            lines.append("%s;%s;%s" % (latin1_safe(city), number_text(x), number_text(z)))
    unknown = sorted(set(positions) - set(cities))
    return lines, unknown


def write_lines(path, lines, check_only=False, encoding="latin-1"):
    """Writes the file (atomically); with check_only, reports whether it would change instead."""
    data = "".join(line + "\n" for line in lines).encode(encoding)
    if check_only:
        try:
            with open(path, "rb") as f:
                return f.read() == data
        except OSError:
            return False
    write_bytes(path, data)
    return True


def extract_sources(full, dest):
    """Writes the extracts of the full public downloads that the generator reads."""
    full = os.path.abspath(full)
    if not os.path.isfile(os.path.join(full, FULL_GAME_DEFS)):
        fail("no game-defs snapshot under " + full)
    with open(os.path.join(full, FULL_GAME_DEFS), encoding="utf-8") as f:
        defs = json.load(f)
    defs_extract = {section: {key: {field: item[field] for field in fields if field in item}
                              for key, item in defs[section].items()}
                    for section, fields in GAME_DEFS_FIELDS.items()}
    names_extract = {section: {key: {field: item[field] for field in fields if field in item}
                               for key, item in defs[section].items()}
                     for section, fields in NAMES_FIELDS.items()}
    raw = read_raw_cargo_defs(os.path.join(full, FULL_RAW_CARGO_DIR))
    raw_extract = {cargo: {k: v for k, v in unit.items() if k in RAW_CARGO_FIELDS} for cargo, unit in raw.items()}
    os.makedirs(dest, exist_ok=True)
    for name, data in ((GAME_DEFS, defs_extract), (RAW_CARGO, raw_extract), (NAMES, names_extract)):
        text = json.dumps(data, sort_keys=True, indent=0, ensure_ascii=False) + "\n"
        write_bytes(os.path.join(dest, name), text.encode("utf-8"))
    for source, name in ((FULL_SAVE_TRAILER_BLOCKS, SAVE_TRAILER_BLOCKS), (FULL_PAIR_DISTANCES, PAIR_DISTANCES),
                         (FULL_CITY_POSITIONS, CITY_POSITIONS),
                         (FULL_CITY_POSITION_CANDIDATES, CITY_POSITION_CANDIDATES),
                         (FULL_CITY_POSITIONS_LICENCE, CITY_POSITIONS_LICENCE)):
        with open(os.path.join(full, source), "rb") as f:
            write_bytes(os.path.join(dest, name), f.read())
    print("extracts written to " + dest)


def write_bytes(path, data):
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


# ================================================================ American Truck Simulator
#
# The same files for the other game, from its own extracts (sources/ats/) into
# src/catalogue/data/ats/. A state stands where the European map has a country: Countries.txt
# holds "city;State" and a trailer lists the states it may be used in, lower-case as the game
# writes them. No public table of road distances or crossings exists for this map: Distances.txt
# and Ferries.txt hold their header only, and the program learns both from the player's saves.

ATS_GAME_VERSION = "1.60.1.8"
ATS_DATA_DATE = datetime.date(2026, 6, 30)

# The full public downloads, below the folder given to --extract.
ATS_FULL = "sources/alexoq-trucker-ats/"
ATS_FULL_GAME_DEFS = ATS_FULL + "game-defs.ats.json"
ATS_FULL_SPECIAL_CARGO = ATS_FULL + "scottx01_ats_cargo_summary.csv"
ATS_FULL_SPECIAL_TRAILERS = ATS_FULL + "scottx01_ats_cargo_specific_trailer_defs.csv"
ATS_FULL_EXACT_POSITIONS = ATS_FULL + "koenvh_retriever_ats_positions.csv"
ATS_FULL_PROJECTED_POSITIONS = ATS_FULL + "ats_positions_crs_estimate.csv"

# The extracts, in tools/catalogue/sources/ats/ (besides game-defs.json, game-names.json and
# names-english.csv, named as for the European map).
ATS_FOLDER = "ats"
ATS_SPECIAL_CARGO = "special-cargo.csv"
ATS_SPECIAL_TRAILERS = "special-trailers.csv"
ATS_EXACT_POSITIONS = "city-positions.csv"
ATS_PROJECTED_POSITIONS = "city-positions-projected.csv"

ATS_GAME_DEFS_FIELDS = {
    "cities": ["country"],
    "cargo": ["fragility", "high_value", "adr_class", "groups", "volume", "mass", "value", "dlc"],
    "trailers": ["gross_weight_limit", "chassis_mass", "body_mass", "length", "volume", "axles", "country_validity"],
}
ATS_NAMES_FIELDS = {
    "cargo": ["name"],
    "cities": ["name"],
    "companies": ["name"],
    "countries": ["name"],
    "trailers": ["body_type", "chain_type"],
}
# What the economy mod's cargo tables give that the snapshot lacks: the cargos and trailers of the
# special transports, and the overweight flag and maximum distance. Never its rewards: they are
# the mod's own.
ATS_SPECIAL_CARGO_FIELDS = ["cargo", "mass", "volume", "fragility", "valuable", "adr_class", "groups",
                            "overweight", "maximum_distance"]
ATS_SPECIAL_TRAILER_FIELDS = ["trailer_definition", "gross_trailer_weight_limit", "chassis_mass", "body_mass",
                              "axles", "volume", "country_validity"]
# The mod's table covers the base game's cargos only. Every cargo of the Heavy Cargo Pack is
# overweight (as all of that pack's cargos are in the European game's raw definitions).
ATS_OVERWEIGHT_PACKS = {"heavy_cargo"}
# The special cargos have no reward the game's own data gives: 0, shown as such.
ATS_UNKNOWN_REWARD = 0

ATS_TRAILER_BRANDS = {"scs": "SCS", "lodeking": "Lode King", "prestige": "Prestige"}
ATS_TRAILER_BODIES = {**TRAILER_BODIES, "log": "log", "dropdeck": "drop deck", "chipvan": "chip van",
                      "bulkfeed": "bulk feed"}
ATS_TRAILER_CHAINS = {"double": "double", "triple": "triple", "bdouble": "B-double",
                      "rmdouble": "Rocky Mountain double", "tpdouble": "turnpike double"}
# The transporters built for one cargo ("trailer_def.cars_big.car_trans"), named by what their
# token says they are; the first word found wins.
ATS_SPECIAL_TRAILER_WORDS = [("car_trans", "Car transporter"), ("van_trans", "Van transporter"),
                             ("boat", "Boat trailer"), ("frac_tank", "Frac tank"), ("mbt", "MBT trailer")]


def read_csv_rows(path, fields):
    """The rows of a CSV file as dicts; a file without one of fields stops the generator."""
    with open(path, newline="", encoding="utf-8") as f:
        reader = csv.DictReader(f)
        missing = [name for name in fields if name not in (reader.fieldnames or [])]
        if missing:
            fail("%s: no column %s" % (path, ", ".join(missing)))
        return list(reader)


def write_csv_rows(path, fields, rows):
    out = io.StringIO()
    writer = csv.writer(out, lineterminator="\n")
    writer.writerow(fields)
    for row in rows:
        writer.writerow([row[name] for name in fields])
    write_bytes(path, out.getvalue().encode("utf-8"))


def ats_extract_sources(full, dest):
    """Writes the extracts of the full downloads that the generator reads for this map."""
    full = os.path.abspath(full)
    if not os.path.isfile(os.path.join(full, ATS_FULL_GAME_DEFS)):
        fail("no game-defs snapshot under " + full)
    with open(os.path.join(full, ATS_FULL_GAME_DEFS), encoding="utf-8") as f:
        defs = json.load(f)
    os.makedirs(dest, exist_ok=True)
    for name, sections in ((GAME_DEFS, ATS_GAME_DEFS_FIELDS), (NAMES, ATS_NAMES_FIELDS)):
        data = {section: {key: {field: item[field] for field in fields if field in item}
                          for key, item in defs[section].items()}
                for section, fields in sections.items()}
        text = json.dumps(data, sort_keys=True, indent=0, ensure_ascii=False) + "\n"
        write_bytes(os.path.join(dest, name), text.encode("utf-8"))
    for source, name, fields in ((ATS_FULL_SPECIAL_CARGO, ATS_SPECIAL_CARGO, ATS_SPECIAL_CARGO_FIELDS),
                                 (ATS_FULL_SPECIAL_TRAILERS, ATS_SPECIAL_TRAILERS, ATS_SPECIAL_TRAILER_FIELDS)):
        rows = read_csv_rows(os.path.join(full, source), fields)
        write_csv_rows(os.path.join(dest, name), fields, rows)
    exact = read_csv_rows(os.path.join(full, ATS_FULL_EXACT_POSITIONS), ["city", "x", "z"])
    write_csv_rows(os.path.join(dest, ATS_EXACT_POSITIONS), ["city", "x", "z"], exact)
    projected = [{"city": row["city"], "x": row["x_est"], "z": row["z_est"]}
                 for row in read_csv_rows(os.path.join(full, ATS_FULL_PROJECTED_POSITIONS),
                                          ["city", "x_est", "z_est"])
                 if row["x_est"].strip() and row["z_est"].strip()]
    write_csv_rows(os.path.join(dest, ATS_PROJECTED_POSITIONS), ["city", "x", "z"], projected)
    print("extracts written to " + dest)


def read_special_cargo(path):
    """{cargo without "cargo.": row} of the special cargo table."""
    rows = {}
    for row in read_csv_rows(path, ATS_SPECIAL_CARGO_FIELDS):
        token = row["cargo"].strip()
        if not token.startswith("cargo.") or token[6:] in rows:
            fail("%s: bad or repeated cargo %r" % (path, token))
        rows[token[6:]] = row
    return rows


def special_number(row, field, default):
    text = (row.get(field) or "").strip()
    try:
        return float(text) if text else default
    except ValueError:
        fail("special cargo %s: %s is no number: %r" % (row.get("cargo"), field, text))


def make_ats_cargos(defs, special):
    """The snapshot's cargos with the special table's overweight flag and maximum distance, and the
    special transports' cargos that only that table has. Returns the lines and those cargos."""
    lines = []
    only_special = []
    for name in sorted(set(defs["cargo"]) | set(special)):
        row = special.get(name, {})
        c = defs["cargo"].get(name)
        heavy = (row.get("overweight") or "").strip() == "true" or (c or {}).get("dlc") in ATS_OVERWEIGHT_PACKS
        max_distance = int(special_number(row, "maximum_distance", -1))
        if c is not None:
            # Both tables read the same game version: a cargo they describe differently means one was
            # refreshed without the other.
            if row:
                # A definition without fragility has the game's default, as in the snapshot.
                for field, default in (("mass", None), ("volume", None), ("fragility", GAME_DEFAULT_FRAGILITY)):
                    if special_number(row, field, default) != float(c[field]):
                        fail("cargo %s: %s %s in the snapshot, %r in the special table"
                             % (name, field, c[field], row[field]))
            lines.append(cargo_line("cargo." + name, c["fragility"], c.get("high_value"), c.get("adr_class") or 0,
                                    c.get("groups") or [], c["volume"], c["mass"], c["value"], heavy, max_distance))
        else:
            only_special.append(name)
            lines.append(cargo_line("cargo." + name, special_number(row, "fragility", GAME_DEFAULT_FRAGILITY),
                                    (row.get("valuable") or "").strip() == "true",
                                    int(special_number(row, "adr_class", 0)), (row.get("groups") or "").split(),
                                    special_number(row, "volume", 1), special_number(row, "mass", 0),
                                    ATS_UNKNOWN_REWARD, heavy, max_distance))
    return lines, only_special


def validity_field(trailer, validity, states):
    """The states a trailer may be used in, sorted and lower-case; a state the map lacks stops the generator."""
    tokens = sorted({v.strip().lower() for v in validity if v.strip()})
    unknown = [t for t in tokens if t not in states]
    if unknown:
        fail("trailer %s: valid in %s, which the map does not have" % (trailer, ", ".join(unknown)))
    return ",".join(tokens)


def make_ats_trailers(defs, special_rows, cargos, states):
    """The snapshot's trailers and the transporters built for one cargo of the catalogue (Cargos).
    Returns the lines, the special trailers kept and those left out (no cargo of the game)."""
    lines = []
    kept, left_out = [], []
    records = []
    for trailer_id in sorted(defs["trailers"]):
        t = defs["trailers"][trailer_id]
        records.append(("trailer_def." + trailer_id, t["gross_weight_limit"], int(t["chassis_mass"]) +
                        int(t.get("body_mass") or 0), t["length"], t["axles"], t["volume"],
                        t.get("country_validity") or []))
    for row in special_rows:
        token = row["trailer_definition"].strip()
        parts = token.split(".")
        if len(parts) < 3 or parts[0] != "trailer_def" or parts[1] not in cargos:
            left_out.append(token)
            continue
        if token[len("trailer_def."):] in defs["trailers"]:
            fail("special trailer %s is in the snapshot too" % token)
        kept.append(token)
        # The special table gives no length: 0, which the program shows as unknown.
        records.append((token, float(row["gross_trailer_weight_limit"]),
                        int(float(row["chassis_mass"])) + int(float(row["body_mass"] or 0)), 0,
                        int(row["axles"]), float(row["volume"]), (row["country_validity"] or "").split()))
    for token, gross, empty, length, axles, volume, validity in sorted(records):
        if int(axles) <= 0 or int(gross) <= 0:
            fail("trailer %s: no axles or no weight limit" % token)
        fields = [latin1_safe(token), str(int(gross)), str(int(empty)), number_text(length), str(int(axles)),
                  number_text(volume)]
        if validity:
            fields.append(validity_field(token, validity, states))
        lines.append(";".join(fields))
    return lines, kept, left_out


def token_in_title_words(token):
    return " ".join(word[:1].upper() + word[1:] for word in token.split("_") if word)


def special_trailer_name(token):
    rest = token.split(".", 2)[2] if token.count(".") >= 2 else token
    for word, name in ATS_SPECIAL_TRAILER_WORDS:
        if word in rest:
            return name
    return "Special trailer"


def make_ats_names(names, defs, special, special_trailers, english):
    """States, cities, cargos, companies and trailers by the names the game shows. A company name
    that is only its token in words (the snapshot's stand-in for a name it did not find) is left
    out: the program makes the same from the token."""
    lines = [NAMES_HEADER]
    states = {defs["cities"][c]["country"].strip().lower() for c in defs["cities"]}
    for token in sorted(states):
        name = names["countries"].get(token, {}).get("name")
        if name:
            lines.append(shown_name("country", token, name))
    for token in sorted(defs["cities"]):
        name = names["cities"].get(token, {}).get("name")
        if name:
            if not is_latin_text(name):
                fail("city %r: %r is not in Latin letters" % (token, name))
            lines.append(shown_name("city", token, name))
    for token in sorted(set(defs["cargo"]) | set(special)):
        key = cargo_name_key(names["cargo"].get(token, {}).get("name")) or token
        lines.append(shown_name("cargo", token, english.get(("cargo", key), words_of_key(key))))
    for token in sorted(names["companies"]):
        name = names["companies"][token].get("name")
        if name and " ".join(name.split()) != token_in_title_words(token):
            lines.append(shown_name("company", token, name))
    for trailer_id in sorted(defs["trailers"]):
        t = names["trailers"].get(trailer_id, {})
        lines.append(shown_name("trailer", "trailer_def." + trailer_id,
                                trailer_shown_name(trailer_id, t.get("body_type"), t.get("chain_type"),
                                                   ATS_TRAILER_BRANDS, ATS_TRAILER_BODIES, ATS_TRAILER_CHAINS)))
    for token in sorted(special_trailers):
        lines.append(shown_name("trailer", token, special_trailer_name(token)))
    return lines


def make_ats_positions(exact, projected, cities):
    """Lines city;x;z: the exact position of a city where there is one, else the projected one.
    Returns the lines, how many of each kind they hold and the tokens that are no city."""
    known = dict(projected)
    known.update(exact)
    lines, unknown = make_positions(known, cities)
    exact_used = len(set(exact) & set(cities))
    return lines, exact_used, len(lines) - 1 - exact_used, unknown


def make_ats_outputs(src):
    """{file name: lines} of the compiled catalogue of this map, and what to report of it."""
    if not os.path.isfile(os.path.join(src, GAME_DEFS)):
        fail("no game-defs extract under " + src)
    with open(os.path.join(src, GAME_DEFS), encoding="utf-8") as f:
        defs = json.load(f)
    with open(os.path.join(src, NAMES), encoding="utf-8") as f:
        names = json.load(f)
    special = read_special_cargo(os.path.join(src, ATS_SPECIAL_CARGO))
    special_trailer_rows = read_csv_rows(os.path.join(src, ATS_SPECIAL_TRAILERS), ATS_SPECIAL_TRAILER_FIELDS)
    english = read_english_names(os.path.join(src, ENGLISH_NAMES))
    cities = set(defs["cities"])
    states = {defs["cities"][c]["country"].strip().lower() for c in cities}

    countries = make_countries(defs)
    cargos, only_special = make_ats_cargos(defs, special)
    trailers, special_trailers, left_out = make_ats_trailers(defs, special_trailer_rows,
                                                             set(defs["cargo"]) | set(special), states)
    shown_names = make_ats_names(names, defs, special, special_trailers, english)
    positions, exact_used, projected_used, unknown = make_ats_positions(
        read_positions(os.path.join(src, ATS_EXACT_POSITIONS)),
        read_positions(os.path.join(src, ATS_PROJECTED_POSITIONS)), cities)
    timestamp = int(datetime.datetime(ATS_DATA_DATE.year, ATS_DATA_DATE.month, ATS_DATA_DATE.day,
                                      tzinfo=datetime.timezone.utc).timestamp())
    outputs = {
        "Countries.txt": countries,
        "Cargos.txt": cargos,
        "TrailerDefinitions.txt": trailers,
        "Distances.txt": [DISTANCE_HEADER],
        "CityPositions.txt": positions,
        "Ferries.txt": [FERRIES_HEADER],
        "Names.txt": shown_names,
        "Catalogue.txt": ["game-version=%s" % ATS_GAME_VERSION, "data-timestamp=%d" % timestamp],
    }
    kinds = [line.split(";", 1)[0] for line in shown_names[1:]]
    report = [
        "cities %d in %d states" % (len(countries), len(states)),
        "cargos %d (%d only in the special table: %s; heavy %d, with a maximum distance %d)"
        % (len(cargos), len(only_special), " ".join(only_special), sum(l.split(";")[8] == "1" for l in cargos),
           sum(l.split(";")[9] != "-1" for l in cargos)),
        "trailers %d (%d special transporters; %d valid in some states only)"
        % (len(trailers), len(special_trailers), sum(l.count(";") == 6 for l in trailers)),
        "names %d (%s)" % (len(kinds), ", ".join("%s %d" % (k, kinds.count(k))
                                               for k in ("country", "city", "cargo", "company", "trailer"))),
        "city positions %d: %d exact, %d projected (%d cities have none: %s)"
        % (len(positions) - 1, exact_used, projected_used, len(cities) - (len(positions) - 1),
           " ".join(sorted(cities - {l.split(";")[0] for l in positions[1:]}))),
    ]
    if left_out:
        report.append("special trailers left out, for no cargo of the game: " + " ".join(left_out))
    if unknown:
        report.append("positions left out, not cities of this game version: " + " ".join(unknown))
    return outputs, report


def make_ets2_outputs(src):
    """{file name: lines} of the compiled catalogue of the European map, and what to report of it."""
    if not os.path.isfile(os.path.join(src, GAME_DEFS)):
        fail("no game-defs extract under " + src)
    with open(os.path.join(src, GAME_DEFS), encoding="utf-8") as f:
        defs = json.load(f)
    with open(os.path.join(src, RAW_CARGO), encoding="utf-8") as f:
        raw = json.load(f)
    with open(os.path.join(src, NAMES), encoding="utf-8") as f:
        names = json.load(f)
    save_axles = read_save_trailer_axles(os.path.join(src, SAVE_TRAILER_BLOCKS))

    countries = make_countries(defs)
    shown_names = make_names(names, defs, raw, read_english_names(os.path.join(src, ENGLISH_NAMES)))
    cargos, only_raw = make_cargos(defs, raw)
    trailers, checked = make_trailers(defs, save_axles)
    distances = make_distances(os.path.join(src, PAIR_DISTANCES), set(defs["cities"]))
    ferries = make_ferries(os.path.join(src, PAIR_DISTANCES), defs)
    known_positions = read_positions(os.path.join(src, CITY_POSITIONS))
    for city, position in read_positions(os.path.join(src, CITY_POSITION_CANDIDATES),
                                         MAX_CANDIDATE_ERROR_PCT).items():
        known_positions.setdefault(city, position)
    positions, unknown_positions = make_positions(known_positions, set(defs["cities"]))
    timestamp = int(datetime.datetime(DATA_DATE.year, DATA_DATE.month, DATA_DATE.day,
                                      tzinfo=datetime.timezone.utc).timestamp())

    outputs = {
        "Countries.txt": countries,
        "Cargos.txt": cargos,
        "TrailerDefinitions.txt": trailers,
        "Distances.txt": distances,
        "CityPositions.txt": positions,
        "Ferries.txt": ferries,
        "Names.txt": shown_names,
        "Catalogue.txt": ["game-version=%s" % GAME_VERSION, "data-timestamp=%d" % timestamp],
    }
    report = [
        "cities %d in %d countries" % (len(countries), len({l.split(";")[1] for l in countries})),
        "cargos %d (%d only in the raw definitions: %s)" % (len(cargos), len(only_raw), " ".join(only_raw)),
        "trailers %d (axles checked against %d save blocks)" % (len(trailers), checked),
        "names %d" % (len(shown_names) - 1),
        "distance lines %d" % (len(distances) - 1),
        "ferry crossings %d, island cities %d" % (sum(l.startswith("crossing;") for l in ferries),
                                                 sum(l.startswith("island;") for l in ferries)),
        "city positions %d (%d cities of the game have none)" % (len(positions) - 1,
                                                                 len(countries) - (len(positions) - 1)),
    ]
    if unknown_positions:
        report.append("positions left out, not cities of this game version: " + " ".join(unknown_positions))
    return outputs, report


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    repo = os.path.dirname(os.path.dirname(here))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--game", choices=("ets2", "ats"), default="ets2",
                        help="the map: ets2 (default) or ats, which reads sources/ats and writes data/ats")
    parser.add_argument("--sources", help="the folder of the extracts (default: tools/catalogue/sources, "
                                          "or its folder ats)")
    parser.add_argument("--out", help="the folder of the compiled files (default: src/catalogue/data, "
                                      "or its folder ats)")
    parser.add_argument("--check", action="store_true",
                        help="write nothing; exit 1 when the files differ from what the sources give")
    parser.add_argument("--extract", metavar="FULL_SOURCES_DIR",
                        help="write the extracts into --sources from the full public downloads, then stop")
    args = parser.parse_args()
    sub = [ATS_FOLDER] if args.game == "ats" else []
    src = os.path.abspath(args.sources or os.path.join(here, "sources", *sub))
    out = os.path.abspath(args.out or os.path.join(repo, "src", "catalogue", "data", *sub))
    if args.extract:
        (ats_extract_sources if args.game == "ats" else extract_sources)(args.extract, src)
        return
    outputs, report = (make_ats_outputs if args.game == "ats" else make_ets2_outputs)(src)

    if not args.check:
        os.makedirs(out, exist_ok=True)
    # Only the names need more than Latin-1 ("Łódź", "Ελληνική Δημοκρατία").
    stale = [name for name, lines in outputs.items()
             if not write_lines(os.path.join(out, name), lines, check_only=args.check,
                                encoding="utf-8" if name == "Names.txt" else "latin-1")]
    if args.check and stale:
        fail("out of date: " + ", ".join(stale))
    for line in report:
        print(line)


if __name__ == "__main__":
    main()
