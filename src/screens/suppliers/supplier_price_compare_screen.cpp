/*
 * Shows supplier offers side by side and rebuilds the table, the cards and the statistics from one
 * filtered list. The area holds the fetched rows, the search text and the currency; the screen
 * itself holds only the sort mode and the available-only flag. When the area reports a change,
 * present() runs, and once loading is over showRows() filters and sorts the area's rows into the
 * model. The table and the figures are then both read back from the model, so the model has to be
 * filled before either is drawn. Sorting and the available-only filter skip the area and rerun
 * showRows() on the rows already held.
 */
#include "screens/suppliers/supplier_price_compare_screen.h"

#include "screens/suppliers/supplier_import_screen.h"
#include "ui/boxes.h"
#include "widgets/supplier_kit.h"

#include "areas/suppliers/price_compare_area.h"
#include "i18n/i18n.h"
#include "models/suppliers.h"
#include "nav/app_nav.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/clear_layout.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/elided_label.h"
#include "ui/plain_label.h"
#include "ui/responsive.h"
#include "utils/detached.h"
#include "widgets/page_header.h"
#include "widgets/pill.h"
#include "widgets/responsive_table.h"
#include "widgets/status_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

using namespace supplier_common;
namespace cmp = supplier_compare;

namespace {

// The keys passed in are plain ASCII literals, so the Latin-1 conversion loses nothing.
QString phrase(const char *key) { return i18n::tr(QString::fromLatin1(key)); }

// Tests whether a value is present, not whether it is non-zero: a price of 0 is still formatted as
// money, and only a missing one becomes kNone.
QString money(const std::optional<double> &value, const QString &currency)
{
    return value ? supMoney(Json(*value), currency) : kNone;
}

// Label and colour are chosen together, so the table's pill and the narrow card's pill can't
// disagree about the same offer.
struct Availability {
    QString label;
    QColor colour;
};

// Two spellings are accepted for each state, matched exactly and with case. Anything else, the
// empty string included, falls through to the unknown label; it shares amber with preorder, so
// there only the label tells the two apart.
Availability availabilityOf(const QString &availability)
{
    if (availability == u"available" || availability == u"in_stock")
        return {phrase("sup.available"), palette::green};
    if (availability == u"preorder" || availability == u"backorder")
        return {phrase("sup.cmp_preorder"), palette::amber};
    if (availability == u"unavailable" || availability == u"out_of_stock")
        return {phrase("sup.x_stock_out"), palette::red};
    return {phrase("sup.c_unknown"), palette::amber};
}

// How a row's premium reads and in which colour.
std::pair<QString, QColor> premiumLook(const ComparedOffer &row)
{
    // No premium at all is different from a premium of nothing: the first reads as kNone in the
    // muted colour, the second goes on to the check below.
    if (!row.premium)
        return {kNone, T::muted};
    // premiumText() decides whether the premium is worth showing. When it gives no text the row
    // reads as best in green, even if its best flag is not set.
    if (const std::optional<QString> text = cmp::premiumText(*row.premium))
        return {*text, palette::red};
    return {phrase("sup.cmp_best_short"), palette::green};
}

// An empty date is passed on as a null Json instead of an empty string, so supDate() sees it as
// absent.
QString dateText(const QString &value) { return supDate(value.isEmpty() ? Json() : Json(value.toStdString())); }

} // namespace

// ---- The model ----------------------------------------------------------------------------

void ComparedOfferModel::setRows(QList<ComparedOffer> rows, QString currency)
{
    // Rows and currency change inside one reset, because data() formats the landed value with
    // currency_; a reader must not see new rows with the old currency.
    beginResetModel();
    rows_ = std::move(rows);
    currency_ = std::move(currency);
    endResetModel();
}

