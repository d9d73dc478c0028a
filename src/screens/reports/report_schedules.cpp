/*
 * The sheet for the schedules of one report: a list of the existing ones, each with a delete
 * button, above a form that adds another. The schedules and the users are held by
 * ReportSchedulesArea; when it signals a change, the sheet rebuilds its list and its recipient
 * boxes from it. The form keeps its choices in members that the widgets write to, and input()
 * gathers them when save_ runs. Creating and deleting go through the area, and the list is redrawn
 * by its signal, not by the code that asked.
 */
#include "screens/reports/report_schedules.h"

#include "areas/reports/report_schedules_area.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/clear_layout.h"
#include "ui/responsive.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/icon_button.h"
#include "ui/rounded_box.h"
#include "ui/scroll_body.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/dialog_shell.h"
#include "widgets/entity_list.h"
#include "widgets/form/form_frame.h"
#include "widgets/pill.h"
#include "widgets/status_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// These words are the combo box's data, the ends of the translation keys and what the day fields
// and the summary compare with, so a new frequency has to be added in all of these places.
const QStringList kFrequencies = {QStringLiteral("daily"), QStringLiteral("weekly"), QStringLiteral("monthly")};

// Hour 7 is "07:00" padded, as in the form's list, and "7:00" otherwise, as in the summary.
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
    // findData gives -1 for a value that is not among the choices; the first choice is then
    // selected. The index is set before a caller can connect to the box, so no handler runs for
    // it.
    box->setCurrentIndex(std::max(0, box->findData(current)));
    return box;
}

} // namespace

// The area is a child of the sheet and goes with it. The form must be built before the changed
// signal is connected and the first load starts, because showUsers fills a layout that buildForm
// creates.
ReportSchedulesSheet::ReportSchedulesSheet(qint64 reportId, QWidget *parent)
    : QWidget(parent), area_(new ReportSchedulesArea(reportId, this))
{
    setObjectName(QStringLiteral("reportSchedules"));
    auto *column = ui::paddedColumn(this, {18, 14, 18, 16}, 0);
    auto *head = ui::rowIn(column);
    head->addWidget(plainLabel(i18n::tr("a2.schedules"), 16, QFont::Bold), 1);
    head->addWidget(responsive::routeCloseButton(QStringLiteral("schedClose"), 19, this));
    column->addSpacing(8);
    auto *listBox = new QWidget;
    listArea_ = new QVBoxLayout(listBox);
    listArea_->setContentsMargins(0, 0, 0, 0);
    StatusViewOptions options;
    options.spinnerSize = 28;
    options.emptyText = i18n::tr("a2.noSchedules");
    listState_ = new StatusView(QStringLiteral("sched"), listBox, [this] {
        // With neither schedules nor an error showSchedules reports the waiting state, so the old
        // error is dropped before the load is tried again.
        area_->clearLoadError();
        utils::detached(load(), "report schedules");
    }, options);
    column->addWidget(listState_);
    column->addSpacing(10);
    column->addWidget(makeDivider());
    column->addSpacing(11);
    buildForm(column);
    connect(area_, &ReportSchedulesArea::reloadRefused, this, [this](const QString &text) { SnackBar::enqueue(this, text); });
    // Both parts are redrawn on each change: the cards name their recipients through the user
    // list, so newly arrived users alter the cards as well.
    connect(area_, &ReportSchedulesArea::changed, this, [this] {
        showSchedules();
        showUsers();
    });
    // Shows the state before anything has arrived; the load then runs on its own, as a constructor
    // cannot wait for it.
    showSchedules();
    utils::detached(load(), "report schedules");
}

