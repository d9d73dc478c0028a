/*
 * Shows the categories as a grid of clickable cards whose badge, colours and click action follow
 * the category's access state. Both a change in the area and typing in the search box lead to
 * rebuildGrid(), which discards the cards, passes the loading, error or empty state to the body,
 * and makes new cards from the filtered list. arrangeGrid() then places them in as many columns as
 * the width allows, and runs again on each resize without recreating them. A click goes through
 * tap(), which opens the category, shows a notice or starts a purchase.
 */
#include "screens/company_db/categories_view.h"

#include "areas/company_db/categories_area.h"
#include "i18n/i18n.h"
#include "screens/company_db/category_buy_dialog.h"
#include "screens/company_db/card_frame.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/field_icons.h"
#include "ui/plain_label.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/status_view.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>


namespace {

constexpr int kColumnWidth = 300;
constexpr int kMaxColumns = 5;
constexpr int kGap = 16;


struct Badge {
    QString icon;
    QString text;
    QColor color;
    // Kept apart from the badge colour because the two can differ: an open category has a green
    // badge but an accent icon.
    QColor iconColor;   // of the category icon
};

// The toBuy case leaves the switch for the final return, so a value outside the enumerators would
// also look like something to buy, not like something open.
Badge badgeFor(CategoryAccess access)
{
    switch (access) {
    case CategoryAccess::open:
        return {QStringLiteral("lock_open"), i18n::tr("cdb2.badgeOpen"), palette::green, T::accent};
    case CategoryAccess::pending:
        return {QStringLiteral("hourglass_top"), i18n::tr("cdb2.badgePending"), T::accent, T::accent};
    case CategoryAccess::toBuy:
        break;
    }
    return {QStringLiteral("lock_outline"), i18n::tr("cdb2.badgeBuy"), palette::amber, T::muted};
}

// Fixed, untranslated words for the card's "access" property, so its value does not change with
// the interface language as the badge text does.
QString accessName(CategoryAccess access)
{
    switch (access) {
    case CategoryAccess::open: return QStringLiteral("open");
    case CategoryAccess::pending: return QStringLiteral("pending");
    case CategoryAccess::toBuy: break;
    }
    return QStringLiteral("toBuy");
}

// The style sheet selects by object name so that the background and radius stay on the box; a bare
// rule would be inherited by the labels inside it.
QWidget *badge(const Badge &b)
{
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("categoryBadge"));
    box->setStyleSheet(QStringLiteral("#categoryBadge { background: %1; border-radius: 10px; }")
                           .arg(theme::css(theme::withOpacity(b.color, 0.14))));
    auto *row = ui::paddedRow(box, {8, 3, 10, 3}, 4);
    row->addWidget(iconLabel(b.icon, b.color, 14));
    QLabel *label = plainLabel(b.text, 11.5, QFont::DemiBold);
    label->setObjectName(QStringLiteral("categoryBadgeText"));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(b.color)));
    row->addWidget(label);
    return box;
}

