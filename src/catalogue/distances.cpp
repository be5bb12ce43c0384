#include "catalogue/distances.h"

#include "catalogue/fields.h"
#include "catalogue/mapknowledge.h"
#include "catalogue/resources.h"
#include "shared/encoding.h"
#include "shared/files.h"
#include "shared/strings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace kvn {
namespace {

// City tokens are ASCII; the user's locale has no say in how they are lowered.
QString LowerCity(const QString &Name)
{
    return AsciiLower(Name);
}

struct TUserFile {
    bool Readable = true; // false: exists but could not be read (or is too big to be ours)
    bool Exists = false;
    TTextEncoding Encoding = TTextEncoding::Ansi;
    bool HasBom = false;
    QString Text;
};

// A file without a byte-order mark is in the 8-bit code page; a mark decides otherwise.
TUserFile ReadUserFile(const QString &Path)
{
    TUserFile file;
    if (!IsExistingFile(Path))
        return file;
    file.Exists = true;
    QFile f(Path);
    if (f.size() > TDistances::kMaxUserFileBytes || !f.open(QIODevice::ReadOnly)) {
        file.Readable = false;
        return file;
    }
    QByteArray bytes;
    if (!ReadFileAtMost(f, TDistances::kMaxUserFileBytes, bytes)) {
        file.Readable = false;
        return file;
    }
    file.Text = DecodeDistanceUserBytes(bytes, &file.Encoding, &file.HasBom);
    return file;
}

QStringList SplitLines(const QString &Text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    return Text.split(lineBreak);
}

} // namespace

// ------------------------------------------------------------------------------------------------

TDistanceData::TDistanceData(const QString &Departure, const QString &Destination, std::int32_t Distance,
                             std::int32_t FerryTime, bool DistanceIsUnknown, bool Learnt)
    : FDeparture(Departure), FDestination(Destination), FDistance(Distance < 0 ? 0 : Distance), FFerryTime(FerryTime),
      FNeedsFerry(FerryTime > 0), FDistanceIsUnknown(DistanceIsUnknown), FLearnt(Learnt)
{
}

TDistanceData::TDistanceData(const TDistanceData &Other)
    : FDeparture(Other.FDeparture), FDestination(Other.FDestination), FDistance(Other.FDistance),
      FFerryTime(Other.FFerryTime), FNeedsFerry(Other.FNeedsFerry), FDistanceIsUnknown(Other.FDistanceIsUnknown),
      FLearnt(Other.FLearnt), FItemDeactivatedForProfile(Other.ItemDeactivatedForProfile())
{
}

TDistanceData &TDistanceData::operator=(const TDistanceData &Other)
{
    FDeparture = Other.FDeparture;
    FDestination = Other.FDestination;
    FDistance = Other.FDistance;
    FFerryTime = Other.FFerryTime;
    FNeedsFerry = Other.FNeedsFerry;
    FDistanceIsUnknown = Other.FDistanceIsUnknown;
    FLearnt = Other.FLearnt;
    SetItemDeactivatedForProfile(Other.ItemDeactivatedForProfile());
    return *this;
}

// ------------------------------------------------------------------------------------------------

namespace {

bool IsKnownKm(std::int32_t Km)
{
    return Km > 0 && Km != kUnknownDistanceKm;
}

// The four fields of a table line, or an empty list for comments and malformed lines.
QStringList TableFields(const QString &Line)
{
    const QString line = TrimControl(Line);
    if (line.isEmpty() || line.startsWith(u'#'))
        return {};
    QStringList fields = Explode(QStringLiteral(","), line);
    if (fields.size() != 4)
        return {};
    return fields;
}

} // namespace

