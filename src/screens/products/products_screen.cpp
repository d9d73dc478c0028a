/*
 * Shows the product list with its headline counts, filters, selection and actions. ProductsArea
 * holds the products, filters and counts; the screen sends changed filters to it through filter()
 * and repaints through present() and updateStats() when the area signals. The selection is a set
 * of product ids kept here, and changes to it must be followed by updateSelectionBar(), plus
 * presentTable() where the rows do not reload anyway. Dialogs, forms and downloads run as detached
 * coroutines, which hold a QPointer to the screen and check it after waiting, because the screen
 * may be closed in the meantime.
 */
#include "screens/products/products_screen.h"

#include "api/api_exception.h"
#include "areas/products/product_area.h"
#include "custom_fields/cache.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "nav/app_nav.h"
#include "screens/products/online_import_dialog.h"
#include "screens/products/product_detail_sheet.h"
#include "screens/products/product_form_screen.h"
#include "services/olzar_import.h"
#include "services/product_field_visibility.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/busy_button.h"
#include "ui/chips.h"
#include "ui/clear_layout.h"
#include "ui/elided_label.h"
#include "ui/field_icons.h"
#include "ui/file_dialogs.h"
#include "ui/hover_feedback.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/network_image.h"
#include "ui/plain_label.h"
#include "ui/plain_tooltip.h"
#include "ui/progress_spinner.h"
#include "ui/responsive.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/entity_list.h"
#include "widgets/page_head.h"
#include "widgets/stat_cards.h"
#include "widgets/status_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

namespace {

// Counted from the last keystroke, as the timer starts again on each change of the text.
constexpr int kSearchDebounceMs = 400;
constexpr int kTableBreakpoint = 760;
constexpr int kFabSide = 56;

// The amount as the list shows it: grouped, no fraction digits.
QString listMoney(const Product &p)
{
    // A sale price takes the place of the normal one whenever it is set, even at zero. Price 1500
    // with sale price 1200 in EUR shows as "1,200 EUR" under an English locale.
    return QLocale().toString(p.salePrice.value_or(p.price), 'f', 0) + QStringLiteral(" ") + p.currency;
}

// A headline count, "…" until it is loaded or when its request failed.
QString countText(const std::optional<qint64> &count)
{
    return count ? QString::number(*count) : QStringLiteral("…");
}

QString clampName(const std::optional<QString> &text)
{
    // A missing and an empty text both become the dash; other text passes unchanged.
    return text && !text->isEmpty() ? *text : i18n::kDash;
}

// The chip is checkable, so its clicked signal carries the new state, which the toggling filters
// below rely on.
Chip *filterChip(const QString &name, const QString &label)
{
    auto *chip = new Chip(label, true);
    chip->setObjectName(name);
    chip->setAccessibleName(label);
    chip->setCheckable(true);
    return chip;
}

} // namespace

namespace products_screen {

QString exportFileName(const std::optional<QString> &serverName)
{
    // Trimming serves the test alone: a name made of blanks counts as missing, any other is
    // returned exactly as the server gave it.
    if (serverName && !serverName->trimmed().isEmpty())
        return *serverName;
    return QStringLiteral("products-") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))
           + QStringLiteral(".csv");
}

// Opens the detail view from any widget, without a ProductsScreen. The permission is checked
// before anything is fetched, and a product that cannot be had ends the call without a message.
QCoro::Task<> showProductDetailById(QWidget *context, qint64 id)
{
    if (!app_nav::admitRecord(context, app_nav::Record::productDetails))
        co_return;
    // The context may be deleted while the requests run; the pointer then turns null, and it is
    // tested after each wait before the widget is used.
    QPointer<QWidget> guard(context);
    std::optional<Product> product = co_await ProductArea::fetchDetail(id);
    if (!product || !guard)
        co_return;
    product_detail::DetailData detail = co_await product_detail::dataFrom(std::move(*product));
    if (guard)
        co_await product_detail::show(guard, std::move(detail));
}

} // namespace products_screen

// ---- The screen --------------------------------------------------------------------

