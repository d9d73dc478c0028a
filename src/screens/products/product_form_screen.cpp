/*
 * Shows one form for a new or a stored product and turns its contents into the ProductInput that
 * area_ saves. The constructor fills the widgets from the product or prefill at hand, then starts
 * three loads that may finish in any order. The category and assignee choices therefore live in
 * categoryId_ and assignedTo_, and the combo boxes are refilled from them as data arrives.
 * detailTaken() adds the stored custom fields and pictures and lets an edit be saved. The
 * coroutines check a QPointer after a wait, since the form may have closed meanwhile.
 */
#include "screens/products/product_form_screen.h"

#include "custom_fields/cache.h"
#include "custom_fields/controller.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "screens/products/image_edit_dialog.h"
#include "screens/products/product_gallery.h"
#include "services/product_field_visibility.h"
#include "state/app_state.h"
#include "ui/boxes.h"
#include "ui/busy_button.h"
#include "ui/clear_layout.h"
#include "ui/file_dialogs.h"
#include "ui/plain_label.h"
#include "ui/responsive.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "widgets/custom_fields.h"
#include "widgets/form/field_problems.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Stored codes, in the order the combo box lists them. The first is also what the box falls back
// to for a status not among them.
const QStringList kStockStatuses = {QStringLiteral("in_stock"), QStringLiteral("out_of_stock"),
                                    QStringLiteral("pre_order"), QStringLiteral("discontinued")};

// A decimal as typed: digits with an optional point, nothing else.
std::optional<double> decimalOf(const QString &text)
{
    // The finite check turns away a value that reads as infinity or not-a-number.
    const std::optional<double> value = models::parseDoubleLiteral(text);
    return value && std::isfinite(*value) ? value : std::nullopt;
}

QLineEdit *lineEdit(const char *name, const QString &text)
{
    auto *edit = new QLineEdit(text);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

QPlainTextEdit *textArea(const char *name, const QString &text, int lines)
{
    auto *edit = new QPlainTextEdit(text);
    edit->setObjectName(QLatin1String(name));
    // Tab moves on to the next field instead of typing a tab character.
    edit->setTabChangesFocus(true);
    edit->setFixedHeight(edit->fontMetrics().lineSpacing() * lines + 22);
    return edit;
}

QComboBox *comboBox(const char *name)
{
    auto *box = new QComboBox;
    box->setObjectName(QLatin1String(name));
    return box;
}

} // namespace