// The list is flat, so a valid parent, meaning a row, has no children and must report 0.
int ComparedOfferModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant ComparedOfferModel::data(const QModelIndex &index, int role) const
{
    // QList::at() requires an index in range, so a row past the end gets an empty answer before
    // the lookup.
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const ComparedOffer &row = rows_.at(index.row());
    // Display and accessible text are the same string. The unit price keeps the offer's own
    // currency while the landed value uses the comparison currency: an offer priced in USD and
    // compared in AMD names both.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        QStringList parts{row.productName, row.supplierName, money(row.unitPrice, row.offerCurrency),
                          row.comparable ? money(row.value, currency_) : kNone, premiumLook(row).first,
                          availabilityOf(row.availability).label};
        if (row.best)
            parts << phrase("sup.cmp_best");
        return parts.join(QStringLiteral(", "));
    }
    return {};
}

// ---- The table ----------------------------------------------------------------------------

namespace {

TableCell twoLines(const QString &text, const QString &detail, bool bold = false)
{
    TableCell cell = TableCell::of(text);
    cell.detail = detail;
    cell.bold = bold;
    return cell;
}

// The row in the narrow layout: the item and its supplier, the landed cost
// with the premium over the best, the unit price and the availability.
QWidget *offerCard(const ComparedOffer &row, const QString &currency)
{
    auto *inner = new QWidget;
    auto *lines = ui::bareColumn(inner, 4);
    auto *top = ui::rowIn(lines, 8);
    ElidedLabel *name = elidedLine(row.productName, 13.5, T::text, QFont::DemiBold);
    name->setObjectName(QStringLiteral("supCmpCardName"));
    top->addWidget(name, 1);
    // The value is read only for a comparable row; the others show kNone, as they do in the table
    // and in the accessible text.
    QLabel *value = plainLabel(row.comparable ? money(row.value, currency) : kNone, 13.5, QFont::Bold);
    value->setObjectName(QStringLiteral("supCmpCardValue"));
    top->addWidget(value);
    auto *middle = ui::rowIn(lines, 8);
    const QString preferred = row.preferred ? QStringLiteral(" ★") : QString();
    middle->addWidget(elidedLine(row.supplierName + preferred + QStringLiteral(" · ") + row.priceList, 12, T::muted), 1);
    // The best row gets the full best label here whatever its premium says; other rows go through
    // premiumLook() as in the table.
    const auto [premium, premiumColour] = row.best ? std::pair{phrase("sup.cmp_best"), palette::green} : premiumLook(row);
    QLabel *premiumLabel = plainLabel(premium, 12, QFont::DemiBold);
    premiumLabel->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(premiumColour)));
    middle->addWidget(premiumLabel);
    auto *bottom = ui::rowIn(lines, 8);
    QString price = money(row.unitPrice, row.offerCurrency);
    // The separator is added with the unit, so an offer without one doesn't end in a dangling
    // slash.
    if (!row.unit.isEmpty())
        price += QStringLiteral(" / ") + row.unit;
    bottom->addWidget(elidedLine(price, 12, T::text), 1);
    const Availability availability = availabilityOf(row.availability);
    bottom->addWidget(new Pill(availability.label, availability.colour, true));
    return new SupCard(inner, QMargins(12, 10, 12, 10));
}

} // namespace

// ---- The page -----------------------------------------------------------------------------

