// Learning road distances from every save of every profile, and the index of saves already read.
#include "savegen.h"

#include "catalogue/estimatedoffers.h"
#include "catalogue/mapknowledge.h"
#include "savegame/mapkey.h"
#include "savegame/savesread.h"
#include "savegame/unknowndistances.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace kvn;

namespace {

struct Offer {
    QString Id;
    QString Target;
    int Km;
};

// A small but whole save: one company in Departure whose offers lead to the given cities.
QByteArray SaveText(const QString &Departure, const std::vector<Offer> &Offers, bool CutOff = false)
{
    QStringList lines{"SiiNunit", "{", "economy : _nameless.1 {", " game_time: 1000", "}", ""};
    lines << "company : company.volatile.c." + Departure + " {"
          << " job_offer: " + QString::number(Offers.size());
    for (size_t k = 0; k < Offers.size(); ++k)
        lines << QString(" job_offer[%1]: %2").arg(k).arg(Offers[k].Id);
    lines << "}";
    for (const Offer &o : Offers)
        lines << "job_offer_data : " + o.Id + " {"
              << " target: \"d." + o.Target + "\""
              << " shortest_distance_km: " + QString::number(o.Km) << " ferry_time: 0"
              << " cargo: cargo.x"
              << "}";
    if (!CutOff)
        lines << "}";
    return lines.join("\r\n").toUtf8() + "\r\n";
}

// Writes Folder/save/Name/game.sii, last modified AgeSeconds ago.
QString WriteSave(const QString &Profile, const QString &Name, const QByteArray &Bytes, int AgeSeconds)
{
    const QString path = Profile + "/save/" + Name + "/game.sii";
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(Bytes) != Bytes.size())
        return {};
    f.close();
    if (!f.open(QIODevice::ReadWrite) ||
        !f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-AgeSeconds), QFileDevice::FileModificationTime))
        return {};
    return path;
}

