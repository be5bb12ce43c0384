// The map a profile plays on, as a key for the knowledge kept per map (catalogue/mapknowledge.h),
// and the time a save was made, which dates what is learnt from it.
//
// A map mod is told by its names: a mod whose package or shown name has the word "map" in it, or
// a word ending in "map" ("promods-map-v277", "RusMap-def", "ProMods Middle-East Add-on (Def & Map
// Package)"), or whose package belongs to a known map mod ("promods-def-v277", "roextended").
// Reading each mod's archive for map data would need the mod's files, which a profile copied from
// elsewhere or a player without the game installed does not have; the names are in every
// profile.sii. Telling a cosmetic mod with "map" in its name for a map mod costs only sharing: that
// profile learns in a table of its own.
#pragma once

#include "savegame/gamemods.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace kvn {

bool IsMapMod(const TActiveMod &Mod);

// The map key of a game with these active mods: the game alone without map mods, else the game and
// each map mod's family ("promods-map-v277" -> "promods", a workshop item -> "w" + its number),
// sorted and each once: "ets2-promods". Versions are left out, so that updating a map mod keeps its
// knowledge (a newer save's offers replace older ones anyway). A key that would pass 64 characters
// ends in a hash of the families instead.
QString MapKeyOf(const QString &Game, const std::vector<TActiveMod> &ActiveMods);

// The game of a profile from its profile.sii lines ("map_path: \"/map/usa.mbd\"" is American Truck
// Simulator); Euro Truck Simulator 2 when it cannot be told.
QString GameOfProfile(const QStringList &ProfileLines);

// The map key of the profile in ProfileFolder, from its profile.sii (decoded in memory, never
// changed). The standard map of Euro Truck Simulator 2 when there is no readable profile.sii.
QString ProfileMapKey(const QString &ProfileFolder);

// The lines of a small SII file (profile.sii, info.sii), decoded in memory when it is encrypted or
// binary; empty when missing, unreadable, larger than MaxBytes or not SII.
QStringList ReadSmallSiiLines(const QString &Path, qint64 MaxBytes = 16 * 1024 * 1024);

// When the save with this game.sii was made, in seconds since 1970 (UTC): the "file_time" of the
// info.sii the game writes beside every save, else the time game.sii was last written. 0 when
// neither is known. Times of the save's own game clock (game_time) are not used: they start again
// with every profile and say nothing about the game version.
qint64 SaveTimeOf(const QString &GameSiiPath);

// The profile folder of a save's game.sii ("<profile>/save/<name>/game.sii"); empty when the path
// does not have that shape.
QString ProfileFolderOfSave(const QString &GameSiiPath);

} // namespace kvn
