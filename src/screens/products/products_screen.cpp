#include "screens/products/products_screen.h"

#include "api/api_exception.h"
#include "custom_fields/cache.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "nav/app_nav.h"
#include "screens/products/online_import_dialog.h"
#include "screens/products/product_api.h"
#include "screens/products/product_detail_sheet.h"
#include "screens/products/product_form_screen.h"
#include "services/olzar_import.h"
#include "services/product_field_visibility.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/busy_button.h"
#include "ui/chips.h"
#include "ui/elided_label.h"
#include "ui/field_icons.h"
#include "ui/file_dialogs.h"
#include "ui/hover_feedback.h"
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
#include "widgets/stat_cards.h"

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
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

namespace {

const QString kProductsPath = QStringLiteral("/products");
constexpr int kSearchDebounceMs = 400;
constexpr int kTableBreakpoint = 760;
constexpr int kFabSide = 56;
enum Page { errorPage, listPage, emptyPage };

// The amount as the list shows it: grouped, no fraction digits.
QString listMoney(const Product &p)
{
    return QLocale().toString(p.salePrice.value_or(p.price), 'f', 0) + QStringLiteral(" ") + p.currency;
}

// A headline count, "…" until it is loaded or when its request failed.
QString countText(const std::optional<qint64> &count)
{
    return count ? QString::number(*count) : QStringLiteral("…");
}

QString clampName(const std::optional<QString> &text)
{
    return text && !text->isEmpty() ? *text : entity_list::kDash;
}

QPushButton *textButton(const char *name, const QString &label, const QString &icon, const QColor &iconColor)
{
    auto *button = new QPushButton(label);
    button->setObjectName(QLatin1String(name));
    button->setAccessibleName(label);
    if (!icon.isEmpty())
        button->setIcon(icons::icon(icon, iconColor));
    return button;
}

Chip *filterChip(const QString &name, const QString &label)
{
    auto *chip = new Chip(label, true);
    chip->setObjectName(name);
    chip->setAccessibleName(label);
    chip->setCheckable(true);
    return chip;
}

} // namespace

// ---- The query --------------------------------------------------------------------

Query ProductFilters::pageQuery(int page) const
{
    Query q{{QStringLiteral("page"), QString::number(page)},
            {QStringLiteral("limit"), QString::number(products_screen::kPageSize)}};
    q.append(exportQuery());
    if (assignedTo)
        q.append({QStringLiteral("assigned_to"), QString::number(*assignedTo)});
    return q;
}

Query ProductFilters::exportQuery() const
{
    Query q;
    if (!search.trimmed().isEmpty())
        q.append({QStringLiteral("search"), search.trimmed()});
    if (categoryId)
        q.append({QStringLiteral("category_id"), QString::number(*categoryId)});
    if (active)
        q.append({QStringLiteral("is_active"), *active});
    if (featured)
        q.append({QStringLiteral("is_featured"), QStringLiteral("true")});
    return q;
}

namespace products_screen {

QString exportFileName(const std::optional<QString> &serverName)
{
    if (serverName && !serverName->trimmed().isEmpty())
        return *serverName;
    return QStringLiteral("products-") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))
           + QStringLiteral(".csv");
}

QCoro::Task<> showProductDetailById(QWidget *context, qint64 id)
{
    QPointer<QWidget> guard(context);
    const std::optional<Json> data = co_await product_api::detail(id);
    if (!data || !guard)
        co_return;
    product_detail::DetailData detail = co_await product_detail::dataFrom(Product::fromJson(*data), *data);
    if (guard)
        co_await product_detail::show(guard, std::move(detail));
}

} // namespace products_screen

// ---- The screen --------------------------------------------------------------------

