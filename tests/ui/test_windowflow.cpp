// What a player meets in the real window on a generated game folder: a damaged save mended from
// its backups, the profile list stepped through by keyboard, the outcome of "Save all jobs" that
// stays readable, and a window that sleeps while nothing happens.
#include "app/loadsequence.h"
#include "common/englishwindow.h"
#include "common/generatedgame.h"
#include "common/processortime.h"
#include "common/windowwait.h"
#include "savegame/backup.h"
#include "savegame/unknowndistances.h"
#include "ui/clickimage.h"
#include "ui/formmain.h"
#include "ui/itemroles.h"
#include "ui/programstate.h"
#include "ui/textfade.h"

#include <QAbstractAnimation>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace kvn;
using kvntest::ProcessorSeconds;

namespace {

QByteArray FileBytes(const QString &Path)
{
    QFile file(Path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteBytes(const QString &Path, const QByteArray &Bytes)
{
    QFile file(Path);
    return file.open(QIODevice::WriteOnly) && file.write(Bytes) == Bytes.size();
}

struct TPlayer {
    explicit TPlayer(const QString &ProgramFolder) : Steps(State)
    {
        Form = kvntest::MakeEnglishWindow(State, Steps, ProgramFolder);
        Form->SetMessageDialogue(
            [this](const QString &Msg, const QString &Caption, TMsgDlgType, TMsgDlgButtons, TMsgDlgBtn) {
                Questions << Msg;
                Captions << Caption;
                return Answer;
            });
        Form->SetUrlOpener([](const QUrl &) {});
    }

    bool Start()
    {
        QSignalSpy finished(Form.get(), &TFormMain::LoadingFinished);
        Form->show();
        return finished.wait(30000);
    }

    bool Pick(QComboBox *Box, int Index)
    {
        if (!Box->isEnabled() || Index < 0 || Index >= Box->count())
            return false;
        Box->setCurrentIndex(Index);
        emit Box->activated(Index);
        // A pick may start a profile load, a restore or a reload; it ends in the event loop.
        return kvntest::WaitUntilIdle(*Form);
    }
    bool PickProfile(int Entry) { return Pick(Form->ComboBox1, Entry) && State.Session.IsProfileLoaded(); }

    // Queues a job with the first cargo the save offers.
    bool AddJob()
    {
        TFormMain &f = *Form;
        for (int i = 0; i < f.ComboBox8->count(); ++i)
            if (const auto *cargo = ItemPointer<TCargoInfo>(f.ComboBox8, i, kCargoInfoRole))
                if (cargo->SavegameCompatibleCargo()) {
                    Pick(f.ComboBox8, i);
                    break;
                }
        const int before = State.JobList.Count();
        Answer = mrYes; // a country-bound trailer may be asked about
        QTest::mouseClick(f.Button3, Qt::LeftButton);
        return State.JobList.Count() == before + 1;
    }

    QString Status() const { return Form->TextFader1->Lines().value(Form->TextFader1->Lines().size() - 1); }

    TProgramState State;
    TLoadSequence Steps;
    std::unique_ptr<TFormMain> Form;
    QStringList Questions;
    QStringList Captions;
    int Answer = mrYes;
};

// The processor time of Milliseconds of the event loop left to itself, and what was still ticking.
struct TIdle {
    double Seconds = 0;
    QStringList Ticking;
};
// Counts the timer events of the event loop by their receivers.
class TTimerEvents : public QObject {
public:
    TTimerEvents() { QCoreApplication::instance()->installEventFilter(this); }
    ~TTimerEvents() override { QCoreApplication::instance()->removeEventFilter(this); }
    QMap<QString, int> Counts;
    QObject *Ignored = nullptr;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Event->type() == QEvent::Timer && Watched != Ignored)
            ++Counts[QStringLiteral("%1 %2").arg(Watched->metaObject()->className(), Watched->objectName())];
        return false;
    }
};

TIdle IdleFor(int Milliseconds)
{
    TIdle idle;
    TTimerEvents events;
    QEventLoop loop;
    QTimer end;
    events.Ignored = &end;
    end.setSingleShot(true);
    QObject::connect(&end, &QTimer::timeout, &loop, &QEventLoop::quit);
    const double before = ProcessorSeconds();
    end.start(Milliseconds);
    loop.exec();
    idle.Seconds = ProcessorSeconds() - before;
    for (auto it = events.Counts.cbegin(); it != events.Counts.cend(); ++it)
        // Qt's pixmap cache trims itself once after pictures were drawn and then stops its timer.
        if (!it.key().startsWith(QLatin1String("QPMCache ")))
            idle.Ticking << QStringLiteral("%1: %2 ticks").arg(it.key()).arg(it.value());
    return idle;
}

} // namespace

