/*
 * Shows the website tools a user may use as a centred grid of cards, and asks for a tool's page
 * when its card is clicked. The screen filters its tools by the user's rights and hands fresh
 * cards to the grid, which owns them, again at each change of the app state. A card animates its
 * own hover value and reports each step; the grid answers by moving the card and repainting its
 * shadow. The grid paints the shadow because a widget cannot draw outside its own rectangle. Look,
 * page name and rights are looked up by tool in separate switches, which have to be kept in step.
 */
#include "screens/website/website_hub_screen.h"

#include "i18n/i18n.h"
#include "services/desktop_events.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/drop_shadow.h"
#include "ui/hover_feedback.h"
#include "ui/icons.h"
#include "ui/plain_label.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>

namespace {

constexpr int kGap = 22;
// The least card width at which another column is added; a single column may be narrower than
// this.
constexpr int kMinCard = 320;
constexpr int kMaxCard = 460;
constexpr int kCardRadius = 16;
constexpr int kLift = 4;              // how far a hovered card rises
// Room under the last row for the shadow of a fully risen card: offset 12 plus blur 28, less the
// rise of 4, is 36. It has to follow when one of those changes.
constexpr int kShadowBelow = 36;
constexpr int kHoverMs = 180;
constexpr int kTileSize = 54;

const drop_shadow::Look kHoverShadow{28, QPoint(0, 12), QColor(37, 99, 235, 95), kCardRadius};

// The colours are read with fromRgba, so each needs its alpha byte: without the leading FF it
// would be transparent. The texts point to string literals, so a copy of the struct stays valid.
struct ToolLook {
    QRgb accent;
    QRgb gradientFrom;
    QRgb gradientTo;
    const char *icon;
    const char *keyPart;   // "pages.website_hub.<part>_title" and the rest
};

// The last return serves the business cards and any value without a case. A new tool therefore
// needs a case here, in pageOf and in permissionsOf, or it would pass for the cards tool.
ToolLook lookOf(WebTool tool)
{
    switch (tool) {
    case WebTool::dynamicWebsite:
        return {0xFF2563EB, 0xFF2563EB, 0xFF0EA5E9, "auto_fix_high", "dynamic"};
    case WebTool::pageBuilder:
        return {0xFF8B5CF6, 0xFF8B5CF6, 0xFFD946EF, "code", "builder"};
    case WebTool::businessCards:
        break;
    }
    return {0xFF6366F1, 0xFF0EA5E9, 0xFF6366F1, "badge", "cards"};
}

// Builds the translation key from the tool's part and `what`: pageBuilder with "f1" gives
// "pages.website_hub.builder_f1".
QString hubText(WebTool tool, const char *what)
{
    return i18n::tr(QStringLiteral("pages.website_hub.") + QLatin1String(lookOf(tool).keyPart) + u'_'
                    + QLatin1String(what));
}

// The square tile of a card: its gradient from the top left, the icon in white.
class GradientTile final : public QWidget
{
public:
    GradientTile(const ToolLook &look, QWidget *parent = nullptr) : QWidget(parent), look_(look)
    {
        setFixedSize(kTileSize, kTileSize);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient fill(rect().topLeft(), rect().bottomRight());
        fill.setColorAt(0, QColor::fromRgba(look_.gradientFrom));
        fill.setColorAt(1, QColor::fromRgba(look_.gradientTo));
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 14, 14);
        p.fillPath(path, fill);
        // The inset of 13 px on each side leaves the icon 54 - 26 = 28 px square.
        icons::paint(p, QRectF(rect()).adjusted(13, 13, -13, -13), QString::fromLatin1(look_.icon), Qt::white);
    }

private:
    ToolLook look_;
};

QWidget *featureLine(const QString &text)
{
    auto *line = new QWidget;
    auto *row = ui::bareRow(line, 8);
    // Aligned to the top, so the mark stays beside the first line when the text wraps.
    row->addWidget(iconLabel(QStringLiteral("check_circle"), palette::green, 16), 0, Qt::AlignTop);
    QLabel *label = wrappedLabel(text, 13);
    label->setObjectName(QStringLiteral("hubFeature"));
    row->addWidget(label, 1);
    return line;
}