ProductsScreen::ProductsScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("productsScreen"));
    loader_ = std::make_unique<ListLoader>(
        kProductsPath, [this](int page) { return filters_.pageQuery(page); }, QStringLiteral("data"),
        ListLoader::Paging::append);
    loader_->changed = [this] { listChanged(); };

    debounce_.setSingleShot(true);
    debounce_.setInterval(kSearchDebounceMs);
    connect(&debounce_, &QTimer::timeout, this, &ProductsScreen::reload);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 12);
    column->setSpacing(12);
    buildTitleBar(column);
    statsSlot_ = new QVBoxLayout;
    statsSlot_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(statsSlot_);
    buildFilters(column);
    selectionBar_ = buildSelectionBar();
    column->addWidget(selectionBar_);
    column->addWidget(buildContent(), 1);

    fab_ = new QToolButton(this);
    fab_->setObjectName(QStringLiteral("productsFab"));
    fab_->setIcon(icons::icon(QStringLiteral("add"), Qt::white));
    fab_->setIconSize(QSize(26, 26));
    fab_->setFixedSize(kFabSide, kFabSide);
    fab_->setAccessibleName(i18n::tr("act.newProduct"));
    fab_->setToolTip(ui::plainToolTip(i18n::tr("act.newProduct")));
    fab_->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 28px; }")
                            .arg(theme::css(T::accent)));
    connect(fab_, &QToolButton::clicked, this, [this] { utils::detached(openForm(std::nullopt), "new product"); });

    if (AppState *state = AppState::instance())
        connect(state, &AppState::changed, this, [this] {
            const bool creates = can("products.create");
            importButton_->setVisible(creates);
            newButton_->setVisible(creates);
            fab_->setVisible(creates);
            fillAssignees();
            present();
        });
    importButton_->setVisible(can("products.create"));
    newButton_->setVisible(can("products.create"));
    fab_->setVisible(can("products.create"));

    reload();
    utils::detached(loadCategories(), "product categories");
    utils::detached(loadStats(), "product counts");
    utils::detached(loadListFields(), "product list fields");
    updateStats();
    present();
}

ProductsScreen::~ProductsScreen()
{
    debounce_.stop();
    // A reply still on its way finds no screen to change.
    loader_->changed = nullptr;
}

bool ProductsScreen::can(const char *permission) const { return AppState::userCan(QLatin1String(permission)); }

// ---- Building ----------------------------------------------------------------------

void ProductsScreen::buildTitleBar(QVBoxLayout *column)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    QLabel *title = plainLabel(i18n::tr("nav.products.all"), 20, QFont::DemiBold);
    title->setObjectName(QStringLiteral("productsTitle"));
    title->setProperty("kind", QStringLiteral("appBarTitle"));
    row->addWidget(title, 1);

    // Filled: the busy button's leading icon is drawn in white.
    exportButton_ = new BusyButton(QStringLiteral("productsExport"), 16);
    exportButton_->setLeadingIcon(QStringLiteral("download"));
    exportButton_->setLabel(i18n::tr("common.export"));
    connect(exportButton_, &QPushButton::clicked, this, [this] { utils::detached(exportCsv(), "export products"); });
    row->addWidget(exportButton_);

    importButton_ = textButton("productsImport", i18n::tr("oimp.button"), QStringLiteral("cloud_download"), T::accent);
    importButton_->setProperty("variant", QStringLiteral("outlined"));
    connect(importButton_, &QPushButton::clicked, this, [this] { utils::detached(openImport(), "listing import"); });
    row->addWidget(importButton_);

    newButton_ = textButton("productsNew", i18n::tr("act.newProduct"), QStringLiteral("add"), Qt::white);
    connect(newButton_, &QPushButton::clicked, this, [this] { utils::detached(openForm(std::nullopt), "new product"); });
    row->addWidget(newButton_);

    auto *refresh = new QToolButton;
    refresh->setObjectName(QStringLiteral("productsRefresh"));
    refresh->setIcon(icons::icon(QStringLiteral("refresh"), &T::text));
    refresh->setIconSize(QSize(20, 20));
    refresh->setAccessibleName(i18n::tr("common.refresh"));
    refresh->setToolTip(ui::plainToolTip(i18n::tr("common.refresh")));
    connect(refresh, &QToolButton::clicked, this, [this] {
        reload();
        utils::detached(loadStats(), "product counts");
    });
    row->addWidget(refresh);
    column->addLayout(row);
}