SupplierPriceCompareScreen::SupplierPriceCompareScreen(QWidget *parent)
    : QWidget(parent), area_(new PriceCompareArea(this)), model_(new ComparedOfferModel(this))
{
    // The object name is the selector of the style sheet below, which keeps the background off the
    // child widgets. A QWidget subclass also needs WA_StyledBackground to paint a background set
    // that way.
    setObjectName(QStringLiteral("supplierPriceCompareScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#supplierPriceCompareScreen { background: %1; }").arg(theme::css(T::bg)));
    auto *outer = ui::bareColumn(this);
    header_ = new PageHeader(phrase("sup.cmp_title"));
    header_->setSubtitle(phrase("sup.cmp_subtitle"));
    // Both permissions are needed, and they are read once, when the page is built. pushImport()
    // still asks app_nav before it opens anything.
    if (AppState::userCan(QStringLiteral("suppliers.import")) && AppState::userCan(QStringLiteral("supplier_prices.edit"))) {
        QToolButton *import = header_->addIconButton(QStringLiteral("upload_file"), phrase("sup.cmp_import_prices"));
        import->setObjectName(QStringLiteral("supCmpImport"));
        // A slot can't await the coroutine, so it is started detached.
        connect(import, &QToolButton::clicked, this, [this] { utils::detached(pushImport(), "price import"); });
    }
    outer->addWidget(header_);

    auto *content = new QWidget;
    auto *column = ui::paddedColumn(content, {20, 12, 20, 20}, 14);
    outer->addWidget(content, 1);
    // An empty layout that holds the place above the filters; present() and showRows() replace its
    // contents.
    statsSlot_ = new QVBoxLayout;
    column->addLayout(statsSlot_);

    auto *filters = new QWidget;
    auto *row = ui::bareRow(filters, 12);
    search_ = supplier_common::supSearchField(QStringLiteral("supCmpSearch"), phrase("sup.cmp_search_placeholder"));
    row->addWidget(ui::labeled(phrase("sup.x_search"), search_), 3, Qt::AlignBottom);
    QList<SupDropdownItem> currencies;
    for (const char *code : {"AMD", "USD", "EUR", "RUB", "GEL"})
        currencies.append({QString::fromLatin1(code), QString::fromLatin1(code)});
    currency_ = new SupDropdown(phrase("sup.x_currency2"), QStringLiteral("AMD"), currencies,
                                [this](const std::optional<QString> &value) { area_->setCurrency(value.value_or(QString())); });
    currency_->combo()->setObjectName(QStringLiteral("supCmpCurrency"));
    row->addWidget(currency_, 1, Qt::AlignBottom);
    // The starting choice matches the default of sortMode_, so the first rows are ordered as the
    // dropdown says. The keys must be ones that cmp::sortOf() understands.
    sort_ = new SupDropdown(phrase("sup.cmp_sort"), QStringLiteral("landed"),
                            {{QStringLiteral("landed"), phrase("sup.cmp_sort_landed")},
                             {QStringLiteral("unit"), phrase("sup.cmp_sort_unit")},
                             {QStringLiteral("supplier"), phrase("sup.cmp_sort_supplier")}},
                            [this](const std::optional<QString> &value) {
                                sortMode_ = cmp::sortOf(value.value_or(QStringLiteral("landed")));
                                showRows();
                            });
    sort_->combo()->setObjectName(QStringLiteral("supCmpSort"));
    row->addWidget(sort_, 1, Qt::AlignBottom);
    // The callback uses available_, which is assigned only once the constructor has returned, so
    // it relies on being called later, on a user's click. It hands the new value back to the line
    // before redrawing.
    available_ = new SupCheckLine(false, [this](bool on) {
        availableOnly_ = on;
        available_->setValue(on);
        showRows();
    }, phrase("sup.cmp_available_only"));
    available_->box()->setObjectName(QStringLiteral("supCmpAvailable"));
    row->addWidget(available_, 0, Qt::AlignBottom);
    QToolButton *refresh = ui::iconButton(QStringLiteral("supCmpRefresh"), QStringLiteral("refresh"), phrase("sup.c_refresh"),
                                          ui::IconTone::muted);
    connect(refresh, &QToolButton::clicked, this, [this] { area_->reload(); });
    row->addWidget(refresh, 0, Qt::AlignBottom);
    column->addWidget(new SupCard(filters));

    auto *legend = ui::rowIn(column, 6);
    legend->addWidget(iconLabel(QStringLiteral("emoji_events"), palette::amber, 16));
    legend->addWidget(mutedLabel(phrase("sup.cmp_best_legend"), 12));
    legend->addSpacing(16);
    legend->addWidget(iconLabel(QStringLiteral("info_outline"), T::muted, 16));
    QLabel *hint = mutedLabel(phrase("sup.cmp_landed_hint"), 12);
    hint->setWordWrap(true);
    legend->addWidget(hint, 1);

    table_ = new ResponsiveTable;
    table_->setObjectName(QStringLiteral("supCmpTable"));
    table_->setAccessibleName(phrase("sup.cmp_title"));
    StatusViewOptions options;
    options.emptyText = phrase("sup.cmp_empty_title") + u'\n' + phrase("sup.cmp_empty_hint");
    status_ = new StatusView(QStringLiteral("supCmp"), table_, [this] { area_->reload(); }, options);
    column->addWidget(new SupCard(status_, QMargins(0, 0, 0, 0)), 1);

    // Each edit restarts the single-shot timer, so the area gets the text only after a pause of
    // 320 ms. Keystrokes at 0, 200 and 400 ms lead to one setSearch() call, at about 720 ms.
    searchPause_ = new QTimer(this);
    searchPause_->setSingleShot(true);
    searchPause_->setInterval(supplier_price_compare_screen::kSearchPause);
    connect(search_, &QLineEdit::textChanged, searchPause_, qOverload<>(&QTimer::start));
    connect(searchPause_, &QTimer::timeout, this, [this] { area_->setSearch(search_->text()); });

    // Connected before the first reload so that a change reported during that call isn't missed.
    // The direct present() then draws the starting state, and it comes last because it uses the
    // table, the status view and the statistics slot.
    connect(area_, &PriceCompareArea::changed, this, &SupplierPriceCompareScreen::present);
    area_->reload();
    present();
}

