/*
 * Holds the forms for a price list, a version and a price item, and the coroutines that open them.
 * An open function gives openFormRoute() a builder, waits until the form has closed and answers
 * whether it was saved. A form fills its fields from the record it edits, or from defaults for a
 * new one. Dropdowns and check lines then write their choices to members through callbacks, while
 * texts and dates stay in their inputs until input() collects both. The save closure given to
 * FormFrame passes that input to the area, with the id of the edited record or none for a new one.
 */
#include "screens/suppliers/price_forms.h"

#include "screens/suppliers/supplier_forms.h"
#include "widgets/supplier_kit.h"

#include "i18n/i18n.h"
#include "models/suppliers.h"
#include "ui/plain_label.h"
#include "ui/responsive.h"
#include "widgets/form/date_input.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using supplier_common::kNone;
using supplier_forms::field;
using supplier_forms::formColumn;
using supplier_forms::inputOf;

namespace {

// A date field under its caption.
QWidget *captionedDate(DateInput *input, const QString &caption) { return ui::labeled(caption, input); }

// Offers the known units, each labelled with its translated name and its value in brackets. A
// `current` that is not among them, say "pallet", is added at the end under its bare value; an
// empty one adds nothing.
QList<SupDropdownItem> unitItems(const QString &current)
{
    QList<SupDropdownItem> items;
    bool known = false;
    for (const supplier_prices::Choice &unit : supplier_prices::units()) {
        items.append({unit.value, i18n::tr(unit.labelKey) + QStringLiteral(" (") + unit.value + u')'});
        known = known || unit.value == current;
    }
    // A unit of the server's own stays on offer, so an edited item shows it.
    if (!known && !current.isEmpty())
        items.append({current, current});
    return items;
}

QList<SupDropdownItem> availabilityItems()
{
    QList<SupDropdownItem> items;
    for (const supplier_prices::Choice &choice : supplier_prices::availabilities())
        items.append({choice.value, i18n::tr(choice.labelKey)});
    return items;
}

// Dropdown values are strings, so an id is offered in decimal form: item 17 named "Bolt" with SKU
// "B-2" becomes the value "17" with the label "Bolt · B-2". The first entry has an empty value,
// which is how readyToSave() recognises that nothing was chosen.
QList<SupDropdownItem> catalogChoices(const QList<CatalogItem> &catalog)
{
    QList<SupDropdownItem> items{{QString(), i18n::tr("sup.choose_catalog_item")}};
    for (const CatalogItem &item : catalog) {
        const QString name = item.name.isEmpty() ? kNone : item.name;
        const QString sku = item.sku.isEmpty() ? kNone : item.sku;
        items.append({QString::number(item.id), name + QStringLiteral(" \u00B7 ") + sku});
    }
    return items;
}

// A number field left blank is fine; one that holds no number is not.
bool blankOrNumber(const SupTextField *f)
{
    // Trimmed first, so a field holding only spaces counts as blank.
    const QString text = f->text().trimmed();
    return text.isEmpty() || supplier_prices::typedNumber(text).has_value();
}

} // namespace

