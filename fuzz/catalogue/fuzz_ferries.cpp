// Feeds arbitrary text to the ferry list, and the knowledge built from it and from the same text
// read as distance lines to the sea-route search: no crash, no hang, no absurd route.
#include "catalogue/distances.h"
#include "catalogue/ferries.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    if (Size > 1 << 18)
        return 0;
    const QStringList lines =
        QString::fromUtf8(reinterpret_cast<const char *>(Data), static_cast<qsizetype>(Size)).split(u'\n');
    const kvn::TFerryList list = kvn::ParseFerryLines(lines);
    const auto positions = kvn::TCityPositions::FromLines(lines);
    const auto table = kvn::TDistanceTable::Build(lines, {}, positions, list);
    QStringList cities;
    for (const kvn::TSeaLink &link : list.Crossings)
        cities << link.From << link.To;
    for (const auto &[island, city] : list.IslandCities)
        cities << city;
    cities << QStringLiteral("berlin");
    // Each look-up walks every port; a few dozen cities are plenty to reach every branch.
    const qsizetype n = std::min<qsizetype>(cities.size(), 24);
    for (qsizetype i = 0; i < n; ++i)
        for (qsizetype j = 0; j < n; ++j) {
            const kvn::TDistanceDataResult d = table->GetDistance(cities[i], cities[j]);
            // The table's own lines may hold any number; what the program works out stays sane.
            if (d.IsEstimate() && (d.KM < 1 || d.KM > 100000 || d.FerryTime < 0 || d.FerryTime > 7 * 24 * 60))
                __builtin_trap();
            if (d.SeaCrossingUnknown && (d.KM != 0 || d.IsEstimate()))
                __builtin_trap();
        }
    return 0;
}
