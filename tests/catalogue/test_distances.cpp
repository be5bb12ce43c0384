#include "catalogue/distances.h"
#include "catalogue/mapknowledge.h"
#include "shared/encoding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <atomic>

using namespace kvn;

namespace {

const QStringList kCompiled{
    QStringLiteral("# Departure, Destination, shortest distance (km), ferry time (m) "),
    QStringLiteral("berlin,hamburg,289,0"),
    QStringLiteral("hamburg,berlin,300,0"),
    QStringLiteral("calais,dover,120,90"),
    QStringLiteral("aaa,bbb,1234,-1"),
    QStringLiteral("bbb,ccc,-5,x"),
    QStringLiteral("ccc,ddd,abc,45"),
    QStringLiteral("a,b,1,2,3"),
    QStringLiteral("a,b,1"),
    QStringLiteral(""),
    QStringLiteral("  berlin,berlin,0,0  "),
};

QByteArray ReadAll(const QString &Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString &Path, const QByteArray &Data)
{
    QFile f(Path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(Data);
}

} // namespace

class TestDistances : public QObject {
    Q_OBJECT

private slots:
    void linesAndValues()
    {
        const auto table = TDistanceTable::Build(kCompiled, {});
        QCOMPARE(table->Entries().size(), std::size_t(7));

        const TDistanceData &unknown = table->Entries()[3];
        QCOMPARE(unknown.Distance(), 1234);
        QVERIFY(unknown.DistanceIsUnknown());
        QCOMPARE(unknown.FerryTime(), -1);
        QVERIFY(!unknown.NeedsFerry());

        const TDistanceData &negative = table->Entries()[4];
        QCOMPARE(negative.Distance(), 0);
        QVERIFY(negative.DistanceIsUnknown());
        QCOMPARE(negative.FerryTime(), -1); // not a number

        const TDistanceData &notANumber = table->Entries()[5];
        QCOMPARE(notANumber.Distance(), 0);
        QVERIFY(notANumber.DistanceIsUnknown());
        QVERIFY(notANumber.NeedsFerry());

        QVERIFY(table->Entries()[2].NeedsFerry());
        QVERIFY(!table->Entries()[0].DistanceIsUnknown());
        QVERIFY(!table->Entries()[0].ItemDeactivatedForProfile());
        QCOMPARE(table->Entries()[6].Departure(), QStringLiteral("berlin")); // the line is trimmed
    }

    void lookUps()
    {
        const auto table = TDistanceTable::Build(kCompiled, {});
        // Either direction, the first in table order wins: hamburg -> berlin answers 289.
        QCOMPARE(table->GetDistance(QStringLiteral("hamburg"), QStringLiteral("berlin")).KM, 289);
        QCOMPARE(table->GetDistance(QStringLiteral("berlin"), QStringLiteral("hamburg")).KM, 289);
        QCOMPARE(table->GetDistance(QStringLiteral("BERLIN"), QStringLiteral("Hamburg")).KM, 289);
        const TDistanceDataResult ferry = table->GetDistance(QStringLiteral("dover"), QStringLiteral("calais"));
        QCOMPARE(ferry.KM, 120);
        QCOMPARE(ferry.FerryTime, 90);
        QVERIFY(ferry.NeedsFerry);
        const TDistanceDataResult none = table->GetDistance(QStringLiteral("berlin"), QStringLiteral("dover"));
        QCOMPARE(none.KM, 0);
        QCOMPARE(none.FerryTime, 0);
        QVERIFY(!none.NeedsFerry);
        QCOMPARE(table->GetDistance(QStringLiteral("aaa"), QStringLiteral("bbb")).FerryTime, -1);

        QVERIFY(table->DistanceExists(QStringLiteral("hamburg"), QStringLiteral("berlin")));
        QVERIFY(table->DistanceExists(QStringLiteral("calais"), QStringLiteral("dover")));
        QVERIFY(!table->DistanceExists(QStringLiteral("dover"), QStringLiteral("calais")));
        QVERIFY(!table->DistanceExists(QStringLiteral("Berlin"), QStringLiteral("hamburg")));
        QVERIFY(!table->DistanceExists(QString(), QStringLiteral("hamburg")));
        QVERIFY(!TDistanceTable::Build({}, {})->DistanceExists(QStringLiteral("a"), QStringLiteral("b")));
    }