// Mixes each channel in a straight line, alpha included: 0 gives `from`, 1 gives `to`. `t` has to
// stay within 0 to 1, as fromRgbF expects; the hover value does, since its easing curve does not
// overshoot.
QColor mixed(const QColor &from, const QColor &to, double t)
{
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t, from.greenF() + (to.greenF() - from.greenF()) * t,
                            from.blueF() + (to.blueF() - from.blueF()) * t,
                            from.alphaF() + (to.alphaF() - from.alphaF()) * t);
}

} // namespace

// ---- The tools ----------------------------------------------------------------

namespace website_hub {

QList<WebTool> builtTools()
{
    return {WebTool::dynamicWebsite, WebTool::pageBuilder, WebTool::businessCards};
}

QString pageOf(WebTool tool)
{
    switch (tool) {
    case WebTool::dynamicWebsite:
        return QStringLiteral("dynamic-website");
    case WebTool::pageBuilder:
        return QStringLiteral("website-pages");
    case WebTool::businessCards:
        break;
    }
    return QStringLiteral("employee-cards");
}

// Holding one of these rights is enough for showCards to show the card; they are not all required.
QStringList permissionsOf(WebTool tool)
{
    switch (tool) {
    case WebTool::dynamicWebsite:
        return {QStringLiteral("dynamic_website.view"), QStringLiteral("dynamic_website.edit")};
    case WebTool::pageBuilder:
        return {QStringLiteral("pages.view"), QStringLiteral("pages.create"), QStringLiteral("pages.edit"),
                QStringLiteral("pages.delete")};
    case WebTool::businessCards:
        break;
    }
    return {QStringLiteral("business_cards.view"), QStringLiteral("business_cards.manage")};
}

CardsGeometry cardsGeometry(int width, int cardCount)
{
    const int most = std::clamp(cardCount, 1, 3);
    // n columns have n - 1 gaps, so one gap is added to the width before dividing by card plus
    // gap. With three cards, 1004 px gives 1026 / 342 = 3 columns, while 1000 px gives 2. Zero
    // cards count as one, which keeps the clamp's bounds in order.
    const int columns = std::clamp((width + kGap) / (kMinCard + kGap), 1, most);
    // A single column shrinks with the window, so 300 px gives a card of 300; a negative width
    // becomes 0.
    if (columns == 1)
        return {1, std::clamp(width, 0, kMaxCard)};
    // Shares out what the gaps leave: 1004 px in 3 columns gives (1004 - 44) / 3 = 320. 1000 px in
    // 2 columns gives 489, cut to 460.
    return {columns, std::clamp((width - (columns - 1) * kGap) / columns, kMinCard, kMaxCard)};
}

} // namespace website_hub

// ---- The screen -----------------------------------------------------------------

