#include "screens/warehouses/locations_screen.h"

#include "api/api_exception.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "screens/warehouses/warehouse_screens.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/busy_button.h"
#include "ui/icons.h"
#include "ui/modal_route.h"
#include "ui/plain_label.h"
#include "ui/plain_tooltip.h"
#include "ui/progress_spinner.h"
#include "ui/responsive.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/form/field_problems.h"
#include "widgets/form/form_frame.h"
#include "widgets/pill.h"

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
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace models;
using namespace warehouse_screens;

namespace {

const QString kLocationsPath = QStringLiteral("/locations");
const QStringList kLocationTypes{QStringLiteral("headquarters"), QStringLiteral("branch"), QStringLiteral("warehouse"),
                                 QStringLiteral("store"),        QStringLiteral("office"), QStringLiteral("other")};
const QStringList kPhoneTypes{QStringLiteral("main"),   QStringLiteral("sales"),    QStringLiteral("support"),
                              QStringLiteral("fax"),    QStringLiteral("mobile"),   QStringLiteral("whatsapp"),
                              QStringLiteral("other")};

QString locationPath(qint64 id) { return kLocationsPath + u'/' + QString::number(id); }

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
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(iconLabel(icon, T::muted, 16), 0, Qt::AlignTop);
    QLabel *label = wrappedLabel(text, pixels);
    label->setObjectName(QStringLiteral("locationInfo"));
    row->addWidget(label, 1);
    return line;
}

} // namespace

LocationsScreen::LocationsScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("locationsScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 12);
    column->setSpacing(12);

    auto *bar = new QHBoxLayout;
    bar->addWidget(plainLabel(i18n::tr("nav.locations"), 20, QFont::Bold), 1);
    add_ = new QPushButton(i18n::tr("act.newLocation"));
    add_->setObjectName(QStringLiteral("locationAdd"));
    add_->setIcon(icons::icon(QStringLiteral("add_business"), QColor(Qt::white)));
    connect(add_, &QPushButton::clicked, this, [this] { utils::detached(openForm(std::nullopt), "location form"); });
    bar->addWidget(add_);
    auto *refresh = new QToolButton;
    refresh->setObjectName(QStringLiteral("locationsRefresh"));
    refresh->setIcon(icons::icon(QStringLiteral("refresh"), &T::muted));
    refresh->setAccessibleName(i18n::tr("common.refresh"));
    refresh->setToolTip(ui::plainToolTip(i18n::tr("common.refresh")));
    refresh->setAutoRaise(true);
    connect(refresh, &QToolButton::clicked, this, [this] { utils::detached(load(), "locations"); });
    bar->addWidget(refresh);
    column->addLayout(bar);

    body_ = new QStackedWidget;
    body_->addWidget(new ProgressSpinner);
    auto *failed = new QWidget;
    auto *failedColumn = new QVBoxLayout(failed);
    failedColumn->addStretch(1);
    errorText_ = mutedLabel(QString(), 14);
    errorText_->setObjectName(QStringLiteral("locationsError"));
    errorText_->setAlignment(Qt::AlignCenter);
    errorText_->setWordWrap(true);
    failedColumn->addWidget(errorText_);
    failedColumn->addSpacing(8);
    auto *retry = new QPushButton(i18n::tr("common.retry"));
    retry->setObjectName(QStringLiteral("locationsRetry"));
    connect(retry, &QPushButton::clicked, this, [this] { utils::detached(load(), "locations"); });
    failedColumn->addWidget(retry, 0, Qt::AlignHCenter);
    failedColumn->addStretch(1);
    body_->addWidget(failed);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *host = new QWidget;
    cards_ = new QVBoxLayout(host);
    cards_->setContentsMargins(12, 12, 12, 12);
    cards_->setSpacing(10);
    scroll->setWidget(host);
    body_->addWidget(scroll);
    column->addWidget(body_, 1);

    if (AppState *state = AppState::instance())
        connect(state, &AppState::changed, this, &LocationsScreen::updatePermissions);
    updatePermissions();
    utils::detached(load(), "locations");
}

void LocationsScreen::updatePermissions()
{
    add_->setVisible(AppState::userCan(QStringLiteral("locations.create")));
    if (!loading_)
        showState();
}

void LocationsScreen::reloadLater() { utils::detached(load(), "locations"); }

QCoro::Task<> LocationsScreen::load()
{
    QPointer self(this);
    loading_ = true;
    error_.reset();
    showState();
    QList<LocationItem> items;
    std::optional<QString> failure;
    try {
        const Json reply = co_await ApiClient::instance().get(kLocationsPath);
        for (const Json &row : member(reply, "data"))
            items.append(LocationItem::fromJson(row));
    } catch (const ApiException &e) {
        failure = e.error;
    } catch (const FormatError &e) {
        failure = api::failureText(e);
    }
    if (!self)
        co_return;
    loading_ = false;
    error_ = failure;
    if (!failure)
        items_ = items;
    showState();
}

