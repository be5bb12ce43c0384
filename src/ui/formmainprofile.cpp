// TFormMain: loading a profile and its quick save, watching the learner, and opening the profile
// folder and the help.
#include "catalogue/catalogue.h"
#include "jobs/assemblejob.h"
#include "jobs/jobhistory.h"
#include "jobs/jobwriter.h"
#include "jobs/queuedjobs.h"
#include "savegame/backup.h"
#include "savegame/companies.h"
#include "savegame/profilesession.h"
#include "savegame/siidecryption.h"
#include "shared/shell.h"
#include "shared/strings.h"
#include "ui/dbinformation.h"
#include "ui/formmain.h"
#include "ui/itemroles.h"
#include "ui/loadsteps.h"
#include "ui/programstate.h"
#include "ui/selectionlists.h"
#include "ui/textfade.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <memory>
#include <utility>

namespace kvn {

namespace {

// Shown while a profile loads; a fixed English text like the other texts of the load.
const QString kLoadingProfileText = QStringLiteral("Loading profile data ... please wait");

// The help document: the player's guide that comes beside the program.
const QString kHelpDocumentName = QStringLiteral("help.html");

} // namespace

void TFormMain::ComboBox1Change()
{
    LoadChosenProfile({});
}

bool TFormMain::LoadChosenProfile(std::function<void()> Then)
{
    TProfileSession &session = FState.Session;
    // One piece of work at a time; a random search draws from the loaded profile until it ends.
    if (!IsIdle() || session.IsProfileLoadRunning())
        return false;
    if (ComboBox1->currentIndex() <= 0 && FState.JobList.Count() > 0) {
        // "Select a profile" is no profile to compose jobs for: it never lets the queued jobs go.
        const QSignalBlocker blocker(ComboBox1);
        const int entry = ProfileEntry(BackupsProfile());
        ComboBox1->setCurrentIndex(entry > 0 ? entry : 0);
        return false;
    }
    if (!ConfirmProfileChange())
        return false;
    BeginWork(TWork::ProfileLoad);
    FAfterProfileLoad = std::move(Then);

    // A locked selection keeps its value across a load where the new save offers it too.
    FLockedAcrossLoad.clear();
    for (int lock = 0; lock < TSelectionLocks::kLockCount; ++lock) {
        QComboBox *box = ComboBoxNumber(TSelectionLocks::ComboBoxNumber(lock));
        if (FLocks.Closed(lock) && box->currentIndex() >= 0)
            FLockedAcrossLoad.push_back({box, box->currentText()});
    }

    StopSaveWatch();
    ProgressBar1->setRange(0, 0);
    Label3->setText(kLoadingProfileText);
    SetTextFader(kLoadingProfileText, true);
    FProfileLoadFocus = DisableKeepingFocus(ComboBox1);
    Button3->setEnabled(false);

    const TSiiDecrypter decrypter(FState.ProgramFolder);
    TProfileLoadContext context{FState.Catalogue, decrypter, nullptr, nullptr, true, &FState.Texts};
    // A profile with mods has the game read again with them, on the worker that reads the save;
    // its progress comes to the status line.
    TProgramCatalogueRequest modsRead = FLoadSteps.CatalogueRequest();
    modsRead.Progress = QueuedCatalogueProgress();
    context.GameRead = &modsRead;
    // Every profile entry carries its profile; the session counts entries the same way.
    auto work = std::make_shared<TProfileLoadWork>(session.BeginLoad(ComboBox1->currentIndex(), context));
    RunProfileLoadSteps(work, [this](const std::shared_ptr<TProfileLoadWork> &Work) { EndProfileLoad(Work); });
    return true;
}

void TFormMain::RunProfileLoadSteps(const std::shared_ptr<TProfileLoadWork> &Work, TLoadEnd Then)
{
    if (Work->Ended) {
        Then(Work);
    } else if (Work->NeedsDecrypter) {
        // The bytes the game wrote are kept before the decrypter turns the save into text.
        RunOffThread([Work] { KeepOriginalSaveForm(*Work); },
                     [this, Work, Then = std::move(Then)]() mutable {
                         if (Work->Ended)
                             Then(Work);
                         else
                             RunDecrypter(Work, std::move(Then));
                     });
    } else {
        RunOffThread([Work] { ReadQuickSave(*Work); }, [Work, Then = std::move(Then)] { Then(Work); });
    }
}

void TFormMain::RunDecrypter(const std::shared_ptr<TProfileLoadWork> &Work, TLoadEnd Then)
{
    // The decrypter rewrites the save in place; the window goes on answering and hears of its end
    // through the process's signals.
    delete FDecrypter;
    FDecrypter = new QProcess(this);
    connect(FDecrypter, &QProcess::finished, this, [this, Work, Then] { DecrypterFinished(Work, Then); });
    connect(FDecrypter, &QProcess::errorOccurred, this, [this, Work, Then](QProcess::ProcessError Error) {
        if (Error == QProcess::FailedToStart)
            DecrypterFinished(Work, Then);
    });
    if (!TSiiDecrypter(FState.ProgramFolder).StartDecrypter(*FDecrypter, Work->Game))
        DecrypterFinished(Work, Then);
}

void TFormMain::DecrypterFinished(std::shared_ptr<TProfileLoadWork> Work, TLoadEnd Then)
{
    int exitCode = -1;
    if (FDecrypter) {
        FDecrypter->disconnect(this);
        exitCode = ProgramExitCode(*FDecrypter);
        FDecrypter->deleteLater();
        FDecrypter = nullptr;
    }
    const TSiiDecryptStatus status = TSiiDecrypter(FState.ProgramFolder).StatusAfterRun(Work->Game, exitCode);
    RunOffThread(
        [Work, status] {
            DecrypterEnded(*Work, status);
            ReadQuickSave(*Work);
        },
        [Work, Then] { Then(Work); });
}

void TFormMain::EndProfileLoad(const std::shared_ptr<TProfileLoadWork> &Work)
{
    TProfileSession &session = FState.Session;
    TCountryListSink countrySink(*this, FState.Catalogue.Names);
    TCargoListSink cargoSink(ComboBox8, &FState.Catalogue.Names);
    const TSiiDecrypter decrypter(FState.ProgramFolder);
    TProfileLoadContext context{FState.Catalogue, decrypter, &countrySink, &cargoSink, true, &FState.Texts};
    const TProfileLoadResult result = session.FinishLoad(std::move(*Work), context);
    if (result.Mods.Replaced)
        ShowCatalogueInUse();

    const bool loaded = session.IsProfileLoaded();
    if (loaded) {
        const QString path = session.CurrentProfile()->QuickSavePath();
        Label3->setText(
            Label3->fontMetrics().elidedText(QDir::toNativeSeparators(path), Qt::ElideMiddle, Label3->width()));
        StartSaveWatch();
    } else {
        Label3->clear();
        ClearAllComboBoxes();
    }
    // Also after a refused save: its backups are offered, so that one can be put in its place.
    RefreshBackupList();
    EnableReturningFocus(ComboBox1, FProfileLoadFocus);
    Button4->setEnabled(loaded);
    Button8->setEnabled(loaded);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);