// One category: the whole card is the button.
class CategoryCard final : public QAbstractButton
{
public:
    explicit CategoryCard(const CdbCategory &category)
    {
        const CategoryAccess access = category.access();
        const Badge b = badgeFor(access);
        // The icon is looked up by nameHy, while the card displays and the search matches name.
        const QString icon = cdb::categoryIcon(category.nameHy);
        setObjectName(QStringLiteral("categoryCard_%1").arg(category.id));
        setProperty("access", accessName(access));
        setProperty("iconName", icon);
        // The texts are in child labels and the button's own text stays unset, so a screen reader
        // needs this name.
        setAccessibleName(category.name + QStringLiteral(", ") + b.text);
        setCursor(Qt::PointingHandCursor);
        // Ignored lets the grid column alone decide the width; the height stays at the size hint.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

        auto *column = ui::paddedColumn(this, {14, 12, 14, 14}, 6);
        column->addWidget(badge(b), 0, Qt::AlignRight);
        auto *row = ui::rowIn(column, 12);
        auto *tile = new QFrame;
        tile->setObjectName(QStringLiteral("categoryTile"));
        tile->setFixedSize(44, 44);
        tile->setStyleSheet(QStringLiteral("#categoryTile { background: %1; border-radius: 10px; }")
                                .arg(theme::css(theme::withOpacity(b.iconColor, 0.12))));
        ui::centreOn(tile, iconLabel(icon, b.iconColor, 24));
        row->addWidget(tile);
        auto *texts = ui::columnIn(row, 2, 1);
        QLabel *name = plainLabel(category.name, 14.5, QFont::DemiBold);
        name->setObjectName(QStringLiteral("categoryName"));
        name->setWordWrap(true);
        texts->addWidget(name);
        QLabel *count = mutedLabel(QString::number(category.companiesCount) + QLatin1Char(' ')
                                           + i18n::tr("cdb2.companiesSuffix"), 13);
        count->setObjectName(QStringLiteral("categoryCount"));
        texts->addWidget(count);
        // Clicks and hover must reach the button and not stop at a label. This has to come after
        // the last child is added, because it covers just the children that exist now.
        for (QWidget *child : findChildren<QWidget *>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    QSize sizeHint() const override { return layout()->sizeHint(); }
    // A zero minimum width lets a column become narrower than a long name would ask for.
    QSize minimumSizeHint() const override { return QSize(0, layout()->minimumSize().height()); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset below centres this 1 px line on the pixels, which keeps the border
        // sharp and inside the widget.
        p.setPen(QPen(hasFocus() ? T::accent : T::border, 1));
        p.setBrush(underMouse() ? T::cardHover : T::card);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
    void enterEvent(QEnterEvent *event) override
    {
        // The fill depends on underMouse(), which is read only while painting, so entering and
        // leaving must each ask for a repaint.
        update();
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent *event) override
    {
        update();
        QAbstractButton::leaveEvent(event);
    }
};

} // namespace

CdbCategoriesView::CdbCategoriesView(CdbCategoriesArea *area, std::function<void(const CdbCategory &)> onOpen,
                                     QWidget *parent)
    : QWidget(parent), area_(area), onOpen_(std::move(onOpen))
{
    setObjectName(QStringLiteral("cdbCategories"));
    auto *column = ui::bareColumn(this, 16);

    search_ = ui::searchField(QStringLiteral("categorySearch"), i18n::tr("cdb2.searchCategory"));
    connect(search_, &QLineEdit::textChanged, this, &CdbCategoriesView::rebuildGrid);
    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(search_);
    column->addWidget(company_db_ui::card(searchRow));

    grid_ = new QWidget;
    grid_->setObjectName(QStringLiteral("categoryGrid"));
    gridLayout_ = new QGridLayout(grid_);
    gridLayout_->setContentsMargins(0, 0, 0, 0);
    gridLayout_->setSpacing(kGap);
    StatusViewOptions options;
    options.emptyText = i18n::tr("cdb2.noCategories");
    const auto retry = [this] { utils::detached(area_->reload(), "categories"); };
    body_ = new StatusView(QStringLiteral("categories"), grid_, retry, options);
    column->addWidget(body_);
    column->addStretch(1);
    connect(area_, &CdbCategoriesArea::changed, this, &CdbCategoriesView::rebuildGrid);
    // Shows what the area already holds without waiting for its next change. It must come last,
    // since it uses search_, body_ and gridLayout_.
    rebuildGrid();
}

// Integer division, then clamped: 250 gives 0 and becomes 1, 1000 gives 3, and 1800 gives 6 and
// becomes 5. The result is never 0, which rebuildGrid() relies on.
int CdbCategoriesView::columnsFor(int width) { return qBound(1, width / kColumnWidth, kMaxColumns); }

QList<CdbCategory> CdbCategoriesView::shown() const
{
    // Case and outer spaces do not count, and a query of spaces alone matches every category.
    const QString query = search_->text().trimmed().toLower();
    QList<CdbCategory> result;
    for (const CdbCategory &c : area_->categories()) {
        if (query.isEmpty() || c.name.toLower().contains(query))
            result.append(c);
    }
    return result;
}

void CdbCategoriesView::tap(const CdbCategory &category)
{
    switch (category.access()) {
    case CategoryAccess::open:
        onOpen_(category);
        return;
    case CategoryAccess::pending: {
        app_dialog::AlertOptions options;
        options.title = i18n::tr("cdb2.badgePending");
        options.type = ConfirmType::info;
        utils::detached(app_dialog::showAppAlert(this, i18n::tr("cdb2.pendingNotice"), options), "pending notice");
        return;
    }
    case CategoryAccess::toBuy:
        break;
    }
    // The dialog may outlive this view (the page can be left while it is open).
    auto reloadLater = [area = QPointer(area_)] {
        if (area)
            utils::detached(area->reload(), "categories reload");
    };
    // The price is read at the moment of the click and handed to the dialog along with the reload
    // callback.
    utils::detached(CategoryBuyDialog::present(this, category, area_->unitPrice(), reloadLater), "category purchase");
}

void CdbCategoriesView::rebuildGrid()
{
    for (QWidget *card : std::as_const(cards_)) {
        card->hide();
        // Deletion waits for the event loop because a rebuild may be set off from within a card's
        // own click; hiding the card first takes it off the screen at once.
        card->deleteLater();
    }
    cards_.clear();
    const QList<CdbCategory> list = shown();
    // Called before the early return so that the body also learns of loading and failure, when no
    // cards are made.
    body_->present(area_->isLoading(), area_->error(), list.isEmpty());
    if (area_->isLoading() || area_->error())
        return;
    for (const CdbCategory &category : list) {
        auto *card = new CategoryCard(category);
        // The category is captured by value, because the list it comes from ends with this
        // function.
        connect(card, &QAbstractButton::clicked, this, [this, category] { tap(category); });
        cards_.append(card);
    }
    // Zero matches no real column count, so arrangeGrid() cannot return early and leave the new
    // cards unplaced when the width is unchanged.
    columns_ = 0;
    arrangeGrid();
}

void CdbCategoriesView::arrangeGrid()
{
    // The grid spans the view's whole width.
    const int columns = columnsFor(width());
    // Most resize steps keep the same column count and need no new layout.
    if (columns == columns_)
        return;
    // takeAt() hands over the layout item, which must be deleted here; the card widget itself
    // survives and is placed again below.
    while (QLayoutItem *item = gridLayout_->takeAt(0))
        delete item;
    // Goes through all possible columns so that those no longer used lose their stretch. After a
    // change from 4 to 2, columns 2 and 3 would otherwise still take up width.
    for (int c = 0; c < kMaxColumns; ++c)
        gridLayout_->setColumnStretch(c, c < columns ? 1 : 0);
    for (qsizetype i = 0; i < cards_.size(); ++i) {
        // Fills row by row: with 3 columns, the card at index 7 goes to row 2, column 1.
        gridLayout_->addWidget(cards_.at(i), int(i / columns), int(i % columns));
        // Shown only after addWidget() has given the card a parent; a parentless widget would open
        // as a window of its own.
        cards_.at(i)->show();
    }
    columns_ = columns;
}

void CdbCategoriesView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrangeGrid();
}
