// The names shown for the game's tokens: what the table gives, what stands in when it gives
// nothing, and the order the player reads them in.
#include "catalogue/placenames.h"
#include "catalogue/resources.h"

#include <QTest>

using namespace kvn;

namespace {

const QStringList kTable{
    QStringLiteral("# Kind; token; name"),
    QStringLiteral("city;a_coruna;A Coru\u00f1a"),
    QStringLiteral("city;a_coruna;Second spelling"),
    QStringLiteral("country;germany;Deutschland"),
    QStringLiteral("country;greece;\u0395\u03bb\u03bb\u03ac\u03b4\u03b1"),
    QStringLiteral("trailer;trailer_def.krone.profiliner.single_3.curtain;Krone curtainsider"),
    QStringLiteral("city;no_name;"),
    QStringLiteral("city;two;fields;too many"),
    QStringLiteral("town;berlin;Berlin town"),
    QStringLiteral("city;kiel"),
    QStringLiteral("cargo;roofing_felt;Dachpappe"),
    QStringLiteral("company;bhb_raffin;BHB Raffinerie"),
};

} // namespace

class TestPlaceNames : public QObject {
    Q_OBJECT

private slots:
    void namesAndWhatStandsInForThem_data()
    {
        QTest::addColumn<QString>("Kind");
        QTest::addColumn<QString>("Token");
        QTest::addColumn<QString>("Shown");
        QTest::newRow("city named") << "city"
                                    << "a_coruna" << QStringLiteral("A Coru\u00f1a");
        QTest::newRow("city token in other case") << "city"
                                                  << "A_Coruna" << QStringLiteral("A Coru\u00f1a");
        QTest::newRow("city without name") << "city"
                                           << "kiel"
                                           << "Kiel";
        QTest::newRow("city with empty name") << "city"
                                              << "no_name"
                                              << "No_name";
        QTest::newRow("unknown kind is no city") << "city"
                                                 << "berlin"
                                                 << "Berlin";
        QTest::newRow("country named") << "country"
                                       << "Germany"
                                       << "Deutschland";
        QTest::newRow("country named by the language") << "country"
                                                       << "Greece"
                                                       << "Griechenland";
        QTest::newRow("country without name") << "country"
                                              << "UK"
                                              << "UK";
        QTest::newRow("all countries") << "country"
                                       << "All countries"
                                       << "All countries";
        QTest::newRow("trailer named") << "trailer"
                                       << "trailer_def.krone.profiliner.single_3.curtain"
                                       << "Krone curtainsider";
        QTest::newRow("trailer without name") << "trailer"
                                              << "trailer_def.scs.box.single_3.dryvan"
                                              << "";
        QTest::newRow("cargo named") << "cargo"
                                     << "roofing_felt"
                                     << "Dachpappe";
        QTest::newRow("cargo as the save names it") << "cargo"
                                                    << "cargo.roofing_felt"
                                                    << "Dachpappe";
        QTest::newRow("cargo without name") << "cargo"
                                            << "live_pigs"
                                            << "Live pigs";
        QTest::newRow("company named") << "company"
                                       << "bhb_raffin"
                                       << "BHB Raffinerie";
        QTest::newRow("company without name") << "company"
                                              << "nord_crown"
                                              << "Nord Crown";
    }

    void namesAndWhatStandsInForThem()
    {
        QFETCH(QString, Kind);
        QFETCH(QString, Token);
        QFETCH(QString, Shown);
        TPlaceNames names;
        names.LoadFromLines(kTable);
        names.SetCountryNameOverrides({{QStringLiteral("greece"), QStringLiteral("Griechenland")},
                                       {QStringLiteral("uk"), QStringLiteral("   ")}});
        const QString shown = Kind == u"city"      ? names.CityName(Token)
                              : Kind == u"country" ? names.CountryName(Token)
                              : Kind == u"cargo"   ? names.CargoName(Token)
                              : Kind == u"company" ? names.CompanyName(Token)
                                                   : names.TrailerName(Token);
        QCOMPARE(shown, Shown);
    }

