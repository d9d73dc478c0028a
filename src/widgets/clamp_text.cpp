/*
 * Shows a text on one line and, when it had to be cut at the character limit, offers the whole of
 * it in a dialog. The cut is made once, by clamp, and its clamped flag then decides everything
 * else: the accent ellipsis, the click cursor, keyboard focus and whether input opens the dialog.
 * Painting may shorten the line further when the widget is narrow, but that alone does not make it
 * clickable. Table cells take the same path without a widget, carrying the cut text and a tap
 * handler.
 */
#include "widgets/clamp_text.h"

#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/responsive.h"
#include "utils/detached.h"
#include "widgets/responsive_table.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcClampText, "kelo.ui", QtWarningMsg)

namespace {

const QString kEllipsis = QStringLiteral("…");
constexpr int kFullTextWidth = 460;
constexpr int kDialogPadding = 24;

// Measuring and painting both go through this font; if they differed, the room kept for the
// ellipsis would not match what is drawn.
QFont ellipsisFont(const QFont &base)
{
    QFont f = base;
    f.setWeight(QFont::Bold);
    return f;
}

// The whole text, selectable, with an OK button.
QWidget *fullTextPanel(const QString &text, QWidget *parent)
{
    auto *panel = new QWidget(parent);
    auto *column = ui::paddedColumn(panel, {kDialogPadding, kDialogPadding, kDialogPadding, 12}, 16);

    // Escaped once and marked up for the line height; line breaks kept.
    auto *label = new QLabel(QStringLiteral("<p style='white-space:pre-wrap; line-height:145%'>")
                             + text.toHtmlEscaped() + QStringLiteral("</p>"));
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setFont(theme::font(14));
    label->setMaximumWidth(kFullTextWidth);
    label->setObjectName(QStringLiteral("clampFullText"));
    label->setAccessibleName(text);
    column->addWidget(label);

    auto *ok = new QPushButton(i18n::tr(QStringLiteral("common.ok")));
    ok->setProperty("variant", QStringLiteral("text"));
    ok->setAccessibleName(ok->text());
    QObject::connect(ok, &QPushButton::clicked, panel, [panel] { responsive::closeRoute(panel, true); });
    auto *actions = ui::rowIn(column);
    actions->addStretch();
    actions->addWidget(ok);
    return panel;
}

} // namespace

// Trims first, so outer blanks do not count towards the limit, and an empty text becomes a dash
// that is not clamped. With maxChars 12 and wordSlack 5, "The quick brown fox" is first cut to
// "The quick br"; its last blank, at 9, is not below 7, so the result is "The quick". With
// wordSlack 2 the bound is 10 and the cut stays inside the word.
ClampText::Piece ClampText::clamp(const QString &text, int maxChars, int wordSlack)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {i18n::kDash, false};
    if (trimmed.size() <= maxChars)
        return {trimmed, false};
    QString piece = trimmed.left(maxChars);
    const qsizetype blank = piece.lastIndexOf(u' ');
    if (blank >= 0 && blank >= maxChars - wordSlack)
        piece.truncate(blank);
    // Never leave half of a surrogate pair at the cut.
    if (!piece.isEmpty() && piece.back().isHighSurrogate())
        piece.chop(1);
    // Truncating at the last of several blanks leaves the others at the end, where they would part
    // the text from its ellipsis.
    while (!piece.isEmpty() && piece.back().isSpace())
        piece.chop(1);
    return {piece, true};
}

ClampText::ClampText(QString text, int maxChars, QWidget *parent)
    : QWidget(parent), trimmed_(text.trimmed()), piece_(clamp(text, maxChars))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Assistive tools get the whole text even when the line is cut; an empty one is announced as
    // the dash.
    setAccessibleName(trimmed_.isEmpty() ? piece_.text : trimmed_);
    if (piece_.clamped) {
        setCursor(theme::clickCursor(true));
        setFocusPolicy(Qt::StrongFocus);
    }
}

QSize ClampText::sizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    int width = fm.horizontalAdvance(piece_.text);
    if (piece_.clamped)
        width += QFontMetrics(ellipsisFont(font())).horizontalAdvance(kEllipsis);
    return {width + 1, fm.height()};
}

// Room for two ellipses lets a layout squeeze the line far below its size hint; paintEvent then
// elides the text.
QSize ClampText::minimumSizeHint() const
{
    return {QFontMetrics(ellipsisFont(font())).horizontalAdvance(kEllipsis) * 2, fontMetrics().height()};
}

void ClampText::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    // The ellipsis gets its room first and the text is elided to the rest: at width 100 with a 12
    // px ellipsis the text has 88.
    const int ellipsisWidth =
        piece_.clamped ? QFontMetrics(ellipsisFont(font())).horizontalAdvance(kEllipsis) : 0;
    const QString shown = fontMetrics().elidedText(piece_.text, Qt::ElideRight, width() - ellipsisWidth);
    p.setPen(trimmed_.isEmpty() ? T::muted : T::text);
    p.drawText(rect(), flags, shown);
    if (!piece_.clamped)
        return;
    // The ellipsis directly follows a short text, but never starts so far right that it would be
    // clipped.
    const int x = qMin(fontMetrics().horizontalAdvance(shown), width() - ellipsisWidth);
    p.setPen(T::accent);
    p.setFont(ellipsisFont(font()));
    p.drawText(rect().adjusted(x, 0, 0, 0), flags, kEllipsis);
    if (hasFocus()) {
        p.setPen(QPen(T::accent, 1));
        p.drawLine(0, height() - 1, width(), height() - 1);
    }
}

void ClampText::mouseReleaseEvent(QMouseEvent *event)
{
    // The release must land inside the widget, so dragging out after the press cancels the click.
    if (piece_.clamped && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        openFull(this, trimmed_);
    QWidget::mouseReleaseEvent(event);
}

void ClampText::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (piece_.clamped && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        openFull(this, trimmed_);
        return;
    }
    QWidget::keyPressEvent(event);
}

// The text is taken by value because the coroutine outlives the call that started it. Failures are
// caught and logged here, since the event handlers drop the returned task and would not see them.
QCoro::Task<> ClampText::openFull(QWidget *context, QString text)
{
    try {
        responsive::AppModalOptions options;
        options.maxWidth = kFullTextWidth + 2 * kDialogPadding;
        options.showCloseButton = false;
        // A named builder: GCC 12 mishandles lambda temporaries inside co_await.
        const responsive::ContentBuilder build = [text](QWidget *parent) { return fullTextPanel(text, parent); };
        co_await responsive::showAppModal<bool>(context, build, options);
    } catch (const std::exception &e) {
        qCWarning(lcClampText) << "full text dialog failed:" << e.what();
    }
}

TableCell ClampText::tableCell(const QString &text, int maxChars, int wordSlack)
{
    const Piece piece = clamp(text, maxChars, wordSlack);
    TableCell cell = TableCell::of(piece.clamped ? piece.text + kEllipsis : piece.text);
    if (piece.clamped) {
        const QString whole = text.trimmed();
        // The handler captures the whole trimmed text, not the cut piece, and opens the dialog
        // over the table it is handed at the tap. Texts that fit get no handler.
        cell.onTextTap = [whole](QWidget *table) { utils::detached(openFull(table, whole), "full text"); };
    }
    return cell;
}
