#include "catalogue/ferries.h"

#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>

namespace kvn {
namespace {

// No crossing of the game takes days, and no route has more road than the map is wide.
constexpr std::int32_t kMaxFerryMinutes = 7 * 24 * 60;
constexpr std::int32_t kMaxRoadKm = 20000;
constexpr qsizetype kMaxCityNameLength = 64;

bool IsCityToken(const QString &City)
{
    if (City.isEmpty() || City.size() > kMaxCityNameLength)
        return false;
    for (const QChar c : City)
        if (!(c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.'))
            return false;
    return true;
}

double LinkCost(const TSeaLink &Link)
{
    return double(Link.RoadKm) + kFerryMinuteAsKm * double(Link.FerryMinutes);
}

} // namespace

int TFerryKnowledge::CityIndex(const QString &City)
{
    const auto it = FCityIndex.constFind(City);
    if (it != FCityIndex.cend())
        return it.value();
    const int index = int(FParent.size());
    FCityIndex.insert(City, index);
    FParent.push_back(index);
    return index;
}

int TFerryKnowledge::Find(int City) const
{
    while (FParent[std::size_t(City)] != City) {
        FParent[std::size_t(City)] = FParent[std::size_t(FParent[std::size_t(City)])];
        City = FParent[std::size_t(City)];
    }
    return City;
}

void TFerryKnowledge::AddRoadLink(const QString &A, const QString &B)
{
    if (!IsCityToken(A) || !IsCityToken(B) || A == B)
        return;
    const int a = Find(CityIndex(A));
    const int b = Find(CityIndex(B));
    if (a != b)
        FParent[std::size_t(a)] = b;
}

void TFerryKnowledge::AddSeaLink(const TSeaLink &Link)
{
    if (!IsCityToken(Link.From) || !IsCityToken(Link.To) || Link.From == Link.To)
        return;
    if (Link.FerryMinutes <= 0 || Link.FerryMinutes > kMaxFerryMinutes || Link.RoadKm < 0 || Link.RoadKm > kMaxRoadKm)
        return;
    CityIndex(Link.From);
    CityIndex(Link.To);
    FSeaLinks.push_back(Link);
}

void TFerryKnowledge::AddIslandCity(const QString &Island, const QString &City)
{
    if (!IsCityToken(City) || Island.isEmpty())
        return;
    CityIndex(City);
    FIslandOf.insert(City, Island);
}

void TFerryKnowledge::Finish()
{
    // The cities of one island of the list share their land, whatever the routes tell.
    QHash<QString, int> islandCity;
    for (auto it = FIslandOf.cbegin(); it != FIslandOf.cend(); ++it) {
        const int city = Find(FCityIndex.value(it.key()));
        const auto first = islandCity.constFind(it.value());
        if (first == islandCity.cend())
            islandCity.insert(it.value(), city);
        else if (Find(first.value()) != city)
            FParent[std::size_t(city)] = Find(first.value());
    }

    QSet<int> seaBound;
    for (auto it = FIslandOf.cbegin(); it != FIslandOf.cend(); ++it)
        seaBound.insert(Find(FCityIndex.value(it.key())));
    // The mainland is the largest land mass that is no island of the list; without one, a land
    // of its own that no known city has (-1), where the cities that no route names lie too.
    QHash<int, int> size;
    for (auto it = FCityIndex.cbegin(); it != FCityIndex.cend(); ++it)
        ++size[Find(it.value())];
    FMainland = -1;
    int largest = 0;
    for (auto it = size.cbegin(); it != size.cend(); ++it)
        if (!seaBound.contains(it.key()) && (it.value() > largest || (it.value() == largest && it.key() < FMainland))) {
            largest = it.value();
            FMainland = it.key();
        }

    // A land mass is sea-bound when the list names it an island, or when it has a second city and
    // only ferries join it to others. A lone city whose only known routes take a ferry is as
    // likely a port on the mainland (Hirtshals) as an island: it is taken for mainland.
    for (const TSeaLink &link : FSeaLinks) {
        const int a = Find(FCityIndex.value(link.From));
        const int b = Find(FCityIndex.value(link.To));
        if (a == b)
            continue;
        for (const int land : {a, b})
            if (land != FMainland && size.value(land) >= 2)
                seaBound.insert(land);
    }
    FLand.clear();
    for (auto it = FCityIndex.cbegin(); it != FCityIndex.cend(); ++it) {
        const int land = Find(it.value());
        FLand.insert(it.key(), seaBound.contains(land) ? land : FMainland);
    }

    // The best link of each pair of ports that lie on different land masses.
    QHash<std::pair<QString, QString>, std::size_t> best;
    FCrossings.clear();
    for (const TSeaLink &link : FSeaLinks) {
        if (FLand.value(link.From) == FLand.value(link.To))
            continue;
        auto key = link.From < link.To ? std::make_pair(link.From, link.To) : std::make_pair(link.To, link.From);
        const auto it = best.constFind(key);
        if (it == best.cend()) {
            best.insert(key, FCrossings.size());
            FCrossings.push_back(link);
        } else if (LinkCost(link) < LinkCost(FCrossings[it.value()])) {
            FCrossings[it.value()] = link;
        }
    }
}

int TFerryKnowledge::LandOf(const QString &City) const
{
    const auto it = FLand.constFind(City);
    return it == FLand.cend() ? FMainland : it.value();
}

bool TFerryKnowledge::NeedsFerry(const QString &A, const QString &B) const
{
    if (FLand.isEmpty() || A == B)
        return false;
    return LandOf(A) != LandOf(B);
}

QStringList TFerryKnowledge::Ports() const
{
    QStringList ports;
    QSet<QString> seen;
    for (const TSeaLink &link : FCrossings)
        for (const QString &port : {link.From, link.To})
            if (!seen.contains(port)) {
                seen.insert(port);
                ports.append(port);
            }
    return ports;
}

// Per city: the road km to each port of its land (-1: none or another land) and the cheapest way
// from the city to each port at all.
struct TSeaRouter::TCityWays {
    std::vector<std::int32_t> Legs;
    std::vector<TWay> ToPort;
};

namespace {
constexpr double kNoWay = std::numeric_limits<double>::infinity();
} // namespace

TSeaRouter::TSeaRouter(const TFerryKnowledge &Knowledge, TFerryKnowledge::TRoadKm RoadKm)
    : FKnowledge(Knowledge), FRoadKm(std::move(RoadKm))
{
}

TSeaRouter::~TSeaRouter() = default;

void TSeaRouter::FindPortWays() const
{
    FPorts = FKnowledge.Ports();
    const std::size_t p = std::size_t(FPorts.size());
    FPortLand.resize(p);
    QHash<QString, std::size_t> indexOf;
    for (std::size_t i = 0; i < p; ++i) {
        FPortLand[i] = FKnowledge.LandOf(FPorts[qsizetype(i)]);
        indexOf.insert(FPorts[qsizetype(i)], i);
    }
    FPortWays.assign(p * p, TWay{kNoWay, 0, 0});
    const auto offer = [&](std::size_t I, std::size_t J, const TWay &Way) {
        TWay &known = FPortWays[I * p + J];
        if (Way.Cost < known.Cost)
            known = Way;
    };
    for (std::size_t i = 0; i < p; ++i) {
        FPortWays[i * p + i] = TWay{};
        if (!FRoadKm)
            continue;
        for (std::size_t j = i + 1; j < p; ++j)
            if (FPortLand[i] == FPortLand[j]) {
                const std::int32_t km = FRoadKm(FPorts[qsizetype(i)], FPorts[qsizetype(j)]);
                if (km > 0 && km <= kMaxRoadKm) {
                    offer(i, j, TWay{double(km), km, 0});
                    offer(j, i, TWay{double(km), km, 0});
                }
            }
    }
    for (const TSeaLink &link : FKnowledge.Crossings()) {
        const std::size_t i = indexOf.value(link.From);
        const std::size_t j = indexOf.value(link.To);
        const TWay way{LinkCost(link), link.RoadKm, link.FerryMinutes};
        offer(i, j, way);
        offer(j, i, way);
    }
    // Every two ports over every port between them (a few hundred ports at most).
    for (std::size_t k = 0; k < p; ++k)
        for (std::size_t i = 0; i < p; ++i) {
            const TWay &toK = FPortWays[i * p + k];
            if (toK.Cost == kNoWay)
                continue;
            for (std::size_t j = 0; j < p; ++j) {
                const TWay &fromK = FPortWays[k * p + j];
                if (fromK.Cost != kNoWay)
                    offer(
                        i, j,
                        TWay{toK.Cost + fromK.Cost, toK.RoadKm + fromK.RoadKm, toK.FerryMinutes + fromK.FerryMinutes});
            }
        }
    FPortWaysFound = true;
}

const TSeaRouter::TCityWays &TSeaRouter::WaysOf(const QString &City) const
{
    if (const auto it = FCityWays.constFind(City); it != FCityWays.cend())
        return *it.value();
    const std::size_t p = std::size_t(FPorts.size());
    const int land = FKnowledge.LandOf(City);
    auto ways = std::make_shared<TCityWays>();
    ways->Legs.assign(p, -1);
    for (std::size_t i = 0; i < p; ++i) {
        if (FPorts[qsizetype(i)] == City)
            ways->Legs[i] = 0;
        else if (FPortLand[i] == land && FRoadKm) {
            const std::int32_t km = FRoadKm(City, FPorts[qsizetype(i)]);
            ways->Legs[i] = km > 0 && km <= kMaxRoadKm ? km : -1;
        }
    }
    ways->ToPort.assign(p, TWay{kNoWay, 0, 0});
    for (std::size_t i = 0; i < p; ++i) {
        const std::int32_t leg = ways->Legs[i];
        if (leg < 0)
            continue;
        for (std::size_t j = 0; j < p; ++j) {
            const TWay &over = FPortWays[i * p + j];
            const double cost = double(leg) + over.Cost;
            if (cost < ways->ToPort[j].Cost)
                ways->ToPort[j] = TWay{cost, leg + over.RoadKm, over.FerryMinutes};
        }
    }
    return *FCityWays.insert(City, std::move(ways)).value();
}

TSeaRoute TSeaRouter::Route(const QString &Departure, const QString &Destination) const
{
    TSeaRoute route;
    if (!FKnowledge.NeedsFerry(Departure, Destination))
        return route;
    route.Crossing = TSeaCrossing::PortsUnknown;

    // Road to a port of the departure's land, the cheapest way over the sea to a port of the
    // destination's land, and the road from there.
    const std::lock_guard lock(FMutex);
    if (!FPortWaysFound)
        FindPortWays();
    const TCityWays &from = WaysOf(Departure);
    const TCityWays &to = WaysOf(Destination);
    TWay best{kNoWay, 0, 0};
    for (std::size_t j = 0; j < to.Legs.size(); ++j) {
        const TWay &over = from.ToPort[j];
        if (to.Legs[j] < 0 || over.Cost == kNoWay)
            continue;
        const double cost = over.Cost + double(to.Legs[j]);
        if (cost < best.Cost)
            best = TWay{cost, over.RoadKm + to.Legs[j], over.FerryMinutes};
    }
    if (best.Cost == kNoWay || best.FerryMinutes <= 0)
        return route;
    route.Crossing = TSeaCrossing::Estimated;
    route.RoadKm = std::min(best.RoadKm, kMaxRoadKm);
    route.FerryMinutes = std::min(best.FerryMinutes, kMaxFerryMinutes);
    return route;
}

TFerryList ParseFerryLines(const QStringList &Lines)
{
    TFerryList list;
    const auto number = [](const QString &Field, std::int32_t Max, std::int32_t &Value) {
        bool ok = false;
        const int v = Field.trimmed().toInt(&ok);
        if (!ok || v < 0 || v > Max)
            return false;
        Value = v;
        return true;
    };
    for (qsizetype i = 0; i < Lines.size() && i < kMaxFerryLines; ++i) {
        const QString line = Lines[i].trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList fields = line.split(u';');
        if (fields[0] == u"crossing" && (fields.size() == 4 || fields.size() == 5)) {
            TSeaLink link{fields[1].trimmed(), fields[2].trimmed(), 0, 0};
            if (!IsCityToken(link.From) || !IsCityToken(link.To) || link.From == link.To ||
                !number(fields[3], kMaxFerryMinutes, link.FerryMinutes) || link.FerryMinutes <= 0 ||
                (fields.size() == 5 && !number(fields[4], kMaxRoadKm, link.RoadKm)))
                continue;
            list.Crossings.push_back(link);
        } else if (fields[0] == u"island" && fields.size() == 3) {
            const QString island = fields[1].trimmed();
            const QString city = fields[2].trimmed();
            if (IsCityToken(island) && IsCityToken(city))
                list.IslandCities.emplace_back(island, city);
        }
    }
    return list;
}

void AddFerryList(TFerryKnowledge &Knowledge, const TFerryList &List)
{
    for (const TSeaLink &link : List.Crossings)
        Knowledge.AddSeaLink(link);
    for (const auto &[island, city] : List.IslandCities)
        Knowledge.AddIslandCity(island, city);
}

} // namespace kvn
