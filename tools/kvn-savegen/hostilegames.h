// Installed games that attack the reader of the game's definitions, for the table test and the
// memory benchmark: a small sound base game, and beside it one DLC archive built to exhaust memory
// or time. The scale sets how large the attack is (1 the full size met in the wild).
#pragma once

#include <string>

namespace kvn::archives::testing {

// The cargo every hostile game's base defines, with its mass, for checking which definition won.
inline constexpr const char *HostileCargo = "acetylene";
inline constexpr int HostileCargoMass = 888;

// def.scs of a small sound game: version 1.58.1.5, country testland, cities alpha ("Alpha") and
// beta ("Beta"), the cargo above in def/cargo/acetylene.sui through def/cargo.sii, one trailer.
bool WriteHostileBaseGame(const std::string &Folder);

enum class THostileCase {
    // dlc_fan.scs: 200 list files each including the next ten times.
    FanOutIncludes,
    // dlc_big.scs: five list files of Scale * 30 MB of empty city units each, packed into kilobytes.
    ManyLargeLists,
    // dlc_bomb.scs: a list file declaring Scale * 250 MB, packed into a few hundred kilobytes.
    InflatingEntry,
};

// Writes the case's DLC archive into Folder (beside a base game). Scale divides the sizes of the
// large cases (1 the full size; tests use a fraction).
bool WriteHostileDlc(const std::string &Folder, THostileCase Case, double Scale = 1);

// A file name for messages: "dlc_fan.scs" and so on.
const char *HostileDlcName(THostileCase Case);

} // namespace kvn::archives::testing
