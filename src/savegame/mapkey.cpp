#include "savegame/mapkey.h"

#include "catalogue/mapknowledge.h"
#include "savegame/siiattributes.h"
#include "savegame/siitext.h"
#include "shared/strings.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <siicodec/siicodec.h>

#include <algorithm>

namespace kvn {

namespace {

// Map mods whose names carry no word with "map" in it.
constexpr const char *kKnownMapMods[] = {"promods", "rusmap", "roextended", "mhapro"};

// Lower-case ASCII words of a name: letters and digits, split at everything else.
QStringList Words(const QString &Name)
{
    QStringList words;
    QString word;
    for (const QChar c : Name) {
        const char16_t u = c.unicode();
        if ((u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9'))
            word += c;
        else if (u >= u'A' && u <= u'Z')
            word += QChar(u - u'A' + u'a');
        else if (!word.isEmpty()) {
            words << word;
            word.clear();
        }
    }
    if (!word.isEmpty())
        words << word;
    return words;
}

bool IsMapWord(const QString &Word)
{
    return Word == QLatin1String("map") || (Word.endsWith(QLatin1String("map")) && Word != QLatin1String("minimap"));
}

bool IsKnownMapModWord(const QString &Word)
{
    for (const char *known : kKnownMapMods)
        if (Word == QLatin1String(known))
            return true;
    return false;
}

// The family of a map mod: its package's first word without the digits it ends in, so that
// "promods-map-v277" and "promods-me-defmap-v260" are both "promods"; a workshop item is "w" and its
// number, since its package name says nothing else.
QString FamilyOf(const TActiveMod &Mod)
{
    const QString item = WorkshopItemId(Mod.Package);
    if (!item.isEmpty())
        return QStringLiteral("w") + item;
    QString first = Words(Mod.Package).value(0);
    while (!first.isEmpty() && first.back().isDigit())
        first.chop(1);
    return first;
}

} // namespace

bool IsMapMod(const TActiveMod &Mod)
{
    // A known map mod by its package only: many small mods name the map they are made for in
    // their shown name ("ProMods 2.60 Convoy Mode Support").
    for (const QString &word : Words(Mod.Package))
        if (IsMapWord(word) || IsKnownMapModWord(word))
            return true;
    for (const QString &word : Words(Mod.DisplayName))
        if (IsMapWord(word))
            return true;
    return false;
}

QString MapKeyOf(const QString &Game, const std::vector<TActiveMod> &ActiveMods)
{
    const QString game = IsSafeMapKey(Game) ? Game : Ets2GameKey();
    QStringList families;
    for (const TActiveMod &mod : ActiveMods) {
        if (!IsMapMod(mod))
            continue;
        const QString family = FamilyOf(mod);
        if (!family.isEmpty() && !families.contains(family))
            families << family;
    }
    if (families.isEmpty())
        return StandardMapKey(game);
    families.sort();
    QString key = game + u'-' + families.join(u'-');
    if (key.size() > 64) {
        const QByteArray hash = QCryptographicHash::hash(families.join(u'-').toUtf8(), QCryptographicHash::Sha1);
        key = game + u'-' + families.first().left(32) + u'-' + QString::fromLatin1(hash.toHex().left(12));
    }
    return key;
}

QString GameOfProfile(const QStringList &ProfileLines)
{
    for (const QString &line : ProfileLines) {
        if (!TrimmedStartsWith(line, u"map_path:"))
            continue;
        const QString path = Unquote(SiiLineValue(line).trimmed()).toLower();
        return path.contains(QLatin1String("usa")) ? AtsGameKey() : Ets2GameKey();
    }
    return Ets2GameKey();
}

QStringList ReadSmallSiiLines(const QString &Path, qint64 MaxBytes)
{
    QFile file(Path);
    if (!QFileInfo(Path).isFile() || file.size() > MaxBytes || !file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.read(MaxBytes);
    if (bytes.isEmpty())
        return {};
    siicodec::TextBuffer text;
    siicodec::Options options;
    options.maxPayloadBytes = options.maxTextBytes = std::size_t(4) * std::size_t(MaxBytes);
    const siicodec::Result result = siicodec::ConvertToText(
        std::span(reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size())), text, options);
    if (result.status == siicodec::Status::AlreadyPlain)
        return QString::fromUtf8(bytes).split(u'\n');
    if (!result.Ok())
        return {};
    const std::string_view view = text.View();
    return QString::fromUtf8(view.data(), qsizetype(view.size())).split(u'\n');
}

QString ProfileMapKey(const QString &ProfileFolder)
{
    if (ProfileFolder.isEmpty())
        return StandardMapKey();
    const QStringList lines = ReadSmallSiiLines(QDir(ProfileFolder).filePath(QStringLiteral("profile.sii")));
    return MapKeyOf(GameOfProfile(lines), ParseActiveMods(lines));
}

qint64 SaveTimeOf(const QString &GameSiiPath)
{
    const QFileInfo game(GameSiiPath);
    // info.sii is a few kB; a bigger one is not the game's.
    const QStringList info = ReadSmallSiiLines(game.dir().filePath(QStringLiteral("info.sii")), 1024 * 1024);
    for (const QString &line : info) {
        if (!TrimmedStartsWith(line, u"file_time:"))
            continue;
        bool ok = false;
        const qint64 time = SiiLineValue(line).trimmed().toLongLong(&ok);
        if (ok && time > 0)
            return time;
        break;
    }
    if (!game.isFile())
        return 0;
    return std::max<qint64>(0, game.lastModified().toSecsSinceEpoch());
}

QString ProfileFolderOfSave(const QString &GameSiiPath)
{
    QDir dir = QFileInfo(GameSiiPath).absoluteDir(); // <profile>/save/<name>
    if (!dir.cdUp() || dir.dirName() != QLatin1String("save") || !dir.cdUp())
        return {};
    return dir.absolutePath();
}

} // namespace kvn
