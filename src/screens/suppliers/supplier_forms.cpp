/*
 * Builds the edit forms for a supplier, a contact and a catalog item, together with the row of
 * status buttons that the supplier form uses. The open functions put a form on a responsive form
 * route and turn the route's result into a plain bool for the caller. Inside a form, the
 * constructor fills the fields from the record it was given, readyToSave checks the required ones,
 * and the save callback handed to FormFrame sends off what input() collects. Choices without a
 * text field, such as status, currency and the check lines, live in members that callbacks keep up
 * to date and input() reads. Catalog images take a second path: for a stored item they are
 * uploaded and deleted at once through SupplierArea, while for a new item the picked paths wait in
 * pending_ until the save.
 */
#include "screens/suppliers/supplier_forms.h"

#include "ui/boxes.h"
#include "widgets/supplier_kit.h"

#include "i18n/i18n.h"
#include "models/suppliers.h"
#include "theme.h"
#include "ui/clear_layout.h"
#include "ui/file_dialogs.h"
#include "ui/flow_layout.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/local_picture.h"
#include "ui/network_image.h"
#include "ui/plain_label.h"
#include "ui/responsive.h"
#include "utils/detached.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QUrl>

namespace {

// Outer side of an image thumbnail in pixels. The picture inside is inset by 2 on each side, so it
// measures 76 - 4 = 72, a size that thumb() and showImages() must agree on.
constexpr int kThumb = 76;
// Width in pixels under which the status buttons stand in a column instead of a row.
constexpr int kStackBelow = 420;

QString words(const char *key) { return i18n::tr(QString::fromLatin1(key)); }

using supplier_forms::field;
using supplier_forms::formColumn;
using supplier_forms::inputOf;
using supplier_forms::pageGone;

// Any status other than active and blocked gets the muted colour, so inactive and unknown values
// look the same.
QColor statusColor(const QString &status)
{
    if (status == u"active")
        return palette::green;
    if (status == u"blocked")
        return palette::red;
    return T::muted;
}

} // namespace

namespace supplier_forms {

// The name goes on the field, and the name plus "Input" goes on the editor inside it:
// "supFormName" gives "supFormNameInput". The field is created without a parent, so the caller has
// to put it into a layout that ends up in a widget tree.
SupTextField *field(const char *name, const char *label, const QString &text, const QString &hint, int lines,
                    SupTextField::Keys keys)
{
    auto *f = new SupTextField(i18n::tr(QString::fromLatin1(label)), text, hint, keys, lines);
    f->setObjectName(QString::fromLatin1(name));
    inputOf(f)->setObjectName(QString::fromLatin1(name) + QStringLiteral("Input"));
    return f;
}

// A field holds either a single-line editor or a text block. line() is null for the second kind,
// so code that needs the editing widget of any field goes through here.
QWidget *inputOf(SupTextField *f)
{
    return f->line() ? static_cast<QWidget *>(f->line()) : static_cast<QWidget *>(f->block());
}

// Returns the new body widget and hands its layout back through the reference, so a form can fill
// the column first and pass the body to setFrame last.
QWidget *formColumn(QVBoxLayout *&column)
{
    auto *body = new QWidget;
    column = ui::bareColumn(body, 12);
    return body;
}

// Stands in for a save when the supplier area is null. It is a coroutine so that its type matches
// the area's save calls, which lets the save lambdas return either one; the text it yields is
// reported as the failure.
QCoro::Task<std::optional<QString>> pageGone()
{
    co_return i18n::tr("sup.c_unknown");
}

// Built on the first call and shared afterwards, so the returned reference stays valid for the
// life of the program.
const QStringList &currencies()
{
    static const QStringList list{QStringLiteral("AMD"), QStringLiteral("USD"), QStringLiteral("EUR"),
                                  QStringLiteral("RUB"), QStringLiteral("GEL")};
    return list;
}

// Yields true only if the route closed with true. A route that closes without a value counts as
// not saved.
QCoro::Task<bool> openSupplierForm(QWidget *context, std::optional<Json> record, SupplierFormSheet::Save save,
                                   SupplierFormSheet::NextCode nextCode)
{
    // The builder keeps its own copies of the record and callbacks and passes copies on to the
    // sheet, so it does not depend on this coroutine's parameters.
    const responsive::ContentBuilder build = [record, save, nextCode](QWidget *parent) -> QWidget * {
        return new SupplierFormSheet(record, save, nextCode, parent);
    };
    responsive::FormRouteOptions options;
    options.maxWidth = 720;
    const std::optional<bool> saved = co_await responsive::openFormRoute<bool>(context, build, options);
    co_return saved.value_or(false);
}

QCoro::Task<bool> openContactForm(QWidget *context, SupplierArea *area, std::optional<SupplierContact> contact)
{
    // The area is held weakly because it can be destroyed while the form is being opened. The
    // builder then passes null, and the form answers a save with pageGone instead of calling into
    // a dead object.
    const QPointer<SupplierArea> lent(area);
    const responsive::ContentBuilder build = [lent, contact](QWidget *parent) -> QWidget * {
        return new SupContactForm(lent, contact, parent);
    };
    responsive::FormRouteOptions options;
    options.maxWidth = 640;
    options.fitHeight = true;
    const std::optional<bool> saved = co_await responsive::openFormRoute<bool>(context, build, options);
    co_return saved.value_or(false);
}

QCoro::Task<bool> openCatalogForm(QWidget *context, SupplierArea *area, std::optional<CatalogItem> item)
{
    // Held weakly for the same reason as in openContactForm; the catalog form also checks for a
    // null area before it reads, uploads or deletes images.
    const QPointer<SupplierArea> lent(area);
    const responsive::ContentBuilder build = [lent, item](QWidget *parent) -> QWidget * {
        return new SupCatalogForm(lent, item, parent);
    };
    responsive::FormRouteOptions options;
    options.maxWidth = 720;
    const std::optional<bool> saved = co_await responsive::openFormRoute<bool>(context, build, options);
    co_return saved.value_or(false);
}

} // namespace supplier_forms

