#include "shared/shell.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace kvn;

class TestShell : public QObject {
    Q_OBJECT
private slots:
    void missingProgramStartsNothing()
    {
        QTemporaryDir dir;
        const QString missing = dir.filePath("SII_Decrypt.exe");
        QVERIFY(!ShellExecAndWait("open", missing, {dir.filePath("game.sii")}, {}, TShowMode::Hidden, true));
        QCOMPARE(ShellExecAndWaitExitCode(missing, {}), -1);
        QVERIFY(!ShellExecAndWait("open", QString(), {}, {}, TShowMode::Normal, false));
    }

    void defaultHandlerNeedsAGuiApplication()
    {
        // This test runs under a QCoreApplication: asking for the default handler must fail, not crash.
        QTemporaryDir dir;
        QVERIFY(!ShellExecAndWait("open", "https://example.invalid/help", {}, {}, TShowMode::Normal, false));
        QVERIFY(!ShellExecAndWait("explore", dir.path(), {}, {}, TShowMode::Normal, false));
        const QString document = dir.filePath("notes.txt");
        QFile file(document);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(!ShellExecAndWait("open", document, {}, {}, TShowMode::Normal, true));
        QCOMPARE(ShellExecAndWaitExitCode(document, {}), -1);
    }

#ifdef Q_OS_UNIX
    void exitCodeAndArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("exit 3") << QStringList{"-c", "exit 3"} << 3;
        QTest::newRow("argument with blanks and quotes stays one")
            << QStringList{"-c", R"(test "$1" = 'C:\x "y" z')", "sh", R"(C:\x "y" z)"} << 0;
        QTest::newRow("crash") << QStringList{"-c", "kill -SEGV $$"} << -1;
    }
    void exitCodeAndArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QCOMPARE(ShellExecAndWaitExitCode("/bin/sh", arguments), exitCode);
        QVERIFY(ShellExecAndWait("open", "/bin/sh", arguments, {}, TShowMode::Hidden, true));
    }

    void workingFolder()
    {
        QTemporaryDir dir;
        QFile marker(dir.filePath("marker"));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.close();
        QCOMPARE(ShellExecAndWaitExitCode("/bin/sh", {"-c", "test -f marker"}, dir.path()), 0);
    }

    // The window's way: the program runs while the event loop goes on, and its end is a signal.
    void startedProgramIsFollowedThroughSignals()
    {
        QProcess process;
        bool fired = false;
        QTimer::singleShot(10, this, [&fired] { fired = true; });
        QSignalSpy finished(&process, &QProcess::finished);
        QVERIFY(StartProgram(process, "/bin/sh", {"-c", "sleep 0.3; exit 4"}));
        QVERIFY(finished.wait(10000));
        QVERIFY(fired);
        QCOMPARE(ProgramExitCode(process), 4);

        QTemporaryDir dir;
        QProcess missing;
        QVERIFY(!StartProgram(missing, dir.filePath("SII_Decrypt.exe"), {}));
    }

    void startWithoutWaiting()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath("done");
        QVERIFY(
            ShellExecAndWait("open", "/bin/sh", {"-c", "echo x > \"$1\"", "sh", out}, {}, TShowMode::Normal, false));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(out).size() > 0, 10000);
    }
#endif
};

QTEST_GUILESS_MAIN(TestShell)
#include "test_shell.moc"
