#include "savegame/profilesession.h"

#include "catalogue/estimatedoffers.h"
#include "lang/defaultlanguage.h"
#include "lang/languages.h"
#include "lang/textformat.h"
#include "savegame/backup.h"
#include "savegame/citylocating.h"
#include "savegame/mapkey.h"
#include "savegame/saveinspection.h"
#include "savegame/siidecryption.h"
#include "savegame/unknowndistances.h"
#include "shared/files.h"
#include "shared/strings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <limits>
#include <utility>

namespace kvn {

namespace {

// How often a load reads a quick-save that the game keeps changing while it is read.
constexpr int kReadAttempts = 3;

QString Quoted(const QString &Name)
{
    return QLatin1Char('"') + Name + QLatin1Char('"');
}

// Marks every distance whose two cities are not both in the profile's city set, as the load does;
// used again after the learner swapped in a rebuilt table.
void ApplyProfileMarks(const TDistanceTable &Table, const TCountries &Countries)
{
    for (const TDistanceData &entry : Table.Entries())
        if (!Countries.CityInSetIgnoringCase(entry.Departure()) ||
            !Countries.CityInSetIgnoringCase(entry.Destination()))
            entry.SetItemDeactivatedForProfile(true);
}

// The decrypter replaces the save with its text. The bytes the game wrote are kept first, as a
// backup of their own, so that the player can always go back to them.
TBackupResult KeepOriginalForm(const TProfileInfo &Profile, const QString &Game, const TLanguageTexts *Texts)
{
    if (!IsSiiFileEncrypted(Game)) {
        TBackupResult nothingToKeep;
        nothingToKeep.Ok = true;
        return nothingToKeep;
    }
    return BackupOriginalForm(Profile, Game, SiiFileForm(Game), QDateTime::currentDateTime(), Texts);
}

// A decrypter that did not change the save leaves a second copy of the same bytes: not worth a
// place in the restore list.
void DropUnneededOriginal(const TProfileInfo &Profile, const QString &Game, QString &Backup)
{
    if (Backup.isEmpty() || !FilesHaveSameBytes(Game, Backup))
        return;
    QFile::remove(Backup);
    Backup.clear();
    QDir().rmdir(BackupFolder(Profile)); // only when nothing else is in it
}

} // namespace

TGameTimeAndCity ReadGameTimeAndLastCity(const QStringList &Lines)
{
    TGameTimeAndCity found;
    bool haveTime = false;
    bool haveCity = false;
    for (const QString &line : Lines) {
        if (!haveTime && TrimmedStartsWith(line, u"game_time")) {
            const QStringList fields = Explode(QStringLiteral(": "), TrimmedView(line).toString());
            found.GameTime = ToIntDefault(fields.value(1), 600);
            haveTime = true;
        }
        if (!haveCity && TrimmedStartsWith(line, u"last_visited_city:")) {
            const QStringList fields = Explode(QStringLiteral(": "), TrimmedView(line).toString());
            found.LastVisitedCity = TrimControl(Unquote(TrimControl(fields.value(1))));
            haveCity = true;
        }
        if (haveTime && haveCity)
            break;
    }
    return found;
}

std::int64_t FileLastWriteSeconds(const QString &Path)
{
    const double value = FileLastWriteTime(Path);
    if (value == 0)
        return std::numeric_limits<std::int64_t>::min() / 2;
    return std::llround(double(DateTimeToUnixValue(value)));
}

TProfileSession::TProfileSession() = default;

TProfileSession::~TProfileSession()
{
    StopUnknownDistancesThread();
}

void TProfileSession::Unload()
{
    StopUnknownDistancesThread();
    FCurrentProfile = nullptr;
    FRefusedProfile = nullptr;
    FGameSaveLines.Clear();
    FLoadedQuickSave = TSaveFingerprint();
    FCompanyList.Clear();
    FGameTime = 0;
    FLastVisitedCity.clear();
}

int TProfileSession::CurrentProfileComboIndex() const
{
    for (int i = 0; i < FProfileList.Count(); ++i)
        if (FProfileList.At(i) == FCurrentProfile)
            return i + 1;
    return 0;
}

void KeepOriginalSaveForm(TProfileLoadWork &Work)
{
    if (Work.Ended || !Work.NeedsDecrypter)
        return;
    const TLanguageTexts *texts = Work.HaveTexts ? &Work.Texts : nullptr;
    const TBackupResult kept = KeepOriginalForm(Work.Profile, Work.Game, texts);
    if (!kept.Ok) {
        Work.Ended = true;
        Work.Result.Status = TProfileLoadStatus::OriginalNotKept;
        Work.Result.Error = kept.Error;
        Work.Result.StatusText =
            TextOrEnglish(texts, TLangText::StatusProfileOriginalNotKept, {Work.Profile.ProfileName(), kept.Error});
        return;
    }
    Work.Result.OriginalBackup = kept.BackupPath;
}

void DecrypterEnded(TProfileLoadWork &Work, TSiiDecryptStatus Status)
{
    if (Work.Ended)
        return;
    DropUnneededOriginal(Work.Profile, Work.Game, Work.Result.OriginalBackup);
    if (Status == TSiiDecryptStatus::StartFailed) {
        Work.Ended = true;
        Work.Result.Status = TProfileLoadStatus::DecrypterNotStarted;
        Work.Result.StatusText =
            QStringLiteral("No profile loaded. Windows Security Warning dialogue cancelled by user");
    } else if (Status == TSiiDecryptStatus::NotDecoded) {
        Work.Ended = true;
        Work.Result.Status = TProfileLoadStatus::NotDecoded;
        Work.Result.StatusText = QStringLiteral("No profile loaded. The quick save of the profile ") +
                                 Quoted(Work.Profile.ProfileName()) + QStringLiteral(" could not be decoded");
    }
}

void ReadQuickSave(TProfileLoadWork &Work)
{
    if (Work.Ended)
        return;
    const QString &game = Work.Game;
    const QString name = Work.Profile.ProfileName();
    Work.DecrypterPassed = true;
    Work.WriteTime = FileLastWriteSeconds(game);
    TGameSaveLines &lines = Work.Lines;
    bool read = false;
    // The game may quick-save while the file is read: the fingerprint must describe the bytes the
    // lines came from, so a file that changed meanwhile is read again.
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        const TSaveFingerprint before = SaveSizeAndTime(game);
        read = lines.LoadFromFile(game).ok() && !lines.IsEmpty();
        if (!read)
            break;
        Work.Fingerprint = TakeSaveFingerprint(game);
        if (Work.Fingerprint.IsValid() && Work.Fingerprint.SameSizeAndTime(before))
            break;
    }
    if (read)
        Work.WriteTime = FileLastWriteSeconds(game);
    Work.Ended = true;
    if (!read) {
        lines.Clear();
        Work.Result.Status = TProfileLoadStatus::ReadFailed;
        Work.Result.StatusText = QStringLiteral("No profile loaded. The quick save of the profile ") + Quoted(name) +
                                 QStringLiteral(" could not be read");
        return;
    }
    if (const TSaveStructureCheck check = CheckSaveStructure(lines.Lines()); !check.Ok()) {
        lines.Clear();
        Work.Result.Status = TProfileLoadStatus::Damaged;
        Work.Result.Structure = check;
        Work.Result.StatusText = QStringLiteral("No profile loaded. The quick save of the profile ") + Quoted(name) +
                                 QStringLiteral(" is incomplete or damaged: ") + DescribeSaveFault(check, nullptr);
        return;
    }
    Work.TimeAndCity = ReadGameTimeAndLastCity(lines.Lines());
    // The profile's map, and this save's own offers over everything else known of it.
    Work.MapKey =
        ProfileMapKey(Work.Profile.ProfilePath().isEmpty() ? ProfileFolderOfSave(game) : Work.Profile.ProfilePath());
    Work.SaveTime = SaveTimeOf(game);
    Work.Offers =
        SummariseOffers(CollectOfferedDistances(lines, nullptr, TEstimatedOffers::Read(Work.EstimatesFolder)));
    LoadCompaniesFromGameFile(lines, Work.Companies);
    Work.Result.Status = TProfileLoadStatus::Loaded;
    Work.Result.SaveTooOldForJobs = OffersNameNoTrailers(lines);
    // The profile's mods may add cities, cargos and trailers the save offers.
    if (Work.GameRead) {
        TProgramCatalogueRequest request = *Work.GameRead;
        request.Texts = Work.HaveTexts ? &Work.Texts : nullptr;
        Work.Mods = ReadProfileMods(Work.CatalogueInUse, request, Work.Profile.ProfilePath());
    }
}