void ProductsScreen::buildFilters(QVBoxLayout *column)
{
    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("productsSearch"));
    search_->setPlaceholderText(i18n::tr("products.searchHint"));
    search_->setAccessibleName(search_->placeholderText());
    ui::addSearchIcon(search_);
    connect(search_, &QLineEdit::textChanged, this, [this](const QString &text) {
        filters_.search = text;
        debounce_.start();
    });
    column->addWidget(search_);

    auto *strip = new QScrollArea;
    strip->setObjectName(QStringLiteral("productsChips"));
    strip->setFrameShape(QFrame::NoFrame);
    strip->setWidgetResizable(true);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *chips = new QWidget;
    chipRow_ = new QHBoxLayout(chips);
    chipRow_->setContentsMargins(0, 2, 0, 2);
    chipRow_->setSpacing(8);
    strip->setWidget(chips);
    chipStrip_ = strip;

    assignee_ = new QComboBox;
    assignee_->setObjectName(QStringLiteral("productsAssignee"));
    assignee_->setAccessibleName(i18n::tr("prod.assignedTo"));
    connect(assignee_, &QComboBox::activated, this, [this](int index) {
        const QVariant value = assignee_->itemData(index);
        filters_.assignedTo = value.isValid() ? std::optional<qint64>(value.toLongLong()) : std::nullopt;
        assignee_->setStyleSheet(filters_.assignedTo ? QStringLiteral("QComboBox { color: %1; border-color: %1; }")
                                                           .arg(theme::css(T::accent))
                                                     : QString());
        reload();
    });
    fillAssignees();
    rebuildChips();
    column->addWidget(strip);
}

void ProductsScreen::fillAssignees()
{
    const QVariant current = assignee_->currentData();
    assignee_->clear();
    assignee_->addItem(i18n::tr("prod.assignedTo") + QStringLiteral(": ") + i18n::tr("common.all"));
    assignee_->addItem(i18n::tr("prod.unassigned"), QVariant::fromValue<qint64>(0));
    for (const User &user : AppState::companyUsers())
        assignee_->addItem(user.fullName(), QVariant::fromValue<qint64>(user.id));
    const int index = current.isValid() ? assignee_->findData(current) : 0;
    assignee_->setCurrentIndex(qMax(0, index));
}

// The chips follow the categories and the filters; the assignee box stays last.
void ProductsScreen::rebuildChips()
{
    while (QLayoutItem *item = chipRow_->takeAt(0)) {
        if (item->widget() && item->widget() != assignee_)
            item->widget()->deleteLater();
        delete item;
    }
    Chip *all = filterChip(QStringLiteral("chipAll"), i18n::tr("common.all"));
    all->setChecked(!filters_.categoryId);
    connect(all, &Chip::clicked, this, [this] {
        filters_.categoryId.reset();
        rebuildChips();
        reload();
    });
    chipRow_->addWidget(all);
    for (const ProductCategory &c : std::as_const(categories_)) {
        Chip *chip = filterChip(QStringLiteral("chipCategory_%1").arg(c.id),
                                c.categoryName + QStringLiteral(" (") + QString::number(c.productsCount) + u')');
        chip->setChecked(filters_.categoryId == c.id);
        connect(chip, &Chip::clicked, this, [this, id = c.id] {
            filters_.categoryId = id;
            rebuildChips();
            reload();
        });
        chipRow_->addWidget(chip);
    }
    // "Active" and "inactive" exclude each other; switching one off clears the filter.
    const auto activeChip = [this](const char *name, const char *key, const char *value) {
        Chip *chip = filterChip(QLatin1String(name), i18n::tr(key));
        chip->setChecked(filters_.active == QLatin1String(value));
        connect(chip, &Chip::clicked, this, [this, value](bool on) {
            filters_.active = on ? std::optional<QString>(QLatin1String(value)) : std::nullopt;
            rebuildChips();
            reload();
        });
        chipRow_->addWidget(chip);
    };
    activeChip("chipActive", "prod.active", "true");
    activeChip("chipInactive", "products.inactive", "false");
    Chip *featured = filterChip(QStringLiteral("chipFeatured"), i18n::tr("prod.featured"));
    featured->setChecked(filters_.featured);
    connect(featured, &Chip::clicked, this, [this](bool on) {
        filters_.featured = on;
        reload();
    });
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
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(10);
    selectionCount_ = new QLabel;
    selectionCount_->setObjectName(QStringLiteral("productsSelectionCount"));
    selectionCount_->setTextFormat(Qt::PlainText);
    selectionCount_->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 9px; "
                                                  "padding: 2px 9px; font-weight: 700;")
                                       .arg(theme::css(T::accent)));
    row->addWidget(selectionCount_);
    row->addWidget(plainLabel(i18n::tr("prodbulk.selected"), 13), 1);
    QPushButton *clear = textButton("productsClearSelection", i18n::tr("prodbulk.clearSelection"),
                                    QStringLiteral("close"), T::text);
    clear->setProperty("variant", QStringLiteral("outlined"));
    connect(clear, &QPushButton::clicked, this, &ProductsScreen::clearSelection);
    row->addWidget(clear);
    bulkDelete_ = textButton("productsBulkDelete", i18n::tr("prodbulk.deleteSelected"), QStringLiteral("delete"),
                             Qt::white);
    bulkDelete_->setStyleSheet(QStringLiteral("QPushButton { background: %1; }").arg(theme::css(palette::red)));
    connect(bulkDelete_, &QPushButton::clicked, this, [this] { utils::detached(bulkDelete(), "bulk delete products"); });
    row->addWidget(bulkDelete_);
    bar->hide();
    return bar;
}

