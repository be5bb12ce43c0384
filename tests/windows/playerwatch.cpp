// A Qt generic plugin that scripts/test-windows loads into the real kestrovan.exe under Wine
// (QT_QPA_GENERIC_PLUGINS=kvnplayerwatch) to play a player's first minute: once the window has
// loaded, it writes the profiles the list offers, picks the first one, queues a job, takes a
// picture of the window and closes it. It knows the window only by its widgets' object names.
// Its results go to the folder named by KVN_PLAYERWATCH_OUT: "playerwatch.log" (one line per
// step) and "window.png".
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QGenericPlugin>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>

class TPlayerWatch : public QObject {
    Q_OBJECT
public:
    TPlayerWatch() : FOut(qEnvironmentVariable("KVN_PLAYERWATCH_OUT"))
    {
        FLog.setFileName(QDir(FOut).filePath(QStringLiteral("playerwatch.log")));
        FLog.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
        // The window starts loading once it has been painted first; on a quick machine that may be
        // done before the first poll, so the window is met when it is shown.
        QCoreApplication::instance()->installEventFilter(this);
        connect(&FPoll, &QTimer::timeout, this, &TPlayerWatch::Poll);
        FPoll.start(250);
        FClock.start();
    }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (!Watched->isWidgetType() || Watched->objectName() != QLatin1String("FormMain"))
            return false;
        if (Event->type() == QEvent::Show && FStep == TStep::WaitForWindow)
            WatchWindow(static_cast<QWidget *>(Watched));
        else if (Event->type() == QEvent::Paint)
            FPainted = true;
        return false;
    }

private:
    enum class TStep { WaitForWindow, WaitForLoad, WaitForProfile, WaitForJob, TakingPicture, Done };

    void Write(const QString &Line)
    {
        QString oneLine = Line;
        oneLine.replace(u'\n', QStringLiteral("\\n"));
        FLog.write(oneLine.toUtf8() + '\n');
        FLog.flush();
    }

    template <typename T> T *Find(const char *Name) const
    {
        return FForm ? FForm->findChild<T *>(QLatin1String(Name)) : nullptr;
    }

    static void Choose(QComboBox *Combo, int Index)
    {
        Combo->setCurrentIndex(Index);
        emit Combo->activated(Index);
        QCoreApplication::processEvents();
    }

    // A message box would stop the player; it is written down and answered as a player who goes
    // ahead: "Yes" where it asks, otherwise its default.
    void AnswerMessageBoxes()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (!box || !box->isVisible() || box->property("kvnAnswered").toBool())
                continue;
            box->setProperty("kvnAnswered", true);
            QAbstractButton *answer = box->button(QMessageBox::Yes);
            if (!answer)
                answer = box->defaultButton();
            Write(
                QStringLiteral("message %1 -> %2").arg(box->text(), answer ? answer->text() : QStringLiteral("close")));
            QPointer<QMessageBox> guard(box);
            QPointer<QAbstractButton> button(answer);
            QTimer::singleShot(0, box, [guard, button] {
                if (button)
                    button->click();
                else if (guard)
                    guard->accept();
            });
        }
    }

    // As a player tries: a departure branch with offers, the cargo the window preselected (the
    // first the save offers) with its first trailer, through every other city until "Add job" is
    // offered, then the next cargo. A save offers jobs to the cities that have a company in it,
    // which may be few of the map's, so every destination is tried; a slice of them per poll, so
    // that the window keeps answering. True when "Add job" is offered.
    bool FindAJob()
    {
        auto *departureCompanies = Find<QComboBox>("ComboBox7");
        auto *destinations = Find<QComboBox>("ComboBox3");
        auto *cargos = Find<QComboBox>("ComboBox8");
        auto *trailers = Find<QComboBox>("ComboBox9");
        auto *add = Find<QPushButton>("Button3");
        if (!destinations || !cargos || !trailers || !add || cargos->count() == 0 || destinations->count() == 0)
            return false;
        if (FCargoesTried == 0 && FNextDestination == 0) {
            // The window greys the branches the game gave no offers.
            for (int i = 0; departureCompanies && i < departureCompanies->count(); ++i)
                if (!departureCompanies->itemData(i, Qt::ForegroundRole).isValid()) {
                    if (i != departureCompanies->currentIndex())
                        Choose(departureCompanies, i);
                    break;
                }
            FFirstCargo = std::max(0, cargos->currentIndex());
            Write(QStringLiteral("trying %1 cargos, %2 destinations, first cargo %3")
                      .arg(cargos->count())
                      .arg(destinations->count())
                      .arg(cargos->itemText(FFirstCargo)));
        }
        if (FCargoesTried >= cargos->count())
            return false;
        const int cargo = (FFirstCargo + FCargoesTried) % cargos->count();
        if (cargos->currentIndex() != cargo || FNextDestination == 0) {
            Choose(cargos, cargo);
            if (trailers->count() > 0 && trailers->currentIndex() < 0)
                Choose(trailers, 0);
        }
        constexpr int kDestinationsPerPoll = 40;
        const int last = std::min(destinations->count(), FNextDestination + kDestinationsPerPoll);
        const auto *departures = Find<QComboBox>("ComboBox6");
        for (; FNextDestination < last; ++FNextDestination) {
            // A job to the city it starts in is one the game never offers.
            if (departures && destinations->itemText(FNextDestination) == departures->currentText())
                continue;
            Choose(destinations, FNextDestination);
            if (trailers->currentIndex() < 0 && trailers->count() > 0)
                Choose(trailers, 0);
            if (add->isEnabled()) {
                Write(QStringLiteral("job %1, %2, %3")
                          .arg(destinations->currentText(), cargos->currentText(), trailers->currentText()));
                return true;
            }
        }
        if (FNextDestination >= destinations->count()) {
            FNextDestination = 0;
            ++FCargoesTried;
            if (FCargoesTried == cargos->count())
                Write(QStringLiteral("no cargo and destination made \"Add job\" available"));
        }
        return false;
    }

    int QueuedJobs() const
    {
        const auto *jobs = Find<QAbstractItemView>("VST");
        return jobs && jobs->model() ? jobs->model()->rowCount() : 0;
    }

    void Finish(const QString &Why)
    {
        FStep = TStep::Done;
        Write(QStringLiteral("end %1").arg(Why));
        if (FForm)
            QTimer::singleShot(0, FForm, [form = FForm] { form->close(); });
        else
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        // A window that stays open after being closed is written down (the test then fails on
        // the time it takes); its last message boxes are answered meanwhile.
        QTimer::singleShot(20000, this, [this] { Write(QStringLiteral("still open 20 s after closing")); });
    }

    void JobQueued()
    {
        Write(QStringLiteral("queued %1").arg(QueuedJobs()));
        // The list and the status line settle before the picture is taken.
        QTimer::singleShot(1500, this, &TPlayerWatch::TakePicture);
        FStep = TStep::TakingPicture;
    }

    // While the window loads: the profile list's first entry (it tells the loading step) and
    // whether the window has been painted, whenever they change.
    void WriteWhatItWaitsFor()
    {
        const auto *profiles = Find<QComboBox>("ComboBox1");
        const QString now = QStringLiteral("waiting: profile list \"%1\", %2 entries, %3")
                                .arg(profiles && profiles->count() > 0 ? profiles->itemText(0) : QString())
                                .arg(profiles ? profiles->count() : -1)
                                .arg(FPainted ? QStringLiteral("painted") : QStringLiteral("not painted yet"));
        if (now != FLastWaiting)
            Write(now);
        FLastWaiting = now;
    }

    void WatchWindow(QWidget *Window)
    {
        if (FStep != TStep::WaitForWindow)
            return;
        FForm = Window;
        Write(QStringLiteral("shown %1").arg(Window->windowTitle()));
        connect(Window, SIGNAL(LoadingFinished()), this, SLOT(MainWindowLoaded()));
        FStep = TStep::WaitForLoad;
    }

    void Poll()
    {
        AnswerMessageBoxes();
        if (FClock.elapsed() > 150000 && FStep != TStep::Done && FStep != TStep::TakingPicture) {
            // The window as it stands, to see what it waits for.
            Write(QStringLiteral("timeout"));
            FStep = TStep::TakingPicture;
            TakePicture();
            return;
        }
        switch (FStep) {
        case TStep::WaitForWindow:
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (widget->isVisible() && widget->objectName() == QLatin1String("FormMain"))
                    WatchWindow(widget);
            break;
        case TStep::WaitForLoad:
            WriteWhatItWaitsFor();
            break;
        case TStep::WaitForProfile:
            if (QueuedJobs() > 0) {
                JobQueued();
            } else if (FindAJob()) {
                // Clicked from an event of its own: a question it asks runs a loop of its own, in
                // which this poll answers it (a timer's handler is not run again while it runs).
                FStep = TStep::WaitForJob;
                FClickReturned = false;
                QTimer::singleShot(0, this, [this] {
                    if (auto *add = Find<QPushButton>("Button3"))
                        add->click();
                    FClickReturned = true;
                });
            }
            break;
        case TStep::WaitForJob:
            if (QueuedJobs() > 0) {
                JobQueued();
            } else if (FClickReturned) {
                Write(QStringLiteral("not queued"));
                ++FNextDestination;
                FStep = TStep::WaitForProfile;
            }
            break;
        case TStep::TakingPicture:
        case TStep::Done:
            break;
        }
    }

