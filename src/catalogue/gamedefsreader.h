// Reads the game's own definition files (plain SII text, or 3nK-scrambled) into units: the
// `class : name { attribute: value }` blocks, with `@include` followed relative to the including
// file, comments dropped, quoted strings unescaped. Files come only through IGameFileSource, and
// every file is outside input: sizes, include depth and include cycles are all bounded.
#pragma once

#include "archives/gamefilesource.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kvn {

// One unit as the file spells it. Values are kept as text (strings already unquoted and
// unescaped); the typed readers below convert them on demand.
struct TDefUnit {
    QString Class;
    QString Name;
    QString File; // the game path of the file the unit header stands in
    int Line = 0;
    QHash<QString, QString> Values;            // the last value of each plain attribute
    QHash<QString, QMap<int, QString>> Arrays; // `attr[]:` and `attr[N]:` entries by index

    QString Text(const QString &Key) const { return Values.value(Key); }
    // The entries of `Key[]` in index order; empty when the unit has none.
    QStringList Array(const QString &Key) const;
    // A number in decimal or `&hex` (IEEE single) notation; nothing when absent or not a number.
    std::optional<double> Number(const QString &Key) const;
    // "true" or "false"; nothing otherwise.
    std::optional<bool> Bool(const QString &Key) const;
};

// A number as the game writes it: decimal ("0.25", "-3", "1e3") or `&` followed by the eight hex
// digits of an IEEE single ("&3f800000" = 1). Nothing for anything else.
std::optional<double> ParseDefNumber(const QString &Text);

enum class TDefProblemKind : std::uint8_t {
    CannotRead,     // missing file or a damaged archive entry
    NotText,        // encrypted or binary form, not used for definitions
    TooLarge,       // a file, or a file with its includes, beyond the limits
    Syntax,         // the text is not SII; units before the fault are kept
    IncludeMissing, // an @include names a file that is not there
    IncludeTooDeep, // includes nested beyond the limit
    IncludeCycle,   // a file includes itself, directly or through others
    OverBudget,     // an archive or mod, or the whole read, beyond what is read; the rest is passed over
    Redefined,      // a unit name defined a second time; the game keeps the first definition
    DamagedArchive, // damage inside an archive met while reading it (entries, listings)
};

// Something that kept part of the definitions from being read; the reader goes on with the rest.
struct TDefProblem {
    TDefProblemKind Kind = TDefProblemKind::Syntax;
    QString File;
    int Line = 0;   // 0 when the problem is with the whole file
    QString Detail; // what is wrong, in English words, without repeating File
};

// What reading may cost. The first four bound one file; the rest bound the whole read of the game,
// every archive and mod together, and the share one archive or mod may take of it: a source that
// goes beyond its share ends there with a problem that names it, and the other sources are still
// read. Memory is bounded by the units kept (counted in the memory they take), time by the bytes
// and files read (an included file counts each time it is included).
struct TDefReadLimits {
    std::size_t MaxFileBytes = std::size_t(32) << 20;
    // One file with everything it includes.
    std::size_t MaxTotalBytes = std::size_t(64) << 20;
    int MaxIncludeDepth = 16;
    int MaxArrayIndex = 1 << 20;

    std::uint64_t MaxReadBytes = std::uint64_t(1) << 30;
    std::uint64_t MaxFilesRead = 300000;
    std::uint64_t MaxKeptBytes = std::uint64_t(192) << 20;
    std::uint64_t MaxSourceReadBytes = std::uint64_t(256) << 20;
    std::uint64_t MaxSourceFilesRead = 100000;
    std::uint64_t MaxSourceKeptBytes = std::uint64_t(96) << 20;
};

// What a read has used so far of its limits.
struct TDefReadUse {
    std::uint64_t ReadBytes = 0;
    std::uint64_t FilesRead = 0;
    std::uint64_t KeptBytes = 0;
    std::uint64_t UnitsKept = 0;
};