// ---- The status choice --------------------------------------------------------------------

SupStatusButtons::SupStatusButtons(const QString &status, std::function<void(const QString &)> onChoice, QWidget *parent)
    : QWidget(parent), row_(new QBoxLayout(QBoxLayout::LeftToRight, this)), onChoice_(std::move(onChoice))
{
    setObjectName(QStringLiteral("supStatusButtons"));
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(10);
    // The first string is the stored status value, the second the translation key of its label. A
    // value added here also needs a colour in statusColor, or it falls back to the muted one.
    const std::pair<const char *, const char *> options[] = {
        {"active", "sup.c_active"}, {"inactive", "sup.c_inactive"}, {"blocked", "sup.status_blocked"}};
    for (const auto &[value, label] : options) {
        auto *button = new QPushButton(words(label));
        // Copied into a string of its own because the click handler outlives the loop variable.
        const QString v = QString::fromLatin1(value);
        button->setObjectName(QStringLiteral("supStatus_") + v);
        button->setProperty("statusValue", v);
        button->setCheckable(true);
        // One status of the three: a reader meets radio buttons.
        button->setAutoExclusive(true);
        button->setCursor(Qt::PointingHandCursor);
        // Only a user's click reports a choice. setStatus changes the checked state in code, which
        // does not emit clicked, so it neither calls onChoice_ nor loops back here; the owner must
        // already know the status it passed in.
        connect(button, &QPushButton::clicked, this, [this, v] {
            setStatus(v);
            if (onChoice_)
                onChoice_(v);
        });
        row_->addWidget(button, 1);
        buttons_.append(button);
    }
    setStatus(status);
}