ProductsScreen::ProductsScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("productsScreen"));
    area_ = new ProductsArea(this);
    // The slots use widgets that are built further down, so the area may not start loading before
    // the end of this constructor.
    connect(area_, &ProductsArea::changed, this, &ProductsScreen::present);
    connect(area_, &ProductsArea::countsChanged, this, &ProductsScreen::updateStats);
    // The categories appear in two places: as chips with their product counts, and as the number
    // on the fourth card.
    connect(area_, &ProductsArea::categoriesChanged, this, [this] {
        rebuildChips();
        updateStats();
    });

    debounce_.setSingleShot(true);
    debounce_.setInterval(kSearchDebounceMs);
    connect(&debounce_, &QTimer::timeout, this, &ProductsScreen::reload);

    auto *column = ui::paddedColumn(this, {16, 16, 16, 12}, 12);
    buildTitleBar(column);
    // An empty place in the column, which updateStats() fills and refills.
    statsSlot_ = ui::addSlot(column);
    buildFilters(column);
    selectionBar_ = buildSelectionBar();
    column->addWidget(selectionBar_);
    column->addWidget(buildContent(), 1);

    // A child of the screen but in no layout: it floats above the list, and resizeEvent() places
    // it.
    fab_ = new QToolButton(this);
    fab_->setObjectName(QStringLiteral("productsFab"));
    fab_->setIcon(icons::icon(QStringLiteral("add"), Qt::white));
    fab_->setIconSize(QSize(26, 26));
    fab_->setFixedSize(kFabSide, kFabSide);
    fab_->setAccessibleName(i18n::tr("act.newProduct"));
    fab_->setToolTip(ui::plainToolTip(i18n::tr("act.newProduct")));
    // The 28px radius is half of kFabSide, which makes the button round.
    fab_->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 28px; }")
                            .arg(theme::css(T::accent)));
    connect(fab_, &QToolButton::clicked, this, [this] { utils::detached(openForm(std::nullopt), "new product"); });

    if (AppState *state = AppState::instance())
        connect(state, &AppState::changed, this, [this] {
            // Permissions and the company's users come from the app state and may arrive or change
            // later. The buttons and the assignee box are brought up to date directly, and
            // present() rebuilds the table, whose row actions depend on permissions too.
            const bool creates = can("products.create");
            importButton_->setVisible(creates);
            newButton_->setVisible(creates);
            fab_->setVisible(creates);
            fillAssignees();
            present();
        });
    // The same rule for the state as it is now, since the handler above runs only on a later
    // change.
    importButton_->setVisible(can("products.create"));
    newButton_->setVisible(can("products.create"));
    fab_->setVisible(can("products.create"));

    // From here on the area may signal. The two calls at the end paint the first state without
    // waiting for a reply, so counts not yet loaded show as "…".
    area_->start();
    utils::detached(loadListFields(), "product list fields");
    updateStats();
    present();
}

ProductsScreen::~ProductsScreen()
{
    debounce_.stop();
    // A reply still on its way finds no screen to change.
    area_->disconnect(this);
}

bool ProductsScreen::can(const char *permission) const { return AppState::userCan(QLatin1String(permission)); }

// ---- Building ----------------------------------------------------------------------

void ProductsScreen::buildTitleBar(QVBoxLayout *column)
{
    auto *head = new PageHead(QStringLiteral("products"), i18n::tr("nav.products.all"));

    // Filled: the busy button's leading icon is drawn in white.
    exportButton_ = new BusyButton(QStringLiteral("productsExport"), 16);
    exportButton_->setLeadingIcon(QStringLiteral("download"));
    exportButton_->setLabel(i18n::tr("common.export"));
    connect(exportButton_, &QPushButton::clicked, this, [this] { utils::detached(exportCsv(), "export products"); });
    head->addButton(exportButton_);

    importButton_ = ui::labelButton(QStringLiteral("productsImport"), i18n::tr("oimp.button"),
                                    QStringLiteral("cloud_download"),
                                    {.fill = ui::ButtonFill::outlined, .size = ui::ButtonSize::regular,
                                     .ink = &T::accent});
    connect(importButton_, &QPushButton::clicked, this, [this] { utils::detached(openImport(), "listing import"); });
    head->addButton(importButton_);

    newButton_ = ui::labelButton(QStringLiteral("productsNew"), i18n::tr("act.newProduct"), QStringLiteral("add"),
                                 {.size = ui::ButtonSize::regular});
    connect(newButton_, &QPushButton::clicked, this, [this] { utils::detached(openForm(std::nullopt), "new product"); });
    head->addButton(newButton_);

    QToolButton *refresh = ui::iconButton(QStringLiteral("productsRefresh"), QStringLiteral("refresh"),
                                          i18n::tr("common.refresh"), &T::text);
    // The list and the headline counts are separate requests, so a refresh asks for both.
    connect(refresh, &QToolButton::clicked, this, [this] {
        reload();
        area_->loadCounts();
    });
    head->addButton(refresh);
    column->addWidget(head);
}