void LocationsScreen::showState()
{
    if (loading_) {
        body_->setCurrentIndex(0);
        return;
    }
    if (error_) {
        errorText_->setText(*error_);
        body_->setCurrentIndex(1);
        return;
    }
    while (QLayoutItem *item = cards_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (items_.isEmpty()) {
        cards_->addSpacing(120);
        QLabel *none = mutedLabel(i18n::tr("locations.none"), 14);
        none->setObjectName(QStringLiteral("locationsNone"));
        none->setAlignment(Qt::AlignCenter);
        cards_->addWidget(none);
    }
    for (const LocationItem &location : items_)
        cards_->addWidget(card(location));
    cards_->addStretch(1);
    body_->setCurrentIndex(2);
}

QMenu *LocationsScreen::cardMenu(const LocationItem &location)
{
    const bool mayEdit = AppState::userCan(QStringLiteral("locations.edit"));
    const bool mayDelete = AppState::userCan(QStringLiteral("locations.delete"));
    if (!mayEdit && !mayDelete)
        return nullptr;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("locationMenu"));
    menu->setAccessibleName(i18n::tr("common.actions"));
    if (mayEdit) {
        QAction *edit = menu->addAction(i18n::tr("common.edit"));
        edit->setObjectName(QStringLiteral("edit"));
        connect(edit, &QAction::triggered, this, [this, location] { utils::detached(openForm(location), "location form"); });
    }
    if (mayDelete) {
        QAction *remove = menu->addAction(i18n::tr("common.delete"));
        remove->setObjectName(QStringLiteral("delete"));
        connect(remove, &QAction::triggered, this, [this, location] { utils::detached(this->remove(location), "location delete"); });
    }
    return menu;
}

QWidget *LocationsScreen::card(const LocationItem &location)
{
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("locationCard_%1").arg(location.id));
    frame->setProperty("kind", QStringLiteral("card"));
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(6);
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
    if (AppState::userCan(QStringLiteral("locations.edit")) || AppState::userCan(QStringLiteral("locations.delete")))
        top->addWidget(menuButton(QStringLiteral("locationMenuButton"), [this, location] { return cardMenu(location); }));
    column->addLayout(top);
    if (const QString address = location.address(); !address.isEmpty())
        column->addWidget(infoLine(QStringLiteral("place"), address));
    QStringList numbers;
    for (const LocationPhone &phone : location.phones)
        numbers.append(phone.phoneNumber);
    if (!numbers.isEmpty())
        column->addWidget(infoLine(QStringLiteral("phone"), numbers.join(QStringLiteral(" · "))));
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
    QPointer self(this);
    const bool deleted = co_await app_dialog::confirmedDelete(this, location.locationName, locationPath(location.id));
    if (deleted && self)
        reloadLater();
}

QCoro::Task<> LocationsScreen::openForm(std::optional<LocationItem> location)
{
    QPointer self(this);
    QPointer<LocationsScreen> screen(this);
    const std::function<void()> partly = [screen] {
        if (screen)
            screen->reloadLater();
    };
    const responsive::ContentBuilder build = [location, partly](QWidget *host) -> QWidget * {
        return new LocationForm(location, partly, host);
    };
    responsive::AppModalOptions options;
    options.maxWidth = 600;
    const std::optional<bool> saved = co_await responsive::showAppModal<bool>(this, build, options);
    if (self && saved.value_or(false))
        reloadLater();
}

// ---- The form ---------------------------------------------------------------

LocationForm::LocationForm(std::optional<LocationItem> location, std::function<void()> onPartlySaved, QWidget *parent)
    : QWidget(parent), location_(std::move(location)), onPartlySaved_(std::move(onPartlySaved))
{
    setObjectName(QStringLiteral("locationForm"));
    if (location_) {
        for (const LocationPhone &phone : location_->phones)
            phones_.append({phone, false});
    }
    const QString title = i18n::tr(location_ ? "common.edit" : "act.newLocation");
    setRouteTitle(this, title);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(plainLabel(title, 17, QFont::DemiBold));
    column->addWidget(buildFields());
    save_ = new BusyButton(QStringLiteral("locationSave"), 16);
    save_->setLabel(i18n::tr("common.save"));
    setRoutePrimary(save_);
    connect(save_, &QPushButton::clicked, this, [this] { utils::detached(save(), "location save"); });
    column->addWidget(save_);
    form::focusOnFirstShow(this, name_);
}

