#pragma once
// Date and time picker dialogs. They complete with the chosen value, or none
// when cancelled or dismissed.

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <optional>

class QWidget;

namespace pickers {

// Days outside [first, last] cannot be chosen; an invalid bound leaves that side
// open. `initial` (today when invalid) is moved into the range.
QCoro::Task<std::optional<QDate>> showDatePicker(QWidget *context, QDate initial, QDate first = {},
                                                 QDate last = {});

// Times outside [earliest, latest] cannot be chosen.
QCoro::Task<std::optional<QTime>> showTimePicker(QWidget *context, QTime initial,
                                                 QTime earliest = QTime(0, 0),
                                                 QTime latest = QTime(23, 59, 59, 999));

// Where a date-then-time pick starts and what it allows.
struct DateTimePick {
    QDate day;                 // the day the date picker opens on
    QTime time;                // the time the time picker proposes (to the minute)
    QDate first;
    QDate last;
    // What a cancelled time picker gives: the day at this time, or (none) no value.
    std::optional<QTime> ifTimeCancelled;
};

// A day, then a time of that day, over the window of `context`: the local
// date-time with seconds 0, or none when the date picker was cancelled (or the
// time picker, unless `ifTimeCancelled` stands in for it).
QCoro::Task<std::optional<QDateTime>> pickDateTime(QWidget *context, DateTimePick pick);

// The day a picker starts on, for its bounds.
QDate clampDay(QDate day, QDate first, QDate last);

} // namespace pickers
