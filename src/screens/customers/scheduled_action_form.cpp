/*
 * Edits one scheduled action in a modal sheet, or creates one for a chosen customer. Picks and
 * toggles are written at once to members such as channel_, scheduledAt_ and workerIds_, while
 * title and message stay in their widgets until a request body is built. A click on save goes to
 * saveStep_, which is given readyToSave as its check and a function that sends createBody or
 * updateBody. Both bodies dereference optionals that only the check guarantees, so it has to pass
 * first. A successful save closes the route with true, which open() returns to its caller.
 */
#include "screens/customers/scheduled_action_form.h"

#include "areas/customers/scheduled_actions_area.h"
#include "i18n/i18n.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/chips.h"
#include "ui/date_time_pickers.h"
#include "ui/flow_layout.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/busy_button.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "ui/responsive.h"
#include "widgets/form/field_problems.h"
#include "widgets/form/form_frame.h"
#include "widgets/schedule_calendar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Only the date picker gets these limits; readyToSave asks whether a time is set, not whether it
// lies between them.
const QDate kFirstDay(2020, 1, 1);
const QDate kLastDay(2035, 1, 1);

// Serves field labels and also the text of a picker button that has no value yet.
QString required(const char *key) { return i18n::tr(key) + QStringLiteral(" *"); }

// The codes are saved exactly as spelled here: "cancelled" has two l's, while the status list of
// the request form has "canceled".
const QStringList &statuses()
{
    static const QStringList list{QStringLiteral("pending"), QStringLiteral("in_progress"),
                                  QStringLiteral("completed"), QStringLiteral("cancelled"),
                                  QStringLiteral("rejected")};
    return list;
}

// A plain function, because valueBox takes its labeller as a function pointer.
QString statusLabel(const QString &status)
{
    return i18n::codeLabel(QStringLiteral("status."), status);
}

// A drop-down of values with labels; a current value outside them is kept as
// one more entry, so it goes back unchanged unless another is picked.
QComboBox *valueBox(const char *name, const QString &label, const QStringList &values, const QString &current,
                    QString (*labelOf)(const QString &))
{
    auto *box = new QComboBox;
    box->setObjectName(QString::fromLatin1(name));
    box->setAccessibleName(label);
    for (const QString &value : values)
        box->addItem(labelOf(value), value);
    // With the eleven channels and a stored value of "fax", for example, "fax" is added at index
    // 11 and selected there. Without the extra entry findData would return -1 and the box would
    // show no selection.
    if (!values.contains(current))
        box->addItem(labelOf(current), current);
    box->setCurrentIndex(box->findData(current));
    return box;
}

// Gives the calendar's label function the exact signature that valueBox takes.
QString channelLabelOf(const QString &channel) { return schedule_calendar::channelLabel(channel); }

// Trimming removes the stray blank when only one of the names is set. When both are empty nothing
// but the blank was there, so the email is shown instead.
QString workerLabel(const User &user)
{
    const QString name = QString(user.firstName + QLatin1Char(' ') + user.lastName).trimmed();
    return name.isEmpty() ? user.email : name;
}

} // namespace

const QStringList &ScheduledActionFormSheet::channels()
{
    static const QStringList list{
        QStringLiteral("phone"),     QStringLiteral("email"),    QStringLiteral("sms"),
        QStringLiteral("whatsapp"),  QStringLiteral("telegram"), QStringLiteral("messenger"),
        QStringLiteral("instagram"), QStringLiteral("twitter"),  QStringLiteral("linkedin"),
        QStringLiteral("website_chat"), QStringLiteral("other")};
    return list;
}

