// Every picture of resources/icons reaches the window through ProgramIcon, sharp at 100 %, 150 %
// and 200 % display scaling: from the SVG where Qt has Qt Svg, from the PNG drawn at build time
// where it has not (the Windows program).
#include "ui/programicons.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>
#include <QtTest>
#include <cmath>

namespace {

const QString SourceIconDir = QStringLiteral(KVN_SOURCE_DIR "/resources/icons");

// The size a picture is drawn for, from its SVG's width and height.
QSize DrawnSize(const QString &SvgPath)
{
    QFile file(SvgPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString head = QString::fromUtf8(file.read(4096));
    const QRegularExpression svgTag(QStringLiteral("<svg[^>]*>"));
    const QString tag = svgTag.match(head).captured(0);
    const auto number = [&tag](const char *Name) {
        const QRegularExpression attribute(QStringLiteral("\\b%1=\"([0-9.]+)").arg(QLatin1String(Name)));
        return tag.isEmpty() ? 0 : int(std::lround(attribute.match(tag).captured(1).toDouble()));
    };
    return QSize(number("width"), number("height"));
}

int PaintedPixels(const QImage &Image)
{
    int painted = 0;
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            painted += qAlpha(Image.pixel(x, y)) > 0 ? 1 : 0;
    return painted;
}

} // namespace

class TestProgramIcons : public QObject {
    Q_OBJECT

private slots:
    void everyPictureAtEveryScaling_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("scale");
        const QStringList svgs = QDir(SourceIconDir).entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name);
        QVERIFY(!svgs.isEmpty());
        for (const QString &svg : svgs) {
            const QString name = QFileInfo(svg).completeBaseName();
            for (double scale : {1.0, 1.5, 2.0})
                QTest::addRow("%s@%.1f", qPrintable(name), scale) << name << scale;
        }
    }

    // Drawn at the device pixels of the scaling, not blown up from a smaller picture.
    void everyPictureAtEveryScaling()
    {
        QFETCH(QString, name);
        QFETCH(double, scale);
        const QSize size = DrawnSize(SourceIconDir + QLatin1Char('/') + name + QStringLiteral(".svg"));
        QVERIFY2(!size.isEmpty(), "the SVG names no width and height");
        const QIcon icon = kvn::ProgramIcon(name);
        QVERIFY(!icon.isNull());
        const QPixmap pixmap = icon.pixmap(size, scale);
        const QSize device(int(std::lround(size.width() * scale)), int(std::lround(size.height() * scale)));
        QCOMPARE(pixmap.size(), device);
        QVERIFY(PaintedPixels(pixmap.toImage()) > 0);
    }

    void unknownPictureIsNull() { QVERIFY(kvn::ProgramIcon(QStringLiteral("no-such-picture")).isNull()); }
};

QTEST_MAIN(TestProgramIcons)
#include "test_programicons.moc"
