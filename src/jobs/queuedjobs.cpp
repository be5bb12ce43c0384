#include "jobs/queuedjobs.h"

#include "catalogue/catalogue.h"
#include "jobs/jobhistory.h"
#include "lang/languages.h"
#include "savegame/profilesession.h"

#include <algorithm>

namespace kvn {

namespace {

bool BranchInSave(const TCompanyList &Companies, const QString &Company, const QString &City)
{
    const TCompanyInfo *company = Companies.FindCompany(Company);
    return company && company->HasCity(City);
}

bool CargoHasTrailer(const TCargoInfo &Cargo, const QString &Definition)
{
    for (const auto &item : Cargo.TrailerDefinitionList())
        if (item->TrailerDefinitionData && item->TrailerDefinitionData->TrailerDefinition() == Definition)
            return true;
    return false;
}

// What the loaded save lacks for the job, before the writer's own look at offers and events.
QString MissingInSave(const TJobListDataSummary &Job, const TProfileSession &Session, const TCatalogue &Catalogue,
                      const TLanguageTexts &Texts)
{
    if (!Job.SaveFile().isEmpty() && Job.SaveFile() != Session.CurrentProfile()->GameFilePath())
        return Texts.Text(TLangText::JobCheckOtherProfile);
    for (const QString &city : {Job.DepartureCity(), Job.DestinationCity()})
        if (!Catalogue.Countries.CityInSetIgnoringCase(city))
            return Texts.Format(TLangText::JobCheckNoCity, {city});
    if (!BranchInSave(Session.CompanyList(), Job.DepartureCompany(), Job.DepartureCity()))
        return Texts.Format(TLangText::JobCheckNoCompany, {Job.DepartureCompany(), Job.DepartureCity()});
    if (!BranchInSave(Session.CompanyList(), Job.DestinationCompany(), Job.DestinationCity()))
        return Texts.Format(TLangText::JobCheckNoCompany, {Job.DestinationCompany(), Job.DestinationCity()});
    const QString cargoName = Job.CargoInfo() ? Job.CargoInfo()->CargoName() : QString();
    const PCargoInfo cargo = FindCargo(Catalogue.CargoInfoList, cargoName);
    if (!cargo || !cargo->SavegameCompatibleCargo())
        return Texts.Format(TLangText::JobCheckNoCargo, {cargoName});
    const TTrailerDefinitionItem *trailer = Job.TrailerDefinitionData();
    const QString definition =
        trailer && trailer->TrailerDefinitionData ? trailer->TrailerDefinitionData->TrailerDefinition() : QString();
    if (!CargoHasTrailer(*cargo, definition))
        return Texts.Format(TLangText::JobCheckNoTrailer, {definition, cargoName});
    return {};
}

QString FinalStatus(const TLanguageTexts &Texts, const TQueuedJobsResult &Result, const TSaveJobsResult &Saved)
{
    QString text;
    if (!Saved.Error.isEmpty())
        text = Saved.StatusText; // says what failed
    else if (Result.Written == 0)
        text = Texts.Text(TLangText::JobNoneSaved);
    else
        text = FormatText(
            Texts.Text(Result.Jobs == 1 ? TLangText::Job1OfMSavedSuccessfully : TLangText::JobNOfMSavedSuccessfully) +
                u' ' + Texts.Text(TLangText::JobDontForgetReloadAfterQuicksave),
            {Result.Written, Result.Jobs});
    if (!Saved.HistoryError.isEmpty() && Saved.Error.isEmpty())
        text += u' ' + Texts.Format(TLangText::JobHistoryNotWritten, {Saved.HistoryError});
    if (Result.Reloaded)
        text = Texts.Text(TLangText::JobSavegameReloaded) + u' ' + text;
    if (Result.Kept > 0)
        text += u' ' + Texts.Format(TLangText::JobNotSavedKept, {Result.Kept});
    return text;
}

void ShowList(const TJobList &List, IJobListWindow *Window)
{
    if (!Window)
        return;
    Window->SetJobViewNodeCount(List.Count());
    if (List.Count() > 0)
        Window->ExpandJobView();
    Window->RepaintJobView();
    Window->SetEmptyJobListPanelVisible(List.Count() == 0);
    Window->SetSaveJobsEnabled(List.Count() > 0);
    UpdateDeleteButtons(&List, *Window);
}

} // namespace

int CheckQueuedJobs(TJobList &List, const TProfileSession &Session, const TCatalogue &Catalogue,
                    const TLanguageTexts &Texts)
{
    if (!Session.IsProfileLoaded()) {
        for (int i = 0; i < List.Count(); ++i)
            List.At(i)->SetNotSavedReason({});
        return 0;
    }
    // The writer's own look runs as one run would: a later job of a branch takes its next offer.
    std::vector<const TJobListDataSummary *> carried;
    std::vector<TJobListDataSummary *> carriedJobs;
    int marked = 0;
    for (int i = 0; i < List.Count(); ++i) {
        TJobListDataSummary *job = List.At(i);
        const QString missing = MissingInSave(*job, Session, Catalogue, Texts);
        job->SetNotSavedReason(missing);
        if (missing.isEmpty()) {
            carried.push_back(job);
            carriedJobs.push_back(job);
        } else {
            ++marked;
        }
    }
    if (carried.empty())
        return marked; // the writer's look reads every event of the save
    const std::vector<QString> obstacles = JobWriteObstacles(Session.SaveLines(), carried, &Texts);
    for (size_t k = 0; k < carriedJobs.size(); ++k) {
        carriedJobs[k]->SetNotSavedReason(obstacles[k]);
        marked += obstacles[k].isEmpty() ? 0 : 1;
    }
    return marked;
}

bool QuickSaveChangedSinceLoad(const QString &Game, const TSaveFingerprint &Loaded)
{
    return !SaveStillMatches(Game, Loaded);
}

TQueuedJobsWrite BeginJobsWrite(TJobList &List, const TQueuedJobsContext &Context,
                                std::vector<TJobListDataSummary *> &Attempted)
{
    TQueuedJobsWrite write;
    Attempted.clear();
    const TProfileSession &session = *Context.Session;
    CheckQueuedJobs(List, session, Context.Load->Catalogue, *Context.Texts);
    for (int i = 0; i < List.Count(); ++i)
        if (List.At(i)->NotSavedReason().isEmpty()) {
            Attempted.push_back(List.At(i));
            write.Jobs.push_back(List.At(i)->Copy());
        }
    if (write.Jobs.empty())
        return write;
    write.Lines = session.SaveLines();
    write.Profile = *session.CurrentProfile();
    write.GameTime = session.GameTime();
    write.Distances = Context.Load->Catalogue.Distances.Snapshot();
    write.HistoryFolder = Context.HistoryFolder;
    write.EstimatesFolder = Context.EstimatesFolder;
    write.Texts = *Context.Texts;
    write.Loaded = session.LoadedQuickSave();
    return write;
}

void WriteQueuedJobs(TQueuedJobsWrite &Write)
{
    std::vector<const TJobListDataSummary *> jobs;
    for (const auto &job : Write.Jobs)
        jobs.push_back(job.get());
    TJobWriteContext write;
    write.Lines = &Write.Lines;
    write.Profile = &Write.Profile;
    write.GameTime = Write.GameTime;
    write.Distances = Write.Distances.get();
    write.HistoryFolder = Write.HistoryFolder;
    write.EstimatesFolder = Write.EstimatesFolder;
    write.Texts = &Write.Texts;
    write.Progress = Write.Progress;
    const QString game = Write.Profile.GameFilePath();
    write.SaveStillAsLoaded = [&game, &Write] { return SaveStillMatches(game, Write.Loaded); };
    Write.Saved = SaveAllJobs(jobs, write);
    if (Write.Saved.FileWritten)
        Write.Written = TakeSaveFingerprint(game);
}

TQueuedJobsResult EndSaveQueuedJobs(TJobList &List, const TQueuedJobsContext &Context, TQueuedJobsResult Result,
                                    TQueuedJobsWrite *Write, const std::vector<TJobListDataSummary *> &Attempted,
                                    IJobListWindow *Window, TJobList *History, IJobHistoryWindow *HistoryWindow)
{
    TProfileSession &session = *Context.Session;
    const TLanguageTexts &texts = *Context.Texts;
    TSaveJobsResult saved = Write ? Write->Saved : TSaveJobsResult();
    if (saved.SaveChangedOnDisk) {
        // The game quick-saved during every try: nothing was written, and each job says why.
        saved.Error = texts.Text(TLangText::JobSaveKeptChanging);
        saved.StatusText = saved.Error;
        for (int i = 0; i < List.Count(); ++i)
            if (List.At(i)->NotSavedReason().isEmpty())
                List.At(i)->SetNotSavedReason(texts.Text(TLangText::JobCheckSaveKeptChanging));
    }
    if (saved.FileWritten) {
        // The lines in memory are the file on disk again.
        session.SaveLines() = std::move(Write->Lines);
        session.RecordWrittenQuickSave(Write->Written);
    }
    Result.BackupPath = saved.BackupPath;
    Result.SaveRefused = saved.SaveRefused;
    Result.HistoryError = saved.HistoryError;
    if (Result.Error.isEmpty())
        Result.Error = saved.Error;

    // A write that found the save changed has tried nothing.
    const size_t tried = saved.SaveChangedOnDisk ? 0 : Attempted.size();
    std::vector<const TJobListDataSummary *> written;
    for (size_t k = 0; k < tried && k < saved.Outcomes.size(); ++k) {
        if (saved.Outcomes[k].Written)
            written.push_back(Attempted[k]);
        else
            Attempted[k]->SetNotSavedReason(saved.Outcomes[k].Reason);
    }
    for (int i = 0; i < List.Count(); ++i) {
        const TJobListDataSummary *job = List.At(i);
        const bool isWritten = std::find(written.begin(), written.end(), job) != written.end();
        Result.Outcomes.push_back({job->ID(), isWritten, isWritten ? QString() : job->NotSavedReason()});
    }
    if (Window && !written.empty())
        Window->ClearJobView(); // no row may refer to a job about to be freed
    for (const TJobListDataSummary *job : written)
        List.RemoveJob(job);
    Result.Written = int(written.size());
    Result.Kept = List.Count();
    if (Result.ReloadFailed)
        Result.StatusText = texts.Format(TLangText::JobSavegameReloadFailed, {Result.Error});
    else
        Result.StatusText = FinalStatus(texts, Result, saved);
    if (Context.Progress)
        Context.Progress(Result.Written, Result.Jobs, Result.StatusText);

    if (History && Result.Written > 0)
        LoadJobHistory(Context.HistoryFolder, *History, HistoryWindow);
    ShowList(List, Window);
    return Result;
}

TQueuedJobsResult SaveQueuedJobs(TJobList &List, const TQueuedJobsContext &Context, IJobListWindow *Window,
                                 TJobList *History, IJobHistoryWindow *HistoryWindow)
{
    TQueuedJobsResult result;
    result.Jobs = List.Count();
    if (!Context.Session || !Context.Load || !Context.Texts || !Context.Session->IsProfileLoaded() || List.Count() == 0)
        return result;
    TProfileSession &session = *Context.Session;

    std::unique_ptr<TQueuedJobsWrite> write;
    std::vector<TJobListDataSummary *> attempted;
    for (int attempt = 0; attempt < kQueuedJobsSaveAttempts; ++attempt) {
        if (!session.QuickSaveStillAsLoaded()) {
            // The game quick-saved after the load: the jobs go into that newer save, never the
            // lines read before it over it.
            result.Reloaded = true;
            const TProfileLoadResult load = session.LoadProfile(session.CurrentProfileComboIndex(), *Context.Load);
            if (!load.OriginalBackup.isEmpty())
                result.OriginalBackup = load.OriginalBackup;
            if (!load.Loaded()) {
                result.ReloadFailed = true;
                result.Error = load.StatusText;
                attempted.clear();
                break;
            }
        }
        TQueuedJobsWrite next = BeginJobsWrite(List, Context, attempted);
        if (next.Jobs.empty())
            break;
        write = std::make_unique<TQueuedJobsWrite>(std::move(next));
        write->Progress = Context.Progress;
        WriteQueuedJobs(*write);
        if (!write->Saved.SaveChangedOnDisk)
            break;
        // The lines are stale; read the save again and check the jobs again.
    }
    return EndSaveQueuedJobs(List, Context, std::move(result), write.get(), attempted, Window, History, HistoryWindow);
}

} // namespace kvn