void ProductsScreen::buildFilters(QVBoxLayout *column)
{
    search_ = ui::searchField(QStringLiteral("productsSearch"), i18n::tr("products.searchHint"));
    // Each change of the text restarts the single-shot timer, so fast typing leads to one request,
    // 400 ms after the last key.
    connect(search_, &QLineEdit::textChanged, this, [this] { debounce_.start(); });
    column->addWidget(search_);

    auto *strip = new QScrollArea;
    strip->setObjectName(QStringLiteral("productsChips"));
    strip->setFrameShape(QFrame::NoFrame);
    strip->setWidgetResizable(true);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *chips = new QWidget;
    chipRow_ = ui::paddedRow(chips, {0, 2, 0, 2}, 8);
    strip->setWidget(chips);
    chipStrip_ = strip;

    assignee_ = new QComboBox;
    assignee_->setObjectName(QStringLiteral("productsAssignee"));
    assignee_->setAccessibleName(i18n::tr("prod.assignedTo"));
    // activated fires on a user's choice and not on changes made in code, so fillAssignees() can
    // refill the box without setting off a filter.
    connect(assignee_, &QComboBox::activated, this, [this](int index) {
        const QVariant value = assignee_->itemData(index);
        // Three cases: an item without data means everyone and clears the filter, 0 means products
        // without an assignee, and any other number is a user's id.
        const std::optional<qint64> assignedTo =
            value.isValid() ? std::optional<qint64>(value.toLongLong()) : std::nullopt;
        assignee_->setStyleSheet(assignedTo ? QStringLiteral("QComboBox { color: %1; border-color: %1; }")
                                                  .arg(theme::css(T::accent))
                                            : QString());
        filter([assignedTo](ProductFilters &f) { f.assignedTo = assignedTo; });
    });
    // The box is filled before rebuildChips(), which puts it into the chip row and uses its size
    // hint for the height of the strip.
    fillAssignees();
    rebuildChips();
    column->addWidget(strip);
}

void ProductsScreen::fillAssignees()
{
    // Remembered by its data and not by its position, because the users may have changed their
    // number or order.
    const QVariant current = assignee_->currentData();
    assignee_->clear();
    // Added without data, which is how the handler in buildFilters() recognises "all".
    assignee_->addItem(i18n::tr("prod.assignedTo") + QStringLiteral(": ") + i18n::tr("common.all"));
    assignee_->addItem(i18n::tr("prod.unassigned"), QVariant::fromValue<qint64>(0));
    for (const User &user : AppState::companyUsers())
        assignee_->addItem(user.fullName(), QVariant::fromValue<qint64>(user.id));
    const int index = current.isValid() ? assignee_->findData(current) : 0;
    // findData() gives -1 when the value is no longer in the list; the box then shows its first
    // item.
    assignee_->setCurrentIndex(qMax(0, index));
}

// The chips follow the categories and the filters; the assignee box stays last.
void ProductsScreen::rebuildChips()
{
    // Empties the row but spares the assignee box, which is one lasting widget and is added again
    // below. The chips go through deleteLater(), because this often runs inside the click of one
    // of them.
    while (QLayoutItem *item = chipRow_->takeAt(0)) {
        if (item->widget() && item->widget() != assignee_)
            item->widget()->deleteLater();
        delete item;
    }
    const ProductFilters &filters = area_->filters();
    // All and the categories are one choice of several; the others toggle.
    Chip *all = filterChip(QStringLiteral("chipAll"), i18n::tr("common.all"));
    // Qt applies this among buttons of one parent that have the flag set, so checking a category
    // unchecks "all" while the toggling chips keep their state.
    all->setAutoExclusive(true);
    all->setChecked(!filters.categoryId);
    connect(all, &Chip::clicked, this, [this] {
        filter([](ProductFilters &f) { f.categoryId.reset(); });
        rebuildChips();
    });
    chipRow_->addWidget(all);
    for (const ProductCategory &c : area_->categories()) {
        Chip *chip = filterChip(QStringLiteral("chipCategory_%1").arg(c.id),
                                c.categoryName + QStringLiteral(" (") + QString::number(c.productsCount) + u')');
        chip->setAutoExclusive(true);
        // An empty filter equals no id, so no category is checked while "all" is.
        chip->setChecked(filters.categoryId == c.id);
        // The id is copied into the handler, since the list of categories may be replaced before
        // the click.
        connect(chip, &Chip::clicked, this, [this, id = c.id] {
            filter([id](ProductFilters &f) { f.categoryId = id; });
            rebuildChips();
        });
        chipRow_->addWidget(chip);
    }
    // "Active" and "inactive" exclude each other; switching one off clears the filter.
    const auto activeChip = [this, &filters](const char *name, const char *key, const char *value) {
        Chip *chip = filterChip(QLatin1String(name), i18n::tr(key));
        chip->setChecked(filters.active == QLatin1String(value));
        // The handler keeps the bare pointer, which works because the values passed in are string
        // literals. With "true" set, a click on the inactive chip stores "false", and the rebuild
        // then unchecks the active one.
        connect(chip, &Chip::clicked, this, [this, value](bool on) {
            filter([on, value](ProductFilters &f) {
                f.active = on ? std::optional<QString>(QLatin1String(value)) : std::nullopt;
            });
            rebuildChips();
        });
        chipRow_->addWidget(chip);
    };
    activeChip("chipActive", "prod.active", "true");
    activeChip("chipInactive", "products.inactive", "false");
    Chip *featured = filterChip(QStringLiteral("chipFeatured"), i18n::tr("prod.featured"));
    featured->setChecked(filters.featured);
    // Needs no rebuild: the chip has already switched itself, and no other chip depends on this
    // filter.
    connect(featured, &Chip::clicked, this, [this](bool on) { filter([on](ProductFilters &f) { f.featured = on; }); });
    chipRow_->addWidget(featured);
    chipRow_->addWidget(assignee_);
    chipRow_->addStretch(1);
    // Room for a row of chips and the scroll bar under them.
    chipStrip_->setFixedHeight(qMax(all->sizeHint().height(), assignee_->sizeHint().height()) + 4
                               + chipStrip_->horizontalScrollBar()->sizeHint().height() + 6);
}

