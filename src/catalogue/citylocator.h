// Places cities that have no known position from the road distances of job offers.
//
// Every offer between a city without a position and a city with one tells how far apart they are
// by road; divided by the road km per map unit that is a circle around the known city on which
// the other one lies, give or take the road's detour. Three or more such circles from different
// sides pin the city down. The fit is a robust least-squares one (Huber weights, so one odd offer
// does not pull the city away), started from several points so that it does not stop in a wrong
// valley, and a city is placed only when the fit is sure of itself: its position uncertain by less
// than a few thousand units, the anchors agreeing with it, and no second place fitting about as
// well (three anchors in a row fit their mirror image just as well). Located cities anchor further
// cities in later rounds.
//
// Pure and deterministic: the same offers and positions give the same result, whatever their
// order.
#pragma once

#include <QHash>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace kvn {

// Road km per map unit of straight line to draw a circle with: road distance over straight-line
// distance, where the road's detour is taken in (a little above the table's estimate factor, which
// is a least-squares fit dominated by long routes).
inline constexpr double kLocatorRoadKmPerUnit = 0.0254;

// One job offer as read from a save.
struct TLocatorOffer {
    QString Departure;
    QString Target;
    std::int32_t KM = 0;
    std::int32_t FerryTime = 0; // minutes; above 0 the route takes a ferry and is no road anchor
};

struct TLocatorOptions {
    double RoadKmPerUnit = kLocatorRoadKmPerUnit;
    int MinAnchors = 3;
    double MaxUncertainty = 4000.0;  // map units (one standard deviation along the worst axis)
    double MaxMedianResidual = 0.20; // of the road distance
    int MaxRounds = 5;               // located cities anchor others for at most this many rounds
};

// A city placed by the fit.
struct TLocatedCity {
    QString City;
    QPointF Position;          // map units (x, z)
    double Uncertainty = 0;    // map units
    double MedianResidual = 0; // |straight-line estimate - road distance| / road distance
    int Anchors = 0;           // road distances the fit used
    int Round = 1;             // 1: from known positions only; later: also from located cities
};

// Why a fit placed no city.
enum class TLocateRefusal : std::uint8_t { None, TooFewAnchors, Uncertain, Disagreeing, Ambiguous };

struct TCityFit {
    TLocatedCity City;
    TLocateRefusal Refusal = TLocateRefusal::TooFewAnchors;
    bool Accepted() const { return Refusal == TLocateRefusal::None; }
};

class TCityLocator {
public:
    // Offers with a ferry, without a distance (below 1 km, the unknown marker 1234, or beyond any
    // road of the game), from a city to itself or with an empty city are left out; so is every
    // pair of cities that one of the offers reaches by ferry. Each pair's distance is the median
    // of its offers (the depots of a city lie a few km apart).
    explicit TCityLocator(const std::vector<TLocatorOffer> &Offers, TLocatorOptions Options = {});

    // The cities of the usable offers, sorted.
    QStringList Cities() const;
    // The road distance of a pair (either direction), 0 when the offers give none.
    std::int32_t RoadKm(const QString &A, const QString &B) const;
    // The partners of City with their road km, sorted by name.
    std::vector<std::pair<QString, std::int32_t>> RoadNeighbours(const QString &City) const;

    // Places every city of the offers that Known lacks, in rounds: the first from Known alone,
    // each further one also from the cities placed before it. Sorted by city.
    std::vector<TLocatedCity> Locate(const QHash<QString, QPointF> &Known) const;

    // One fit of City from those of its partners that Anchors holds, gated as Locate gates it.
    TCityFit FitCity(const QString &City, const QHash<QString, QPointF> &Anchors) const;

private:
    TLocatorOptions FOptions;
    // Road km by pair, the smaller name first.
    QHash<std::pair<QString, QString>, std::int32_t> FRoadKm;
    QHash<QString, std::vector<std::pair<QString, std::int32_t>>> FNeighbours;
};

// The longest road distance an offer may carry to be believed, km.
inline constexpr std::int32_t kLocatorMaxRoadKm = 20000;

} // namespace kvn