QByteArray FileBytes(const QString &Path)
{
    QFile f(Path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TGameSaveLines LinesOf(const QByteArray &Text)
{
    TGameSaveLines save;
    save.LoadFromBytes(Text);
    return save;
}

struct Run {
    TSavesLearning Learning;
    int Handovers = 0;
};

Run Learn(TDistances &Distances, const TGameSaveLines &Loaded, const TOtherSaves &Others, bool StopAfterFirst = false)
{
    TDistanceLearner learner(Loaded, Distances, Others);
    QSignalSpy learned(&learner, &TDistanceLearner::DistancesLearned);
    if (StopAfterFirst)
        QObject::connect(
            &learner, &TDistanceLearner::DistancesLearned, &learner, [&learner] { learner.RequestStop(); },
            Qt::DirectConnection);
    learner.start();
    learner.wait();
    return {learner.Learning(), int(learned.count())};
}

} // namespace

class TestSavesLearning : public QObject {
    Q_OBJECT

private slots:
    // Indexes written by us come back whole; lines that are not ours are left out, whatever they hold.
    void readSavesIndexParse()
    {
        const QByteArray bytes = "# comment\n"
                                 "120\t1700000000000\t/p/save/1/game.sii\n"
                                 "7\t-5\t/odd\tpath/game.sii\r\n"
                                 "\n"
                                 "x\t1\t/bad/size\n"
                                 "-1\t1\t/negative/size\n"
                                 "1\t\t/no/time\n"
                                 "1\t2\t\n"
                                 "99999999999999999999999\t2\t/too/big\n"
                                 "1\t2 /one/tab\n";
        const TReadSavesIndex index = TReadSavesIndex::Parse(bytes);
        QCOMPARE(index.Count(), 2);
        QVERIFY(index.WasRead({"/p/save/1/game.sii", 120, 1700000000000}));
        QVERIFY(index.WasRead({"/odd\tpath/game.sii", 7, -5}));
        QVERIFY(!index.WasRead({"/p/save/1/game.sii", 121, 1700000000000}));
        QVERIFY(!index.WasRead({"/p/save/1/game.sii", 120, 1700000000001}));
        const TReadSavesIndex again = TReadSavesIndex::Parse(index.Serialise());
        QCOMPARE(again.Serialise(), index.Serialise());
        QCOMPARE(TReadSavesIndex::Parse(QByteArray(TReadSavesIndex::kMaxFileBytes + 1, '1')).Count(), 0);
    }

    // The map of a profile: the game plus its map mods, each family once, without versions.
    void mapKeyOfAProfile_data()
    {
        QTest::addColumn<QString>("game");
        QTest::addColumn<QStringList>("mods"); // "package|shown name"
        QTest::addColumn<QString>("key");
        QTest::newRow("no mods") << "ets2" << QStringList{} << "ets2";
        QTest::newRow("mods that are no maps")
            << "ets2"
            << QStringList{"mod_workshop_package.0000000042E7C80F|Real European Gas Stations Reloaded",
                           "winter_physics|winter_physics", "minimap_fix|Realistic Minimap",
                           "mod_workshop_package.000000009D35FCCD|ProMods 2.60 Convoy Mode Support"}
            << "ets2";
        QTest::newRow("promods") << "ets2"
                                 << QStringList{"promods-assets-v277|ProMods Assets Package",
                                                "promods-map-v277|ProMods Map Package",
                                                "promods-def-v277|ProMods Definition Package"}
                                 << "ets2-promods";
        QTest::newRow("another promods version keeps its map")
            << "ets2" << QStringList{"promods-map-v260|ProMods Map Package"} << "ets2-promods";
        QTest::newRow("promods and rusmap, any order")
            << "ets2"
            << QStringList{"RusMap-map_v2.43.1|RusMap Map_v2.43.1", "promods-me-defmap-v260|ProMods Middle-East",
                           "promods-map-v260|ProMods Map Package"}
            << "ets2-promods-rusmap";
        QTest::newRow("a workshop map") << "ats" << QStringList{"mod_workshop_package.00000000962CC210|Background Map"}
                                        << "ats-w2519515664";
        QTest::newRow("a game key that is no key") << "../x" << QStringList{} << "ets2";
    }
    void mapKeyOfAProfile()
    {
        QFETCH(QString, game);
        QFETCH(QStringList, mods);
        QFETCH(QString, key);
        std::vector<TActiveMod> active;
        for (const QString &mod : mods)
            active.push_back({mod.section(u'|', 0, 0), mod.section(u'|', 1)});
        QCOMPARE(MapKeyOf(game, active), key);
        QVERIFY(IsSafeMapKey(key));
    }

    void aLongMapKeyStaysShort()
    {
        std::vector<TActiveMod> active;
        for (int i = 0; i < 30; ++i)
            active.push_back({QString(QChar('a' + i % 26)) + QChar('a' + i / 26) + QStringLiteral("map-v1"), {}});
        const QString key = MapKeyOf(QStringLiteral("ets2"), active);
        QVERIFY(key.size() <= 64);
        QVERIFY(IsSafeMapKey(key));
        active.pop_back();
        QVERIFY(MapKeyOf(QStringLiteral("ets2"), active) != key);
        QCOMPARE(MapKnowledgeFolder(QStringLiteral("/u"), QStringLiteral("../up")), QString());
        QCOMPARE(MapKnowledgeFolder(QStringLiteral("/u"), QStringLiteral("ets2-promods")),
                 QStringLiteral("/u/maps/ets2-promods"));
    }

    // Saves of two profiles, newest first after the loaded one; encrypted ones through a decoded
    // copy, broken and cut-off ones skipped and counted, offers written with an estimate passed
    // over; a second run reads nothing, a changed save is read again.
    void learnsFromEverySaveOfEveryProfile()
    {
        QTemporaryDir dir;
        const QString p1 = dir.filePath("profiles/P1");
        const QString p2 = dir.filePath("profiles/P2");
        const QString data = dir.filePath("program");
        QVERIFY(QDir().mkpath(data));
        TDistances distances(data);
        distances.SetCompiledLines({"a,b,10,0"});
        distances.ReloadDistances();

        const QByteArray loadedText = SaveText("a", {{"q", "q1", 11}});
        const QString loaded = WriteSave(p1, "quicksave", loadedText, 0);
        QVERIFY(!WriteSave(p1, "autosave", SaveText("a", {{"o", "c", 50}}), 100).isEmpty());
        QString error;
        const QByteArray encrypted =
            savegen::StoreGameSii(SaveText("a", {{"o", "d", 70}}), savegen::SaveForm::EncryptedText, 7, &error);
        QVERIFY2(!encrypted.isEmpty(), qPrintable(error));
        const QString encryptedPath = WriteSave(p1, "1", encrypted, 200);
        QVERIFY(!WriteSave(p1, "2", "not a save at all", 50).isEmpty());
        // Older than P1's autosave: its a-c is not taken over the newer one.
        QVERIFY(!WriteSave(p2, "quicksave", SaveText("a", {{"o", "c", 60}, {"e1", "f", 80}, {"o2", "e", 90}}), 300)
                     .isEmpty());
        QVERIFY(!WriteSave(p2, "autosave_job", SaveText("a", {{"o", "g", 40}}, true), 10).isEmpty());
        QVERIFY(TEstimatedOffers::Remember(data, {{"c", "a", "d", "f", "x", 80}}));

        const TOtherSaves others{{p1 + "/", p2 + "/"}, loaded, KVN_BIN_DIR};
        const Run first = Learn(distances, LinesOf(loadedText), others);
        QCOMPARE(first.Learning.SavesFound, 5);
        QCOMPARE(first.Learning.SavesRead, 3);
        QCOMPARE(first.Learning.SavesSkipped, 2);
        QCOMPARE(first.Learning.SavesAlreadyRead, 0);
        QCOMPARE(first.Handovers, 4); // the loaded save, then each save that taught something
        QCOMPARE(first.Learning.PairsAdded, 4);
        // Each pair dated by the save that taught it; P2's older a-c did not replace P1's newer one.
        const QByteArray user = FileBytes(distances.UserFilePath());
        const TLearntDistances learnt = TLearntDistances::Parse(user, QDateTime::currentSecsSinceEpoch());
        QCOMPARE(learnt.Count(), 4);
        QCOMPARE(learnt.Find("a", "q1")->SaveTime, 0); // the loaded save was handed over undated
        QCOMPARE(learnt.Find("a", "c")->KM, 50);
        QVERIFY(qAbs(learnt.Find("a", "c")->SaveTime - (QDateTime::currentSecsSinceEpoch() - 100)) < 5);
        QCOMPARE(learnt.Find("a", "d")->KM, 70);
        QCOMPARE(learnt.Find("a", "e")->KM, 90);
        QVERIFY(!distances.DistanceExists("a", "f"));
        QVERIFY(!distances.DistanceExists("a", "g"));
        // The player's encrypted save is left as the game wrote it.
        QCOMPARE(FileBytes(encryptedPath), encrypted);

        const Run second = Learn(distances, LinesOf(loadedText), others);
        QCOMPARE(second.Learning.SavesRead, 0);
        QCOMPARE(second.Learning.SavesAlreadyRead, 3);
        QCOMPARE(second.Learning.SavesSkipped, 2);
        QCOMPARE(second.Handovers, 0);
        QCOMPARE(FileBytes(distances.UserFilePath()), user);

        QVERIFY(!WriteSave(p1, "autosave", SaveText("a", {{"o", "h", 33}}), 1).isEmpty());
        const Run third = Learn(distances, LinesOf(loadedText), others);
        QCOMPARE(third.Learning.SavesRead, 1);
        QCOMPARE(third.Learning.SavesAlreadyRead, 2);
        QCOMPARE(distances.GetDistance("a", "h").KM, 33);
    }

    // Every save teaches the map of its own profile, dated by the game's own save time.
    void eachSaveTeachesItsProfilesMap()
    {
        QTemporaryDir dir;
        const QString standard = dir.filePath("profiles/S");
        const QString promods = dir.filePath("profiles/P");
        TDistances distances(dir.filePath("program"));
        distances.SetCompiledLines({"birmingham,london,190,0"});
        distances.ReloadDistances();
        QVERIFY(QDir().mkpath(promods));
        QFile profile(promods + "/profile.sii");
        QVERIFY(profile.open(QIODevice::WriteOnly));
        profile.write("SiiNunit\n{\nuser_profile : _nameless.1 {\n map_path: \"/map/europe.mbd\"\n active_mods: 2\n"
                      " active_mods[0]: \"promods-map-v277|ProMods Map Package\"\n"
                      " active_mods[1]: \"promods-def-v277|ProMods Definition Package\"\n}\n}\n");
        profile.close();
        const QString promodsSave = WriteSave(promods, "1", SaveText("birmingham", {{"o", "london", 254}}), 10);
        QFile info(QFileInfo(promodsSave).path() + "/info.sii");
        QVERIFY(info.open(QIODevice::WriteOnly));
        info.write(
            "SiiNunit\n{\nsave_container : _nameless.2 {\n name: \"\"\n time: 4920\n file_time: 1765976231\n}\n}\n");
        info.close();
        QCOMPARE(SaveTimeOf(promodsSave), 1765976231);
        QCOMPARE(ProfileMapKey(promods), QStringLiteral("ets2-promods"));
        QVERIFY(!WriteSave(standard, "2", SaveText("birmingham", {{"o", "london", 190}, {"o2", "oxford", 100}}), 20)
                     .isEmpty());

        Learn(distances, LinesOf(SaveText("leeds", {{"q", "york", 40}})), {{standard, promods}, {}, KVN_BIN_DIR});
        QCOMPARE(distances.GetDistance("birmingham", "london").KM, 190);
        QCOMPARE(distances.GetDistance("birmingham", "oxford").KM, 100);
        distances.UseMap(QStringLiteral("ets2-promods"));
        QCOMPARE(distances.GetDistance("birmingham", "london").KM, 254);
        QCOMPARE(distances.GetDistance("birmingham", "oxford").KM, 0);
        QCOMPARE(TLearntDistances::Read(distances.UserFilePath(), 1765976231).Find("london", "birmingham")->SaveTime,
                 1765976231);
    }

    // Stopped once the loaded save is learnt: no other save is read or marked as read.
    void stopBetweenSaves()
    {
        QTemporaryDir dir;
        TDistances distances(dir.path());
        distances.SetCompiledLines({"a,b,10,0"});
        distances.ReloadDistances();
        const QString profile = dir.filePath("P");
        QVERIFY(!WriteSave(profile, "autosave", SaveText("a", {{"o", "c", 50}}), 10).isEmpty());
        const Run stopped =
            Learn(distances, LinesOf(SaveText("a", {{"q", "q1", 11}})), {{profile}, QString(), KVN_BIN_DIR}, true);
        QCOMPARE(stopped.Handovers, 1);
        QCOMPARE(stopped.Learning.SavesRead, 0);
        QVERIFY(!distances.DistanceExists("a", "c"));
        QVERIFY(!QFile::exists(dir.filePath(TReadSavesIndex::FileName())));
    }
};

QTEST_GUILESS_MAIN(TestSavesLearning)
#include "test_saveslearning.moc"