    if (loaded) {
        RunProfilePreselection();
        for (const TLockedSelection &keep : std::as_const(FLockedAcrossLoad)) {
            const int index = keep.Box->findText(keep.Text);
            if (index < 0)
                continue;
            keep.Box->setCurrentIndex(index);
            if (keep.Box == ComboBox5 || keep.Box == ComboBox2)
                ComboBoxCountryChange(keep.Box, true);
            else if (keep.Box == ComboBox6 || keep.Box == ComboBox3)
                ComboBoxCityChange(keep.Box, true);
            else if (keep.Box == ComboBox8) {
                ComboBox9->setEnabled(true);
                ComboBoxCargoChange(ComboBox8);
            }
        }
        // The locks' combo boxes follow the locks again.
        for (int lock = 0; lock < TSelectionLocks::kLockCount; ++lock)
            ComboBoxNumber(TSelectionLocks::ComboBoxNumber(lock))->setEnabled(!FLocks.Closed(lock));
    }
    FLockedAcrossLoad.clear();
    // The jobs waited across the load: what the save now loaded cannot take is marked, and after a
    // failed load no mark of the previous save stays.
    CheckQueuedJobs(FState.JobList, session, FState.Catalogue, FState.Texts);
    ShowQueuedJobs();
    ShowLoadResult(result);
    ShowProfileModsNotes(result.Mods);
    UpdateAddJobButton();
    AssembleJobPreview();
    EndWork();
    if (const std::function<void()> then = std::exchange(FAfterProfileLoad, {}))
        then();
    emit ProfileLoadFinished(loaded);
}

