#include "catalogue/locatedcities.h"
#include "catalogue/mapknowledge.h"
#include "savegame/citylocating.h"
#include "savegame/offerdistances.h"
#include "savegame/unknowndistances.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

using namespace kvn;

namespace {

// A city the map's data does not know, and where it truly lies, amid four cities it does know.
const QString kNewCity = QStringLiteral("newtown");
const QStringList kAnchors{QStringLiteral("berlin"), QStringLiteral("hamburg"), QStringLiteral("munchen"),
                           QStringLiteral("frankfurt")};

QPointF TruePlace(const TCityPositions &Compiled)
{
    // Between the four, so that they surround it.
    QPointF sum;
    for (const QString &city : kAnchors)
        sum += Compiled.Positions().value(city);
    return sum / double(kAnchors.size()) + QPointF(1500, -800);
}

std::int32_t RoadKm(QPointF A, QPointF B)
{
    return std::int32_t(std::lround(std::hypot(A.x() - B.x(), A.y() - B.y()) * kLocatorRoadKmPerUnit));
}

// A save whose company in kNewCity offers jobs to each anchor; one more offer by ferry, one listed
// by no company and one without a distance, which all teach nothing.
QStringList SaveLines(const TCityPositions &Compiled)
{
    const QPointF place = TruePlace(Compiled);
    QStringList lines{QStringLiteral("SiiNunit"), QStringLiteral("{"),
                      QStringLiteral("company : company.volatile.acme.") + kNewCity + QStringLiteral(" {"),
                      QStringLiteral(" permanent_data: company.permanent.acme"),
                      QStringLiteral(" job_offer: %1").arg(kAnchors.size() + 2)};
    for (int i = 0; i < kAnchors.size() + 2; ++i)
        lines << QStringLiteral(" job_offer[%1]: _nameless.1.%2").arg(i).arg(i);
    lines << QStringLiteral("}");
    const auto offer = [&](int Id, const QString &Target, const QString &Km, int Ferry) {
        lines << QStringLiteral("job_offer_data : _nameless.1.%1 {").arg(Id)
              << QStringLiteral(" target: \"acme.%1\"").arg(Target);
        if (!Km.isEmpty())
            lines << QStringLiteral(" shortest_distance_km: ") + Km;
        lines << QStringLiteral(" ferry_time: %1").arg(Ferry) << QStringLiteral("}");
    };
    for (int i = 0; i < kAnchors.size(); ++i)
        offer(i, kAnchors[i], QString::number(RoadKm(place, Compiled.Positions().value(kAnchors[i]))), 0);
    offer(int(kAnchors.size()), QStringLiteral("dover"), QStringLiteral("900"), 120);
    offer(int(kAnchors.size()) + 1, QStringLiteral("paris"), QString(), 0);
    // Listed by no company: no departure.
    lines << QStringLiteral("job_offer_data : _nameless.9.9 {") << QStringLiteral(" target: \"acme.lyon\"")
          << QStringLiteral(" shortest_distance_km: 500") << QStringLiteral("}") << QStringLiteral("}");
    return lines;
}

QByteArray ReadAll(const QString &Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray Line(const QString &City, double X, double Z, qint64 Time = 100)
{
    return QStringLiteral("%1;%2;%3;1200.5;5;%4\n").arg(City).arg(X).arg(Z).arg(Time).toUtf8();
}

} // namespace

class TestCityLocating : public QObject {
    Q_OBJECT

private slots:
    void readsEveryOfferWithItsCompanyCity()
    {
        TDistances distances;
        const auto offers = ReadOfferDistances(SaveLines(*distances.CompiledPositions()));
        QCOMPARE(offers.size(), std::size_t(kAnchors.size() + 1)); // the one without a distance is not read
        QCOMPARE(offers.front().Departure, kNewCity);
        QCOMPARE(offers.front().Target, kAnchors.front());
        QVERIFY(offers.front().KM > 0);
        QCOMPARE(offers.back().Target, QStringLiteral("dover"));
        QCOMPARE(offers.back().FerryTime, 120);
    }