TProfileLoadWork TProfileSession::BeginLoad(int ComboIndex, const TProfileLoadContext &Context)
{
    TProfileLoadWork work;
    work.Ended = true;
    if (FLoadRunning) {
        work.Result.Status = TProfileLoadStatus::Ignored;
        return work;
    }
    FLoadRunning = true;
    FCurrentProfile = nullptr;
    FRefusedProfile = nullptr;
    FLoadingProfile = nullptr;
    // The learner reads the previous save; it never outlives the profile it was started for.
    StopUnknownDistancesThread();
    // The previous save goes before the next one comes in.
    FGameSaveLines.Clear();
    FLoadedQuickSave = TSaveFingerprint();
    if (Context.Texts) {
        work.Texts = *Context.Texts;
        work.HaveTexts = true;
    }
    work.EstimatesFolder = Context.Catalogue.Distances.UserFolder();
    if (Context.GameRead) {
        work.GameRead = *Context.GameRead;
        work.CatalogueInUse = Context.Catalogue.Source;
    }

    const int count = FProfileList.Count();
    if (count <= 0 || ComboIndex <= 0 || ComboIndex > count)
        return work;
    TProfileInfo *profile = FProfileList.At(ComboIndex - 1);
    FLoadingProfile = profile;
    work.Profile = *profile;
    work.Game = profile->GameFilePath();
    if (!IsExistingFile(work.Game)) {
        work.Result.Status = TProfileLoadStatus::NoQuickSave;
        work.Result.StatusText = QStringLiteral("Error: no quick save files have been found for the profile ") +
                                 Quoted(profile->ProfileName());
        return work;
    }
    work.Ended = false;
    work.NeedsDecrypter = IsSiiFileEncrypted(work.Game);
    return work;
}

