/*
 * Lets a read-only line hold a date or time that is picked rather than typed. A click, a key or
 * the trailing button calls the subclass's pick(), which starts a detached coroutine; once a value
 * is picked, the coroutine formats it and hands it to changed(), which shows it and tells the
 * owner. Clearing goes through changed() with an empty text. setValue() updates only what is
 * shown, so an owner can call it from its own callback without a loop.
 */
#include "screens/custom_forms/record_inputs.h"

#include "areas/custom_forms/custom_form_records.h"
#include "i18n/i18n.h"
#include "ui/date_time_pickers.h"
#include "ui/icons.h"
#include "theme.h"
#include "utils/detached.h"

#include <QAction>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

namespace {

QCoro::Task<> pickDate(QPointer<PickField> field, QString shown, std::function<void(QString)> done)
{
    QDate initial = QDate::fromString(shown, Qt::ISODate);
    // Empty or unreadable text starts the picker at today.
    if (!initial.isValid())
        initial = QDate::currentDate();
    const QDate first(1900, 1, 1);
    const QDate last(2100, 1, 1);
    const std::optional<QDate> picked = co_await pickers::showDatePicker(field, initial, first, last);
    // done holds the bare field pointer, so it may run only while the QPointer is still set. A
    // dismissed picker leaves the value alone.
    if (field && picked)
        done(picked->toString(QStringLiteral("yyyy-MM-dd")));
}

QCoro::Task<> pickTime(QPointer<PickField> field, QString shown, std::function<void(QString)> done)
{
    const QTime start = custom_form_records::pickerStart(shown);
    const std::optional<QTime> picked = co_await pickers::showTimePicker(field, start);
    if (field && picked)
        done(custom_form_records::hm(*picked));
}

} // namespace

PickField::PickField(const QString &value, Changed onChanged, const QString &hint, QString idleIcon, QString pickName,
                     QString clearName)
    : onChanged_(std::move(onChanged)), idleIcon_(std::move(idleIcon)), pickName_(std::move(pickName)),
      clearName_(std::move(clearName))
{
    setReadOnly(true);
    setCursor(Qt::PointingHandCursor);
    setPlaceholderText(hint);
    setText(value);
    showTrailing();
}

void PickField::setValue(const QString &text)
{
    setText(text);
    showTrailing();
}

void PickField::changed(const QString &text)
{
    setValue(text);
    if (onChanged_)
        onChanged_(text);
}

void PickField::showTrailing()
{
    // Built anew each time so that the icon, name and captured `set` agree with the text.
    // deleteLater() is needed because a clear gets here from inside this action's own triggered
    // signal.
    if (trailing_) {
        removeAction(trailing_);
        trailing_->deleteLater();
    }
    const bool set = !text().isEmpty();
    trailing_ = addAction(icons::icon(set ? QStringLiteral("close") : idleIcon_, T::muted), QLineEdit::TrailingPosition);
    const QString name = set ? clearName_ : pickName_;
    trailing_->setText(name);
    trailing_->setToolTip(name);
    connect(trailing_, &QAction::triggered, this, [this, set] {
        if (set)
            changed(QString());
        else
            pick();
    });
}

void PickField::mousePressEvent(QMouseEvent *event)
{
    QLineEdit::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        pick();
}

void PickField::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        pick();
        return;
    }
    // On an empty field these keys go to QLineEdit, so no change is reported.
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && !text().isEmpty()) {
        changed(QString());
        return;
    }
    QLineEdit::keyPressEvent(event);
}

DatePickField::DatePickField(const QString &value, Changed onChanged, const QString &hint)
    : PickField(value, std::move(onChanged), hint, QStringLiteral("calendar_today"),
                i18n::tr(QStringLiteral("common.selectDate")), i18n::tr(QStringLiteral("common.clearDate")))
{
}

void DatePickField::pick()
{
    utils::detached(pickDate(this, text(), [this](const QString &t) { changed(t); }), "date pick");
}

TimePickField::TimePickField(const QString &value, Changed onChanged, const QString &hint)
    : PickField(value, std::move(onChanged), hint, QStringLiteral("schedule"),
                i18n::tr(QStringLiteral("common.selectTime")), i18n::tr(QStringLiteral("common.clearText")))
{
}

void TimePickField::pick()
{
    utils::detached(pickTime(this, text(), [this](const QString &t) { changed(t); }), "time pick");
}
