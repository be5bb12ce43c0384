#include "catalogue/placenames.h"

#include "catalogue/resources.h"
#include "shared/strings.h"

#include <QCollator>
#include <algorithm>

namespace kvn {

namespace {

QString Lookup(const QHash<QString, QString> &Names, const QString &Token)
{
    return Names.value(AsciiLower(TrimControl(Token)));
}

// A token as words: "roofing_felt" is "Roofing felt"; EveryWord raises every word's first letter.
QString TokenInWords(const QString &Token, bool EveryWord)
{
    QString words = TrimControl(Token);
    words.replace(u'_', u' ');
    words = words.simplified();
    for (qsizetype i = 0; i < words.size(); ++i)
        if (i == 0 || (EveryWord && words[i - 1] == u' '))
            words[i] = words[i].toUpper();
    return words;
}

QCollator NameCollator(const QLocale &Locale)
{
    // The bare "C" locale of a system without a language would order by code points and put
    // every accented first letter after "Z".
    QCollator collator(Locale.language() == QLocale::C ? QLocale(QLocale::English) : Locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

int CompareWith(const QCollator &Collator, const QString &A, const QString &B)
{
    const int order = Collator.compare(A, B);
    // A collation that finds two different names equal still orders them the same way every time.
    return order != 0 ? order : QString::compare(A, B, Qt::CaseInsensitive);
}

} // namespace

bool IsLatinText(const QString &Text)
{
    const QList<uint> points = Text.toUcs4();
    for (const uint point : points) {
        const QChar::Script script = QChar::script(char32_t(point));
        if (script != QChar::Script_Latin && script != QChar::Script_Common && script != QChar::Script_Inherited)
            return false;
    }
    return true;
}

void SortByShownName(QList<TShownEntry> &Entries, const QLocale &Locale)
{
    const QCollator collator = NameCollator(Locale);
    std::stable_sort(Entries.begin(), Entries.end(), [&collator](const TShownEntry &A, const TShownEntry &B) {
        return CompareWith(collator, A.Name, B.Name) < 0;
    });
}

int CompareShownNames(const QString &A, const QString &B, const QLocale &Locale)
{
    return CompareWith(NameCollator(Locale), A, B);
}

TPlaceNames::TPlaceNames() : FCollator(NameCollator(FLocale)) {}

void TPlaceNames::SetLanguage(const QString &LanguageCode)
{
    const QLocale locale(LanguageCode);
    FLocale = locale.language() == QLocale::C ? QLocale(QLocale::English) : locale;
    FCollator = NameCollator(FLocale);
}

int TPlaceNames::CompareNames(const QString &A, const QString &B) const
{
    return CompareWith(FCollator, A, B);
}

void TPlaceNames::LoadFromLines(const QStringList &Lines)
{
    ReadLines(Lines);
}

void TPlaceNames::SetCountryNameOverrides(const QHash<QString, QString> &Names)
{
    FCountryOverrides.clear();
    for (auto it = Names.cbegin(); it != Names.cend(); ++it) {
        const QString name = TrimControl(it.value());
        if (!name.isEmpty() && name.size() <= kMaxNameLength)
            FCountryOverrides.insert(AsciiLower(TrimControl(it.key())), name);
    }
}

void TPlaceNames::ReadLines(const QStringList &Lines) const
{
    FLoaded = true;
    FCities.clear();
    FCountries.clear();
    FTrailers.clear();
    FCargos.clear();
    FCompanies.clear();
    for (const QString &rawLine : Lines) {
        const QString line = TrimControl(rawLine);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList fields = Explode(QStringLiteral(";"), line);
        if (fields.size() != 3)
            continue;
        const QString kind = TrimControl(fields[0]);
        const QString token = AsciiLower(TrimControl(fields[1]));
        const QString name = TrimControl(fields[2]);
        if (token.isEmpty() || name.isEmpty() || name.size() > kMaxNameLength)
            continue;
        QHash<QString, QString> *names = kind == u"city"      ? &FCities
                                         : kind == u"country" ? &FCountries
                                         : kind == u"trailer" ? &FTrailers
                                         : kind == u"cargo"   ? &FCargos
                                         : kind == u"company" ? &FCompanies
                                                              : nullptr;
        // The first line of a token wins, as everywhere in the catalogue.
        if (names && !names->contains(token))
            names->insert(token, name);
    }
}

void TPlaceNames::EnsureLoaded() const
{
    if (FLoaded)
        return;
    ReadLines(CatalogueLines(QStringLiteral("Names"), false));
}

QString TPlaceNames::CityName(const QString &CityToken) const
{
    EnsureLoaded();
    const QString name = Lookup(FCities, CityToken);
    return name.isEmpty() ? UpperFirst(CityToken) : name;
}

QString TPlaceNames::CountryName(const QString &Country) const
{
    EnsureLoaded();
    QString name = Lookup(FCountryOverrides, Country);
    if (name.isEmpty())
        name = Lookup(FCountries, Country);
    return name.isEmpty() ? Country : name;
}

QString TPlaceNames::CargoName(const QString &CargoToken) const
{
    EnsureLoaded();
    QString token = TrimControl(CargoToken);
    if (token.startsWith(QLatin1String("cargo.")))
        token = token.mid(6);
    const QString name = Lookup(FCargos, token);
    return name.isEmpty() ? TokenInWords(token, false) : name;
}

QString TPlaceNames::CompanyName(const QString &CompanyToken) const
{
    EnsureLoaded();
    const QString name = Lookup(FCompanies, CompanyToken);
    return name.isEmpty() ? TokenInWords(CompanyToken, true) : name;
}

QString TPlaceNames::TrailerName(const QString &TrailerDefinition) const
{
    EnsureLoaded();
    return Lookup(FTrailers, TrailerDefinition);
}

} // namespace kvn