    // Lists follow the names, not the tokens; equal names keep the order they came in.
    void sortedByTheShownNames()
    {
        QList<TShownEntry> entries{{QStringLiteral("zz"), QStringLiteral("alpha")},
                                   {QStringLiteral("aa"), QStringLiteral("Zulu")},
                                   {QStringLiteral("mm"), QStringLiteral("Beta")},
                                   {QStringLiteral("m2"), QStringLiteral("beta")}};
        SortByShownName(entries);
        QStringList tokens;
        for (const TShownEntry &entry : entries)
            tokens << entry.Token;
        QCOMPARE(tokens, QStringList({"zz", "mm", "m2", "aa"}));
    }

    // The order is that of the window's language, whatever the system's: Swedish puts "Ö" after
    // "Z", German among the O.
    void sortedInTheWindowsLanguage()
    {
        TPlaceNames names;
        names.SetLanguage(QStringLiteral("de"));
        QVERIFY(names.CompareNames(QStringLiteral("\u00d6sterreich"), QStringLiteral("Polen")) < 0);
        QList<TShownEntry> entries{{QStringLiteral("pl"), QStringLiteral("Polen")},
                                   {QStringLiteral("at"), QStringLiteral("\u00d6sterreich")}};
        SortByShownName(entries, names.Locale());
        QCOMPARE(entries.first().Token, QStringLiteral("at"));
        names.SetLanguage(QStringLiteral("sv"));
        QVERIFY(names.CompareNames(QStringLiteral("\u00d6sterreich"), QStringLiteral("Zypern")) > 0);
    }

    // The trailers in the window's language: a German window shows no English words.
    void trailersInTheWindowsLanguage()
    {
        TPlaceNames names;
        names.LoadFromLines({QStringLiteral("trailer;trailer_def.a;SCS double refrigerated"),
                             QStringLiteral("trailer;trailer_def.b;Schmitz Cargobull curtainsider"),
                             QStringLiteral("trailer;trailer_def.c;Acme weird body")});
        QCOMPARE(names.TrailerName(QStringLiteral("trailer_def.a")), QStringLiteral("SCS double refrigerated"));
        names.SetLanguage(QStringLiteral("de"));
        QCOMPARE(names.TrailerName(QStringLiteral("trailer_def.a")), QStringLiteral("SCS K\u00fchlkoffer (Doppel)"));
        QCOMPARE(names.TrailerName(QStringLiteral("trailer_def.b")),
                 QStringLiteral("Schmitz Cargobull Planenauflieger"));
        QCOMPARE(names.TrailerName(QStringLiteral("trailer_def.c")), QStringLiteral("Acme weird body"));
        names.SetLanguage(QStringLiteral("es"));
        QCOMPARE(names.TrailerName(QStringLiteral("trailer_def.a")), QStringLiteral("SCS frigor\u00edfico (doble)"));
    }

    // The compiled names as an English, German, French or Spanish window shows them: every city in
    // Latin letters, as the game's interface in those languages shows them, and cargos in words.
    void compiledNamesAreInLatinLetters()
    {
        const TPlaceNames names;
        QCOMPARE(names.CityName(QStringLiteral("athens")), QStringLiteral("Athens"));
        QCOMPARE(names.CityName(QStringLiteral("novi_sad")), QStringLiteral("Novi Sad"));
        QCOMPARE(names.CityName(QStringLiteral("beograd")), QStringLiteral("Belgrade"));
        QCOMPARE(names.CityName(QStringLiteral("lodz")), QStringLiteral("\u0141\u00f3d\u017a"));
        QCOMPARE(names.CargoName(QStringLiteral("roofing_felt")), QStringLiteral("Roofing felt"));
        QCOMPARE(names.CargoName(QStringLiteral("hwaste")), QStringLiteral("Hazardous waste"));
        QVERIFY(IsLatinText(QStringLiteral("N\u0131\u0161 - \u0141\u00f3d\u017a (1)")));
        QVERIFY(!IsLatinText(QStringLiteral("\u0391\u03b8\u03ae\u03bd\u03b1")));
        QVERIFY(!IsLatinText(QStringLiteral("\u041d\u0438\u0448")));
        int cities = 0;
        for (const QString &line : CatalogueLines(QStringLiteral("Names"), false)) {
            const QStringList fields = line.split(u';');
            if (fields.size() == 3 && fields[0] == u"city") {
                ++cities;
                QVERIFY2(IsLatinText(names.CityName(fields[1])), qPrintable(line));
            }
        }
        QCOMPARE(cities, 382);
    }
};

QTEST_GUILESS_MAIN(TestPlaceNames)
#include "test_placenames.moc"
