/*
 * Draws text that is cut with an ellipsis when it doesn't fit, on one line or on up to `lines_`
 * lines. `shownAt` decides what is visible at a given width, with newlines between the lines, and
 * both painting and `heightForWidth` go through it, so they agree. The setters store their value
 * and then ask for a new layout and a repaint. `elideToLines` does the line breaking and needs no
 * widget.
 */
#include "ui/elided_label.h"

#include "theme.h"
#include "ui/plain_tooltip.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStringList>
#include <QTextLayout>
#include <QToolTip>
#include <climits>

ElidedLabel::ElidedLabel(QString text, QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setText(text);
}

void ElidedLabel::setText(const QString &text)
{
    text_ = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

bool ElidedLabel::isElided() const
{
    if (lines_ > 1)
        return shownAt(width()) != elideToLines(text_, font(), qMax(1, width()), INT_MAX);
    return fontMetrics().horizontalAdvance(text_) > width();
}

void ElidedLabel::setMaxLines(int lines)
{
    lines_ = qMax(1, lines);
    QSizePolicy policy = sizePolicy();
    // Height depends on width only with several lines; a single line keeps one fixed height.
    policy.setHeightForWidth(lines_ > 1);
    policy.setVerticalPolicy(lines_ > 1 ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    setSizePolicy(policy);
    updateGeometry();
    update();
}

void ElidedLabel::setLineHeight(double factor)
{
    lineHeight_ = factor > 0 ? factor : 1.0;
    updateGeometry();
    update();
}

QStringList ElidedLabel::linesAt(int width) const
{
    if (text_.isEmpty())
        return {};
    return shownAt(width).split(u'\n');
}

int ElidedLabel::lineStep() const { return qRound(fontMetrics().lineSpacing() * lineHeight_); }

QString ElidedLabel::shownAt(int width) const
{
    if (lines_ > 1)
        return elideToLines(text_, font(), qMax(1, width), lines_);
    return fontMetrics().elidedText(text_, Qt::ElideRight, width);
}

int ElidedLabel::heightForWidth(int width) const
{
    // The last line adds the font's height and not a step, so extra spacing falls only between
    // lines: three lines at a step of 25 and a height of 17 take 2 * 25 + 17 = 67. Empty text
    // still counts as one line.
    const int lines = int(shownAt(width).count(u'\n')) + 1;
    return lineStep() * (lines - 1) + fontMetrics().height();
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    return {fm.horizontalAdvance(text_) + 1, fm.height()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    return {fm.horizontalAdvance(QStringLiteral("…")) * 2, fm.height()};
}

bool ElidedLabel::event(QEvent *event)
{
    // The full text is offered only when the label has no tooltip of its own and the text is cut;
    // otherwise the event goes the usual way.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty() && isElided()) {
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), ui::plainToolTip(text_), this);
        return true;
    }
    return QWidget::event(event);
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(palette().color(foregroundRole()));
    if (lines_ > 1) {
        const int height = fontMetrics().height();
        int y = (this->height() - heightForWidth(width())) / 2;
        for (const QString &line : linesAt(width())) {
            p.drawText(QRect(0, y, width(), height), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
            y += lineStep();
        }
        return;
    }
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownAt(width()));
}

ElidedLabel *elidedLine(const QString &text, double pixels, const QColor &color, QFont::Weight weight)
{
    auto *label = new ElidedLabel(text);
    label->setFont(theme::font(pixels, weight));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(color)));
    // With its width hint ignored, the label takes the width the layout gives, however long the
    // text is.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    return label;
}

QString elideToLines(const QString &given, const QFont &font, int width, int lines)
{
    // The layout breaks a line at a line separator only.
    QString text = given;
    text.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList kept;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // On the last line allowed, all the text still left is put on one line and cut at the
        // width, so an ellipsis shows that some is missing. `simplified` turns the separators in
        // it into spaces. `lines` has to be 1 or more: with 0 this never matches and nothing is
        // limited.
        if (kept.size() == lines - 1) {
            const QString rest = text.mid(line.textStart());
            kept.append(QFontMetrics(font).elidedText(rest.simplified(), Qt::ElideRight, width));
            break;
        }
        const QString piece = text.mid(line.textStart(), line.textLength()).trimmed();
        // A word longer than the line is cut too: no line reaches past the width.
        kept.append(line.naturalTextWidth() > width ? QFontMetrics(font).elidedText(piece, Qt::ElideRight, width) : piece);
    }
    layout.endLayout();
    return kept.join(u'\n');
}
