// How well the city locator places cities, measured where the truth is known: every city of a real
// save that has a position in the map's data is left out in turn and placed from the save's offers
// to the other cities with a position (leave one out). Prints the share placed and why the others
// were refused, the position error (map units, and km at the locator's road km per unit), the error
// of the km estimated from the located position against the offered road km, beside the error of
// the same estimate from the true position, short (< 300 km) and long routes apart, and the time a
// whole locating of the save takes. Skips the saves of ../shared that are absent.
#include "catalogue/citylocator.h"
#include "catalogue/distances.h"
#include "savegame/gamesavelines.h"
#include "savegame/offerdistances.h"
#include "savegame/siidecryption.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace kvn;

namespace {

constexpr std::int32_t kShortRouteKm = 300;

double Percentile(std::vector<double> Values, double P)
{
    if (Values.empty())
        return std::nan("");
    std::sort(Values.begin(), Values.end());
    const double at = P * double(Values.size() - 1);
    const auto lo = std::size_t(std::floor(at));
    const auto hi = std::min(Values.size() - 1, lo + 1);
    return Values[lo] + (Values[hi] - Values[lo]) * (at - double(lo));
}

void PrintSpread(const char *Title, const std::vector<double> &Values, double Scale, const char *Unit)
{
    std::printf("  %-44s n=%5zu  median %8.1f %s  p90 %8.1f %s\n", Title, Values.size(),
                Percentile(Values, 0.5) * Scale, Unit, Percentile(Values, 0.9) * Scale, Unit);
}

double Distance(QPointF A, QPointF B)
{
    return std::hypot(A.x() - B.x(), A.y() - B.y());
}

void Measure(const QString &Title, const QString &File, const TCityPositions &Compiled)
{
    QTemporaryDir scratch;
    QString readable = File;
    const TSiiDecrypter decrypter(QStringLiteral(KVN_BIN_DIR));
    if (!IsReadable(decrypter.DecryptCopy(File, scratch.path(), readable))) {
        std::printf("%s: could not be decoded (is SII_Decrypt.exe built?), skipped\n", qPrintable(Title));
        return;
    }
    TGameSaveLines save;
    if (!save.LoadFromFile(readable).ok()) {
        std::printf("%s: could not be read, skipped\n", qPrintable(Title));
        return;
    }
    QElapsedTimer timer;
    timer.start();
    const std::vector<TLocatorOffer> offers = ReadOfferDistances(save.Lines());
    const double readMs = timer.nsecsElapsed() / 1e6;
    timer.restart();
    const TCityLocator locator(offers);
    const std::vector<TLocatedCity> located = locator.Locate(Compiled.Positions());
    const double locateMs = timer.nsecsElapsed() / 1e6;

    const QStringList cities = locator.Cities();
    int withPosition = 0;
    for (const QString &city : cities)
        withPosition += Compiled.Positions().contains(city) ? 1 : 0;
    int rounds = 0;
    for (const TLocatedCity &city : located)
        rounds = std::max(rounds, city.Round);
    std::printf("\n%s: %zu offers, %lld cities with road offers, %d with a position, %lld without\n", qPrintable(Title),
                offers.size(), qlonglong(cities.size()), withPosition, qlonglong(cities.size() - withPosition));
    std::printf("  locating the save: %zu cities placed in %d rounds, %.1f ms (reading the offers %.1f ms)\n",
                located.size(), rounds, locateMs, readMs);

    int placed = 0;
    int refused[5] = {};
    std::vector<double> positionErrors;
    std::vector<double> shortLocated, shortTrue, longLocated, longTrue;
    int shortRefused = 0;
    int longRefused = 0;
    for (const QString &city : cities) {
        const auto truth = Compiled.Positions().constFind(city);
        if (truth == Compiled.Positions().cend())
            continue;
        QHash<QString, QPointF> anchors = Compiled.Positions();
        anchors.remove(city);
        const TCityFit fit = locator.FitCity(city, anchors);
        if (!fit.Accepted()) {
            ++refused[int(fit.Refusal)];
            continue;
        }
        ++placed;
        positionErrors.push_back(Distance(fit.City.Position, *truth));
        // Each road of the city is estimated from a fit that did not see it (a second leave one
        // out), so that the figure says how good estimates to other cities are.
        for (const auto &[partner, km] : locator.RoadNeighbours(city)) {
            const auto other = anchors.constFind(partner);
            if (other == anchors.cend())
                continue;
            QHash<QString, QPointF> without = anchors;
            without.remove(partner);
            const TCityFit heldOut = locator.FitCity(city, without);
            const double fromTruth = std::lround(kRoadKmPerGameUnit * Distance(*truth, *other));
            (km < kShortRouteKm ? shortTrue : longTrue).push_back(std::abs(fromTruth - km) / km);
            if (!heldOut.Accepted()) {
                ++(km < kShortRouteKm ? shortRefused : longRefused);
                continue;
            }
            const double fromLocated = std::lround(kRoadKmPerGameUnit * Distance(heldOut.City.Position, *other));
            (km < kShortRouteKm ? shortLocated : longLocated).push_back(std::abs(fromLocated - km) / km);
        }
    }
    std::printf("  leave one out: %d of %d placed; refused: %d too few anchors, %d uncertain, %d disagreeing, %d "
                "ambiguous\n",
                placed, withPosition, refused[int(TLocateRefusal::TooFewAnchors)],
                refused[int(TLocateRefusal::Uncertain)], refused[int(TLocateRefusal::Disagreeing)],
                refused[int(TLocateRefusal::Ambiguous)]);
    PrintSpread("position error", positionErrors, 1.0, "units");
    PrintSpread("position error", positionErrors, kLocatorRoadKmPerUnit, "km   ");
    std::printf("  roads of placed cities, estimated from a fit without them (%d short, %d long not placed then):\n",
                shortRefused, longRefused);
    PrintSpread("km error < 300 km, from the located position", shortLocated, 100.0, "%    ");
    PrintSpread("km error < 300 km, from the true position", shortTrue, 100.0, "%    ");
    PrintSpread("km error >= 300 km, from the located position", longLocated, 100.0, "%    ");
    PrintSpread("km error >= 300 km, from the true position", longTrue, 100.0, "%    ");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TDistances distances;
    const auto compiled = distances.CompiledPositions();
    std::printf("City locator, leave one out on real saves (%lld compiled positions; position km at %.4f km per "
                "unit, estimates at %.5f)\n",
                qlonglong(compiled->Count()), kLocatorRoadKmPerUnit, kRoadKmPerGameUnit);
    const struct {
        const char *Title;
        const char *File;
    } saves[] = {
        {"recent-text-save (December 2025, standard map)", KVN_SHARED_DIR "/realsaves/recent-text-save/game.sii"},
        {"encrypted-2025 (ProMods)", KVN_SHARED_DIR "/realsaves/encrypted-2025/save/1/game.sii"},
    };
    // What the window's thread pays when a map's located cities come into the table.
    distances.ReloadDistances();
    std::vector<TLocatedCity> many;
    for (int i = 0; i < 400; ++i)
        many.push_back({QStringLiteral("located_%1").arg(i), QPointF(i * 100.0, -i * 100.0), 1000, 0.1, 5, 1});
    QElapsedTimer swap;
    swap.start();
    distances.UseLocatedCities(many);
    std::printf("swapping 400 located cities into the table of %zu entries: %.1f ms\n",
                distances.Snapshot()->Entries().size(), swap.nsecsElapsed() / 1e6);
    for (const auto &save : saves) {
        if (!QFileInfo::exists(QString::fromUtf8(save.File))) {
            std::printf("\n%s: absent, skipped\n", save.Title);
            continue;
        }
        Measure(QString::fromUtf8(save.Title), QString::fromUtf8(save.File), *compiled);
    }
    return 0;
}
