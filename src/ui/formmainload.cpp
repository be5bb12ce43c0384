// TFormMain: the loading sequence that fills the catalogue and the profile list after the
// window is first shown, and the rules for closing the window while work is running.
#include "lang/textformat.h"
#include "savegame/gamecataloguetexts.h"
#include "savegame/profiles.h"
#include "ui/formmain.h"
#include "ui/itemroles.h"
#include "ui/loadsteps.h"
#include "ui/programstate.h"
#include "ui/textfade.h"
#include "ui/versioninfo.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace kvn {

void TFormMain::LoadCode(bool ProfilesOnly)
{
    // One piece of work at a time: a sequence would rebuild the lists another load is filling.
    if (!IsIdle())
        return;
    BeginWork(TWork::StartUpLoad);
    ++FLoadCodeRuns;
    LoadStepBegin();
    if (ProfilesOnly) {
        LoadStepListProfiles();
        return;
    }
    LoadStepPreparing();
    LoadStepStatus(QStringLiteral("status-loading-city-data"));
    RunOffThread([this] { FLoadSteps.LoadDistances(); },
                 [this] {
                     LoadStepStatus(QStringLiteral("status-loading-trailer-data"));
                     LoadStepReadCatalogue();
                 });
}

void TFormMain::BeginWork(TWork Work)
{
    FWork = Work;
}

void TFormMain::EndWork()
{
    FWork = TWork::Idle;
    emit WorkEnded();
}

void TFormMain::RunOffThread(std::function<void()> Work, std::function<void()> Then)
{
    // The result comes back as an event of this thread; the destructor waits for the worker, so
    // the window is there to post to, and a hand-over still queued when it goes is dropped.
    FWorker = QtConcurrent::run(QThreadPool::globalInstance(), [this, Work = std::move(Work), Then = std::move(Then)] {
        Work();
        QMetaObject::invokeMethod(this, Then, Qt::QueuedConnection);
    });
}

void TFormMain::LoadStepReadCatalogue()
{
    RunOffThread(
        [this] {
            // Reading a game's archives takes a while: the count goes to the status line as it comes.
            FLoadSteps.LoadCatalogue(QueuedCatalogueProgress());
        },
        [this] {
            LoadStepCatalogueLoaded();
            LoadStepListProfiles();
        });
}

void TFormMain::LoadStepListProfiles()
{
    SetTextFader(MainText(QStringLiteral("status-loading-user-profiles")), true);
    // The search frees the profiles a loaded profile points into; nothing of this thread may look
    // at them meanwhile (the profile list holds only its "loading" line).
    StopSaveWatch();
    StopUnknownDistancesLearner();
    auto searched = std::make_shared<bool>(false);
    RunOffThread([this, searched] { *searched = FLoadSteps.ListProfiles(); },
                 [this, searched] {
                     LoadStepProfiles(*searched);
                     LoadStepEnd(FLoadSteps.ProfileCount() > 0);
                 });
}

void TFormMain::LoadStepBegin()
{
    FLoadingFocus = DisableKeepingFocus(ComboBox1);
    ComboBox1->clear();
    ComboBox1->addItem(MainText(QStringLiteral("status-loading-user-profiles")));
    ComboBox1->setCurrentIndex(0);
    SetTextFader(MainText(QStringLiteral("status-loading-program-options")), true);
    LoadSettings();
}

void TFormMain::LoadStepStatus(const QString &Key)
{
    SetTextFader(MainText(Key), true);
}

void TFormMain::LoadStepCatalogueProgress(TCatalogueStage Stage, int Done, int Total)
{
    SetTextFader(CatalogueStageText(Stage, Done, Total, FState.Texts), false);
    ProgressBar1->setRange(0, Total);
    ProgressBar1->setValue(Done);
}

void TFormMain::LoadStepCatalogueLoaded()
{
    ProgressBar1->setRange(0, 0);
    ShowCatalogueInUse();
    // The names only: the reasons are long, the database information gives them.
    FCatalogueNotesToShow.clear();
    if (!FState.Catalogue.Source.Failure.isEmpty())
        FCatalogueNotesToShow << FState.Catalogue.Source.Failure;
    if (!FState.Catalogue.Source.SkippedNames.isEmpty())
        FCatalogueNotesToShow << FState.Texts.Format(TLangText::StatusCatalogueSkipped,
                                                     {FState.Catalogue.Source.SkippedNames.join(QStringLiteral(", "))});
}

std::function<void(TCatalogueStage, int, int)> TFormMain::QueuedCatalogueProgress()
{
    // Sent from a worker, shown in the order it was sent. A game has thousands of definition
    // files: a new text for every whole percent is enough.
    return [this, shown = std::pair(-1, -1)](TCatalogueStage Stage, int Done, int Total) mutable {
        const std::pair now(int(Stage), Total > 0 ? int(qint64(Done) * 100 / Total) : 0);
        if (now == shown && Done != Total)
            return;
        shown = now;
        QMetaObject::invokeMethod(
            this, [this, Stage, Done, Total] { LoadStepCatalogueProgress(Stage, Done, Total); }, Qt::QueuedConnection);
    };
}

std::function<void(TCatalogueStage, int, int)> TFormMain::PaintedCatalogueProgress()
{
    // A game has thousands of definition files: the window is painted a few times a second.
    constexpr qint64 kRepaintMs = 50;
    auto sinceRepaint = std::make_shared<QElapsedTimer>();
    sinceRepaint->start();
    return [this, sinceRepaint](TCatalogueStage Stage, int Done, int Total) {
        if (Done < Total && sinceRepaint->elapsed() < kRepaintMs)
            return;
        sinceRepaint->restart();
        LoadStepCatalogueProgress(Stage, Done, Total);
        // The read runs on this thread: the status line is painted at once, without an event loop.
        TextFader1->repaint();
        ProgressBar1->repaint();
    };
}