WebsiteHubScreen::WebsiteHubScreen(QList<WebTool> tools, QWidget *parent)
    : QWidget(parent), tools_(std::move(tools)), grid_(new HubCardGrid)
{
    setObjectName(QStringLiteral("websiteHubScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("websiteHubScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    auto *page = new QWidget;
    // The grid keeps kShadowRoom free at its own sides, so the page's margins are made smaller by
    // half of it.
    auto *column = ui::paddedColumn(page, {24 - HubCardGrid::kShadowRoom / 2, 26, 24 - HubCardGrid::kShadowRoom / 2, 12}, 6);
    QLabel *title = plainLabel(i18n::tr("pages.website_hub.title"), 24, QFont::Bold);
    title->setObjectName(QStringLiteral("websiteHubTitle"));
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    QLabel *subtitle = mutedLabel(i18n::tr("pages.website_hub.subtitle"), 14);
    subtitle->setObjectName(QStringLiteral("websiteHubSubtitle"));
    subtitle->setAlignment(Qt::AlignHCenter);
    subtitle->setWordWrap(true);
    column->addWidget(subtitle);
    // The column's own spacing of 6 comes on top, which makes kGap in all.
    column->addSpacing(kGap - 6);
    column->addWidget(grid_);
    column->addStretch(1);
    scroll->setWidget(page);
    outer->addWidget(scroll);

    // Rights can change with the app state, so the cards are made again. Without an instance they
    // are built once, by the call below.
    if (AppState *state = AppState::instance())
        connect(state, &AppState::changed, this, &WebsiteHubScreen::showCards);
    showCards();
}

QList<HubCard *> WebsiteHubScreen::cards() const { return grid_->cards(); }

// Makes new cards on each call instead of hiding old ones, so a running hover is lost and pointers
// from an earlier cards() no longer hold. The order of `tools_` is kept.
void WebsiteHubScreen::showCards()
{
    QList<HubCard *> cards;
    for (const WebTool tool : tools_) {
        const QStringList rights = website_hub::permissionsOf(tool);
        if (std::any_of(rights.begin(), rights.end(), [](const QString &right) { return AppState::userCan(right); }))
            cards.append(new HubCard(tool));
    }
    grid_->setCards(cards);
}

// ---- One card -------------------------------------------------------------------

HubCard::HubCard(WebTool tool, QWidget *parent) : QWidget(parent), tool_(tool), animation_(new QVariantAnimation(this))
{
    const ToolLook look = lookOf(tool);
    setObjectName(QStringLiteral("hubCard-") + website_hub::pageOf(tool));
    setAccessibleName(hubText(tool, "title"));
    auto *column = ui::paddedColumn(this, {24, 24, 24, 22}, 10);
    column->addWidget(new GradientTile(look), 0, Qt::AlignLeft);
    column->addSpacing(4);
    QLabel *title = wrappedLabel(hubText(tool, "title"), 19, QFont::Bold);
    title->setObjectName(QStringLiteral("hubCardTitle"));
    column->addWidget(title);
    QLabel *text = wrappedLabel(hubText(tool, "text"), 13.5);
    text->setObjectName(QStringLiteral("hubCardText"));
    text->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(T::muted)));
    column->addWidget(text);
    column->addSpacing(2);
    for (const char *feature : {"f1", "f2", "f3"})
        column->addWidget(featureLine(hubText(tool, feature)));
    // Cards of a row share the tallest one's height; the stretch takes up the difference and keeps
    // their "open" lines level at the bottom.
    column->addStretch(1);
    auto *open = ui::rowIn(column, 6);
    QLabel *label = plainLabel(i18n::tr("pages.website_hub.open"), 14, QFont::DemiBold);
    label->setObjectName(QStringLiteral("hubCardOpen"));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(T::accent)));
    open->addWidget(label);
    open->addWidget(iconLabel(QStringLiteral("arrow_forward"), T::accent, 18));
    open->addStretch(1);
    // Kept so that setHover can widen the gap before the arrow.
    openRow_ = open;

    animation_->setDuration(kHoverMs);
    animation_->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) { setHover(value.toDouble()); });
    const QString page = website_hub::pageOf(tool);
    // The handler holds its own copy of the page name and only asks for the page; the change
    // itself is left to whoever listens to DesktopEvents.
    connect(HoverFeedback::attach(this, kCardRadius), &HoverFeedback::clicked, this,
            [page] { DesktopEvents::instance().setRequestedPage(page); });
}

// The grid measures cards through this. The layout's answer already includes the card's padding
// and its wrapped texts.
int HubCard::heightForWidth(int width) const { return layout()->heightForWidth(width); }

void HubCard::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    animateTo(1);
}

void HubCard::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    animateTo(0);
}

// Runs the hover from its present value to `target`, at a steady share of kHoverMs: a card left at
// 0.25 takes 180 * 0.25 = 45 ms back to 0.
void HubCard::animateTo(double target)
{
    animation_->stop();
    // qFuzzyCompare does not work against 0, so both sides are moved up by 1.
    if (qFuzzyCompare(hover_ + 1, target + 1))
        return;
    // A card left half-way goes back from where it is, in the part of the time left.
    animation_->setDuration(qMax(1, int(kHoverMs * qAbs(target - hover_))));
    animation_->setStartValue(hover_);
    animation_->setEndValue(target);
    animation_->start();
}

// `hover_` has to be set before the signal goes out, because the grid's handler reads it at once
// to work out the card's rise. The gap before the arrow grows from 6 to 10 px.
void HubCard::setHover(double hover)
{
    hover_ = hover;
    openRow_->setSpacing(6 + qRound(4 * hover));
    update();
    Q_EMIT hoverChanged();
}

void HubCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, so that the 1 px outline drawn along this path fills whole pixels and
    // is not cut at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, kCardRadius, kCardRadius);
    p.fillPath(shape, T::card);
    // The accent's glow behind the top right corner.
    const QColor accent = QColor::fromRgba(lookOf(tool_).accent);
    QRadialGradient glow(box.topRight(), 170);
    // The glow's strength goes from 0.10 at rest to 0.24 under the pointer.
    glow.setColorAt(0, theme::withOpacity(accent, 0.10 + 0.14 * hover_));
    glow.setColorAt(1, theme::withOpacity(accent, 0));
    p.fillPath(shape, glow);
    p.setPen(QPen(mixed(T::border, T::accent, hover_), 1));
    p.drawPath(shape);
}

