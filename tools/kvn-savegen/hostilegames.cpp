#include "hostilegames.h"

#include "archivewriter.h"

namespace kvn::archives::testing {

namespace {

std::string City(const std::string &Token, const std::string &Name)
{
    return "city_data: city." + Token + "\n{\n\tcity_name: \"" + Name + "\"\n\tcountry: testland\n}\n";
}

} // namespace

bool WriteHostileBaseGame(const std::string &Folder)
{
    TTestArchive def;
    def.Files = {
        {"version.sii", "SiiNunit\n{\nfs_pack_set: .set\n{\n\tapplication: eut2\n\tversion: \"1.58.1.5\"\n}\n}\n",
         false},
        {"def/country.sii", "SiiNunit\n{\n@include \"country/testland.sui\"\n}\n", false},
        {"def/country/testland.sui", "country_data: country.data.testland\n{\n\tname: \"Testland\"\n}\n", true},
        {"def/city.sii", "SiiNunit\n{\n@include \"city/alpha.sui\"\n@include \"city/beta.sui\"\n}\n", false},
        {"def/city/alpha.sui", City("alpha", "Alpha"), true},
        {"def/city/beta.sui", City("beta", "Beta"), true},
        {"def/cargo.sii", "SiiNunit\n{\n@include \"cargo/" + std::string(HostileCargo) + ".sui\"\n}\n", false},
        {"def/cargo/" + std::string(HostileCargo) + ".sui",
         "cargo_data: cargo." + std::string(HostileCargo) + "\n{\n\tmass: " + std::to_string(HostileCargoMass) +
             "\n\tvolume: 1\n}\n",
         true},
        {"def/vehicle/trailer_defs/tank.sii",
         "SiiNunit\n{\ntrailer_def : trailer_def.scs.tank.single_3.fuel\n{\n\tgross_trailer_weight_limit: "
         "40000\n\tchassis_mass: 7000\n\tlength: 13.6\n\taxles: 3\n\tvolume: 30\n\tbody_type: tank\n}\n}\n",
         true}};
    return WriteFileBytes(Folder + "/def.scs", WriteHashFsV2(def));
}

const char *HostileDlcName(THostileCase Case)
{
    switch (Case) {
    case THostileCase::FanOutIncludes:
        return "dlc_fan.scs";
    case THostileCase::ManyLargeLists:
        return "dlc_big.scs";
    case THostileCase::InflatingEntry:
        break;
    }
    return "dlc_bomb.scs";
}

bool WriteHostileDlc(const std::string &Folder, THostileCase Case, double Scale)
{
    TTestArchive dlc;
    switch (Case) {
    case THostileCase::FanOutIncludes: {
        constexpr int kFiles = 200;
        dlc.Files.push_back({"def/city.dlc_fan.sii", "SiiNunit\n{\n@include \"fan/0.sui\"\n}\n", false});
        for (int i = 0; i < kFiles; ++i) {
            std::string text;
            if (i + 1 < kFiles)
                for (int k = 0; k < 10; ++k)
                    text += "@include \"" + std::to_string(i + 1) + ".sui\"\n";
            dlc.Files.push_back({"def/fan/" + std::to_string(i) + ".sui", text, true});
        }
        break;
    }
    case THostileCase::ManyLargeLists: {
        const auto bytes = static_cast<std::size_t>(Scale * 30e6);
        for (int f = 0; f < 5; ++f) {
            std::string text = "SiiNunit\n{\n";
            text.reserve(bytes + 64);
            for (int u = 0; text.size() < bytes; ++u)
                text += "city_data : city.b" + std::to_string(f) + "_" + std::to_string(u) + " {}\n";
            dlc.Files.push_back({"def/city.big" + std::to_string(f) + ".sii", text + "}\n", true});
        }
        break;
    }
    case THostileCase::InflatingEntry: {
        const auto bytes = static_cast<std::size_t>(Scale * 250e6);
        dlc.Files.push_back({"def/city.dlc_bomb.sii", "SiiNunit\n{\n" + std::string(bytes, ' ') + "}\n", true});
        break;
    }
    }
    return WriteFileBytes(Folder + "/" + HostileDlcName(Case), WriteHashFsV2(dlc));
}

} // namespace kvn::archives::testing
