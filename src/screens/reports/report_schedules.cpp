#include "screens/reports/report_schedules.h"

#include "api/api_client.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/clear_layout.h"
#include "ui/close_button.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/plain_tooltip.h"
#include "ui/progress_spinner.h"
#include "ui/scroll_body.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/dialog_shell.h"
#include "widgets/entity_list.h"
#include "widgets/pill.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QStringList kFrequencies = {QStringLiteral("daily"), QStringLiteral("weekly"), QStringLiteral("monthly")};

QList<Json> objectsOfData(const Json &reply)
{
    QList<Json> objects;
    const Json &data = models::member(reply, "data");
    if (data.is_array()) {
        for (const Json &item : data) {
            if (item.is_object())
                objects.append(item);
        }
    }
    return objects;
}

QList<Json> bootstrapUsers()
{
    QList<Json> users;
    for (const User &user : AppState::companyUsers()) {
        Json row = Json::object();
        row["id"] = user.id;
        row["first_name"] = user.firstName;
        row["last_name"] = user.lastName;
        row["email"] = user.email;
        users.append(row);
    }
    return users;
}

QString hourText(qint64 hour, bool padded)
{
    return (padded ? QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0')) : QString::number(hour))
           + QStringLiteral(":00");
}

QComboBox *choiceBox(const QString &objectName, const QList<std::pair<QString, QVariant>> &choices,
                     const QVariant &current)
{
    auto *box = new QComboBox;
    box->setObjectName(objectName);
    for (const auto &[label, value] : choices)
        box->addItem(label, value);
    box->setCurrentIndex(std::max(0, box->findData(current)));
    return box;
}

} // namespace

