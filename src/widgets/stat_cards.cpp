/*
 * Lays out and fills the two forms of headline numbers. StatCardsRow gets finished texts, builds
 * its cards once and places them by hand, with the column count derived from the width both when a
 * parent layout asks for a height and when a resize comes. StatCardsBar starts hidden, hands its
 * keys to a StatsArea and rebuilds its strip from the values when that one reports a change; it
 * appears once it has both values and a parent.
 */
#include "widgets/stat_cards.h"

#include "areas/stats/stats_area.h"
#include "services/list_loader.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/elided_label.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/rounded_box.h"
#include "utils/money.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kColumnWidth = 240;
constexpr int kCardHeight = 76;
constexpr int kCardGap = 10;
constexpr int kTile = 40;
constexpr int kBarHeight = 64;
constexpr int kBarCardMinWidth = 96;


// One line that shrinks as a whole when it is wider than its place, never cut or wrapped.
class FitText final : public QWidget
{
public:
    FitText(QString text, QFont font, QWidget *parent = nullptr)
        : QWidget(parent), text_(std::move(text)), font_(std::move(font))
    {
        setAccessibleName(text_);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setFixedHeight(QFontMetrics(font_).height());
    }

    QString text() const { return text_; }
    // The scale the text is drawn at, 1 when it fits.
    double scale() const
    {
        const int wanted = QFontMetrics(font_).horizontalAdvance(text_);
        return wanted > width() && wanted > 0 ? double(width()) / wanted : 1.0;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setPen(T::text);
        p.setFont(font_);
        const double s = scale();
        p.translate(0, height() / 2.0);
        p.scale(s, s);
        // The painter is scaled about the left end of the middle line, so the box is divided by
        // the scale to cover the widget again. Text 200 px wide in a widget of 100 by 30 px gets a
        // scale of 0.5 and a box of 200 by 60 px, which is drawn at 100 by 30.
        const QRectF line(0, -height() / 2.0 / s, width() / s, height() / s);
        p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text_);
    }

private:
    QString text_;
    QFont font_;
};

QFrame *makeCard(const StatCard &card, QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setProperty("kind", QStringLiteral("card"));
    frame->setFixedHeight(kCardHeight);
    frame->setAccessibleName(card.label);
    auto *row = ui::paddedRow(frame, {14, 0, 14, 0}, 12);

    auto *tile = new QLabel;
    tile->setFixedSize(kTile, kTile);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(icons::icon(card.icon, card.color).pixmap(20, 20));
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px; border: none;")
                            .arg(theme::css(theme::withOpacity(card.color, 0.12))));
    row->addWidget(tile);

    auto *texts = ui::columnIn(row, 2, 1);
    texts->addStretch(1);
    auto *value = new FitText(card.value, theme::font(22, QFont::Bold));
    value->setObjectName(QStringLiteral("statValue"));
    texts->addWidget(value);
    auto *label = new ElidedLabel(card.label);
    label->setObjectName(QStringLiteral("statLabel"));
    label->setFont(theme::font(11, QFont::Medium));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(T::muted)));
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    texts->addWidget(label);
    texts->addStretch(1);
    return frame;
}

// A card of the bar: the value over the label.
QFrame *makeBarCard(const QString &label, const QString &value)
{
    QFrame *frame = ui::roundedBox(QStringLiteral("statBarCard"), T::field, T::border, 10);
    frame->setMinimumWidth(kBarCardMinWidth);
    frame->setAccessibleName(label);
    auto *column = ui::paddedColumn(frame, {14, 8, 14, 8}, 2);
    QLabel *valueLabel = plainLabel(value, 18, QFont::Bold);
    QLabel *caption = plainLabel(label, 11.5);
    caption->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(T::muted)));
    column->addWidget(valueLabel);
    column->addWidget(caption);
    return frame;
}

} // namespace

// ---- StatCardsRow -------------------------------------------------------------------

StatCardsRow::StatCardsRow(QList<StatCard> cards, QWidget *parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    for (const StatCard &card : cards)
        cards_.append(makeCard(card, this));
}

StatCardsRow *StatCardsRow::replace(QWidget *row, QBoxLayout *slot, QList<StatCard> cards, const QString &objectName)
{
    if (row) {
        // Hidden first because deleteLater() waits for the event loop, and the old row would
        // otherwise stand beside the new one until then.
        row->hide();
        row->deleteLater();
    }
    auto *fresh = new StatCardsRow(std::move(cards));
    fresh->setObjectName(objectName);
    slot->addWidget(fresh);
    return fresh;
}