QWidget *ProductsScreen::buildSelectionBar()
{
    auto *bar = new QFrame;
    bar->setObjectName(QStringLiteral("productsSelectionBar"));
    bar->setStyleSheet(QStringLiteral("QFrame#productsSelectionBar { background: %1; border-radius: 10px; }")
                           .arg(theme::css(theme::withOpacity(T::accent, 0.10))));
    auto *row = ui::paddedRow(bar, {12, 6, 12, 6}, 10);
    selectionCount_ = new QLabel;
    selectionCount_->setObjectName(QStringLiteral("productsSelectionCount"));
    selectionCount_->setTextFormat(Qt::PlainText);
    selectionCount_->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 9px; "
                                                  "padding: 2px 9px; font-weight: 700;")
                                       .arg(theme::css(T::accent)));
    row->addWidget(selectionCount_);
    row->addWidget(plainLabel(i18n::tr("prodbulk.selected"), 13), 1);
    QPushButton *clear = ui::labelButton(QStringLiteral("productsClearSelection"), i18n::tr("prodbulk.clearSelection"),
                                         QStringLiteral("close"), {.fill = ui::ButtonFill::outlined,
                                                                   .size = ui::ButtonSize::regular});
    connect(clear, &QPushButton::clicked, this, &ProductsScreen::clearSelection);
    row->addWidget(clear);
    bulkDelete_ = ui::labelButton(QStringLiteral("productsBulkDelete"), i18n::tr("prodbulk.deleteSelected"),
                                  QStringLiteral("delete"),
                                  {.fill = ui::ButtonFill::danger, .size = ui::ButtonSize::regular});
    connect(bulkDelete_, &QPushButton::clicked, this, [this] { utils::detached(bulkDelete(), "bulk delete products"); });
    row->addWidget(bulkDelete_);
    // Starts hidden; updateSelectionBar() shows it as soon as something is selected.
    bar->hide();
    return bar;
}

QWidget *ProductsScreen::buildContent()
{
    auto *list = new QWidget;
    auto *listColumn = ui::bareColumn(list, 8);
    table_ = new ResponsiveTable;
    table_->setObjectName(QStringLiteral("productsTable"));
    listColumn->addWidget(table_, 1);
    // The button and the spinner below it are two forms of the same footer, and updateFooter()
    // decides which one shows.
    loadMore_ = new BusyButton(QStringLiteral("productsLoadMore"), 16);
    loadMore_->setProperty("variant", QStringLiteral("outlined"));
    loadMore_->setLabel(i18n::tr("common.loadMore"));
    connect(loadMore_, &QPushButton::clicked, area_, &ProductsArea::fetchMore);
    listColumn->addWidget(loadMore_, 0, Qt::AlignHCenter);
    moreSpinner_ = new ProgressSpinner(24);
    moreSpinner_->setObjectName(QStringLiteral("productsMoreSpinner"));
    listColumn->addWidget(moreSpinner_, 0, Qt::AlignHCenter);

    StatusViewOptions options;
    options.emptyText = i18n::tr("products.none");
    // The table stays while a page loads; its footer spins.
    options.contentWhileLoading = true;
    content_ = new StatusView(QStringLiteral("products"), list, [this] { reload(); }, options);
    content_->setObjectName(QStringLiteral("productsContent"));
    return content_;
}

// ---- Loads -------------------------------------------------------------------------

void ProductsScreen::filter(const std::function<void(ProductFilters &)> &edit)
{
    // The one way to change filters. The typed search is read here, so a pending search timer has
    // nothing left to do and would merely load the list a second time. Taking the text along also
    // means that a chip clicked within the 400 ms does not lose it.
    debounce_.stop();
    // Edited as a copy, so the area receives the search and the other change in one step.
    ProductFilters filters = area_->filters();
    filters.search = search_->text();
    edit(filters);
    // The selected ids may not be in the new list, where the user could neither see nor untick
    // them.
    selected_.clear();
    area_->setFilters(std::move(filters));
    updateSelectionBar();
}

// From page 1 with the filters of now and the search as typed.
void ProductsScreen::reload()
{
    // An edit that changes nothing still picks up the search text and has the area take the
    // filters again.
    filter([](ProductFilters &) {});
}

