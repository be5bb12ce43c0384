// Road distances and ferry times between cities: the compiled table merged with the distances
// learnt from the player's saves, and the look-ups on it.
//
// What is learnt belongs to a map (catalogue/mapknowledge.h): each map keeps its own dated table,
// "maps/<map key>/distances.dat". The table in use is the loaded profile's map, with the loaded
// save's own offers on top. For a pair of cities the answer is, best first: the loaded save's own
// shortest offer; the newest save of that map that taught the pair; the compiled table (the
// distances of the standard map, undated); the old undated "distances-user.dat" for pairs the
// compiled table lacks; an estimate from the cities' positions.
//
// The merged table is an immutable snapshot behind a shared pointer. A rebuild (at start-up, and
// on the learner's thread after it saved new distances) builds a complete new table aside and
// swaps it in whole; a reader keeps the snapshot it started with, so nobody ever sees a table
// that is half emptied or half filled.
#pragma once

#include "catalogue/citylocator.h"
#include "catalogue/citypositions.h"
#include "catalogue/ferries.h"
#include "shared/encoding.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace kvn {

// A distance that stands for "unknown" in the data and in the writer.
inline constexpr std::int32_t kUnknownDistanceKm = 1234;
// No road of either game's map is longer; a save offering more is not telling the truth.
inline constexpr std::int32_t kMaxPlausibleKm = 20000;
// Far longer than any ferry of the game (the longest take about a day).
inline constexpr std::int32_t kMaxPlausibleFerryMinutes = 100000;

// Whether an offer's distance between two cities may be learnt: two different, storable city
// names and a distance the game could have offered (not 0, negative, the unknown marker or more
// than any road).
bool IsPlausibleOffer(const QString &Departure, const QString &Target, std::int32_t KM, std::int32_t FerryTime = 0);

class TDistanceData {
public:
    TDistanceData(const QString &Departure, const QString &Destination, std::int32_t Distance, std::int32_t FerryTime,
                  bool DistanceIsUnknown, bool Learnt = false);
    TDistanceData(const TDistanceData &Other);
    TDistanceData &operator=(const TDistanceData &Other);

    const QString &Departure() const { return FDeparture; }
    const QString &Destination() const { return FDestination; }
    std::int32_t Distance() const { return FDistance; }
    std::int32_t FerryTime() const { return FFerryTime; }
    bool NeedsFerry() const { return FNeedsFerry; }
    bool DistanceIsUnknown() const { return FDistanceIsUnknown; }
    // The value comes from the player's own saves ("distances-user.dat"), not the compiled table.
    bool Learnt() const { return FLearnt; }

    // The profile marks are not part of the table's content: they are set and reset on the main
    // thread on every profile load, while the learner thread may read the same snapshot.
    bool ItemDeactivatedForProfile() const { return FItemDeactivatedForProfile.load(std::memory_order_relaxed); }
    void SetItemDeactivatedForProfile(bool Value) const
    {
        FItemDeactivatedForProfile.store(Value, std::memory_order_relaxed);
    }

private:
    QString FDeparture;
    QString FDestination;
    std::int32_t FDistance = 0;
    std::int32_t FFerryTime = 0;
    bool FNeedsFerry = false;
    bool FDistanceIsUnknown = false;
    bool FLearnt = false;
    mutable std::atomic<bool> FItemDeactivatedForProfile{false};
};

// Where a distance comes from: the compiled table, the player's own saves, or an estimate from
// the cities' positions (never stored, never written as a learnt distance).
enum class TDistanceSource : std::uint8_t { None, Compiled, Learnt, Estimated };

struct TDistanceDataResult {
    std::int32_t KM = 0;
    std::int32_t FerryTime = 0;
    bool NeedsFerry = false;
    TDistanceSource Source = TDistanceSource::None;
    // An estimate between cities whose countries are linked by a ferry somewhere: the route may
    // cross water, which the estimate cannot tell.
    bool MayCrossWater = false;
    // An estimate for which one of the cities was placed from job offers, not from the map's data.
    bool FromLocatedCity = false;
    // The sea lies between the two cities and no known crossing can be reached by road: there is
    // no distance (KM 0), and a job on this route must not be written.
    bool SeaCrossingUnknown = false;

    bool IsEstimate() const { return Source == TDistanceSource::Estimated; }
};

