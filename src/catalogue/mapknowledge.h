// What the program learns from saves belongs to one map: the game plus the map mods a profile has
// switched on. Each map keeps its knowledge (learnt distances, located city positions) in a folder
// of its own, "maps/<map key>/" beside the program's other files, so that a ProMods profile never
// teaches the standard map and an old game version's save never outweighs a newer one.
//
// The map key is short and safe as a file name: the game's short name ("ets2", "ats"), and for a
// profile with map mods a "-" and the mods' names ("ets2-promods", "ets2-promods-rusmap"). The key
// of a profile is made in savegame/mapkey.h.
#pragma once

#include <QString>

namespace kvn {

// The game's short names.
inline QString Ets2GameKey()
{
    return QStringLiteral("ets2");
}
inline QString AtsGameKey()
{
    return QStringLiteral("ats");
}

// The map of a game without map mods, which every such profile shares.
inline QString StandardMapKey(const QString &Game = Ets2GameKey())
{
    return Game;
}

// Lower-case ASCII letters, digits and "-", 1 to 64 characters, not starting with "-": a key that
// can be a folder name on every system and never leads out of the maps folder.
bool IsSafeMapKey(const QString &Key);

// The folder of one map's knowledge below UserFolder: "<UserFolder>/maps/<MapKey>". Empty when
// UserFolder is empty or the key is not safe.
QString MapKnowledgeFolder(const QString &UserFolder, const QString &MapKey);

// The file names inside a map's folder.
inline QString MapDistancesFileName()
{
    return QStringLiteral("distances.dat");
}
inline QString MapPositionsFileName()
{
    return QStringLiteral("city-positions.dat");
}

} // namespace kvn