    // The index must answer exactly as a walk through the list would.
    void indexAgreesWithALinearWalk()
    {
        QStringList compiled, user;
        const QStringList cities{"a", "b", "c", "d", "e"};
        int km = 1;
        for (const QString &x : cities)
            for (const QString &y : cities)
                if ((km * 7) % 3 != 0)
                    compiled.append(QStringLiteral("%1,%2,%3,0").arg(x, y).arg(km++));
                else
                    user.append(QStringLiteral("%1,%2,%3,0").arg(y, x).arg(km++));
        user.append(compiled.mid(0, 5)); // duplicates of compiled pairs, to be skipped
        const auto table = TDistanceTable::Build(compiled, user);
        for (const QString &x : cities)
            for (const QString &y : cities) {
                int expected = 0;
                for (const TDistanceData &e : table->Entries())
                    if ((e.Departure() == x && e.Destination() == y) || (e.Departure() == y && e.Destination() == x)) {
                        expected = e.Distance();
                        break;
                    }
                QCOMPARE(table->GetDistance(x, y).KM, expected);
            }
    }

    // The file of earlier versions is read as undated knowledge of the standard map: it fills pairs
    // the compiled table lacks, never replaces a compiled distance, and is never written again.
    void theOldFileStillCounts()
    {
        QTemporaryDir dir;
        const QByteArray old = "hamburg,berlin,999,0\r\n" // a compiled pair: it cannot say which map it is from
                               "dover,calais,130,80\r\n"
                               "x,y,10,0\r\n"
                               "x,y,20,0\r\n" // the first line wins
                               "x,y,30,0,9\r\n"
                               "p,q,0,0\r\n" // absurd distances teach nothing
                               "r,r,50,0\r\n"
                               "s,t,1000000000,0\r\n"
                               "# comment\r\n";
        WriteAll(dir.filePath(TDistances::UserFileName()), old);
        TDistances distances(dir.path());
        distances.SetCompiledLines(kCompiled);
        distances.ReloadDistances();
        const auto table = distances.Snapshot();
        QCOMPARE(table->Entries().size(), std::size_t(7 + 2));
        QCOMPARE(distances.GetDistance(QStringLiteral("dover"), QStringLiteral("calais")).KM, 120);
        QCOMPARE(distances.GetDistance(QStringLiteral("y"), QStringLiteral("x")).KM, 10);
        QCOMPARE(distances.GetDistance(QStringLiteral("y"), QStringLiteral("x")).Source, TDistanceSource::Learnt);
        QCOMPARE(distances.GetDistance(QStringLiteral("hamburg"), QStringLiteral("berlin")).KM, 289);
        QCOMPARE(distances.GetDistance(QStringLiteral("s"), QStringLiteral("t")).KM, 0);

        // Another map does not know it; learning writes the map's own file and leaves the old one.
        distances.UseMap(QStringLiteral("ets2-promods"));
        QCOMPARE(distances.GetDistance(QStringLiteral("y"), QStringLiteral("x")).KM, 0);
        distances.UseMap(StandardMapKey());
        QVERIFY(distances.LearnFromSave(StandardMapKey(), {{"x", "y", 12, 0}}, 1000).Ok);
        QCOMPARE(distances.GetDistance(QStringLiteral("y"), QStringLiteral("x")).KM, 12);
        QCOMPARE(ReadAll(dir.filePath(TDistances::UserFileName())), old);
        QCOMPARE(distances.UserFilePath(), dir.filePath(QStringLiteral("maps/ets2/distances.dat")));
        QVERIFY(QFile::exists(distances.UserFilePath()));
    }