// Pairs of cities the table answers for, each pair counted once whatever its direction (a city
// to itself does not count).
struct TDistanceCoverage {
    qsizetype FromTable = 0; // the compiled table's distances
    qsizetype Learnt = 0;    // the player's saves' distances (also where they replace a compiled one)
    qsizetype Estimable = 0; // neither knows the pair, but both cities have a position
    qsizetype Known() const { return FromTable + Learnt; }
};

class TDistanceTable;

// What one map knows of a pair of cities from the player's saves.
struct TLearntDistance {
    std::int32_t KM = 0;
    std::int32_t FerryTime = 0;
    // When the save that taught it was made (seconds since 1970, UTC); 0: undated.
    qint64 SaveTime = 0;
    bool operator==(const TLearntDistance &) const = default;
};

// The offers of one save for one pair of cities (either direction).
struct TOfferedDistance {
    QString Departure; // as the first offer names them
    QString Target;
    std::int32_t KM = 0;         // the shortest offered
    std::int32_t FerryTime = 0;  // of the shortest offer
    QList<std::int32_t> Offered; // every distinct distance offered
};

// One map's learnt distances: per pair of cities (either direction) the distance, the ferry time
// and the date of the save that taught it. File "maps/<map key>/distances.dat": UTF-8 text, a
// header line, then "city,city,km,ferry minutes,save time" per pair.
class TLearntDistances {
public:
    using TKey = std::pair<QString, QString>; // the smaller name first
    static TKey KeyOf(const QString &A, const QString &B);

    static constexpr int kFileVersion = 1;
    // Larger files are read only this far (the rest is not trusted), and rewritten.
    static constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;
    static constexpr qsizetype kMaxPairs = 2000000;
    // A save time more than this beyond the present is not believed (it would win for ever).
    static constexpr qint64 kFutureSlackSeconds = 2 * 24 * 3600;

    // What reading a file found wrong with it; the sound part is read all the same.
    struct TReadReport {
        bool Unreadable = false; // exists but could not be opened: never to be written over
        bool Exists = false;
        int Accepted = 0;
        int Rejected = 0;         // malformed or implausible lines
        bool Truncated = false;   // larger than kMaxFileBytes or kMaxPairs
        bool NewerFormat = false; // written by a newer program: what we understand is read
        int FutureTimes = 0;      // save times beyond Now, read as undated
        bool Damaged() const { return Rejected > 0 || Truncated || NewerFormat || FutureTimes > 0; }
    };

    // Now: seconds since 1970 against which save times from the future are told.
    static TLearntDistances Parse(const QByteArray &Bytes, qint64 Now, TReadReport *Report = nullptr);
    static TLearntDistances Read(const QString &Path, qint64 Now, TReadReport *Report = nullptr);
    QByteArray Serialise() const;
    // Written aside and renamed over Path, its folder made when missing.
    bool Write(const QString &Path, QString *Error = nullptr) const;

    const TLearntDistance *Find(const QString &A, const QString &B) const;
    void Set(const QString &A, const QString &B, const TLearntDistance &Value);
    qsizetype Count() const { return FPairs.size(); }
    bool IsEmpty() const { return FPairs.isEmpty(); }
    // The pairs, sorted, for a stable order.
    QList<TKey> SortedKeys() const;

    // Learns one save's offers (made at SaveTime). A pair that a newer save taught stays as it is;
    // otherwise the save's shortest offer replaces what was known, except that a compiled distance
    // the save also offers stays (dated, so that an older save cannot replace it later). Returns the
    // number of pairs changed.
    int Learn(const std::vector<TOfferedDistance> &Offers, qint64 SaveTime, const TDistanceTable *Compiled);

private:
    QHash<TKey, TLearntDistance> FPairs;
};

// One merged table; never changes once built (apart from the profile marks).
class TDistanceTable {
public:
    // Compiled lines in their order, then the user's lines in theirs. A compiled pair that the
    // user's lines know with another distance takes the learnt value (the player's game is the
    // one that counts); any other user line for an ordered pair the table already has is left
    // out. Positions, when given, estimate the pairs that neither knows.
    // The routes with a ferry among the lines, with the Ferries list, tell where the sea lies.
    static std::shared_ptr<const TDistanceTable> Build(const QStringList &CompiledLines, const QStringList &UserLines,
                                                       std::shared_ptr<const TCityPositions> Positions = {},
                                                       const TFerryList &Ferries = {});
    // Compiled lines in their order, each pair's value replaced by the save's offers (SaveOffers,
    // the loaded save) or else by the map's learnt one where they differ; then the learnt pairs the
    // compiled table lacks, both directions each. Either table may be null.
    static std::shared_ptr<const TDistanceTable> Build(const QStringList &CompiledLines, const TLearntDistances *Learnt,
                                                       const TLearntDistances *SaveOffers,
                                                       std::shared_ptr<const TCityPositions> Positions = {},
                                                       const TFerryList &Ferries = {});