// Updates the checked state and the look of the buttons together. A status that matches none of
// them leaves all three in the plain style.
void SupStatusButtons::setStatus(const QString &status)
{
    for (QPushButton *button : std::as_const(buttons_)) {
        const QString value = button->property("statusValue").toString();
        const bool on = value == status;
        // Qt refuses to uncheck the checked button of an auto-exclusive set directly. Going from
        // active to blocked, the false for active is ignored, and active is released when the loop
        // reaches blocked and checks it.
        button->setChecked(on);
        const QColor colour = statusColor(value);
        QColor tint = colour;
        // The chosen button's background is its status colour at 14% opacity. The name must be
        // written as HexArgb below, since the default format drops the alpha and would give a
        // solid fill.
        tint.setAlphaF(0.14);
        button->setStyleSheet(
            on ? QStringLiteral("QPushButton { background: %1; border: 1.5px solid %2; color: %2; font-weight: 600; "
                                "border-radius: 8px; padding: 8px; }")
                     .arg(tint.name(QColor::HexArgb), colour.name())
               : QStringLiteral("QPushButton { background: %1; border: 1px solid %2; color: %3; border-radius: 8px; "
                                "padding: 8px; }")
                     .arg(theme::css(T::field), theme::css(T::border), theme::css(T::muted)));
    }
}

void SupStatusButtons::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The event's width decides, so the layout follows the space the form gives and not the
    // window: 419 stacks the buttons with a gap of 8, 420 puts them side by side with a gap of 10.
    const bool stacked = event->size().width() < kStackBelow;
    row_->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    row_->setSpacing(stacked ? 8 : 10);
}

// ---- The supplier -------------------------------------------------------------------------

SupplierFormSheet::SupplierFormSheet(std::optional<Json> record, Save save, NextCode nextCode, QWidget *parent)
    : FormFrame(
          "supplierForm", [this] { return save_(input()); }, record.has_value(), parent, HeaderSave::none),
      save_(std::move(save))
{
    // Without a record the fields start from an empty SupplierRecord. The save lambda above reads
    // save_ only when it is called, which has to be after construction, because the base class is
    // initialised before that member.
    const SupplierRecord s = record ? suppliers::readRecord(*record) : SupplierRecord{};
    const std::optional<SupplierAddress> address = s.address;
    // A new supplier starts as active, with AMD and not preferred. These members, not the widgets,
    // are what input() reads later.
    status_ = record ? s.status : QStringLiteral("active");
    currency_ = record ? s.currency : QStringLiteral("AMD");
    preferred_ = record && s.preferred;

    QVBoxLayout *column = nullptr;
    QWidget *body = formColumn(column);
    name_ = field("supFormName", "sup.display_name", s.name);
    code_ = field("supFormCode", "sup.x_col_code", s.code, words("sup.code_placeholder2"));
    legal_ = field("supFormLegal", "sup.legal_name", s.legalName.value_or(QString()));
    tax_ = field("supFormTax", "sup.tax_number", s.taxNumber.value_or(QString()));
    column->addWidget(new SupSectionTitle(QStringLiteral("business"), words("sup.section_identity")));
    column->addWidget(new SupFormGrid({name_, code_, legal_, tax_}, 2));

    email_ = field("supFormEmail", "sup.x_signin_email", s.email);
    phone_ = field("supFormPhone", "sup.x_field_phone", s.phone);
    website_ = field("supFormWebsite", "sup.x_channel_website", s.website.value_or(QString()),
                     QStringLiteral("https://example.com"));
    column->addWidget(new SupSectionTitle(QStringLiteral("contact_mail"), words("sup.x_module_locations_f3")));
    column->addWidget(new SupFormGrid({email_, phone_, website_}, 2, {2}));

    line1_ = field("supFormLine1", "sup.address_line1", address ? address->line1 : QString());
    city_ = field("supFormCity", "sup.x_field_city", address ? address->city : QString());
    country_ = field("supFormCountry", "sup.x_field_country", address ? address->country : QString());
    column->addWidget(new SupSectionTitle(QStringLiteral("location_on"), words("sup.x_field_address")));
    column->addWidget(new SupFormGrid({line1_, city_, country_}, 2, {0}));

    QList<SupDropdownItem> items;
    for (const QString &code : supplier_forms::currencies())
        items.append({code, code});
    currencyBox_ = new SupDropdown(words("sup.x_currency"), currency_, items,
                                   [this](const std::optional<QString> &value) {
                                       // A cleared selection falls back to AMD, so the currency is
                                       // never left without a value.
                                       currency_ = value.value_or(QStringLiteral("AMD"));
                                   });
    currencyBox_->setObjectName(QStringLiteral("supFormCurrency"));
    column->addWidget(new SupSectionTitle(QStringLiteral("handshake"), words("sup.section_commercial")));
    column->addWidget(new SupFormGrid({currencyBox_}, 3));

    // The callback reaches the line through the member, which is assigned only once the
    // constructor of SupCheckLine has returned; it must therefore not be called during that
    // construction. It stores the value for input() and then sets the line to show it.
    preferredLine_ = new SupCheckLine(preferred_, [this](bool on) {
        preferred_ = on;
        preferredLine_->setValue(on);
    }, words("sup.preferred_supplier"));
    preferredLine_->setObjectName(QStringLiteral("supFormPreferred"));
    column->addWidget(preferredLine_);

    notes_ = field("supFormNotes", "sup.x_field_notes", s.notes, QString(), 3);
    column->addWidget(notes_);

    column->addWidget(new SupLabel(words("sup.x_filter_status")));
    // The buttons report later choices only; the starting value in status_ was set above and is
    // passed in here.
    statusButtons_ = new SupStatusButtons(status_, [this](const QString &status) { status_ = status; });
    column->addWidget(statusButtons_);
    column->addStretch(1);

    // Comes after the fields are built, since it takes the finished body and the name's editor.
    setFrame(words(record ? "sup.edit_supplier" : "sup.add_supplier"), body, inputOf(name_), cancelSaveFooter(QStringLiteral("supForm")));
    // Only a new supplier gets a suggested code, and only if the caller supplied a source for one.
    // It runs detached, so the form is usable while the code is being fetched.
    if (!record && nextCode)
        utils::detached(prefillCode(std::move(nextCode)), "next supplier code");
}