    void theOldFileInEveryEncoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("latin-1") << QByteArray("m,n,5,0\n");
        QTest::newRow("utf-8") << EncodeText(QStringLiteral("m,n,5,0\r\n"), TTextEncoding::Utf8, true);
        QTest::newRow("utf-16le") << EncodeText(QStringLiteral("m,n,5,0\r\n"), TTextEncoding::Utf16LE, true);
        QTest::newRow("utf-16be") << EncodeText(QStringLiteral("m,n,5,0\r\n"), TTextEncoding::Utf16BE, true);
    }
    void theOldFileInEveryEncoding()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        WriteAll(dir.filePath(TDistances::UserFileName()), bytes);
        TDistances distances(dir.path());
        distances.SetCompiledLines({});
        distances.ReloadDistances();
        QCOMPARE(distances.GetDistance(QStringLiteral("n"), QStringLiteral("m")).KM, 5);
    }

    // Knowledge belongs to a map: a ProMods profile's saves never change the standard map.
    void eachMapLearnsForItself()
    {
        QTemporaryDir dir;
        TDistances distances(dir.path());
        distances.SetCompiledLines({"birmingham,london,190,0", "milano,torino,137,0"});
        distances.ReloadDistances();
        const QString promods = QStringLiteral("ets2-promods");
        const auto result =
            distances.LearnFromSave(promods, {{"birmingham", "london", 254, 0}, {"torino", "milano", 170, 0}}, 2000);
        QVERIFY(result.Ok);
        QCOMPARE(result.AddedPairs, 2);
        QCOMPARE(distances.GetDistance("london", "birmingham").KM, 190);
        QVERIFY(!QFile::exists(distances.UserFilePath()));
        distances.UseMap(promods);
        QCOMPARE(distances.GetDistance("london", "birmingham").KM, 254);
        QCOMPARE(distances.GetDistance("milano", "torino").Source, TDistanceSource::Learnt);
        distances.UseMap(StandardMapKey());
        QCOMPARE(distances.GetDistance("milano", "torino").KM, 137);
        QCOMPARE(distances.GetDistance("milano", "torino").Source, TDistanceSource::Compiled);
    }

    // Saves of one map taught in any order: the newest save counts, and a compiled distance stays
    // as long as the newest save that offers the pair still offers it.
    void theNewestSaveOfAMapCounts_data()
    {
        QTest::addColumn<QStringList>("saves"); // "time:km km ..." in the order they are read
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("source");
        const int compiled = int(TDistanceSource::Compiled);
        const int learnt = int(TDistanceSource::Learnt);
        // leipzig-prague is compiled at 193.
        QTest::newRow("an old map's save alone") << QStringList{"2019:325"} << 325 << learnt;
        QTest::newRow("the old map, then a newer save offering the compiled value")
            << QStringList{"2019:325", "2025:212 193"} << 193 << compiled;
        QTest::newRow("a newer save, then the old map's") << QStringList{"2025:193 212", "2019:325"} << 193 << compiled;
        QTest::newRow("a save that never offers the compiled value, then one that does")
            << QStringList{"2024:331", "2025:240 193"} << 193 << compiled;
        QTest::newRow("the newest save has a shorter road") << QStringList{"2019:325", "2025:180 200"} << 180 << learnt;
        QTest::newRow("an older save's shorter road does not win")
            << QStringList{"2025:200", "2024:150"} << 200 << learnt;
        QTest::newRow("the same save read twice") << QStringList{"2025:200", "2025:200"} << 200 << learnt;
    }
    void theNewestSaveOfAMapCounts()
    {
        QFETCH(QStringList, saves);
        QFETCH(int, expected);
        QFETCH(int, source);
        QTemporaryDir dir;
        TDistances distances(dir.path());
        distances.SetCompiledLines({"leipzig,prague,193,0"});
        distances.ReloadDistances();
        for (const QString &save : saves) {
            const qint64 time = save.section(u':', 0, 0).toLongLong();
            std::vector<TLearnedDistance> offers;
            for (const QString &km : save.section(u':', 1).split(u' '))
                offers.push_back({"prague", "leipzig", km.toInt(), 0});
            QVERIFY(distances.LearnFromSave(StandardMapKey(), offers, time).Ok);
        }
        const TDistanceDataResult result = distances.GetDistance("leipzig", "prague");
        QCOMPARE(result.KM, expected);
        QCOMPARE(int(result.Source), source);
        // What the file keeps is what a fresh start reads.
        TDistances again(dir.path());
        again.SetCompiledLines({"leipzig,prague,193,0"});
        again.ReloadDistances();
        QCOMPARE(again.GetDistance("leipzig", "prague").KM, expected);
    }

    // For the save being written its own offers come first, before newer knowledge of its map.
    void theLoadedSavesOwnOffersComeFirst()
    {
        QTemporaryDir dir;
        TDistances distances(dir.path());
        distances.SetCompiledLines({"leipzig,prague,193,0", "berlin,hamburg,289,0"});
        distances.ReloadDistances();
        QVERIFY(distances.LearnFromSave(StandardMapKey(), {{"leipzig", "prague", 250, 0}}, 3000).Ok);
        distances.UseMap(StandardMapKey(), SummariseOffers({{"prague", "leipzig", 325, 0},
                                                            {"leipzig", "prague", 330, 0},
                                                            {"kiel", "hamburg", 96, 0},
                                                            {"kiel", "kiel", 5, 0}}));
        QCOMPARE(distances.GetDistance("leipzig", "prague").KM, 325);
        QCOMPARE(distances.GetDistance("hamburg", "kiel").KM, 96);
        QCOMPARE(distances.GetDistance("berlin", "hamburg").KM, 289);
        QCOMPARE(distances.GetDistance("kiel", "kiel").KM, 0);
        distances.UseMap(StandardMapKey());
        QCOMPARE(distances.GetDistance("leipzig", "prague").KM, 250);
    }

    // A save's absurd offers teach nothing.
    void absurdOffersTeachNothing()
    {
        const std::vector<TOfferedDistance> pairs = SummariseOffers({{"a", "b", 0, 0},
                                                                     {"a", "b", -7, 0},
                                                                     {"a", "b", 1000000000, 0},
                                                                     {"a", "b", kUnknownDistanceKm, 0},
                                                                     {"c", "c", 40, 0},
                                                                     {"C", "c", 40, 0},
                                                                     {"d", "e", 40, 1000000},
                                                                     {"x,y", "z", 40, 0},
                                                                     {QString(), "z", 40, 0},
                                                                     {"f", "g", 60, 10},
                                                                     {"g", "f", 55, 20},
                                                                     {"f", "g", 70, 0}});
        QCOMPARE(pairs.size(), std::size_t(1));
        QCOMPARE(pairs[0].KM, 55);
        QCOMPARE(pairs[0].FerryTime, 20);
        QCOMPARE(pairs[0].Offered, (QList<std::int32_t>{60, 55, 70}));
    }

    // A damaged, future or newer file is read as far as it is sound and written again whole.
    void aDamagedFileIsReadAsFarAsItIsSound()
    {
        const qint64 now = 1765976231;
        const QByteArray bytes = "# Kestrovan learnt road distances 7\n"
                                 "a,b,100,0,1700000000\n"
                                 "c,d,200,30,1700000000,something newer\n"
                                 "e,f,300,0,9999999999\n" // from the future: undated
                                 "g,h,0,0,1700000000\n"
                                 "i,i,10,0,1700000000\n"
                                 "j,k,abc,0,1700000000\n"
                                 "l,m,50,0\n"
                                 "\xff\xfe,n,20,0,1\n"
                                 "o,p,40000,0,1\n"
                                 "s,t,20,90000100000,1\n" // numbers beyond 32 bits are not cut down to fit
                                 "u,v,-4294967000,0,1\n"
                                 "q,r,40,0,1"; // no line end: still whole
        TLearntDistances::TReadReport report;
        const TLearntDistances read = TLearntDistances::Parse(bytes, now, &report);
        QVERIFY(report.NewerFormat);
        QCOMPARE(report.FutureTimes, 1);
        QCOMPARE(report.Rejected, 8);
        QCOMPARE(read.Count(), 4);
        QCOMPARE(read.Find("b", "a")->KM, 100);
        QCOMPARE(read.Find("c", "d")->FerryTime, 30);
        QCOMPARE(read.Find("e", "f")->SaveTime, 0);

        QTemporaryDir dir;
        TDistances distances(dir.path());
        distances.SetCompiledLines({});
        distances.ReloadDistances();
        QDir().mkpath(QFileInfo(distances.UserFilePath()).path());
        WriteAll(distances.UserFilePath(), bytes);
        distances.ReloadDistances();
        QCOMPARE(distances.GetDistance("f", "e").KM, 300);
        QCOMPARE(distances.GetDistance("o", "p").KM, 0);
        // The next save learnt rewrites it with what was sound, even when it teaches nothing new.
        QVERIFY(distances.LearnFromSave(StandardMapKey(), {{"a", "b", 100, 0}}, 1).Ok);
        TLearntDistances::TReadReport after;
        QCOMPARE(TLearntDistances::Parse(ReadAll(distances.UserFilePath()), now, &after).Count(), 4);
        QVERIFY(!after.Damaged());
        // The sound learnt file is not written again for nothing.
        const QFileInfo before(distances.UserFilePath());
        QVERIFY(distances.LearnFromSave(StandardMapKey(), {{"a", "b", 100, 0}}, 1).Ok);
        QCOMPARE(QFileInfo(distances.UserFilePath()).lastModified(), before.lastModified());
    }

    void offersBecomeLearntDistances()
    {
        struct Offer {
            QString departure, target;
            TDistanceDataResult DistanceData;
        };
        Offer a{QStringLiteral("a"), QStringLiteral("b"), {12, -1, false}};
        Offer c{QStringLiteral("c"), QStringLiteral("d"), {34, 5, true}};
        const std::vector<Offer *> offers{&a, nullptr, &c};
        const auto learned = LearnedDistancesOf(offers);
        QCOMPARE(learned.size(), std::size_t(2));
        QCOMPARE(learned[0].Target, QStringLiteral("b"));
        QCOMPARE(learned[0].FerryTime, -1);
        QCOMPARE(learned[1].KM, 34);
    }

    void aFileThatCannotBeWrittenIsReported()
    {
        QTemporaryDir dir;
        // A file where the folder should be: nothing can be written "inside" it, also not as root.
        const QString folder = dir.filePath(QStringLiteral("not-a-folder"));
        WriteAll(folder, "x");
        TDistances distances(folder);
        distances.SetCompiledLines(kCompiled);
        distances.ReloadDistances();
        const auto before = distances.Snapshot();
        const auto result = distances.SaveUserDistances({{QStringLiteral("a"), QStringLiteral("z"), 5, 0}});
        QVERIFY(!result.Ok);
        QVERIFY(!result.Error.isEmpty());
        QCOMPARE(result.AddedPairs, 0);
        QCOMPARE(distances.Snapshot(), before);
        QVERIFY(!QFileInfo(folder).isDir());
    }

    // The learner saves and rebuilds on its thread while the window keeps looking distances up:
    // every reader sees either the old or the new table whole, never one in between.
    void readersNeverSeeAHalfBuiltTable()
    {
        QTemporaryDir dir;
        TDistances distances(dir.path());
        QStringList compiled;
        for (int i = 0; i < 2000; ++i)
            compiled.append(QStringLiteral("c%1,d%1,%2,0").arg(i).arg(100 + i));
        distances.SetCompiledLines(compiled);
        distances.ReloadDistances();

        std::atomic<bool> stop{false};
        std::atomic<int> faults{0}, reads{0};
        QThread *reader = QThread::create([&] {
            while (!stop.load()) {
                const auto table = distances.Snapshot();
                const std::size_t size = table->Entries().size();
                // Compiled entries first, then pairs of learnt lines.
                if (size < 2000 || (size - 2000) % 2 != 0)
                    ++faults;
                if (table->GetDistance(QStringLiteral("d1999"), QStringLiteral("c1999")).KM != 2099)
                    ++faults;
                if (distances.GetDistance(QStringLiteral("c7"), QStringLiteral("d7")).KM != 107)
                    ++faults;
                ++reads;
            }
        });
        reader->start();
        for (int i = 0; i < 40; ++i) {
            const auto result =
                distances.SaveUserDistances({{QStringLiteral("u%1").arg(i), QStringLiteral("v%1").arg(i), i + 1, 0}});
            QVERIFY(result.Ok);
        }
        while (reads.load() < 100)
            QThread::msleep(1);
        stop = true;
        reader->wait();
        delete reader;
        QCOMPARE(faults.load(), 0);
        QCOMPARE(distances.Snapshot()->Entries().size(), std::size_t(2000 + 80));
        QCOMPARE(distances.GetDistance(QStringLiteral("v39"), QStringLiteral("u39")).KM, 40);
    }

    void deactivationMarks()
    {
        const auto table = TDistanceTable::Build(kCompiled, {});
        table->Entries()[1].SetItemDeactivatedForProfile(true);
        QVERIFY(table->Entries()[1].ItemDeactivatedForProfile());
        // Marks do not change the answers.
        QCOMPARE(table->GetDistance(QStringLiteral("hamburg"), QStringLiteral("berlin")).KM, 289);
        table->ResetDistanceDeactivation();
        QVERIFY(!table->Entries()[1].ItemDeactivatedForProfile());
    }

    // Positions 3-4-5 apart: 5000 units are round(0.02448 x 5000) = 122 km.
    void estimates_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("km");
        QTest::addColumn<int>("source");
        QTest::addColumn<bool>("mayCrossWater");
        const int compiled = int(TDistanceSource::Compiled), estimated = int(TDistanceSource::Estimated),
                  none = int(TDistanceSource::None);
        QTest::newRow("both positions, no entry") << "berlin"
                                                  << "kiel" << 122 << estimated << false;
        QTest::newRow("either direction, any case") << "KIEL"
                                                    << "Berlin" << 122 << estimated << false;
        QTest::newRow("compiled entry wins") << "berlin"
                                             << "hamburg" << 289 << compiled << false;
        QTest::newRow("unknown compiled distance") << "aaa"
                                                   << "kiel" << 245 << estimated << false;
        QTest::newRow("countries linked by a ferry") << "kiel"
                                                     << "malmo" << 73 << estimated << true;
        QTest::newRow("a city without position") << "berlin"
                                                 << "atlantis" << 0 << none << false;
        QTest::newRow("a position off the map") << "hamburg"
                                                << "kiel" << 0 << none << false;
        QTest::newRow("same place") << "berlin"
                                    << "berlin2" << 0 << none << false;
    }
    void estimates()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        const auto positions = TCityPositions::FromLines(
            {"# City; x; z", "berlin;0;0", "kiel;3000;4000", "aaa;3000;-6000", "malmo;3000;7000", "berlin2;0;0.1",
             "atlantis;abc;1", "hamburg;1e300;0", "kiel;9;9"},
            {"berlin;Germany", "kiel;Germany", "aaa;Germany", "malmo;Sweden", "trelleborg;Sweden", "rostock;Germany"});
        const auto table = TDistanceTable::Build(
            {"berlin,hamburg,289,0", "aaa,kiel,1234,-1", "rostock,trelleborg,400,360"}, {}, positions);
        const TDistanceDataResult d = table->GetDistance(from, to);
        QTEST(d.KM, "km");
        QTEST(int(d.Source), "source");
        QTEST(d.MayCrossWater, "mayCrossWater");
        // An estimate is an answer only: the table gains no entry for it.
        QCOMPARE(table->Entries().size(), std::size_t(3));
    }

    // Each pair counts once whatever its direction; a city to itself and unknown distances do not
    // count as known; estimable pairs are those between positioned cities that nobody knows.
    void coverage()
    {
        const auto positions = TCityPositions::FromLines(
            {"berlin;0;0", "kiel;3000;4000", "aaa;3000;-6000", "malmo;3000;7000", "berlin2;0;0.1", "hamburg;1e300;0"});
        const auto table = TDistanceTable::Build({"berlin,hamburg,289,0", "hamburg,berlin,290,0", "aaa,kiel,1234,-1",
                                                  "rostock,trelleborg,400,360", "kiel,kiel,5,0", "kiel,malmo,70,0"},
                                                 {"kiel,malmo,100,0", "malmo,kiel,100,0", "x,y,40,0"}, positions);
        const TDistanceCoverage quick = table->Coverage();
        QCOMPARE(quick.FromTable, 2);
        QCOMPARE(quick.Learnt, 2);
        QCOMPARE(quick.Known(), 4);
        QCOMPARE(quick.Estimable, 0);
        // 10 pairs of the five positioned cities, less kiel-malmo (known) and berlin-berlin2 (one place).
        QCOMPARE(table->Coverage(true).Estimable, 8);
        QCOMPARE(TDistanceTable::Build({"a,b,1,0"}, {})->Coverage(true).Estimable, 0);
    }

    // A pair learnt from the player's saves replaces a compiled one that the game no longer offers;
    // an equal or unknown learnt value leaves the compiled entry as it is.
    void learntReplacesADifferingCompiledPair()
    {
        QTemporaryDir dir;
        TDistances distances(dir.path());
        distances.SetCompiledLines(
            {"calais,dover,120,90", "goteborg,jonkoping,92,0", "jonkoping,goteborg,92,0", "berlin,hamburg,289,0"});
        distances.ReloadDistances();
        QVERIFY(
            distances
                .LearnFromSave(
                    StandardMapKey(),
                    {{"goteborg", "jonkoping", 193, 0}, {"berlin", "hamburg", 289, 0}, {"calais", "dover", 1234, 0}},
                    1000)
                .Ok);
        const auto table = distances.Snapshot();
        QCOMPARE(table->Entries().size(), std::size_t(4));
        const TDistanceDataResult learnt = table->GetDistance("jonkoping", "goteborg");
        QCOMPARE(learnt.KM, 193);
        QCOMPARE(learnt.Source, TDistanceSource::Learnt);
        QVERIFY(table->FindEitherWay("goteborg", "jonkoping")->Learnt());
        QCOMPARE(table->GetDistance("berlin", "hamburg").Source, TDistanceSource::Compiled);
        const TDistanceDataResult ferry = table->GetDistance("dover", "calais");
        QCOMPARE(ferry.KM, 120);
        QCOMPARE(ferry.FerryTime, 90);
        QCOMPARE(ferry.Source, TDistanceSource::Compiled);
    }
};

QTEST_GUILESS_MAIN(TestDistances)
#include "test_distances.moc"
