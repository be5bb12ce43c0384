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

TSeaRoute TFerryKnowledge::Route(const QString &Departure, const QString &Destination, const TRoadKm &RoadKm) const
{
    TSeaRoute route;
    if (!NeedsFerry(Departure, Destination))
        return route;
    route.Crossing = TSeaCrossing::PortsUnknown;

    // The cheapest way over ports: road legs only within one land mass, crossings between them.
    // Node 0 is the departure, node 1 the destination, then every port (FPorts, from index 2). The
    // legs between ports are worked out once per knowledge; only those of the two cities per call.
    std::call_once(*FPortRoadsOnce, [&] {
        for (const TSeaLink &link : FCrossings)
            for (const QString &port : {link.From, link.To})
                if (!FPorts.contains(port))
                    FPorts.append(port);
        const std::size_t p = std::size_t(FPorts.size());
        FPortRoads.assign(p * p, -1);
        for (std::size_t i = 0; i < p; ++i)
            for (std::size_t j = i; j < p; ++j) {
                std::int32_t km = -1;
                if (i == j)
                    km = 0;
                else if (LandOf(FPorts[qsizetype(i)]) == LandOf(FPorts[qsizetype(j)]) && RoadKm) {
                    km = RoadKm(FPorts[qsizetype(i)], FPorts[qsizetype(j)]);
                    km = km > 0 && km <= kMaxRoadKm ? km : -1;
                }
                FPortRoads[i * p + j] = FPortRoads[j * p + i] = km;
            }
    });
    QStringList nodes{Departure, Destination};
    nodes.append(FPorts);
    QHash<QString, int> nodeOf;
    for (qsizetype i = nodes.size() - 1; i >= 0; --i)
        nodeOf.insert(nodes[i], int(i)); // the two cities win over a port of the same name
    const std::size_t n = std::size_t(nodes.size());
    const std::size_t ports = n - 2;
    std::vector<int> land(n);
    for (std::size_t i = 0; i < n; ++i)
        land[i] = LandOf(nodes[qsizetype(i)]);
    std::vector<std::int32_t> endLegs(2 * n, -1);
    for (std::size_t end = 0; end < 2; ++end)
        for (std::size_t v = 0; v < n; ++v) {
            std::int32_t km = -1;
            if (nodes[qsizetype(end)] == nodes[qsizetype(v)])
                km = 0;
            else if (land[end] == land[v] && RoadKm) {
                km = RoadKm(nodes[qsizetype(end)], nodes[qsizetype(v)]);
                km = km > 0 && km <= kMaxRoadKm ? km : -1;
            }
            endLegs[end * n + v] = km;
        }
    const auto roadKm = [&](std::size_t A, std::size_t B) -> std::int32_t {
        if (A < 2)
            return endLegs[A * n + B];
        if (B < 2)
            return endLegs[B * n + A];
        return FPortRoads[(A - 2) * ports + (B - 2)];
    };
    std::vector<std::vector<const TSeaLink *>> crossingsFrom(n);
    for (const TSeaLink &link : FCrossings) {
        crossingsFrom[std::size_t(nodeOf.value(link.From))].push_back(&link);
        crossingsFrom[std::size_t(nodeOf.value(link.To))].push_back(&link);
    }

    constexpr double kNone = std::numeric_limits<double>::infinity();
    std::vector<double> cost(n, kNone);
    std::vector<std::int32_t> road(n, 0);
    std::vector<std::int32_t> ferry(n, 0);
    std::vector<bool> done(n, false);
    cost[0] = 0;
    for (;;) {
        std::size_t u = n;
        for (std::size_t i = 0; i < n; ++i)
            if (!done[i] && cost[i] < kNone && (u == n || cost[i] < cost[u]))
                u = i;
        if (u == n || u == 1)
            break;
        done[u] = true;
        const auto relax = [&](std::size_t V, double Cost, std::int32_t Road, std::int32_t Ferry) {
            if (Cost < cost[V]) {
                cost[V] = Cost;
                road[V] = Road;
                ferry[V] = Ferry;
            }
        };
        for (std::size_t v = 0; v < n; ++v) {
            if (done[v])
                continue;
            const std::int32_t km = roadKm(u, v);
            if (km >= 0)
                relax(v, cost[u] + km, road[u] + km, ferry[u]);
        }
        for (const TSeaLink *link : crossingsFrom[u]) {
            const std::size_t v = std::size_t(nodeOf.value(nodes[qsizetype(u)] == link->From ? link->To : link->From));
            if (!done[v])
                relax(v, cost[u] + LinkCost(*link), road[u] + link->RoadKm, ferry[u] + link->FerryMinutes);
        }
    }
    if (cost[1] == kNone || ferry[1] <= 0)
        return route;
    route.Crossing = TSeaCrossing::Estimated;
    route.RoadKm = std::min(road[1], kMaxRoadKm);
    route.FerryMinutes = std::min(ferry[1], kMaxFerryMinutes);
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