// releaseFrame has to be called here, while the sheet's own members still exist; they are already
// destroyed when the FormFrame destructor runs.
SupplierFormSheet::~SupplierFormSheet() { releaseFrame(); }

// The callback is taken by value so that it lives in the coroutine's frame until the wait is over.
QCoro::Task<> SupplierFormSheet::prefillCode(NextCode nextCode)
{
    // The sheet may be closed during the wait, so nothing of it may be touched afterwards until
    // this pointer has been checked.
    QPointer self(this);
    const QString code = co_await nextCode();
    // A code typed meanwhile is never overwritten.
    if (self && !code.isEmpty() && code_->text().trimmed().isEmpty())
        code_->line()->setText(code);
}

// Gathers the current state of the form at the moment of saving: texts from the fields, and
// status, currency and preference from the members their callbacks maintain.
SupplierInput SupplierFormSheet::input() const
{
    SupplierInput in;
    in.name = name_->text();
    in.code = code_->text();
    in.legalName = legal_->text();
    in.status = status_;
    in.taxNumber = tax_->text();
    in.email = email_->text();
    in.phone = phone_->text();
    in.website = website_->text();
    in.currency = currency_;
    in.preferred = preferred_;
    in.notes = notes_->text();
    // An address is sent in every case, with empty strings when its fields are blank, even if the
    // record had none before.
    in.address = SupplierAddress{line1_->text(), city_->text(), country_->text()};
    return in;
}

// The display name is the only field required here; a name made up only of spaces counts as
// missing. The code may be left blank as far as this check goes.
bool SupplierFormSheet::readyToSave()
{
    if (name_->text().trimmed().isEmpty())
        return faultAt(inputOf(name_), words("sup.req_display_name"));
    return true;
}

// ---- A contact ----------------------------------------------------------------------------

