// The city positions located from a map's job offers, remembered between runs in a file of their
// own in the map's knowledge folder, beside its learnt distances (catalogue/mapknowledge.h). A
// later save of the same map replaces what an earlier one placed.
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

    static QString FileName();

    // Lines "city;x;z;uncertainty;anchors;save time" after a "# ... format N" line. Lines that are
    // not sound (fields missing or out of range, a city twice) are left out, as is what lies
    // beyond kMaxFileBytes or kMaxCities; a file of a later format is read for the fields this
    // one knows. Sound tells whether nothing had to be left out.
    static TLocatedCities Parse(const QByteArray &Bytes, bool *Sound = nullptr);
    QByteArray Serialise() const;

    // The file in a map's folder; empty when there is none. Reads at most kMaxFileBytes of it.
    static TLocatedCities Read(const QString &MapFolder, bool *Sound = nullptr);
    // Writes it atomically (a temporary file renamed over the old one), making the folder if needed.
    bool Write(const QString &MapFolder, QString *Error = nullptr) const;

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
