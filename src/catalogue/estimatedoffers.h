// The job offers this program wrote with an estimated distance. The learner must not take such an
// offer's distance for a real one, so the writer remembers them ("estimated-offers.dat" beside the
// learnt distances) and the learner skips every offer that still is as written.
//
// An offer is recognised by what it is: its company and city, its target company and city, its
// cargo and its distance. The game gives every offer a new unit id at each save, so an id says
// nothing a save later. Files of earlier versions named offers by id; their lines still count, by
// their two cities and distance alone.
#pragma once

#include <QSet>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <vector>

namespace kvn {

struct TEstimatedOffer {
    QString Company; // tokens as in the save
    QString Departure;
    QString TargetCompany;
    QString Target;
    QString Cargo;
    std::int32_t KM = 0;
};

class TEstimatedOffers {
public:
    static QString FileName() { return QStringLiteral("estimated-offers.dat"); }
    // The file keeps the newest offers only; older ones have long left the game's job market.
    static constexpr int kMaxOffers = 5000;
    static constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;

    // An offer with these values, as the learner reads it from a save.
    static QString Key(QStringView Company, QStringView Departure, QStringView TargetCompany, QStringView Target,
                       QStringView Cargo, std::int32_t KM);
    // The same offer known only by its cities and distance (the lines of earlier versions).
    static QString CityKey(QStringView Departure, QStringView Target, std::int32_t KM);
    // Whether Keys (from Read) hold the offer by either key.
    static bool Holds(const QSet<QString> &Keys, QStringView Company, QStringView Departure, QStringView TargetCompany,
                      QStringView Target, QStringView Cargo, std::int32_t KM);

    // The keys of the offers remembered in Folder; none when the file is missing, unreadable or
    // too big to be ours. Malformed lines are skipped.
    static QSet<QString> Read(const QString &Folder);
    // Appends Offers to the file in Folder (written aside and renamed over it). False with Error
    // when the file could not be read or written; it is then left as it was.
    static bool Remember(const QString &Folder, const std::vector<TEstimatedOffer> &Offers, QString *Error = nullptr);
};

} // namespace kvn
