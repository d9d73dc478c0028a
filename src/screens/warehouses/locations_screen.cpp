/*
 * Lists the locations as cards and edits them in a modal form, with a second dialog for adding a
 * phone. LocationsScreen rebuilds its cards from a LocationsArea whenever that reports a change,
 * and again when the user's rights change. openForm() shows a LocationForm, which has a
 * LocationArea of its own for the phones and the saving; the list is reloaded when the form closes
 * as saved, or earlier through a callback when a save went through in part. PhoneDialog hands its
 * values back as a plain list, whose order LocationForm::addPhone() has to know.
 */
#include "screens/warehouses/locations_screen.h"

#include "areas/warehouses/locations_area.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "screens/warehouses/warehouse_screens.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/code_choice.h"
#include "ui/busy_button.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/modal_route.h"
#include "ui/plain_label.h"
#include "ui/plain_tooltip.h"
#include "ui/responsive.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/form/field_problems.h"
#include "widgets/form/form_frame.h"
#include "widgets/pill.h"
#include "widgets/status_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace models;
using namespace warehouse_screens;

namespace {

// These are the codes that input() sends as the location's type; the shown names are translated.
// "branch", which the form preselects for a new location, has to stay among them.
const QStringList kLocationTypes{QStringLiteral("headquarters"), QStringLiteral("branch"), QStringLiteral("warehouse"),
                                 QStringLiteral("store"),        QStringLiteral("office"), QStringLiteral("other")};
// PhoneDialog preselects "main", so that code has to stay in this list.
const QStringList kPhoneTypes{QStringLiteral("main"),   QStringLiteral("sales"),    QStringLiteral("support"),
                              QStringLiteral("fax"),    QStringLiteral("mobile"),   QStringLiteral("whatsapp"),
                              QStringLiteral("other")};

// A value that is not set appears as an empty field.
QLineEdit *textInput(const char *name, const std::optional<QString> &text)
{
    auto *edit = new QLineEdit(text.value_or(QString()));
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

// A line of a card: a small icon and a plain text.
QWidget *infoLine(const QString &icon, const QString &text, double pixels = 13)
{
    auto *line = new QWidget;
    auto *row = ui::bareRow(line, 6);
    row->addWidget(iconLabel(icon, T::muted, 16), 0, Qt::AlignTop);
    QLabel *label = wrappedLabel(text, pixels);
    label->setObjectName(QStringLiteral("locationInfo"));
    row->addWidget(label, 1);
    return line;
}

} // namespace

LocationsScreen::LocationsScreen(QWidget *parent) : QWidget(parent), area_(new LocationsArea(this))
{
    setObjectName(QStringLiteral("locationsScreen"));
    auto *column = ui::paddedColumn(this, {20, 16, 20, 12}, 12);

    auto *bar = ui::rowIn(column);
    bar->addWidget(plainLabel(i18n::tr("nav.locations"), 20, QFont::Bold), 1);
    add_ = new QPushButton(i18n::tr("act.newLocation"));
    add_->setObjectName(QStringLiteral("locationAdd"));
    add_->setIcon(icons::icon(QStringLiteral("add_business"), QColor(Qt::white)));
    // No location means the form creates a new one; the cards' menu passes the location to edit.
    connect(add_, &QPushButton::clicked, this, [this] { utils::detached(openForm(std::nullopt), "location form"); });
    bar->addWidget(add_);
    QToolButton *refresh = ui::iconButton(QStringLiteral("locationsRefresh"), QStringLiteral("refresh"),
                                          i18n::tr("common.refresh"), &T::muted);
    connect(refresh, &QToolButton::clicked, area_, &LocationsArea::reload);
    bar->addWidget(refresh);

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *host = new QWidget;
    cards_ = ui::paddedColumn(host, {12, 12, 12, 12}, 10);
    scroll->setWidget(host);
    StatusViewOptions options;
    options.emptyText = i18n::tr("locations.none");
    status_ = new StatusView(QStringLiteral("locations"), scroll, [this] { area_->reload(); }, options);
    column->addWidget(status_, 1);

    connect(area_, &LocationsArea::changed, this, &LocationsScreen::showState);
    // Without an application state the page still works, but does not follow later changes of
    // rights.
    if (AppState *state = AppState::instance())
        connect(state, &AppState::changed, this, &LocationsScreen::updatePermissions);
    // This also draws the page once through showState(), before the first load is asked for.
    updatePermissions();
    area_->reload();
}

bool LocationsScreen::isLoading() const { return area_->isLoading(); }

const QList<LocationItem> &LocationsScreen::items() const { return area_->items(); }

void LocationsScreen::updatePermissions()
{
    add_->setVisible(AppState::userCan(QStringLiteral("locations.create")));
    // The cards are redrawn as well, because their menu buttons depend on the same user's rights.
    showState();
}

void LocationsScreen::showState()
{
    status_->present(area_->isLoading(), area_->error(), area_->items().isEmpty());
    // The cards are rebuilt only from a finished, successful load; until then the old ones are
    // left untouched behind the status view.
    if (area_->isLoading() || area_->error())
        return;
    // takeAt() only detaches an entry, so the widget and the layout item both have to be deleted
    // here. The stretch at the end has no widget, and deleting null does nothing.
    while (QLayoutItem *item = cards_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const LocationItem &location : area_->items())
        cards_->addWidget(card(location));
    // Takes up the free space below, so a few cards stay at the top at their own height. The next
    // rebuild removes it with the cards.
    cards_->addStretch(1);
}

// Built when the button is pressed, so the rights are those of that moment. Returns null if the
// user may neither edit nor delete.
QMenu *LocationsScreen::cardMenu(const LocationItem &location)
{
    const bool mayEdit = AppState::userCan(QStringLiteral("locations.edit"));
    const bool mayDelete = AppState::userCan(QStringLiteral("locations.delete"));
    if (!mayEdit && !mayDelete)
        return nullptr;
    // Belongs to the screen and not to the card: a reload may delete the card while the menu is
    // open.
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("locationMenu"));
    menu->setAccessibleName(i18n::tr("common.actions"));
    if (mayEdit) {
        QAction *edit = menu->addAction(i18n::tr("common.edit"));
        edit->setObjectName(QStringLiteral("edit"));
        // The action keeps its own copy of the location, since the area's list may be replaced
        // before the click.
        connect(edit, &QAction::triggered, this, [this, location] { utils::detached(openForm(location), "location form"); });
    }
    if (mayDelete) {
        QAction *remove = menu->addAction(i18n::tr("common.delete"));
        remove->setObjectName(QStringLiteral("delete"));
        // this-> is needed because the local action named remove hides the method.
        connect(remove, &QAction::triggered, this, [this, location] { utils::detached(this->remove(location), "location delete"); });
    }
    return menu;
}

