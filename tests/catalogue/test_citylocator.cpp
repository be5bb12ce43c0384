#include "catalogue/citylocator.h"

#include <QTest>
#include <algorithm>
#include <cmath>

using namespace kvn;

Q_DECLARE_METATYPE(std::vector<kvn::TLocatorOffer>)

namespace {

// A small map: cities with true positions, some of which the locator is told.
const QHash<QString, QPointF> kTruth{
    {QStringLiteral("north"), {0, -20000}},      {QStringLiteral("east"), {22000, 3000}},
    {QStringLiteral("south"), {-2000, 21000}},   {QStringLiteral("west"), {-19000, -1000}},
    {QStringLiteral("far"), {30000, -25000}},    {QStringLiteral("hidden"), {1500, 1200}},
    {QStringLiteral("beyond"), {-16000, 30000}}, {QStringLiteral("line1"), {-20000, 0}},
    {QStringLiteral("line2"), {0, 0}},           {QStringLiteral("line3"), {20000, 0}},
    {QStringLiteral("above"), {3000, -15000}},
};

// The offer the game would make between two cities of kTruth, its road exactly the straight line
// times the locator's factor (times Detour).
TLocatorOffer Offer(const QString &From, const QString &To, double Detour = 1.0, int Ferry = 0)
{
    const QPointF a = kTruth.value(From);
    const QPointF b = kTruth.value(To);
    const double km = std::hypot(a.x() - b.x(), a.y() - b.y()) * kLocatorRoadKmPerUnit * Detour;
    return {From, To, std::int32_t(std::lround(km)), Ferry};
}

QHash<QString, QPointF> Known(const QStringList &Cities)
{
    QHash<QString, QPointF> known;
    for (const QString &city : Cities)
        known.insert(city, kTruth.value(city));
    return known;
}

double ErrorOf(const TLocatedCity &City)
{
    const QPointF truth = kTruth.value(City.City);
    return std::hypot(City.Position.x() - truth.x(), City.Position.y() - truth.y());
}

const TLocatedCity *Find(const std::vector<TLocatedCity> &Located, const QString &City)
{
    const auto it = std::find_if(Located.begin(), Located.end(), [&](const TLocatedCity &C) { return C.City == City; });
    return it == Located.end() ? nullptr : &*it;
}

const QStringList kCompass{QStringLiteral("north"), QStringLiteral("east"), QStringLiteral("south"),
                           QStringLiteral("west")};

} // namespace

class TestCityLocator : public QObject {
    Q_OBJECT

private slots:
    void placesACityFromThreeOrMoreAnchors_data()
    {
        QTest::addColumn<QStringList>("anchors");
        QTest::newRow("three") << QStringList{QStringLiteral("north"), QStringLiteral("east"), QStringLiteral("west")};
        QTest::newRow("four") << kCompass;
    }
    void placesACityFromThreeOrMoreAnchors()
    {
        QFETCH(QStringList, anchors);
        std::vector<TLocatorOffer> offers;
        for (const QString &anchor : anchors)
            offers.push_back(Offer(QStringLiteral("hidden"), anchor));
        const auto located = TCityLocator(offers).Locate(Known(kCompass));
        QCOMPARE(located.size(), std::size_t(1));
        QCOMPARE(located[0].City, QStringLiteral("hidden"));
        QCOMPARE(located[0].Anchors, int(anchors.size()));
        QCOMPARE(located[0].Round, 1);
        // Whole km lose at most 20 units per anchor.
        QVERIFY2(ErrorOf(located[0]) < 60, qPrintable(QString::number(ErrorOf(located[0]))));
        QVERIFY(located[0].Uncertainty < 4000);
    }

