// Queued jobs across profile loads, and "Save all jobs" on a quick-save that may have changed on
// disk since it was loaded. A queued job holds its own values; after every load it is checked
// against the save now loaded, and a job that save cannot take stays queued with the reason and
// is not written. Before writing, game.sii must still be the file that was loaded; when the game
// has quick-saved meanwhile, the save is read again and the jobs go into the newer one.
#pragma once

#include "jobs/jobwriter.h"
#include "lang/languages.h"
#include "savegame/gamesavelines.h"
#include "savegame/profiles.h"
#include "savegame/savefingerprint.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace kvn {

class IJobHistoryWindow;
class TProfileSession;
struct TProfileLoadContext;
struct TCatalogue;

// Marks each queued job with the reason the loaded save cannot take it (the job belongs to another
// profile; a city, a company branch, the cargo or its trailer is missing; no offer to take over)
// and clears the mark of every job it can take. Returns how many jobs are marked. Without a
// loaded profile every mark goes: it spoke of a save that is no longer loaded.
int CheckQueuedJobs(TJobList &List, const TProfileSession &Session, const TCatalogue &Catalogue,
                    const TLanguageTexts &Texts);

struct TQueuedJobsContext {
    TProfileSession *Session = nullptr;
    TProfileLoadContext *Load = nullptr; // to read the quick-save again when it changed
    const TLanguageTexts *Texts = nullptr;
    QString HistoryFolder;   // where job-history.ini lives; empty: no history
    QString EstimatesFolder; // where the writer remembers offers written with an estimated distance
    std::function<void(int Done, int Total, const QString &Status)> Progress;
};

struct TQueuedJobOutcome {
    QString ID;
    bool Written = false;
    QString Reason; // why not
};

struct TQueuedJobsResult {
    int Jobs = 0;              // queued at the start
    int Written = 0;           // now in game.sii
    int Kept = 0;              // still queued, each with its reason
    bool Reloaded = false;     // game.sii had changed on disk and was read again first
    bool ReloadFailed = false; // ... and could not be read; nothing was written
    QString BackupPath;
    QString Error;
    bool SaveRefused = false;                // the save itself cannot take jobs (read-only, damaged): nothing tried
    QString HistoryError;                    // the jobs are in game.sii, but job-history.ini could not be updated
    QString OriginalBackup;                  // the reread save as the game wrote it, when that load converted it
    std::vector<TQueuedJobOutcome> Outcomes; // one per job queued at the start, in list order
    QString StatusText;                      // for the status line
};

// "Save all jobs": the quick-save is read again first when it changed on disk, every job is
// checked against the save, the jobs nothing stands in the way of are written, and those leave
// the list; the others stay, marked with their reason. The history is read again when given.
// The window and its views follow through Window. Reloading the profile afterwards is left to the
// caller.
TQueuedJobsResult SaveQueuedJobs(TJobList &List, const TQueuedJobsContext &Context, IJobListWindow *Window = nullptr,
                                 TJobList *History = nullptr, IJobHistoryWindow *HistoryWindow = nullptr);

// "Save all jobs" in steps, for a caller that writes on a worker (the window), with the same
// outcome as SaveQueuedJobs. The caller reads the save again first when the loaded one changed on
// disk (QuickSaveChangedSinceLoad, any thread), and again whenever a write finds it changed.
// BeginJobsWrite (main thread) checks the queued jobs against the loaded save and hands the write
// everything it needs by value; WriteQueuedJobs writes on any thread; EndSaveQueuedJobs (main
// thread) takes the outcome over into the list, the history and the window.
bool QuickSaveChangedSinceLoad(const QString &Game, const TSaveFingerprint &Loaded);
// A game that keeps quick-saving while we write is met this many times before we give up.
inline constexpr int kQueuedJobsSaveAttempts = 3;

struct TQueuedJobsWrite {
    std::vector<std::unique_ptr<TJobListDataSummary>> Jobs; // copies of the jobs to write
    TGameSaveLines Lines;
    TProfileInfo Profile;
    std::int32_t GameTime = 0;
    std::shared_ptr<const TDistanceTable> Distances;
    QString HistoryFolder;
    QString EstimatesFolder;
    TLanguageTexts Texts;
    TSaveFingerprint Loaded; // the save as it was read: a newer quick-save is not written over
    // Called on the writing thread.
    std::function<void(int Done, int Total, const QString &Status)> Progress;
    // What the write did.
    TSaveJobsResult Saved;
    TSaveFingerprint Written; // game.sii as written, when it was
};

// The jobs nothing stands in the way of, in list order, go into Attempted (the list's own) and,
// as copies, into the write; none: no write is needed.
TQueuedJobsWrite BeginJobsWrite(TJobList &List, const TQueuedJobsContext &Context,
                                std::vector<TJobListDataSummary *> &Attempted);
void WriteQueuedJobs(TQueuedJobsWrite &Write);

// Result: how the save went so far (Jobs, and Reloaded, ReloadFailed, Error and OriginalBackup as
// the reading again found them). Write: the last write that ran (its lines become the session's
// when the file was written); none when nothing was written.
TQueuedJobsResult EndSaveQueuedJobs(TJobList &List, const TQueuedJobsContext &Context, TQueuedJobsResult Result,
                                    TQueuedJobsWrite *Write, const std::vector<TJobListDataSummary *> &Attempted,
                                    IJobListWindow *Window = nullptr, TJobList *History = nullptr,
                                    IJobHistoryWindow *HistoryWindow = nullptr);

} // namespace kvn
