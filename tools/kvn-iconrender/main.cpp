// kvn-iconrender <out folder> <picture.svg>...
//     writes <name>-1x.png, <name>-1.5x.png and <name>-2x.png for each picture: its own size (the
//     size the window shows it at) at 100 %, 150 % and 200 % display scaling.
// kvn-iconrender --ico <out.ico> <picture.svg>
//     writes a Windows icon with the sizes Explorer and the taskbar ask for, each drawn apart.
//
// The pictures are drawn by Qt Svg, as the window draws them where Qt Svg is present, so a window
// without Qt Svg shows the same pixels. Every file is written through a temporary file.
#include <QBuffer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgRenderer>
#include <QtEndian>
#include <cmath>
#include <cstdio>

namespace {

struct TScale {
    const char *Suffix;
    double Factor;
};
constexpr TScale kScales[] = {{"-1x", 1.0}, {"-1.5x", 1.5}, {"-2x", 2.0}};
// The sizes Windows picks an .exe's icon from, at 100 % to 200 % scaling.
constexpr int kIcoSizes[] = {16, 20, 24, 32, 40, 48, 64, 96, 128, 256};

void Fail(const QString &Message)
{
    std::fprintf(stderr, "kvn-iconrender: %s\n", qUtf8Printable(Message));
}

QImage Draw(QSvgRenderer &Renderer, QSize Size)
{
    QImage image(Size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    Renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(Size)));
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

bool WriteFile(const QString &Path, const QByteArray &Bytes)
{
    QSaveFile file(Path);
    if (!file.open(QIODevice::WriteOnly) || file.write(Bytes) != Bytes.size() || !file.commit()) {
        Fail(QStringLiteral("cannot write %1: %2").arg(Path, file.errorString()));
        return false;
    }
    return true;
}

QByteArray Png(const QImage &Image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    Image.save(&buffer, "PNG");
    return bytes;
}

bool RenderPngs(const QString &OutFolder, const QString &Svg)
{
    QSvgRenderer renderer(Svg);
    if (!renderer.isValid() || renderer.defaultSize().isEmpty()) {
        Fail(QStringLiteral("%1 is not a picture Qt Svg can draw").arg(Svg));
        return false;
    }
    const QString name = QFileInfo(Svg).completeBaseName();
    for (const TScale &scale : kScales) {
        const QSize size(int(std::lround(renderer.defaultSize().width() * scale.Factor)),
                         int(std::lround(renderer.defaultSize().height() * scale.Factor)));
        const QString out = OutFolder + QLatin1Char('/') + name + QLatin1String(scale.Suffix) + QLatin1String(".png");
        if (!WriteFile(out, Png(Draw(renderer, size))))
            return false;
    }
    return true;
}

// An .ico whose entries are PNG images, which Windows reads since Vista.
bool RenderIco(const QString &Out, const QString &Svg)
{
    QSvgRenderer renderer(Svg);
    if (!renderer.isValid()) {
        Fail(QStringLiteral("%1 is not a picture Qt Svg can draw").arg(Svg));
        return false;
    }
    constexpr int count = int(std::size(kIcoSizes));
    QByteArray header(6 + 16 * count, '\0');
    QByteArray images;
    qToLittleEndian<quint16>(1, header.data() + 2); // type: icon
    qToLittleEndian<quint16>(count, header.data() + 4);
    for (int i = 0; i < count; ++i) {
        const int size = kIcoSizes[i];
        const QByteArray png = Png(Draw(renderer, QSize(size, size)));
        char *entry = header.data() + 6 + 16 * i;
        entry[0] = char(size >= 256 ? 0 : size); // 0 stands for 256
        entry[1] = char(size >= 256 ? 0 : size);
        qToLittleEndian<quint16>(1, entry + 4);  // colour planes
        qToLittleEndian<quint16>(32, entry + 6); // bits per pixel
        qToLittleEndian<quint32>(quint32(png.size()), entry + 8);
        qToLittleEndian<quint32>(quint32(header.size() + images.size()), entry + 12);
        images += png;
    }
    return WriteFile(Out, header + images);
}

} // namespace

int main(int argc, char **argv)
{
    // Drawing needs no screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 3 && args[0] == QLatin1String("--ico"))
        return RenderIco(args[1], args[2]) ? 0 : 1;
    if (args.size() < 2 || args[0].startsWith(QLatin1String("--"))) {
        Fail(QStringLiteral("usage: kvn-iconrender <out folder> <picture.svg>... | --ico <out.ico> <picture.svg>"));
        return 2;
    }
    for (const QString &svg : args.mid(1)) {
        if (!RenderPngs(args[0], svg))
            return 1;
    }
    return 0;
}