namespace {

// The game names cities by tokens: letters, digits and "_".
bool IsCityToken(const QString &Name)
{
    if (Name.isEmpty() || Name.size() > 64)
        return false;
    for (const QChar c : Name) {
        const char16_t u = c.unicode();
        if (!((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_'))
            return false;
    }
    return true;
}

} // namespace

bool IsPlausibleOffer(const QString &Departure, const QString &Target, std::int32_t KM, std::int32_t FerryTime)
{
    return IsCityToken(Departure) && IsCityToken(Target) && AsciiLower(Departure) != AsciiLower(Target) &&
           IsKnownKm(KM) && KM <= kMaxPlausibleKm && FerryTime <= kMaxPlausibleFerryMinutes;
}

std::vector<TOfferedDistance> SummariseOffers(const std::vector<TLearnedDistance> &Offers)
{
    std::vector<TOfferedDistance> pairs;
    QHash<TLearntDistances::TKey, std::size_t> index;
    for (const TLearnedDistance &offer : Offers) {
        if (!IsPlausibleOffer(offer.Departure, offer.Target, offer.KM, offer.FerryTime))
            continue;
        const TLearntDistances::TKey key = TLearntDistances::KeyOf(offer.Departure, offer.Target);
        const std::int32_t ferry = std::max(offer.FerryTime, -1);
        const auto it = index.constFind(key);
        if (it == index.cend()) {
            index.insert(key, pairs.size());
            pairs.push_back({offer.Departure, offer.Target, offer.KM, ferry, {offer.KM}});
            continue;
        }
        TOfferedDistance &pair = pairs[*it];
        // A few distinct distances per pair are all a save has; the shortest is always kept.
        if (!pair.Offered.contains(offer.KM) && (pair.Offered.size() < 64 || offer.KM < pair.KM))
            pair.Offered.append(offer.KM);
        if (offer.KM < pair.KM) {
            pair.KM = offer.KM;
            pair.FerryTime = ferry;
        }
    }
    return pairs;
}

// ------------------------------------------------------------------------------------------------

TLearntDistances::TKey TLearntDistances::KeyOf(const QString &A, const QString &B)
{
    QString a = LowerCity(A);
    QString b = LowerCity(B);
    if (b < a)
        std::swap(a, b);
    return {a, b};
}

namespace {

constexpr QLatin1StringView kLearntHeader("# Kestrovan learnt road distances ");

bool ParseInt64(QStringView Text, qint64 &Value)
{
    if (Text.isEmpty() || Text.size() > 19)
        return false;
    bool ok = false;
    Value = Text.toLongLong(&ok);
    return ok;
}

} // namespace

TLearntDistances TLearntDistances::Parse(const QByteArray &Bytes, qint64 Now, TReadReport *Report)
{
    TLearntDistances table;
    TReadReport report;
    report.Exists = true;
    QByteArrayView all(Bytes);
    if (all.size() > kMaxFileBytes) {
        all = all.first(kMaxFileBytes);
        report.Truncated = true;
        // A line cut at the limit is not whole: only whole lines are read.
        const qsizetype lastBreak = all.lastIndexOf('\n');
        all = lastBreak < 0 ? QByteArrayView() : all.first(lastBreak + 1);
    }
    if (all.startsWith("\xEF\xBB\xBF"))
        all = all.sliced(3);
    for (qsizetype start = 0; start < all.size();) {
        qsizetype end = all.indexOf('\n', start);
        if (end < 0)
            end = all.size();
        const QString line = QString::fromUtf8(all.sliced(start, end - start)).trimmed();
        start = end + 1;
        if (line.isEmpty())
            continue;
        if (line.startsWith(u'#')) {
            if (line.startsWith(kLearntHeader)) {
                qint64 version = 0;
                if (ParseInt64(QStringView(line).sliced(kLearntHeader.size()).trimmed(), version) &&
                    version > kFileVersion)
                    report.NewerFormat = true;
            }
            continue;
        }
        const QList<QStringView> f = QStringView(line).split(u',');
        qint64 km = 0;
        qint64 ferry = 0;
        qint64 time = 0;
        if (f.size() < 5 || !ParseInt64(f[2], km) || !ParseInt64(f[3], ferry) || !ParseInt64(f[4], time) || km < 1 ||
            km > kMaxPlausibleKm || ferry < -1 || ferry > kMaxPlausibleFerryMinutes || time < 0 ||
            !IsPlausibleOffer(f[0].toString(), f[1].toString(), std::int32_t(km), std::int32_t(ferry))) {
            ++report.Rejected;
            continue;
        }
        if (f.size() > 5)
            report.NewerFormat = true; // fields added by a newer program: the known ones still hold
        if (time > Now + kFutureSlackSeconds) {
            ++report.FutureTimes;
            time = 0;
        }
        if (table.FPairs.size() >= kMaxPairs) {
            report.Truncated = true;
            break;
        }
        const TKey key = KeyOf(f[0].toString(), f[1].toString());
        const auto it = table.FPairs.constFind(key);
        // The same pair twice (a file joined by hand): the newer knowledge counts.
        if (it != table.FPairs.cend() && it->SaveTime > time)
            continue;
        table.FPairs.insert(key, {std::int32_t(km), std::int32_t(ferry), time});
        ++report.Accepted;
    }
    if (Report)
        *Report = report;
    return table;
}

TLearntDistances TLearntDistances::Read(const QString &Path, qint64 Now, TReadReport *Report)
{
    TReadReport report;
    if (Path.isEmpty() || !QFileInfo(Path).exists()) {
        if (Report)
            *Report = report;
        return {};
    }
    QFile file(Path);
    // One byte more than the limit tells a file that is too large; only the limit is read.
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.read(kMaxFileBytes + 1) : QByteArray();
    if (!file.isOpen() || file.error() != QFileDevice::NoError) {
        report.Exists = true;
        report.Unreadable = true;
        if (Report)
            *Report = report;
        return {};
    }
    return Parse(bytes, Now, Report);
}

QList<TLearntDistances::TKey> TLearntDistances::SortedKeys() const
{
    QList<TKey> keys = FPairs.keys();
    std::sort(keys.begin(), keys.end());
    return keys;
}

QByteArray TLearntDistances::Serialise() const
{
    QByteArray out = QByteArray(kLearntHeader.data(), kLearntHeader.size()) + QByteArray::number(kFileVersion) +
                     "\n# city,city,shortest distance (km),ferry time (min),save time (s since 1970)\n";
    for (const TKey &key : SortedKeys()) {
        const TLearntDistance &v = FPairs[key];
        out += key.first.toUtf8() + ',' + key.second.toUtf8() + ',' + QByteArray::number(v.KM) + ',' +
               QByteArray::number(v.FerryTime) + ',' + QByteArray::number(v.SaveTime) + '\n';
    }
    return out;
}

bool TLearntDistances::Write(const QString &Path, QString *Error) const
{
    if (!QDir().mkpath(QFileInfo(Path).path())) {
        if (Error)
            *Error = QStringLiteral("The folder %1 could not be made.")
                         .arg(QDir::toNativeSeparators(QFileInfo(Path).path()));
        return false;
    }
    return WriteFileAtomically(Path, Serialise(), Error);
}

const TLearntDistance *TLearntDistances::Find(const QString &A, const QString &B) const
{
    const auto it = FPairs.constFind(KeyOf(A, B));
    return it == FPairs.cend() ? nullptr : &*it;
}

void TLearntDistances::Set(const QString &A, const QString &B, const TLearntDistance &Value)
{
    FPairs.insert(KeyOf(A, B), Value);
}

int TLearntDistances::Learn(const std::vector<TOfferedDistance> &Offers, qint64 SaveTime,
                            const TDistanceTable *Compiled)
{
    int changed = 0;
    for (const TOfferedDistance &offer : Offers) {
        if (!IsPlausibleOffer(offer.Departure, offer.Target, offer.KM, offer.FerryTime))
            continue;
        const TKey key = KeyOf(offer.Departure, offer.Target);
        const auto known = FPairs.constFind(key);
        if (known != FPairs.cend() && known->SaveTime > SaveTime)
            continue; // a newer save of this map knows better
        if (known == FPairs.cend() && FPairs.size() >= kMaxPairs)
            continue;
        TLearntDistance value{offer.KM, offer.FerryTime, SaveTime};
        // The save still offers the compiled distance: it stays, and this save's date keeps an
        // older save from replacing it.
        const TDistanceData *compiled = Compiled ? Compiled->FindEitherWay(key.first, key.second) : nullptr;
        if (compiled && !compiled->DistanceIsUnknown() && offer.Offered.contains(compiled->Distance()))
            value = {compiled->Distance(), compiled->FerryTime(), SaveTime};
        if (known != FPairs.cend() && *known == value)
            continue;
        FPairs.insert(key, value);
        ++changed;
    }
    return changed;
}

// ------------------------------------------------------------------------------------------------

std::shared_ptr<const TDistanceTable> TDistanceTable::Build(const QStringList &CompiledLines,
                                                            const QStringList &UserLines,
                                                            std::shared_ptr<const TCityPositions> Positions,
                                                            const TFerryList &Ferries)
{
    // The user's lines as undated learnt distances: the first known distance of each pair.
    TLearntDistances learnt;
    for (const QString &line : UserLines) {
        const QStringList fields = TableFields(line);
        if (fields.isEmpty())
            continue;
        const std::int32_t km = FieldToInt(fields[2], 0);
        if (IsKnownKm(km) && !learnt.Find(fields[0], fields[1]))
            learnt.Set(fields[0], fields[1], {km, FieldToInt(fields[3], -1), 0});
    }
    return Build(CompiledLines, &learnt, nullptr, std::move(Positions), Ferries);
}

std::shared_ptr<const TDistanceTable> TDistanceTable::Build(const QStringList &CompiledLines,
                                                            const TLearntDistances *Learnt,
                                                            const TLearntDistances *SaveOffers,
                                                            std::shared_ptr<const TCityPositions> Positions,
                                                            const TFerryList &Ferries)
{
    auto table = std::make_shared<TDistanceTable>();
    table->FPositions = std::move(Positions);
    const qsizetype learntCount = (Learnt ? Learnt->Count() : 0) + (SaveOffers ? SaveOffers->Count() : 0);
    table->FEntries.reserve(static_cast<std::size_t>(CompiledLines.size() + 2 * learntCount));
    table->FFirstIndex.reserve(CompiledLines.size() + 2 * learntCount);
    table->FFirstEitherWay.reserve(CompiledLines.size() + learntCount);
    const auto better = [&](const QString &A, const QString &B) -> const TLearntDistance * {
        if (SaveOffers)
            if (const TLearntDistance *own = SaveOffers->Find(A, B))
                return own;
        return Learnt ? Learnt->Find(A, B) : nullptr;
    };
    QSet<TLearntDistances::TKey> compiledPairs;
    for (const QString &line : CompiledLines) {
        const QStringList fields = TableFields(line);
        if (fields.isEmpty())
            continue;
        std::int32_t raw = FieldToInt(fields[2], 0);
        std::int32_t ferry = FieldToInt(fields[3], -1);
        bool learnt = false;
        if (const TLearntDistance *other = learntCount ? better(fields[0], fields[1]) : nullptr;
            other && other->KM != raw) {
            raw = other->KM;
            ferry = other->FerryTime;
            learnt = true;
        }
        if (learntCount)
            compiledPairs.insert(TLearntDistances::KeyOf(fields[0], fields[1]));
        table->AddEntry(fields[0], fields[1], raw, ferry, learnt);
    }
    for (const TLearntDistances *layer : {SaveOffers, Learnt}) {
        if (!layer)
            continue;
        for (const TLearntDistances::TKey &key : layer->SortedKeys()) {
            if (compiledPairs.contains(key))
                continue;
            compiledPairs.insert(key);
            const TLearntDistance *value = layer->Find(key.first, key.second);
            table->AddEntry(key.first, key.second, value->KM, value->FerryTime, true);
            table->AddEntry(key.second, key.first, value->KM, value->FerryTime, true);
        }
    }
    table->FEntries.shrink_to_fit();
    table->FindSea(Ferries);
    if (table->FPositions)
        table->FindFerryCountries();
    return table;
}

void TDistanceTable::AddEntry(const QString &Departure, const QString &Destination, std::int32_t Raw,
                              std::int32_t Ferry, bool Learnt)
{
    FEntries.emplace_back(Departure, Destination, Raw, Ferry, !IsKnownKm(Raw), Learnt);
    // Only the first entry of an ordered pair is ever answered; later ones stay in the list for
    // those who walk it.
    const auto index = static_cast<qsizetype>(FEntries.size() - 1);
    auto key = std::make_pair(Departure, Destination);
    if (!FFirstIndex.contains(key))
        FFirstIndex.insert(key, index);
    if (key.second < key.first)
        std::swap(key.first, key.second);
    if (!FFirstEitherWay.contains(key))
        FFirstEitherWay.insert(std::move(key), index);
}

void TDistanceTable::FindSea(const TFerryList &Ferries)
{
    // Every known route tells whether a road joins its cities or the sea lies between them.
    for (const TDistanceData &entry : FEntries) {
        if (entry.DistanceIsUnknown())
            continue;
        if (IsFerryRoute(entry.FerryTime()))
            FFerries.AddSeaLink({entry.Departure(), entry.Destination(), entry.Distance(), entry.FerryTime()});
        else
            FFerries.AddRoadLink(entry.Departure(), entry.Destination());
    }
    AddFerryList(FFerries, Ferries);
    FFerries.Finish();
    FSeaRoutes = TSeaRoutes();
}

void TDistanceTable::FindFerryCountries()
{
    for (const TDistanceData &entry : FEntries) {
        if (!entry.NeedsFerry())
            continue;
        QString a = FPositions->CountryOf(entry.Departure());
        QString b = FPositions->CountryOf(entry.Destination());
        if (a.isEmpty() || b.isEmpty())
            continue;
        if (b < a)
            std::swap(a, b);
        FFerryCountries.insert(std::make_pair(a, b));
    }
}

qsizetype TDistanceTable::FirstIndex(const QString &Departure, const QString &Destination) const
{
    const auto it = FFirstIndex.constFind(std::make_pair(Departure, Destination));
    return it == FFirstIndex.cend() ? -1 : it.value();
}

bool TDistanceTable::DistanceExists(const QString &Departure, const QString &Destination) const
{
    if (Departure.isEmpty() || Destination.isEmpty() || FEntries.empty())
        return false;
    return FirstIndex(Departure, Destination) >= 0;
}

const TDistanceData *TDistanceTable::FindEitherWay(const QString &Departure, const QString &Destination) const
{
    const auto it = Destination < Departure ? FFirstEitherWay.constFind(std::make_pair(Destination, Departure))
                                            : FFirstEitherWay.constFind(std::make_pair(Departure, Destination));
    return it == FFirstEitherWay.cend() ? nullptr : &FEntries[static_cast<std::size_t>(it.value())];
}

TDistanceDataResult TDistanceTable::GetDistance(const QString &Departure, const QString &Destination) const
{
    TDistanceDataResult result;
    const QString a = LowerCity(Departure);
    const QString b = LowerCity(Destination);
    if (const TDistanceData *entry = FindEitherWay(a, b)) {
        result.KM = entry->Distance();
        result.FerryTime = entry->FerryTime();
        result.NeedsFerry = entry->NeedsFerry();
        if (!entry->DistanceIsUnknown()) {
            result.Source = entry->Learnt() ? TDistanceSource::Learnt : TDistanceSource::Compiled;
            return result;
        }
    }
    // Across the sea the straight line would be road over water: the ports and crossings give
    // the estimate, or there is none. A leg on land is a road route the table knows, or else the
    // estimate from the positions.
    const TSeaRoute sea = FSeaRoutes.For(*this).Route(a, b);
    if (sea.Crossing == TSeaCrossing::Estimated) {
        result.KM = std::max<std::int32_t>(1, sea.RoadKm);
        result.FerryTime = sea.FerryMinutes;
        result.NeedsFerry = true;
        result.Source = TDistanceSource::Estimated;
        return result;
    }
    if (sea.Crossing == TSeaCrossing::PortsUnknown) {
        result = TDistanceDataResult{};
        result.SeaCrossingUnknown = true;
        return result;
    }
    const std::int32_t estimate = FPositions ? FPositions->EstimateKm(a, b) : 0;
    if (estimate < 1)
        return result;
    result.KM = estimate;
    result.Source = TDistanceSource::Estimated;
    result.FromLocatedCity = FPositions->IsLocated(a) || FPositions->IsLocated(b);
    QString countryA = FPositions->CountryOf(a);
    QString countryB = FPositions->CountryOf(b);
    if (countryB < countryA)
        std::swap(countryA, countryB);
    // Without countries nothing rules a ferry out.
    result.MayCrossWater =
        result.NeedsFerry || countryA.isEmpty() || FFerryCountries.contains(std::make_pair(countryA, countryB));
    return result;
}

TDistanceTable::TSeaRoutes &TDistanceTable::TSeaRoutes::operator=(const TSeaRoutes &)
{
    const std::lock_guard lock(FMutex);
    FRouter.reset();
    return *this;
}

const TSeaRouter &TDistanceTable::TSeaRoutes::For(const TDistanceTable &Table) const
{
    const std::lock_guard lock(FMutex);
    if (!FRouter) {
        // A leg on land is a road route the table knows, or else the estimate from the positions.
        const auto roadKm = [&Table](const QString &From, const QString &To) -> std::int32_t {
            const TDistanceData *known = Table.FindEitherWay(From, To);
            if (known && !known->DistanceIsUnknown() && !known->NeedsFerry())
                return known->Distance();
            return Table.FPositions ? Table.FPositions->EstimateKm(From, To) : 0;
        };
        FRouter = std::make_unique<TSeaRouter>(Table.FFerries, roadKm);
    }
    return *FRouter;
}

std::shared_ptr<const TDistanceTable>
TDistanceTable::WithPositions(std::shared_ptr<const TCityPositions> Positions) const
{
    auto table = std::make_shared<TDistanceTable>(*this);
    table->FPositions = std::move(Positions);
    table->FFerryCountries.clear();
    if (table->FPositions)
        table->FindFerryCountries();
    return table;
}

TDistanceCoverage TDistanceTable::Coverage(bool WithEstimable) const
{
    TDistanceCoverage coverage;
    for (auto it = FFirstEitherWay.cbegin(); it != FFirstEitherWay.cend(); ++it) {
        const TDistanceData &entry = FEntries[static_cast<std::size_t>(it.value())];
        if (it.key().first == it.key().second || entry.DistanceIsUnknown())
            continue;
        ++(entry.Learnt() ? coverage.Learnt : coverage.FromTable);
    }
    if (!WithEstimable || !FPositions)
        return coverage;
    QStringList cities = FPositions->Cities();
    cities.sort();
    for (qsizetype i = 0; i < cities.size(); ++i)
        for (qsizetype j = i + 1; j < cities.size(); ++j) {
            const TDistanceData *known = FindEitherWay(cities[i], cities[j]);
            if ((!known || known->DistanceIsUnknown()) && FPositions->EstimateKm(cities[i], cities[j]) > 0)
                ++coverage.Estimable;
        }
    return coverage;
}

void TDistanceTable::ResetDistanceDeactivation() const
{
    for (const TDistanceData &entry : FEntries)
        entry.SetItemDeactivatedForProfile(false);
}

// ------------------------------------------------------------------------------------------------

QString DecodeDistanceUserBytes(const QByteArray &Bytes, TTextEncoding *Encoding, bool *HasBom)
{
    TTextEncoding encoding = TTextEncoding::Ansi;
    bool hasBom = false;
    for (const TTextEncoding enc :
         {TTextEncoding::Utf8, TTextEncoding::Utf16LE, TTextEncoding::Utf16BE, TTextEncoding::Utf7}) {
        const QByteArray bom = TByteOrderMark(enc);
        if (!bom.isEmpty() && Bytes.startsWith(bom)) {
            encoding = enc;
            hasBom = true;
            break;
        }
    }
    if (Encoding)
        *Encoding = encoding;
    if (HasBom)
        *HasBom = hasBom;
    return DecodeText(Bytes, encoding);
}

QStringList SplitDistanceUserText(const QString &Text)
{
    const QString trimmed = TrimControl(Text);
    if (trimmed.isEmpty())
        return {};
    return SplitLines(trimmed);
}

TDistances::TDistances(const QString &UserFolder)
    : FTable(std::make_shared<TDistanceTable>()), FUserFolder(UserFolder), FMapKey(StandardMapKey())
{
}

void TDistances::SetUserFolder(const QString &UserFolder)
{
    QMutexLocker lock(&FRebuildMutex);
    FUserFolder = UserFolder;
}

QString TDistances::UserFolder() const
{
    QMutexLocker lock(&FRebuildMutex);
    return FUserFolder;
}

QString TDistances::MapFilePath(const QString &MapKey) const
{
    const QString folder = MapKnowledgeFolder(FUserFolder, MapKey);
    return folder.isEmpty() ? QString() : QDir(folder).filePath(MapDistancesFileName());
}

QString TDistances::UserFilePath() const
{
    return MapFilePath(FMapKey);
}

QString TDistances::LegacyUserFilePath() const
{
    if (FUserFolder.isEmpty())
        return {};
    return QDir(FUserFolder).filePath(UserFileName());
}

QString TDistances::MapKey() const
{
    QMutexLocker lock(&FRebuildMutex);
    return FMapKey;
}

void TDistances::SetCompiledLines(const QStringList &Lines)
{
    QMutexLocker lock(&FRebuildMutex);
    FCompiledLines = Lines;
    FCompiledLinesSet = true;
    FCompiledTable.reset();
}

QStringList TDistances::CompiledLines()
{
    if (!FCompiledLinesSet) {
        FCompiledLines = CatalogueLines(QStringLiteral("Distances"), false);
        FCompiledLinesSet = true;
    }
    return FCompiledLines;
}

void TDistances::SetFerryList(const TFerryList &List)
{
    QMutexLocker lock(&FRebuildMutex);
    FFerryList = List;
    FFerryListSet = true;
}

void TDistances::SetGameCrossings(const std::vector<TSeaLink> &Crossings)
{
    bool rebuild = false;
    {
        QMutexLocker lock(&FRebuildMutex);
        if (FGameCrossings == Crossings)
            return;
        FGameCrossings = Crossings;
        rebuild = FBuilt;
    }
    if (rebuild)
        ReloadDistances();
}

TFerryList TDistances::FerryList()
{
    if (!FFerryListSet) {
        FFerryList = ParseFerryLines(CatalogueLines(QStringLiteral("Ferries"), false));
        FFerryListSet = true;
    }
    TFerryList list = FFerryList;
    list.Crossings.insert(list.Crossings.end(), FGameCrossings.cbegin(), FGameCrossings.cend());
    return list;
}

std::shared_ptr<const TCityPositions> TDistances::Positions()
{
    if (!FPositions)
        FPositions = TCityPositions::FromLines(CatalogueLines(QStringLiteral("CityPositions"), false),
                                               CatalogueLines(QStringLiteral("Countries"), true));
    return FLocated.empty() ? FPositions : TCityPositions::WithLocated(*FPositions, FLocated);
}

std::shared_ptr<const TCityPositions> TDistances::CompiledPositions()
{
    QMutexLocker rebuild(&FRebuildMutex);
    Positions();
    return FPositions;
}

void TDistances::UseLocatedCities(const std::vector<TLocatedCity> &Located)
{
    QMutexLocker rebuild(&FRebuildMutex);
    FLocated = Located;
    const auto positions = Positions();
    auto table = Snapshot()->WithPositions(positions);
    QMutexLocker lock(&FSnapshotMutex);
    FTable = std::move(table);
}

std::vector<TLocatedCity> TDistances::LocatedCities() const
{
    QMutexLocker rebuild(&FRebuildMutex);
    return FLocated;
}

std::shared_ptr<const TDistanceTable> TDistances::CompiledTable()
{
    if (!FCompiledTable)
        FCompiledTable = TDistanceTable::Build(CompiledLines(), nullptr, nullptr);
    return FCompiledTable;
}

std::shared_ptr<const TDistanceTable> TDistances::Snapshot() const
{
    QMutexLocker lock(&FSnapshotMutex);
    return FTable;
}

TLearntDistances TDistances::LegacyDistances()
{
    TLearntDistances legacy;
    const QString path = LegacyUserFilePath();
    if (path.isEmpty())
        return legacy;
    const TUserFile file = ReadUserFile(path);
    if (!file.Readable || !file.Exists)
        return legacy;
    const std::shared_ptr<const TDistanceTable> compiled = CompiledTable();
    for (const QString &line : SplitDistanceUserText(file.Text)) {
        const QStringList fields = TableFields(line);
        if (fields.isEmpty())
            continue;
        const std::int32_t km = FieldToInt(fields[2], 0);
        const std::int32_t ferry = FieldToInt(fields[3], -1);
        if (!IsPlausibleOffer(fields[0], fields[1], km, ferry) || legacy.Find(fields[0], fields[1]))
            continue;
        const TDistanceData *known = compiled->FindEitherWay(LowerCity(fields[0]), LowerCity(fields[1]));
        if (known && !known->DistanceIsUnknown())
            continue;
        legacy.Set(fields[0], fields[1], {km, ferry, 0});
    }
    return legacy;
}

void TDistances::RebuildLocked()
{
    TLearntDistances learnt = TLearntDistances::Read(UserFilePath(), QDateTime::currentSecsSinceEpoch());
    // The old file of every profile is what earlier versions learnt, mostly on the standard map.
    if (FMapKey == StandardMapKey()) {
        const TLearntDistances legacy = LegacyDistances();
        for (const TLearntDistances::TKey &key : legacy.SortedKeys())
            if (!learnt.Find(key.first, key.second))
                learnt.Set(key.first, key.second, *legacy.Find(key.first, key.second));
    }
    auto table = TDistanceTable::Build(CompiledLines(), &learnt, FSaveOffers.IsEmpty() ? nullptr : &FSaveOffers,
                                       Positions(), FerryList());
    FBuilt = true;
    QMutexLocker lock(&FSnapshotMutex);
    FTable = std::move(table);
}

void TDistances::ReloadDistances()
{
    QMutexLocker rebuild(&FRebuildMutex);
    RebuildLocked();
}

void TDistances::UseMap(const QString &MapKey, const std::vector<TOfferedDistance> &SaveOffers)
{
    QMutexLocker rebuild(&FRebuildMutex);
    FMapKey = IsSafeMapKey(MapKey) ? MapKey : StandardMapKey();
    FSaveOffers = TLearntDistances();
    for (const TOfferedDistance &offer : SaveOffers)
        if (IsPlausibleOffer(offer.Departure, offer.Target, offer.KM, offer.FerryTime))
            FSaveOffers.Set(offer.Departure, offer.Target, {offer.KM, offer.FerryTime, 0});
    RebuildLocked();
}

TSaveUserDistancesResult TDistances::LearnFromSave(const QString &MapKey, const std::vector<TLearnedDistance> &Offers,
                                                   qint64 SaveTime)
{
    TSaveUserDistancesResult result;
    const std::vector<TOfferedDistance> offered = SummariseOffers(Offers);
    if (offered.empty())
        return result;
    QMutexLocker rebuild(&FRebuildMutex);
    const QString path = MapFilePath(MapKey);
    if (path.isEmpty()) {
        result.Ok = false;
        result.Error = QStringLiteral("No folder for the learnt distances.");
        return result;
    }
    TLearntDistances::TReadReport report;
    TLearntDistances learnt = TLearntDistances::Read(path, QDateTime::currentSecsSinceEpoch(), &report);
    if (report.Unreadable) {
        // Writing now would replace distances we could not read: leave the file as it is.
        result.Ok = false;
        result.Error =
            QStringLiteral("The learnt distances in %1 could not be read.").arg(QDir::toNativeSeparators(path));
        return result;
    }
    result.AddedPairs = learnt.Learn(offered, std::max<qint64>(0, SaveTime), CompiledTable().get());
    // A damaged file is written again whole, with what of it was sound.
    if (result.AddedPairs > 0 || report.Damaged()) {
        QString error;
        if (!learnt.Write(path, &error)) {
            result.Ok = false;
            result.AddedPairs = 0;
            result.Error = error.isEmpty() ? QStringLiteral("The learnt distances could not be saved.") : error;
            return result; // the table stays as it was
        }
    }
    if (result.AddedPairs > 0 && MapKey == FMapKey)
        RebuildLocked();
    return result;
}

TSaveUserDistancesResult TDistances::SaveUserDistances(const std::vector<TLearnedDistance> &Offers)
{
    return LearnFromSave(MapKey(), Offers, 0);
}

bool TDistances::DistanceExists(const QString &Departure, const QString &Destination) const
{
    return Snapshot()->DistanceExists(Departure, Destination);
}

TDistanceDataResult TDistances::GetDistance(const QString &Departure, const QString &Destination) const
{
    return Snapshot()->GetDistance(Departure, Destination);
}

void TDistances::ResetDistanceDeactivation() const
{
    Snapshot()->ResetDistanceDeactivation();
}

} // namespace kvn