// Loads what decides the columns, in two steps. The table is shown again after each, so the field
// visibility takes effect without waiting for the custom field definitions.
QCoro::Task<> ProductsScreen::loadListFields()
{
    QPointer self(this);
    co_await ProductFieldVisibility::ensureLoaded();
    if (!self)
        co_return;
    presentTable();
    const QList<CustomFieldDef> defs = co_await CustomFieldsCache::load(QStringLiteral("product"));
    if (!self)
        co_return;
    // Cleared only after the wait, so a table drawn in the meantime keeps the columns it had.
    listDefs_.clear();
    for (const CustomFieldDef &def : defs) {
        if (def.showInList)
            listDefs_.append(def);
    }
    presentTable();
}

// ---- Showing -----------------------------------------------------------------------

void ProductsScreen::present()
{
    // Passes on the state of the list; the table, the footer and the selection bar then follow
    // from the same data.
    content_->follow(area_->list());
    presentTable();
    updateFooter();
    updateSelectionBar();
}

// The list presentation below 760 px of page width; the table itself turns to
// tiles by its own (smaller) width, still followed by the load-more button.
bool ProductsScreen::narrow() const { return width() < kTableBreakpoint; }

// Gives the table a complete new setup each time: rows, columns, selection and handlers. The table
// has no link to selected_ of its own, so this must run again after a change to the selection.
void ProductsScreen::presentTable()
{
    TableSetup<Product> setup;
    setup.rows = area_->products();
    setup.columns = columns();
    setup.cardBuilder = [this](const Product &p) { return tile(p); };
    setup.onRowTap = [this](const Product &p) { utils::detached(showDetail(p), "product detail"); };
    // The id ties a row to selectedIds and is what onToggle hands back.
    setup.rowId = [](const Product &p) { return p.id; };
    setup.selectedIds = selected_;
    setup.onToggle = [this](qint64 id, bool on) { toggleOne(id, on); };
    setup.onToggleAll = [this] { toggleAll(); };
    table_->configure(std::move(setup));
}

void ProductsScreen::updateFooter()
{
    // An empty list offers no further page, whatever the area says.
    const bool more = !area_->products().isEmpty() && area_->hasMore();
    // The list presentation loads on its own when its last row is built.
    loadMore_->setVisible(more && !narrow());
    loadMore_->setBusy(area_->isLoading());
    // The limit is exclusive: at 759 px the spinner stands in for the button, at 760 px the button
    // shows.
    moreSpinner_->setVisible(more && narrow());
}

void ProductsScreen::updateStats()
{
    // The positions are fixed: 0 is the total, 1 the active products and 2 the featured ones.
    const ProductsArea::Counts &counts = area_->counts();
    QList<StatCard> cards;
    cards.append({i18n::tr("prod.total"), countText(counts[0]), QStringLiteral("inventory_2"), T::accent});
    cards.append({i18n::tr("prod.activeCount"), countText(counts[1]), QStringLiteral("check_circle"), palette::green});
    cards.append({i18n::tr("prod.featuredCount"), countText(counts[2]), QStringLiteral("star"), palette::amber});
    cards.append({i18n::tr("nav.products.categories"), QString::number(area_->categories().size()), QStringLiteral("category"),
                  palette::violet});
    // The row now in place is passed in to be replaced, and the new one is kept for the next
    // update.
    stats_ = StatCardsRow::replace(stats_, statsSlot_, cards, QStringLiteral("productsStats"));
}

// The numbers of the stat cards as text, in the same order as updateStats() shows them.
QStringList ProductsScreen::statTexts() const
{
    QStringList texts;
    for (const auto &count : area_->counts())
        texts.append(countText(count));
    texts.append(QString::number(area_->categories().size()));
    return texts;
}

void ProductsScreen::updateSelectionBar()
{
    // The bar follows the selection, but its delete button also needs the permission, read again
    // on each update.
    selectionBar_->setVisible(!selected_.isEmpty());
    selectionCount_->setText(QString::number(selected_.size()));
    bulkDelete_->setVisible(can("products.delete"));
}

