/*
 * Builds the date and time dialogs as panels shown through `responsive::showAppModal`, and awaits
 * their answer in coroutines. `datePanel` and `timePanel` each make a Qt control and hand it to
 * `pickerPanel`, which adds the title and the buttons and gets a function that reads the control
 * when OK is pressed. The value goes through `closeRoute` as a `QVariant` and comes back from the
 * await as a typed optional. `pickDateTime` runs both pickers in turn, the date first, and joins
 * the results.
 */
#include "ui/date_time_pickers.h"

#include "i18n/i18n.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/icons.h"
#include "ui/modal_route.h"
#include "ui/responsive.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QPointer>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTextCharFormat>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr double kPickerWidth = 360;

QPushButton *textButton(const QString &key, QWidget *parent)
{
    auto *button = new QPushButton(i18n::tr(key), parent);
    button->setProperty("variant", QStringLiteral("text"));
    button->setAccessibleName(button->text());
    return button;
}

// Title on top, the control, then Cancel and OK; OK closes with `value()`.
QWidget *pickerPanel(QWidget *parent, const QString &titleKey, QWidget *control,
                     std::function<QVariant()> value)
{
    auto *panel = new QWidget(parent);
    auto *column = ui::paddedColumn(panel, {20, 18, 12, 10}, 12);
    auto *title = new QLabel(i18n::tr(titleKey));
    title->setTextFormat(Qt::PlainText);
    title->setProperty("kind", QStringLiteral("muted"));
    setRouteTitle(panel, title->text());
    column->addWidget(title);
    control->setParent(panel);
    column->addWidget(control);

    auto *cancel = textButton(QStringLiteral("common.cancel"), panel);
    cancel->setObjectName(QStringLiteral("pickerCancel"));
    auto *ok = textButton(QStringLiteral("common.ok"), panel);
    ok->setObjectName(QStringLiteral("pickerOk"));
    // Enter in the control (the time box) accepts, as OK does.
    setRoutePrimary(ok);
    QObject::connect(cancel, &QPushButton::clicked, panel, [panel] { responsive::maybePop(panel); });
    QObject::connect(ok, &QPushButton::clicked, panel,
                     [panel, value] { responsive::closeRoute(panel, value()); });
    auto *actions = ui::rowIn(column);
    actions->addStretch();
    actions->addWidget(cancel);
    actions->addWidget(ok);
    return panel;
}

// Days that cannot be picked look it, weekends look like weekdays, and the
// month arrows are our icons.
void styleCalendar(QCalendarWidget *calendar, QDate first, QDate last)
{
    QTextCharFormat plain;
    plain.setForeground(T::text);
    for (const auto day : {Qt::Saturday, Qt::Sunday})
        calendar->setWeekdayTextFormat(day, plain);
    // Greys the blocked days on the page of `month`: 49 days from a week before the 1st, so that
    // the neighbouring months' days on the same page are covered as well. For March 2025 that is
    // 22 February to 11 April. Formats set for earlier pages stay, which holds because the bounds
    // are fixed for the calendar's life.
    const auto markPage = [calendar, first, last](int year, int month) {
        QTextCharFormat blocked;
        blocked.setForeground(theme::withOpacity(T::muted, 0.45));
        const QDate start = QDate(year, month, 1).addDays(-7);
        for (QDate d = start; d < start.addDays(7 * 7); d = d.addDays(1)) {
            if ((first.isValid() && d < first) || (last.isValid() && d > last))
                calendar->setDateTextFormat(d, blocked);
        }
    };
    // The signal below comes only when the page changes, so the first page is marked by hand. The
    // selected date has to be set before this, as it decides that page.
    markPage(calendar->yearShown(), calendar->monthShown());
    QObject::connect(calendar, &QCalendarWidget::currentPageChanged, calendar, markPage);
    struct Arrow {
        const char *objectName;
        const char *icon;
        const char *nameKey;
    };
    for (const Arrow &a : {Arrow{"qt_calendar_prevmonth", "chevron_left", "common.previous"},
                           Arrow{"qt_calendar_nextmonth", "chevron_right", "common.next"}}) {
        // These are the object names Qt gives the arrow buttons inside its calendar; where one
        // isn't found, that arrow is left as it is.
        if (auto *arrow = calendar->findChild<QToolButton *>(QString::fromLatin1(a.objectName))) {
            arrow->setIcon(icons::icon(QString::fromLatin1(a.icon), &T::text));
            arrow->setAccessibleName(i18n::tr(QString::fromLatin1(a.nameKey)));
        }
    }
}

