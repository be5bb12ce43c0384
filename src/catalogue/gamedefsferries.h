// The ferry crossings of the game's own definitions: the `ferry_connection` units of
// def/ferry/connection/, each named "conn.<port>.<port>", with the crossing's `time` in minutes
// as the job offers' `ferry_time` counts them.
#pragma once

#include "catalogue/ferries.h"
#include "catalogue/gamedefsreader.h"

#include <QSet>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace kvn {

// The folder the game keeps its ferry connections in (one unit a file, or several).
inline constexpr const char *kGameFerryConnectionFolder = "def/ferry/connection";

struct TGameFerry {
    QString From; // port token, lower case
    QString To;
    std::int32_t Minutes = 0;
};

// The crossing a unit describes; nothing for another class, a name of another shape, the same port
// at both ends or a time that is missing, not a number or beyond a week.
std::optional<TGameFerry> GameFerryOf(const TDefUnit &Unit);

// The crossings between ports whose token is the token of a city of the game (Cities), as links
// from port to port; the road to and from them is the rest of a route over the sea. Ports that are
// no city cannot be placed and are left out.
std::vector<TSeaLink> SeaLinksOfGameFerries(const std::vector<TGameFerry> &Ferries, const QSet<QString> &Cities);

} // namespace kvn
