// Every job offer of a save with its cities, road distance and ferry time: what the city locator
// measures with. (The distance learner reads only the pairs it would learn.)
#pragma once

#include "catalogue/citylocator.h"
#include "savegame/siitext.h"

#include <QStringList>
#include <vector>

namespace kvn {

// The job offers of the save's lines, in the order of their data units: the departure is the city
// of the company unit that lists the offer, the target the city after the company in its "target"
// value. Offers without a known company, target or distance line are left out; the numbers are as
// the save has them (the locator judges them). One pass over the lines twice; returns what was
// read so far when Stop is set.
std::vector<TLocatorOffer> ReadOfferDistances(const QStringList &Lines, TStopFlag Stop = nullptr);

} // namespace kvn