// Builds the columns from the field visibility, the custom fields and the user's permissions as
// they are now. presentTable() calls it on each repaint, so a change to any of these shows up
// there without further bookkeeping. Name and actions are always present.
QList<TableColumnDef<Product>> ProductsScreen::columns()
{
    QList<TableColumnDef<Product>> cols;
    // Looked up once for the whole table and copied into the cell builder, which runs per row.
    const bool showStar = !ProductFieldVisibility::isHidden(QStringLiteral("featured"));
    cols.append({i18n::tr("common.name"), [this, showStar](const Product &p) {
                     TableCell cell = TableCell::of(p.productName);
                     CellPicture picture;
                     picture.url = QUrl(ProductArea::mediaUrl(p.primaryImage));
                     picture.fallbackIcon = QStringLiteral("inventory_2");
                     if (p.isFeatured && showStar) {
                         picture.badgeIcon = QStringLiteral("star");
                         picture.badgeColor = palette::amber;
                         picture.badgeTip = i18n::tr("prod.featured");
                     }
                     cell.picture = picture;
                     return cell;
                 }});
    // Each optional column asks by its field key whether the company shows that field in lists.
    const auto inList = [](const char *key) { return ProductFieldVisibility::inList(QLatin1String(key)); };
    if (inList("sku"))
        cols.append({QStringLiteral("SKU"), [](const Product &p) { return TableCell::of(clampName(p.sku)); }});
    if (inList("category"))
        cols.append({i18n::tr("prod.category"),
                     [](const Product &p) { return TableCell::of(p.categoryName.value_or(i18n::kDash)); }});
    if (inList("price"))
        cols.append({i18n::tr("prod.price"), [](const Product &p) {
                         TableCell cell = TableCell::of(listMoney(p));
                         cell.bold = true;
                         return cell;
                     }});
    for (const CustomFieldDef &def : std::as_const(listDefs_)) {
        // The definition is copied into the cell builder, because loadListFields() may refill
        // listDefs_ while the table still holds this column.
        cols.append({def.fieldLabel, [def](const Product &p) {
                         // The definition turns the raw value into text and gets the words for yes
                         // and no in the user's language; an empty result shows as the dash.
                         const QString text = def.displayValue(p.customValue(def.fieldName),
                                                               i18n::tr("common.yes"), i18n::tr("common.no"));
                         return TableCell::of(text.isEmpty() ? i18n::kDash : text);
                     }});
    }
    if (inList("created_by"))
        cols.append({i18n::tr("prod.createdBy"), [](const Product &p) { return TableCell::of(clampName(p.createdByName)); }});
    if (inList("assigned_to"))
        cols.append({i18n::tr("prod.assignedTo"),
                     [](const Product &p) { return TableCell::of(clampName(p.assignedToName)); }});
    if (inList("status"))
        cols.append({i18n::tr("contacts.status"), [](const Product &p) {
                         TableCell cell = TableCell::of(i18n::tr(p.isActive ? "prod.active" : "products.inactive"));
                         cell.color = p.isActive ? palette::green : T::muted;
                         return cell;
                     }});
    // Read once per build. A change of permissions reaches the table through the app state handler
    // in the constructor, which calls present().
    const bool edits = can("products.edit");
    const bool deletes = can("products.delete");
    cols.append({i18n::tr("common.actions"), [this, edits, deletes](const Product &p) {
                     // The actions keep their own copy of the product, so a click still works on
                     // the row it was drawn for after the list has been replaced.
                     QList<CellAction> actions{{QStringLiteral("visibility"), T::accent, i18n::tr("prod.detailsTitle"),
                                                [this, p] { utils::detached(showDetail(p), "product detail"); }}};
                     if (edits)
                         actions.append({QStringLiteral("edit"), T::accent, i18n::tr("common.edit"),
                                         [this, p] { utils::detached(openForm(p), "edit product"); }});
                     if (deletes)
                         actions.append({QStringLiteral("delete"), palette::red, i18n::tr("common.delete"),
                                         [this, p] { utils::detached(deleteOne(p), "delete product"); }});
                     return TableCell::ofActions(actions);
                 }});
    return cols;
}

QStringList ProductsScreen::columnLabels()
{
    QStringList labels;
    for (const TableColumnDef<Product> &c : columns())
        labels.append(c.label);
    return labels;
}