void TFormMain::ReadGameAgain()
{
    // Like a profile load: the window painting its progress, the player's input held.
    BeginWork(TWork::GameRead);
    const TFocusReturn focus = DisableKeepingFocus(ComboBox1);
    StopSaveWatch();
    FLoadSteps.LoadCatalogue(PaintedCatalogueProgress());
    LoadStepCatalogueLoaded();
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    EndWork();
    EnableReturningFocus(ComboBox1, focus);

    // The loaded profile is read again with the new lists; its notes follow those of the read.
    const QStringList notes = FCatalogueNotesToShow;
    FCatalogueNotesToShow.clear();
    const auto showNotes = [this, notes] {
        const TCatalogueSource &source = FState.Catalogue.Source;
        TextFader1->AddLine(TTextFader::EscapeLine(
            FState.Texts.Format(TLangText::StatusCatalogueInUse,
                                {FState.Texts.Text(source.FromGame() ? TLangText::CaptionCatalogueGame
                                                                     : TLangText::CaptionCatalogueCompiled),
                                 source.GameVersion})));
        for (const QString &note : notes)
            TextFader1->AddLine(TTextFader::EscapeLine(note));
    };
    if (IsProfileLoaded() && !WantClose()) {
        Reload(showNotes);
        return;
    }
    if (IsProfileLoaded())
        StartSaveWatch();
    showNotes();
}

void TFormMain::ShowCatalogueInUse()
{
    ShowCatalogueSource();
    // The names are read on this thread only; the game's come first, the compiled ones fill in.
    FState.Catalogue.Names.LoadFromLines(FState.Catalogue.GameNameLines +
                                         CatalogueLines(QStringLiteral("Names"), false));
}

void TFormMain::ShowCatalogueSource()
{
    const TCatalogueSource &source = FState.Catalogue.Source;
    // The caption counts the mods the lists were read with, as the database information does.
    const QString from = !source.FromGame() ? FState.Texts.Text(TLangText::CaptionCatalogueCompiled)
                         : source.ModCount == 0
                             ? FState.Texts.Text(TLangText::CaptionCatalogueGame)
                             : FState.Texts.Format(TLangText::CaptionCatalogueMods, {source.ModCount});
    setWindowTitle(MainWindowCaption(ProgramFileVersion(), source.GameVersion, from));
}

void TFormMain::LoadStepPreparing()
{
    SetTextFader(MainText(QStringLiteral("status-preparing")), true);
    ProgressBar1->setRange(0, 0); // busy, no known end
}

void TFormMain::LoadStepProfiles(bool Searched)
{
    ComboBox1->clear();
    const QStringList captions = FLoadSteps.ProfileCaptions();
    ComboBox1->addItems(captions);
    if (!captions.isEmpty()) {
        ComboBox1->insertItem(0, MainText(QStringLiteral("label-select-a-profile")));
        ComboBox1->setCurrentIndex(0);
    }
    // Profile k is entry k + 1; the painting code reads the profile from its entry.
    const TProfileList &profiles = FState.Session.ProfileList();
    for (int k = 0; k < profiles.Count() && k + 1 < ComboBox1->count(); ++k)
        SetItemPointer(ComboBox1, k + 1, kProfileInfoRole, profiles.At(k));
    // The search forgot the profile the backups belonged to.
    RefreshBackupList();
    if (!Searched)
        return; // without a profiles folder the count keeps its text
    if (captions.isEmpty())
        Label1->setText(MainText(QStringLiteral("label-no-profile-loaded")));
    else if (captions.size() == 1)
        Label1->setText(MainText(QStringLiteral("label-profile-found")));
    else
        Label1->setText(FormatText(MainText(QStringLiteral("label-profiles-found")), {captions.size()}));
}

void TFormMain::LoadStepEnd(bool ProfilesFound)
{
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    QString status;
    if (ProfilesFound)
        status = QStringLiteral("status-profiles-and-meta-loaded");
    else if (FLoadSteps.GameDocumentsFolderExists())
        status = QStringLiteral("status-no-profiles-found");
    else
        status = QLatin1String(NoGameFolderStatusKey());
    SetTextFader(MainText(status), true);
    // What the catalogue could not read stays in the status line after the load's own word.
    for (const QString &note : std::as_const(FCatalogueNotesToShow))
        TextFader1->AddLine(TTextFader::EscapeLine(note));
    FCatalogueNotesToShow.clear();
    EndWork();
    EnableReturningFocus(ComboBox1, FLoadingFocus);
    emit LoadingFinished();
}

void TFormMain::StopUnknownDistancesLearner()
{
    FState.Session.StopUnknownDistancesThread();
}

void TFormMain::closeEvent(QCloseEvent *Event)
{
    StopUnknownDistancesLearner();
    if (IsIdle()) {
        Event->accept();
        return;
    }
    // Work under way is let end, sooner where it can: the start-up read stops early, a search at
    // its next attempt; a save being read or written and the decrypter rewriting one are not cut
    // off. The window closes once it is idle again.
    if (LoadingData())
        FLoadSteps.StopLoading();
    if (GeneratingRandomCargo())
        CancelRandomJob();
    if (!FCloseWhenIdle)
        FCloseWhenIdle = connect(this, &TFormMain::WorkEnded, Timer1, qOverload<>(&QTimer::start));
    Event->ignore();
}

void TFormMain::Timer1Timer()
{
    Timer1->stop();
    disconnect(FCloseWhenIdle);
    FCloseWhenIdle = {};
    close();
}

void TFormMain::FormDestroy()
{
    SaveSettings();
}

} // namespace kvn
