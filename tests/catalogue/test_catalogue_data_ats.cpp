// Checks the compiled American Truck Simulator catalogue (src/catalogue/data/ats) with the readers
// of the European one: every file is read whole, states take the place of countries, a trailer
// bound to some states is offered only there, and the city positions fit real offers of the game.
#include "catalogue/catalogue.h"
#include "catalogue/citypositions.h"
#include "catalogue/ferries.h"
#include "jobs/assemblejob.h"
#include "savegame/gamesavelines.h"
#include "savegame/unknowndistances.h"
#include "shared/strings.h"
#include "siicodec/siicodec.h"

#include <QFile>
#include <QSet>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

using namespace kvn;

namespace {

// The lines of a compiled file as the program gets them from its resources: trimmed, no last
// empty line. Names.txt is UTF-8; the other files are Latin-1.
QStringList AtsLines(const QString &Name)
{
    QFile f(QStringLiteral(KVN_SOURCE_DIR "/src/catalogue/data/ats/") + Name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    QStringList lines = (Name == u"Names.txt" ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes)).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString &line : lines)
        line = TrimControl(line);
    return lines;
}

// A save whose companies stand in every city of the catalogue, for the country loader.
QStringList SaveWithCompaniesIn(const QStringList &CountryLines)
{
    QStringList save{QStringLiteral("economy : _nameless.0 {"),
                     QStringLiteral(" companies: %1").arg(CountryLines.size())};
    for (qsizetype i = 0; i < CountryLines.size(); ++i)
        save << QStringLiteral(" companies[%1]: company.volatile.wal_mkt.%2")
                    .arg(i)
                    .arg(CountryLines[i].section(u';', 0, 0));
    save << QStringLiteral("}");
    return save;
}

// Road km per game unit on this map, measured on real offers.
constexpr double kAtsRoadKmPerGameUnit = 0.0255;

const QString kAtsSave = QStringLiteral(KVN_SHARED_DIR "/realsaves/ats-2018/save/autosave/game.sii");

} // namespace