namespace supplier_forms {

// The parameters are taken by value because the coroutine suspends while the form is open;
// references to a caller's locals could be dead by the time it resumes.
QCoro::Task<bool> openPriceListForm(QWidget *context, SupplierArea *area, std::optional<PriceList> list,
                                    QString defaultCurrency)
{
    // The builder holds a guarded pointer, so it passes null to the form, not a dangling address,
    // if the area is destroyed before the form is built.
    const QPointer<SupplierArea> lent(area);
    const responsive::ContentBuilder build = [lent, list, defaultCurrency](QWidget *parent) -> QWidget * {
        return new SupPriceListForm(lent, list, defaultCurrency, parent);
    };
    responsive::FormRouteOptions options;
    options.maxWidth = 620;
    options.fitHeight = true;
    const std::optional<bool> saved = co_await responsive::openFormRoute<bool>(context, build, options);
    // No result means that the form closed without a save, which counts as false.
    co_return saved.value_or(false);
}

// `canClone` is fixed when the form opens; a version published while it is open does not add the
// choice.
QCoro::Task<bool> openVersionForm(QWidget *context, PriceListArea *area, bool canClone)
{
    const QPointer<PriceListArea> lent(area);
    const responsive::ContentBuilder build = [lent, canClone](QWidget *parent) -> QWidget * {
        return new SupPriceVersionForm(lent, canClone, parent);
    };
    responsive::FormRouteOptions options;
    options.maxWidth = 560;
    options.fitHeight = true;
    const std::optional<bool> saved = co_await responsive::openFormRoute<bool>(context, build, options);
    co_return saved.value_or(false);
}

// The catalog is copied into the builder, so the form shows the choices as they were loaded just
// before it opened.
QCoro::Task<bool> openPriceItemForm(QWidget *context, PriceListArea *area, qint64 versionId,
                                    std::optional<PriceItem> item, QList<CatalogItem> catalog)
{
    const QPointer<PriceListArea> lent(area);
    const responsive::ContentBuilder build = [lent, versionId, item, catalog](QWidget *parent) -> QWidget * {
        return new SupPriceItemForm(lent, versionId, item, catalog, parent);
    };
    responsive::FormRouteOptions options;
    options.maxWidth = 720;
    options.fitHeight = true;
    const std::optional<bool> saved = co_await responsive::openFormRoute<bool>(context, build, options);
    co_return saved.value_or(false);
}

} // namespace supplier_forms

// ---- A price list -------------------------------------------------------------------------

SupPriceListForm::SupPriceListForm(SupplierArea *area, std::optional<PriceList> list, const QString &defaultCurrency,
                                   QWidget *parent)
    : FormFrame(
          "supPriceListForm",
          [this] {
              // The area can be destroyed while the form is open. The guarded pointer is then
              // null, and the save answers with the page-gone result without touching it.
              if (!area_)
                  return supplier_forms::pageGone();
              // The id decides between the two saves: with one the existing list is changed,
              // without one a new list is made.
              const std::optional<qint64> id = list_ ? std::optional<qint64>(list_->id) : std::nullopt;
              return area_->savePriceList(input(), id);
          },
          list.has_value(), parent, HeaderSave::none),
      area_(area), list_(std::move(list))
{
    const PriceList l = list_.value_or(PriceList{});
    // `defaultCurrency` serves a new list and also an existing one that has no currency.
    currency_ = l.currency.isEmpty() ? defaultCurrency : l.currency;
    // Only the exact status "inactive" clears the tick. A new list starts active, and so does an
    // existing one with an empty or any other status.
    active_ = !list_ || l.status != u"inactive";
    QVBoxLayout *column = nullptr;
    QWidget *body = formColumn(column);
    name_ = field("supPlName", "sup.x_label_name", l.name);
    QList<SupDropdownItem> currencies;
    for (const QString &code : supplier_forms::currencies())
        currencies.append({code, code});
    currencyBox_ = new SupDropdown(i18n::tr("sup.x_currency2"), currency_, currencies,
                                   [this](const std::optional<QString> &value) {
                                       // The dropdown reports an optional; when it holds nothing
                                       // the list falls back to "AMD", not to the currency it
                                       // opened with.
                                       currency_ = value.value_or(QStringLiteral("AMD"));
                                   });
    currencyBox_->setObjectName(QStringLiteral("supPlCurrency"));
    column->addWidget(new SupFormGrid({name_, currencyBox_}, 2));
    notes_ = field("supPlNotes", "sup.x_field_description", l.notes, QString(), 3);
    column->addWidget(notes_);
    // The callback stores the choice for input() and sets it on the line as well, so the tick on
    // screen and the value that is saved agree.
    activeLine_ = new SupCheckLine(active_, [this](bool on) {
        active_ = on;
        activeLine_->setValue(on);
    }, i18n::tr("sup.price_list_active"));
    activeLine_->setObjectName(QStringLiteral("supPlActive"));
    column->addWidget(activeLine_);
    column->addStretch(1);
    setFrame(i18n::tr(list_ ? "sup.edit_price_list" : "sup.add_price_list"), body, inputOf(name_),
             cancelSaveFooter(QStringLiteral("supPl")));
}

// Released here and not left to the base destructor, which runs only after the members of this
// class are gone.
SupPriceListForm::~SupPriceListForm() { releaseFrame(); }

// The name and notes are read from their fields at the time of the call; the currency and the
// active flag come from the members that the callbacks keep.
PriceListInput SupPriceListForm::input() const
{
    return PriceListInput{name_->text(), currency_, notes_->text(), active_};
}