// Builds the fields from the members' starting values; from then on each box writes its choice
// back into its member, and nothing reads the boxes when the form is saved.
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
    auto *pair = ui::rowIn(column, 8);
    pair->addWidget(ui::labeled(i18n::tr("a2.frequency"), frequencyBox_), 1);
    pair->addWidget(ui::labeled(i18n::tr("a2.hourOfDay"), hourBox_), 1);
    connect(frequencyBox_, &QComboBox::currentIndexChanged, this, [this] {
        frequency_ = frequencyBox_->currentData().toString();
        // currentData is invalid, and so an empty text, when the box has no current entry; the
        // frequency then falls back to daily.
        if (frequency_.isEmpty())
            frequency_ = QStringLiteral("daily");
        showDayFields();
    });
    connect(hourBox_, &QComboBox::currentIndexChanged, this, [this] { hourOfDay_ = hourBox_->currentData().toInt(); });

    QList<std::pair<QString, QVariant>> weekdays;
    // The stored weekday is a number from 0 to 6, which is also the end of its translation key.
    for (int d = 0; d < 7; ++d)
        weekdays.append({i18n::tr(QStringLiteral("a2.wd.") + QString::number(d)), d});
    QComboBox *weekday = choiceBox(QStringLiteral("schedWeekday"), weekdays, dayOfWeek_);
    connect(weekday, &QComboBox::currentIndexChanged, this, [this, weekday] {
        dayOfWeek_ = weekday->currentData().toInt();
    });
    QList<std::pair<QString, QVariant>> monthDays;
    // Stops at 28 because every month has that day; 29 to 31 would be missing in some.
    for (int d = 1; d <= 28; ++d)
        monthDays.append({QString::number(d), d});
    QComboBox *monthDay = choiceBox(QStringLiteral("schedMonthDay"), monthDays, dayOfMonth_);
    connect(monthDay, &QComboBox::currentIndexChanged, this, [this, monthDay] {
        dayOfMonth_ = monthDay->currentData().toInt();
    });
    // The labelled wrappers are kept, not the boxes, so that hiding a field hides its caption too.
    weekdayField_ = ui::labeled(i18n::tr("a2.dayOfWeek"), weekday);
    monthDayField_ = ui::labeled(i18n::tr("a2.dayOfMonth"), monthDay);
    weekdayField_->setContentsMargins(0, 10, 0, 0);
    monthDayField_->setContentsMargins(0, 10, 0, 0);
    column->addWidget(weekdayField_);
    column->addWidget(monthDayField_);
    // Has to follow the creation of both day fields, which it shows or hides.
    showDayFields();

    column->addSpacing(10);
    column->addWidget(mutedLabel(i18n::tr("a2.recipients"), 12.5));
    column->addSpacing(4);
    // Stays empty here; showUsers fills it once the area has users.
    auto *users = new QWidget;
    userList_ = ui::bareColumn(users, 2);
    auto *scroll = new ScrollBody(users);
    scroll->setObjectName(QStringLiteral("schedRecipients"));
    scroll->setMaximumHeight(170);
    column->addWidget(scroll);

    column->addSpacing(10);
    add_ = new QPushButton(icons::icon(QStringLiteral("add"), QColor(Qt::white)), i18n::tr("a2.addSchedule"));
    add_->setObjectName(QStringLiteral("schedAdd"));
    add_->setIconSize(QSize(17, 17));
    // In a dialog an auto-default button can be pressed by Enter from another field, which would
    // add a schedule unasked.
    add_->setAutoDefault(false);
    add_->setAccessibleName(add_->text());
    connect(add_, &QPushButton::clicked, this, &ReportSchedulesSheet::create);
    column->addWidget(add_);
    // input() is called inside the action, so each save takes the choices of that moment, not
    // those at the time the form was built.
    save_ = new FormSave([this] { return area_->create(input()); }, false, this);
    // Refuses to go on while no recipient is ticked, and says so in the snack bar.
    save_->setCheck([this] {
        if (!selectedIds_.isEmpty())
            return true;
        SnackBar::enqueue(this, i18n::tr("a2.pickRecipient"));
        return false;
    });
    save_->setQuietWhenSaved();
    save_->setStaysOpen();
    connect(save_, &FormSave::failed, this, [this](const QString &text) { SnackBar::enqueue(this, text); });
    form::lockWhileBusy(save_, {add_});
}

// A daily schedule shows neither field. Hiding one leaves its chosen day in the member, so it is
// still there when the frequency is switched back.
void ReportSchedulesSheet::showDayFields()
{
    weekdayField_->setVisible(frequency_ == u"weekly");
    monthDayField_->setVisible(frequency_ == u"monthly");
}

namespace reports_screen {

// A monthly schedule on day 15 at hour 9 gives the frequency's text, 15 and 9:00, joined by dots;
// a daily one has no middle part.
QString scheduleSummary(const ReportSchedule &schedule)
{
    QStringList parts{i18n::tr(QStringLiteral("a2.freq.") + schedule.frequency)};
    if (schedule.frequency == u"weekly")
        parts.append(i18n::tr(QStringLiteral("a2.wd.") + QString::number(schedule.dayOfWeek)));
    else if (schedule.frequency == u"monthly")
        parts.append(QString::number(schedule.dayOfMonth));
    parts.append(hourText(schedule.hourOfDay, false));
    return parts.join(QStringLiteral(" · "));
}

} // namespace reports_screen

// Passes both days whatever the frequency, even the one whose field is hidden. The values are
// matched by position, so their order must follow the fields of ReportScheduleInput.
ReportScheduleInput ReportSchedulesSheet::input() const
{
    return {frequency_, hourOfDay_, dayOfWeek_, dayOfMonth_, selectedIds_};
}

// Tries the name, then the e-mail, then "#42" for id 42. The last also covers a user who is not in
// the list, for example while the users are still loading.
QString ReportSchedulesSheet::userName(qint64 id) const
{
    const QString fallback = QStringLiteral("#") + QString::number(id);
    for (const ReportUser &user : area_->users()) {
        if (user.id != id)
            continue;
        const QString name = models::personName(user.firstName, user.lastName);
        return name.isEmpty() ? (user.email.isEmpty() ? fallback : user.email) : name;
    }
    return fallback;
}

