// Cities without a position placed from the job offers of the save that was read, remembered per
// map beside the learnt distances, and handed to the distance table's estimates.
#pragma once

#include "catalogue/distances.h"
#include "catalogue/locatedcities.h"
#include "savegame/siitext.h"

#include <QString>
#include <QStringList>

namespace kvn {

struct TCityLocating {
    int Located = 0;    // cities this save placed
    int Remembered = 0; // cities remembered for the map afterwards
    bool Saved = true;  // false: the file could not be written (the table has them all the same)
    QString Error;
};

// The map's remembered cities, from its knowledge folder below the learnt distances' folder, into
// the table (none for a map without). A small file: cheap enough for the window's thread at a
// profile load.
int UseRememberedCities(TDistances &Distances, const QString &MapKey);

// Places the cities of Offers that the map's data has no position for (LocateCities' rounds on
// the compiled positions), merges them into what is remembered for the map (a save written at
// SaveTime, seconds since 1970), writes that file atomically when something changed and swaps the
// result into the table. Runs on the learner's thread; nothing is written when Stop is set.
TCityLocating LocateAndRememberCities(TDistances &Distances, const std::vector<TLocatorOffer> &Offers,
                                      const QString &MapKey, qint64 SaveTime, TStopFlag Stop = nullptr);

// The located cities of one save alone (nothing read or written): for the inspector.
std::vector<TLocatedCity> LocateSaveCities(const std::vector<TLocatorOffer> &Offers, const TCityPositions &Compiled);

} // namespace kvn
