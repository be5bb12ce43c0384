// The names players read for the game's tokens: "A Coruña" for a_coruna, "Deutschland" for the
// country Germany, "Roofing felt" for the cargo roofing_felt, "Krone curtainsider" for a trailer
// definition. Only what is shown changes; the tokens stay what the program reads, matches and writes.
#pragma once

#include <QCollator>
#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

namespace kvn {

// An entry of a list the player picks from: the token it stands for and the name it shows.
struct TShownEntry {
    QString Token;
    QString Name;
};

// True when every letter of Text is in Latin script ("Łódź", "Nikšić"; not "Αθήνα").
bool IsLatinText(const QString &Text);

// Puts Entries in the order the player reads them: by their names, in Locale's alphabetical order
// without regard to case ("Łódź" among the L, not after "Zwolle"); entries with equal names keep
// their order. Locale: the language the window speaks (TPlaceNames::Locale).
void SortByShownName(QList<TShownEntry> &Entries, const QLocale &Locale = QLocale());
// Below zero when name A comes before name B in that order, zero when they are equal.
int CompareShownNames(const QString &A, const QString &B, const QLocale &Locale = QLocale());

class TPlaceNames {
public:
    // Longer names are not names; such a line is skipped like any other bad line.
    static constexpr qsizetype kMaxNameLength = 200;

    // Names sorted as in English until SetLanguage says otherwise.
    TPlaceNames();

    // Replaces the names with those of Lines ("city;a_coruna;A Coruña", "country;germany;Deutschland",
    // "cargo;roofing_felt;Roofing felt", "company;posped;Posped",
    // "trailer;trailer_def.krone.….curtain;Krone curtainsider"); "#" lines, lines without three fields
    // and empty or overlong names are skipped; the first line of a token wins. Stops the compiled-in
    // table from being read.
    void LoadFromLines(const QStringList &Lines);
    // The country names of the language file, keyed by the lower-case country token; they win
    // over the table's names.
    void SetCountryNameOverrides(const QHash<QString, QString> &Names);

    // The language the window speaks ("de"): the names are sorted in its alphabetical order.
    void SetLanguage(const QString &LanguageCode);
    const QLocale &Locale() const { return FLocale; }
    // Below zero when name A comes before name B in that order, zero when they are equal.
    int CompareNames(const QString &A, const QString &B) const;

    // The city's name, else the token with its first letter raised.
    QString CityName(const QString &CityToken) const;
    // The country's name in the language file, else in the table, else Country as it is (the
    // country as the city list names it, "Germany", or "All countries").
    QString CountryName(const QString &Country) const;
    // The cargo's name (token without "cargo."), else the token in words ("roofing_felt": "Roofing felt").
    QString CargoName(const QString &CargoToken) const;
    // The company's name, else the token in words ("bhb_raffin": "Bhb Raffin").
    QString CompanyName(const QString &CompanyToken) const;
    // The trailer in words without its axles ("SCS double dry van"); empty when the table has none.
    QString TrailerName(const QString &TrailerDefinition) const;

private:
    // The compiled-in table is read at the first look-up, on the thread that shows names.
    void EnsureLoaded() const;
    void ReadLines(const QStringList &Lines) const;

    mutable bool FLoaded = false;
    mutable QHash<QString, QString> FCities;
    mutable QHash<QString, QString> FCountries;
    mutable QHash<QString, QString> FTrailers;
    mutable QHash<QString, QString> FCargos;
    mutable QHash<QString, QString> FCompanies;
    QHash<QString, QString> FCountryOverrides;
    QLocale FLocale{QLocale::English};
    QCollator FCollator;
};

} // namespace kvn
