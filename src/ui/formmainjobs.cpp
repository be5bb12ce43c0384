// TFormMain: the job preview, adding a job to the list and "Save all jobs".
#include "catalogue/catalogue.h"
#include "jobs/assemblejob.h"
#include "jobs/jobhistory.h"
#include "jobs/jobwriter.h"
#include "jobs/queuedjobs.h"
#include "savegame/backup.h"
#include "savegame/companies.h"
#include "savegame/profilesession.h"
#include "savegame/siidecryption.h"
#include "savegame/unknowndistances.h"
#include "shared/strings.h"
#include "ui/dbinformation.h"
#include "ui/formmain.h"
#include "ui/itemroles.h"
#include "ui/programstate.h"
#include "ui/selectionlists.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace kvn {

namespace {

TJobSelection SelectionOf(const TFormMain &Form, bool SliderAsked)
{
    TJobSelection selection;
    selection.DepartureCountryIndex = Form.ComboBox5->currentIndex();
    selection.DepartureCountryText = SelectedCountryToken(Form.ComboBox5);
    selection.DepartureCityText = SelectedCityToken(Form.ComboBox6);
    selection.DepartureCompany = SelectedCompanyToken(Form.ComboBox7);
    selection.DestinationCountryIndex = Form.ComboBox2->currentIndex();
    selection.DestinationCountryText = SelectedCountryToken(Form.ComboBox2);
    selection.DestinationCityText = SelectedCityToken(Form.ComboBox3);
    selection.DestinationCompany = SelectedCompanyToken(Form.ComboBox4);
    // The list shows the cargos' names; the job needs the token its entry carries.
    const TCargoInfo *cargo = ItemPointer<TCargoInfo>(Form.ComboBox8, Form.ComboBox8->currentIndex(), kCargoInfoRole);
    selection.CargoName = cargo ? cargo->CargoName() : Form.ComboBox8->currentText();
    selection.TrailerDefinition = Form.ComboBox9->currentText();
    selection.Urgency = Form.ComboBox10->currentIndex();
    selection.SliderPosition = Form.TrackBar1->value();
    selection.SenderIsSlider = SliderAsked;
    return selection;
}

} // namespace

void TFormMain::AssembleJobPreview(bool SliderAsked)
{
    if (!IsProfileLoaded() || !Button3->isEnabled()) {
        ClearPreviewLabels();
        return;
    }
    const auto table = FState.Catalogue.Distances.Snapshot();
    const TAssembledJob assembled =
        AssembleJob(SelectionOf(*this, SliderAsked), FState.Catalogue.CargoInfoList, FState.Catalogue.Countries,
                    table.get(), FState.Texts, &FState.Catalogue.Names);
    if (!assembled.Ok) {
        ClearPreviewLabels();
        return;
    }
    const TJobPreview &preview = assembled.Preview;
    JvHTLabel1->setText(preview.RouteText);
    JvHTLabel2->setText(preview.CargoText);
    JvHTLabel3->setText(preview.TrailerFillText);
    JvHTLabel4->setText(preview.TrailerWeightText);
    JvHTLabel5->setText(preview.DistanceNoteText);
    for (QLabel *label : {JvHTLabel1, JvHTLabel2, JvHTLabel3, JvHTLabel4})
        label->setVisible(!label->text().isEmpty());
    JvHTLabel5->setVisible(preview.DistanceNoteVisible && !preview.DistanceNoteText.isEmpty());
    LayOutPreviewLines();
    {
        // Setting the range is not the player moving the slider.
        const QSignalBlocker blocker(TrackBar1);
        TrackBar1->setRange(preview.SliderMin, preview.SliderMax);
        TrackBar1->setValue(preview.SliderPosition);
    }
    SetCustomWeightEnabled(preview.SliderEnabled);
}

void TFormMain::LayOutPreviewLines()
{
    // A line too long for the panel wraps, and the lines below it move down, instead of being cut
    // at the panel's edge. The room ends above the two buttons.
    constexpr int kDesignedTop = 227, kDesignedStep = 19, kDesignedLineHeight = 17;
    const auto scaled = [this](int Value) { return int(std::lround(Value * FLayoutScale)); };
    int top = scaled(kDesignedTop);
    const int bottom = Button8->y() - scaled(2);
    for (QLabel *label : {JvHTLabel1, JvHTLabel2, JvHTLabel3, JvHTLabel4, JvHTLabel5}) {
        if (label->isHidden())
            continue;
        const int height = std::max(scaled(kDesignedLineHeight), label->heightForWidth(label->width()));
        label->setGeometry(label->x(), top, label->width(), std::min(height, std::max(0, bottom - top)));
        top += std::max(scaled(kDesignedStep), height + scaled(1));
    }
}

