// The distance learner: reads the road distances and ferry times of the save's job offers for the
// city pairs the distance table lacks, and hands them to the learnt-distance store.
#pragma once

#include "catalogue/distances.h"
#include "savegame/citylocating.h"
#include "savegame/gamesavelines.h"
#include "savegame/savesread.h"

#include <QSet>
#include <QThread>
#include <atomic>
#include <vector>

namespace kvn {

// Walks the company units and their job offers and collects every offer's departure, target,
// distance and ferry time, in the save's order. Offers in Skip (keys of TEstimatedOffers: written
// by this program with an estimated distance) and implausible ones (0 km, the unknown marker, more
// than any road, a city to itself) are passed over. Company units and offer units are found
// through the save's index, so the walk is linear in the size of the save. Returns what was
// collected so far when Stop is set.
std::vector<TLearnedDistance> CollectOfferedDistances(const TGameSaveLines &Save, TStopFlag Stop = nullptr,
                                                      const QSet<QString> &Skip = {});

// What the save would teach the table: once per pair of cities, with the shortest distance the
// save offers for it, every pair that the table lacks, knows only with an unknown distance, or
// knows with a distance none of the save's offers has.
std::vector<TLearnedDistance> CollectUnknownDistances(const TGameSaveLines &Save, const TDistanceTable &Table,
                                                      TStopFlag Stop = nullptr, const QSet<QString> &Skip = {});

// The same walk done the plain way, each unit looked for by scanning the lines (the reference the
// indexed walk must equal, and the benchmark's baseline).
std::vector<TLearnedDistance> CollectUnknownDistancesByScan(const QStringList &Lines, const TDistanceTable &Table,
                                                            TStopFlag Stop = nullptr, const QSet<QString> &Skip = {});

// The player's saves besides the loaded one, which the learner reads after it.
struct TOtherSaves {
    QStringList ProfileFolders; // every profile found; their "save/<name>/game.sii" are read
    QString LoadedSave;         // the loaded quick-save, already read from memory
    QString DecrypterFolder;    // where SII_Decrypt.exe lies, for saves that are not plain text
};

// The learner: reads the road distances the offers of the loaded save and of the other saves
// tell, off the window's thread, and hands them to the distance table.
class TDistanceLearner : public QThread {
    Q_OBJECT
public:
    // Takes its own copy of the lines; the owner may change and save its lines meanwhile. After
    // them, the Others are read newest first, those read before and unchanged since left out.
    // Call start() to run.
    TDistanceLearner(const TGameSaveLines &Lines, TDistances &Distances, TOtherSaves Others = {},
                     QObject *Parent = nullptr);
    ~TDistanceLearner() override;

    // The loaded save's map (unset: the map in use) and when it was made (seconds since 1970; unset:
    // undated). Every other save teaches the map of its own profile, dated by its own time. Call
    // before start().
    void SetLoadedSave(const QString &MapKey, qint64 SaveTime)
    {
        FLoadedMapKey = MapKey;
        FLoadedSaveTime = SaveTime;
    }

    // Asks the run to end; it does within one step (or once the decrypter is done with the save
    // it converts) and then hands nothing more over.
    void RequestStop();
    bool StopRequested() const { return FStop.load(); }

    // After the run: what was collected from the loaded save and whether every hand-over worked.
    int CollectedCount() const { return FCollected; }
    const TSaveUserDistancesResult &SaveResult() const { return FSaveResult; }
    bool HandedOver() const { return FHandedOver; }
    // Safe to call while the run goes on.
    TSavesLearning Learning() const;

    // The loaded save's offers also place the cities without a position, remembered for the map
    // MapKey; SaveTime (seconds since 1970) dates them. Call before start().
    void SetCityLocating(const QString &MapKey, qint64 SaveTime);
    // After the run: what locating did.
    const TCityLocating &CityLocating() const { return FCityLocating; }

signals:
    // Emitted from the learner's thread after the new table is in place, once per save that
    // taught the map in use something.
    void DistancesLearned(int AddedPairs);

protected:
    void run() override;

private:
    bool HandOver(const QString &MapKey, const std::vector<TLearnedDistance> &Collected, qint64 SaveTime);
    void LearnFromOtherSaves(const QSet<QString> &Skip);
    void LocateCities();

    TGameSaveLines FLines;
    TDistances &FDistances;
    TOtherSaves FOthers;
    QString FLoadedMapKey;
    qint64 FLoadedSaveTime = 0;
    std::atomic<bool> FStop{false};
    int FCollected = 0;
    bool FHandedOver = false;
    TSaveUserDistancesResult FSaveResult;
    std::atomic<int> FSavesFound{0};
    std::atomic<int> FSavesRead{0};
    std::atomic<int> FSavesAlreadyRead{0};
    std::atomic<int> FSavesSkipped{0};
    std::atomic<int> FPairsAdded{0};
    bool FLocateCities = false;
    QString FMapKey;
    qint64 FSaveTime = 0;
    TCityLocating FCityLocating;
};

} // namespace kvn