// Draws one product for the narrow presentation: tick box, round picture, title over a subtitle,
// and price. The table calls it through cardBuilder.
QWidget *ProductsScreen::tile(const Product &p)
{
    auto *tile = new QFrame;
    tile->setObjectName(QStringLiteral("productTile"));
    tile->setAccessibleName(p.productName);
    auto *row = ui::paddedRow(tile, {12, 10, 14, 10}, 10);
    auto *tick = new QCheckBox;
    tick->setObjectName(QStringLiteral("productTileCheck"));
    tick->setAccessibleName(p.productName);
    // Set before the signal is connected, and clicked does not fire on changes made in code, so
    // drawing a tile cannot alter the selection.
    tick->setChecked(selected_.contains(p.id));
    // Queued: the new selection rebuilds the tiles, this one included.
    connect(tick, &QCheckBox::clicked, this, [this, id = p.id](bool on) { toggleOne(id, on); }, Qt::QueuedConnection);
    row->addWidget(tick);
    NetworkImageOptions avatar;
    avatar.circle = true;
    avatar.placeholderIcon = QStringLiteral("inventory_2");
    avatar.fallbackIcon = QStringLiteral("inventory_2");
    avatar.description = p.productName;
    row->addWidget(new NetworkImage(QUrl(ProductArea::mediaUrl(p.primaryImage)), QSize(40, 40), avatar));

    auto *texts = ui::columnIn(row, 2, 1);
    auto *titleRow = ui::rowIn(texts);
    auto *title = new ElidedLabel(p.productName);
    title->setObjectName(QStringLiteral("productTileTitle"));
    title->setFont(theme::font(14, QFont::DemiBold));
    titleRow->addWidget(title, 1);
    if (p.isFeatured)
        titleRow->addWidget(iconLabel(QStringLiteral("star"), palette::amber, 16));
    // Stock always shows; the category appears only when it is set, and the status only when the
    // product is inactive.
    QStringList parts;
    if (p.categoryName && !p.categoryName->isEmpty())
        parts.append(*p.categoryName);
    parts.append(i18n::tr("products.stock") + QStringLiteral(": ") + QString::number(p.stockQuantity));
    if (!p.isActive)
        parts.append(i18n::tr("products.inactive"));
    auto *subtitle = new ElidedLabel(parts.join(QStringLiteral(" · ")));
    subtitle->setObjectName(QStringLiteral("productTileSubtitle"));
    subtitle->setFont(theme::font(12.5));
    texts->addWidget(subtitle);
    QLabel *price = plainLabel(listMoney(p), 13.5, QFont::Bold);
    row->addWidget(price);
    connect(HoverFeedback::attach(tile, 8), &HoverFeedback::clicked, this,
            [this, p] { utils::detached(showDetail(p), "product detail"); });
    // The list presentation asks for the next page once its last row is built.
    const QList<Product> &products = area_->products();
    // The tile with the id of the last product starts the next load, and only on a narrow page, as
    // a wide one has the button. The request waits for the next turn of the event loop, because
    // the table is still building its tiles at this point.
    if (!products.isEmpty() && products.constLast().id == p.id && narrow())
        QTimer::singleShot(0, area_, &ProductsArea::fetchMore);
    return tile;
}

void ProductsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Keeps the button 24 px from the right and bottom edges: on a page of 1000 by 700 it moves to
    // (920, 620).
    fab_->move(width() - kFabSide - 24, height() - kFabSide - 24);
    fab_->raise();
    // The width decides between button and spinner, so a resize may have to swap them.
    updateFooter();
}

// ---- Selection ---------------------------------------------------------------------

void ProductsScreen::toggleOne(qint64 id, bool selected)
{
    // Called by the table and by the tiles with the new state, not as a flip, so a repeated call
    // with the same state does no harm to the set.
    if (selected)
        selected_.insert(id);
    else
        selected_.remove(id);
    presentTable();
    updateSelectionBar();
}

// Selects the loaded rows, or clears them when each one is already selected. With rows 1, 2 and 3
// and only 2 selected, the first call selects the three and a second one deselects them. Products
// on pages not yet loaded are left alone.
void ProductsScreen::toggleAll()
{
    const QList<Product> &products = area_->products();
    // Without rows this starts as false, and both loops then do nothing.
    bool all = !products.isEmpty();
    for (const Product &p : products)
        all = all && selected_.contains(p.id);
    for (const Product &p : products) {
        if (all)
            selected_.remove(p.id);
        else
            selected_.insert(p.id);
    }
    presentTable();
    updateSelectionBar();
}

void ProductsScreen::clearSelection()
{
    selected_.clear();
    presentTable();
    updateSelectionBar();
}

// ---- Actions -----------------------------------------------------------------------

QCoro::Task<> ProductsScreen::showDetail(Product product)
{
    // The product is taken by value and the screen through a guarded pointer, since the row and
    // the screen may both be gone when the reply arrives.
    QPointer self(this);
    // The row's own data stands in for a detail that cannot be had.
    std::optional<Product> stored = co_await ProductArea::fetchDetail(product.id);
    if (!self)
        co_return;
    // The row's product is given away here and must not be used further down.
    product_detail::DetailData detail = co_await product_detail::dataFrom(stored.value_or(std::move(product)));
    if (!self)
        co_return;
    co_await product_detail::show(this, std::move(detail));
}

// Opens the form for a new product when none is given, otherwise to edit the given one.
QCoro::Task<> ProductsScreen::openForm(std::optional<Product> product)
{
    QPointer self(this);
    // The builder holds its own copy of the product, so it does not depend on when the form is
    // created.
    const responsive::ContentBuilder build = [product](QWidget *parent) -> QWidget * {
        return new ProductFormScreen(product, std::nullopt, parent);
    };
    const std::optional<bool> saved = co_await responsive::openFormRoute<bool>(this, build);
    if (!self)
        co_return;
    // No value means the form was closed without a result, which afterForm() treats like false.
    co_await afterForm(saved);
}

