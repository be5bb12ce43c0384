// The game world as the game's own definition files describe it (def/ in the game's archives):
// countries, cities, companies, cargos and trailer definitions, and from them the same catalogue
// structures the compiled-in data gives.
#pragma once

#include "archives/gamefilesource.h"
#include "catalogue/cargos.h"
#include "catalogue/gamedefsferries.h"
#include "catalogue/gamedefsreader.h"
#include "catalogue/trailers.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace kvn {

struct TGameCountry {
    QString Token; // "germany"
    QString Name;  // as written, often a "@@key@@" of the locale
    QString Code;  // "DE"
};

struct TGameCity {
    QString Token; // "berlin"
    QString Name;
    QString CountryToken; // lower case
};

struct TGameCompany {
    QString Token; // "posped"
    QString Name;
    QStringList Cities;  // sorted, no duplicates
    QStringList CargoIn; // cargo names without "cargo.", sorted, no duplicates
    QStringList CargoOut;
};

struct TGameCargo {
    QString Token; // "cargo.glass", as the compiled data and the save name it
    QString Name;
    double Fragility = 1; // the game gives no default; a missing value marks the most delicate loads
    bool Valuable = false;
    bool Overweight = false;
    std::int32_t AdrClass = 0;
    QStringList Groups;
    double Volume = 1;
    double Mass = 0;
    double RewardPerKm = 0;
    std::int32_t MinimumDistance = 0;
    std::int32_t MaximumDistance = -1; // -1: no limit
    QStringList BodyTypes;
};

struct TGameTrailer {
    QString Token; // "trailer_def.scs.box.single_3.dryvan", as a job offer names it
    std::int32_t GrossWeightLimit = 0;
    std::int32_t ChassisMass = 0;
    std::int32_t BodyMass = 0;
    double Length = 0;
    std::int32_t Axles = 0;
    double Volume = 100;
    QString BodyType;
    QString ChainType;
    QStringList CountryValidity; // lower case, sorted, no duplicates
};

// Everything read, each list sorted by token; when a unit name appears twice, the later one wins.
struct TGameDefinitions {
    std::vector<TGameCountry> Countries;
    std::vector<TGameCity> Cities;
    std::vector<TGameCompany> Companies;
    std::vector<TGameCargo> Cargos;
    std::vector<TGameTrailer> Trailers;
    std::vector<TGameFerry> Ferries; // by departure port, then arrival port
    std::vector<TDefProblem> Problems;
};

// The unit classes the catalogue is built from; units of other classes are read past without being
// kept. A new record read from the game adds its class here.
const QStringList &CatalogueUnitClasses();

// Reads def/ the way the game assembles it: the list files def/city*.sii, def/country*.sii,
// def/company*.sii and def/cargo*.sii with what they include, every company's in/, out/ and
// editor/ folder, the trailer definitions below def/vehicle/trailer_defs/ and the ferry
// connections of def/ferry/connection/.
//
// Unit names are one namespace, as in the game: a name defined again in another file is refused
// with a problem and the first definition stays. List files are read base game first, then each
// DLC, then each mod in its priority, by name within one archive or mod; so what a list file
// defines never depends on what its name sorts before. A mod replaces a unit only as the game lets
// it: by shipping the file that defines it under the same path. Problems found inside the archives
// themselves (damaged listings, entries outside the file) come first among the problems.
TGameDefinitions ReadGameDefinitions(const archives::IGameFileSource &Files, const TDefReadLimits &Limits = {});

// Reading the game's definitions is where a load spends its time: it can be followed and stopped.
struct TDefReadControl {
    // Top-level files read of the files to read (included files count with the file that includes
    // them); Done only grows and ends at Total.
    std::function<void(int Done, int Total)> Progress;
    const std::atomic_bool *Stop = nullptr; // looked at before each file
};

// The same, or nothing when stopped.
std::optional<TGameDefinitions> ReadGameDefinitions(const archives::IGameFileSource &Files,
                                                    const TDefReadLimits &Limits, const TDefReadControl &Control);

// Builds the records from units already read (any order, any classes; others are ignored).
TGameDefinitions GameDefinitionsFromUnits(const std::vector<TDefUnit> &Units);

// The country as the compiled city list shows it: the token with its first letter raised,
// two-letter tokens all in capitals ("UK").
QString CountryDisplayName(const QString &Token);

// "city;Country" lines, sorted by city, as the compiled Countries resource holds them.
QStringList CountryLinesOf(const TGameDefinitions &Defs);
// The catalogue's records, in token order, as the compiled loaders build them.
void BuildTrailerDefinitions(const TGameDefinitions &Defs, TTrailerDefinitionDataList &List);
void BuildCargos(const TGameDefinitions &Defs, TCargoInfoList &List);

} // namespace kvn