TProfileLoadResult TProfileSession::FinishLoad(TProfileLoadWork &&Work, TProfileLoadContext &Context)
{
    TProfileLoadResult result = std::move(Work.Result);
    TProfileInfo *profile = std::exchange(FLoadingProfile, nullptr);
    if (profile && Work.DecrypterPassed)
        profile->SetGameFileLastWriteTime(Work.WriteTime);
    if (profile && result.Status == TProfileLoadStatus::Loaded) {
        FGameSaveLines = std::move(Work.Lines);
        FLoadedQuickSave = Work.Fingerprint;
        FGameTime = Work.TimeAndCity.GameTime;
        FLastVisitedCity = Work.TimeAndCity.LastVisitedCity;
        TCatalogue &catalogue = Context.Catalogue;
        if (Work.Mods)
            result.Mods = UseProfileModsRead(catalogue, std::move(*Work.Mods));
        FMapKey = Work.MapKey;
        FSaveTime = Work.SaveTime;
        // The cities this map's saves placed before, until the learner places them anew.
        UseRememberedCities(catalogue.Distances, FMapKey);
        catalogue.Distances.UseMap(FMapKey, Work.Offers);
        catalogue.Distances.ResetDistanceDeactivation();
        const std::shared_ptr<const TDistanceTable> table = catalogue.Distances.Snapshot();
        if (catalogue.CityLines.isEmpty())
            catalogue.Countries.LoadCountriesToDataClasses(FGameSaveLines.Lines(), table.get(), Context.CountryLists);
        else
            catalogue.Countries.LoadCountriesToDataClasses(FGameSaveLines.Lines(), catalogue.CityLines, table.get(),
                                                           Context.CountryLists);
        LoadCargosFromGameFileToClasses(FGameSaveLines, catalogue.CargoInfoList, catalogue.TrailerDefinitionDataList,
                                        Context.CargoList);
        FCompanyList = std::move(Work.Companies);
        FCurrentProfile = profile;
        if (Context.StartLearner)
            StartUnknownDistancesThread(Context);
        result.StatusText =
            result.SaveTooOldForJobs
                ? TextOrEnglish(Context.Texts, TLangText::StatusProfileTooOldForJobs, {profile->ProfileName()})
                : QStringLiteral("Profile ") + Quoted(profile->ProfileName()) + QStringLiteral(" loaded successfully");
    }
    if (!FCurrentProfile) {
        FRefusedProfile = profile;
        // Nothing of a failed or earlier load may be offered for the profile now selected.
        FGameSaveLines.Clear();
        FLoadedQuickSave = TSaveFingerprint();
        FCompanyList.Clear();
        FGameTime = 0;
        FLastVisitedCity.clear();
    }
    FLoadRunning = false;
    return result;
}