void TFormMain::Button3Click()
{
    // The jobs being saved are the queued ones: the list waits for the save to end.
    if (!IsProfileLoaded() || !Button3->isEnabled() || FWork == TWork::SaveJobs)
        return;
    const auto table = FState.Catalogue.Distances.Snapshot();
    TAssembledJob assembled =
        AssembleJob(SelectionOf(*this, true), FState.Catalogue.CargoInfoList, FState.Catalogue.Countries, table.get(),
                    FState.Texts, &FState.Catalogue.Names);
    if (!assembled.Ok)
        return;
    if (!assembled.Refusal.isEmpty()) {
        SetTextFader(assembled.Refusal, true);
        return;
    }
    assembled.Job->SetSaveFile(FState.Session.CurrentProfile()->GameFilePath());
    if (!ConfirmJobCanBeWritten(*assembled.Job))
        return;
    AddAssembledJob(assembled, FState.JobList, JobListWindow(), [this](const QString &Warning) {
        return Ask(Warning, FState.Texts.Text(TLangText::CaptionWarning), TMsgDlgType::mtWarning, mbYes | mbNo, mbNo) ==
               mrYes;
    });
    if (!JobListWindow())
        Button5->setEnabled(FState.JobList.Count() > 0);
}

bool TFormMain::ConfirmJobCanBeWritten(const TJobListDataSummary &Job)
{
    const auto ask = [this](const QString &Question) {
        return Ask(Question, FState.Texts.Text(TLangText::CaptionWarning), TMsgDlgType::mtWarning, mbYes | mbNo,
                   mbNo) == mrYes;
    };
    if (Job.DepartureCompany() == Job.DestinationCompany() &&
        Job.DepartureCity().compare(Job.DestinationCity(), Qt::CaseInsensitive) == 0 &&
        !ask(FState.Texts.Text(TLangText::MsgSameCompanyWarning)))
        return false;
    // Each job takes over an offer of its departure branch; the queued jobs have taken theirs.
    const int free = FreeJobOffers(Job.DepartureCompany(), Job.DepartureCity());
    if (free > 0)
        return true;
    const TCompanyInfo *company = FState.Session.CompanyList().FindCompany(Job.DepartureCompany());
    const int offers = company ? company->OfferCount(Job.DepartureCity()) : 0;
    return ask(FState.Texts.Format(TLangText::MsgNoJobOfferLeft,
                                   {FState.Catalogue.Names.CompanyName(Job.DepartureCompany()),
                                    FState.Catalogue.Names.CityName(Job.DepartureCity()), offers, offers - free}));
}

struct TFormMain::TSaveJobsRun {
    TQueuedJobsResult Result;
    // The last write that ran, and the list's jobs it was given copies of.
    std::shared_ptr<TQueuedJobsWrite> Write;
    std::vector<TJobListDataSummary *> Attempted;
    int Attempts = 0;
};

namespace {

// What the steps of "Save all jobs" need of the program's state; Load only for its catalogue.
struct TSaveJobsContext {
    TSaveJobsContext(TProgramState &State, const QString &HistoryFolder,
                     std::function<void(int, int, const QString &)> Progress)
        : Decrypter(State.ProgramFolder), Load{State.Catalogue, Decrypter, nullptr, nullptr, true, &State.Texts}
    {
        Jobs.Session = &State.Session;
        Jobs.Load = &Load;
        Jobs.EstimatesFolder = State.Catalogue.Distances.UserFolder();
        Jobs.Texts = &State.Texts;
        Jobs.HistoryFolder = HistoryFolder;
        Jobs.Progress = std::move(Progress);
    }
    TSiiDecrypter Decrypter;
    TProfileLoadContext Load;
    TQueuedJobsContext Jobs;
};

} // namespace

void TFormMain::Button5Click()
{
    // One piece of work at a time: not during a load, a search or another save.
    if (!FState.Session.IsProfileLoaded() || FState.JobList.Count() == 0 || !IsIdle())
        return;
    Button5->setEnabled(false);
    BeginWork(TWork::SaveJobs);
    FSaveJobs = std::make_shared<TSaveJobsRun>();
    FSaveJobs->Result.Jobs = FState.JobList.Count();
    SaveJobsAttempt();
}

