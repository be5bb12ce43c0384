#include "savegame/unknowndistances.h"

#include "catalogue/estimatedoffers.h"
#include "savegame/mapkey.h"
#include "savegame/offerdistances.h"
#include "savegame/savestructure.h"
#include "savegame/siidecryption.h"
#include "shared/strings.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <memory>

namespace kvn {

namespace {

bool Stopped(TStopFlag Stop)
{
    return Stop && Stop->load(std::memory_order_relaxed);
}

// The second field of Text split at Separator, as the game's reader takes it.
QStringView SecondField(QStringView Text, QStringView Separator)
{
    const qsizetype first = Text.indexOf(Separator);
    if (first < 0)
        return {};
    const qsizetype from = first + Separator.size();
    const qsizetype second = Text.indexOf(Separator, from);
    return second < 0 ? Text.sliced(from) : Text.sliced(from, second - from);
}

QStringView TrimmedField(QStringView Text, QStringView Separator)
{
    return TrimmedView(SecondField(Text, Separator));
}

QString DepartureOfCompanyHeader(const QString &Header)
{
    QString city = TrimControl(Explode(QStringLiteral("."), Header).value(3));
    const qsizetype brace = city.indexOf(u'{');
    return brace < 0 ? QString() : TrimControl(city.left(brace));
}

QString CompanyOfCompanyHeader(const QString &Header)
{
    return TrimControl(Explode(QStringLiteral("."), Header).value(2));
}

// The pairs of a save's offers whose distance the table does not answer as the save does: unknown
// to it, or known with a distance none of the offers has.
std::vector<TLearnedDistance> Learnable(const std::vector<TLearnedDistance> &Offers, const TDistanceTable &Table)
{
    std::vector<TLearnedDistance> result;
    for (const TOfferedDistance &pair : SummariseOffers(Offers)) {
        const TDistanceData *known = Table.FindEitherWay(AsciiLower(pair.Departure), AsciiLower(pair.Target));
        if (known && !known->DistanceIsUnknown() && pair.Offered.contains(known->Distance()))
            continue;
        result.push_back({pair.Departure, pair.Target, pair.KM, pair.FerryTime});
    }
    return result;
}

// One walk over the save, parameterised by how a line with a prefix is found, so that the indexed
// and the scanning variant cannot drift apart.
template <typename Find>
std::vector<TLearnedDistance> Collect(const QStringList &Lines, TStopFlag Stop, const QSet<QString> &Skip,
                                      Find &&FindFrom)
{
    std::vector<TLearnedDistance> collected;
    const int last = int(Lines.size()) - 1;
    const QString companyPrefix = QStringLiteral("company : company.volatile.");
    for (int i = FindFrom(companyPrefix, 0); i >= 0 && !Stopped(Stop); i = FindFrom(companyPrefix, i + 1)) {
        const int c = FindFrom(QStringLiteral("job_offer:"), i);
        if (c < 0)
            continue;
        const int count = ToIntDefault(TrimmedField(Lines.at(c), u"job_offer:"), 0);
        if (count <= 0)
            continue;
        // Target, distance and ferry time carry over from offer to offer within one company unit.
        QString target;
        QString targetCompany;
        int km = 0;
        int ferry = 0;
        const QString departure = DepartureOfCompanyHeader(Lines.at(i));
        const QString company = Skip.isEmpty() ? QString() : CompanyOfCompanyHeader(Lines.at(i));
        for (int j = 1; j <= count && !Stopped(Stop); ++j) {
            const int at = c + j;
            if (at > last)
                break;
            const QString item = QStringLiteral("job_offer[") + QString::number(j - 1) + u']';
            if (!TrimmedStartsWith(Lines.at(at), item))
                continue;
            const QStringView id = TrimmedField(Lines.at(at), u": ");
            QString header = QStringLiteral("job_offer_data : ");
            header.append(id).append(QLatin1String(" {"));
            for (int k = FindFrom(header, at); k >= 0 && !Stopped(Stop); k = FindFrom(header, k + 1)) {
                const int h = FindFrom(QStringLiteral("target:"), k);
                if (h > 0) {
                    QStringView v = TrimmedField(Lines.at(h), u":");
                    if (v.size() >= 2 && v.startsWith(u'"') && v.endsWith(u'"'))
                        v = TrimmedView(v.sliced(1, v.size() - 2));
                    else if (v == u"\"")
                        v = {};
                    if (!v.isEmpty()) {
                        target = TrimmedField(v, u".").toString();
                        targetCompany = TrimmedView(v.first(std::max<qsizetype>(0, v.indexOf(u'.')))).toString();
                    }
                }
                if (target.isEmpty())
                    continue; // the game's reader looks on for another unit of that name
                const int d = FindFrom(QStringLiteral("shortest_distance_km:"), k);
                if (d > 0)
                    km = ToIntDefault(TrimmedField(Lines.at(d), u":"), 0);
                const int f = FindFrom(QStringLiteral("ferry_time:"), k);
                if (f > 0)
                    ferry = ToIntDefault(TrimmedField(Lines.at(f), u":"), 0);
                bool written = false;
                if (!Skip.isEmpty()) {
                    // Offers this program wrote with an estimate, known by what they are.
                    const int g = FindFrom(QStringLiteral("cargo:"), k);
                    QString cargo = g > 0 ? TrimmedField(Lines.at(g), u":").toString() : QString();
                    if (cargo.startsWith(QLatin1String("cargo.")))
                        cargo = cargo.mid(6);
                    written = TEstimatedOffers::Holds(Skip, company, departure, targetCompany, target, cargo, km);
                }
                if (!written && IsPlausibleOffer(departure, target, km, ferry))
                    collected.push_back({departure, target, km, ferry});
                break;
            }
        }
    }
    return collected;
}

} // namespace

std::vector<TLearnedDistance> CollectOfferedDistances(const TGameSaveLines &Save, TStopFlag Stop,
                                                      const QSet<QString> &Skip)
{
    return Collect(Save.Lines(), Stop, Skip,
                   [&](const QString &Prefix, int Start) { return Save.FindLineFrom(Prefix, Start, Stop); });
}

std::vector<TLearnedDistance> CollectUnknownDistances(const TGameSaveLines &Save, const TDistanceTable &Table,
                                                      TStopFlag Stop, const QSet<QString> &Skip)
{
    return Learnable(CollectOfferedDistances(Save, Stop, Skip), Table);
}

std::vector<TLearnedDistance> CollectUnknownDistancesByScan(const QStringList &Lines, const TDistanceTable &Table,
                                                            TStopFlag Stop, const QSet<QString> &Skip)
{
    return Learnable(
        Collect(Lines, Stop, Skip,
                [&](const QString &Prefix, int Start) { return FindLineFrom(Lines, Prefix, Start, Stop); }),
        Table);
}

TDistanceLearner::TDistanceLearner(const TGameSaveLines &Lines, TDistances &Distances, TOtherSaves Others,
                                         QObject *Parent)
    : QThread(Parent), FLines(Lines), FDistances(Distances), FOthers(std::move(Others))
{
}

TDistanceLearner::~TDistanceLearner()
{
    RequestStop();
    wait();
}

void TDistanceLearner::RequestStop()
{
    FStop.store(true);
    requestInterruption();
}

TSavesLearning TDistanceLearner::Learning() const
{
    TSavesLearning learning;
    learning.SavesFound = FSavesFound.load();
    learning.SavesRead = FSavesRead.load();
    learning.SavesAlreadyRead = FSavesAlreadyRead.load();
    learning.SavesSkipped = FSavesSkipped.load();
    learning.PairsAdded = FPairsAdded.load();
    return learning;
}

bool TDistanceLearner::HandOver(const QString &MapKey, const std::vector<TLearnedDistance> &Collected,
                                   qint64 SaveTime)
{
    if (FStop.load() || Collected.empty())
        return true;
    FSaveResult = FDistances.LearnFromSave(MapKey, Collected, SaveTime);
    FHandedOver = FSaveResult.Ok;
    if (!FSaveResult.Ok)
        return false;
    FPairsAdded += FSaveResult.AddedPairs;
    if (FSaveResult.AddedPairs > 0 && MapKey == FDistances.MapKey())
        emit DistancesLearned(FSaveResult.AddedPairs);
    return true;
}

void TDistanceLearner::run()
{
    const QSet<QString> skip = TEstimatedOffers::Read(FDistances.UserFolder());
    // The loaded save first: its pairs are the ones the player is about to use.
    const std::vector<TLearnedDistance> collected = CollectOfferedDistances(FLines, &FStop, skip);
    LocateCities();
    FLines.Clear();
    FCollected = int(collected.size());
    const QString mapKey = FLoadedMapKey.isEmpty() ? FDistances.MapKey() : FLoadedMapKey;
    if (!HandOver(mapKey, collected, FLoadedSaveTime) || FStop.load())
        return;
    LearnFromOtherSaves(skip);
}

void TDistanceLearner::SetCityLocating(const QString &MapKey, qint64 SaveTime)
{
    FLocateCities = true;
    FMapKey = MapKey;
    FSaveTime = SaveTime;
}

void TDistanceLearner::LocateCities()
{
    // Only the loaded save: it is the one whose map is known. A few hundred ms on a big map.
    if (!FLocateCities || FStop.load())
        return;
    const std::vector<TLocatorOffer> offers = ReadOfferDistances(FLines.Lines(), &FStop);
    if (FStop.load())
        return;
    FCityLocating = LocateAndRememberCities(FDistances, offers, FMapKey, FSaveTime, &FStop);
    if (FCityLocating.Located > 0 && !FStop.load())
        emit DistancesLearned(0);
}

void TDistanceLearner::LearnFromOtherSaves(const QSet<QString> &Skip)
{
    if (FOthers.ProfileFolders.isEmpty())
        return;
    const std::vector<TSaveStamp> saves = ListProfileSaves(FOthers.ProfileFolders, FOthers.LoadedSave);
    FSavesFound = int(saves.size());
    const QString folder = FDistances.UserFolder();
    TReadSavesIndex index = TReadSavesIndex::Read(folder);
    index.ForgetMissing();
    const TSiiDecrypter decrypter(FOthers.DecrypterFolder);
    // Each profile's map, read once from its profile.sii.
    QHash<QString, QString> mapOfProfile;
    // Saves that are not plain text are decoded as copies in here, never in the player's folder.
    std::unique_ptr<QTemporaryDir> scratch;
    for (const TSaveStamp &save : saves) {
        if (FStop.load())
            return;
        if (index.WasRead(save)) {
            ++FSavesAlreadyRead;
            continue;
        }
        if (!scratch && IsSiiFileEncrypted(save.Path))
            scratch = std::make_unique<QTemporaryDir>();
        QString readable;
        const TSiiDecryptStatus decoded =
            decrypter.DecryptCopy(save.Path, scratch && scratch->isValid() ? scratch->path() : QString(), readable);
        TGameSaveLines lines;
        // A save the game is still writing (cut off) would teach wrong numbers: it is left for
        // the next run, when its time will have changed.
        const bool readOk = IsReadable(decoded) && lines.LoadFromFile(readable).ok() && !lines.IsEmpty() &&
                            CheckSaveStructure(lines.Lines()).Ok();
        if (readable != save.Path)
            QFile::remove(readable);
        if (FStop.load())
            return;
        if (!readOk) {
            ++FSavesSkipped;
            continue;
        }
        const QString profile = ProfileFolderOfSave(save.Path);
        auto map = mapOfProfile.constFind(profile);
        if (map == mapOfProfile.cend())
            map = mapOfProfile.insert(profile, ProfileMapKey(profile));
        const std::vector<TLearnedDistance> collected = CollectOfferedDistances(lines, &FStop, Skip);
        if (FStop.load() || !HandOver(*map, collected, SaveTimeOf(save.Path)))
            return;
        ++FSavesRead;
        index.MarkRead(save);
        if (!folder.isEmpty())
            index.Write(folder); // a lost index only means reading the save once more
    }
}

} // namespace kvn
