#include "catalogue/mapknowledge.h"

#include <QDir>

namespace kvn {

bool IsSafeMapKey(const QString &Key)
{
    if (Key.isEmpty() || Key.size() > 64 || Key.startsWith(u'-'))
        return false;
    for (const QChar c : Key) {
        const char16_t u = c.unicode();
        if (!((u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'-'))
            return false;
    }
    return true;
}

QString MapKnowledgeFolder(const QString &UserFolder, const QString &MapKey)
{
    if (UserFolder.isEmpty() || !IsSafeMapKey(MapKey))
        return {};
    return QDir(UserFolder).filePath(QStringLiteral("maps/") + MapKey);
}

} // namespace kvn
