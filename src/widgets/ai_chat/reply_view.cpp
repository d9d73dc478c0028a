/*
 * Turns the blocks that parseReply reads from a reply into widgets. renderChatHtml walks the
 * blocks in order: a text block becomes a rich-text label and, under it, a row of product buttons,
 * while a table becomes a painted grid inside a sideways scroll area. Sizes flow upwards from the
 * content: the grid fixes its own size, the scroll area takes its height from the grid, and labels
 * look up their parent chain for the bubble that limits them. The widgets are made without a
 * parent, so the caller has to place them.
 */
#include "widgets/ai_chat/reply_view.h"

#include "i18n/i18n.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/flow_layout.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "widgets/product_detail_link.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace ai_chat {

namespace {

constexpr double kTextPixels = 13.5;
constexpr double kCellPixels = 12;

// A view that is as tall as what it holds, scrolling sideways when that is
// wider than the bubble.
class SidewaysScroll final : public QScrollArea
{
public:
    // The content keeps its own size because the area is not resizable; that is what lets it be
    // wider than the viewport and scroll. It must have its final size before fitHeight reads it,
    // hence adjustSize first.
    explicit SidewaysScroll(QWidget *content)
    {
        setObjectName(QStringLiteral("aiReplyTableScroll"));
        setFrameShape(QFrame::NoFrame);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setWidgetResizable(false);
        setWidget(content);
        content->adjustSize();
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        fitHeight();
    }
    QSize sizeHint() const override { return QSize(widget()->width(), height()); }

protected:
    // A new width can make the horizontal bar appear or vanish, so the height is worked out again.
    // It depends on widths alone, and with no vertical bar a change of height leaves the
    // viewport's width as it was, so the resize this causes settles at once.
    void resizeEvent(QResizeEvent *event) override
    {
        QScrollArea::resizeEvent(event);
        fitHeight();
    }

private:
    void fitHeight()
    {
        // Room for the bar is added only when it shows, or it would cover the last row: a grid 700
        // wide and 200 high in a 500 wide viewport gets 200 plus the bar's height, in an 800 wide
        // one just 200.
        const bool scrolls = widget()->width() > viewport()->width() && width() > 0;
        setFixedHeight(widget()->height() + (scrolls ? horizontalScrollBar()->sizeHint().height() : 0));
    }
};

QLabel *richText(const QList<TextRun> &runs, const QColor &color)
{
    auto *label = new FitLabel(Qt::RichText);
    label->setObjectName(QStringLiteral("aiReplyText"));
    label->setOpenExternalLinks(false);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setFont(theme::font(kTextPixels));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(theme::css(color)));
    label->setText(runsHtml(runs));
    return label;
}

// The product buttons under a text block, wrapping, in the order the reply names them.
QWidget *productRow(const QList<qint64> &ids)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("aiProductRow"));
    auto *flow = new FlowLayout(row, 6, 4);
    flow->setContentsMargins(0, 4, 0, 0);
    for (const qint64 id : ids)
        flow->addWidget(productViewButton(id));
    return row;
}

QLabel *cellLabel(const QString &text, bool bold)
{
    QLabel *label = plainLabel(text, kCellPixels, bold ? QFont::Bold : QFont::Normal);
    label->setObjectName(QStringLiteral("aiReplyCell"));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(theme::css(T::text)));
    return label;
}

// A cell's view: its text, and the button of the product it names when links are offered.
QWidget *cellView(const TableCell &cell)
{
    // The parser has already taken the marker out of the text, so without product links only the
    // remaining words are shown.
    if (!cell.productId || !product_detail_link::available()) {
        QLabel *label = cellLabel(cell.text, cell.bold);
        label->setContentsMargins(8, 6, 8, 6);
        return label;
    }
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("aiReplyProductCell"));
    auto *row = ui::paddedRow(box, {8, 4, 8, 4}, 6);
    // A cell that held nothing but a marker has empty text and shows the button alone.
    if (!cell.text.isEmpty())
        row->addWidget(cellLabel(cell.text, false));
    row->addWidget(productViewButton(*cell.productId));
    return box;
}

QWidget *tableView(const ReplyTable &table)
{
    // A table has no rows when none of its rows held a cell, or when its first row went past the
    // cells still allowed. A view of no size stands in, so a table block still gives exactly one
    // view.
    if (table.rows.isEmpty()) {
        auto *empty = new QWidget;
        empty->setObjectName(QStringLiteral("aiReplyTableEmpty"));
        empty->setFixedSize(0, 0);
        return empty;
    }
    return new SidewaysScroll(new TableGrid(table));
}

// The bubble a reply view stands in limits its width, less the bubble's padding.
constexpr int kBubbleInset = 30;
constexpr int kDefaultLimit = 560;

} // namespace

FitLabel::FitLabel(Qt::TextFormat format, QWidget *parent) : QLabel(parent)
{
    setTextFormat(format);
    setWordWrap(true);
}