QWidget *LocationForm::buildFields()
{
    const LocationItem empty;
    const LocationItem &l = location_ ? *location_ : empty;
    auto *fields = new QWidget;
    auto *column = new QVBoxLayout(fields);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    const auto field = [](const char *key, QWidget *input) { return ui::labeled(i18n::tr(key), input); };
    name_ = textInput("locationNameField", l.locationName);
    column->addWidget(ui::labeled(i18n::tr("common.name") + QStringLiteral(" *"), name_));
    type_ = codeChoice("locationType", i18n::tr("loc.type"), kLocationTypes,
                       location_ ? l.locationType : QStringLiteral("branch"));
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
    for (QLineEdit *coordinate : {lat_, lng_})
        coordinate->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    column->addWidget(form::sideBySide({field("loc.lat", lat_), field("loc.lng", lng_)}));
    description_ = new QPlainTextEdit(l.description.value_or(QString()));
    description_->setObjectName(QStringLiteral("locationDescriptionField"));
    description_->setFixedHeight(60);
    description_->setTabChangesFocus(true);
    column->addWidget(field("tasks.description", description_));

    auto *phonesHead = new QHBoxLayout;
    phonesHead->addWidget(plainLabel(i18n::tr("locations.phones"), 14, QFont::DemiBold), 1);
    auto *addPhone = new QPushButton(i18n::tr("loc.addPhone"));
    addPhone->setObjectName(QStringLiteral("locationAddPhone"));
    addPhone->setProperty("variant", QStringLiteral("text"));
    addPhone->setIcon(icons::icon(QStringLiteral("add"), &T::accent));
    connect(addPhone, &QPushButton::clicked, this, [this] { utils::detached(this->addPhone(), "location phone"); });
    phonesHead->addWidget(addPhone);
    column->addLayout(phonesHead);
    auto *phones = new QWidget;
    phonesBox_ = new QVBoxLayout(phones);
    phonesBox_->setContentsMargins(0, 0, 0, 0);
    phonesBox_->setSpacing(0);
    column->addWidget(phones);
    showPhones();

    primary_ = new QCheckBox(i18n::tr("locations.primary"));
    primary_->setObjectName(QStringLiteral("locationPrimaryField"));
    primary_->setChecked(l.isPrimary);
    column->addWidget(primary_);
    active_ = new QCheckBox(i18n::tr("prod.active"));
    active_->setObjectName(QStringLiteral("locationActiveField"));
    active_->setChecked(location_ ? l.isActive : true);
    column->addWidget(active_);
    return fields;
}

