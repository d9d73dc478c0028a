#pragma once
// A date-time field drawn as an outlined box: the value or a hint, a calendar
// icon while empty and a clear button once set. A click picks a day between
// `first` and `last`, then a time (a cancelled time gives the day at 00:00);
// an empty field proposes tomorrow at the current time of day.

#include "ui/date_time_pickers.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QWidget>
#include <optional>

class QPushButton;

namespace form {

// The look of a button drawn as an input (a date box, a chooser): the field's
// fill and text colour in every state, so neither the accent fill of buttons
// nor their white text shows through on hover or press. A hint is muted.
QString fieldBoxSheet(bool showsHint = false);

// The box of a date field and its flat clear button at its end, laid out in
// `field` (named objectName + "Box" and objectName + "Clear"); the caller
// connects both.
struct PickerRow {
    QPushButton *box;
    QPushButton *clear;
};
PickerRow pickerRow(QWidget *field, const QString &label, const QString &clearIcon);

} // namespace form

class DateTimeField final : public QWidget
{
    Q_OBJECT
public:
    // The box is named objectName + "Box", the clear button objectName + "Clear".
    DateTimeField(const QString &objectName, const QString &label, const QString &hint,
                  std::optional<QDateTime> value, QDate first, QDate last, QWidget *parent = nullptr);

    std::optional<QDateTime> value() const { return value_; }
    void setValue(std::optional<QDateTime> value);

Q_SIGNALS:
    void changed();

private:
    // Where a pick starts: the value, or tomorrow at this time of day.
    pickers::DateTimePick pickFrom() const;
    QCoro::Task<> pick();
    void present();

    std::optional<QDateTime> value_;
    QString hint_;
    QDate first_;
    QDate last_;
    QPushButton *box_;
    QPushButton *clear_;
};