bool SupPriceListForm::readyToSave()
{
    // A name of spaces alone is refused. The trim serves this check only: input() passes on the
    // text of the field as it is.
    if (name_->text().trimmed().isEmpty())
        return faultAt(inputOf(name_), i18n::tr("sup.req_name"));
    return true;
}

// ---- A new version ------------------------------------------------------------------------

SupPriceVersionForm::SupPriceVersionForm(PriceListArea *area, bool canClone, QWidget *parent)
    : FormFrame(
          "supVersionForm",
          [this] {
              if (!area_)
                  return supplier_forms::pageGone();
              // There is no id to pass, because this form only ever makes a new version.
              return area_->addVersion(input());
          },
          false, parent, HeaderSave::none),
      area_(area), canClone_(canClone), clone_(canClone)
{
    QVBoxLayout *column = nullptr;
    QWidget *body = formColumn(column);
    label_ = field("supVersionLabel", "sup.version_label", QString(), i18n::tr("sup.version_placeholder"));
    column->addWidget(label_);
    column->addWidget(new SupNote(QStringLiteral("account_tree"), i18n::tr("sup.version_auto_number")));
    // Without a version to copy the line is not built and cloneLine_ stays null. Only the line's
    // own callback uses the pointer, so nothing reaches it in that case.
    if (canClone_) {
        cloneLine_ = new SupCheckLine(clone_, [this](bool on) {
            clone_ = on;
            cloneLine_->setValue(on);
        }, i18n::tr("sup.version_clone"), i18n::tr("sup.version_clone_hint"));
        cloneLine_->setObjectName(QStringLiteral("supVersionClone"));
        column->addWidget(cloneLine_);
    }
    from_ = supplier_common::supDateInput(QStringLiteral("supVersionFrom"), i18n::tr("sup.valid_from"), QString());
    to_ = supplier_common::supDateInput(QStringLiteral("supVersionTo"), i18n::tr("sup.valid_to"), QString());
    column->addWidget(new SupFormGrid({captionedDate(from_, i18n::tr("sup.valid_from")),
                                       captionedDate(to_, i18n::tr("sup.valid_to"))},
                                      2));
    notes_ = field("supVersionNotes", "sup.x_field_notes", QString(), QString(), 3);
    column->addWidget(notes_);
    column->addStretch(1);
    setFrame(i18n::tr("sup.add_version"), body, inputOf(label_),
             cancelSaveFooter(QStringLiteral("supVersion"), QString(), i18n::tr("sup.create_draft")));
}

// As with the price list form, this has to happen while the members still exist.
SupPriceVersionForm::~SupPriceVersionForm() { releaseFrame(); }

VersionInput SupPriceVersionForm::input() const
{
    // The clone flag is tied to canClone_ once more, so a copy is never asked for when the form
    // did not offer one.
    return VersionInput{label_->text(), from_->text(), to_->text(), notes_->text(), canClone_ && clone_};
}

// ---- A price item -------------------------------------------------------------------------