class TestWindowFlow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void damagedSaveIsRestoredFromItsBackups();
    void closedProfileListStepsWithoutLoading();
    void saveAllJobsOutcomeStaysReadable();
    void busyWindowRefusesOtherWork();
    void idleWindowSleeps();

private:
    QTemporaryDir FHome;
    QTemporaryDir FProgramFolder;
    QString FGameFolder;
};

void TestWindowFlow::initTestCase()
{
    QVERIFY(FHome.isValid() && FProgramFolder.isValid());
    FGameFolder = kvntest::UseHomeFolder(FHome.path());
}

void TestWindowFlow::init()
{
    kvntest::WriteGeneratedGameFolder(FGameFolder, FProgramFolder.path(), 2);
}

// A crash cut the quick-save off: the load refuses it, but its backups stay on offer, the restore
// asks the same question with the same checks, and then the profile loads.
void TestWindowFlow::damagedSaveIsRestoredFromItsBackups()
{
    TPlayer player(FProgramFolder.path() + "/");
    TFormMain &form = *player.Form;
    QVERIFY(player.Start());
    const TProfileInfo *second = player.State.Session.ProfileList().At(1);
    const QString game = second->GameFilePath();
    const QByteArray whole = FileBytes(game);
    QVERIFY(BackupSaveFile(*second, game, QDateTime(QDate(2026, 5, 1), QTime(10, 0))).Ok);
    QVERIFY(WriteBytes(game, whole.left(whole.size() / 2)));

    QVERIFY(!player.PickProfile(2));
    QVERIFY2(player.Status().contains("is incomplete or damaged"), qPrintable(player.Status()));
    QVERIFY(form.ComboBox11->isEnabled());
    QCOMPARE(form.ComboBox11->count(), 3);
    QCOMPARE(form.ComboBox11->itemText(1), QString("2026-05-01 10-00-00.bak"));

    // "Reload profile" tries the same profile again and keeps its backups on offer.
    QTest::mouseClick(form.Image10, Qt::LeftButton);
    QVERIFY(kvntest::WaitUntilIdle(form));
    QVERIFY(!player.State.Session.IsProfileLoaded());
    QCOMPARE(form.ComboBox1->currentIndex(), 2);
    QVERIFY(form.ComboBox11->isEnabled());
    QCOMPARE(form.ComboBox11->count(), 3);

    // Declined: nothing changes.
    player.Answer = mrNo;
    QVERIFY(player.Pick(form.ComboBox11, 1));
    QCOMPARE(player.Questions.size(), 1);
    QCOMPARE(player.Captions.last(), QString("Confirmation"));
    QCOMPARE(FileBytes(game), whole.left(whole.size() / 2));

    // Restored: the whole save is back and loads; the backup is used up.
    player.Answer = mrYes;
    QVERIFY(player.Pick(form.ComboBox11, 1));
    QCOMPARE(player.Questions.size(), 2);
    QCOMPARE(player.Questions.last(), RestoreConfirmationText("2026-05-01 10-00-00.bak"));
    QCOMPARE(FileBytes(game), whole);
    QVERIFY(player.State.Session.IsProfileLoaded());
    QCOMPARE(player.State.Session.CurrentProfile(), second);
    QVERIFY(form.ComboBox8->count() > 0);
    QCOMPARE(form.ComboBox11->count(), 2);
    QCOMPARE(form.ComboBox11->currentIndex(), 0);

    // A write-protected save is refused before the question, as for a loaded profile.
    QVERIFY(BackupSaveFile(*second, game, QDateTime(QDate(2026, 5, 2), QTime(10, 0))).Ok);
    QVERIFY(WriteBytes(game, whole.left(100)));
    QTest::mouseClick(form.Image10, Qt::LeftButton);
    QVERIFY(kvntest::WaitUntilIdle(form));
    QVERIFY(!player.State.Session.IsProfileLoaded());
    QVERIFY(QFile::setPermissions(game, QFileDevice::ReadOwner));
    QVERIFY(player.Pick(form.ComboBox11, 1));
    QFile::setPermissions(game, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QCOMPARE(player.Questions.size(), 2);
    QVERIFY2(player.Status().contains("read-only"), qPrintable(player.Status()));
    QCOMPARE(FileBytes(game), whole.left(100));

    // Another profile loaded: the list is its own again.
    QVERIFY(player.PickProfile(1));
    QCOMPARE(form.ComboBox11->count(), 2);
}

// Arrow keys, Home and the wheel on the closed profile list move its entry but load nothing until
// the player settles there or presses Enter; "Select a profile" never lets queued jobs go.
void TestWindowFlow::closedProfileListStepsWithoutLoading()
{
    TPlayer player(FProgramFolder.path() + "/");
    TFormMain &form = *player.Form;
    QVERIFY(player.Start());
    QVERIFY(player.PickProfile(1));
    QVERIFY(player.AddJob());
    player.Questions.clear(); // the job's own trailer question, if any
    QComboBox *list = form.ComboBox1;
    list->setFocus();

    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->currentIndex(), 2);
    QVERIFY(form.ProfileStepPending());
    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Home);
    QCOMPARE(list->currentIndex(), 0);
    QVERIFY(player.Questions.isEmpty());
    QCOMPARE(player.State.Session.CurrentProfileComboIndex(), 1);

    // Settled on "Select a profile": no question, the profile and its job stay.
    QTRY_VERIFY_WITH_TIMEOUT(!form.ProfileStepPending(), 5000);
    QVERIFY(player.Questions.isEmpty());
    QVERIFY(player.State.Session.IsProfileLoaded());
    QCOMPARE(list->currentIndex(), 1);
    QCOMPARE(player.State.JobList.Count(), 1);
    QVERIFY(form.ComboBox8->count() > 0);

    // Picked with the mouse too, the placeholder changes nothing.
    QVERIFY(player.Pick(list, 0));
    QVERIFY(player.Questions.isEmpty());
    QCOMPARE(list->currentIndex(), 1);
    QCOMPARE(player.State.JobList.Count(), 1);

    // Enter settles at once: one question for the other profile; No keeps everything.
    player.Answer = mrNo;
    QTest::keyClick(list, Qt::Key_End);
    QCOMPARE(list->currentIndex(), 2);
    QTest::keyClick(list, Qt::Key_Return);
    QVERIFY(!form.ProfileStepPending());
    QCOMPARE(player.Questions.size(), 1);
    QCOMPARE(list->currentIndex(), 1);
    QCOMPARE(player.State.Session.CurrentProfileComboIndex(), 1);
    QCOMPARE(player.State.JobList.Count(), 1);

    // Stepping away and back loads nothing.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Up);
    QTRY_VERIFY_WITH_TIMEOUT(!form.ProfileStepPending(), 5000);
    QCOMPARE(player.Questions.size(), 1);

    // Without jobs, settling on another profile loads it.
    QTest::mouseClick(form.Button2, Qt::LeftButton); // "Delete all"
    QCOMPARE(player.State.JobList.Count(), 0);
    QTest::keyClick(list, Qt::Key_Down);
    QVERIFY(player.State.Session.CurrentProfileComboIndex() == 1);
    QTRY_COMPARE_WITH_TIMEOUT(player.State.Session.CurrentProfileComboIndex(), 2, 5000);
    QCOMPARE(player.Questions.size(), 1);
}