// Writes the shortest text that reads back as the same number, with ".0" added to a whole one: 12
// gives "12.0", 12.5 stays "12.5", and 1e+20 is left alone because of its exponent.
QString ProductFormScreen::decimalText(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

// Writes a whole number without decimals: 12.0 gives "12", 12.5 gives "12.5", and no value gives
// an empty text. The 1e15 limit keeps the cast to qint64 in range and exact; larger numbers take
// the shortest form instead.
QString ProductFormScreen::fmtNum(const std::optional<double> &value)
{
    if (!value)
        return QString();
    if (std::floor(*value) == *value && std::fabs(*value) < 1e15)
        return QString::number(qint64(*value));
    return QString::number(*value, 'g', QLocale::FloatingPointShortest);
}

// A prefill counts only for a new product and is dropped for an edit. Members are initialised in
// the order of their declaration, so edit_ must stay declared before prefill_, which reads it. The
// save callback uses area_ only when it runs, not while the base class is being constructed.
ProductFormScreen::ProductFormScreen(std::optional<Product> product, std::optional<ProductPrefill> prefill,
                                     QWidget *parent)
    : FormFrame("productForm", [this] { return area_->save(input()); }, product.has_value(), parent),
      area_(new ProductArea(product, this)), edit_(product.has_value()),
      prefill_(edit_ ? std::nullopt : std::move(prefill))
{
    // Built before the setFrame() call, not within it: buildBody() sets name_, and the order in
    // which arguments are evaluated is not fixed.
    QWidget *body = buildBody();
    setFrame(i18n::tr(edit_ ? "common.edit" : "act.newProduct"), body, name_, buildFooter());
    if (QPushButton *headerSave = findChild<QPushButton *>(QStringLiteral("recordSave")))
        saveButtons_.prepend(headerSave);
    // An edit saves only once its stored pictures and custom fields are in.
    for (QPushButton *button : std::as_const(saveButtons_))
        button->setEnabled(!edit_);
    applyVisibility();
    // QCoro tasks run at once up to their first real wait, so the widgets they fill must already
    // exist here.
    utils::detached(loadCategories(), "product categories");
    utils::detached(loadDetail(), "product detail");
    utils::detached(ensureVisibility(), "product field visibility");
}

ProductFormScreen::~ProductFormScreen() { releaseFrame(); }

// Creates the inputs first, then places them in rows. A value comes from the product, else from
// the prefill, else from a default. On the way it fills hideable_ and rows_, from which
// applyVisibility() later works.
QWidget *ProductFormScreen::buildBody()
{
    const Product *p = area_->product() ? &*area_->product() : nullptr;
    const ProductPrefill *pre = prefill_ ? &*prefill_ : nullptr;
    // A cell with a key can be hidden by the company's settings, label included. A null key, as
    // for the name, keeps the cell out of hideable_.
    const auto cell = [this](const char *key, const QString &label, QWidget *input) {
        QWidget *labelled = ui::labeled(label, input);
        if (key)
            hideable_.append({key, labelled});
        return labelled;
    };
    // Rows are remembered so that one whose cells are all hidden can be hidden too and leaves no
    // gap.
    const auto row = [this](const QList<QWidget *> &cells, const QList<int> &stretch = {}) {
        QWidget *r = form::sideBySide(cells, stretch);
        rows_.append(r);
        return r;
    };

    name_ = lineEdit("productName", p ? p->productName : pre ? pre->name : QString());
    sku_ = lineEdit("productSku", p ? p->sku.value_or(QString()) : pre ? pre->code : QString());
    QWidget *nameCell = cell(nullptr, i18n::tr("common.name") + QStringLiteral(" *"), name_);
    // Kept because applyVisibility() rewrites this label when the name stops or starts being
    // required.
    nameLabel_ = nameCell->findChild<QLabel *>();

    category_ = comboBox("productCategory");
    // `activated` fires for the user's choice only, not for setCurrentIndex(), so refilling the
    // box cannot overwrite categoryId_.
    connect(category_, &QComboBox::activated, this,
            [this](int index) { categoryId_ = category_->itemData(index).toLongLong(); });
    stockStatus_ = comboBox("productStockStatus");
    for (const QString &status : kStockStatuses)
        stockStatus_->addItem(i18n::tr(QStringLiteral("stock.") + status), status);
    // A status the list does not know selects "in_stock", so that the box is never without a
    // choice.
    const QString status = p && kStockStatuses.contains(p->stockStatus) ? p->stockStatus : kStockStatuses.first();
    stockStatus_->setCurrentIndex(int(kStockStatuses.indexOf(status)));

    assignedTo_ = p ? p->assignedTo : std::nullopt;
    assignee_ = comboBox("productAssignee");
    connect(assignee_, &QComboBox::activated, this, [this](int index) {
        // The "unassigned" entry carries no data, so its invalid QVariant becomes no assignee.
        const QVariant value = assignee_->itemData(index);
        assignedTo_ = value.isValid() ? std::optional<qint64>(value.toLongLong()) : std::nullopt;
    });
    fillAssignees();

    // A stored price of 12 shows as "12.0", a prefilled one as "12".
    price_ = lineEdit("productPrice", p ? decimalText(p->price) : pre ? fmtNum(pre->price) : QString());
    salePrice_ = lineEdit("productSalePrice", p && p->salePrice ? decimalText(*p->salePrice) : QString());
    stockQty_ = lineEdit("productStockQty", p ? QString::number(p->stockQuantity) : QStringLiteral("0"));
    QString currency = p ? p->currency : pre ? pre->currency : QString();
    currency_ = lineEdit("productCurrency", currency.isEmpty() ? QStringLiteral("AMD") : currency);
    // Only a hint to on-screen keyboards; what is typed is checked in readyToSave().
    for (QLineEdit *number : {price_, salePrice_, stockQty_})
        number->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    QWidget *currencyCell = cell("currency", i18n::tr("prod.currency"), currency_);
    currencyCell->setFixedWidth(82);

    gallery_ = new ProductGallery;
    // The gallery and the two check boxes have no cell() around them, so they are registered by
    // hand.
    hideable_.append({"images", gallery_});
    connect(gallery_, &ProductGallery::addRequested, this, [this] { utils::detached(addImages(), "product images"); });
    connect(gallery_, &ProductGallery::editRequested, this, [this](int index) {
        if (index >= 0 && index < gallery_->entries().size())
            utils::detached(openBatchEdit({gallery_->entries().at(index)}), "AI image edit");
    });
    connect(gallery_, &ProductGallery::batchEditRequested, this, [this] {
        if (!gallery_->selection().isEmpty())
            utils::detached(openBatchEdit(gallery_->selection()), "AI image edit");
    });

    // The prefill's location has no field of its own here, so the short description takes it.
    shortDesc_ = textArea("productShortDesc",
                          p ? p->shortDescription.value_or(QString()) : pre ? pre->location : QString(), 2);
    fullDesc_ = textArea("productFullDesc",
                         p ? p->fullDescription.value_or(QString()) : pre ? pre->description : QString(), 5);
    active_ = new QCheckBox(i18n::tr("prod.active"));
    active_->setObjectName(QStringLiteral("productActive"));
    // A new product starts out active, and featured as well.
    active_->setChecked(p ? p->isActive : true);
    featured_ = new QCheckBox(i18n::tr("prod.featured"));
    featured_->setObjectName(QStringLiteral("productFeatured"));
    featured_->setChecked(p ? p->isFeatured : true);
    hideable_.append({"status", active_});
    hideable_.append({"featured", featured_});

    auto *body = new QWidget;
    auto *column = ui::bareColumn(body, 14);
    column->addWidget(row({nameCell, cell("sku", QStringLiteral("SKU"), sku_)}));
    column->addWidget(row({cell("category", i18n::tr("prod.category"), category_),
                           cell("stock_status", i18n::tr("prod.stockStatus"), stockStatus_)}));
    column->addWidget(row({cell("assigned_to", i18n::tr("prod.assignedTo"), assignee_)}));
    column->addWidget(row({cell("price", i18n::tr("prod.price"), price_),
                           cell("sale_price", i18n::tr("prod.salePrice"), salePrice_),
                           cell("stock_quantity", i18n::tr("prod.stockQty"), stockQty_), currencyCell},
                          {1, 1, 1, 0}));
    column->addWidget(gallery_);
    column->addWidget(cell("short_description", i18n::tr("prod.shortDesc"), shortDesc_));
    column->addWidget(cell("full_description", i18n::tr("prod.fullDesc"), fullDesc_));
    column->addWidget(row({active_, featured_}));
    // Stays empty until detailTaken() puts the custom fields form in it.
    customSlot_ = ui::addSlot(column);
    return body;
}

QWidget *ProductFormScreen::buildFooter()
{
    auto *footer = new QWidget;
    auto *row = ui::paddedRow(footer, {16, 10, 16, 12}, 10);
    auto *cancel = new QPushButton(i18n::tr("common.cancel"));
    cancel->setObjectName(QStringLiteral("productCancel"));
    cancel->setProperty("variant", QStringLiteral("outlined"));
    cancel->setAccessibleName(cancel->text());
    connect(cancel, &QPushButton::clicked, this, [this] { responsive::maybePop(this); });
    lockWhileBusy(cancel);
    auto *save = new BusyButton(QStringLiteral("productSave"), 18);
    save->setLabel(i18n::tr(edit_ ? "common.saveChanges" : "act.newProduct"));
    connect(save, &QPushButton::clicked, this, &ProductFormScreen::submit);
    lockWhileBusy(save);
    // Listed so that the constructor and detailTaken() can enable it together with the frame's own
    // save button.
    saveButtons_.append(save);
    row->addWidget(cancel, 1);
    row->addWidget(save, 2);
    return footer;
}

// Runs after the category list and again after the detail, since either may come first.
void ProductFormScreen::fillCategories()
{
    category_->clear();
    for (const ProductCategory &c : area_->categories())
        category_->addItem(c.categoryName, QVariant::fromValue<qint64>(c.id));
    // An id that is not in the list gives -1 and leaves the box blank, but categoryId_ keeps it
    // and input() still sends it.
    category_->setCurrentIndex(categoryId_ ? category_->findData(QVariant::fromValue<qint64>(*categoryId_)) : -1);
}

// Entry 0 is "unassigned". An assignee with id 7 who is not among the company's users is added as
// "#7", so findData() below always has a match.
void ProductFormScreen::fillAssignees()
{
    assignee_->clear();
    assignee_->addItem(i18n::tr("prod.unassigned"));
    bool listed = false;
    for (const User &user : AppState::companyUsers()) {
        assignee_->addItem(user.fullName(), QVariant::fromValue<qint64>(user.id));
        listed = listed || (assignedTo_ && user.id == *assignedTo_);
    }
    // Someone outside the company's list stays assigned.
    if (assignedTo_ && !listed)
        assignee_->addItem(QStringLiteral("#") + QString::number(*assignedTo_), QVariant::fromValue<qint64>(*assignedTo_));
    assignee_->setCurrentIndex(assignedTo_ ? assignee_->findData(QVariant::fromValue<qint64>(*assignedTo_)) : 0);
}

// Hides the fields by key, then the rows left with nothing to show, then adjusts the name's label.
// It can be run again at any time, and is run as the settings, the detail or a custom field value
// changes.
void ProductFormScreen::applyVisibility()
{
    for (const auto &[key, widget] : std::as_const(hideable_))
        widget->setVisible(!ProductFieldVisibility::isHidden(QLatin1String(key)));
    for (QWidget *row : std::as_const(rows_)) {
        bool any = false;
        // isVisibleTo() asks whether the cell would show if the row did, so it works while the
        // form itself is hidden. A cell never explicitly shown or hidden, such as the name's,
        // reads as hidden before the first show and is therefore counted by the second test.
        for (QWidget *child : row->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            any = any || child->isVisibleTo(row) || !child->testAttribute(Qt::WA_WState_ExplicitShowHide);
        row->setVisible(any);
    }
    // Without a controller, before the custom fields are in, the name counts as required.
    const bool autoName = controller_ && controller_->autonumberFillsName();
    nameLabel_->setText(i18n::tr("common.name") + (autoName ? QString() : QStringLiteral(" *")));
    name_->setPlaceholderText(autoName ? i18n::tr("prod.an_name_auto") : QString());
}

QCoro::Task<> ProductFormScreen::ensureVisibility()
{
    QPointer self(this);
    co_await ProductFieldVisibility::ensureLoaded();
    if (self)
        applyVisibility();
}

QCoro::Task<> ProductFormScreen::loadCategories()
{
    QPointer self(this);
    co_await area_->loadCategories();
    if (self)
        fillCategories();
}

// The detail comes first, then the field definitions; detailTaken() needs both. A new product has
// none stored, so a blank Product takes its place.
QCoro::Task<> ProductFormScreen::loadDetail()
{
    QPointer self(this);
    co_await area_->loadDetail();
    if (!self)
        co_return;
    QList<CustomFieldDef> defs = co_await CustomFieldsCache::load(QStringLiteral("product"));
    if (!self)
        co_return;
    detailTaken(area_->product().value_or(Product()), std::move(defs));
}

void ProductFormScreen::detailTaken(const Product &detail, QList<CustomFieldDef> defs)
{
    storedFields_.values = detail.customFields;
    // The prefill's values go over the stored ones, as they do in input() for the form's values.
    if (prefill_)
        storedFields_.values = storedFields_.mergedWith(prefill_->customFields);
    // Shared with the form widget and kept here too, because readyToSave(), input() and
    // applyVisibility() ask it directly.
    controller_ = std::make_shared<CustomFieldsController>(std::move(defs), storedFields_.values);
    auto *fields = new CustomFieldsForm(controller_);
    // A changed value can alter whether the name is numbered automatically, and with it the star
    // and placeholder.
    connect(fields, &CustomFieldsForm::valuesChanged, this, &ProductFormScreen::applyVisibility);
    customSlot_->addWidget(fields);

    // A detail without a category leaves one already picked in place.
    if (detail.categoryId)
        categoryId_ = detail.categoryId;
    // For a new product the blank detail would wipe out an assignee picked while loading.
    if (edit_)
        assignedTo_ = detail.assignedTo;
    QList<GalleryEntry> entries = product_gallery::fromMedia(detail.media);
    // The prefill's pictures are used only when there are no stored ones. They are copied into new
    // shared objects, so editing them leaves prefill_ as it was.
    if (prefill_ && entries.isEmpty()) {
        for (const Json &m : prefill_->media)
            entries.append(std::make_shared<Json>(m));
    }
    gallery_->setEntries(entries);
    fillCategories();
    fillAssignees();
    detailLoaded_ = true;
    // A new product can be saved from the start, so a save may be running by now; its buttons must
    // not be enabled under it.
    for (QPushButton *button : std::as_const(saveButtons_))
        button->setEnabled(!isBusy());
    applyVisibility();
}

// Uploads one file after another, so the gallery keeps the order in which they were picked. A
// failure is reported and the remaining files still go up.
QCoro::Task<> ProductFormScreen::addImages()
{
    QPointer self(this);
    const QStringList paths = co_await file_dialogs::askOpenPaths(
        this, i18n::tr("prod.addImages"), QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.webp *.bmp *.heic)"));
    // A cancelled dialog gives no paths and leaves the gallery untouched.
    if (!self || paths.isEmpty())
        co_return;
    gallery_->setUploading(true);
    for (const QString &path : paths) {
        const Fetched<QStringList> stored = co_await ProductArea::uploadMedia(path);
        if (!self)
            co_return;
        if (stored.failure)
            SnackBar::enqueue(this, *stored.failure);
        for (const QString &url : stored.value)
            gallery_->append(url);
    }
    gallery_->setUploading(false);
}

bool ProductFormScreen::readyToSave()
{
    // Until detailTaken() has run, the gallery and storedFields_ are empty, and input() would send
    // an edit without its pictures and custom field values.
    if (edit_ && !detailLoaded_)
        return false;
    form::FieldChecks checks;
    checks.add(name_, [this]() -> std::optional<QString> {
        if (name_->text().trimmed().isEmpty() && !(controller_ && controller_->autonumberFillsName()))
            return i18n::tr("common.required");
        return std::nullopt;
    });
    // A number that does not read is an error, never a silent 0.
    const auto number = [](QLineEdit *edit, bool whole) {
        // The inner check runs later, in checks.run(), so it holds the edit and the flag by value.
        // A blank field passes: input() takes it as 0, or as no price for the sale price.
        return [edit, whole]() -> std::optional<QString> {
            const QString text = edit->text().trimmed();
            const bool reads = whole ? models::parseIntLiteral(text).has_value() : decimalOf(text).has_value();
            if (text.isEmpty() || reads)
                return std::nullopt;
            return i18n::tr("validate.number");
        };
    };
    checks.add(price_, number(price_, false));
    checks.add(salePrice_, number(salePrice_, false));
    checks.add(stockQty_, number(stockQty_, true));
    return checks.run();
}

// Expects readyToSave() to have passed: the fallbacks to 0 then stand only for blank fields.
ProductInput ProductFormScreen::input() const
{
    const QString sale = salePrice_->text().trimmed();
    ProductInput in;
    in.name = name_->text().trimmed();
    in.sku = sku_->text().trimmed();
    in.price = decimalOf(price_->text().trimmed()).value_or(0.0);
    // Blank means no sale price, which differs from a typed 0.
    in.salePrice = sale.isEmpty() ? std::nullopt : decimalOf(sale);
    in.currency = currency_->text().trimmed();
    in.stockQuantity = models::parseIntLiteral(stockQty_->text().trimmed()).value_or(0);
    // The code kept as the entry's data, not the translated label.
    in.stockStatus = stockStatus_->currentData().toString();
    in.shortDescription = shortDesc_->toPlainText().trimmed();
    in.fullDescription = fullDesc_->toPlainText().trimmed();
    in.featured = featured_->isChecked();
    in.active = active_->isChecked();
    // The stored values with the form's over them: a field not shown (inactive) keeps its value.
    in.customFields = controller_ ? storedFields_.mergedWith(controller_->collect()) : storedFields_.values;
    // Taken from the members, not the boxes, which may not list the current choice yet.
    in.categoryId = categoryId_;
    in.assignedTo = assignedTo_;
    in.media = product_gallery::toMedia(gallery_->entries());
    return in;
}

// The entries are shared pointers, so the dialog works on the same objects the gallery shows, and
// `changed` only has to redraw them.
QCoro::Task<> ProductFormScreen::openBatchEdit(QList<GalleryEntry> entries)
{
    QPointer self(this);
    const QPointer<ProductGallery> gallery(gallery_);
    // The dialog may report edits after this form has gone.
    const std::function<void()> changed = [gallery] {
        if (gallery)
            gallery->refresh();
    };
    const responsive::ContentBuilder build = [entries, changed](QWidget *parent) -> QWidget * {
        return new ImageEditDialog(entries, changed, parent);
    };
    responsive::AppModalOptions options;
    options.dismissible = false;
    options.maxWidth = 660;
    co_await responsive::showAppModal<bool>(this, build, options);
    // Ends select mode after a batch of two or more. toggleSelectMode() flips the state, so it
    // must be known to be on first.
    if (self && entries.size() > 1 && gallery_->selectMode())
        gallery_->toggleSelectMode();
}