SupPriceItemForm::SupPriceItemForm(PriceListArea *area, qint64 versionId, std::optional<PriceItem> item,
                                   QList<CatalogItem> catalog, QWidget *parent)
    : FormFrame(
          "supPriceItemForm",
          [this] {
              if (!area_)
                  return supplier_forms::pageGone();
              const std::optional<qint64> id = item_ ? std::optional<qint64>(item_->id) : std::nullopt;
              return area_->saveItem(versionId_, input(), id);
          },
          item.has_value(), parent, HeaderSave::none),
      area_(area), versionId_(versionId), item_(std::move(item))
{
    // An empty PriceItem stands in for a new item, so the fields below are filled the same way in
    // both cases.
    const PriceItem it = item_.value_or(PriceItem{});
    // A new item starts on the placeholder, which the save refuses.
    catalogItemId_ = it.catalogItemId;
    // The default unit is for new items only; an edited item keeps its own unit, even an empty
    // one.
    unit_ = item_ ? it.unit : QStringLiteral("pcs");
    // A new item is taken to be in stock. An existing one without an availability is shown as
    // "unknown", so that opening it for an edit does not claim stock that nobody stated.
    if (!item_)
        availability_ = QStringLiteral("in_stock");
    else
        availability_ = it.availability.isEmpty() ? QStringLiteral("unknown") : it.availability;

    QVBoxLayout *column = nullptr;
    QWidget *body = formColumn(column);
    // The callback keeps the optional as it comes; readyToSave() and input() both read a missing
    // value as an empty string.
    catalogBox_ = new SupDropdown(i18n::tr("sup.item_req"), catalogItemId_, catalogChoices(catalog),
                                  [this](const std::optional<QString> &value) { catalogItemId_ = value; });
    catalogBox_->setObjectName(QStringLiteral("supItemCatalog"));
    column->addWidget(catalogBox_);

    unitBox_ = new SupDropdown(i18n::tr("sup.share_field_unit"), unit_, unitItems(unit_),
                               [this](const std::optional<QString> &value) {
                                   unit_ = value.value_or(QStringLiteral("pcs"));
                               });
    unitBox_->setObjectName(QStringLiteral("supItemUnit"));
    price_ = field("supItemPrice", "sup.shr_f_price", it.price, QString(), 1, SupTextField::Keys::number);
    discount_ = field("supItemDiscount", "sup.discount_percent", it.discount, QString(), 1, SupTextField::Keys::number);
    tax_ = field("supItemTax", "sup.tax_rate", it.tax, QString(), 1, SupTextField::Keys::number);
    availabilityBox_ = new SupDropdown(i18n::tr("sup.x_col_availability"), availability_, availabilityItems(),
                                       [this](const std::optional<QString> &value) {
                                           availability_ = value.value_or(QStringLiteral("unknown"));
                                       });
    availabilityBox_->setObjectName(QStringLiteral("supItemAvailability"));
    shipping_ = field("supItemShipping", "sup.shipping_cost", it.shipping, QString(), 1, SupTextField::Keys::number);
    from_ = supplier_common::supDateInput(QStringLiteral("supItemFrom"), i18n::tr("sup.valid_from"), it.from);
    to_ = supplier_common::supDateInput(QStringLiteral("supItemTo"), i18n::tr("sup.valid_to"), it.to);
    column->addWidget(new SupFormGrid({unitBox_, price_, discount_, tax_, availabilityBox_, shipping_,
                                       captionedDate(from_, i18n::tr("sup.valid_from")),
                                       captionedDate(to_, i18n::tr("sup.valid_to"))},
                                      2));
    column->addStretch(1);
    setFrame(i18n::tr(item_ ? "sup.edit_price_item" : "sup.add_price_item"), body, catalogBox_->combo(),
             cancelSaveFooter(QStringLiteral("supPriceItem")));
}

// Also released ahead of the members, as in the other two forms.
SupPriceItemForm::~SupPriceItemForm() { releaseFrame(); }

// Numbers are handed over as the text that was typed, not converted here. readyToSave() has to
// have accepted them first, since this method checks nothing.
PriceItemInput SupPriceItemForm::input() const
{
    PriceItemInput in;
    in.catalogItemId = catalogItemId_.value_or(QString());
    in.unit = unit_;
    in.price = price_->text();
    in.discount = discount_->text();
    in.tax = tax_->text();
    in.availability = availability_;
    in.shipping = shipping_->text();
    in.from = from_->text();
    in.to = to_->text();
    return in;
}

// Checks one field after another and stops at the first fault, so the user is led to a single
// field at a time: the catalog item, the price, then the optional numbers.
bool SupPriceItemForm::readyToSave()
{
    if (catalogItemId_.value_or(QString()).isEmpty())
        return faultAt(catalogBox_->combo(), i18n::tr("sup.choose_catalog_item"));
    // Unlike the numbers below, the price may not be blank. An empty field and a text such as
    // "abc" get the same message.
    if (price_->text().trimmed().isEmpty() || !supplier_prices::typedNumber(price_->text()))
        return faultAt(inputOf(price_), i18n::tr("sup.req_price"));
    // Discount, tax and shipping may stay empty; only a text that is no number stops the save, and
    // the fault is put at that very field.
    for (SupTextField *number : {discount_, tax_, shipping_}) {
        if (!blankOrNumber(number))
            return faultAt(inputOf(number), i18n::tr("validate.number"));
    }
    return true;
}
