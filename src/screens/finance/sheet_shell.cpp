#include "screens/finance/sheet_shell.h"

#include "i18n/i18n.h"
#include "screens/finance/finance_ui.h"
#include "theme.h"
#include "ui/busy_button.h"
#include "ui/date_time_pickers.h"
#include "ui/icons.h"
#include "ui/modal_route.h"
#include "ui/responsive.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/form/date_time_field.h"

#include <QDate>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

SheetShell::SheetShell(const char *objectName, FormSave::AreaSave save, bool edit, QObject *area, QWidget *parent)
    : FormFrame(objectName, std::move(save), edit, parent, HeaderSave::none)
{
    connect(area, &QObject::destroyed, this, [this] { responsive::maybePop(this); });
}

void SheetShell::setSheet(const QString &title, QWidget *fields, QWidget *first)
{
    const QString name = objectName();
    auto *footer = new QWidget;
    auto *actions = new QHBoxLayout(footer);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(10);
    actions->addStretch(1);
    cancel_ = new QPushButton(i18n::tr("common.cancel"));
    cancel_->setObjectName(name + QStringLiteral("Cancel"));
    cancel_->setProperty("variant", QStringLiteral("outlined"));
    cancel_->setAccessibleName(cancel_->text());
    cancel_->setAutoDefault(false);
    connect(cancel_, &QPushButton::clicked, this, [this] { responsive::maybePop(this); });
    save_ = new BusyButton(name + QStringLiteral("Save"), 16);
    save_->setLabel(i18n::tr("common.save"));
    save_->setAutoDefault(false);
    save_->setMinimumWidth(qMax(save_->sizeHint().width(), 96));
    setRoutePrimary(save_);
    connect(save_, &QPushButton::clicked, this, [this] { submit(); });
    lockWhileBusy(cancel_);
    lockWhileBusy(save_);
    actions->addWidget(cancel_);
    actions->addWidget(save_);
    setFrame(title, fields, first, footer);
}

bool SheetShell::refuseInput(const QString &message)
{
    finance_ui::alert(this, message, ConfirmType::warning);
    return false;
}

void SheetShell::refused(const QString &text) { finance_ui::alert(this, text, ConfirmType::error); }

DateInput::DateInput(const QString &objectName, const QString &label, const QString &text, bool clearable, QWidget *parent)
    : QWidget(parent), text_(text), clearable_(clearable)
{
    setObjectName(objectName);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    box_ = new QPushButton;
    box_->setObjectName(objectName + QStringLiteral("Box"));
    box_->setAccessibleName(label);
    box_->setAutoDefault(false);
    connect(box_, &QPushButton::clicked, this, [this] { utils::detached(pick(), "finance date pick"); });
    row->addWidget(box_, 1);
    clear_ = new QPushButton;
    clear_->setObjectName(objectName + QStringLiteral("Clear"));
    clear_->setIcon(icons::icon(QStringLiteral("clear"), &T::muted));
    clear_->setIconSize(QSize(16, 16));
    clear_->setAccessibleName(i18n::tr("common.clearDate") + QStringLiteral(": ") + label);
    clear_->setFlat(true);
    clear_->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; padding: 0;"
                                         " min-height: 0; border-radius: 8px; }"
                                         "QPushButton:hover, QPushButton:pressed { background: %1; }")
                              .arg(theme::css(theme::withOpacity(T::text, 0.08))));
    clear_->setAutoDefault(false);
    clear_->setFixedWidth(34);
    connect(clear_, &QPushButton::clicked, this, [this] { setText(QString()); });
    row->addWidget(clear_);
    present();
}

QDate DateInput::firstDay() { return QDate(2015, 1, 1); }

QDate DateInput::lastDay() { return QDate(2035, 1, 1); }

QDate DateInput::pickStart(const QString &text)
{
    const QString day = text.trimmed().left(10);
    const QDate date = QDate::fromString(day, QStringLiteral("yyyy-MM-dd"));
    const bool dateOrDateTime = text.trimmed().size() == 10 || text.trimmed().mid(10, 1) == u"T"
                                || text.trimmed().mid(10, 1) == u" ";
    return date.isValid() && dateOrDateTime ? date : QDate::currentDate();
}

void DateInput::setText(const QString &text)
{
    if (text == text_)
        return;
    text_ = text;
    present();
    Q_EMIT changed();
}

void DateInput::present()
{
    const bool empty = text_.isEmpty();
    box_->setText(empty ? QStringLiteral("yyyy-mm-dd") : text_);
    box_->setStyleSheet(form::fieldBoxSheet(empty));
    box_->setIcon(icons::icon(QStringLiteral("calendar_today"), &T::muted));
    box_->setIconSize(QSize(16, 16));
    box_->setAccessibleDescription(empty ? QString() : text_);
    clear_->setVisible(clearable_ && !empty);
}

QCoro::Task<> DateInput::pick()
{
    QPointer self(this);
    const QDate start = pickStart(text_);
    const QDate first = firstDay();
    const QDate last = lastDay();
    const std::optional<QDate> picked = co_await pickers::showDatePicker(this, start, first, last);
    if (!self || !picked)
        co_return;
    setText(picked->toString(QStringLiteral("yyyy-MM-dd")));
}