bool TFormMain::ProfileStepPending() const
{
    return FProfileSettle && FProfileSettle->isActive();
}

void TFormMain::ProfileSettled()
{
    FProfileSettle->stop();
    // Back on the profile already loaded: nothing to load, nothing to ask.
    if (IsProfileLoaded() && ComboBox1->currentIndex() == FState.Session.CurrentProfileComboIndex())
        return;
    ComboBox1Change();
}

bool TFormMain::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched != ComboBox1 || !ComboBox1->isEnabled())
        return QWidget::eventFilter(Watched, Event);
    const bool popupShown = ComboBox1->view() && ComboBox1->view()->isVisible();
    switch (Event->type()) {
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(Event);
        if (popupShown)
            break;
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: {
            if (key->modifiers() & Qt::AltModifier)
                break; // Alt+Down opens the list
            // The list moves as usual; its pick only restarts the wait.
            FProfileKeyStep = true;
            static_cast<QObject *>(ComboBox1)->event(Event);
            FProfileKeyStep = false;
            return true;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (ProfileStepPending()) {
                ProfileSettled();
                return true;
            }
            break;
        default:
            break;
        }
        break;
    }
    case QEvent::Wheel:
        if (!popupShown) {
            FProfileKeyStep = true;
            static_cast<QObject *>(ComboBox1)->event(Event);
            FProfileKeyStep = false;
            return true;
        }
        break;
    case QEvent::FocusOut:
        // Leaving the list is settling on its entry.
        if (ProfileStepPending() && !popupShown)
            QTimer::singleShot(0, this, [this] {
                if (ProfileStepPending())
                    ProfileSettled();
            });
        break;
    default:
        break;
    }
    return QWidget::eventFilter(Watched, Event);
}

bool TFormMain::ConfirmProfileChange()
{
    const TJobList &jobs = FState.JobList;
    const TProfileList &profiles = FState.Session.ProfileList();
    QString owner;
    for (int i = 0; i < jobs.Count() && owner.isEmpty(); ++i)
        owner = jobs.At(i)->SaveFile();
    if (owner.isEmpty())
        return true;
    const int index = ComboBox1->currentIndex();
    const TProfileInfo *chosen = index > 0 && index <= profiles.Count() ? profiles.At(index - 1) : nullptr;
    if (chosen && chosen->GameFilePath() == owner)
        return true;
    int ownerEntry = 0;
    QString ownerName = QDir::toNativeSeparators(owner);
    for (int k = 0; k < profiles.Count(); ++k)
        if (profiles.At(k)->GameFilePath() == owner) {
            ownerEntry = k + 1;
            ownerName = profiles.At(k)->ProfileName();
        }
    const int answer =
        Ask(FState.Texts.Format(TLangText::MsgDiscardQueuedJobs, {jobs.Count(), ownerName}),
            FState.Texts.Text(TLangText::CaptionConfirmation), TMsgDlgType::mtConfirmation, mbYes | mbNo, mbNo);
    if (answer == mrYes) {
        Button2Click(Button2); // "Delete all"
        return true;
    }
    const QSignalBlocker blocker(ComboBox1);
    ComboBox1->setCurrentIndex(ownerEntry > 0 ? ownerEntry : FState.Session.CurrentProfileComboIndex());
    return false;
}

void TFormMain::ShowQueuedJobs()
{
    IJobListWindow *window = JobListWindow();
    if (!window)
        return;
    window->SetJobViewNodeCount(FState.JobList.Count());
    if (FState.JobList.Count() > 0)
        window->ExpandJobView();
    window->RepaintJobView();
    window->SetSaveJobsEnabled(FState.JobList.Count() > 0);
}

