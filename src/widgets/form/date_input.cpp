/*
 * Holds a date as plain text and shows it on a button. Picks, the clear button and outside callers
 * all go through setText(), which stores the text, redraws and then emits changed(). The
 * constructor draws the first state directly, without a signal.
 */
#include "widgets/form/date_input.h"

#include "i18n/i18n.h"
#include "theme.h"
#include "ui/date_time_pickers.h"
#include "ui/icons.h"
#include "utils/detached.h"
#include "widgets/form/date_time_field.h"

#include <QPointer>
#include <QPushButton>

namespace {

DateInput::Options withClear(bool clearable)
{
    DateInput::Options options;
    options.clearable = clearable;
    return options;
}

} // namespace

DateInput::DateInput(const QString &objectName, const QString &label, const QString &text, bool clearable, QWidget *parent)
    : DateInput(objectName, label, text, withClear(clearable), parent)
{
}

DateInput::DateInput(const QString &objectName, const QString &label, const QString &text, Options options, QWidget *parent)
    : QWidget(parent), text_(text), options_(std::move(options))
{
    // Must come before pickerRow(), which derives the names of both buttons from it.
    setObjectName(objectName);
    const form::PickerRow picker = form::pickerRow(this, label, QStringLiteral("clear"));
    box_ = picker.box;
    clear_ = picker.clear;
    connect(box_, &QPushButton::clicked, this, [this] { utils::detached(pick(), "date pick"); });
    connect(clear_, &QPushButton::clicked, this, [this] { setText(QString()); });
    present();
}

QDate DateInput::firstDay() { return Options().first; }

QDate DateInput::lastDay() { return Options().last; }

QDate DateInput::pickStart(const QString &text)
{
    const QString day = text.trimmed().left(10);
    const QDate date = QDate::fromString(day, QStringLiteral("yyyy-MM-dd"));
    // Accepts exactly ten characters, or a date followed by "T" or a space. So "2024-05-01T10:30"
    // gives 1 May 2024, while "2024-05-01x" gives today although its first ten characters parse.
    const bool dateOrDateTime = text.trimmed().size() == 10 || text.trimmed().mid(10, 1) == u"T"
                                || text.trimmed().mid(10, 1) == u" ";
    return date.isValid() && dateOrDateTime ? date : QDate::currentDate();
}

void DateInput::setText(const QString &text)
{
    // Setting the same text again emits nothing, so picking the day already held does not count as
    // a change.
    if (text == text_)
        return;
    text_ = text;
    present();
    Q_EMIT changed();
}

void DateInput::present()
{
    // Empty text drives four things together: the placeholder, the muted colour, the missing
    // accessible description and the hidden clear button.
    const bool empty = text_.isEmpty();
    box_->setText(empty ? options_.emptyText : text_);
    box_->setStyleSheet(form::fieldBoxSheet(empty));
    box_->setIcon(icons::icon(QStringLiteral("calendar_today"), &T::muted));
    box_->setIconSize(QSize(16, 16));
    box_->setAccessibleDescription(empty ? QString() : text_);
    clear_->setVisible(options_.clearable && !empty);
}

QCoro::Task<> DateInput::pick()
{
    QPointer self(this);
    const QDate start = pickStart(text_);
    const QDate first = options_.first;
    const QDate last = options_.last;
    const std::optional<QDate> picked = co_await pickers::showDatePicker(this, start, first, last);
    // The field may be destroyed while the picker is open, so the guard is tested before
    // setText(). A cancelled pick leaves the text as it was.
    if (!self || !picked)
        co_return;
    setText(picked->toString(QStringLiteral("yyyy-MM-dd")));
}