ReportSchedulesSheet::ReportSchedulesSheet(qint64 reportId, QWidget *parent) : QWidget(parent), reportId_(reportId)
{
    setObjectName(QStringLiteral("reportSchedules"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(18, 14, 18, 16);
    column->setSpacing(0);
    auto *head = new QHBoxLayout;
    head->addWidget(plainLabel(i18n::tr("a2.schedules"), 16, QFont::Bold), 1);
    head->addWidget(routeCloseButton(QStringLiteral("schedClose"), 19, this));
    column->addLayout(head);
    column->addSpacing(8);
    listArea_ = new QVBoxLayout;
    listArea_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(listArea_);
    column->addSpacing(10);
    column->addWidget(makeDivider());
    column->addSpacing(11);
    buildForm(column);
    showSchedules();
    utils::detached(load(), "report schedules");
}

void ReportSchedulesSheet::buildForm(QVBoxLayout *column)
{
    QList<std::pair<QString, QVariant>> frequencies;
    for (const QString &f : kFrequencies)
        frequencies.append({i18n::tr(QStringLiteral("a2.freq.") + f), f});
    frequencyBox_ = choiceBox(QStringLiteral("schedFrequency"), frequencies, frequency_);
    QList<std::pair<QString, QVariant>> hours;
    for (int h = 0; h < 24; ++h)
        hours.append({hourText(h, true), h});
    hourBox_ = choiceBox(QStringLiteral("schedHour"), hours, hourOfDay_);
    auto *pair = new QHBoxLayout;
    pair->setSpacing(8);
    pair->addWidget(ui::labeled(i18n::tr("a2.frequency"), frequencyBox_), 1);
    pair->addWidget(ui::labeled(i18n::tr("a2.hourOfDay"), hourBox_), 1);
    column->addLayout(pair);
    connect(frequencyBox_, &QComboBox::currentIndexChanged, this, [this] {
        frequency_ = frequencyBox_->currentData().toString();
        if (frequency_.isEmpty())
            frequency_ = QStringLiteral("daily");
        showDayFields();
    });
    connect(hourBox_, &QComboBox::currentIndexChanged, this, [this] { hourOfDay_ = hourBox_->currentData().toInt(); });

    QList<std::pair<QString, QVariant>> weekdays;
    for (int d = 0; d < 7; ++d)
        weekdays.append({i18n::tr(QStringLiteral("a2.wd.") + QString::number(d)), d});
    QComboBox *weekday = choiceBox(QStringLiteral("schedWeekday"), weekdays, dayOfWeek_);
    connect(weekday, &QComboBox::currentIndexChanged, this, [this, weekday] {
        dayOfWeek_ = weekday->currentData().toInt();
    });
    QList<std::pair<QString, QVariant>> monthDays;
    for (int d = 1; d <= 28; ++d)
        monthDays.append({QString::number(d), d});
    QComboBox *monthDay = choiceBox(QStringLiteral("schedMonthDay"), monthDays, dayOfMonth_);
    connect(monthDay, &QComboBox::currentIndexChanged, this, [this, monthDay] {
        dayOfMonth_ = monthDay->currentData().toInt();
    });
    weekdayField_ = ui::labeled(i18n::tr("a2.dayOfWeek"), weekday);
    monthDayField_ = ui::labeled(i18n::tr("a2.dayOfMonth"), monthDay);
    weekdayField_->setContentsMargins(0, 10, 0, 0);
    monthDayField_->setContentsMargins(0, 10, 0, 0);
    column->addWidget(weekdayField_);
    column->addWidget(monthDayField_);
    showDayFields();

    column->addSpacing(10);
    column->addWidget(mutedLabel(i18n::tr("a2.recipients"), 12.5));
    column->addSpacing(4);
    auto *users = new QWidget;
    userList_ = new QVBoxLayout(users);
    userList_->setContentsMargins(0, 0, 0, 0);
    userList_->setSpacing(2);
    auto *scroll = new ScrollBody(users);
    scroll->setObjectName(QStringLiteral("schedRecipients"));
    scroll->setMaximumHeight(170);
    column->addWidget(scroll);

    column->addSpacing(10);
    add_ = new QPushButton(icons::icon(QStringLiteral("add"), QColor(Qt::white)), i18n::tr("a2.addSchedule"));
    add_->setObjectName(QStringLiteral("schedAdd"));
    add_->setIconSize(QSize(17, 17));
    add_->setAutoDefault(false);
    add_->setAccessibleName(add_->text());
    connect(add_, &QPushButton::clicked, this, [this] { utils::detached(create(), "add report schedule"); });
    column->addWidget(add_);
}

void ReportSchedulesSheet::showDayFields()
{
    weekdayField_->setVisible(frequency_ == u"weekly");
    monthDayField_->setVisible(frequency_ == u"monthly");
}

QList<qint64> ReportSchedulesSheet::recipientIds(const Json &schedule)
{
    Json value = models::member(schedule, "recipient_user_ids");
    if (value.is_string()) {
        const QString text = QString::fromStdString(value.get<std::string>()).trimmed();
        value = text.isEmpty() ? Json() : json::parse(text.toUtf8());
    }
    QList<qint64> ids;
    if (!value.is_array())
        return ids;
    for (const Json &element : value)
        ids.append(models::asInt(element, 0));
    return ids;
}

QString ReportSchedulesSheet::summary(const Json &schedule)
{
    const QString frequency = models::asString(models::member(schedule, "frequency"), QStringLiteral("daily"));
    QStringList parts{i18n::tr(QStringLiteral("a2.freq.") + frequency)};
    if (frequency == u"weekly")
        parts.append(i18n::tr(QStringLiteral("a2.wd.") + QString::number(models::asInt(models::member(schedule, "day_of_week")))));
    else if (frequency == u"monthly")
        parts.append(QString::number(models::asInt(models::member(schedule, "day_of_month"), 1)));
    parts.append(hourText(models::asInt(models::member(schedule, "hour_of_day")), false));
    return parts.join(QStringLiteral(" · "));
}

Json ReportSchedulesSheet::createBody(const QString &frequency, int hour, int dayOfWeek, int dayOfMonth,
                                      const QList<qint64> &recipients)
{
    Json body = Json::object();
    body["frequency"] = frequency;
    body["hour_of_day"] = hour;
    body["day_of_week"] = frequency == u"weekly" ? Json(dayOfWeek) : Json();
    body["day_of_month"] = frequency == u"monthly" ? Json(dayOfMonth) : Json();
    Json ids = Json::array();
    for (const qint64 id : recipients)
        ids.push_back(id);
    body["recipient_user_ids"] = ids;
    return body;
}

QString ReportSchedulesSheet::userName(qint64 id) const
{
    const QString fallback = QStringLiteral("#") + QString::number(id);
    for (const Json &user : users_) {
        if (models::asInt(models::member(user, "id")) != id)
            continue;
        const QString name = entity_list::fullName(user, "first_name", "last_name", QString());
        return name.isEmpty() ? models::asString(models::member(user, "email"), fallback) : name;
    }
    return fallback;
}

void ReportSchedulesSheet::showSchedules()
{
    ui::clearLayout(listArea_);
    if (!schedules_ && loadError_) {
        auto *box = new QWidget;
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(0, 8, 0, 8);
        QLabel *error = wrappedLabel(*loadError_, 12.5);
        error->setObjectName(QStringLiteral("schedLoadError"));
        error->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(palette::red)));
        column->addWidget(error);
        auto *retry = new QPushButton(i18n::tr("common.retry"));
        retry->setObjectName(QStringLiteral("schedRetry"));
        retry->setAccessibleName(retry->text());
        retry->setAutoDefault(false);
        connect(retry, &QPushButton::clicked, this, [this] {
            loadError_.reset();
            showSchedules();
            utils::detached(load(), "report schedules");
        });
        column->addWidget(retry, 0, Qt::AlignLeft);
        listArea_->addWidget(box);
    } else if (!schedules_) {
        auto *spinner = new ProgressSpinner(28);
        spinner->setObjectName(QStringLiteral("schedLoading"));
        spinner->setContentsMargins(20, 20, 20, 20);
        listArea_->addWidget(spinner, 0, Qt::AlignCenter);
    } else if (schedules_->isEmpty()) {
        QLabel *none = mutedLabel(i18n::tr("a2.noSchedules"), 12.5);
        none->setObjectName(QStringLiteral("schedNone"));
        none->setWordWrap(true);
        none->setContentsMargins(0, 8, 0, 8);
        listArea_->addWidget(none);
    } else {
        auto *cards = new QWidget;
        auto *column = new QVBoxLayout(cards);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        for (const Json &schedule : *schedules_)
            column->addWidget(scheduleTile(schedule));
        auto *scroll = new ScrollBody(cards);
        scroll->setObjectName(QStringLiteral("schedList"));
        scroll->setMaximumHeight(220);
        listArea_->addWidget(scroll);
    }
}

