#include "catalogue/gamedefsferries.h"

#include <QStringList>
#include <cmath>

namespace kvn {
namespace {

constexpr double kMaxCrossingMinutes = 7 * 24 * 60;

} // namespace

std::optional<TGameFerry> GameFerryOf(const TDefUnit &Unit)
{
    if (Unit.Class != QStringLiteral("ferry_connection"))
        return std::nullopt;
    const QStringList parts = Unit.Name.trimmed().toLower().split(u'.');
    if (parts.size() != 3 || parts[0] != u"conn" || parts[1].isEmpty() || parts[2].isEmpty() || parts[1] == parts[2])
        return std::nullopt;
    const std::optional<double> time = Unit.Number(QStringLiteral("time"));
    if (!time || !std::isfinite(*time) || *time <= 0 || *time > kMaxCrossingMinutes)
        return std::nullopt;
    return TGameFerry{parts[1], parts[2], std::int32_t(std::lround(std::max(1.0, *time)))};
}

std::vector<TSeaLink> SeaLinksOfGameFerries(const std::vector<TGameFerry> &Ferries, const QSet<QString> &Cities)
{
    std::vector<TSeaLink> links;
    for (const TGameFerry &ferry : Ferries)
        if (Cities.contains(ferry.From) && Cities.contains(ferry.To))
            links.push_back({ferry.From, ferry.To, 0, ferry.Minutes});
    return links;
}

} // namespace kvn
