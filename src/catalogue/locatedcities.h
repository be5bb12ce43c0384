// The city positions located from a map's job offers, remembered between runs in a file of their
// own beside the learnt distances ("located-cities.dat" for the standard map, one file per other
// map). A later save of the same map replaces what an earlier one placed.
#pragma once

#include "catalogue/citylocator.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <vector>

namespace kvn {

struct TRememberedCity {
    TLocatedCity Fit;
    qint64 SaveTime = 0; // when the save it was located from was written, seconds since 1970; 0 unknown
};

class TLocatedCities {
public:
    static constexpr int kFormat = 1;
    // More than any map has cities; a file beyond these is read up to them.
    static constexpr qint64 kMaxFileBytes = 2 * 1024 * 1024;
    static constexpr int kMaxCities = 20000;

    // The file of a map: MapKey empty for the standard map of the game.
    static QString FileName(const QString &MapKey);

    // Lines "city;x;z;uncertainty;anchors;save time" after a "# ... format N" line. Lines that are
    // not sound (fields missing or out of range, a city twice) are left out, as is what lies
    // beyond kMaxFileBytes or kMaxCities; a file of a later format is read for the fields this
    // one knows. Sound tells whether nothing had to be left out.
    static TLocatedCities Parse(const QByteArray &Bytes, bool *Sound = nullptr);
    QByteArray Serialise() const;

    // The map's file in Folder; empty when there is none. Reads at most kMaxFileBytes of it.
    static TLocatedCities Read(const QString &Folder, const QString &MapKey, bool *Sound = nullptr);
    // Writes it atomically (a temporary file renamed over the old one).
    bool Write(const QString &Folder, const QString &MapKey, QString *Error = nullptr) const;

    // Takes the cities one save placed: each replaces what is remembered of it unless that came
    // from a newer save. Returns how many changed.
    int Merge(const std::vector<TLocatedCity> &Located, qint64 SaveTime);

    int Count() const { return int(FCities.size()); }
    bool IsEmpty() const { return FCities.isEmpty(); }
    const QHash<QString, TRememberedCity> &Cities() const { return FCities; }
    // The fits, sorted by city.
    std::vector<TLocatedCity> Located() const;

private:
    QHash<QString, TRememberedCity> FCities;
};

} // namespace kvn