// The outcome of "Save all jobs" is the line that stays after the reload that follows it, and it
// can be read in full.
void TestWindowFlow::saveAllJobsOutcomeStaysReadable()
{
    TPlayer player(FProgramFolder.path() + "/");
    TFormMain &form = *player.Form;
    QVERIFY(player.Start());
    QVERIFY(player.PickProfile(1));
    QVERIFY(player.AddJob());
    QTest::mouseClick(form.Button5, Qt::LeftButton);
    QVERIFY(kvntest::WaitUntilIdle(form));
    QCOMPARE(player.State.JobList.Count(), 0);
    // Long enough for the blink, the learner of the reloaded save and the save watch.
    QTest::qWait(3000);
    const QString shown = form.TextFader1->CurText();
    QVERIFY2(shown.startsWith("1 of 1 job saved successfully."), qPrintable(shown));
    QVERIFY2(shown.contains("Don't forget to reload your profile"), qPrintable(shown));
    // Readable in full: by the mouse and by a screen reader.
    const QString full = QString(shown).replace("\r\n", "\n");
    QCOMPARE(form.TextFader1->toolTip(), full);
    QAccessibleInterface *status = QAccessible::queryAccessibleInterface(form.TextFader1);
    QVERIFY(status);
    QCOMPARE(status->text(QAccessible::Name), full);
}

