/*
 * Draws picker fields as a button with a clear button beside it, and builds the date-time field on
 * top of them. The two functions in the form namespace supply the look and the row for date fields
 * in general. In DateTimeField, a click runs pick(), which starts from pickFrom() and ends in
 * setValue(); the clear button calls setValue() with no value. Each setValue() redraws and emits
 * changed().
 */
#include "widgets/form/date_time_field.h"

#include "i18n/i18n.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/date_time_pickers.h"
#include "ui/icons.h"
#include "utils/detached.h"
#include "widgets/form/field_problems.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>

namespace form {

QString fieldBoxSheet(bool showsHint)
{
    // The seven colours are filled in by one arg() call. %1 is repeated for hover and disabled so
    // the fill stays the same there, and only a press tints it.
    return QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 9px;"
                          " padding: 0 10px; min-height: 38px; text-align: left; font-weight: 400; }"
                          "QPushButton:hover { background: %1; border-color: %4; }"
                          "QPushButton:pressed { background: %5; }"
                          "QPushButton:focus { border-color: %6; }"
                          "QPushButton:disabled { background: %1; color: %7; }")
        .arg(theme::css(T::field), theme::css(showsHint ? T::muted : T::text), theme::css(T::border),
             theme::css(T::muted), theme::css(theme::withOpacity(T::text, 0.08)), theme::css(T::accent),
             theme::css(T::muted));
}

PickerRow pickerRow(QWidget *field, const QString &label, const QString &clearIcon)
{
    // The field must already have its object name, since both button names are built from it:
    // "due" gives "dueBox" and "dueClear".
    auto *row = ui::bareRow(field);
    auto *box = new QPushButton;
    box->setObjectName(field->objectName() + QStringLiteral("Box"));
    box->setAccessibleName(label);
    // Inside a dialog, push buttons are auto-default and could be pressed by the Enter key;
    // turning this off keeps Enter from opening the picker. The clear button gets the same
    // setting.
    box->setAutoDefault(false);
    row->addWidget(box, 1);
    auto *clear = new QPushButton;
    clear->setObjectName(field->objectName() + QStringLiteral("Clear"));
    clear->setIcon(icons::icon(clearIcon, &T::muted));
    clear->setIconSize(QSize(16, 16));
    // The button shows only an icon, so its accessible name carries the field's label to tell
    // several clear buttons on one form apart.
    clear->setAccessibleName(i18n::tr(QStringLiteral("common.clearDate")) + QStringLiteral(": ") + label);
    clear->setFlat(true);
    clear->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; padding: 0;"
                                        " min-height: 0; border-radius: 8px; }"
                                        "QPushButton:hover, QPushButton:pressed { background: %1; }")
                             .arg(theme::css(theme::withOpacity(T::text, 0.08))));
    clear->setAutoDefault(false);
    clear->setFixedWidth(34);
    row->addWidget(clear);
    return {box, clear};
}

} // namespace form

DateTimeField::DateTimeField(const QString &objectName, const QString &label, const QString &hint,
                             std::optional<QDateTime> value, QDate first, QDate last, QWidget *parent)
    : QWidget(parent), value_(std::move(value)), hint_(hint), first_(first), last_(last)
{
    setObjectName(objectName);
    const form::PickerRow picker = form::pickerRow(this, label, QStringLiteral("close"));
    box_ = picker.box;
    clear_ = picker.clear;
    connect(box_, &QPushButton::clicked, this, [this] { utils::detached(pick(), "date time pick"); });
    connect(clear_, &QPushButton::clicked, this, [this] { setValue(std::nullopt); });
    // Called last because it writes to box_ and clear_. It emits nothing, so building the field
    // does not report a change.
    present();
}

void DateTimeField::setValue(std::optional<QDateTime> value)
{
    // There is no comparison with the old value: setting an equal one, or clearing an empty field,
    // emits changed() as well.
    value_ = std::move(value);
    present();
    Q_EMIT changed();
}

void DateTimeField::present()
{
    box_->setText(value_ ? i18n::fmtDateTime(*value_) : hint_);
    // A marked fault keeps its outline: only the look of the box itself is renewed.
    if (!form::hasProblem(box_))
        box_->setStyleSheet(form::fieldBoxSheet(!value_));
    box_->setIcon(value_ ? QIcon() : icons::icon(QStringLiteral("calendar_today"), &T::muted));
    box_->setAccessibleDescription(box_->text());
    clear_->setVisible(value_.has_value());
}

pickers::DateTimePick DateTimeField::pickFrom() const
{
    // The picker works with a separate date and time, so a stored value, perhaps in UTC, is first
    // turned into local time. The start is not limited to first_ and last_ here.
    const QDateTime start = value_ ? value_->toLocalTime() : QDateTime::currentDateTime().addDays(1);
    return {start.date(), start.time(), first_, last_, QTime(0, 0)};
}

QCoro::Task<> DateTimeField::pick()
{
    QPointer self(this);
    const pickers::DateTimePick from = pickFrom();
    const std::optional<QDateTime> picked = co_await pickers::pickDateTime(this, from);
    // The guard covers a field destroyed while the picker was open; without a picked value nothing
    // is set and no signal goes out.
    if (!self || !picked)
        co_return;
    setValue(picked);
}