SupContactForm::SupContactForm(SupplierArea *area, std::optional<SupplierContact> contact, QWidget *parent)
    : FormFrame(
          "supContactForm",
          [this] {
              // Checked at the time of saving, not of opening, since the form can still be open
              // when the area is no longer there.
              if (!area_)
                  return pageGone();
              // An id makes the save an edit of that contact; no id makes it a new one.
              const std::optional<qint64> id = contact_ ? std::optional<qint64>(contact_->id) : std::nullopt;
              return area_->saveContact(input(), id);
          },
          contact.has_value(), parent, HeaderSave::none),
      area_(area), contact_(std::move(contact))
{
    // The parameter has been moved into contact_ by now, so the body must read the member. The
    // base class could still ask contact.has_value() because bases are initialised before members.
    const SupplierContact c = contact_.value_or(SupplierContact{});
    primary_ = c.primary;
    QVBoxLayout *column = nullptr;
    QWidget *body = formColumn(column);
    first_ = field("supContactFirst", "sup.x_field_first_name", c.firstName);
    last_ = field("supContactLast", "sup.x_signup_last_name", c.lastName);
    role_ = field("supContactRole", "sup.contact_role", c.role);
    email_ = field("supContactEmail", "sup.x_signin_email", c.email);
    phone_ = field("supContactPhone", "sup.x_field_phone", c.phone);
    mobile_ = field("supContactMobile", "sup.x_col_mobile", c.mobile);
    column->addWidget(new SupFormGrid({first_, last_, role_, email_, phone_, mobile_}, 2));
    notes_ = field("supContactNotes", "sup.x_field_notes", c.notes, QString(), 2);
    column->addWidget(notes_);
    // Keeps primary_ in step with the line, as the supplier form does for its preference.
    primaryLine_ = new SupCheckLine(primary_, [this](bool on) {
        primary_ = on;
        primaryLine_->setValue(on);
    }, words("sup.primary_contact"));
    primaryLine_->setObjectName(QStringLiteral("supContactPrimary"));
    column->addWidget(primaryLine_);
    column->addStretch(1);
    setFrame(words(contact_ ? "sup.edit_contact" : "sup.add_contact"), body, inputOf(first_),
             cancelSaveFooter(QStringLiteral("supContact")));
}

// Releases the frame while the contact fields still exist.
SupContactForm::~SupContactForm() { releaseFrame(); }

// Builds the whole contact from the form, not just what changed, so a field added to the form must
// be added here too or its edits are lost.
ContactInput SupContactForm::input() const
{
    ContactInput in;
    in.firstName = first_->text();
    in.lastName = last_->text();
    in.role = role_->text();
    in.email = email_->text();
    in.phone = phone_->text();
    in.mobile = mobile_->text();
    in.notes = notes_->text();
    in.primary = primary_;
    // The form has no input for it: an edit sends back what is stored.
    in.active = contact_ ? contact_->active : true;
    return in;
}

// The first name alone is required; blanks do not count as a name.
bool SupContactForm::readyToSave()
{
    if (first_->text().trimmed().isEmpty())
        return faultAt(inputOf(first_), words("sup.req_first_name"));
    return true;
}

// ---- A catalog item -----------------------------------------------------------------------

SupCatalogForm::SupCatalogForm(SupplierArea *area, std::optional<CatalogItem> item, QWidget *parent)
    : FormFrame(
          "supCatalogForm",
          [this] {
              // The same check at saving time as in the contact form.
              if (!area_)
                  return pageGone();
              // With an id the item is updated. Without one it is created, and input() then also
              // carries the image paths picked so far.
              const std::optional<qint64> id = item_ ? std::optional<qint64>(item_->id) : std::nullopt;
              return area_->saveCatalogItem(input(), id);
          },
          item.has_value(), parent, HeaderSave::none),
      area_(area), item_(std::move(item))
{
    // Read from item_, since the parameter was moved from in the initialiser list.
    const CatalogItem it = item_.value_or(CatalogItem{});
    active_ = it.active;
    QVBoxLayout *column = nullptr;
    QWidget *body = formColumn(column);
    name_ = field("supItemName", "sup.x_label_name", it.name);
    sku_ = field("supItemSku", "sup.supplier_sku_req", it.sku);
    mfrSku_ = field("supItemMfrSku", "sup.manufacturer_sku", it.manufacturerSku);
    barcode_ = field("supItemBarcode", "sup.barcode", it.barcode);
    brand_ = field("supItemBrand", "sup.brand", it.brand);
    category_ = field("supItemCategory", "sup.x_col_category", it.category);
    column->addWidget(new SupFormGrid({name_, sku_, mfrSku_, barcode_, brand_, category_}, 2));
    desc_ = field("supItemDescription", "sup.x_field_description", it.description, QString(), 2);
    column->addWidget(desc_);

    column->addWidget(new SupLabel(words("sup.nav_media_images")));
    thumbs_ = new QWidget;
    thumbs_->setObjectName(QStringLiteral("supItemThumbs"));
    thumbFlow_ = ui::paddedFlow(thumbs_, {}, 8, 8);
    // Stays hidden while there are no images, so the empty strip takes no room in the column;
    // showImages() decides its visibility from then on.
    thumbs_->hide();
    column->addWidget(thumbs_);
    auto *add = new QPushButton(icons::icon(QStringLiteral("add_a_photo"), &T::accent), words("sup.add_images"));
    add->setObjectName(QStringLiteral("supItemAddImages"));
    add->setProperty("variant", QStringLiteral("outlined"));
    connect(add, &QPushButton::clicked, this, [this] { utils::detached(pickImages(), "catalog images"); });
    column->addWidget(add, 0, Qt::AlignLeft);

    activeLine_ = new SupCheckLine(active_, [this](bool on) {
        active_ = on;
        activeLine_->setValue(on);
    }, words("sup.c_active"));
    activeLine_->setObjectName(QStringLiteral("supItemActive"));
    column->addWidget(activeLine_);
    column->addStretch(1);
    setFrame(words(item_ ? "sup.edit_catalog_item" : "sup.add_catalog_item"), body, inputOf(name_),
             cancelSaveFooter(QStringLiteral("supItem")));
    // Only a stored item can have images to read. The call waits until the frame is set, because
    // its result is drawn into the strip built above.
    if (item_)
        utils::detached(loadImages(), "catalog item images");
}