private slots:
    void MainWindowLoaded()
    {
        if (FStep != TStep::WaitForLoad)
            return;
        auto *profiles = Find<QComboBox>("ComboBox1");
        QStringList names;
        for (int i = 0; profiles && i < profiles->count(); ++i)
            names << profiles->itemText(i);
        Write(QStringLiteral("profiles %1: %2").arg(names.size()).arg(names.join(QStringLiteral(" | "))));
        if (!profiles || profiles->count() < 2) {
            Finish(QStringLiteral("no profile to load"));
            return;
        }
        // Entry 0 stands for "no profile"; the first profile follows.
        Choose(profiles, 1);
        Write(QStringLiteral("picked %1").arg(profiles->currentText()));
        FStep = TStep::WaitForProfile;
    }

    void TakePicture()
    {
        QPixmap picture;
        if (QScreen *screen = FForm ? FForm->screen() : nullptr) {
            // The window as the screen shows it, without the frame (on Xvfb no one draws it).
            const QRect inside = FForm->geometry();
            picture = screen->grabWindow(0, inside.x(), inside.y(), inside.width(), inside.height());
        }
        const QString path = QDir(FOut).filePath(QStringLiteral("window.png"));
        Write(QStringLiteral("picture %1")
                  .arg(!picture.isNull() && picture.save(path) ? QStringLiteral("saved") : QStringLiteral("failed")));
        Finish(QStringLiteral("done"));
    }

private:
    QString FOut;
    QFile FLog;
    QTimer FPoll;
    QElapsedTimer FClock;
    TStep FStep = TStep::WaitForWindow;
    int FFirstCargo = 0;
    int FCargoesTried = 0;
    int FNextDestination = 0;
    bool FClickReturned = false;
    bool FPainted = false;
    QString FLastWaiting;
    QPointer<QWidget> FForm;
};

class TPlayerWatchPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "playerwatch.json")
public:
    QObject *create(const QString &, const QString &) override { return new TPlayerWatch; }
};

#include "playerwatch.moc"