QWidget *ProductsScreen::buildContent()
{
    content_ = new QStackedWidget;
    content_->setObjectName(QStringLiteral("productsContent"));

    auto *error = new QWidget;
    auto *errorColumn = new QVBoxLayout(error);
    errorColumn->addStretch(1);
    errorText_ = wrappedLabel(QString(), 14);
    errorText_->setObjectName(QStringLiteral("productsError"));
    errorText_->setAlignment(Qt::AlignCenter);
    errorColumn->addWidget(errorText_);
    QPushButton *retry = textButton("productsRetry", i18n::tr("common.retry"), QStringLiteral("refresh"), Qt::white);
    connect(retry, &QPushButton::clicked, this, &ProductsScreen::reload);
    errorColumn->addWidget(retry, 0, Qt::AlignHCenter);
    errorColumn->addStretch(1);
    content_->insertWidget(errorPage, error);

    auto *list = new QWidget;
    auto *listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(8);
    table_ = new ResponsiveTable;
    table_->setObjectName(QStringLiteral("productsTable"));
    listColumn->addWidget(table_, 1);
    loadMore_ = new BusyButton(QStringLiteral("productsLoadMore"), 16);
    loadMore_->setProperty("variant", QStringLiteral("outlined"));
    loadMore_->setLabel(i18n::tr("common.loadMore"));
    connect(loadMore_, &QPushButton::clicked, this, [this] { loader_->startNext(); });
    listColumn->addWidget(loadMore_, 0, Qt::AlignHCenter);
    moreSpinner_ = new ProgressSpinner(24);
    moreSpinner_->setObjectName(QStringLiteral("productsMoreSpinner"));
    listColumn->addWidget(moreSpinner_, 0, Qt::AlignHCenter);
    content_->insertWidget(listPage, list);

    QLabel *none = mutedLabel(i18n::tr("products.none"), 14);
    none->setObjectName(QStringLiteral("productsNone"));
    none->setAlignment(Qt::AlignCenter);
    content_->insertWidget(emptyPage, none);
    return content_;
}

// ---- Loads -------------------------------------------------------------------------

// From page 1 with the filters of now; a load still running is dropped when it ends.
void ProductsScreen::reload()
{
    debounce_.stop();
    selected_.clear();
    loader_->start(1);
    updateSelectionBar();
}

void ProductsScreen::reloadAll()
{
    reload();
    utils::detached(loadCategories(), "product categories");
    utils::detached(loadStats(), "product counts");
}

void ProductsScreen::listChanged()
{
    products_.clear();
    for (const Json &row : loader_->rows())
        products_.append(Product::fromJson(row));
    present();
}

QCoro::Task<> ProductsScreen::loadStats()
{
    QPointer self(this);
    const QList<Query> queries = {{},
                                  {{QStringLiteral("is_active"), QStringLiteral("true")}},
                                  {{QStringLiteral("is_featured"), QStringLiteral("true")}}};
    std::array<std::optional<qint64>, 3> counts{};
    for (int i = 0; i < 3; ++i) {
        try {
            counts[i] = co_await stat_cards::countOf(kProductsPath, queries.at(i));
        } catch (const std::exception &) {
            counts[i].reset();
        }
        if (!self)
            co_return;
    }
    counts_ = counts;
    updateStats();
}

QCoro::Task<> ProductsScreen::loadCategories()
{
    QPointer self(this);
    try {
        QList<ProductCategory> categories = co_await product_api::categories();
        if (!self)
            co_return;
        categories_ = std::move(categories);
        rebuildChips();
        updateStats();
    } catch (const std::exception &) {
        // The chips and the fourth card keep what they had.
    }
}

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
    const std::optional<QString> error = loader_->error();
    if (error && products_.isEmpty()) {
        errorText_->setText(*error);
        content_->setCurrentIndex(errorPage);
    } else if (!products_.isEmpty() || loader_->isLoading()) {
        content_->setCurrentIndex(listPage);
    } else {
        content_->setCurrentIndex(emptyPage);
    }
    presentTable();
    updateFooter();
    updateSelectionBar();
}