TProfileLoadResult TProfileSession::LoadProfile(int ComboIndex, TProfileLoadContext &Context)
{
    TProfileLoadWork work = BeginLoad(ComboIndex, Context);
    if (work.Result.Status == TProfileLoadStatus::Ignored)
        return std::move(work.Result);
    KeepOriginalSaveForm(work);
    if (!work.Ended)
        DecrypterEnded(work, Context.Decrypter.DecryptSiiFile(work.Game));
    ReadQuickSave(work);
    return FinishLoad(std::move(work), Context);
}

bool TProfileSession::QuickSaveChanged() const
{
    if (!FCurrentProfile)
        return false;
    return FileLastWriteSeconds(FCurrentProfile->GameFilePath()) > FCurrentProfile->GameFileLastWriteTime();
}

void TProfileSession::RecordQuickSaveTime()
{
    if (FCurrentProfile)
        FCurrentProfile->SetGameFileLastWriteTime(FileLastWriteSeconds(FCurrentProfile->GameFilePath()));
}

bool TProfileSession::QuickSaveStillAsLoaded() const
{
    return FCurrentProfile && SaveStillMatches(FCurrentProfile->GameFilePath(), FLoadedQuickSave);
}

void TProfileSession::RecordWrittenQuickSave()
{
    if (FCurrentProfile)
        RecordWrittenQuickSave(TakeSaveFingerprint(FCurrentProfile->GameFilePath()));
}

void TProfileSession::RecordWrittenQuickSave(const TSaveFingerprint &Written)
{
    if (!FCurrentProfile)
        return;
    FLoadedQuickSave = Written;
    RecordQuickSaveTime();
}

QString TProfileSession::ProfileFolderToOpen() const
{
    return FCurrentProfile ? FCurrentProfile->ProfilePath() : QString();
}

TSavesLearning TProfileSession::SavesLearning() const
{
    return FLearner ? FLearner->Learning() : FLastLearning;
}

void TProfileSession::StopUnknownDistancesThread()
{
    if (!FLearner)
        return;
    FLearner->RequestStop();
    FLearner->wait();
    FLastLearning = FLearner->Learning();
    FLearner.reset();
}

void TProfileSession::StartUnknownDistancesThread(TProfileLoadContext &Context)
{
    StopUnknownDistancesThread();
    TCatalogue *catalogue = &Context.Catalogue;
    // After the loaded save, every profile's other saves (autosaves, numbered saves) teach too.
    TOtherSaves others;
    for (int i = 0; i < FProfileList.Count(); ++i)
        others.ProfileFolders << FProfileList.At(i)->ProfilePath();
    if (FCurrentProfile)
        others.LoadedSave = FCurrentProfile->GameFilePath();
    others.DecrypterFolder = QFileInfo(Context.Decrypter.DecrypterPath()).path();
    FLearner = std::make_unique<TDistanceLearner>(FGameSaveLines, catalogue->Distances, std::move(others));
    FLearner->SetLoadedSave(FMapKey, FSaveTime);
    if (FCurrentProfile)
        FLearner->SetCityLocating(FMapKey, FSaveTime);
    // Delivered on the main thread (the thread object lives there), after the table was swapped.
    QObject::connect(FLearner.get(), &TDistanceLearner::DistancesLearned, FLearner.get(), [this, catalogue](int) {
        if (const auto table = catalogue->Distances.Snapshot())
            ApplyProfileMarks(*table, catalogue->Countries);
        if (OnDistancesLearned)
            OnDistancesLearned();
    });
    // Connected before the start, so that even a save learnt at once is reported. A stopped run
    // is not: it belongs to a load that is being replaced or a window that is closing.
    TDistanceLearner *learner = FLearner.get();
    QObject::connect(learner, &QThread::finished, learner, [this, learner] {
        if (!learner->StopRequested() && OnLearnerFinished)
            OnLearnerFinished({learner->SaveResult(), learner->Learning()});
    });
    FLearner->start();
}

} // namespace kvn