class TestCatalogueDataAts : public QObject {
    Q_OBJECT

private slots:
    void readersTakeEveryFileWhole()
    {
        TCargoInfoList cargos;
        LoadCargosFromLines(AtsLines(QStringLiteral("Cargos.txt")), cargos);
        QCOMPARE(cargos.size(), std::size_t(264 + 12)); // the game's and the special transports
        int heavy = 0, limited = 0;
        for (const auto &c : cargos) {
            heavy += c->IsHeavy();
            limited += c->CargoMaximumDistance() > 0;
        }
        QCOMPARE(heavy, 19);
        QCOMPARE(limited, 6);
        const PCargoInfo cattle = FindCargo(cargos, QStringLiteral("cattle"));
        QVERIFY(cattle);
        QCOMPARE(cattle->CargoMaximumDistance(), 600);
        QVERIFY(cattle->CargoGroups().Contains(TCargoGroups::livestock));

        TTrailerDefinitionDataList trailers;
        LoadTrailerDefinitionsFromLines(AtsLines(QStringLiteral("TrailerDefinitions.txt")), trailers);
        QCOMPARE(trailers.size(), std::size_t(562 + 15));
        int special = 0;
        for (const auto &t : trailers) {
            QVERIFY2(t->Axles() > 0 && t->WeightLimit() > t->ChassisMass() && t->Volume() > 0,
                     qPrintable(t->TrailerDefinition()));
            // Only the transporters built for one cargo ("trailer_def.cars_suv.van_trans") have no
            // known length.
            const bool forOneCargo = CargoExists(cargos, t->TrailerDefinition().section(u'.', 1, 1));
            special += forOneCargo;
            QVERIFY2(t->Length() > 0 || forOneCargo, qPrintable(t->TrailerDefinition()));
        }
        QCOMPARE(special, 15);
        const PTrailerDefinitionData triple =
            FindTrailerDefinition(trailers, QStringLiteral("trailer_def.scs.flatbed.triple.flatbed"));
        QVERIFY(triple);
        QCOMPARE(triple->Axles(), 5);

        const QStringList countryLines = AtsLines(QStringLiteral("Countries.txt"));
        TCountries countries;
        countries.LoadCountriesToDataClasses(SaveWithCompaniesIn(countryLines), countryLines, nullptr, nullptr);
        QCOMPARE(countries.CityCount(), qsizetype(284));
        QCOMPARE(countries.CountryInfoList().size(), std::size_t(20));
        QVERIFY(countries.FindCountryOfCity(QStringLiteral("dallas")));
        QCOMPARE(countries.FindCountryOfCity(QStringLiteral("dallas"))->Country(), QStringLiteral("Texas"));
        QCOMPARE(countries.ResolveCountryName(0, QString(), QStringLiteral("santa_fe")), QStringLiteral("new_mexico"));

        TPlaceNames names;
        names.LoadFromLines(AtsLines(QStringLiteral("Names.txt")));
        QCOMPARE(names.CityName(QStringLiteral("santa_fe")), QStringLiteral("Santa Fe"));
        QCOMPARE(names.CountryName(QStringLiteral("New_mexico")), QStringLiteral("New Mexico"));
        QCOMPARE(names.CompanyName(QStringLiteral("18w_trl_svc")), QStringLiteral("18 Wheels"));
        QCOMPARE(names.CargoName(QStringLiteral("cargo.hipresstank")), QStringLiteral("Pressure tanks"));
        for (const auto &t : trailers)
            QVERIFY2(!names.TrailerName(t->TrailerDefinition()).isEmpty(), qPrintable(t->TrailerDefinition()));
        for (const auto &country : countries.CountryInfoList())
            QVERIFY2(!names.CountryName(country->Country()).contains(u'_'), qPrintable(country->Country()));

        const auto positions = TCityPositions::FromLines(AtsLines(QStringLiteral("CityPositions.txt")), countryLines);
        QCOMPARE(positions->Count(), qsizetype(279));
        QCOMPARE(positions->CountryOf(QStringLiteral("dallas")), QStringLiteral("texas"));

        const TFerryList ferries = ParseFerryLines(AtsLines(QStringLiteral("Ferries.txt")));
        QVERIFY(ferries.Crossings.empty() && ferries.IslandCities.empty());
        const QStringList distanceLines = AtsLines(QStringLiteral("Distances.txt"));
        QCOMPARE(distanceLines.size(), qsizetype(1));
        const auto table = TDistanceTable::Build(distanceLines, QStringList(), positions, ferries);
        QVERIFY(table->IsEmpty());
        // Houston to Dallas is about 385 km by road.
        const TDistanceDataResult d = table->GetDistance(QStringLiteral("houston"), QStringLiteral("dallas"));
        QVERIFY(d.IsEstimate() && !d.NeedsFerry);
        QVERIFY2(d.KM > 250 && d.KM < 550, qPrintable(QString::number(d.KM)));

        QVERIFY(AtsLines(QStringLiteral("Catalogue.txt")).contains(QStringLiteral("game-version=1.60.1.8")));
    }