    void refusesWhatCannotBeToldApart_data()
    {
        QTest::addColumn<std::vector<TLocatorOffer>>("offers");
        QTest::addColumn<int>("refusal");
        QTest::newRow("two anchors") << std::vector<TLocatorOffer>{Offer("hidden", "north"), Offer("hidden", "east")}
                                     << int(TLocateRefusal::TooFewAnchors);
        // The third road goes by ferry: it is no road distance, so two anchors remain.
        QTest::newRow("ferry offer") << std::vector<TLocatorOffer>{Offer("hidden", "north"), Offer("east", "hidden"),
                                                                   Offer("hidden", "west", 0.4, 180)}
                                     << int(TLocateRefusal::TooFewAnchors);
        // A pair also offered by ferry is not a road anchor, whatever its other offers say.
        QTest::newRow("pair also by ferry")
            << std::vector<TLocatorOffer>{Offer("hidden", "north"), Offer("east", "hidden"), Offer("hidden", "west"),
                                          Offer("west", "hidden", 0.5, 90)}
            << int(TLocateRefusal::TooFewAnchors);
        // Three anchors in a row fit the city and its mirror image alike.
        QTest::newRow("anchors in a row")
            << std::vector<TLocatorOffer>{Offer("above", "line1"), Offer("above", "line2"), Offer("above", "line3")}
            << int(TLocateRefusal::Ambiguous);
        // Roads twice and half as long as the map says cannot all be true.
        QTest::newRow("anchors disagree")
            << std::vector<TLocatorOffer>{Offer("hidden", "north", 2.0), Offer("hidden", "east", 0.5),
                                          Offer("hidden", "south", 2.0), Offer("hidden", "west", 0.5)}
            << -1;
        QTest::newRow("no distances") << std::vector<TLocatorOffer>{{"hidden", "north", 0, 0},
                                                                    {"hidden", "east", 1234, 0},
                                                                    {"hidden", "west", -5, 0},
                                                                    {"hidden", "south", 1000000000, 0},
                                                                    {"hidden", "hidden", 10, 0}}
                                      << int(TLocateRefusal::TooFewAnchors);
    }
    void refusesWhatCannotBeToldApart()
    {
        QFETCH(std::vector<TLocatorOffer>, offers);
        QFETCH(int, refusal);
        const TCityLocator locator(offers);
        const QHash<QString, QPointF> known =
            Known(kCompass + QStringList{QStringLiteral("line1"), QStringLiteral("line2"), QStringLiteral("line3")});
        QVERIFY(locator.Locate(known).empty());
        const QString city = offers.front().Departure;
        const TCityFit fit = locator.FitCity(city, known);
        QVERIFY(!fit.Accepted());
        if (refusal >= 0)
            QCOMPARE(int(fit.Refusal), refusal);
    }

    void absorbsAnOutlierOffer()
    {
        std::vector<TLocatorOffer> offers;
        for (const QString &anchor : kCompass + QStringList{QStringLiteral("far"), QStringLiteral("beyond")})
            offers.push_back(Offer(QStringLiteral("hidden"), anchor));
        // A depot far out of town, or a road round a lake: one offer half again as long.
        offers.push_back(Offer(QStringLiteral("hidden"), QStringLiteral("above"), 1.6));
        QHash<QString, QPointF> known = Known(kCompass);
        known.insert(QStringLiteral("far"), kTruth.value(QStringLiteral("far")));
        known.insert(QStringLiteral("beyond"), kTruth.value(QStringLiteral("beyond")));
        known.insert(QStringLiteral("above"), kTruth.value(QStringLiteral("above")));
        const auto located = TCityLocator(offers).Locate(known);
        QCOMPARE(located.size(), std::size_t(1));
        // Plain least squares lands about 2,000 units off; the Huber weights keep it near 500.
        QVERIFY2(ErrorOf(located[0]) < 800, qPrintable(QString::number(ErrorOf(located[0]))));
    }

    void locatedCitiesAnchorOthersInLaterRounds()
    {
        // "beyond" has only two known anchors; "hidden", once placed, is its third.
        std::vector<TLocatorOffer> offers;
        for (const QString &anchor : kCompass)
            offers.push_back(Offer(QStringLiteral("hidden"), anchor));
        offers.push_back(Offer(QStringLiteral("beyond"), QStringLiteral("south")));
        offers.push_back(Offer(QStringLiteral("west"), QStringLiteral("beyond")));
        offers.push_back(Offer(QStringLiteral("beyond"), QStringLiteral("hidden")));
        const auto located = TCityLocator(offers).Locate(Known(kCompass));
        QCOMPARE(located.size(), std::size_t(2));
        const TLocatedCity *beyond = Find(located, QStringLiteral("beyond"));
        QVERIFY(beyond);
        QCOMPARE(beyond->Round, 2);
        QVERIFY2(ErrorOf(*beyond) < 200, qPrintable(QString::number(ErrorOf(*beyond))));
        QCOMPARE(Find(located, QStringLiteral("hidden"))->Round, 1);

        TLocatorOptions oneRound;
        oneRound.MaxRounds = 1;
        QCOMPARE(TCityLocator(offers, oneRound).Locate(Known(kCompass)).size(), std::size_t(1));
    }

    void sameOffersInAnyOrderGiveTheSamePlaces()
    {
        std::vector<TLocatorOffer> offers;
        for (const QString &anchor : kCompass + QStringList{QStringLiteral("far")})
            offers.push_back(Offer(QStringLiteral("hidden"), anchor, anchor == QLatin1String("far") ? 1.3 : 1.1));
        offers.push_back(Offer(QStringLiteral("hidden"), QStringLiteral("north"), 1.05)); // the pair's median decides
        auto reversed = offers;
        std::reverse(reversed.begin(), reversed.end());
        QHash<QString, QPointF> known = Known(kCompass);
        known.insert(QStringLiteral("far"), kTruth.value(QStringLiteral("far")));
        const auto a = TCityLocator(offers).Locate(known);
        const auto b = TCityLocator(reversed).Locate(known);
        QCOMPARE(a.size(), std::size_t(1));
        QCOMPARE(b.size(), std::size_t(1));
        QCOMPARE(a[0].Position, b[0].Position);
        QCOMPARE(a[0].Uncertainty, b[0].Uncertainty);
    }
};

QTEST_GUILESS_MAIN(TestCityLocator)
#include "test_citylocator.moc"