// An empty list would give "[]", but the two body builders call this only when there are ids.
QString ScheduledActionFormSheet::idsText(const QList<qint64> &ids)
{
    QStringList parts;
    for (qint64 id : ids)
        parts.append(QString::number(id));
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// The seconds are the literal text "00", so 09:05:42 is sent as 09:05:00. The text names no time
// zone; a UTC value is converted to local time first, so 08:05 UTC reads 09:05 on a machine one
// hour ahead.
QString ScheduledActionFormSheet::scheduleText(const QDateTime &at)
{
    return at.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:00"));
}

// item_ is declared first in the class and so is initialised first; the other initialisers read
// it, and moving its declaration below them would break that.
ScheduledActionFormSheet::ScheduledActionFormSheet(std::optional<ScheduledAction> item,
                                                   std::optional<PickedContact> presetContact, QWidget *parent)
    : QWidget(parent), item_(std::move(item)),
      channel_(item_ ? item_->channel : QStringLiteral("phone")),
      status_(item_ && !item_->status.isEmpty() ? item_->status : QStringLiteral("pending")),
      notifyAll_(item_ ? item_->notifyAllWorkers : true), contact_(std::move(presetContact)),
      saveStep_(new FormSave(
          [this] {
              // This runs when a save is made, not here, so it sees the members and widgets as
              // they are then. A new task has no id.
              const std::optional<qint64> id = item_ ? std::optional<qint64>(item_->id) : std::nullopt;
              return ScheduledActionsArea::save(item_ ? updateBody() : createBody(), id);
          },
          item_.has_value(), this))
{
    setObjectName(QStringLiteral("scheduledActionForm"));
    if (item_) {
        // The button and the picker work with local time, so the stored time is converted once on
        // entry.
        if (item_->scheduledAt)
            scheduledAt_ = item_->scheduledAt->toLocalTime();
        // Repeated ids are dropped and the first order is kept: 17, 3, 17 becomes 17, 3.
        for (qint64 id : item_->notifyWorkerIds) {
            if (!workerIds_.contains(id))
                workerIds_.append(id);
        }
    }

    auto *column = ui::paddedColumn(this, {22, 20, 40, 22}, 12);
    QLabel *heading = plainLabel(i18n::tr(item_ ? "ct.edit" : "ct.new"), 18, QFont::Bold);
    heading->setObjectName(QStringLiteral("scheduledActionHeading"));
    column->addWidget(heading);
    // The customer is chosen only for a new task. In an edit customerButton_ stays null, and
    // updateBody sends no contact.
    if (!item_)
        column->addWidget(buildCustomerButton());

    const QString titleLabel = required("tasks.title");
    title_ = new QLineEdit(item_ ? item_->messageTitle : QString());
    title_->setObjectName(QStringLiteral("actionTitle"));
    title_->setAccessibleName(titleLabel);
    column->addWidget(ui::labeled(titleLabel, title_));

    const QString bodyLabel = i18n::tr("ct.body");
    body_ = new QPlainTextEdit(item_ ? item_->body : QString());
    body_->setObjectName(QStringLiteral("actionBody"));
    body_->setAccessibleName(bodyLabel);
    // Tab moves on to the next field instead of putting a tab character into the message.
    body_->setTabChangesFocus(true);
    // Room for three lines of text plus 20 pixels: a line spacing of 17 gives 71.
    body_->setFixedHeight(QFontMetrics(body_->font()).lineSpacing() * 3 + 20);
    column->addWidget(ui::labeled(bodyLabel, body_));

    column->addWidget(buildChannelRow());
    // A new task shows no status box, and createBody sends no status.
    if (item_)
        column->addWidget(buildStatusBox());

    const QString notifyLabel = i18n::tr("ct.notify") + QStringLiteral(": ") + i18n::tr("ct.notifyAll");
    notifyAllSwitch_ = new QCheckBox(notifyLabel);
    notifyAllSwitch_->setObjectName(QStringLiteral("notifyAll"));
    notifyAllSwitch_->setAccessibleName(notifyLabel);
    // Set before the handler is connected, because updateWorkers needs workers_, which does not
    // exist until buildWorkers has run.
    notifyAllSwitch_->setChecked(notifyAll_);
    connect(notifyAllSwitch_, &QCheckBox::toggled, this, [this](bool on) {
        notifyAll_ = on;   // the chosen workers stay chosen while hidden
        updateWorkers();
    });
    column->addWidget(notifyAllSwitch_);
    column->addWidget(buildWorkers());
    column->addWidget(buildSaveButton());
    // Gives the worker chips their first visibility; from here on the switch does it.
    updateWorkers();
    form::focusOnFirstShow(this, title_);
    saveStep_->setCheck([this] { return readyToSave(); });
    // The value passed here is what the modal in open() yields. A failure only shows its text and
    // leaves the sheet open with what was entered.
    connect(saveStep_, &FormSave::saved, this, [this] { responsive::closeRoute(this, QVariant(true)); });
    connect(saveStep_, &FormSave::failed, this, [this](const QString &text) { SnackBar::enqueue(this, text); });
}

// ---- Building ------------------------------------------------------------------------

QWidget *ScheduledActionFormSheet::buildCustomerButton()
{
    customerButton_ = new QPushButton;
    customerButton_->setObjectName(QStringLiteral("actionCustomer"));
    customerButton_->setProperty("variant", QStringLiteral("outlined"));
    customerButton_->setIcon(icons::icon(QStringLiteral("person_search"), &T::text));
    // A click handler cannot await, so the picker's coroutine runs detached.
    connect(customerButton_, &QPushButton::clicked, this,
            [this] { utils::detached(pickCustomer(), "pick task customer"); });
    updateCustomerButton();
    return customerButton_;
}

QWidget *ScheduledActionFormSheet::buildChannelRow()
{
    auto *row = new QWidget;
    auto *line = ui::bareRow(row, 10);
    const QString channelLabel = i18n::tr("contacts.channel");
    QComboBox *channel = valueBox("actionChannel", channelLabel, channels(), channel_, &channelLabelOf);
    // channel_ changes only on a user's choice, so an unlisted stored channel survives an edit
    // that does not touch the box.
    connect(channel, &QComboBox::activated, this, [this, channel](int index) {
        const QString value = channel->itemData(index).toString();
        channel_ = value.isEmpty() ? QStringLiteral("phone") : value;
    });
    line->addWidget(ui::labeled(channelLabel, channel), 1);

    scheduleButton_ = new QPushButton;
    scheduleButton_->setObjectName(QStringLiteral("actionSchedule"));
    scheduleButton_->setProperty("variant", QStringLiteral("outlined"));
    scheduleButton_->setIcon(icons::icon(QStringLiteral("event"), &T::text));
    connect(scheduleButton_, &QPushButton::clicked, this,
            [this] { utils::detached(pickSchedule(), "pick task time"); });
    updateScheduleButton();
    // The button has no label above it; aligning it to the bottom puts it level with the
    // drop-down.
    line->addWidget(scheduleButton_, 1, Qt::AlignBottom);
    return row;
}

// Built only for an existing task, from the status_ that the constructor has already set.
QWidget *ScheduledActionFormSheet::buildStatusBox()
{
    const QString label = i18n::tr("act.changeStatus");
    QComboBox *status = valueBox("actionStatus", label, statuses(), status_, &statusLabel);
    connect(status, &QComboBox::activated, this, [this, status](int index) {
        const QString value = status->itemData(index).toString();
        status_ = value.isEmpty() ? QStringLiteral("pending") : value;
    });
    return ui::labeled(label, status);
}

// Chips exist only for the users AppState lists. A stored worker id without a chip cannot be
// switched off here; it stays in workerIds_ and is saved again while the selection is in use.
QWidget *ScheduledActionFormSheet::buildWorkers()
{
    workers_ = new QWidget;
    workers_->setObjectName(QStringLiteral("notifyWorkers"));
    auto *flow = ui::paddedFlow(workers_, {}, 8, 8);
    for (const User &user : AppState::companyUsers()) {
        const qint64 id = user.id;
        auto *chip = new Chip(workerLabel(user), true);
        chip->setObjectName(QStringLiteral("worker_") + QString::number(id));
        chip->setAccessibleName(chip->text());
        chip->setCheckable(true);
        // Checked before the handler is connected, so showing the stored selection does not alter
        // workerIds_.
        chip->setChecked(workerIds_.contains(id));
        connect(chip, &Chip::toggled, this, [this, id](bool on) {
            // A worker switched off and on again moves to the end: 17, 3 becomes 3, 17 after
            // toggling 17 twice.
            if (on && !workerIds_.contains(id))
                workerIds_.append(id);
            else if (!on)
                workerIds_.removeAll(id);
        });
        flow->addWidget(chip);
    }
    return workers_;
}

QWidget *ScheduledActionFormSheet::buildSaveButton()
{
    auto *save = new BusyButton(QStringLiteral("actionSave"), 18);
    setRoutePrimary(save);
    save->setLabel(i18n::tr(item_ ? "common.saveChanges" : "common.save"));
    connect(save, &QPushButton::clicked, this, [this] {
        saveStep_->submit();
    });
    // The button is locked while a save runs, so a second click does not start another one.
    form::lockWhileBusy(saveStep_, {save});
    return save;
}

void ScheduledActionFormSheet::updateCustomerButton()
{
    // The button is missing when an existing task is edited.
    if (!customerButton_)
        return;
    const QString label = contact_ ? contact_->name : required("ct.selectCustomer");
    customerButton_->setText(label);
    customerButton_->setAccessibleName(label);
}

// Needs no null check, since the schedule button is built for new and existing tasks alike.
void ScheduledActionFormSheet::updateScheduleButton()
{
    const QString label = scheduledAt_ ? i18n::fmtShortDateTime(*scheduledAt_) : required("ct.scheduledAt");
    scheduleButton_->setText(label);
    scheduleButton_->setAccessibleName(label);
}

// Must not run before buildWorkers. Hiding the chips leaves workerIds_ alone, and without any
// users the empty area is hidden too.
void ScheduledActionFormSheet::updateWorkers()
{
    workers_->setVisible(!notifyAll_ && !AppState::companyUsers().isEmpty());
}

// ---- Picking -----------------------------------------------------------------------

QCoro::Task<> ScheduledActionFormSheet::pickCustomer()
{
    // The sheet can be destroyed while the picker is open, so no member may be touched after the
    // co_await until self is checked. A dismissed picker keeps the earlier customer.
    QPointer self(this);
    const std::optional<PickedContact> picked = co_await pickers::pickContact(this);
    if (!self || !picked)
        co_return;
    contact_ = picked;
    updateCustomerButton();
}

QCoro::Task<> ScheduledActionFormSheet::pickSchedule()
{
    QPointer self(this);
    const QDateTime base = scheduledAt_.value_or(QDateTime::currentDateTime());
    // Without a chosen time the picker starts today at 10:00, whatever the hour is now; otherwise
    // it starts from the chosen day and time.
    const QTime startTime = scheduledAt_ ? scheduledAt_->time() : QTime(10, 0);
    const pickers::DateTimePick from{base.date(), startTime, kFirstDay, kLastDay, std::nullopt};
    const std::optional<QDateTime> picked = co_await pickers::pickDateTime(this, from);
    if (!self || !picked)
        co_return;
    scheduledAt_ = picked;
    updateScheduleButton();
}

// ---- Saving ------------------------------------------------------------------------

bool ScheduledActionFormSheet::readyToSave()
{
    // The checks are added in the order of the fields on the sheet, so the message shown belongs
    // to the topmost failing one.
    form::FieldChecks checks;
    if (customerButton_) {
        checks.add(customerButton_, [this]() -> std::optional<QString> {
            return item_ || contact_ ? std::nullopt : std::optional(i18n::tr("ct.selectCustomer"));
        });
    }
    checks.add(title_, [this]() -> std::optional<QString> {
        return title_->text().trimmed().isEmpty() ? std::optional(i18n::tr("tasks.titleRequired")) : std::nullopt;
    });
    checks.add(scheduleButton_, [this]() -> std::optional<QString> {
        return scheduledAt_ ? std::nullopt : std::optional(i18n::tr("ct.scheduledRequired"));
    });
    return checks.run();
}

// Requires contact_ and scheduledAt_ to be set, as readyToSave ensures for a new task.
Json ScheduledActionFormSheet::createBody() const
{
    Json body = Json::object();
    body["contact_id"] = contact_->contactId;
    body["action_type"] = "scheduled_action";
    body["channel"] = channel_;
    body["message_title"] = title_->text().trimmed();
    // The message goes under "message_content" here but under "message_body" in updateBody; the
    // two keys are not interchangeable in this code.
    body["message_content"] = body_->toPlainText().trimmed();
    body["scheduled_at"] = scheduleText(*scheduledAt_);
    body["notify_all_workers"] = notifyAll_ ? 1 : 0;
    // When everyone is notified, or nobody is chosen, the key is left out altogether.
    if (!notifyAll_ && !workerIds_.isEmpty())
        body["notify_worker_ids"] = idsText(workerIds_);
    return body;
}

// Requires scheduledAt_ to be set, which readyToSave checks.
Json ScheduledActionFormSheet::updateBody() const
{
    Json body = Json::object();
    body["message_title"] = title_->text().trimmed();
    body["channel"] = channel_;
    body["status"] = status_;
    body["message_body"] = body_->toPlainText().trimmed();
    body["scheduled_at"] = scheduleText(*scheduledAt_);
    body["notify_all_workers"] = notifyAll_ ? 1 : 0;
    // An update sends the key every time, with null when the selection does not apply. If 17 and 3
    // were chosen and the switch is then turned on, null goes out although workerIds_ still holds
    // both.
    body["notify_worker_ids"] = !notifyAll_ && !workerIds_.isEmpty() ? Json(idsText(workerIds_)) : Json();
    return body;
}

namespace scheduled_action_form {

QCoro::Task<bool> open(QWidget *context, std::optional<ScheduledAction> item,
                       std::optional<PickedContact> presetContact)
{
    // The builder holds its own copies of both arguments, which are handed to each sheet it makes.
    const responsive::ContentBuilder build = [item, presetContact](QWidget *parent) -> QWidget * {
        return new ScheduledActionFormSheet(item, presetContact, parent);
    };
    const std::optional<bool> saved = co_await responsive::showAppModal<bool>(context, build);
    // A modal closed without a result gives no value, which counts as not saved.
    co_return saved.value_or(false);
}

} // namespace scheduled_action_form