void SupplierPriceCompareScreen::present()
{
    // While loading, the model and table keep their earlier rows.
    if (!area_->isLoading())
        showRows();
    // Empty is reported only after loading, otherwise a first load with no rows yet would read as
    // no offers found.
    status_->present(area_->isLoading(), area_->error(), !area_->isLoading() && model_->rowCount() == 0);
    if (area_->isLoading()) {
        ui::clearLayout(statsSlot_);
        const cmp::Figures none;
        const QList<QWidget *> cards{
            new SupStatCard(QStringLiteral("grid_view"), T::accent, QStringLiteral("0"), phrase("sup.cmp_stat_products")),
            new SupStatCard(QStringLiteral("sell"), QColor::fromRgb(0x06B6D4), QStringLiteral("0"), phrase("sup.cmp_stat_offers")),
            new SupStatCard(QStringLiteral("local_shipping"), palette::green, QStringLiteral("0"), phrase("sup.nav_suppliers")),
            new SupStatCard(QStringLiteral("trending_down"), palette::amber, QStringLiteral("0.0%"), phrase("sup.cmp_stat_spread")),
        };
        statsSlot_->addWidget(new SupStatGrid(cards));
    }
}

void SupplierPriceCompareScreen::showRows()
{
    // Works on the rows the area already holds, without a fetch. This has to come first, since
    // showTable() and the figures below read the model.
    model_->setRows(cmp::shown(area_->rows(), area_->search(), availableOnly_, sortMode_), area_->currency());
    showTable();
    // Counted over the shown rows, so the search and the available-only filter change the
    // statistics too.
    const cmp::Figures figures = cmp::figuresOf(model_->rows());
    // Without clearing, each call would add another grid under the last one.
    ui::clearLayout(statsSlot_);
    // The spread keeps one decimal: 12.34 reads as 12.3%.
    const QList<QWidget *> cards{
        new SupStatCard(QStringLiteral("grid_view"), T::accent, QString::number(figures.products), phrase("sup.cmp_stat_products")),
        new SupStatCard(QStringLiteral("sell"), QColor::fromRgb(0x06B6D4), QString::number(figures.offers), phrase("sup.cmp_stat_offers")),
        new SupStatCard(QStringLiteral("local_shipping"), palette::green, QString::number(figures.suppliers), phrase("sup.nav_suppliers")),
        new SupStatCard(QStringLiteral("trending_down"), palette::amber, QString::number(figures.spread, 'f', 1) + u'%',
                        phrase("sup.cmp_stat_spread")),
    };
    // The names follow the order of the list above, from supCmpStat0 for products to supCmpStat3
    // for the spread, so reordering the cards renames them.
    for (int i = 0; i < cards.size(); ++i)
        cards.at(i)->setObjectName(QStringLiteral("supCmpStat%1").arg(i));
    statsSlot_->addWidget(new SupStatGrid(cards));
    // Repeated here because the sort and the available-only filter call this method directly, and
    // a filter can leave no rows without present() running.
    status_->present(area_->isLoading(), area_->error(), !area_->isLoading() && model_->rowCount() == 0);
}

