// Which cities the sea divides, and the estimate of a route that has to cross it.
//
// The game's km of a job offer count the road only; a crossing is its `ferry_time`. So a route
// between two cities that no road joins must never be estimated as a straight line: it is the
// road to a port, the crossing, and the road from the port on the other side.
//
// What is known comes from routes the game itself gave: a route without a ferry proves that a
// road joins its two cities, a route with one tells how the sea is crossed between them (for two
// ports, the crossing itself). Cities joined by road form a land mass. An island is a land mass
// the compiled list names one, or one of two or more cities that only routes with a ferry join to
// others; every route that leaves it crosses water. The largest other land mass is the mainland,
// and a city no route names, or a lone city whose only routes take a ferry (a port such as
// Hirtshals, whose road offers a save may just lack), is taken to lie on it: the sea is assumed
// only where the routes show it.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace kvn {

// A route whose offer carries ferry minutes takes a ferry (or the train through the tunnel): its
// km are not the road distance between the two cities, and it never anchors a road estimate.
inline bool IsFerryRoute(std::int32_t FerryTime)
{
    return FerryTime > 0;
}

// A way across the sea that the game gave: from From to To it drives RoadKm on the road and
// spends FerryMinutes on board. Between two ports RoadKm is about 0.
struct TSeaLink {
    QString From;
    QString To;
    std::int32_t RoadKm = 0;
    std::int32_t FerryMinutes = 0;

    bool operator==(const TSeaLink &) const = default;
};

enum class TSeaCrossing : std::uint8_t {
    None,         // the two cities share a land mass, or nothing tells that the sea lies between
    Estimated,    // road legs to and from the ports plus the crossings
    PortsUnknown, // the sea lies between them, but no known crossing can be reached by road
};

struct TSeaRoute {
    TSeaCrossing Crossing = TSeaCrossing::None;
    std::int32_t RoadKm = 0;       // the road legs and the road the known crossings count
    std::int32_t FerryMinutes = 0; // all crossings on the way
};

// Ferry minutes count like this many km when the cheapest way over the sea is chosen.
inline constexpr double kFerryMinuteAsKm = 1.7;

class TFerryKnowledge {
public:
    // A road joins the two cities (a route without a ferry).
    void AddRoadLink(const QString &A, const QString &B);
    // A route with a ferry; links with a bad city name or absurd numbers are left out.
    void AddSeaLink(const TSeaLink &Link);
    // The city lies on the named island (from the compiled list): no road leaves it.
    void AddIslandCity(const QString &Island, const QString &City);
    // Call once after the links: joins the land masses and finds the crossings.
    void Finish();

    // The sea lies between the two cities as far as the known routes tell.
    bool NeedsFerry(const QString &A, const QString &B) const;
    // The road km between two cities of one land mass, or 0 when nothing tells them.
    using TRoadKm = std::function<std::int32_t(const QString &From, const QString &To)>;
    // The number of crossings between different land masses (for tests and the catalogue count).
    qsizetype CrossingCount() const { return qsizetype(FCrossings.size()); }

    // The ports of the crossings, each once, and the crossings between land masses.
    QStringList Ports() const;
    const std::vector<TSeaLink> &Crossings() const { return FCrossings; }
    // The land mass of a city; a city no known route names is taken to lie on the mainland.
    int LandOf(const QString &City) const;

private:
    int Find(int City) const;
    int CityIndex(const QString &City);

    QHash<QString, int> FCityIndex;
    mutable std::vector<int> FParent; // union-find over FCityIndex
    std::vector<TSeaLink> FSeaLinks;
    QHash<QString, QString> FIslandOf; // city -> island of the compiled list
    // Links between different land masses, the best one per pair of cities.
    std::vector<TSeaLink> FCrossings;
    QHash<QString, int> FLand; // city -> land mass, after Finish
    int FMainland = -1;        // the largest land mass that is no island
};

// The cheapest routes across the sea for one knowledge and one way of measuring the road.
//
// A table asks for the route of every pair it does not know, hundreds of thousands on a large
// map, so the work is shared: the best way between every two ports is worked out once, and per
// city the legs to the ports of its land and the best way from it to every port. A route is then
// one pass over the ports. The knowledge must outlive the router and not change while it lives.
class TSeaRouter {
public:
    TSeaRouter(const TFerryKnowledge &Knowledge, TFerryKnowledge::TRoadKm RoadKm);
    ~TSeaRouter();
    TSeaRouter(const TSeaRouter &) = delete;
    TSeaRouter &operator=(const TSeaRouter &) = delete;

    // The route between the two cities across the sea: the cheapest way over known crossings, with
    // the road km for the legs on land. Without any leg only a crossing from the city's own port
    // serves. Safe to call from several threads.
    TSeaRoute Route(const QString &Departure, const QString &Destination) const;

private:
    struct TWay {
        double Cost = 0;
        std::int32_t RoadKm = 0;
        std::int32_t FerryMinutes = 0;
    };
    struct TCityWays;
    void FindPortWays() const;
    const TCityWays &WaysOf(const QString &City) const;

    const TFerryKnowledge &FKnowledge;
    TFerryKnowledge::TRoadKm FRoadKm;
    mutable std::mutex FMutex;
    mutable bool FPortWaysFound = false;
    mutable QStringList FPorts;
    mutable std::vector<int> FPortLand;
    // The cheapest way from port i to port j at [i * ports + j]; Cost infinite where there is none.
    mutable std::vector<TWay> FPortWays;
    mutable QHash<QString, std::shared_ptr<const TCityWays>> FCityWays;
};

// The compiled list of the sea: "crossing;port;port;ferry minutes;road km" for a ferry between
// two ports, "island;island name;city" for a city that no road joins to the mainland. Comments,
// malformed lines and absurd numbers are left out; at most kMaxFerryLines lines are read.
inline constexpr qsizetype kMaxFerryLines = 100000;
struct TFerryList {
    std::vector<TSeaLink> Crossings;
    std::vector<std::pair<QString, QString>> IslandCities; // island, city
};
TFerryList ParseFerryLines(const QStringList &Lines);
// The knowledge the list alone gives.
void AddFerryList(TFerryKnowledge &Knowledge, const TFerryList &List);

} // namespace kvn