void ReportSchedulesSheet::showSchedules()
{
    // Absent means not loaded yet and differs from an empty list: the first shows as waiting or as
    // an error, the second as the text for no schedules.
    const std::optional<QList<ReportSchedule>> &schedules = area_->schedules();
    listState_->present(!schedules && !area_->loadError(), area_->loadError(), schedules && schedules->isEmpty());
    // The cards are rebuilt from scratch each time, and the old ones must go even when there is
    // nothing to show in their place.
    ui::clearLayout(listArea_);
    if (!schedules || schedules->isEmpty())
        return;
    auto *cards = new QWidget;
    auto *column = ui::bareColumn(cards, 8);
    for (const ReportSchedule &schedule : *schedules)
        column->addWidget(scheduleTile(schedule));
    auto *scroll = new ScrollBody(cards);
    scroll->setObjectName(QStringLiteral("schedList"));
    scroll->setMaximumHeight(220);
    listArea_->addWidget(scroll);
    // Sized to the other pages of its state, the list keeps its cards at the top.
    listArea_->addStretch(1);
}

QWidget *ReportSchedulesSheet::scheduleTile(const ReportSchedule &schedule)
{
    QFrame *card = ui::roundedBox(QStringLiteral("scheduleCard"), T::field, T::border, 10);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 9, 12, 9);
    auto *texts = ui::columnIn(row, 3, 1);
    auto *first = ui::rowIn(texts, 8);
    QLabel *summaryText = plainLabel(reports_screen::scheduleSummary(schedule), 13, QFont::DemiBold);
    summaryText->setObjectName(QStringLiteral("scheduleSummary"));
    first->addWidget(summaryText);
    const bool active = schedule.active;
    first->addWidget(new Pill(i18n::tr(active ? "a2.active" : "a2.inactive"), active ? palette::green : palette::grey, true));
    first->addStretch(1);
    // A schedule without a next run simply lacks this line; the time is converted to the local
    // zone for display.
    if (const std::optional<QDateTime> &next = schedule.nextRunAt) {
        QLabel *nextText = mutedLabel(i18n::tr("a2.next") + QStringLiteral(": ") + i18n::fmtShortDateTime(next->toLocalTime()), 11.5);
        nextText->setObjectName(QStringLiteral("scheduleNext"));
        texts->addWidget(nextText);
    }
    const QList<qint64> &ids = schedule.recipients;
    QLabel *recipients = nullptr;
    // A schedule that reaches nobody is pointed out in red, where the names would otherwise stand.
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

    QToolButton *remove = ui::iconButton(QStringLiteral("scheduleDelete"), QStringLiteral("delete_outline"),
                                         i18n::tr("common.delete"), palette::red, 18);
    // Copied because the click comes later, when the area may have replaced the list that schedule
    // refers to.
    const qint64 id = schedule.id;
    // Written as this->remove since the button above is also called remove and would hide the
    // method.
    connect(remove, &QToolButton::clicked, this, [this, id] { utils::detached(this->remove(id), "delete report schedule"); });
    row->addWidget(remove, 0, Qt::AlignTop);
    return card;
}

// The ticks live in selectedIds_, not in the boxes, so rebuilding the boxes after a change of the
// area does not lose the choice already made.
void ReportSchedulesSheet::showUsers()
{
    ui::clearLayout(userList_);
    for (const ReportUser &user : area_->users()) {
        const qint64 id = user.id;
        const QString name = models::personName(user.firstName, user.lastName);
        const QString text = (name.isEmpty() ? i18n::kDash : name) + QStringLiteral(" (") + user.email + u')';
        auto *box = new QCheckBox(text);
        box->setObjectName(QStringLiteral("schedRecipient"));
        box->setProperty("userId", id);
        box->setFont(theme::font(13));
        // Set before the handler is connected, so restoring a tick does not write to selectedIds_
        // again.
        box->setChecked(selectedIds_.contains(id));
        connect(box, &QCheckBox::toggled, this, [this, id](bool on) {
            // Keeps each id in the list once, in the order in which the users were ticked.
            if (on && !selectedIds_.contains(id))
                selectedIds_.append(id);
            else if (!on)
                selectedIds_.removeAll(id);
        });
        userList_->addWidget(box);
    }
}

QCoro::Task<> ReportSchedulesSheet::load() { co_await area_->load(); }

// Goes through save_ and not straight to the area, so the recipient check and the failure message
// apply.
void ReportSchedulesSheet::create()
{
    save_->submit();
}

// Started detached by the delete button. The texts and the delete action are locals of the
// coroutine, which keeps them alive while the dialog is awaited.
QCoro::Task<> ReportSchedulesSheet::remove(qint64 scheduleId)
{
    const QString question = i18n::tr("a2.deleteSchedule");
    const std::optional<QString> title = i18n::tr("common.delete");   // without the usual "?"
    // Only handed over here: the deletion starts when confirmedDelete calls it, and the card
    // disappears with the redraw that follows the area's changed signal.
    const app_dialog::Delete removeIt = [area = area_, scheduleId] { return area->remove(scheduleId); };
    co_await app_dialog::confirmedDelete(this, question, removeIt, title);
}