QWidget *LocationsScreen::card(const LocationItem &location)
{
    auto *frame = new QFrame;
    // The id makes each card's name its own: location 12 gives "locationCard_12".
    frame->setObjectName(QStringLiteral("locationCard_%1").arg(location.id));
    frame->setProperty("kind", QStringLiteral("card"));
    auto *column = ui::paddedColumn(frame, {14, 14, 14, 14}, 6);
    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    QLabel *icon = iconLabel(QStringLiteral("store"), location.isActive ? T::accent : palette::grey, 22);
    icon->setObjectName(QStringLiteral("locationIcon"));
    top->addWidget(icon);
    QLabel *name = plainLabel(location.locationName, 15, QFont::DemiBold);
    name->setObjectName(QStringLiteral("locationName"));
    top->addWidget(name, 1);
    if (location.isPrimary) {
        auto *pill = new Pill(i18n::tr("locations.primary"), T::accent);
        pill->setObjectName(QStringLiteral("locationPrimary"));
        top->addWidget(pill);
    }
    if (!location.isActive) {
        auto *pill = new Pill(i18n::tr("locations.inactive"), palette::grey);
        pill->setObjectName(QStringLiteral("locationInactive"));
        top->addWidget(pill);
    }
    // The same two rights that cardMenu() tests, so a card gets no button that would open nothing.
    // A right added to the menu has to be added here too.
    if (AppState::userCan(QStringLiteral("locations.edit")) || AppState::userCan(QStringLiteral("locations.delete")))
        top->addWidget(menuButton(QStringLiteral("locationMenuButton"), location.locationName,
                                  [this, location] { return cardMenu(location); }));
    column->addLayout(top);
    if (const QString address = location.address(); !address.isEmpty())
        column->addWidget(infoLine(QStringLiteral("place"), address));
    // A card shows the bare numbers on one line, such as "111 · 222"; types and extensions appear
    // only in the form. Without phones there is no line.
    QStringList numbers;
    for (const LocationPhone &phone : location.phones)
        numbers.append(phone.phoneNumber);
    if (!numbers.isEmpty())
        column->addWidget(infoLine(QStringLiteral("phone"), numbers.join(QStringLiteral(" · "))));
    // Both coordinates are read without a test of their own, so hasCoords() has to vouch for
    // latitude and longitude together.
    if (location.hasCoords())
        column->addWidget(infoLine(QStringLiteral("my_location"), i18n::tr("loc.coords") + QStringLiteral(": ")
                                                                      + *location.latitude + QStringLiteral(", ")
                                                                      + *location.longitude, 12));
    if (isSet(location.description)) {
        QLabel *description = wrappedLabel(*location.description, 12);
        description->setObjectName(QStringLiteral("locationDescription"));
        column->addWidget(description);
    }
    return frame;
}

