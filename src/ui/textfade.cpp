#include "ui/textfade.h"

#include <QAccessible>
#include <QPainter>
#include <algorithm>

namespace kvn {

TTextFader::TTextFader(QWidget *Parent) : QWidget(Parent)
{
    resize(200, 16);
    FTimer.setParent(this);
    connect(&FTimer, &QTimer::timeout, this, &TTextFader::Tick);
}

TTextFader::~TTextFader()
{
    FTimer.stop();
}

void TTextFader::SetActive(bool Value)
{
    if (Value == FActive)
        return;
    FActive = Value;
    FFadeProgress = 100;
    if (FActive) {
        FRepeatedCount = 0;
        FTimer.start(5);
    } else {
        FTimer.stop();
        update();
    }
}

void TTextFader::SetAlignment(Qt::Alignment Value)
{
    if (Value == FAlignment)
        return;
    FAlignment = Value;
    update();
}

void TTextFader::SetFadeDelay(int Milliseconds)
{
    FFadeDelay = std::clamp(Milliseconds, 0, 65535);
    if (FFadeProgress < 100)
        FTimer.setInterval(FFadeDelay);
}

void TTextFader::SetFadeStep(int Percent)
{
    FFadeStep = std::clamp(Percent, 1, 100);
}

void TTextFader::SetLineDelay(int Milliseconds)
{
    FLineDelay = std::clamp(Milliseconds, 0, 65535);
    if (FFadeProgress == 100)
        FTimer.setInterval(FLineDelay);
}

void TTextFader::SetLines(const QStringList &Value)
{
    FLines = Value;
    if (FLineIndex > FLines.size() - 1)
        FLineIndex = static_cast<int>(FLines.size()) - 1;
    // Emptied only to be filled again at once: the old message stays until the new one is there.
    if (!FLines.isEmpty())
        UpdateFullText();
}

void TTextFader::UpdateFullText()
{
    QStringList messages;
    for (const QString &line : std::as_const(FLines)) {
        QString text = UnescapeLine(line);
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        if (!text.trimmed().isEmpty())
            messages << text;
    }
    const QString full = messages.join(u'\n');
    if (full == FFullText)
        return;
    FFullText = full;
    setToolTip(full);
    // A screen reader hears the status line change as it would hear a status bar's.
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

void TTextFader::SetWordWrap(bool Value)
{
    if (Value == FWordWrap)
        return;
    FWordWrap = Value;
    update();
}

void TTextFader::SetTransparent(bool Value)
{
    if (Value == FTransparent)
        return;
    FTransparent = Value;
    update();
}

void TTextFader::Reset()
{
    FFadeProgress = 100;
    FOldText.clear();
    FCurText.clear();
    FLineIndex = -1;
    if (FActive)
        FTimer.setInterval(5);
    else
        update();
}

QString TTextFader::UnescapeLine(const QString &Line)
{
    QString result;
    result.reserve(Line.size());
    for (qsizetype i = 0; i < Line.size(); ++i) {
        const QChar c = Line.at(i);
        if (c != u'\\') {
            result += c;
            continue;
        }
        if (i + 1 >= Line.size())
            break;
        const QChar next = Line.at(++i);
        if (next == u'\\')
            result += u'\\';
        else if (next == u'n')
            result += QStringLiteral("\r\n");
        else if (next == u't')
            result += u'\t';
    }
    return result;
}

QString TTextFader::EscapeLine(const QString &Text)
{
    QString line = Text;
    return line.replace(u'\\', QStringLiteral("\\\\"));
}

void TTextFader::SetLineIndex(int Index)
{
    const int last = static_cast<int>(FLines.size()) - 1;
    Index = last < 0 ? -1 : std::clamp(Index, 0, last);
    if (Index == FLineIndex)
        return;
    FLineIndex = Index;
    if (FFadeProgress == 100)
        FTimer.setInterval(FLineDelay);
}

QString TTextFader::NextLine()
{
    if (FLineIndex + 1 == FLines.size()) {
        ++FRepeatedCount;
        if (FRepeatCount != 0 && FRepeatedCount >= FRepeatCount) {
            SetActive(false);
        } else {
            SetLineIndex(0);
        }
    } else {
        SetLineIndex(FLineIndex + 1);
    }
    return FLineIndex < 0 ? QString() : UnescapeLine(FLines.at(FLineIndex));
}

void TTextFader::Tick()
{
    if (FFadeProgress == 100) {
        // Nothing left that would change what is on screen: the cycle ends here, and the timer
        // with it, instead of fading the same text into itself.
        const bool allShown = std::all_of(FLines.cbegin(), FLines.cend(),
                                          [this](const QString &Line) { return UnescapeLine(Line) == FCurText; });
        if (allShown && FOldText == FCurText) {
            SetActive(false);
            return;
        }
        FOldText = FCurText;
        FCurText = NextLine();
        if (FActive) {
            FFadeProgress = 0;
            FTimer.setInterval(FFadeDelay);
        }
    }
    FFadeProgress = std::min(100, FFadeProgress + FFadeStep);
    repaint();
    if (FFadeProgress == 100) {
        FTimer.setInterval(FLineDelay);
        emit Complete();
    }
}

void TTextFader::DrawText(QPainter &Painter, const QString &Text) const
{
    int flags = static_cast<int>(FAlignment) | Qt::TextExpandTabs;
    if (FWordWrap)
        flags |= Qt::TextWordWrap;
    // Windows line breaks count once.
    QString shown = Text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Wrapped or not, a message longer than the control ends in an ellipsis, not in a cut word;
    // the tooltip and the accessible name have it in full.
    shown = FittedText(shown, Painter.fontMetrics(), width(), height(), FWordWrap);
    const QRect measured = Painter.fontMetrics().boundingRect(QRect(0, 0, width(), 0x7fff), flags, shown);
    const QRect band(0, (height() - measured.height()) / 2, width(), measured.height());
    Painter.drawText(band, flags, shown);
}

QString TTextFader::FittedText(const QString &Text, const QFontMetrics &Metrics, int Width, int Height, bool Wrap)
{
    if (Width <= 0)
        return QString();
    const int room = std::max(1, Height / std::max(1, Metrics.lineSpacing()));
    QStringList lines;
    const QStringList paragraphs = Text.split(u'\n');
    bool more = false;
    for (qsizetype p = 0; p < paragraphs.size(); ++p) {
        QString rest = paragraphs[p];
        do {
            if (lines.size() == room) {
                more = true;
                break;
            }
            if (!Wrap || Metrics.horizontalAdvance(rest) <= Width) {
                lines << Metrics.elidedText(rest, Qt::ElideRight, Width);
                rest.clear();
                break;
            }
            // The longest start of the rest that fits, broken after a space where there is one.
            qsizetype fit = rest.size();
            while (fit > 1 && Metrics.horizontalAdvance(rest.left(fit)) > Width)
                --fit;
            const qsizetype space = rest.lastIndexOf(u' ', fit);
            const qsizetype cut = space > 0 ? space : fit;
            lines << rest.left(cut);
            rest = rest.mid(cut).trimmed();
        } while (!rest.isEmpty());
        if (more || (!rest.isEmpty()))
            break;
        if (p + 1 < paragraphs.size() && lines.size() == room) {
            more = true;
            break;
        }
    }
    if (!lines.isEmpty()) {
        QString &last = lines.last();
        if (more)
            last = Metrics.elidedText(last + QStringLiteral(" \u2026"), Qt::ElideRight, Width);
        else if (Metrics.horizontalAdvance(last) > Width)
            last = Metrics.elidedText(last, Qt::ElideRight, Width);
    }
    return lines.join(u'\n');
}

void TTextFader::paintEvent(QPaintEvent *)
{
    if (FDrawing)
        return;
    FDrawing = true;
    QPainter painter(this);
    if (!FTransparent)
        painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::WindowText));
    // The background shows through, so blending the two texts by opacity mixes them
    // exactly as a per-pixel cross-fade over that background would.
    if (FFadeProgress >= 100) {
        DrawText(painter, FCurText);
    } else {
        painter.setOpacity((100 - FFadeProgress) / 100.0);
        DrawText(painter, FOldText);
        painter.setOpacity(FFadeProgress / 100.0);
        DrawText(painter, FCurText);
    }
    FDrawing = false;
}

} // namespace kvn