void TFormMain::RunProfilePreselection()
{
    const TProfileSession &session = FState.Session;
    const QString lastCity = session.LastVisitedCity();
    if (!lastCity.isEmpty()) {
        if (const TCountryInfo *country = FState.Catalogue.Countries.FindCountryOfCity(lastCity)) {
            ComboBox5->setCurrentIndex(ComboBox5->findData(country->Country(), kCountryTokenRole));
            if (ComboBox5->currentIndex() > 0) {
                ComboBoxCountryChange(ComboBox5, true);
                ComboBox6->setCurrentIndex(ComboBox6->findData(lastCity, kCityTokenRole, Qt::MatchFixedString));
                ComboBoxCityChange(ComboBox6, true);
            }
        }
    }
    if (ComboBox5->currentIndex() <= 0) {
        if (ComboBox5->count() > 0)
            ComboBox5->setCurrentIndex(0);
        ComboBoxCountryChange(ComboBox5, true);
    }
    ComboBoxCountryChange(ComboBox2, true);
    // The first cargo the save offers: a greyed one would leave "Add job" disabled.
    int cargo = ComboBox8->count() > 0 ? 0 : -1;
    for (int i = 0; i < ComboBox8->count(); ++i)
        if (const auto *info = ItemPointer<TCargoInfo>(ComboBox8, i, kCargoInfoRole);
            info && info->SavegameCompatibleCargo()) {
            cargo = i;
            break;
        }
    ComboBox8->setCurrentIndex(cargo);
    ComboBox9->setEnabled(true);
    ComboBoxCargoChange(ComboBox8);
    ComboBox10->setCurrentIndex(0);
}

void TFormMain::ShowLoadResult(const TProfileLoadResult &Result)
{
    const TProfileInfo *profile = nullptr;
    const int index = ComboBox1->currentIndex();
    if (index > 0 && index <= FState.Session.ProfileList().Count())
        profile = FState.Session.ProfileList().At(index - 1);
    const QString name = profile ? profile->ProfileName() : QString();
    switch (Result.Status) {
    case TProfileLoadStatus::NotDecoded:
        SetTextFader(FState.Texts.Format(TLangText::StatusProfileNotDecoded, {name}), true);
        break;
    case TProfileLoadStatus::ReadFailed:
        SetTextFader(FState.Texts.Format(TLangText::StatusProfileNotRead, {name}), true);
        break;
    case TProfileLoadStatus::Damaged:
        SetTextFader(FState.Texts.Format(TLangText::StatusProfileDamaged,
                                         {name, DescribeSaveFault(Result.Structure, &FState.Texts)}),
                     true);
        break;
    case TProfileLoadStatus::OriginalNotKept:
        SetTextFader(FState.Texts.Format(TLangText::StatusProfileOriginalNotKept, {name, Result.Error}), true);
        break;
    case TProfileLoadStatus::Loaded:
        SetTextFader(Result.SaveTooOldForJobs ? FState.Texts.Format(TLangText::StatusProfileTooOldForJobs, {name})
                                              : Result.StatusText,
                     true);
        break;
    case TProfileLoadStatus::Ignored:
        break;
    default:
        SetTextFader(Result.StatusText, true);
        break;
    }
}

void TFormMain::ShowProfileModsNotes(const TProfileModsResult &Mods)
{
    // After the load's own word, as at start-up: what of the profile's mods could not be used.
    if (!Mods.Failure.isEmpty())
        TextFader1->AddLine(TTextFader::EscapeLine(Mods.Failure));
    if (!Mods.SkippedNames.isEmpty())
        TextFader1->AddLine(TTextFader::EscapeLine(
            FState.Texts.Format(TLangText::StatusCatalogueSkipped, {Mods.SkippedNames.join(QStringLiteral(", "))})));
}

void TFormMain::ShowLearnerOutcome(const TLearnerOutcome &Outcome)
{
    const bool saveOutcomeOnShow = std::exchange(FSaveOutcomeOnShow, false);
    // The learner's file may be read-only or the disk full; the player should know the learnt
    // distances were not kept, instead of finding them unknown again next time.
    if (!Outcome.Saved.Ok) {
        SetTextFader(FState.Texts.Format(TLangText::StatusLearntDistancesNotSaved, {Outcome.Saved.Error}), true);
    } else if (!saveOutcomeOnShow && (Outcome.Learning.PairsAdded > 0 || Outcome.Learning.SavesRead > 0 ||
                                      Outcome.Learning.SavesSkipped > 0)) {
        // Only a run that did something speaks; otherwise the load's own word stays.
        if (const auto table = FState.Catalogue.Distances.Snapshot())
            SetTextFader(DistancesKnownStatus(FState.Texts, table->Coverage(), Outcome.Learning, QLocale()), true);
    }
}

