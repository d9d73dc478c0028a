/*
 * Builds the collapsible tile for the products display settings and converts between its controls
 * and a ProductsDisplay value. setDisplay() writes a stored value into the controls and display()
 * reads one back out; nothing is kept beside the controls themselves. The enabling switch drives
 * refresh(), which shows or hides the detail fields and the ON pill. What the user picks or
 * switches leaves as changed(), while values set from code do not. Drop-downs carry the stored
 * value as item data and a translated label as text.
 */
#include "screens/website/page_editor_parts.h"

#include "i18n/i18n.h"
#include "screens/website/website_controls.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/expansion_tile.h"
#include "ui/plain_label.h"
#include "ui/switch_toggle.h"
#include "widgets/pill.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

const QColor kProductsOrange = QColor::fromRgb(0xF97316);

// Chooses `value` in a drop-down; a value the page holds that the list does
// not offer is added as it is, so that a save keeps it.
void chooseValue(QComboBox *box, const QString &value)
{
    // With three items listed and a value none of them has as data, findData() gives -1, the value
    // is added as the fourth item and index becomes 3.
    int index = box->findData(value);
    if (index < 0) {
        box->addItem(value, value);
        index = box->count() - 1;
    }
    box->setCurrentIndex(index);
}

// Turns option keys into texts when the tile is built; the stored values stay untranslated and
// become the item data that display() reads.
QList<std::pair<QString, QString>> translated(const QList<std::pair<QString, const char *>> &options)
{
    QList<std::pair<QString, QString>> items;
    for (const auto &[value, key] : options)
        items.append({value, i18n::tr(key)});
    return items;
}

} // namespace

ProductsTile::ProductsTile(QWidget *parent) : QWidget(parent)
{
    auto *content = new QWidget;
    auto *column = ui::bareColumn(content, 10);
    enabled_ = website_ui::toggle(QStringLiteral("productsEnabled"), i18n::tr("wp.showProductsOnPage"), false);
    column->addWidget(enabled_);

    details_ = new QWidget;
    auto *fields = ui::bareColumn(details_, 10);
    layout_ = website_ui::dropdown(QStringLiteral("productsLayout"), translated(website::productLayouts()),
                                   QStringLiteral("grid"));
    fields->addWidget(ui::labeled(i18n::tr("wp.type"), layout_));
    category_ = website_ui::dropdown(QStringLiteral("productsCategory"), {{QString(), i18n::tr("wp.allCategories")}},
                                     QString());
    fields->addWidget(ui::labeled(i18n::tr("wp.category"), category_));
    auto *row = ui::rowIn(fields, 8);
    count_ = website_ui::lineField(QStringLiteral("productsCount"), QStringLiteral("12"), QString());
    // This only steers on-screen keyboards. The count stays text and display() hands it on as
    // typed.
    count_->setInputMethodHints(Qt::ImhDigitsOnly);
    row->addWidget(ui::labeled(i18n::tr("wp.count"), count_), 1);
    sort_ = website_ui::dropdown(QStringLiteral("productsSort"), translated(website::productSorts()),
                                 QStringLiteral("newest"));
    row->addWidget(ui::labeled(i18n::tr("wp.sort"), sort_), 2);
    featured_ = website_ui::toggle(QStringLiteral("productsFeatured"), i18n::tr("wp.featuredOnly"), false);
    search_ = website_ui::toggle(QStringLiteral("productsSearch"), i18n::tr("wp.searchBox"), false);
    price_ = website_ui::toggle(QStringLiteral("productsPrice"), i18n::tr("wp.showPrices"), true);
    for (SwitchToggle *toggle : {featured_, search_, price_})
        fields->addWidget(toggle);
    column->addWidget(details_);

    on_ = new Pill(QStringLiteral("ON"), palette::green);
    on_->setObjectName(QStringLiteral("productsOn"));
    on_->setAccessibleName(QStringLiteral("ON"));
    tile_ = website_ui::collapsible(QStringLiteral("inventory_2"), i18n::tr("wp.productsDisplay"), content,
                                    kProductsOrange, on_);
    tile_->setObjectName(QStringLiteral("productsTile"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(tile_);

    connect(enabled_, &SwitchToggle::toggled, this, [this] {
        refresh();
        Q_EMIT changed();
    });
    // activated fires only when the user picks an item, so clear(), addItem() and
    // setCurrentIndex() in the setters cause no changed().
    for (QComboBox *box : {layout_, category_, sort_})
        connect(box, &QComboBox::activated, this, &ProductsTile::changed);
    for (SwitchToggle *toggle : {featured_, search_, price_})
        connect(toggle, &SwitchToggle::toggled, this, &ProductsTile::changed);
    refresh();
}

// Hiding the fields does not reset them: display() still returns their values while the tile is
// switched off.
void ProductsTile::refresh()
{
    details_->setVisible(enabled_->isChecked());
    on_->setVisible(enabled_->isChecked());
}

void ProductsTile::setCategories(const QList<ProductCategoryChoice> &categories)
{
    // clear() drops the selection, so it is read first and chosen again last. A category missing
    // from the new list survives as an item showing its bare id.
    const QString current = category_->currentData().toString();
    category_->clear();
    category_->addItem(i18n::tr("wp.allCategories"), QString());
    for (const ProductCategoryChoice &category : categories)
        category_->addItem(category.label, QString::number(category.id));
    chooseValue(category_, current);
}

void ProductsTile::setDisplay(const ProductsDisplay &display)
{
    // Blocks this tile's own signals, not those of its children: the switches still run refresh(),
    // but the changed() they cause stays inside.
    const QSignalBlocker quiet(this);
    enabled_->setChecked(display.enabled);
    chooseValue(layout_, display.layout);
    chooseValue(category_, display.categoryId ? QString::number(*display.categoryId) : QString());
    count_->setText(display.count);
    chooseValue(sort_, display.sort);
    featured_->setChecked(display.featuredOnly);
    search_->setChecked(display.showSearch);
    price_->setChecked(display.showPrice);
    refresh();
}

ProductsDisplay ProductsTile::display() const
{
    // Empty item data stands for all categories and becomes nullopt; "7" becomes the id 7.
    const QString category = category_->currentData().toString();
    return ProductsDisplay{
        .enabled = enabled_->isChecked(),
        .layout = layout_->currentData().toString(),
        .categoryId = category.isEmpty() ? std::nullopt : std::optional<qint64>(category.toLongLong()),
        .count = count_->text(),
        .sort = sort_->currentData().toString(),
        .featuredOnly = featured_->isChecked(),
        .showSearch = search_->isChecked(),
        .showPrice = price_->isChecked(),
    };
}