QWidget *ReportSchedulesSheet::scheduleTile(const Json &schedule)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("scheduleCard"));
    card->setStyleSheet(QStringLiteral("#scheduleCard { background: %1; border: 1px solid %2; border-radius: 10px; }")
                            .arg(theme::css(T::field), theme::css(T::border)));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 9, 12, 9);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    auto *first = new QHBoxLayout;
    first->setSpacing(8);
    QLabel *summaryText = plainLabel(summary(schedule), 13, QFont::DemiBold);
    summaryText->setObjectName(QStringLiteral("scheduleSummary"));
    first->addWidget(summaryText);
    const bool active = models::asBool(models::member(schedule, "is_active"));
    first->addWidget(new Pill(i18n::tr(active ? "a2.active" : "a2.inactive"), active ? palette::green : palette::grey, true));
    first->addStretch(1);
    texts->addLayout(first);
    if (const std::optional<QDateTime> next = models::asDate(models::member(schedule, "next_run_at"))) {
        QLabel *nextText = mutedLabel(i18n::tr("a2.next") + QStringLiteral(": ") + i18n::fmtShortDateTime(next->toLocalTime()), 11.5);
        nextText->setObjectName(QStringLiteral("scheduleNext"));
        texts->addWidget(nextText);
    }
    const QList<qint64> ids = recipientIds(schedule);
    QLabel *recipients = nullptr;
    if (ids.isEmpty()) {
        recipients = wrappedLabel(i18n::tr("a2.noRecipients"), 11.5);
        recipients->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(palette::red)));
    } else {
        QStringList names;
        for (const qint64 id : ids)
            names.append(userName(id));
        recipients = mutedLabel(i18n::tr("a2.recipientsGet") + u' ' + names.join(QStringLiteral(", ")), 11.5);
        recipients->setWordWrap(true);
    }
    recipients->setObjectName(QStringLiteral("scheduleRecipients"));
    texts->addWidget(recipients);
    row->addLayout(texts, 1);

    auto *remove = new QToolButton;
    remove->setObjectName(QStringLiteral("scheduleDelete"));
    remove->setIcon(icons::icon(QStringLiteral("delete_outline"), palette::red));
    remove->setIconSize(QSize(18, 18));
    const QString label = i18n::tr("common.delete");
    remove->setAccessibleName(label);
    remove->setToolTip(ui::plainToolTip(label));
    const qint64 id = models::asInt(models::member(schedule, "id"));
    connect(remove, &QToolButton::clicked, this, [this, id] { utils::detached(this->remove(id), "delete report schedule"); });
    row->addWidget(remove, 0, Qt::AlignTop);
    return card;
}