QCoro::Task<> LocationsScreen::remove(LocationItem location)
{
    // Gives the dialog the deletion to run once the user confirms; the location's name is the text
    // shown with the question. Only the id is needed for the call itself.
    const app_dialog::Delete remove = [area = area_, id = location.id] { return area->deleteLocation(id); };
    co_await app_dialog::confirmedDelete(this, location.locationName, remove);
}

QCoro::Task<> LocationsScreen::openForm(std::optional<LocationItem> location)
{
    QPointer self(this);
    QPointer<LocationsArea> area(area_);
    // The form keeps this callback and may use it while still open, so it holds a guarded pointer
    // to the area.
    const std::function<void()> partly = [area] {
        if (area)
            area->reload();
    };
    // The builder holds copies of the location and the callback and makes the form under the host
    // it is given.
    const responsive::ContentBuilder build = [location, partly](QWidget *host) -> QWidget * {
        return new LocationForm(location, partly, host);
    };
    responsive::AppModalOptions options;
    options.maxWidth = 600;
    const std::optional<bool> saved = co_await responsive::showAppModal<bool>(this, build, options);
    // A dismissed form gives no value, which counts as not saved, and the list stays as it is. If
    // part of it had been saved, the callback above has already reloaded the list.
    if (self && saved.value_or(false))
        area_->reload();
}

// ---- The form ---------------------------------------------------------------

LocationForm::LocationForm(std::optional<LocationItem> location, std::function<void()> onPartlySaved, QWidget *parent)
    : FormFrame("locationForm", [this] { return send(); }, location.has_value(), parent, HeaderSave::none),
      area_(new LocationArea(location, this)), onPartlySaved_(std::move(onPartlySaved))
{
    saveStep()->setQuietWhenSaved();
    // Has to run before setFrame(): it creates name_, which is passed on there. It also draws the
    // phones, for which area_ is already set.
    QWidget *fields = buildFields(location);
    auto *save = new BusyButton(QStringLiteral("locationSave"), 16);
    save->setLabel(i18n::tr("common.save"));
    setFrame(i18n::tr(location ? "common.edit" : "act.newLocation"), fields, name_, saveFooter(save));
}