void TFormMain::ShowSaveProgress(int Done, int Total, const QString &Status)
{
    ProgressBar1->setRange(0, std::max(Total, 1));
    ProgressBar1->setValue(Done);
    if (!Status.isEmpty())
        SetTextFader(Status, false);
}

void TFormMain::SaveJobsAttempt()
{
    if (FSaveJobs->Attempts++ == kQueuedJobsSaveAttempts) {
        SaveJobsEnd();
        return;
    }
    // Whether the game has quick-saved since the load: the whole file is compared, on a worker.
    const QString game = FState.Session.CurrentProfile()->GameFilePath();
    const TSaveFingerprint loaded = FState.Session.LoadedQuickSave();
    auto changed = std::make_shared<bool>(false);
    RunOffThread([game, loaded, changed] { *changed = QuickSaveChangedSinceLoad(game, loaded); },
                 [this, changed] {
                     if (*changed)
                         SaveJobsReadAgain();
                     else
                         SaveJobsWrite();
                 });
}

void TFormMain::SaveJobsReadAgain()
{
    // The game quick-saved after the load: the jobs go into that newer save, never the lines read
    // before it over it. The save is read into the window's lists like any load.
    FSaveJobs->Result.Reloaded = true;
    TProfileSession &session = FState.Session;
    const TSiiDecrypter decrypter(FState.ProgramFolder);
    const TProfileLoadContext context{FState.Catalogue, decrypter, nullptr, nullptr, true, &FState.Texts};
    auto work = std::make_shared<TProfileLoadWork>(session.BeginLoad(session.CurrentProfileComboIndex(), context));
    RunProfileLoadSteps(work, [this](const std::shared_ptr<TProfileLoadWork> &Work) {
        TCountryListSink countrySink(*this, FState.Catalogue.Names);
        TCargoListSink cargoSink(ComboBox8, &FState.Catalogue.Names);
        const TSiiDecrypter decrypter(FState.ProgramFolder);
        TProfileLoadContext context{FState.Catalogue, decrypter, &countrySink, &cargoSink, true, &FState.Texts};
        const TProfileLoadResult load = FState.Session.FinishLoad(std::move(*Work), context);
        TQueuedJobsResult &result = FSaveJobs->Result;
        if (!load.OriginalBackup.isEmpty())
            result.OriginalBackup = load.OriginalBackup;
        if (!load.Loaded()) {
            result.ReloadFailed = true;
            result.Error = load.StatusText;
            FSaveJobs->Attempted.clear();
            SaveJobsEnd();
            return;
        }
        SaveJobsWrite();
    });
}

void TFormMain::SaveJobsWrite()
{
    const TSaveJobsContext context(FState, UserFilesFolder(), {});
    auto write = std::make_shared<TQueuedJobsWrite>(BeginJobsWrite(FState.JobList, context.Jobs, FSaveJobs->Attempted));
    if (write->Jobs.empty()) {
        SaveJobsEnd();
        return;
    }
    // The writer's steps come to the status line in the order they were sent.
    write->Progress = [this](int Done, int Total, const QString &Status) {
        QMetaObject::invokeMethod(
            this, [this, Done, Total, Status] { ShowSaveProgress(Done, Total, Status); }, Qt::QueuedConnection);
    };
    RunOffThread([write] { WriteQueuedJobs(*write); },
                 [this, write] {
                     FSaveJobs->Write = write;
                     if (write->Saved.SaveChangedOnDisk)
                         SaveJobsAttempt(); // the lines are stale: the save is read again
                     else
                         SaveJobsEnd();
                 });
}

void TFormMain::SaveJobsEnd()
{
    const std::shared_ptr<TSaveJobsRun> run = std::exchange(FSaveJobs, nullptr);
    const TSaveJobsContext context(FState, UserFilesFolder(), [this](int Done, int Total, const QString &Status) {
        ShowSaveProgress(Done, Total, Status);
    });
    const TQueuedJobsResult result =
        EndSaveQueuedJobs(FState.JobList, context.Jobs, std::move(run->Result), run->Write.get(), run->Attempted,
                          JobListWindow(), &FState.JobHistory, JobHistoryWindow());
    EndWork();
    // The save on disk is what counts now, whatever was written: read it again, then tell how the
    // save went.
    Reload([this, status = result.StatusText] {
        SetTextFader(status, true);
        FSaveOutcomeOnShow = true;
        ProgressBar1->setRange(0, 100);
        ProgressBar1->setValue(0);
        Button5->setEnabled(FState.JobList.Count() > 0);
    });
}

} // namespace kvn