    // The rule of the countries, applied to states: a trailer the game allows only in some states
    // is offered for a departure in those and in no other.
    void stateBoundTrailersOnlyWhereTheGameAllowsThem()
    {
        TTrailerDefinitionDataList trailers;
        LoadTrailerDefinitionsFromLines(AtsLines(QStringLiteral("TrailerDefinitions.txt")), trailers);
        QSet<QString> shownStates;
        for (const QString &line : AtsLines(QStringLiteral("Countries.txt")))
            shownStates.insert(line.section(u';', 1, 1));
        QCOMPARE(shownStates.size(), 20);
        int bound = 0;
        for (const auto &t : trailers) {
            if (!t->IsCountryBoundTrailer()) {
                QVERIFY(TrailerAllowedInCountry(*t, QStringLiteral("California")));
                continue;
            }
            ++bound;
            int allowed = 0;
            for (const QString &state : std::as_const(shownStates)) {
                const bool valid = t->CountryValidityList().Contains(state.toLower());
                QCOMPARE(TrailerAllowedInCountry(*t, state), valid);
                allowed += valid;
            }
            // Every state it names is one of the map, and some state does not allow it.
            QCOMPARE(allowed, int(t->CountryValidityList().Count()));
            QVERIFY2(allowed > 0 && allowed < 20, qPrintable(t->TrailerDefinition()));
        }
        QCOMPARE(bound, 140);
        const PTrailerDefinitionData dropdeck =
            FindTrailerDefinition(trailers, QStringLiteral("trailer_def.lodeking.bril_drop.single_53.dropdeck_alw"));
        QVERIFY(dropdeck);
        QVERIFY(TrailerAllowedInCountry(*dropdeck, QStringLiteral("Texas")));
        QVERIFY(!TrailerAllowedInCountry(*dropdeck, QStringLiteral("California")));
        QVERIFY(dropdeck->CountryValidityListCommaList().contains(QStringLiteral("New_mexico")));
    }

    // A real save of the game (2018, the early map) against the compiled data: its company cities are
    // all cities of the catalogue, and its offers' road km are about 0.0255 per unit of straight-line
    // distance between the compiled positions.
    void positionsFitTheOffersOfARealSave()
    {
        if (!QFile::exists(kAtsSave))
            QSKIP("the real ATS save is not here");
        QFile file(kAtsSave);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        siicodec::TextBuffer text;
        const auto data = std::span(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
        QVERIFY(siicodec::ConvertToText(data, text).status <= siicodec::Status::AlreadyPlain);
        TGameSaveLines save;
        save.LoadFromBytes(QByteArray(text.View().data(), qsizetype(text.View().size())));
        QSet<QString> cities;
        for (const QString &line : AtsLines(QStringLiteral("Countries.txt")))
            cities.insert(line.section(u';', 0, 0));
        const QStringList companyCities = CompanyCitiesOfSave(save.Lines());
        QVERIFY(companyCities.size() > 300);
        for (const QString &city : companyCities)
            QVERIFY2(cities.contains(city), qPrintable(city));
        const std::vector<TLearnedDistance> offers = CollectOfferedDistances(save);
        QVERIFY2(offers.size() > 500, qPrintable(QString::number(offers.size())));
        const auto positions = TCityPositions::FromLines(AtsLines(QStringLiteral("CityPositions.txt")));
        std::vector<double> factors;
        std::vector<double> errors;
        for (const TLearnedDistance &offer : offers) {
            const auto a = positions->Positions().constFind(offer.Departure);
            const auto b = positions->Positions().constFind(offer.Target);
            QVERIFY2(a != positions->Positions().cend() && b != positions->Positions().cend(),
                     qPrintable(offer.Departure + u' ' + offer.Target));
            const double units = std::hypot(a->x() - b->x(), a->y() - b->y());
            if (offer.FerryTime > 0 || units <= 0)
                continue;
            factors.push_back(offer.KM / units);
            errors.push_back(std::abs(kAtsRoadKmPerGameUnit * units - offer.KM) / offer.KM);
        }
        QVERIFY(factors.size() > 500);
        const auto median = [](std::vector<double> &v) {
            std::nth_element(v.begin(), v.begin() + qsizetype(v.size() / 2), v.end());
            return v[v.size() / 2];
        };
        const double factor = median(factors);
        const double error = median(errors);
        QVERIFY2(factor > 0.024 && factor < 0.027, qPrintable(QString::number(factor)));
        QVERIFY2(error < 0.2, qPrintable(QString::number(error)));
    }
};

QTEST_GUILESS_MAIN(TestCatalogueDataAts)
#include "test_catalogue_data_ats.moc"