// The list presentation below 760 px of page width; the table itself turns to
// tiles by its own (smaller) width, still followed by the load-more button.
bool ProductsScreen::narrow() const { return width() < kTableBreakpoint; }

void ProductsScreen::presentTable()
{
    TableSetup<Product> setup;
    setup.rows = products_;
    setup.columns = columns();
    setup.cardBuilder = [this](const Product &p) { return tile(p); };
    setup.onRowTap = [this](const Product &p) { utils::detached(showDetail(p), "product detail"); };
    setup.rowId = [](const Product &p) { return p.id; };
    setup.selectedIds = selected_;
    setup.onToggle = [this](qint64 id, bool on) { toggleOne(id, on); };
    setup.onToggleAll = [this] { toggleAll(); };
    table_->configure(std::move(setup));
}

void ProductsScreen::updateFooter()
{
    const bool more = !products_.isEmpty() && loader_->hasMore();
    // The list presentation loads on its own when its last row is built.
    loadMore_->setVisible(more && !narrow());
    loadMore_->setBusy(loader_->isLoading());
    moreSpinner_->setVisible(more && narrow());
}

void ProductsScreen::updateStats()
{
    QList<StatCard> cards;
    cards.append({i18n::tr("prod.total"), countText(counts_[0]), QStringLiteral("inventory_2"), T::accent});
    cards.append({i18n::tr("prod.activeCount"), countText(counts_[1]), QStringLiteral("check_circle"), palette::green});
    cards.append({i18n::tr("prod.featuredCount"), countText(counts_[2]), QStringLiteral("star"), palette::amber});
    cards.append({i18n::tr("nav.products.categories"), QString::number(categories_.size()), QStringLiteral("category"),
                  palette::violet});
    if (stats_)
        stats_->deleteLater();
    stats_ = new StatCardsRow(cards);
    stats_->setObjectName(QStringLiteral("productsStats"));
    statsSlot_->addWidget(stats_);
}

QStringList ProductsScreen::statTexts() const
{
    QStringList texts;
    for (const auto &count : counts_)
        texts.append(countText(count));
    texts.append(QString::number(categories_.size()));
    return texts;
}

void ProductsScreen::updateSelectionBar()
{
    selectionBar_->setVisible(!selected_.isEmpty());
    selectionCount_->setText(QString::number(selected_.size()));
    bulkDelete_->setVisible(can("products.delete"));
}

QString ProductsScreen::imageUrl(const std::optional<QString> &path) const
{
    return path && !path->isEmpty() ? ApiClient::instance().publicUrl(*path) : QString();
}