int FitLabel::idealWidth() const
{
    // Measuring lays out a whole document, so the result is kept until the text changes. The font
    // is not part of that check, so set it before the first measurement, as richText does. A
    // measured width is at least 2, so 0 means not measured yet, which also covers a new label
    // with empty text.
    if (measured_ != text() || ideal_ == 0) {
        QTextDocument doc;
        doc.setDefaultFont(font());
        doc.setDocumentMargin(0);
        if (textFormat() == Qt::RichText)
            doc.setHtml(text());
        else
            doc.setPlainText(text());
        measured_ = text();
        // Rounded up with two pixels to spare, so that the longest line does not wrap for want of
        // a fraction: 120.3 becomes 123.
        ideal_ = int(std::ceil(doc.idealWidth())) + 2;
    }
    return ideal_;
}

// The hint depends on where the label stands: the nearest ancestor named aiBubble sets the limit,
// and outside a bubble it is kDefaultLimit. With a bubble of at most 600 the limit is 570, so text
// needing 123 gets 123 and text needing 900 gets 570 and wraps. The floor of 40 keeps a very
// narrow bubble from giving a tiny or negative width.
QSize FitLabel::sizeHint() const
{
    int limit = kDefaultLimit;
    for (const QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (w->objectName() == u"aiBubble") {
            limit = std::max(40, w->maximumWidth() - kBubbleInset);
            break;
        }
    }
    const QMargins margins = contentsMargins();
    const int width = std::min(idealWidth() + margins.left() + margins.right(), limit);
    return {width, heightForWidth(width)};
}

QString runsHtml(const QList<TextRun> &runs)
{
    QString html = QStringLiteral("<div style=\"line-height: 145%; white-space: pre-wrap;\">");
    for (const TextRun &run : runs) {
        // Escaping comes first; the other way round the inserted break tags would be escaped and
        // shown as text. A bold "a<b" becomes "<b>a&lt;b</b>".
        QString piece = run.text.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>"));
        if (run.italic)
            piece = QStringLiteral("<i>") + piece + QStringLiteral("</i>");
        if (run.bold)
            piece = QStringLiteral("<b>") + piece + QStringLiteral("</b>");
        html += piece;
    }
    return html + QStringLiteral("</div>");
}

QList<QWidget *> renderChatHtml(const QString &reply, const QColor &color)
{
    QList<QWidget *> views;
    for (const ReplyBlock &block : parseReply(reply)) {
        if (block.kind == ReplyBlock::Kind::table) {
            views.append(tableView(block.table));
            continue;
        }
        // A text block may give two views, one or none: a block of markers alone has no runs, and
        // without product links it has no buttons either.
        if (!block.runs.isEmpty())
            views.append(richText(block.runs, color));
        if (!block.productIds.isEmpty() && product_detail_link::available())
            views.append(productRow(block.productIds));
    }
    return views;
}

QPushButton *productViewButton(qint64 productId)
{
    const QString label = i18n::tr(QStringLiteral("common.view"));
    QPushButton *button = ui::labelButton(QStringLiteral("aiProductView"), label, QStringLiteral("visibility"),
                                          {.fill = ui::ButtonFill::outlined, .size = ui::ButtonSize::small,
                                           .iconSize = 14});
    button->setProperty("productId", productId);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The button is also the connection's context, so the captured pointer is used only while the
    // button lives.
    QObject::connect(button, &QPushButton::clicked, button,
                     [button, productId] { product_detail_link::open(button, productId); });
    return button;
}

// The margin and spacing of one pixel leave the gaps in which paintEvent draws its lines, so
// change them together. SetFixedSize holds the widget at the layout's size, whatever the bubble's
// width.
TableGrid::TableGrid(const ReplyTable &table, QWidget *parent) : QWidget(parent), hasHeader_(table.hasHeader)
{
    setObjectName(QStringLiteral("aiReplyTable"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(1, 1, 1, 1);
    grid->setSpacing(1);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    for (int r = 0; r < int(table.rows.size()); ++r) {
        for (int c = 0; c < int(table.rows[r].size()); ++c) {
            grid->addWidget(cellView(table.rows[r][c]), r, c);
        }
    }
}

void TableGrid::paintEvent(QPaintEvent *)
{
    const auto *grid = static_cast<QGridLayout *>(layout());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half the pen's width of 0.7 is taken off each side, so the border's stroke stays inside the
    // widget.
    const QRectF outer = QRectF(rect()).adjusted(0.35, 0.35, -0.35, -0.35);
    if (hasHeader_ && grid->rowCount() > 0) {
        // QRect's bottom is the last pixel inside, so one is added to reach the edge. The fill
        // comes before the lines, which would otherwise be covered.
        const QRect first = grid->cellRect(0, 0);
        p.fillRect(QRectF(outer.left(), outer.top(), outer.width(), first.bottom() + 1 - outer.top()), T::field);
    }
    p.setPen(QPen(T::border, 0.7));
    p.drawRect(outer);
    for (int r = 1; r < grid->rowCount(); ++r) {
        // The middle of the gap above the row: with a first row 28 high, starting at 1, the next
        // one starts at 30 and the line lies at 29.5. Counting from 1 leaves the outer edges to
        // the rectangle.
        const double y = grid->cellRect(r, 0).top() - 0.5;
        p.drawLine(QPointF(outer.left(), y), QPointF(outer.right(), y));
    }
    for (int c = 1; c < grid->columnCount(); ++c) {
        const double x = grid->cellRect(0, c).left() - 0.5;
        p.drawLine(QPointF(x, outer.top()), QPointF(x, outer.bottom()));
    }
}

} // namespace ai_chat
