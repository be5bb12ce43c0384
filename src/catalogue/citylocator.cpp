#include "catalogue/citylocator.h"

#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>

namespace kvn {
namespace {

// A residual is measured against the road distance, but short roads are not believed to better
// than about this many map units (~50 km): their detours are the largest.
constexpr double kMinResidualScale = 2000.0;
// Residuals up to this fraction of the distance count fully; beyond, their weight falls (Huber).
constexpr double kHuberDelta = 0.08;
// Even anchors that fit perfectly are not believed to better than this fraction: three circles
// always meet somewhere, and the geometry alone must then tell how sure the fit is.
constexpr double kMinResidualSigma = 0.05;
// Another minimum this far off whose cost is within this factor of the best makes the fit ambiguous.
constexpr double kAmbiguousCostFactor = 1.5;
// The game's maps lie within about +-150,000 units; a fit that runs off beyond this has failed.
constexpr double kMaxCoordinate = 1.0e6;
// Starting points are drawn from the closest anchors only: they say the most.
constexpr int kStartAnchors = 6;
constexpr int kMaxIterations = 100;

struct TAnchor {
    QPointF At;
    double Radius = 0; // map units
    double Scale = 1;  // what a residual is divided by
};

double HuberCost(double E)
{
    const double a = std::abs(E);
    return a <= kHuberDelta ? 0.5 * E * E : kHuberDelta * (a - 0.5 * kHuberDelta);
}

double HuberWeight(double E)
{
    const double a = std::abs(E);
    return a <= kHuberDelta ? 1.0 : kHuberDelta / a;
}

double RobustCost(const std::vector<TAnchor> &Anchors, QPointF P)
{
    double cost = 0;
    for (const TAnchor &a : Anchors)
        cost += HuberCost((std::hypot(P.x() - a.At.x(), P.y() - a.At.y()) - a.Radius) / a.Scale);
    return cost;
}

// The normal matrix JᵀWJ and the gradient JᵀWe at P.
struct TNormal {
    double A11 = 0, A12 = 0, A22 = 0;
    double G1 = 0, G2 = 0;
    double WeightedSquares = 0; // sum of w e²
};

TNormal NormalAt(const std::vector<TAnchor> &Anchors, QPointF P)
{
    TNormal n;
    for (const TAnchor &a : Anchors) {
        double dx = P.x() - a.At.x();
        double dy = P.y() - a.At.y();
        double d = std::hypot(dx, dy);
        if (d < 1e-6) {
            // On the anchor itself the direction is undefined; any one will do to move off it.
            dx = 1;
            dy = 0;
            d = 1e-6;
        }
        const double e = (d - a.Radius) / a.Scale;
        const double w = HuberWeight(e);
        const double jx = dx / (d * a.Scale);
        const double jy = dy / (d * a.Scale);
        n.A11 += w * jx * jx;
        n.A12 += w * jx * jy;
        n.A22 += w * jy * jy;
        n.G1 += w * jx * e;
        n.G2 += w * jy * e;
        n.WeightedSquares += w * e * e;
    }
    return n;
}

// Levenberg-Marquardt on the Huber-weighted residuals (weights renewed at every step).
QPointF Minimise(const std::vector<TAnchor> &Anchors, QPointF Start)
{
    QPointF p = Start;
    double cost = RobustCost(Anchors, p);
    double lambda = 1e-3;
    for (int i = 0; i < kMaxIterations; ++i) {
        const TNormal n = NormalAt(Anchors, p);
        const double a11 = n.A11 * (1 + lambda) + 1e-18;
        const double a22 = n.A22 * (1 + lambda) + 1e-18;
        const double det = a11 * a22 - n.A12 * n.A12;
        if (!(det > 0))
            break;
        const double dx = -(a22 * n.G1 - n.A12 * n.G2) / det;
        const double dy = -(a11 * n.G2 - n.A12 * n.G1) / det;
        const QPointF next(p.x() + dx, p.y() + dy);
        const double nextCost = RobustCost(Anchors, next);
        if (std::isfinite(nextCost) && nextCost < cost) {
            p = next;
            cost = nextCost;
            lambda = std::max(lambda * 0.3, 1e-9);
            if (std::hypot(dx, dy) < 0.5)
                break;
        } else {
            lambda *= 10;
            if (lambda > 1e8)
                break;
        }
    }
    return p;
}

// Where two anchor circles meet, or the best point between them when they do not.
void AddCircleStarts(const TAnchor &A, const TAnchor &B, std::vector<QPointF> &Starts)
{
    const double dx = B.At.x() - A.At.x();
    const double dy = B.At.y() - A.At.y();
    const double d = std::hypot(dx, dy);
    if (d < 1e-6)
        return;
    const double ux = dx / d;
    const double uy = dy / d;
    if (d >= A.Radius + B.Radius) {
        const double t = A.Radius / (A.Radius + B.Radius) * d;
        Starts.emplace_back(A.At.x() + ux * t, A.At.y() + uy * t);
        return;
    }
    if (d <= std::abs(A.Radius - B.Radius)) {
        // One circle inside the other: the nearest points lie on the line through both centres.
        const double sign = A.Radius >= B.Radius ? 1.0 : -1.0;
        Starts.emplace_back(A.At.x() + sign * ux * A.Radius, A.At.y() + sign * uy * A.Radius);
        return;
    }
    const double along = (A.Radius * A.Radius - B.Radius * B.Radius + d * d) / (2 * d);
    const double across = std::sqrt(std::max(0.0, A.Radius * A.Radius - along * along));
    const double mx = A.At.x() + ux * along;
    const double my = A.At.y() + uy * along;
    Starts.emplace_back(mx - uy * across, my + ux * across);
    Starts.emplace_back(mx + uy * across, my - ux * across);
}

double Median(std::vector<double> Values)
{
    if (Values.empty())
        return 0;
    std::sort(Values.begin(), Values.end());
    const std::size_t n = Values.size();
    return n % 2 ? Values[n / 2] : 0.5 * (Values[n / 2 - 1] + Values[n / 2]);
}

std::pair<QString, QString> PairKey(const QString &A, const QString &B)
{
    return A < B ? std::make_pair(A, B) : std::make_pair(B, A);
}

} // namespace

TCityLocator::TCityLocator(const std::vector<TLocatorOffer> &Offers, TLocatorOptions Options) : FOptions(Options)
{
    QHash<std::pair<QString, QString>, std::vector<std::int32_t>> offered;
    QSet<std::pair<QString, QString>> byFerry;
    for (const TLocatorOffer &offer : Offers) {
        if (offer.Departure.isEmpty() || offer.Target.isEmpty() || offer.Departure == offer.Target)
            continue;
        const auto key = PairKey(offer.Departure, offer.Target);
        if (offer.FerryTime > 0) {
            byFerry.insert(key);
            continue;
        }
        if (offer.KM < 1 || offer.KM == 1234 || offer.KM > kLocatorMaxRoadKm)
            continue;
        offered[key].push_back(offer.KM);
    }
    for (auto it = offered.begin(); it != offered.end(); ++it) {
        // One offer over the sea says the road between the two is not what the others measured.
        if (byFerry.contains(it.key()))
            continue;
        std::vector<std::int32_t> &kms = it.value();
        std::sort(kms.begin(), kms.end());
        const std::int32_t km = kms[(kms.size() - 1) / 2];
        FRoadKm.insert(it.key(), km);
        FNeighbours[it.key().first].emplace_back(it.key().second, km);
        FNeighbours[it.key().second].emplace_back(it.key().first, km);
    }
    for (auto &partners : FNeighbours)
        std::sort(partners.begin(), partners.end());
}

QStringList TCityLocator::Cities() const
{
    QStringList cities = FNeighbours.keys();
    cities.sort();
    return cities;
}

std::int32_t TCityLocator::RoadKm(const QString &A, const QString &B) const
{
    return FRoadKm.value(PairKey(A, B), 0);
}

std::vector<std::pair<QString, std::int32_t>> TCityLocator::RoadNeighbours(const QString &City) const
{
    return FNeighbours.value(City);
}

TCityFit TCityLocator::FitCity(const QString &City, const QHash<QString, QPointF> &Anchors) const
{
    TCityFit fit;
    fit.City.City = City;
    std::vector<TAnchor> anchors;
    const auto partners = FNeighbours.constFind(City);
    if (partners != FNeighbours.cend() && FOptions.RoadKmPerUnit > 0) {
        for (const auto &[partner, km] : *partners) {
            const auto at = Anchors.constFind(partner);
            if (at == Anchors.cend())
                continue;
            const double radius = km / FOptions.RoadKmPerUnit;
            anchors.push_back({*at, radius, std::max(radius, kMinResidualScale)});
        }
    }
    fit.City.Anchors = int(anchors.size());
    if (fit.City.Anchors < std::max(3, FOptions.MinAnchors))
        return fit; // two circles meet in two places; nothing tells which is right

    std::vector<TAnchor> nearest = anchors;
    std::stable_sort(nearest.begin(), nearest.end(),
                     [](const TAnchor &A, const TAnchor &B) { return A.Radius < B.Radius; });
    nearest.resize(std::min<std::size_t>(nearest.size(), kStartAnchors));
    std::vector<QPointF> starts;
    QPointF centroid;
    for (const TAnchor &a : anchors)
        centroid += a.At;
    starts.push_back(centroid / double(anchors.size()));
    for (std::size_t i = 0; i < nearest.size(); ++i)
        for (std::size_t j = i + 1; j < nearest.size(); ++j)
            AddCircleStarts(nearest[i], nearest[j], starts);

    struct TMinimum {
        QPointF At;
        double Cost;
    };
    std::vector<TMinimum> minima;
    for (const QPointF &start : starts) {
        const QPointF p = Minimise(anchors, start);
        const double cost = RobustCost(anchors, p);
        if (std::isfinite(cost) && std::abs(p.x()) < kMaxCoordinate && std::abs(p.y()) < kMaxCoordinate)
            minima.push_back({p, cost});
    }
    if (minima.empty()) {
        fit.Refusal = TLocateRefusal::Uncertain;
        return fit;
    }
    // The first of equal costs, so that the order of the starts decides and nothing else.
    const auto best = std::min_element(minima.begin(), minima.end(),
                                       [](const TMinimum &A, const TMinimum &B) { return A.Cost < B.Cost; });
    fit.City.Position = best->At;

    std::vector<double> residuals;
    residuals.reserve(anchors.size());
    for (const TAnchor &a : anchors) {
        const double d = std::hypot(best->At.x() - a.At.x(), best->At.y() - a.At.y());
        residuals.push_back(std::abs(d - a.Radius) / a.Radius);
    }
    fit.City.MedianResidual = Median(residuals);

    const TNormal n = NormalAt(anchors, best->At);
    const double dof = double(anchors.size()) - 2.0;
    const double sigma2 = std::max(n.WeightedSquares / dof, kMinResidualSigma * kMinResidualSigma);
    const double det = n.A11 * n.A22 - n.A12 * n.A12;
    if (!(det > 0)) {
        fit.City.Uncertainty = std::numeric_limits<double>::infinity();
    } else {
        // Covariance sigma² (JᵀWJ)⁻¹; its largest eigenvalue is the variance along the worst axis.
        const double c11 = sigma2 * n.A22 / det;
        const double c22 = sigma2 * n.A11 / det;
        const double c12 = -sigma2 * n.A12 / det;
        const double half = 0.5 * (c11 + c22);
        const double largest = half + std::sqrt(std::max(0.0, half * half - (c11 * c22 - c12 * c12)));
        fit.City.Uncertainty = std::sqrt(std::max(0.0, largest));
    }

    bool ambiguous = false;
    for (const TMinimum &other : minima) {
        const double apart = std::hypot(other.At.x() - best->At.x(), other.At.y() - best->At.y());
        if (apart > FOptions.MaxUncertainty &&
            other.Cost <= kAmbiguousCostFactor * best->Cost + 1e-9 * double(anchors.size()))
            ambiguous = true;
    }
    if (ambiguous)
        fit.Refusal = TLocateRefusal::Ambiguous;
    else if (!(fit.City.Uncertainty < FOptions.MaxUncertainty))
        fit.Refusal = TLocateRefusal::Uncertain;
    else if (!(fit.City.MedianResidual < FOptions.MaxMedianResidual))
        fit.Refusal = TLocateRefusal::Disagreeing;
    else
        fit.Refusal = TLocateRefusal::None;
    return fit;
}

std::vector<TLocatedCity> TCityLocator::Locate(const QHash<QString, QPointF> &Known) const
{
    std::vector<TLocatedCity> located;
    QHash<QString, QPointF> anchors = Known;
    const QStringList cities = Cities();
    for (int round = 1; round <= FOptions.MaxRounds; ++round) {
        // Each round anchors on what the rounds before it placed, so the order within a round
        // does not matter.
        std::vector<TLocatedCity> placed;
        for (const QString &city : cities) {
            if (anchors.contains(city))
                continue;
            TCityFit fit = FitCity(city, anchors);
            if (!fit.Accepted())
                continue;
            fit.City.Round = round;
            placed.push_back(std::move(fit.City));
        }
        if (placed.empty())
            break;
        for (TLocatedCity &city : placed) {
            anchors.insert(city.City, city.Position);
            located.push_back(std::move(city));
        }
    }
    std::sort(located.begin(), located.end(),
              [](const TLocatedCity &A, const TLocatedCity &B) { return A.City < B.City; });
    return located;
}

} // namespace kvn