// Releases the frame while the item's fields and image lists still exist.
SupCatalogForm::~SupCatalogForm() { releaseFrame(); }

CatalogInput SupCatalogForm::input() const
{
    CatalogInput in;
    in.name = name_->text();
    in.sku = sku_->text();
    in.manufacturerSku = mfrSku_->text();
    in.barcode = barcode_->text();
    in.brand = brand_->text();
    in.category = category_->text();
    in.description = desc_->text();
    in.active = active_;
    // Filled only for a new item. For a stored one pickImages() uploads directly, so this list
    // stays empty and nothing is sent twice.
    in.pendingImages = pending_;
    return in;
}

// Name and SKU are both required and share one message. The name is checked first, so with both
// blank the name's input is the one pointed at.
bool SupCatalogForm::readyToSave()
{
    if (name_->text().trimmed().isEmpty())
        return faultAt(inputOf(name_), words("sup.req_name_and_sku"));
    if (sku_->text().trimmed().isEmpty())
        return faultAt(inputOf(sku_), words("sup.req_name_and_sku"));
    return true;
}

// Replaces the stored images with the area's current list and redraws the strip. It does nothing
// for a new item or without an area.
QCoro::Task<> SupCatalogForm::loadImages()
{
    QPointer self(this);
    if (!area_ || !item_)
        co_return;
    const Fetched<QList<CatalogImage>> images = co_await area_->loadImages(item_->id);
    // A list that cannot be read leaves the shown one.
    if (!self || !images.ok())
        co_return;
    stored_ = images.value;
    showImages();
}

// What happens to the picked files depends on the item. A new one has no id to attach them to, so
// the paths are queued for the save; a stored one has them uploaded right away, apart from the
// form's save button.
QCoro::Task<> SupCatalogForm::pickImages()
{
    // Both the file dialog and the upload are waits during which the form can be destroyed, so the
    // pointer is checked after each of them.
    QPointer self(this);
    const QStringList paths = co_await file_dialogs::askOpenPaths(
        this, words("sup.add_images"), QStringLiteral("Images (*.png *.jpg *.jpeg *.webp *.gif *.bmp)"));
    if (!self || paths.isEmpty())
        co_return;
    if (!item_) {
        pending_.append(paths);
        showImages();
        co_return;
    }
    // Checked only after the dialog has closed, because the area can disappear while it is open.
    if (!area_)
        co_return;
    const std::optional<QString> failure = co_await area_->uploadImages(item_->id, paths);
    if (!self)
        co_return;
    if (failure) {
        supplier_common::supSnack(this, *failure);
        co_return;
    }
    // Reads the list again because the new images' ids and addresses come from the area; the
    // picked paths alone are not enough to show or delete them.
    co_await loadImages();
}

