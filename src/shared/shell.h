// Starting other programs and handing documents, folders and web addresses to the system.
#pragma once

#include <QString>
#include <QStringList>

class QProcess;

namespace kvn {

enum class TShowMode { Normal, Hidden };

// - An address starting with "http://" or "https://" is opened with the system's default handler.
// - A folder, or a file that is not a program, is opened with the system's default handler
//   (Verb "open" or "explore" alike); a file that is not a program is not opened when Wait is true,
//   since a handler cannot be waited for (the result is then false).
// - A program file is started with Parameters as separate arguments (no shell quoting is involved)
//   in Folder (empty: the current folder). When Wait is true the call blocks until the program has
//   ended: for the command line and worker threads; the window starts programs with StartProgram.
// The result tells whether the system accepted the request or the program was started. Nothing
// is started when FileName is neither an address nor an existing file or folder. Opening with a
// default handler needs a QGuiApplication; without one the result is false.
bool ShellExecAndWait(const QString &Verb, const QString &FileName, const QStringList &Parameters = {},
                      const QString &Folder = {}, TShowMode ShowMode = TShowMode::Normal, bool Wait = false);

// Starts program FileName like ShellExecAndWait with Wait and returns its exit code: -1 when it
// could not be started, is not a program file, or crashed.
int ShellExecAndWaitExitCode(const QString &FileName, const QStringList &Parameters, const QString &Folder = {},
                             TShowMode ShowMode = TShowMode::Hidden);

// Starts program FileName as ShellExecAndWait does and returns at once: the caller follows Process
// through its finished and errorOccurred signals (a program that cannot be started reports
// FailedToStart there). False, with nothing started, when FileName is not a program file.
bool StartProgram(QProcess &Process, const QString &FileName, const QStringList &Parameters, const QString &Folder = {},
                  TShowMode ShowMode = TShowMode::Hidden);
// The exit code of a program that has ended: -1 when it could not be started or crashed.
int ProgramExitCode(const QProcess &Process);

} // namespace kvn