QWidget *datePanel(QWidget *parent, QDate initial, QDate first, QDate last)
{
    auto *calendar = new QCalendarWidget;
    calendar->setObjectName(QStringLiteral("datePickerCalendar"));
    calendar->setAccessibleName(i18n::tr(QStringLiteral("common.selectDate")));
    calendar->setGridVisible(false);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // Short names, not single letters: in Armenian five weekdays share one.
    const QLocale locale(L10n::currentLang());
    calendar->setLocale(locale);
    calendar->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    if (first.isValid())
        calendar->setMinimumDate(first);
    if (last.isValid())
        calendar->setMaximumDate(last);
    calendar->setSelectedDate(pickers::clampDay(initial, first, last));
    styleCalendar(calendar, first, last);
    // The grid's cells are read out as bare numbers: the day in focus is
    // named in full, weekday and date.
    if (auto *grid = calendar->findChild<QWidget *>(QStringLiteral("qt_calendar_calendarview"))) {
        // Some long date formats already hold the weekday, so it is put in front only when absent:
        // "5 March 2025" becomes "Wednesday, 5 March 2025", while a date that already says
        // Wednesday stays as it is.
        const auto name = [grid, calendar, locale] {
            const QDate day = calendar->selectedDate();
            const QString weekday = locale.dayName(day.dayOfWeek());
            const QString date = locale.toString(day, QLocale::LongFormat);
            grid->setAccessibleName(date.contains(weekday) ? date : weekday + QStringLiteral(", ") + date);
        };
        name();
        QObject::connect(calendar, &QCalendarWidget::selectionChanged, grid, name);
    }
    QWidget *panel = pickerPanel(parent, QStringLiteral("common.selectDate"), calendar,
                                 [calendar] { return QVariant(calendar->selectedDate()); });
    // Enter or a double click on a day accepts it at once, without OK, and closes with the same
    // type of value.
    QObject::connect(calendar, &QCalendarWidget::activated, panel,
                     [panel](QDate day) { responsive::closeRoute(panel, day); });
    return panel;
}

QWidget *timePanel(QWidget *parent, QTime initial, QTime earliest, QTime latest)
{
    auto *edit = new QTimeEdit;
    edit->setObjectName(QStringLiteral("timePickerEdit"));
    edit->setAccessibleName(i18n::tr(QStringLiteral("common.selectTime")));
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    // The range is set before the time, so a time outside it is pulled to the nearer bound: with
    // 09:00 to 18:00, 20:15 opens as 18:00.
    edit->setTimeRange(earliest, latest);
    edit->setTime(initial.isValid() ? initial : QTime::currentTime());
    edit->setFont(theme::font(28, QFont::Medium));
    edit->setAlignment(Qt::AlignCenter);
    return pickerPanel(parent, QStringLiteral("common.selectTime"), edit,
                       [edit] { return QVariant(edit->time()); });
}

responsive::AppModalOptions pickerOptions()
{
    responsive::AppModalOptions options;
    options.maxWidth = kPickerWidth;
    options.showCloseButton = false;
    return options;
}

} // namespace

namespace pickers {

// An invalid day counts as today, and an invalid bound is skipped. `last` is applied before
// `first`, so if the two cross, `first` wins: day 10 with first 20 and last 5 goes to 5 and then
// to 20.
QDate clampDay(QDate day, QDate first, QDate last)
{
    if (!day.isValid())
        day = QDate::currentDate();
    if (last.isValid() && day > last)
        day = last;
    if (first.isValid() && day < first)
        day = first;
    return day;
}

QCoro::Task<std::optional<QDate>> showDatePicker(QWidget *context, QDate initial, QDate first, QDate last)
{
    // Named builders: GCC 12 mishandles lambda temporaries inside co_await.
    const responsive::ContentBuilder build = [initial, first, last](QWidget *parent) {
        return datePanel(parent, initial, first, last);
    };
    const responsive::AppModalOptions options = pickerOptions();
    co_return co_await responsive::showAppModal<QDate>(context, build, options);
}

QCoro::Task<std::optional<QTime>> showTimePicker(QWidget *context, QTime initial, QTime earliest, QTime latest)
{
    const responsive::ContentBuilder build = [initial, earliest, latest](QWidget *parent) {
        return timePanel(parent, initial, earliest, latest);
    };
    const responsive::AppModalOptions options = pickerOptions();
    co_return co_await responsive::showAppModal<QTime>(context, build, options);
}

QCoro::Task<std::optional<QDateTime>> pickDateTime(QWidget *context, DateTimePick pick)
{
    // `context` may be destroyed while a dialog is awaited. The guard then turns null, so it is
    // tested after each wait, and no value is given even if one was picked.
    QPointer<QWidget> guard(context);
    const std::optional<QDate> day = co_await showDatePicker(context, pick.day, pick.first, pick.last);
    if (!day || !guard)
        co_return std::nullopt;
    // Seconds are cut: 14:37:52 is proposed as 14:37. An invalid time has hour and minute -1, so
    // this one is invalid too and the time box opens on the current time.
    const QTime proposed(pick.time.hour(), pick.time.minute());
    const std::optional<QTime> time = co_await showTimePicker(context, proposed);
    if (!guard || (!time && !pick.ifTimeCancelled))
        co_return std::nullopt;
    // The check above makes sure that one of the two is there. A picked time is rebuilt from hour
    // and minute, as the box shows no seconds but its value may carry them; `ifTimeCancelled` is
    // used as given.
    const QTime chosen = time ? QTime(time->hour(), time->minute()) : *pick.ifTimeCancelled;
    co_return QDateTime(*day, chosen);
}

} // namespace pickers