// Takes the image by value: redrawing the strip replaces the thumbnail whose click handler held
// it, and the id is still needed after the wait.
QCoro::Task<> SupCatalogForm::deleteImage(CatalogImage image)
{
    QPointer self(this);
    if (!area_ || !item_)
        co_return;
    const std::optional<QString> failure = co_await area_->deleteImage(item_->id, image.id);
    if (!self)
        co_return;
    if (failure) {
        supplier_common::supSnack(this, *failure);
        co_return;
    }
    // The entry is dropped from the local list only after the area reported success, which saves a
    // second read. Matching goes by id, not by position, as the list may have been replaced during
    // the wait.
    stored_.removeIf([&image](const CatalogImage &other) { return other.id == image.id; });
    showImages();
}

// Wraps a picture in a framed box with a remove button in its corner. The box takes over the
// picture; a pending image is told apart from a stored one by its object name and a thicker accent
// border.
QWidget *SupCatalogForm::thumb(QWidget *picture, bool pending, std::function<void()> remove)
{
    auto *box = new QFrame;
    box->setObjectName(pending ? QStringLiteral("supPendingImage") : QStringLiteral("supStoredImage"));
    box->setFixedSize(kThumb, kThumb);
    // The selector names the box, so the frame's style does not spread to child widgets that are
    // also QFrames, such as labels.
    box->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: %3 solid %4; border-radius: 8px; }")
                           .arg(box->objectName(), theme::css(T::field), pending ? QStringLiteral("1.5px") : QStringLiteral("1px"),
                                theme::css(pending ? T::accent : T::border)));
    picture->setParent(box);
    // The box has no layout, so its children are placed by hand: the picture fills 72 by 72 from
    // (2, 2).
    picture->setGeometry(2, 2, kThumb - 4, kThumb - 4);
    QToolButton *close = ui::iconButton(QStringLiteral("supImageRemove"), QStringLiteral("close"),
                                        words("sup.c_delete"), QColor(Qt::white), 13);
    // Parented after the picture so that it is stacked on top of it and receives the clicks.
    close->setParent(box);
    close->setFixedSize(20, 20);
    close->setStyleSheet(QStringLiteral("QToolButton { background: rgba(0,0,0,153); border-radius: 10px; }"));
    // The left edge is at 76 - 22 = 54; with a width of 20 the button ends at 74, leaving 2 pixels
    // to the right edge.
    close->move(kThumb - 22, 2);
    connect(close, &QToolButton::clicked, this, std::move(remove));
    return box;
}

// Rebuilds the strip from scratch, stored images first and pending ones after them. Call it after
// every change to stored_ or pending_, since the thumbnails do not follow the lists by themselves.
void SupCatalogForm::showImages()
{
    ui::clearLayout(thumbFlow_);
    for (const CatalogImage &image : std::as_const(stored_)) {
        NetworkImageOptions options;
        options.radius = 6;
        options.description = words("sup.nav_media_images");
        auto *picture = new NetworkImage(QUrl(SupplierArea::imageUrl(image.fileUrl)), QSize(kThumb - 4, kThumb - 4), options);
        // The handler keeps its own copy of the image, so it stays correct when stored_ is
        // replaced or shortened.
        thumbFlow_->addWidget(thumb(picture, false, [this, image] { utils::detached(deleteImage(image), "catalog image delete"); }));
    }
    for (qsizetype i = 0; i < pending_.size(); ++i) {
        // The path is captured instead of the index, because indexes shift once an earlier entry
        // is removed.
        const QString path = pending_.at(i);
        auto *picture = new LocalPicture(path, QSize(kThumb - 4, kThumb - 4), 6);
        thumbFlow_->addWidget(thumb(picture, true, [this, path] {
            // Removes the first equal path only. If a file was picked twice, as in a, b, a,
            // removing either copy of a leaves b, a, so one copy is still uploaded with the save.
            pending_.removeOne(path);
            showImages();
        }));
    }
    thumbs_->setVisible(!stored_.isEmpty() || !pending_.isEmpty());
}
