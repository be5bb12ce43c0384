// Routes over the sea, measured on a real save (../shared/realsaves/recent-text-save): every city
// pair the save offers with a ferry is left out of the knowledge in turn (the compiled table and the
// save's other offers stay), and what the program then makes of that pair is counted: an estimate
// with the ferry in it (and how far its km and minutes lie from the offer), a refusal, or a road
// estimate (with or without the "may cross water" note). Compiled pairs are left out as well, so
// that every ferry pair is really estimated.
#include "catalogue/distances.h"
#include "catalogue/resources.h"
#include "savegame/gamesavelines.h"
#include "savegame/unknowndistances.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace kvn;

namespace {

double Percentile(std::vector<double> V, double P)
{
    if (V.empty())
        return 0;
    std::sort(V.begin(), V.end());
    return V[std::min(V.size() - 1, std::size_t(P * double(V.size() - 1) + 0.5))];
}

bool SamePair(const QString &A, const QString &B, const QString &C, const QString &D)
{
    return (A == C && B == D) || (A == D && B == C);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TGameSaveLines save;
    if (!save.LoadFromFile(QStringLiteral(KVN_SHARED_DIR "/realsaves/recent-text-save/game.sii")).ok()) {
        std::printf("no real save in ../shared: nothing measured\n");
        return 0;
    }
    const auto empty = TDistanceTable::Build({}, {});
    const std::vector<TLearnedDistance> offers = CollectUnknownDistances(save, *empty);
    const QStringList compiled = CatalogueLines(QStringLiteral("Distances"), false);
    const auto positions = TCityPositions::FromLines(CatalogueLines(QStringLiteral("CityPositions"), false),
                                                     CatalogueLines(QStringLiteral("Countries"), true));
    const TFerryList list = ParseFerryLines(CatalogueLines(QStringLiteral("Ferries"), false));

    int ferryPairs = 0, seaEstimates = 0, refused = 0, roadWithNote = 0, roadWithoutNote = 0, unknown = 0;
    std::vector<double> kmError, minuteError;
    QElapsedTimer timer;
    timer.start();
    QSet<QString> seen;
    for (const TLearnedDistance &held : offers) {
        const QString key = std::min(held.Departure, held.Target) + u',' + std::max(held.Departure, held.Target);
        if (!IsFerryRoute(held.FerryTime) || held.KM <= 0 || held.Departure == held.Target || seen.contains(key))
            continue;
        seen.insert(key);
        ++ferryPairs;
        QStringList userLines;
        for (const TLearnedDistance &o : offers)
            if (!SamePair(o.Departure, o.Target, held.Departure, held.Target))
                userLines << QStringLiteral("%1,%2,%3,%4").arg(o.Departure, o.Target).arg(o.KM).arg(o.FerryTime);
        QStringList compiledLines;
        for (const QString &line : compiled) {
            const QStringList f = line.split(u',');
            if (f.size() < 2 || !SamePair(f[0], f[1], held.Departure, held.Target))
                compiledLines << line;
        }
        const auto table = TDistanceTable::Build(compiledLines, userLines, positions, list);
        const TDistanceDataResult d = table->GetDistance(held.Departure, held.Target);
        if (d.SeaCrossingUnknown) {
            ++refused;
        } else if (d.IsEstimate() && d.NeedsFerry) {
            ++seaEstimates;
            kmError.push_back(std::abs(double(d.KM - held.KM)) / double(std::max(held.KM, 1)));
            minuteError.push_back(std::abs(double(d.FerryTime - held.FerryTime)) / double(held.FerryTime));
        } else if (d.IsEstimate()) {
            ++(d.MayCrossWater ? roadWithNote : roadWithoutNote);
        } else {
            ++unknown;
        }
    }
    std::printf("ferry pairs of the save, each left out in turn: %d (%.0f ms)\n", ferryPairs,
                double(timer.nsecsElapsed()) / 1e6);
    std::printf("  estimated over ports with the ferry:  %d (km error median %.0f %%, p90 %.0f %%; minutes median "
                "%.0f %%, p90 %.0f %%)\n",
                seaEstimates, 100 * Percentile(kmError, 0.5), 100 * Percentile(kmError, 0.9),
                100 * Percentile(minuteError, 0.5), 100 * Percentile(minuteError, 0.9));
    std::printf("  refused (sea, no known crossing):    %d\n", refused);
    std::printf("  road estimate with the water note:   %d\n", roadWithNote);
    std::printf("  road estimate without any note:      %d\n", roadWithoutNote);
    std::printf("  no estimate:                         %d\n", unknown);
    return 0;
}
