#include "savegame/citylocating.h"

namespace kvn {

int UseRememberedCities(TDistances &Distances, const QString &MapKey)
{
    // A damaged file is read as far as it is sound; the next locating writes it anew.
    const TLocatedCities remembered = TLocatedCities::Read(Distances.UserFolder(), MapKey);
    Distances.UseLocatedCities(remembered.Located());
    return remembered.Count();
}

std::vector<TLocatedCity> LocateSaveCities(const std::vector<TLocatorOffer> &Offers, const TCityPositions &Compiled)
{
    return TCityLocator(Offers).Locate(Compiled.Positions());
}

TCityLocating LocateAndRememberCities(TDistances &Distances, const std::vector<TLocatorOffer> &Offers,
                                      const QString &MapKey, qint64 SaveTime, TStopFlag Stop)
{
    TCityLocating result;
    const auto compiled = Distances.CompiledPositions();
    if (!compiled)
        return result;
    const std::vector<TLocatedCity> located = LocateSaveCities(Offers, *compiled);
    result.Located = int(located.size());
    const QString folder = Distances.UserFolder();
    TLocatedCities remembered = TLocatedCities::Read(folder, MapKey);
    const int changed = remembered.Merge(located, SaveTime);
    result.Remembered = remembered.Count();
    if (Stop && Stop->load())
        return result;
    if (changed > 0 && !folder.isEmpty())
        result.Saved = remembered.Write(folder, MapKey, &result.Error);
    Distances.UseLocatedCities(remembered.Located());
    return result;
}

} // namespace kvn