// While the decrypter turns a save into text, and while a random search runs, the window answers;
// what would change the save or the lists under that work is refused: another load, a restore,
// "Save all jobs", a search. Only the work under way ends, once.
void TestWindowFlow::busyWindowRefusesOtherWork()
{
#ifdef Q_OS_UNIX
    // A decrypter that takes a second over a quick-save: it says when it has started on one, then
    // runs ours. (The profile search and the learner run it on other files.)
    QTemporaryDir programFolder;
    const QString decrypter = programFolder.filePath("SII_Decrypt.exe");
    const QString started = programFolder.filePath("decrypter-started");
    QVERIFY(WriteBytes(decrypter, QStringLiteral("#!/bin/sh\ncase \"$1\" in */save/quicksave/game.sii) touch '%1'; "
                                                 "sleep 1;; esac\nexec '%2' \"$@\"\n")
                                      .arg(started, KVN_BIN_DIR "/SII_Decrypt.exe")
                                      .toUtf8()));
    QVERIFY(QFile::setPermissions(decrypter, QFile::permissions(decrypter) | QFileDevice::ExeOwner));
    QVERIFY(kvntest::WriteEncryptedGameFolder(FGameFolder));

    TPlayer player(programFolder.path() + "/");
    TFormMain &form = *player.Form;
    QVERIFY(player.Start());
    const TProfileInfo *first = player.State.Session.ProfileList().At(0);
    const QString game = first->GameFilePath();
    const QByteArray encrypted = FileBytes(game);
    QVERIFY(player.PickProfile(1));
    QVERIFY(player.AddJob());
    QVERIFY(QFile::remove(started));
    // The game quick-saves (in its own form); the player reloads, and the decrypter runs again.
    QVERIFY(WriteBytes(game, encrypted));
    QSignalSpy loads(&form, &TFormMain::ProfileLoadFinished);
    QTest::mouseClick(form.Image10, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(started), 10000);
    QVERIFY(form.ProfileLoadRunning());
    const int questions = player.Questions.size();
    const QStringList backups = ListBackups(*first);
    QTest::mouseClick(form.Button5, Qt::LeftButton); // "Save all jobs"
    form.Reload();
    QVERIFY(form.ComboBox11->count() > 2);
    form.ComboBox11->setCurrentIndex(1); // restoring the backup of the first load
    emit form.ComboBox11->activated(1);
    form.Button8->setEnabled(true);
    QTest::mouseClick(form.Button8, Qt::LeftButton); // "Create random job"
    QVERIFY(!form.GeneratingRandomCargo());
    QVERIFY(kvntest::WaitUntilIdle(form));
    QCOMPARE(loads.size(), 1);
    QVERIFY(player.State.Session.IsProfileLoaded());
    QCOMPARE(player.State.JobList.Count(), 1);
    QCOMPARE(player.Questions.size(), questions);
    QCOMPARE(ListBackups(*first).size(), backups.size());

    // A search draws from the loaded save: "Save all jobs" waits for its end.
    form.CheckBox2->setChecked(true);
    form.Edit2->setText("9999999"); // no cargo weighs that much: the search goes on until cancelled
    QTest::mouseClick(form.Button8, Qt::LeftButton);
    QVERIFY(form.GeneratingRandomCargo());
    QTest::qWait(100);
    QTest::mouseClick(form.Button5, Qt::LeftButton);
    QTest::mouseClick(form.Image10, Qt::LeftButton);
    QVERIFY(form.GeneratingRandomCargo());
    QTest::mouseClick(form.Button8, Qt::LeftButton); // "Cancel"
    QVERIFY(kvntest::WaitUntilIdle(form));
    QCOMPARE(loads.size(), 1);
    QCOMPARE(player.State.JobList.Count(), 1);
    QCOMPARE(ListBackups(*first).size(), backups.size());
    // Idle again, the save goes through.
    QTest::mouseClick(form.Button5, Qt::LeftButton);
    QVERIFY(kvntest::WaitUntilIdle(form));
    QCOMPARE(player.State.JobList.Count(), 0);
#else
    QSKIP("the slow decrypter is a shell script");
#endif
}