    const std::vector<TDistanceData> &Entries() const { return FEntries; }
    bool IsEmpty() const { return FEntries.empty(); }

    // An entry with exactly this departure and destination (this direction, case-sensitive).
    bool DistanceExists(const QString &Departure, const QString &Destination) const;
    // The first entry in table order of either direction, the names lower-cased first. Where
    // that entry is missing or its distance unknown, the estimate from the positions, marked as
    // one (KM 0 when there is none); across the sea the road legs to and from the ports with the
    // crossings' minutes, never a straight line over the water.
    TDistanceDataResult GetDistance(const QString &Departure, const QString &Destination) const;
    // The first entry in table order of either direction (exact names), or none; no estimate.
    const TDistanceData *FindEitherWay(const QString &Departure, const QString &Destination) const;
    const TCityPositions *Positions() const { return FPositions.get(); }
    // The same distances, estimated from other positions (no new parse of the lines).
    std::shared_ptr<const TDistanceTable> WithPositions(std::shared_ptr<const TCityPositions> Positions) const;
    // Where the sea lies, as this table's routes and the ferry list tell.
    const TFerryKnowledge &Ferries() const { return FFerries; }
    void ResetDistanceDeactivation() const;
    // Counting the estimable pairs walks every pair of positioned cities: ask only when shown.
    TDistanceCoverage Coverage(bool WithEstimable = false) const;

private:
    // Index of the first entry for an ordered pair, or -1.
    qsizetype FirstIndex(const QString &Departure, const QString &Destination) const;
    void AddEntry(const QString &Departure, const QString &Destination, std::int32_t Raw, std::int32_t Ferry,
                  bool Learnt);
    void FindSea(const TFerryList &Ferries);
    void FindFerryCountries();

    std::vector<TDistanceData> FEntries;
    std::shared_ptr<const TCityPositions> FPositions;
    TFerryKnowledge FFerries;
    // The routes over the sea worked out so far for this table's roads; a copy of the table (other
    // positions) starts afresh.
    class TSeaRoutes {
    public:
        TSeaRoutes() = default;
        TSeaRoutes(const TSeaRoutes &) {}
        TSeaRoutes &operator=(const TSeaRoutes &);
        const TSeaRouter &For(const TDistanceTable &Table) const;

    private:
        mutable std::mutex FMutex;
        mutable std::unique_ptr<TSeaRouter> FRouter;
    };
    TSeaRoutes FSeaRoutes;
    // Countries (smaller name first) between which some known route takes a ferry.
    QSet<std::pair<QString, QString>> FFerryCountries;
    // First entry of each ordered pair (departure, destination).
    QHash<std::pair<QString, QString>, qsizetype> FFirstIndex;
    // First entry of either direction, keyed by the pair's smaller name first: one look-up
    // answers GetDistance exactly as a walk through the list in order would.
    QHash<std::pair<QString, QString>, qsizetype> FFirstEitherWay;
};

// A connection learnt from one of the save's job offers.
struct TLearnedDistance {
    QString Departure;
    QString Target;
    std::int32_t KM = 0;
    std::int32_t FerryTime = 0;
};

// One save's offers (departure, target, km, ferry as read) summed up per pair of cities, in the
// order first seen; implausible offers are left out.
std::vector<TOfferedDistance> SummariseOffers(const std::vector<TLearnedDistance> &Offers);

// The connections of job offers (pointers to records with departure, target and a DistanceData
// holding KM and FerryTime, as the save's job_offer_data units are read), in their order.
template <typename OfferPointers> std::vector<TLearnedDistance> LearnedDistancesOf(const OfferPointers &Offers)
{
    std::vector<TLearnedDistance> learned;
    for (const auto &offer : Offers) {
        if (offer)
            learned.push_back({offer->departure, offer->target, offer->DistanceData.KM, offer->DistanceData.FerryTime});
    }
    return learned;
}

struct TSaveUserDistancesResult {
    bool Ok = true;     // false: the file could not be read or written; table and file unchanged
    int AddedPairs = 0; // pairs learnt or changed
    QString Error;      // for the status line when not Ok
};

