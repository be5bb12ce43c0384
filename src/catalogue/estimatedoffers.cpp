#include "catalogue/estimatedoffers.h"

#include "catalogue/fields.h"
#include "shared/files.h"
#include "shared/strings.h"

#include <QDir>
#include <QFile>

namespace kvn {
namespace {

// Lines of this program: company,city,target company,target city,cargo,km. Lines of earlier
// versions: offer id,city,target city,km.
constexpr int kFields = 6;
constexpr int kOldFields = 4;

bool IsStorableField(QStringView Field)
{
    if (Field.isEmpty())
        return false;
    for (const QChar c : Field) {
        if (IsBlankOrControl(c) || c == u',')
            return false;
    }
    return true;
}

QString LineOf(const TEstimatedOffer &Offer)
{
    return Offer.Company + u',' + Offer.Departure + u',' + Offer.TargetCompany + u',' + Offer.Target + u',' +
           Offer.Cargo + u',' + QString::number(Offer.KM);
}

// The file's lines, or false when it exists but cannot be read.
bool ReadLines(const QString &Path, QStringList &Lines)
{
    Lines.clear();
    if (!IsExistingFile(Path))
        return true;
    QFile file(Path);
    QByteArray bytes;
    if (file.size() > TEstimatedOffers::kMaxFileBytes || !file.open(QIODevice::ReadOnly) ||
        !ReadFileAtMost(file, TEstimatedOffers::kMaxFileBytes, bytes))
        return false;
    for (const QString &line : QString::fromUtf8(bytes).split(u'\n')) {
        const QString trimmed = line.trimmed();
        const qsizetype fields = trimmed.count(u',') + 1;
        if (!trimmed.startsWith(u'#') && (fields == kFields || fields == kOldFields))
            Lines.append(trimmed);
    }
    return true;
}

} // namespace

QString TEstimatedOffers::Key(QStringView Company, QStringView Departure, QStringView TargetCompany, QStringView Target,
                              QStringView Cargo, std::int32_t KM)
{
    QString key;
    key.reserve(Company.size() + Departure.size() + TargetCompany.size() + Target.size() + Cargo.size() + 16);
    key.append(Company).append(u',').append(AsciiLower(Departure.toString())).append(u',').append(TargetCompany);
    key.append(u',').append(AsciiLower(Target.toString())).append(u',').append(Cargo).append(u',');
    return key + QString::number(KM);
}

QString TEstimatedOffers::CityKey(QStringView Departure, QStringView Target, std::int32_t KM)
{
    // A leading "*" cannot start a company token, so the two kinds of key never meet.
    return QStringLiteral("*,") + AsciiLower(Departure.toString()) + u',' + AsciiLower(Target.toString()) + u',' +
           QString::number(KM);
}

bool TEstimatedOffers::Holds(const QSet<QString> &Keys, QStringView Company, QStringView Departure,
                             QStringView TargetCompany, QStringView Target, QStringView Cargo, std::int32_t KM)
{
    if (Keys.isEmpty())
        return false;
    return Keys.contains(Key(Company, Departure, TargetCompany, Target, Cargo, KM)) ||
           Keys.contains(CityKey(Departure, Target, KM));
}

QSet<QString> TEstimatedOffers::Read(const QString &Folder)
{
    QSet<QString> keys;
    QStringList lines;
    if (Folder.isEmpty() || !ReadLines(QDir(Folder).filePath(FileName()), lines))
        return keys;
    for (const QString &line : std::as_const(lines)) {
        const QStringList f = line.split(u',');
        const std::int32_t km = FieldToInt(f.last(), 0);
        if (km <= 0)
            continue;
        if (f.size() == kFields)
            keys.insert(Key(f[0], f[1], f[2], f[3], f[4], km));
        else
            keys.insert(CityKey(f[1], f[2], km));
    }
    return keys;
}

bool TEstimatedOffers::Remember(const QString &Folder, const std::vector<TEstimatedOffer> &Offers, QString *Error)
{
    if (Offers.empty())
        return true;
    if (Folder.isEmpty()) {
        if (Error)
            *Error = QStringLiteral("No folder for the offers written with an estimated distance.");
        return false;
    }
    const QString path = QDir(Folder).filePath(FileName());
    QStringList lines;
    if (!ReadLines(path, lines)) {
        if (Error)
            *Error = QStringLiteral("%1 could not be read.").arg(QDir::toNativeSeparators(path));
        return false;
    }
    for (const TEstimatedOffer &offer : Offers) {
        if (IsStorableField(offer.Company) && IsStorableField(offer.Departure) &&
            IsStorableField(offer.TargetCompany) && IsStorableField(offer.Target) && IsStorableField(offer.Cargo) &&
            offer.KM > 0)
            lines.append(LineOf(offer));
    }
    if (lines.size() > kMaxOffers)
        lines = lines.mid(lines.size() - kMaxOffers);
    QByteArray data(
        "# Offers written with an estimated distance: company,city,target company,target city,cargo,km\r\n");
    for (const QString &line : std::as_const(lines))
        data += line.toUtf8() + "\r\n";
    return WriteFileAtomically(path, data, Error);
}

} // namespace kvn