void TFormMain::Reload(std::function<void()> Then)
{
    if (!IsIdle())
        return;
    FSaveOutcomeOnShow = false;
    ClearAllComboBoxes();
    ClearPreviewLabels();
    if (const TProfileInfo *profile = BackupsProfile()) {
        // The profile loaded, or the one whose save was refused: its save may be mended by now.
        const int entry = ProfileEntry(profile);
        if (entry > 0) {
            const QSignalBlocker blocker(ComboBox1);
            ComboBox1->setCurrentIndex(entry);
        }
        if (LoadChosenProfile(Then))
            return;
    } else {
        LoadCode(true);
    }
    if (Then)
        Then();
}

int TFormMain::ProfileEntry(const TProfileInfo *Profile) const
{
    const TProfileList &profiles = FState.Session.ProfileList();
    for (int k = 0; k < profiles.Count(); ++k)
        if (profiles.At(k) == Profile)
            return k + 1;
    return 0;
}

void TFormMain::StartSaveWatch()
{
    StopSaveWatch();
    const TProfileInfo *profile = FState.Session.CurrentProfile();
    if (!profile)
        return;
    FSaveWatchOn = true;
    // The folder too: a game that writes beside the save and renames it over the old one changes
    // the folder, not the file watched.
    const QStringList paths{profile->GameFilePath(), QFileInfo(profile->GameFilePath()).absolutePath()};
    const QStringList failed = FSaveWatch->addPaths(paths);
    if (failed.size() == paths.size()) {
        // A file system that tells of no change is looked at once a second instead.
        Timer2->setSingleShot(false);
        Timer2->setInterval(1000);
        Timer2->start();
    }
}

void TFormMain::StopSaveWatch()
{
    FSaveWatchOn = false;
    Timer2->stop();
    Timer2->setSingleShot(true);
    Timer2->setInterval(500);
    if (!FSaveWatch->files().isEmpty())
        FSaveWatch->removePaths(FSaveWatch->files());
    if (!FSaveWatch->directories().isEmpty())
        FSaveWatch->removePaths(FSaveWatch->directories());
}

void TFormMain::SaveWatchNoticed()
{
    if (!FSaveWatchOn)
        return;
    // A file renamed over the watched one is no longer watched.
    if (const TProfileInfo *profile = FState.Session.CurrentProfile())
        if (!FSaveWatch->files().contains(profile->GameFilePath()) && QFileInfo::exists(profile->GameFilePath()))
            FSaveWatch->addPath(profile->GameFilePath());
    if (Timer2->isSingleShot())
        Timer2->start();
}

void TFormMain::Timer2Timer()
{
    if (!IsProfileLoaded() || !FSaveWatchOn)
        return;
    // A reload in the middle of a load or a random search would pull the lists from under them,
    // and a second question must not stack on one that is open: asked once that has ended.
    if (!IsIdle()) {
        if (Timer2->isSingleShot())
            Timer2->start();
        return;
    }
    if (!FState.Session.QuickSaveChanged())
        return;
    StopSaveWatch();
    const int answer = Ask(FState.Texts.Text(TLangText::MsgGetSavegameModifiedWarning),
                           FState.Texts.Text(TLangText::CaptionWarning), TMsgDlgType::mtWarning, mbYes | mbNo, mbYes);
    if (answer == mrYes)
        Reload();
}

void TFormMain::Button4Click()
{
    const QString folder = FState.Session.ProfileFolderToOpen();
    if (folder.isEmpty())
        return;
    const QUrl url = QUrl::fromLocalFile(folder);
    if (FOpenUrl)
        FOpenUrl(url);
    else
        QDesktopServices::openUrl(url);
}

void TFormMain::OpenHelpDocument()
{
    const QUrl url = QUrl::fromLocalFile(QDir(FState.ProgramFolder).filePath(kHelpDocumentName));
    if (FOpenUrl)
        FOpenUrl(url);
    else
        QDesktopServices::openUrl(url);
}

} // namespace kvn