// ---- The rows -------------------------------------------------------------------

HubCardGrid::HubCardGrid(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("hubCardGrid"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag a parent layout would not ask for heightForWidth, and the rows would not
    // get the height they need at a given width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void HubCardGrid::setCards(const QList<HubCard *> &cards)
{
    // The grid owns its cards and deletes the old ones at once, so `cards` must not contain any
    // that it already holds.
    qDeleteAll(cards_);
    cards_ = cards;
    for (HubCard *card : cards_) {
        card->setParent(this);
        connect(card, &HubCard::hoverChanged, this, [this, card] {
            // The shadow's place is taken before and after the move, and both areas are repainted;
            // otherwise traces of the old shadow would stay.
            const QRect before = shadowRect(card);
            arrange(width(), true);
            update(before.united(shadowRect(card)));
        });
        // setParent hides a widget, and a child added to a visible parent stays hidden until it is
        // shown.
        card->show();
    }
    arrange(width(), true);
    // The number of rows may have changed, so the layout has to ask for the height again.
    updateGeometry();
    update();
}

int HubCardGrid::availableWidth() const { return qMax(0, width() - 2 * HubCardGrid::kShadowRoom); }

int HubCardGrid::heightForWidth(int width) const { return arrange(width, false); }

QSize HubCardGrid::sizeHint() const { return {kMaxCard + 2 * HubCardGrid::kShadowRoom, arrange(kMaxCard + 2 * HubCardGrid::kShadowRoom, false)}; }

void HubCardGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange(width(), true);
}

// Measures the rows and, with `place`, also positions the cards. Both uses share one path, so the
// height reported to the layout matches where the cards end up.
int HubCardGrid::arrange(int width, bool place) const
{
    if (cards_.isEmpty())
        return 0;
    const int available = qMax(0, width - 2 * HubCardGrid::kShadowRoom);
    const website_hub::CardsGeometry geometry = website_hub::cardsGeometry(available, int(cards_.size()));
    // Starts lower by the rise, so a hovered card in the first row is not cut off at the top.
    int top = kLift;
    for (qsizetype first = 0; first < cards_.size(); first += geometry.columns) {
        const qsizetype count = qMin<qsizetype>(geometry.columns, cards_.size() - first);
        int rowHeight = 0;
        for (qsizetype i = first; i < first + count; ++i)
            rowHeight = qMax(rowHeight, cards_.at(i)->heightForWidth(geometry.cardWidth));
        const int rowWidth = int(count) * geometry.cardWidth + int(count - 1) * kGap;
        // Each row is centred by its own number of cards. With 1004 px and four cards of 320, the
        // last one stands alone at (1004 - 320) / 2 = 342 px, under the middle column.
        int left = HubCardGrid::kShadowRoom + qMax(0, (available - rowWidth) / 2);
        for (qsizetype i = first; place && i < first + count; ++i) {
            HubCard *card = cards_.at(i);
            // The rise moves just this card and enters neither `top` nor the row's height, so
            // hovering does not change the height of the grid.
            const int lift = qRound(kLift * card->hover());
            card->setGeometry(left, top - lift, geometry.cardWidth, rowHeight);
            left += geometry.cardWidth + kGap;
        }
        top += rowHeight + kGap;
    }
    // Takes back the gap added after the last row: one row 300 px high gives 4 + 300 + 22 - 22 +
    // 36 = 340.
    return top - kGap + kShadowBelow;
}

QRect HubCardGrid::shadowRect(const HubCard *card) const
{
    // Blur plus rise, 32 px on each side, is the area that needs repainting around the shifted
    // shadow.
    const int reach = kHoverShadow.blur + kLift;
    return card->geometry().translated(kHoverShadow.offset).adjusted(-reach, -reach, reach, reach);
}

// A parent is painted before its children, so the shadows lie beneath all the cards, neighbours
// included.
void HubCardGrid::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    for (const HubCard *card : cards_) {
        if (card->hover() <= 0)
            continue;
        // The opacity stays on the painter, so it is set anew for each card that is drawn; the
        // shadow fades in with the hover.
        p.setOpacity(card->hover());
        drop_shadow::paint(p, card->geometry(), kHoverShadow);
    }
}