void ReportSchedulesSheet::showUsers()
{
    ui::clearLayout(userList_);
    for (const Json &user : users_) {
        const qint64 id = models::asInt(models::member(user, "id"));
        const QString text = entity_list::fullName(user, "first_name", "last_name") + QStringLiteral(" (")
                             + models::textAt(user, "email") + u')';
        auto *box = new QCheckBox(text);
        box->setObjectName(QStringLiteral("schedRecipient"));
        box->setProperty("userId", id);
        box->setFont(theme::font(13));
        box->setChecked(selectedIds_.contains(id));
        connect(box, &QCheckBox::toggled, this, [this, id](bool on) {
            if (on && !selectedIds_.contains(id))
                selectedIds_.append(id);
            else if (!on)
                selectedIds_.removeAll(id);
        });
        userList_->addWidget(box);
    }
}

void ReportSchedulesSheet::setSaving(bool saving)
{
    saving_ = saving;
    add_->setEnabled(!saving);
}

QCoro::Task<> ReportSchedulesSheet::load()
{
    QPointer self(this);
    const QString path = QStringLiteral("/reports/") + QString::number(reportId_) + QStringLiteral("/schedules");
    std::optional<QList<Json>> users;
    try {
        users = objectsOfData(co_await ApiClient::instance().get(QStringLiteral("/users")));
    } catch (...) {
        // The company's users of the sign-in stand in.
    }
    if (!self)
        co_return;
    users_ = users ? *users : bootstrapUsers();
    try {
        const Json reply = co_await ApiClient::instance().get(path);
        if (!self)
            co_return;
        schedules_ = objectsOfData(reply);
        loadError_.reset();
        showSchedules();
    } catch (const ApiException &e) {
        if (!self)
            co_return;
        if (schedules_) {
            SnackBar::enqueue(this, e.error);
        } else {
            loadError_ = e.error;
            showSchedules();
        }
    }
    if (self)
        showUsers();
}

QCoro::Task<> ReportSchedulesSheet::create()
{
    if (saving_)
        co_return;
    if (selectedIds_.isEmpty()) {
        SnackBar::enqueue(this, i18n::tr("a2.pickRecipient"));
        co_return;
    }
    setSaving(true);
    QPointer self(this);
    const Json body = createBody(frequency_, hourOfDay_, dayOfWeek_, dayOfMonth_, selectedIds_);
    const QString path = QStringLiteral("/reports/") + QString::number(reportId_) + QStringLiteral("/schedules");
    try {
        co_await ApiClient::instance().post(path, body);
        if (self)
            utils::detached(load(), "report schedules");
    } catch (const ApiException &e) {
        if (self)
            SnackBar::enqueue(this, e.error);
    } catch (...) {
        if (self)
            setSaving(false);
        throw;
    }
    if (self)
        setSaving(false);
}

QCoro::Task<> ReportSchedulesSheet::remove(qint64 scheduleId)
{
    QPointer self(this);
    const QString path = QStringLiteral("/reports/") + QString::number(reportId_) + QStringLiteral("/schedules/")
                         + QString::number(scheduleId);
    const QString question = i18n::tr("a2.deleteSchedule");
    const std::optional<QString> title = i18n::tr("common.delete");   // without the usual "?"
    const bool deleted = co_await app_dialog::confirmedDelete(this, question, path, title);
    if (deleted && self)
        utils::detached(load(), "report schedules");
}