void LocationForm::showPhones()
{
    while (QLayoutItem *item = phonesBox_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (qsizetype i = 0; i < phones_.size(); ++i) {
        const LocationPhone &phone = phones_.at(i).phone;
        auto *line = new QWidget;
        line->setObjectName(QStringLiteral("locationPhone"));
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 4, 0, 4);
        row->addWidget(iconLabel(QStringLiteral("phone"), T::muted, 18));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(plainLabel(phone.phoneNumber, 13));
        const QString extension = phone.extension.value_or(QString());
        texts->addWidget(mutedLabel(phone.phoneType + (extension.isEmpty() ? QString() : QStringLiteral(" · ext ") + extension), 11));
        row->addLayout(texts, 1);
        auto *remove = new QToolButton;
        remove->setObjectName(QStringLiteral("phoneRemove"));
        remove->setIcon(icons::icon(QStringLiteral("close"), &T::muted));
        remove->setAutoRaise(true);
        remove->setAccessibleName(i18n::tr("common.delete") + QStringLiteral(": ") + phone.phoneNumber);
        remove->setToolTip(ui::plainToolTip(i18n::tr("common.delete")));
        connect(remove, &QToolButton::clicked, this, [this, i] {
            if (busy_)
                return;
            phones_.removeAt(i);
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
    if (!self || !value || !value->isValid())
        co_return;
    const QVariantList fields = value->toList();
    const QString number = fields.value(1).toString().trimmed();
    if (number.isEmpty())
        co_return;
    LocationPhone phone;
    phone.phoneType = fields.value(0).toString();
    phone.phoneNumber = number;
    phone.extension = fields.value(2).toString().trimmed();
    phone.isPrimary = phones_.isEmpty();
    phones_.append({phone, false});
    showPhones();
}

bool LocationForm::check()
{
    form::FieldChecks checks;
    checks.add(name_, [this]() -> std::optional<QString> {
        if (name_->text().trimmed().isEmpty())
            return i18n::tr("common.required");
        return std::nullopt;
    });
    for (QLineEdit *coordinate : {lat_, lng_}) {
        checks.add(coordinate, [coordinate]() -> std::optional<QString> {
            if (!coordinate->text().trimmed().isEmpty() && !parseDecimal(coordinate->text()))
                return i18n::tr("validate.number");
            return std::nullopt;
        });
    }
    return checks.run();
}

Json LocationForm::body() const
{
    Json body = Json::object();
    body["location_name"] = name_->text().trimmed();
    body["location_type"] = type_->currentData().toString();
    body["address_line1"] = line1_->text().trimmed();
    body["address_line2"] = line2_->text().trimmed();
    body["city"] = city_->text().trimmed();
    body["state_province"] = state_->text().trimmed();
    body["postal_code"] = postal_->text().trimmed();
    body["country"] = country_->text().trimmed();
    // A cleared coordinate of a stored location is sent as null, so it goes.
    if (const std::optional<double> lat = parseDecimal(lat_->text()); lat || location_)
        body["latitude"] = orNull(lat);
    if (const std::optional<double> lng = parseDecimal(lng_->text()); lng || location_)
        body["longitude"] = orNull(lng);
    body["description"] = description_->toPlainText().trimmed();
    body["is_primary"] = primary_->isChecked();
    body["is_active"] = active_->isChecked();
    return body;
}

void LocationForm::setBusy(bool busy)
{
    busy_ = busy;
    save_->setBusy(busy);
}

QCoro::Task<> LocationForm::save()
{
    if (busy_ || !check())
        co_return;
    QPointer self(this);
    setBusy(true);
    std::optional<QString> failure;
    try {
        co_await sendSteps();
    } catch (const ApiException &e) {
        failure = e.error;
    }
    if (!self)
        co_return;
    setBusy(false);
    if (!failure) {
        responsive::closeRoute(this, true);
        co_return;
    }
    // What went through shows on the page at once; a retry sends the rest.
    bool someDone = putDone_.has_value() || !removedDone_.isEmpty();
    for (const WorkingPhone &phone : phones_)
        someDone = someDone || phone.sent;
    if (someDone && onPartlySaved_)
        onPartlySaved_();
    SnackBar::enqueue(this, *failure);
}

QCoro::Task<> LocationForm::sendSteps()
{
    QPointer self(this);
    const Json fields = body();
    if (!location_) {
        Json create = fields;
        Json phones = Json::array();
        for (const WorkingPhone &phone : phones_)
            phones.push_back(phone.phone.toJson());
        create["phones"] = phones;
        co_await ApiClient::instance().post(kLocationsPath, create);
        co_return;
    }
    const QString path = locationPath(location_->id);
    if (putDone_ != fields) {
        co_await ApiClient::instance().put(path, fields);
        if (!self)
            co_return;
        putDone_ = fields;
    }
    for (const LocationPhone &old : location_->phones) {
        if (!old.id || removedDone_.contains(*old.id))
            continue;
        bool kept = false;
        for (const WorkingPhone &phone : phones_)
            kept = kept || phone.phone.id == old.id;
        if (kept)
            continue;
        co_await ApiClient::instance().del(path + QStringLiteral("/phones/") + QString::number(*old.id));
        if (!self)
            co_return;
        removedDone_.insert(*old.id);
    }
    for (qsizetype i = 0; i < phones_.size(); ++i) {
        if (phones_.at(i).phone.id || phones_.at(i).sent)
            continue;
        const Json phone = phones_.at(i).phone.toJson();
        co_await ApiClient::instance().post(path + QStringLiteral("/phones"), phone);
        if (!self)
            co_return;
        phones_[i].sent = true;
    }
}

// ---- The phone dialog -------------------------------------------------------

PhoneDialog::PhoneDialog(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("phoneDialog"));
    const QString title = i18n::tr("loc.addPhone");
    setRouteTitle(this, title);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 14);
    column->setSpacing(10);
    column->addWidget(plainLabel(title, 16, QFont::Bold));
    type_ = codeChoice("phoneType", i18n::tr("loc.type"), kPhoneTypes, QStringLiteral("main"));
    column->addWidget(ui::labeled(i18n::tr("loc.type"), type_));
    number_ = new QLineEdit;
    number_->setObjectName(QStringLiteral("phoneNumber"));
    number_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    column->addWidget(ui::labeled(i18n::tr("locations.phones"), number_));
    extension_ = new QLineEdit;
    extension_->setObjectName(QStringLiteral("phoneExtension"));
    column->addWidget(ui::labeled(i18n::tr("loc.extension"), extension_));
    auto *add = new QPushButton(i18n::tr("common.add"));
    add->setObjectName(QStringLiteral("phoneAdd"));
    connect(add, &QPushButton::clicked, this, [this] {
        responsive::closeRoute(this, QVariantList{type_->currentData(), number_->text(), extension_->text()});
    });
    column->addLayout(dialogButtons(this, "phoneCancel", add));
}
