#include "shared/folderaccess.h"

#include <QFileInfo>
#ifdef Q_OS_WIN
#include <QDir>
#include <QTemporaryFile>
#endif

namespace kvn {

bool CanCreateFilesIn(const QString &Folder)
{
    const QFileInfo info(Folder);
    if (Folder.isEmpty() || !info.isDir())
        return false;
#ifdef Q_OS_WIN
    // Removed again when it goes out of scope.
    QTemporaryFile probe(QDir(Folder).filePath(QStringLiteral(".kestrovan-write-test-XXXXXX")));
    return probe.open();
#else
    return info.isWritable();
#endif
}

} // namespace kvn
