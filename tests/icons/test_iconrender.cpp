// kvn-iconrender draws the pictures of the Windows program, whose Qt has no Qt Svg: its PNG must be
// the picture the Linux window shows from the SVG at the same size, and its icon file one Windows
// reads, with every size drawn apart.
#include <QDir>
#include <QIcon>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <cmath>

namespace {

const QString SourceIconDir = QStringLiteral(KVN_SOURCE_DIR "/resources/icons");

int Run(const QStringList &Args)
{
    QProcess process;
    process.start(QStringLiteral(KVN_ICONRENDER), Args);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

// The largest difference of one colour channel or alpha between two images of the same size.
int LargestDifference(const QImage &A, const QImage &B)
{
    const QImage a = A.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = B.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return largest;
}

} // namespace

class TestIconRender : public QObject {
    Q_OBJECT

    QTemporaryDir FOut;

private slots:
    void initTestCase()
    {
        QVERIFY(FOut.isValid());
        QStringList args{FOut.path()};
        for (const QString &svg : QDir(SourceIconDir).entryList({QStringLiteral("*.svg")}, QDir::Files))
            args << SourceIconDir + QLatin1Char('/') + svg;
        QCOMPARE(Run(args), 0);
    }

    void samePicturesAsTheSvg_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("suffix");
        for (const QString &svg : QDir(SourceIconDir).entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name)) {
            const QString name = QFileInfo(svg).completeBaseName();
            QTest::addRow("%s-1x", qPrintable(name)) << name << 1.0 << QStringLiteral("-1x");
            QTest::addRow("%s-1.5x", qPrintable(name)) << name << 1.5 << QStringLiteral("-1.5x");
            QTest::addRow("%s-2x", qPrintable(name)) << name << 2.0 << QStringLiteral("-2x");
        }
    }

    // What the Linux window draws: the SVG through QIcon, at the device pixels of the scaling.
    void samePicturesAsTheSvg()
    {
        QFETCH(QString, name);
        QFETCH(double, scale);
        QFETCH(QString, suffix);
        const QImage png(FOut.filePath(name + suffix + QStringLiteral(".png")));
        QVERIFY(!png.isNull());
        const QIcon svg(SourceIconDir + QLatin1Char('/') + name + QStringLiteral(".svg"));
        const QSize logical(int(std::lround(png.width() / scale)), int(std::lround(png.height() / scale)));
        const QImage shown = svg.pixmap(logical, scale).toImage();
        QCOMPARE(shown.size(), png.size());
        // Both are drawn by Qt Svg with antialiasing; only rounding may differ.
        QVERIFY2(LargestDifference(shown, png) <= 2,
                 qPrintable(QStringLiteral("differs by %1").arg(LargestDifference(shown, png))));
    }

    void iconFileHasEverySizeDrawnApart()
    {
        const QString ico = FOut.filePath(QStringLiteral("kestrovan.ico"));
        QCOMPARE(Run({QStringLiteral("--ico"), ico, SourceIconDir + QStringLiteral("/kestrovan.svg")}), 0);
        QFile file(ico);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.size() > 6);
        QCOMPARE(qFromLittleEndian<quint16>(bytes.constData()), quint16(0));
        QCOMPARE(qFromLittleEndian<quint16>(bytes.constData() + 2), quint16(1));
        const int count = qFromLittleEndian<quint16>(bytes.constData() + 4);
        QVERIFY(count >= 4);
        QList<int> sizes;
        for (int i = 0; i < count; ++i) {
            const char *entry = bytes.constData() + 6 + 16 * i;
            const int side = quint8(entry[0]) == 0 ? 256 : quint8(entry[0]);
            const quint32 length = qFromLittleEndian<quint32>(entry + 8);
            const quint32 offset = qFromLittleEndian<quint32>(entry + 12);
            QVERIFY(qint64(offset) + length <= bytes.size());
            const QImage image = QImage::fromData(bytes.mid(offset, length), "PNG");
            QCOMPARE(image.size(), QSize(side, side));
            sizes << side;
        }
        // The sizes of Explorer and the taskbar at 100 % and 200 %.
        for (int needed : {16, 32, 48, 256})
            QVERIFY2(sizes.contains(needed), qPrintable(QString::number(needed)));
    }

    void refusesWhatIsNoPicture()
    {
        const QString notSvg = FOut.filePath(QStringLiteral("broken.svg"));
        QFile file(notSvg);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<svg this is not");
        file.close();
        QCOMPARE(Run({FOut.path(), notSvg}), 1);
        QVERIFY(!QFile::exists(FOut.filePath(QStringLiteral("broken-1x.png"))));
        QCOMPARE(Run({}), 2);
    }
};

QTEST_MAIN(TestIconRender)
#include "test_iconrender.moc"