QWidget *LocationForm::buildFields(const std::optional<LocationItem> &location)
{
    // A new location is read from an empty item, so the fields below need one form of code for
    // both cases. The reference is valid only inside this method; no callback may keep it.
    const LocationItem empty;
    const LocationItem &l = location ? *location : empty;
    auto *fields = new QWidget;
    auto *column = ui::bareColumn(fields, 12);
    const auto field = [](const char *key, QWidget *input) { return ui::labeled(i18n::tr(key), input); };
    name_ = textInput("locationNameField", l.locationName);
    column->addWidget(ui::labeled(i18n::tr("common.name") + QStringLiteral(" *"), name_));
    // A new location starts as "branch", not with whatever the empty item holds.
    type_ = ui::codeChoice(QStringLiteral("locationType"), i18n::tr("loc.type"), kLocationTypes,
                       location ? l.locationType : QStringLiteral("branch"), QStringLiteral("loc.kind."));
    column->addWidget(field("loc.type", type_));
    line1_ = textInput("locationLine1", l.addressLine1);
    column->addWidget(field("loc.address", line1_));
    line2_ = textInput("locationLine2", l.addressLine2);
    column->addWidget(field("loc.addressLine2", line2_));
    city_ = textInput("locationCity", l.city);
    state_ = textInput("locationState", l.stateProvince);
    column->addWidget(form::sideBySide({field("contacts.city", city_), field("loc.state", state_)}));
    postal_ = textInput("locationPostal", l.postalCode);
    country_ = textInput("locationCountry", l.country);
    column->addWidget(form::sideBySide({field("loc.postal", postal_), field("contacts.country", country_)}));
    lat_ = textInput("locationLat", l.latitude);
    lng_ = textInput("locationLng", l.longitude);
    // This is a hint for on-screen keyboards and does not stop other characters; readyToSave()
    // does the checking.
    for (QLineEdit *coordinate : {lat_, lng_})
        coordinate->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    column->addWidget(form::sideBySide({field("loc.lat", lat_), field("loc.lng", lng_)}));
    description_ = new QPlainTextEdit(l.description.value_or(QString()));
    description_->setObjectName(QStringLiteral("locationDescriptionField"));
    description_->setFixedHeight(60);
    // Tab moves on to the next field instead of writing a tab character into the text.
    description_->setTabChangesFocus(true);
    column->addWidget(field("tasks.description", description_));

    auto *phonesHead = ui::rowIn(column);
    phonesHead->addWidget(plainLabel(i18n::tr("locations.phones"), 14, QFont::DemiBold), 1);
    auto *addPhone = new QPushButton(i18n::tr("loc.addPhone"));
    addPhone->setObjectName(QStringLiteral("locationAddPhone"));
    addPhone->setProperty("variant", QStringLiteral("text"));
    addPhone->setIcon(icons::icon(QStringLiteral("add"), &T::accent));
    connect(addPhone, &QPushButton::clicked, this, [this] { utils::detached(this->addPhone(), "location phone"); });
    phonesHead->addWidget(addPhone);
    auto *phones = new QWidget;
    phonesBox_ = ui::bareColumn(phones);
    column->addWidget(phones);
    // Draws the phones the area already has; phonesBox_ must be set by now.
    showPhones();

    primary_ = new QCheckBox(i18n::tr("locations.primary"));
    primary_->setObjectName(QStringLiteral("locationPrimaryField"));
    primary_->setChecked(l.isPrimary);
    column->addWidget(primary_);
    active_ = new QCheckBox(i18n::tr("prod.active"));
    active_->setObjectName(QStringLiteral("locationActiveField"));
    // A new location starts out active, again without regard to the empty item.
    active_->setChecked(location ? l.isActive : true);
    column->addWidget(active_);
    return fields;
}

// Rebuilds the rows from the area's phones. The area is the one place where they are kept, so
// addPhone() and the remove buttons change it first and then call this.
void LocationForm::showPhones()
{
    while (QLayoutItem *item = phonesBox_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<LocationPhone> phones = area_->phones();
    for (qsizetype i = 0; i < phones.size(); ++i) {
        const LocationPhone &phone = phones.at(i);
        auto *line = new QWidget;
        line->setObjectName(QStringLiteral("locationPhone"));
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 4, 0, 4);
        row->addWidget(iconLabel(QStringLiteral("phone"), T::muted, 18));
        auto *texts = ui::columnIn(row, 0, 1);
        texts->addWidget(plainLabel(phone.phoneNumber, 13));
        const QString extension = phone.extension.value_or(QString());
        // Shows the type and, if there is one, the extension: a mobile number with extension 12
        // reads as the translated type followed by " · ext 12". An unset extension and an empty
        // one look the same.
        texts->addWidget(mutedLabel(i18n::codeLabel(QStringLiteral("loc.phone."), phone.phoneType) + (extension.isEmpty() ? QString() : QStringLiteral(" · ext ") + extension), 11));
        QToolButton *remove = ui::iconButton(QStringLiteral("phoneRemove"), QStringLiteral("close"),
                                             i18n::tr("common.delete"), &T::muted);
        // The rows' buttons look alike, so the number is added for screen readers.
        remove->setAccessibleName(i18n::tr("common.delete") + QStringLiteral(": ") + phone.phoneNumber);
        connect(remove, &QToolButton::clicked, this, [this, i] {
            // The list of phones is left unchanged while the form is busy saving.
            if (isBusy())
                return;
            // The row's position is its only key and holds just for this drawing. After removing 0
            // of three phones, the former 1 is 0, so the rows have to be rebuilt at once with new
            // positions.
            area_->removePhone(i);
            showPhones();
        });
        row->addWidget(remove);
        phonesBox_->addWidget(line);
    }
}