int StatCardsRow::columnsFor(int width, int cardCount)
{
    // Five cards at 1000 px: 1000 / 240 gives 4 columns. A lone card at 300 px gets 1, as the card
    // count caps the minimum of two; the outer 1 keeps the result usable as a divisor even for
    // zero cards.
    return qMax(1, qMin(qMax(2, width / kColumnWidth), cardCount));
}

int StatCardsRow::heightForWidth(int width) const
{
    if (cards_.isEmpty())
        return 0;
    const int columns = columnsFor(width, int(cards_.size()));
    // Division rounded up: 5 cards in 4 columns make 2 rows, 2 * 76 + 10 = 162 px high.
    const int rows = (int(cards_.size()) + columns - 1) / columns;
    return rows * kCardHeight + (rows - 1) * kCardGap;
}

QSize StatCardsRow::sizeHint() const
{
    const int width = int(cards_.size()) * kColumnWidth;
    return {width, heightForWidth(width)};
}

// Width 0 gives the fewest columns and so the tallest layout: five cards in two columns need 3
// rows, 248 px.
QSize StatCardsRow::minimumSizeHint() const { return {0, heightForWidth(0)}; }

void StatCardsRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (cards_.isEmpty())
        return;
    const int columns = columnsFor(width(), int(cards_.size()));
    const double cardWidth = (width() - (columns - 1) * kCardGap) / double(columns);
    for (qsizetype i = 0; i < cards_.size(); ++i) {
        const int column = int(i) % columns;
        const int row = int(i) / columns;
        // Both edges are rounded from exact positions, so rounding errors don't add up and the
        // last column ends at the right edge. At 1000 px with 4 columns a card is 242.5 px wide:
        // the first spans 0 to 243 and the second 253 to 495.
        const int x = qRound(column * (cardWidth + kCardGap));
        const int right = qRound(column * (cardWidth + kCardGap) + cardWidth);
        cards_.at(i)->setGeometry(x, row * (kCardHeight + kCardGap), right - x, kCardHeight);
    }
}

// ---- StatCardsBar -------------------------------------------------------------------

StatCardsBar::StatCardsBar(QString path, QList<StatSpec> cards, QWidget *parent)
    : QWidget(parent), cards_(std::move(cards))
{
    // An explicit hide, so showing the parent page doesn't bring up the empty bar.
    setVisible(false);
    QList<StatField> fields;
    for (const StatSpec &card : std::as_const(cards_))
        fields.append({card.key, card.money});
    stats_ = new StatsArea(std::move(path), std::move(fields), this);
    // Connected, and the layout made, before the first reload(), since fill() adds to that layout.
    connect(stats_, &StatsArea::changed, this, &StatCardsBar::fill);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    stats_->reload();
}

void StatCardsBar::reload() { stats_->reload(); }

void StatCardsBar::fill()
{
    // No values leaves things as they are: hidden before the first success, the former strip after
    // it.
    if (!stats_->values())
        return;
    const QList<qint64> &values = *stats_->values();
    auto *strip = new QWidget;
    auto *row = ui::bareRow(strip, kCardGap);
    values_.clear();
    // Values are matched to cards by position, which relies on the fields having been handed over
    // in card order; the shorter list ends the loop.
    for (qsizetype i = 0; i < cards_.size() && i < values.size(); ++i) {
        const StatSpec &card = cards_.at(i);
        const QString text = card.money ? money::shown(values.at(i), QStringLiteral("AMD")) : QString::number(values.at(i));
        values_.append(text);
        row->addWidget(makeBarCard(card.label, text));
    }
    row->addStretch(1);
    // A reload replaces the strip the last reply built.
    delete scroll_;
    scroll_ = new QScrollArea;
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of the strip, so deleting it at the next fill removes the
    // cards too.
    scroll_->setWidget(strip);
    layout_->addWidget(scroll_);
    setFixedHeight(kBarHeight);
    loaded_ = true;
    // Shown only inside its page: a bar without a parent would become a window.
    if (parentWidget())
        show();
}

bool StatCardsBar::event(QEvent *event)
{
    // Covers a bar that loaded before it was put into a page, when fill() couldn't show it;
    // `loaded_` keeps an unloaded one hidden.
    if (event->type() == QEvent::ParentChange && loaded_ && parentWidget())
        show();
    return QWidget::event(event);
}

namespace stat_cards {

// Taking both by value keeps them in the coroutine's own frame, whatever happens to the caller's
// copies.
QCoro::Task<qint64> countOf(QString path, Query query)
{
    co_return co_await ListLoader::countOf(std::move(path), std::move(query));
}

} // namespace stat_cards