void SupplierPriceCompareScreen::showTable()
{
    // Copied into a local so the column and card lambdas can capture it by value; they are stored
    // in the setup and may run after this method has returned.
    const QString currency = model_->currency();
    TableSetup<ComparedOffer> setup;
    setup.rows = model_->rows();
    setup.columns = {
        {phrase("sup.cmp_col_item"), [](const ComparedOffer &r) { return twoLines(r.productName, r.productSku, true); }},
        {phrase("sup.imp_supplier"), [](const ComparedOffer &r) {
             TableCell cell = twoLines(r.supplierName, r.priceList);
             if (r.preferred) {
                 cell.text += QStringLiteral(" ★");
                 cell.tooltip = phrase("sup.preferred_supplier");
             }
             return cell;
         }},
        {phrase("sup.cmp_col_sku"), [](const ComparedOffer &r) { return twoLines(r.sku.value_or(kNone), r.unit); }},
        {phrase("sup.cmp_col_unit_price"), [](const ComparedOffer &r) {
             // Shipping takes the second line only when it isn't zero, in the offer's currency
             // like the unit price above it.
             const QString shipping = r.shipping != 0
                 ? i18n::trv(QStringLiteral("sup.cmp_shipping_x"), {{QStringLiteral("amount"), money(r.shipping, r.offerCurrency)}})
                 : QString();
             return twoLines(money(r.unitPrice, r.offerCurrency), shipping);
         }, true},
        {phrase("sup.cmp_col_landed"), [currency](const ComparedOffer &r) {
             // A row that is not comparable shows kNone in place of a landed cost; the best one is
             // marked by both its second line and its colour.
             TableCell cell = twoLines(r.comparable ? money(r.value, currency) : kNone, r.best ? phrase("sup.cmp_best") : QString(), true);
             if (r.best)
                 cell.color = palette::green;
             return cell;
         }, true},
        {phrase("sup.cmp_col_premium"), [](const ComparedOffer &r) {
             const auto [premium, colour] = premiumLook(r);
             TableCell cell = TableCell::of(premium);
             cell.color = colour;
             cell.bold = true;
             return cell;
         }, true},
        {phrase("sup.x_col_availability"), [](const ComparedOffer &r) {
             const Availability availability = availabilityOf(r.availability);
             return TableCell::ofPill(PillInfo{availability.label, availability.colour, true});
         }},
        {phrase("sup.cmp_col_valid"), [](const ComparedOffer &r) {
             // The start date is the main line and the end date the detail; either may be empty,
             // which dateText() handles.
             return twoLines(dateText(r.validFrom),
                             i18n::trv(QStringLiteral("sup.cmp_until_x"), {{QStringLiteral("date"), dateText(r.validTo)}}));
         }},
    };
    // Names a row by item and supplier, since the same item appears once for each offer and its
    // name alone would not tell the rows apart.
    setup.rowName = [](const ComparedOffer &r) -> QString { return r.productName + QStringLiteral(", ") + r.supplierName; };
    setup.cardBuilder = [currency](const ComparedOffer &r) { return offerCard(r, currency); };
    table_->configure(std::move(setup));
}

QCoro::Task<> SupplierPriceCompareScreen::pushImport()
{
    // A refused admission ends the coroutine before any page is created.
    if (!app_nav::admit(this, QStringLiteral("supplier-import")))
        co_return;
    // The import page is built inside the callback, with the parent that pushPage() supplies
    // rather than this screen.
    co_await responsive::pushPage(this, [](QWidget *parent) -> QWidget * { return new SupplierImportScreen(parent); });
}
