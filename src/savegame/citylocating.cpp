#include "savegame/citylocating.h"

#include "catalogue/mapknowledge.h"

namespace kvn {

int UseRememberedCities(TDistances &Distances, const QString &MapKey)
{
    // A damaged file is read as far as it is sound; the next locating writes it anew.
    const TLocatedCities remembered = TLocatedCities::Read(MapKnowledgeFolder(Distances.UserFolder(), MapKey));
    Distances.UseLocatedCities(remembered.Located());
    return remembered.Count();
}

std::vector<TLocatedCity> LocateSaveCities(const std::vector<TLocatorOffer> &Offers, const TCityPositions &Compiled)
{
    return TCityLocator(Offers).Locate(Compiled.Positions());
}

namespace {

// An offer this program wrote carries the estimate the table gives for its pair: taken back as an
// anchor it would only confirm the position it came from. (A real offer that happens to equal the
// estimate to the km is lost as an anchor, which costs nothing.)
std::vector<TLocatorOffer> WithoutOwnEstimates(const std::vector<TLocatorOffer> &Offers, const TDistanceTable &Table)
{
    std::vector<TLocatorOffer> offers;
    offers.reserve(Offers.size());
    for (const TLocatorOffer &offer : Offers) {
        const TDistanceDataResult known = Table.GetDistance(offer.Departure, offer.Target);
        if (!(known.IsEstimate() && known.KM == offer.KM))
            offers.push_back(offer);
    }
    return offers;
}

} // namespace

TCityLocating LocateAndRememberCities(TDistances &Distances, const std::vector<TLocatorOffer> &Offers,
                                      const QString &MapKey, qint64 SaveTime, TStopFlag Stop)
{
    TCityLocating result;
    const auto compiled = Distances.CompiledPositions();
    if (!compiled)
        return result;
    const std::vector<TLocatedCity> located =
        LocateSaveCities(WithoutOwnEstimates(Offers, *Distances.Snapshot()), *compiled);
    result.Located = int(located.size());
    const QString folder = MapKnowledgeFolder(Distances.UserFolder(), MapKey);
    TLocatedCities remembered = TLocatedCities::Read(folder);
    const int changed = remembered.Merge(located, SaveTime);
    result.Remembered = remembered.Count();
    if (Stop && Stop->load())
        return result;
    if (changed > 0 && !folder.isEmpty())
        result.Saved = remembered.Write(folder, &result.Error);
    Distances.UseLocatedCities(remembered.Located());
    return result;
}

} // namespace kvn