// Beside the game, on a laptop or a Steam Deck, a window that waits for the player must not spend
// the battery: no timer running, no thread waking, after start-up, a profile load and a search.
void TestWindowFlow::idleWindowSleeps()
{
    if (ProcessorSeconds() < 0)
        QSKIP("no processor time of the process on this platform");
    TPlayer player(FProgramFolder.path() + "/");
    TFormMain &form = *player.Form;
    constexpr int kIdleMs = 6000;
    constexpr double kBoundSeconds = 0.030;
    const auto measure = [&form, &player](const char *After) {
        // The status line's blink and the learner's run belong to the work, not to the idle window.
        // The learner reports when it ends, which starts the status line again: on a busy machine
        // that can come long after the load.
        const auto learnerDone = [&player] {
            const TDistanceLearner *learner = player.State.Session.UnknownDistancesThread();
            return learner == nullptr || learner->isFinished();
        };
        QTRY_VERIFY_WITH_TIMEOUT(learnerDone(), 120000);
        QTest::qWait(50); // its report, posted as it ended
        QTRY_VERIFY_WITH_TIMEOUT(!form.TextFader1->Active(), 10000);
        IdleFor(300);
        const TIdle idle = IdleFor(kIdleMs);
        qInfo("%s: %.3f s of processor time in %d ms idle", After, idle.Seconds, kIdleMs);
        QStringList running;
        for (const QAbstractAnimation *animation : form.findChildren<QAbstractAnimation *>())
            if (animation->state() == QAbstractAnimation::Running)
                running << QStringLiteral("%1 of %2")
                               .arg(animation->metaObject()->className(), animation->parent()->objectName());
        QVERIFY2(idle.Ticking.isEmpty(), qPrintable(idle.Ticking.join(", ") + "; " + running.join(", ")));
        QVERIFY2(idle.Seconds <= kBoundSeconds, qPrintable(QString::number(idle.Seconds)));
    };
    QVERIFY(player.Start());
    measure("after start-up");
    QVERIFY(player.PickProfile(1));
    measure("after a profile load");
    QTest::mouseClick(form.Button8, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!form.GeneratingRandomCargo(), 120000);
    measure("after a random search");
}

QTEST_MAIN(TestWindowFlow)
#include "test_windowflow.moc"
