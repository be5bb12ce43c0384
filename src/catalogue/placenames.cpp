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

namespace {

// The words of the compiled trailer names ("SCS double refrigerated": maker, chain, body) in the
// window's other languages; German, French and Spanish in that order.
struct TTrailerWord {
    const char16_t *English;
    const char16_t *Words[3];
};

constexpr TTrailerWord kTrailerBodies[] = {
    {u"dry van", {u"Koffer", u"fourgon", u"caja seca"}},
    {u"flatbed", {u"Pritsche", u"plateau", u"plataforma"}},
    {u"curtainsider", {u"Planenauflieger", u"savoyarde", u"lona corredera"}},
    {u"refrigerated", {u"K\u00fchlkoffer", u"frigorifique", u"frigor\u00edfico"}},
    {u"dumper", {u"Kipper", u"benne", u"volquete"}},
    {u"container", {u"Containerchassis", u"porte-conteneur", u"portacontenedores"}},
    {u"insulated", {u"Isolierkoffer", u"isotherme", u"isotermo"}},
    {u"timber", {u"Langholz", u"grumier", u"maderero"}},
    {u"silo", {u"Silo", u"silo", u"silo"}},
    {u"lowboy", {u"Tiefbett", u"porte-engins", u"g\u00f3ndola"}},
    {u"chemical tank", {u"Chemietank", u"citerne chimique", u"cisterna qu\u00edmica"}},
    {u"lowbed", {u"Tieflader", u"surbaiss\u00e9", u"cama baja"}},
    {u"food tank", {u"Lebensmitteltank", u"citerne alimentaire", u"cisterna alimentaria"}},
    {u"livestock", {u"Viehtransporter", u"b\u00e9tail\u00e8re", u"ganadero"}},
    {u"gas tank", {u"Gastank", u"citerne \u00e0 gaz", u"cisterna de gas"}},
    {u"fuel tank", {u"Kraftstofftank", u"citerne \u00e0 carburant", u"cisterna de combustible"}},
};

constexpr TTrailerWord kTrailerChains[] = {
    {u"B-double", {u"B-Double", u"B-double", u"B-double"}},
    {u"double", {u"Doppel", u"double", u"doble"}},
    {u"HCT", {u"HCT", u"HCT", u"HCT"}},
};

int TrailerLanguageIndex(const QLocale &Locale)
{
    switch (Locale.language()) {
    case QLocale::German:
        return 0;
    case QLocale::French:
        return 1;
    case QLocale::Spanish:
        return 2;
    default:
        return -1;
    }
}

// "SCS double refrigerated" in Language (0 … 2): "SCS Kühlkoffer (Doppel)". A name whose body is not
// a known word stays as it is rather than half translated.
QString TrailerNameIn(const QString &English, int Language)
{
    for (const TTrailerWord &body : kTrailerBodies) {
        const QString word = QString::fromUtf16(body.English);
        if (!English.endsWith(u' ' + word))
            continue;
        QString maker = English.chopped(word.size() + 1);
        QString chain;
        for (const TTrailerWord &link : kTrailerChains) {
            const QString linkWord = QString::fromUtf16(link.English);
            if (maker.endsWith(u' ' + linkWord)) {
                maker.chop(linkWord.size() + 1);
                chain = QString::fromUtf16(link.Words[Language]);
                break;
            }
        }
        QString name = maker + u' ' + QString::fromUtf16(body.Words[Language]);
        if (!chain.isEmpty())
            name += QStringLiteral(" (") + chain + u')';
        return name;
    }
    return English;
}

} // namespace

QString TPlaceNames::TrailerName(const QString &TrailerDefinition) const
{
    EnsureLoaded();
    // The table's trailer names are English; the other window languages get their own words.
    const QString name = Lookup(FTrailers, TrailerDefinition);
    const int language = TrailerLanguageIndex(FLocale);
    return name.isEmpty() || language < 0 ? name : TrailerNameIn(name, language);
}

} // namespace kvn