    void positionsFileIsReadAsFarAsItIsSound_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("cities");
        QTest::addColumn<bool>("sound");
        const QByteArray header = "# Kestrovan: city positions located from job offers, format 1\n";
        QTest::newRow("sound") << header + Line("aa", 1, 2) + Line("bb", -3.5, 4) << QStringList{"aa", "bb"} << true;
        QTest::newRow("damaged lines") << header + Line("aa", 1, 2) + "bb;1;2\n" + "cc;x;2;1;5;0\n" +
                                              "dd;1e9;2;1;5;0\n" + "ee;1;2;1;2;0\n" + "f f;1;2;1;5;0\n" +
                                              "gg;1;2;-1;5;0\n" + Line("aa", 7, 7) + "\xff\xfe;1;2;1;5;0\n" +
                                              Line("hh", 5, 6)
                                       << QStringList{"aa", "hh"} << false;
        // A later format's extra fields are left aside; what this one knows is read.
        QTest::newRow("future format") << QByteArray(
                                              "# Kestrovan: city positions located from job offers, format 9\n") +
                                              "aa;1;2;300;4;50;extra;more\n"
                                       << QStringList{"aa"} << true;
        QByteArray big = header;
        while (big.size() <= TLocatedCities::kMaxFileBytes)
            big += Line("aa", 1, 2, 1) + QByteArray(1000, '#') + '\n';
        QTest::newRow("too large") << big << QStringList{"aa"} << false;
        QTest::newRow("no file") << QByteArray() << QStringList{} << true;
    }
    void positionsFileIsReadAsFarAsItIsSound()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, cities);
        QFETCH(bool, sound);
        bool wasSound = !sound;
        const TLocatedCities read = TLocatedCities::Parse(bytes, &wasSound);
        QStringList got = read.Cities().keys();
        got.sort();
        QCOMPARE(got, cities);
        QCOMPARE(wasSound, sound);
        if (cities.contains(QStringLiteral("aa")))
            QCOMPARE(read.Cities().value(QStringLiteral("aa")).Fit.Position, QPointF(1, 2));
        // What is written back is read again whole.
        bool again = false;
        QCOMPARE(TLocatedCities::Parse(read.Serialise(), &again).Count(), read.Count());
        QVERIFY(again);
    }

    void aNewerSaveReplacesAnOlderOne()
    {
        TLocatedCities cities;
        TLocatedCity fit{QStringLiteral("aa"), QPointF(1, 2), 900, 0.1, 4, 1};
        QCOMPARE(cities.Merge({fit}, 200), 1);
        fit.Position = QPointF(50, 60);
        QCOMPARE(cities.Merge({fit}, 100), 0); // an older save does not undo what a newer one placed
        QCOMPARE(cities.Cities().value(QStringLiteral("aa")).Fit.Position, QPointF(1, 2));
        QCOMPARE(cities.Merge({fit}, 300), 1);
        QCOMPARE(cities.Cities().value(QStringLiteral("aa")).Fit.Position, QPointF(50, 60));
        fit.City = QStringLiteral("b;b");
        QCOMPARE(cities.Merge({fit}, 400), 0); // not a city token: it would break the file's lines
    }

    // The learner's run places the city, remembers it for the profile's map only, and the table's
    // estimates to it are marked as estimates from a located city.
    void learnerPlacesAndRemembersPerMap()
    {
        QTemporaryDir dir;
        TDistances distances(dir.path());
        distances.SetCompiledLines({QStringLiteral("berlin,hamburg,289,0")});
        distances.ReloadDistances();
        const auto compiled = distances.CompiledPositions();
        QVERIFY(!compiled->Positions().contains(kNewCity));
        QCOMPARE(distances.GetDistance(kNewCity, QStringLiteral("berlin")).Source, TDistanceSource::None);

        TGameSaveLines save;
        save.SetLines(SaveLines(*compiled));
        const QString mapKey = QStringLiteral("ets2-testmap");
        TDistanceLearner learner(save, distances);
        learner.SetCityLocating(mapKey, 1700000000);
        learner.start();
        QVERIFY(learner.wait(60000));
        QCOMPARE(learner.CityLocating().Located, 1);
        QVERIFY(learner.CityLocating().Saved);

        // The offered pairs are learnt; a pair no offer names is estimated from the located place.
        const TDistanceDataResult estimate = distances.GetDistance(kNewCity, QStringLiteral("Wien"));
        QVERIFY(estimate.IsEstimate());
        QVERIFY(estimate.FromLocatedCity);
        const std::int32_t truth = std::int32_t(std::lround(
            kRoadKmPerGameUnit * std::hypot(TruePlace(*compiled).x() - compiled->Positions().value("wien").x(),
                                            TruePlace(*compiled).y() - compiled->Positions().value("wien").y())));
        QVERIFY2(std::abs(estimate.KM - truth) <= truth / 50,
                 qPrintable(QStringLiteral("%1 %2").arg(estimate.KM).arg(truth)));
        // A table rebuilt after learning keeps the located city.
        distances.ReloadDistances();
        QVERIFY(distances.GetDistance(kNewCity, QStringLiteral("wien")).FromLocatedCity);

        const QString file = QDir(MapKnowledgeFolder(dir.path(), mapKey)).filePath(TLocatedCities::FileName());
        QVERIFY(ReadAll(file).contains(kNewCity.toUtf8() + ';'));
        QVERIFY(ReadAll(file).contains(";1700000000\n"));

        // The next run of the program: the same map has the city at once, another map does not.
        TDistances later(dir.path());
        later.SetCompiledLines({QStringLiteral("berlin,hamburg,289,0")});
        later.ReloadDistances();
        QCOMPARE(UseRememberedCities(later, StandardMapKey()), 0);
        QCOMPARE(later.GetDistance(kNewCity, QStringLiteral("wien")).Source, TDistanceSource::None);
        QCOMPARE(UseRememberedCities(later, mapKey), 1);
        QCOMPARE(later.GetDistance(kNewCity, QStringLiteral("wien")).KM, estimate.KM);
    }

    // Offers the program wrote itself carry the table's estimate: read back, they place nothing.
    void ownEstimatesAnchorNothing()
    {
        QTemporaryDir dir;
        TDistances distances(dir.path());
        distances.SetCompiledLines({QStringLiteral("berlin,hamburg,289,0")});
        distances.ReloadDistances();
        distances.UseLocatedCities({{kNewCity, TruePlace(*distances.CompiledPositions()), 900, 0.05, 4, 1}});
        std::vector<TLocatorOffer> offers;
        for (const QString &anchor : kAnchors)
            offers.push_back({kNewCity, anchor, distances.GetDistance(kNewCity, anchor).KM, 0});
        const TCityLocating result = LocateAndRememberCities(distances, offers, QStringLiteral("ets2"), 1);
        QCOMPARE(result.Located, 0);
    }
};

QTEST_GUILESS_MAIN(TestCityLocating)
#include "test_citylocating.moc"
