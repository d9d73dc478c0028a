/*
 * Wraps plain text into a limited number of lines and paints them. The height, the size hint and
 * the painting all take their lines from linesAt(), so they agree on the line count for the same
 * width.
 */
#include "screens/agent_screens/clamped_label.h"

#include <QPainter>
#include <QTextLayout>

ClampedLabel::ClampedLabel(QString text, int maxLines, double lineHeight, QWidget *parent)
    : QWidget(parent), text_(std::move(text)), maxLines_(qMax(1, maxLines)), lineHeight_(lineHeight)
{
    // A line break of the text stays one within the layout.
    text_.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(text_);
}

QStringList ClampedLabel::linesAt(int width) const
{
    QStringList lines;
    if (text_.isEmpty() || width <= 0)
        return lines;
    QTextLayout layout(text_, font());
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // With a limit of 3, the first two lines come from the layout and the third is built here
        // from what remains.
        if (lines.size() == maxLines_ - 1) {
            // The last line takes the rest of the text, cut to the width.
            QString rest = text_.mid(line.textStart());
            // The remainder is drawn as one line, so its breaks become spaces before it is cut.
            rest.replace(QChar::LineSeparator, QLatin1Char(' '));
            lines << fontMetrics().elidedText(rest.trimmed(), Qt::ElideRight, width);
            break;
        }
        lines << text_.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

int ClampedLabel::lineStep() const { return qRound(fontMetrics().lineSpacing() * lineHeight_); }

int ClampedLabel::heightForWidth(int width) const
{
    const int count = int(linesAt(width).size());
    // The last line adds the font height, not a full step: 3 lines with a step of 20 and a height
    // of 16 need 2 * 20 + 16 = 56.
    return count == 0 ? 0 : (count - 1) * lineStep() + fontMetrics().height();
}

QSize ClampedLabel::sizeHint() const
{
    // Longer text asks for 400 pixels and gets the height it needs when wrapped at that width.
    const int width = qMin(fontMetrics().horizontalAdvance(text_) + 1, 400);
    return {width, heightForWidth(width)};
}

QSize ClampedLabel::minimumSizeHint() const { return {fontMetrics().horizontalAdvance(QStringLiteral("…")) * 2, 0}; }

void ClampedLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(palette().color(foregroundRole()));
    int y = 0;
    for (const QString &line : linesAt(width())) {
        p.drawText(QRect(0, y, width(), fontMetrics().height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   line);
        y += lineStep();
    }
}