QCoro::Task<> LocationForm::addPhone()
{
    QPointer self(this);
    responsive::AppModalOptions options;
    options.maxWidth = 380;
    const responsive::ContentBuilder build = [](QWidget *host) -> QWidget * { return new PhoneDialog(host); };
    const std::optional<QVariant> value = co_await responsive::showAppModal<QVariant>(this, build, options);
    // Covers a closed form, a dismissed dialog and a dialog that ended without a value.
    if (!self || !value || !value->isValid())
        co_return;
    // The order is set by PhoneDialog's add button: type, number, extension. An entry that is not
    // there reads as empty text.
    const QVariantList fields = value->toList();
    const QString number = fields.value(1).toString().trimmed();
    // A number of nothing but spaces is dropped without a message; the dialog has already closed
    // by then.
    if (number.isEmpty())
        co_return;
    LocationPhone phone;
    phone.phoneType = fields.value(0).toString();
    phone.phoneNumber = number;
    // No extension is stored as empty text rather than left unset; showPhones() treats both alike.
    phone.extension = fields.value(2).toString().trimmed();
    area_->addPhone(phone);
    showPhones();
}

// The name must hold more than spaces. Each coordinate may be empty but otherwise has to be a
// number: "" passes, "abc" is reported at its field.
bool LocationForm::readyToSave()
{
    form::FieldChecks checks;
    checks.add(name_, [this]() -> std::optional<QString> {
        if (name_->text().trimmed().isEmpty())
            return i18n::tr("common.required");
        return std::nullopt;
    });
    for (QLineEdit *coordinate : {lat_, lng_}) {
        // The pointer is captured by value, since the loop variable is gone when the checks run.
        checks.add(coordinate, [coordinate]() -> std::optional<QString> {
            if (!coordinate->text().trimmed().isEmpty() && !parseDecimal(coordinate->text()))
                return i18n::tr("validate.number");
            return std::nullopt;
        });
    }
    return checks.run();
}

// Collects the fields as they stand, texts untrimmed. The phones are not part of it: they are
// already in area_, which does the saving.
LocationInput LocationForm::input() const
{
    // parseDecimal() gives no value for text it cannot read, so a mistyped coordinate would simply
    // be missing here; readyToSave() is what reports it.
    return LocationInput{
        .locationName = name_->text(),
        .locationType = type_->currentData().toString(),
        .addressLine1 = line1_->text(),
        .addressLine2 = line2_->text(),
        .city = city_->text(),
        .stateProvince = state_->text(),
        .postalCode = postal_->text(),
        .country = country_->text(),
        .latitude = parseDecimal(lat_->text()),
        .longitude = parseDecimal(lng_->text()),
        .description = description_->toPlainText(),
        .isPrimary = primary_->isChecked(),
        .isActive = active_->isChecked(),
    };
}

QCoro::Task<std::optional<QString>> LocationForm::send()
{
    QPointer self(this);
    // The fields are read before the wait, so typing during the save does not change what is sent.
    // An empty result means it was saved.
    std::optional<QString> failure = co_await area_->save(input());
    // What went through shows on the page at once; a retry sends the rest.
    if (self && failure && area_->partlySaved() && onPartlySaved_)
        onPartlySaved_();
    // The failure is a local value and can be returned even if the form is gone.
    co_return failure;
}

// ---- The phone dialog -------------------------------------------------------

PhoneDialog::PhoneDialog(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("phoneDialog"));
    const QString title = i18n::tr("loc.addPhone");
    setRouteTitle(this, title);
    auto *column = ui::paddedColumn(this, {20, 18, 20, 14}, 10);
    column->addWidget(plainLabel(title, 16, QFont::Bold));
    type_ = ui::codeChoice(QStringLiteral("phoneType"), i18n::tr("loc.type"), kPhoneTypes, QStringLiteral("main"), QStringLiteral("loc.phone."));
    column->addWidget(ui::labeled(i18n::tr("loc.type"), type_));
    number_ = new QLineEdit;
    number_->setObjectName(QStringLiteral("phoneNumber"));
    // As with the coordinates, a keyboard hint and not a check.
    number_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    column->addWidget(ui::labeled(i18n::tr("locations.phones"), number_));
    extension_ = new QLineEdit;
    extension_->setObjectName(QStringLiteral("phoneExtension"));
    column->addWidget(ui::labeled(i18n::tr("loc.extension"), extension_));
    auto *add = new QPushButton(i18n::tr("common.add"));
    add->setObjectName(QStringLiteral("phoneAdd"));
    connect(add, &QPushButton::clicked, this, [this] {
        // Closes the dialog with its values in the order that LocationForm::addPhone() reads by
        // position; change both together. The type goes as its code, not its label, and the texts
        // go as typed, since addPhone() trims them and drops an empty number.
        responsive::closeRoute(this, QVariantList{type_->currentData(), number_->text(), extension_->text()});
    });
    column->addLayout(dialogButtons(this, "phoneCancel", add));
}
