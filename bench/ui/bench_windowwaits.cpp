// How long the window's thread goes without getting back to its event loop while a player loads
// the real 2025 save (encrypted, ProMods, 339,580 lines once decoded) and saves a job into it. A
// watchdog timer ticks every 2 ms on the window's thread; the longest gap between two ticks is
// the longest step the window could not answer in (painting, input, the close button). Needs
// ../shared/realsaves; prints a line and ends without it. Asserts nothing.
#include "app/loadsequence.h"
#include "savegen.h"
#include "ui/clickimage.h"
#include "ui/formmain.h"
#include "ui/itemroles.h"
#include "ui/programstate.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace kvn;

namespace {

const QString kRealSaves = QStringLiteral(KVN_SHARED_DIR "/realsaves/encrypted-2025");

bool CopyWritable(const QString &From, const QString &To)
{
    QDir().mkpath(QFileInfo(To).path());
    QFile::remove(To);
    if (!QFile::copy(From, To))
        return false;
    return QFile::setPermissions(To, QFile::permissions(To) | QFileDevice::WriteOwner);
}

// The longest gap between two ticks of a 2 ms timer on this thread.
class TLoopWatch {
public:
    TLoopWatch()
    {
        FTick.setTimerType(Qt::PreciseTimer);
        FTick.setInterval(2);
        QObject::connect(&FTick, &QTimer::timeout, [this] { Note(); });
    }
    void Start()
    {
        FLongestNs = 0;
        FSince.start();
        FTick.start();
    }
    // Milliseconds.
    double Stop()
    {
        Note();
        FTick.stop();
        return double(FLongestNs) / 1e6;
    }

private:
    void Note()
    {
        FLongestNs = std::max(FLongestNs, FSince.nsecsElapsed());
        FSince.restart();
    }
    QTimer FTick;
    QElapsedTimer FSince;
    qint64 FLongestNs = 0;
};

// Runs the event loop until Done says so; false after TimeoutMs.
bool WaitFor(const std::function<bool()> &Done, int TimeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!Done()) {
        if (clock.elapsed() > TimeoutMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

struct TStep {
    double LongestMs = 0;
    double TotalMs = 0;
    bool Ok = false;
};

// Posts Action to the event loop and waits until Done, watching the loop meanwhile.
TStep Watch(const std::function<void()> &Action, const std::function<bool()> &Done, int TimeoutMs)
{
    TLoopWatch watch;
    TStep step;
    bool acted = false;
    QElapsedTimer clock;
    clock.start();
    watch.Start();
    QTimer::singleShot(0, [&] {
        Action();
        acted = true;
    });
    step.Ok = WaitFor([&] { return acted && Done(); }, TimeoutMs);
    step.LongestMs = watch.Stop();
    step.TotalMs = double(clock.nsecsElapsed()) / 1e6;
    return step;
}

void Print(const char *What, const TStep &Step)
{
    std::printf("%-34s longest main-thread step %7.1f ms   whole %8.1f ms%s\n", What, Step.LongestMs, Step.TotalMs,
                Step.Ok ? "" : "   (DID NOT END)");
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!QFile::exists(kRealSaves + "/save/1/game.sii")) {
        std::printf("skipped: the real saves are not available here\n");
        return 0;
    }
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("home"));
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_DATA_HOME", (home + "/.local/share").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + "/.config").toUtf8());
    qputenv("XDG_DOCUMENTS_DIR", (home + "/Documents").toUtf8());
    const QString program = dir.filePath(QStringLiteral("program")) + u'/';
    const QString profile = home + "/.local/share/Euro Truck Simulator 2/profiles/" +
                            savegen::ProfileFolderName(QStringLiteral("My Profile"));
    if (!CopyWritable(QStringLiteral(KVN_BIN_DIR "/SII_Decrypt.exe"), program + "SII_Decrypt.exe") ||
        !QFile::setPermissions(program + "SII_Decrypt.exe",
                               QFile::permissions(program + "SII_Decrypt.exe") | QFileDevice::ExeOwner) ||
        !CopyWritable(QStringLiteral(KVN_SOURCE_DIR "/languages/en.lang"), program + "languages/en.lang") ||
        !CopyWritable(kRealSaves + "/profile.sii", profile + "/profile.sii") ||
        !CopyWritable(kRealSaves + "/save/1/game.sii", profile + "/save/quicksave/game.sii") ||
        !CopyWritable(kRealSaves + "/save/1/info.sii", profile + "/save/quicksave/info.sii")) {
        std::printf("could not lay out the game folder\n");
        return 1;
    }

    TProgramState state;
    state.ProgramFolder = program;
    state.UserFilesFolder = program;
    state.LanguageCode = QStringLiteral("en");
    state.Texts.LoadMessageTexts(program, state.LanguageCode);
    TLoadSequence steps(state);
    TFormMain form(state, steps);
    state.Texts.LoadInterfaceTexts(program, state.LanguageCode);
    form.ApplyInterfaceTexts();
    form.SetMessageDialogue(
        [](const QString &, const QString &, TMsgDlgType, TMsgDlgButtons, TMsgDlgBtn) { return int(mrYes); });
    form.SetUrlOpener([](const QUrl &) {});

    bool started = false;
    QObject::connect(&form, &TFormMain::LoadingFinished, [&started] { started = true; });
    Print("start-up (profile list)", Watch([&] { form.show(); }, [&] { return started; }, 60000));
    if (form.ComboBox1->count() < 2) {
        std::printf("the profile was not listed\n");
        return 1;
    }

    int loads = 0;
    QObject::connect(&form, &TFormMain::ProfileLoadFinished, [&loads](bool) { ++loads; });
    const auto idle = [&form] { return form.IsIdle(); };
    Print("profile load (decrypter runs)", Watch(
                                               [&] {
                                                   form.ComboBox1->setCurrentIndex(1);
                                                   emit form.ComboBox1->activated(1);
                                               },
                                               [&] { return loads == 1 && idle(); }, 120000));
    if (!state.Session.IsProfileLoaded()) {
        std::printf("the profile did not load\n");
        return 1;
    }
    Print("profile load again (text save)",
          Watch([&] { emit form.Image10->clicked(); }, [&] { return loads == 2 && idle(); }, 120000));

    // A job with the first cargo the save offers, from the city the player was last in.
    for (int i = 0; i < form.ComboBox8->count(); ++i)
        if (const auto *cargo = ItemPointer<TCargoInfo>(form.ComboBox8, i, kCargoInfoRole))
            if (cargo->SavegameCompatibleCargo()) {
                form.ComboBox8->setCurrentIndex(i);
                emit form.ComboBox8->activated(i);
                break;
            }
    form.Button3->click();
    if (state.JobList.Count() != 1) {
        std::printf("no job could be queued\n");
        return 1;
    }
    Print("save all jobs (and the reload)",
          Watch([&] { form.Button5->click(); }, [&] { return loads == 3 && idle(); }, 120000));
    std::printf("jobs left queued: %d\n", state.JobList.Count());
    return 0;
}
