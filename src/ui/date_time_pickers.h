#pragma once
// Date and time picker dialogs. They complete with the chosen value, or none
// when cancelled or dismissed.

#include <QCoroTask>
#include <QDate>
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

// The day a picker starts on, for its bounds.
QDate clampDay(QDate day, QDate first, QDate last);

} // namespace pickers
