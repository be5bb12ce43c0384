#include "catalogue/locatedcities.h"

#include "catalogue/mapknowledge.h"
#include "shared/files.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <limits>

namespace kvn {
namespace {

// The game's maps lie within about +-150,000 units.
constexpr double kMaxCoordinate = 1.0e6;
constexpr qsizetype kMaxCityLength = 64;
constexpr int kMaxAnchors = 100000;

bool IsCityToken(QByteArrayView Name)
{
    if (Name.isEmpty() || Name.size() > kMaxCityLength)
        return false;
    for (const char c : Name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok)
            return false;
    }
    return true;
}

bool ReadDouble(QByteArrayView Field, double Max, double &Value)
{
    if (Field.isEmpty() || Field.size() > 32)
        return false;
    bool ok = false;
    Value = Field.trimmed().toDouble(&ok);
    return ok && std::isfinite(Value) && std::abs(Value) <= Max;
}

bool ReadInteger(QByteArrayView Field, qint64 Min, qint64 Max, qint64 &Value)
{
    if (Field.isEmpty() || Field.size() > 20)
        return false;
    bool ok = false;
    Value = Field.trimmed().toLongLong(&ok);
    return ok && Value >= Min && Value <= Max;
}

// One data line; false when it is not sound.
bool ParseLine(QByteArrayView Line, TRememberedCity &City)
{
    const QList<QByteArrayView> fields = [&] {
        QList<QByteArrayView> parts;
        for (qsizetype start = 0; parts.size() < 7;) {
            const qsizetype end = Line.indexOf(';', start);
            parts.append(end < 0 ? Line.sliced(start) : Line.sliced(start, end - start));
            if (end < 0)
                break;
            start = end + 1;
        }
        return parts;
    }();
    // A later format may add fields after these six.
    if (fields.size() < 6)
        return false;
    const QByteArrayView name = fields[0].trimmed();
    double x = 0, z = 0, uncertainty = 0;
    qint64 anchors = 0, saveTime = 0;
    if (!IsCityToken(name) || !ReadDouble(fields[1], kMaxCoordinate, x) || !ReadDouble(fields[2], kMaxCoordinate, z) ||
        !ReadDouble(fields[3], kMaxCoordinate, uncertainty) || uncertainty < 0 ||
        !ReadInteger(fields[4], 3, kMaxAnchors, anchors) ||
        !ReadInteger(fields[5], 0, std::numeric_limits<qint64>::max() / 2, saveTime))
        return false;
    City.Fit.City = QString::fromLatin1(name);
    City.Fit.Position = QPointF(x, z);
    City.Fit.Uncertainty = uncertainty;
    City.Fit.Anchors = int(anchors);
    City.SaveTime = saveTime;
    return true;
}

} // namespace

QString TLocatedCities::FileName()
{
    return MapPositionsFileName();
}

TLocatedCities TLocatedCities::Parse(const QByteArray &Bytes, bool *Sound)
{
    TLocatedCities cities;
    bool sound = true;
    QByteArrayView all(Bytes);
    if (all.size() > kMaxFileBytes) {
        // Read as far as the last whole line within the limit.
        all = all.first(kMaxFileBytes);
        all = all.first(std::max<qsizetype>(0, all.lastIndexOf('\n')));
        sound = false;
    }
    for (qsizetype start = 0; start < all.size();) {
        qsizetype end = all.indexOf('\n', start);
        if (end < 0)
            end = all.size();
        const QByteArrayView line = all.sliced(start, end - start).trimmed();
        start = end + 1;
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (cities.FCities.size() >= kMaxCities) {
            sound = false;
            break;
        }
        TRememberedCity city;
        if (!ParseLine(line, city) || cities.FCities.contains(city.Fit.City)) {
            sound = false;
            continue;
        }
        cities.FCities.insert(city.Fit.City, city);
    }
    if (Sound)
        *Sound = sound;
    return cities;
}

QByteArray TLocatedCities::Serialise() const
{
    QByteArray out = "# Kestrovan: city positions located from job offers, format " + QByteArray::number(kFormat) +
                     "\n# city;x;z;uncertainty (map units);anchors;save time (s since 1970)\n";
    for (const TLocatedCity &fit : Located()) {
        out += fit.City.toLatin1() + ';' + QByteArray::number(fit.Position.x(), 'f', 1) + ';' +
               QByteArray::number(fit.Position.y(), 'f', 1) + ';' + QByteArray::number(fit.Uncertainty, 'f', 1) + ';' +
               QByteArray::number(fit.Anchors) + ';' + QByteArray::number(FCities.value(fit.City).SaveTime) + '\n';
    }
    return out;
}

TLocatedCities TLocatedCities::Read(const QString &MapFolder, bool *Sound)
{
    if (Sound)
        *Sound = true;
    if (MapFolder.isEmpty())
        return {};
    QFile file(QDir(MapFolder).filePath(FileName()));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // One byte more than allowed tells that there is more.
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    return Parse(bytes, Sound);
}

bool TLocatedCities::Write(const QString &MapFolder, QString *Error) const
{
    if (MapFolder.isEmpty() || !QDir().mkpath(MapFolder)) {
        if (Error)
            *Error = QStringLiteral("No folder for the located cities.");
        return false;
    }
    return WriteFileAtomically(QDir(MapFolder).filePath(FileName()), Serialise(), Error);
}

int TLocatedCities::Merge(const std::vector<TLocatedCity> &Located, qint64 SaveTime)
{
    int changed = 0;
    for (const TLocatedCity &fit : Located) {
        if (!IsCityToken(fit.City.toLatin1()) || fit.City.toLatin1() != fit.City.toUtf8() ||
            !std::isfinite(fit.Position.x()) || !std::isfinite(fit.Position.y()) ||
            std::abs(fit.Position.x()) > kMaxCoordinate || std::abs(fit.Position.y()) > kMaxCoordinate)
            continue;
        const auto it = FCities.constFind(fit.City);
        if (it != FCities.cend() && it->SaveTime > SaveTime)
            continue;
        if (it == FCities.cend() && FCities.size() >= kMaxCities)
            continue;
        if (it != FCities.cend() && it->Fit.Position == fit.Position && it->SaveTime == SaveTime)
            continue;
        FCities.insert(fit.City, {fit, SaveTime});
        ++changed;
    }
    return changed;
}

std::vector<TLocatedCity> TLocatedCities::Located() const
{
    std::vector<TLocatedCity> located;
    located.reserve(std::size_t(FCities.size()));
    for (const TRememberedCity &city : FCities)
        located.push_back(city.Fit);
    std::sort(located.begin(), located.end(),
              [](const TLocatedCity &A, const TLocatedCity &B) { return A.City < B.City; });
    return located;
}

} // namespace kvn
