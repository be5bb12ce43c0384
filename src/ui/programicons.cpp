#include "ui/programicons.h"

#include <QFile>

namespace kvn {

QIcon ProgramIcon(const QString &Name)
{
#ifdef KVN_ICONS_AS_PNG
    // Built against a Qt without Qt Svg (the Windows program): the same pictures, drawn from the
    // SVG at build time at 100 %, 150 % and 200 % scaling. QIcon hands out the nearest larger one.
    QIcon icon;
    for (const char *scale : {"-1x", "-1.5x", "-2x"}) {
        const QString file = QStringLiteral(":/icons/%1%2.png").arg(Name, QLatin1String(scale));
        if (QFile::exists(file))
            icon.addFile(file);
    }
    return icon;
#else
    const QString file = QStringLiteral(":/icons/%1.svg").arg(Name);
    return QFile::exists(file) ? QIcon(file) : QIcon();
#endif
}

} // namespace kvn