QList<TableColumnDef<Product>> ProductsScreen::columns()
{
    QList<TableColumnDef<Product>> cols;
    const bool showStar = !ProductFieldVisibility::isHidden(QStringLiteral("featured"));
    cols.append({i18n::tr("common.name"), [this, showStar](const Product &p) {
                     TableCell cell = TableCell::of(p.productName);
                     CellPicture picture;
                     picture.url = QUrl(imageUrl(p.primaryImage));
                     picture.fallbackIcon = QStringLiteral("inventory_2");
                     if (p.isFeatured && showStar) {
                         picture.badgeIcon = QStringLiteral("star");
                         picture.badgeColor = palette::amber;
                         picture.badgeTip = i18n::tr("prod.featured");
                     }
                     cell.picture = picture;
                     return cell;
                 }});
    const auto inList = [](const char *key) { return ProductFieldVisibility::inList(QLatin1String(key)); };
    if (inList("sku"))
        cols.append({QStringLiteral("SKU"), [](const Product &p) { return TableCell::of(clampName(p.sku)); }});
    if (inList("category"))
        cols.append({i18n::tr("prod.category"),
                     [](const Product &p) { return TableCell::of(p.categoryName.value_or(entity_list::kDash)); }});
    if (inList("price"))
        cols.append({i18n::tr("prod.price"), [](const Product &p) {
                         TableCell cell = TableCell::of(listMoney(p));
                         cell.bold = true;
                         return cell;
                     }});
    for (const CustomFieldDef &def : std::as_const(listDefs_)) {
        cols.append({def.fieldLabel, [def](const Product &p) {
                         const Json values = custom_field::readCustomFields(models::member(p.raw, "custom_fields"));
                         const QString text = def.displayValue(models::member(values, def.fieldName.toUtf8().constData()),
                                                               i18n::tr("common.yes"), i18n::tr("common.no"));
                         return TableCell::of(text.isEmpty() ? entity_list::kDash : text);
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
    const bool edits = can("products.edit");
    const bool deletes = can("products.delete");
    cols.append({i18n::tr("common.actions"), [this, edits, deletes](const Product &p) {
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

QWidget *ProductsScreen::tile(const Product &p)
{
    auto *tile = new QFrame;
    tile->setObjectName(QStringLiteral("productTile"));
    tile->setAccessibleName(p.productName);
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(12, 10, 14, 10);
    row->setSpacing(10);
    auto *tick = new QCheckBox;
    tick->setObjectName(QStringLiteral("productTileCheck"));
    tick->setAccessibleName(p.productName);
    tick->setChecked(selected_.contains(p.id));
    // Queued: the new selection rebuilds the tiles, this one included.
    connect(tick, &QCheckBox::clicked, this, [this, id = p.id](bool on) { toggleOne(id, on); }, Qt::QueuedConnection);
    row->addWidget(tick);
    NetworkImageOptions avatar;
    avatar.circle = true;
    avatar.placeholderIcon = QStringLiteral("inventory_2");
    avatar.fallbackIcon = QStringLiteral("inventory_2");
    avatar.description = p.productName;
    row->addWidget(new NetworkImage(QUrl(imageUrl(p.primaryImage)), QSize(40, 40), avatar));

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleRow = new QHBoxLayout;
    auto *title = new ElidedLabel(p.productName);
    title->setObjectName(QStringLiteral("productTileTitle"));
    title->setFont(theme::font(14, QFont::DemiBold));
    titleRow->addWidget(title, 1);
    if (p.isFeatured)
        titleRow->addWidget(iconLabel(QStringLiteral("star"), palette::amber, 16));
    texts->addLayout(titleRow);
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
    row->addLayout(texts, 1);
    QLabel *price = plainLabel(listMoney(p), 13.5, QFont::Bold);
    row->addWidget(price);
    connect(HoverFeedback::attach(tile, 8), &HoverFeedback::clicked, this,
            [this, p] { utils::detached(showDetail(p), "product detail"); });
    // The list presentation asks for the next page once its last row is built.
    if (!products_.isEmpty() && products_.constLast().id == p.id && narrow())
        QTimer::singleShot(0, this, [this] { loader_->startNext(); });
    return tile;
}

void ProductsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fab_->move(width() - kFabSide - 24, height() - kFabSide - 24);
    fab_->raise();
    updateFooter();
}

// ---- Selection ---------------------------------------------------------------------

void ProductsScreen::toggleOne(qint64 id, bool selected)
{
    if (selected)
        selected_.insert(id);
    else
        selected_.remove(id);
    presentTable();
    updateSelectionBar();
}

void ProductsScreen::toggleAll()
{
    bool all = !products_.isEmpty();
    for (const Product &p : std::as_const(products_))
        all = all && selected_.contains(p.id);
    for (const Product &p : std::as_const(products_)) {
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
    QPointer self(this);
    // The row's own data stands in for a detail that cannot be had.
    const std::optional<Json> data = co_await product_api::detail(product.id);
    if (!self)
        co_return;
    const Json source = data.value_or(product.raw);
    product_detail::DetailData detail = co_await product_detail::dataFrom(product, source);
    if (!self)
        co_return;
    co_await product_detail::show(this, std::move(detail));
}

QCoro::Task<> ProductsScreen::openForm(std::optional<Product> product)
{
    QPointer self(this);
    const responsive::ContentBuilder build = [product](QWidget *parent) -> QWidget * {
        return new ProductFormScreen(product, std::nullopt, parent);
    };
    const std::optional<bool> saved = co_await responsive::openFormRoute<bool>(this, build);
    if (!self)
        co_return;
    co_await afterForm(saved);
}

QCoro::Task<> ProductsScreen::openImport()
{
    QPointer self(this);
    const responsive::ContentBuilder build = [](QWidget *parent) -> QWidget * { return new OnlineImportDialog(parent); };
    responsive::AppModalOptions options;
    options.dismissible = false;
    options.maxWidth = 560;
    options.scrollsItself = true;
    options.showCloseButton = false;   // the dialog's own title row has it
    const std::optional<ProductPrefill> prefill = co_await responsive::showAppModal<ProductPrefill>(this, build, options);
    if (!self || !prefill)
        co_return;
    co_await openFormWithPrefill(*prefill);
}

QCoro::Task<> ProductsScreen::openFormWithPrefill(ProductPrefill prefill)
{
    QPointer self(this);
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
    if (saved.value_or(false))
        reloadAll();
    co_return;
}

QCoro::Task<> ProductsScreen::deleteOne(Product product)
{
    QPointer self(this);
    app_dialog::ConfirmOptions options;
    options.title = i18n::tr("common.delete") + u'?';
    options.cancelText = i18n::tr("common.cancel");
    options.type = ConfirmType::danger;
    const bool confirmed = co_await app_dialog::showAppConfirm(this, product.productName, i18n::tr("common.delete"), options);
    if (!self || !confirmed)
        co_return;
    try {
        co_await ApiClient::instance().del(kProductsPath + QLatin1Char('/') + QString::number(product.id));
        if (!self)
            co_return;
        selected_.remove(product.id);
        reload();
    } catch (const ApiException &e) {
        if (self)
            SnackBar::enqueue(this, e.error);
    }
}

QCoro::Task<> ProductsScreen::bulkDelete()
{
    QPointer self(this);
    if (selected_.isEmpty())
        co_return;
    if (!can("products.delete")) {
        SnackBar::enqueue(this, i18n::tr("prodbulk.noPermission"));
        co_return;
    }
    const qsizetype count = selected_.size();
    app_dialog::ConfirmOptions options;
    options.title = i18n::tr("prodbulk.confirmTitle");
    options.cancelText = i18n::tr("common.cancel");
    options.type = ConfirmType::danger;
    const QString message = i18n::trv(QStringLiteral("prodbulk.confirmMessage"), {{QStringLiteral("count"), QString::number(count)}});
    const bool confirmed = co_await app_dialog::showAppConfirm(this, message, i18n::tr("prodbulk.confirmOk"), options);
    if (!self || !confirmed)
        co_return;
    QList<qint64> ids = selected_.values();
    std::sort(ids.begin(), ids.end());
    Json idList = Json::array();
    for (const qint64 id : ids)
        idList.push_back(id);
    Json body = Json::object();
    body["ids"] = idList;
    try {
        const Json reply = co_await ApiClient::instance().post(kProductsPath + QStringLiteral("/bulk-delete"), body);
        if (!self)
            co_return;
        const Json &deleted = models::member(reply, "deleted");
        const qint64 done = deleted.is_number() ? qint64(deleted.get<double>()) : qint64(ids.size());
        selected_.clear();
        SnackBar::enqueue(this, i18n::trv(QStringLiteral("prodbulk.deleted"), {{QStringLiteral("count"), QString::number(done)}}));
        reload();
        utils::detached(loadStats(), "product counts");
    } catch (const ApiException &e) {
        if (self)
            SnackBar::enqueue(this, e.error);
    }
}

QCoro::Task<> ProductsScreen::exportCsv()
{
    QPointer self(this);
    exportButton_->setBusy(true);
    exportButton_->setLabel(i18n::tr("products.exporting"));
    try {
        const RawDownload file = co_await ApiClient::instance().getBytes(kProductsPath + QStringLiteral("/export"),
                                                                           filters_.exportQuery());
        if (self) {
            const QString name = products_screen::exportFileName(file.filename);
            co_await file_dialogs::saveBytes(this, i18n::tr("common.export"), name, file.bytes,
                                             QStringLiteral("CSV (*.csv)"));
        }
    } catch (const ApiException &e) {
        if (self)
            SnackBar::enqueue(this, i18n::tr("products.exportFailed") + QStringLiteral(": ") + e.error);
    } catch (const std::runtime_error &e) {
        // The chosen file could not be written.
        if (self)
            SnackBar::enqueue(this, i18n::tr("products.exportFailed") + QStringLiteral(": ") + api::failureText(e));
    }
    if (!self)
        co_return;
    exportButton_->setBusy(false);
    exportButton_->setLabel(i18n::tr("common.export"));
}

void registerProductsScreens()
{
    app_nav::registerPage(QStringLiteral("products-all"), [](const std::optional<QString> &, QWidget *parent) {
        return new ProductsScreen(parent);
    });
}