// The import has two stages: the dialog yields a prefill, and the normal product form then opens
// with it. Nothing is stored until that form is saved.
QCoro::Task<> ProductsScreen::openImport()
{
    QPointer self(this);
    const responsive::ContentBuilder build = [](QWidget *parent) -> QWidget * { return new OnlineImportDialog(parent); };
    responsive::AppModalOptions options;
    // Not closed by a stray click outside, which would lose what was entered.
    options.dismissible = false;
    options.maxWidth = 560;
    options.scrollsItself = true;
    options.showCloseButton = false;   // the dialog's own title row has it
    const std::optional<ProductPrefill> prefill = co_await responsive::showAppModal<ProductPrefill>(this, build, options);
    // Closing the dialog without a result ends the import here.
    if (!self || !prefill)
        co_return;
    co_await openFormWithPrefill(*prefill);
}

QCoro::Task<> ProductsScreen::openFormWithPrefill(ProductPrefill prefill)
{
    QPointer self(this);
    // No product but a prefill: the form creates a new product and starts from the listing's
    // values.
    const responsive::ContentBuilder build = [prefill](QWidget *parent) -> QWidget * {
        return new ProductFormScreen(std::nullopt, prefill, parent);
    };
    const std::optional<bool> saved = co_await responsive::openFormRoute<bool>(this, build);
    if (!self)
        co_return;
    co_await afterForm(saved);
}

QCoro::Task<> ProductsScreen::afterForm(std::optional<bool> saved)
{
    // Only a saved form touches the list. The selection is dropped before the reload, and the bar
    // is updated so that it does not keep the old count.
    if (saved.value_or(false)) {
        selected_.clear();
        area_->reloadAll();
        updateSelectionBar();
    }
    co_return;
}

QCoro::Task<> ProductsScreen::deleteOne(Product product)
{
    QPointer self(this);
    // Holds the area and the id and not the screen or the whole product; the dialog runs it once
    // the user has confirmed.
    const app_dialog::Delete remove = [area = area_, id = product.id] { return area->deleteProduct(id); };
    const bool deleted = co_await app_dialog::confirmedDelete(this, product.productName, remove);
    // The list reloads from page 1, which starts the selection over.
    if (self && deleted) {
        selected_.clear();
        updateSelectionBar();
    }
}

QCoro::Task<> ProductsScreen::bulkDelete()
{
    QPointer self(this);
    if (selected_.isEmpty())
        co_return;
    // Asked again although the button is hidden without the permission, because that visibility
    // dates from the last update of the bar.
    if (!can("products.delete")) {
        SnackBar::enqueue(this, i18n::tr("prodbulk.noPermission"));
        co_return;
    }
    // Taken before the question is asked, as it is part of its text.
    const qsizetype count = selected_.size();
    const app_dialog::ConfirmOptions options{.title = i18n::tr("prodbulk.confirmTitle"), .type = ConfirmType::danger};
    const QString message = i18n::trv(QStringLiteral("prodbulk.confirmMessage"), {{QStringLiteral("count"), QString::number(count)}});
    const bool confirmed = co_await app_dialog::showAppConfirm(this, message, i18n::tr("prodbulk.confirmOk"), options);
    if (!self || !confirmed)
        co_return;
    const Fetched<qint64> deleted = co_await area_->bulkDelete(selected_.values());
    if (!self)
        co_return;
    // A failure shows its message and leaves the selection as it is, so the user can try again
    // without picking anew.
    if (deleted.failure) {
        SnackBar::enqueue(this, *deleted.failure);
        co_return;
    }
    // On success the ids are gone from the server, so they must leave the selection as well.
    selected_.clear();
    updateSelectionBar();
    // Reports the number that came back from the call, which need not equal the number selected.
    SnackBar::enqueue(this, i18n::trv(QStringLiteral("prodbulk.deleted"), {{QStringLiteral("count"), QString::number(deleted.value)}}));
}

// Fetches the CSV and then lets the user save it. The button stays busy across both steps,
// including the time the file dialog is open.
QCoro::Task<> ProductsScreen::exportCsv()
{
    QPointer self(this);
    exportButton_->setBusy(true);
    exportButton_->setLabel(i18n::tr("products.exporting"));
    // Two kinds of failure are handled: the download reports its own in the result, while saving
    // may throw. Both end in the same kind of message.
    try {
        const Fetched<RawDownload> file = co_await area_->exportCsv();
        if (self && file.failure)
            SnackBar::enqueue(this, i18n::tr("products.exportFailed") + QStringLiteral(": ") + *file.failure);
        else if (self)
            co_await file_dialogs::saveBytes(this, i18n::tr("common.export"),
                                             products_screen::exportFileName(file.value.filename), file.value.bytes,
                                             QStringLiteral("CSV (*.csv)"));
    } catch (const std::runtime_error &e) {
        // The chosen file could not be written.
        if (self)
            SnackBar::enqueue(this, i18n::tr("products.exportFailed") + QStringLiteral(": ") + api::failureText(e));
    }
    // Reached after success, a failed download and a caught error alike, so the button is set back
    // in one place, provided the screen still exists.
    if (!self)
        co_return;
    exportButton_->setBusy(false);
    exportButton_->setLabel(i18n::tr("common.export"));
}