class TDefinitionReader {
public:
    explicit TDefinitionReader(const archives::IGameFileSource &Files, TDefReadLimits Limits = {});

    // Only units of these classes are kept; the others are read past without being stored. Empty
    // (the default) keeps every unit.
    void KeepOnlyClasses(const QStringList &Classes);
    // Unit names are one namespace across all files, as the game has them: a name read a second
    // time from another file is refused with a problem and the first definition stays. Nameless
    // units (".name") are never refused. Off by default: every unit read is kept.
    void RefuseRedefinitions(bool Refuse) { FRefuseRedefinitions = Refuse; }

    // Reads one file with its includes and appends its units to Units in file order. False when
    // the file itself could not be read at all, or its source is over its budget; problems inside
    // it are recorded and reading goes on with what can be read.
    bool ReadFile(const std::string &Path, std::vector<TDefUnit> &Units);
    // The same for text already in memory, named Path for includes and messages.
    void ReadBytes(const std::string &Path, const std::vector<std::uint8_t> &Bytes, std::vector<TDefUnit> &Units);

    const std::vector<TDefProblem> &Problems() const { return FProblems; }
    // Every file read so far, top-level and included.
    const std::set<std::string> &FilesRead() const { return FFilesRead; }
    // The whole read's use of its limits.
    const TDefReadUse &Use() const { return FUse; }
    // True once the whole read has reached one of its limits: nothing more is read.
    bool Exhausted() const { return FExhausted; }
    // The messages of the sources' read failures already told within a problem: a source's own
    // list of damage repeats them.
    const std::set<std::string> &SourceErrorsTold() const { return FSourceErrorsTold; }

private:
    class TParse;
    bool LoadText(const std::string &Path, std::vector<std::uint8_t> &Bytes, std::string &Text, int IncludedFromLine,
                  const std::string &IncludedFrom);
    // Plain text of a file's bytes: descrambled when 3nK, without a byte-order mark, up to a NUL.
    bool DecodeText(const std::string &Path, const std::vector<std::uint8_t> &Bytes, std::string &Text);
    void Report(TDefProblemKind Kind, const std::string &File, int Line, const QString &Detail);
    void Report(TDefProblemKind Kind, const QString &File, int Line, const QString &Detail);

    enum class TCharge : std::uint8_t { ReadBytes, File, Kept };
    // Charges Amount to the whole read and to the source of the top-level file being read. False,
    // with the problem reported once, when that goes beyond a limit: the read in progress stops.
    bool Charge(TCharge What, std::uint64_t Amount, const std::string &File, int Line);
    bool Keeps(const QString &Class) const { return FKeptClasses.isEmpty() || FKeptClasses.contains(Class); }
    // Takes a finished unit: false when its name is already defined by another file.
    bool Accept(const TDefUnit &Unit);

    const archives::IGameFileSource &FFiles;
    TDefReadLimits FLimits;
    std::vector<TDefProblem> FProblems;
    std::set<std::string> FFilesRead;
    QSet<QString> FKeptClasses;
    bool FRefuseRedefinitions = false;
    QHash<QString, QString> FDefinedIn; // unit name -> file, when redefinitions are refused

    TDefReadUse FUse;
    bool FExhausted = false;
    struct TSourceUse {
        TDefReadUse Use;
        bool Ended = false;
    };
    std::map<const archives::IGameFileSource *, TSourceUse> FSources;
    const archives::IGameFileSource *FCurrentSource = nullptr; // of the top-level file being read
    bool FStopRead = false;                                    // the top-level read in progress ends
    QSet<QString> FReported;                                   // each problem is told once
    std::set<std::string> FSourceErrorsTold;
};

// The path an `@include "Target"` in the file From stands for: relative to From's folder, or to
// the root with a leading "/". "." and ".." are resolved; nothing when ".." leaves the root.
std::optional<std::string> ResolveIncludePath(const std::string &From, const std::string &Target);

} // namespace kvn