// The program's distance table: the current snapshot, the compiled lines it starts from and
// the user file. Held once by the program.
class TDistances {
public:
    // The file of earlier versions, one for every profile: still read, as undated knowledge of the
    // standard map, never written.
    static QString UserFileName() { return QStringLiteral("distances-user.dat"); }
    // The old file is too big to be ours beyond this size; it is then left alone.
    static constexpr qint64 kMaxUserFileBytes = 64 * 1024 * 1024;

    // UserFolder holds the "maps" folder and the old "distances-user.dat" (the program's folder, or
    // the user's data folder when that is not writable).
    explicit TDistances(const QString &UserFolder = QString());

    void SetUserFolder(const QString &UserFolder);
    QString UserFolder() const;
    // The learnt distances of the map in use ("maps/<key>/distances.dat").
    QString UserFilePath() const;
    QString MapFilePath(const QString &MapKey) const;
    QString LegacyUserFilePath() const;

    // The map in use (the loaded profile's; the standard map until one is loaded) and the loaded
    // save's own offers, which come before every other source; rebuilds the table.
    void UseMap(const QString &MapKey, const std::vector<TOfferedDistance> &SaveOffers = {});
    QString MapKey() const;
    // The compiled table to use instead of the program's resource (tests, tools).
    void SetCompiledLines(const QStringList &Lines);
    // The ferry list to use instead of the program's resource (tests), or beside it the crossings
    // the game's own ferry definitions give; takes effect at the next reload.
    void SetFerryList(const TFerryList &List);
    // The crossings the installed game's ferry definitions give, beside the list; the table is
    // rebuilt with them when it has been built before.
    void SetGameCrossings(const std::vector<TSeaLink> &Crossings);

    // The table as it is now; keep the pointer for as long as one task works with it.
    std::shared_ptr<const TDistanceTable> Snapshot() const;

    // Rebuilds the table from the compiled lines and the user file and swaps it in.
    void ReloadDistances();
    // Learns one save's offers into the table of MapKey (see TLearntDistances::Learn), writes that
    // file atomically when something changed, and swaps in the rebuilt table when it is the map in
    // use. Safe to call from the learner's thread.
    TSaveUserDistancesResult LearnFromSave(const QString &MapKey, const std::vector<TLearnedDistance> &Offers,
                                           qint64 SaveTime);
    // LearnFromSave for the map in use, undated.
    TSaveUserDistancesResult SaveUserDistances(const std::vector<TLearnedDistance> &Offers);

    // Shortcuts on the current snapshot.
    bool DistanceExists(const QString &Departure, const QString &Destination) const;
    TDistanceDataResult GetDistance(const QString &Departure, const QString &Destination) const;
    void ResetDistanceDeactivation() const;

    // The positions of the map's data, without any located city.
    std::shared_ptr<const TCityPositions> CompiledPositions();
    // Estimates use these located cities from now on, besides the map's positions (a city the
    // map's data places keeps that place). Swaps in a table at once.
    void UseLocatedCities(const std::vector<TLocatedCity> &Located);
    std::vector<TLocatedCity> LocatedCities() const;

private:
    QStringList CompiledLines();
    std::shared_ptr<const TCityPositions> Positions();
    TFerryList FerryList();
    std::shared_ptr<const TDistanceTable> CompiledTable();
    // The old file's lines as undated learnt distances, without those that contradict a compiled
    // distance: they cannot tell which map or game version they came from.
    TLearntDistances LegacyDistances();
    void RebuildLocked();

    mutable QMutex FSnapshotMutex; // guards only the pointer swap and copy
    std::shared_ptr<const TDistanceTable> FTable;
    mutable QMutex FRebuildMutex; // one rebuild or save at a time
    QString FUserFolder;
    QStringList FCompiledLines;
    bool FCompiledLinesSet = false;
    std::shared_ptr<const TCityPositions> FPositions;
    std::vector<TLocatedCity> FLocated;
    TFerryList FFerryList;
    bool FFerryListSet = false;
    std::vector<TSeaLink> FGameCrossings;
    bool FBuilt = false; // the table has been built
    std::shared_ptr<const TDistanceTable> FCompiledTable;
    QString FMapKey;
    TLearntDistances FSaveOffers;
};

// The text of the user file's bytes: a byte-order mark decides the encoding, without one the
// bytes are 8-bit text. Tells which encoding and whether a mark was there, to write it back alike.
QString DecodeDistanceUserBytes(const QByteArray &Bytes, TTextEncoding *Encoding = nullptr, bool *HasBom = nullptr);

// The lines of a distance user file's text (trimmed as a whole, split at any line break).
QStringList SplitDistanceUserText(const QString &Text);

} // namespace kvn
