// Feeds arbitrary bytes to the file of located cities (whatever it keeps must come back unchanged
// when written and read again), and as a save to the reading of its offers and the city locator
// (whatever it places lies on the map, with finite figures).
#include "catalogue/locatedcities.h"
#include "savegame/gamesavelines.h"
#include "savegame/offerdistances.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    if (Size > std::size_t(kvn::TLocatedCities::kMaxFileBytes) + 16)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(Data), static_cast<qsizetype>(Size));
    const kvn::TLocatedCities cities = kvn::TLocatedCities::Parse(bytes);
    if (cities.Count() > kvn::TLocatedCities::kMaxCities)
        __builtin_trap();
    const QByteArray written = cities.Serialise();
    const kvn::TLocatedCities again = kvn::TLocatedCities::Parse(written);
    if (again.Count() != cities.Count() || again.Serialise() != written)
        __builtin_trap();

    // The locator's work grows with the offers; a save's worth of them is tested by the tests.
    if (Size > 64 * 1024)
        return 0;
    kvn::TGameSaveLines save;
    save.LoadFromBytes(bytes);
    const auto offers = kvn::ReadOfferDistances(save.Lines());
    const QHash<QString, QPointF> known{{QStringLiteral("a"), {0, 0}},
                                        {QStringLiteral("b"), {20000, 0}},
                                        {QStringLiteral("c"), {0, 20000}},
                                        {QStringLiteral("d"), {-15000, -15000}}};
    for (const kvn::TLocatedCity &city : kvn::TCityLocator(offers).Locate(known)) {
        if (!std::isfinite(city.Position.x()) || !std::isfinite(city.Position.y()) ||
            std::abs(city.Position.x()) > 1e6 || std::abs(city.Position.y()) > 1e6 || city.Anchors < 3 ||
            !(city.Uncertainty < 4000))
            __builtin_trap();
    }
    return 0;
}
