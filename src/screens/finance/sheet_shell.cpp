/*
 * Supplies the common parts a finance form is put together from. A derived constructor makes its
 * inputs with the static helpers, stacks them in the column from fieldColumn(), and finally hands
 * that column's widget to setSheet(), which adds the footer and passes it all to the form frame.
 * Save then runs through submit(), and refuseInput() gives a failed check its false result.
 */
#include "screens/finance/sheet_shell.h"

#include "i18n/i18n.h"
#include "screens/finance/finance_ui.h"
#include "ui/boxes.h"
#include "ui/busy_button.h"
#include "ui/modal_route.h"
#include "ui/plain_label.h"
#include "ui/responsive.h"
#include "widgets/form/field_problems.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

SheetShell::SheetShell(const char *objectName, FormSave::AreaSave save, bool edit, QObject *area, QWidget *parent)
    : FormFrame(objectName, std::move(save), edit, parent, HeaderSave::none)
{
    // The save callbacks work through the area, so the sheet closes with it. Having `this` as
    // context ends the connection if the sheet goes first.
    connect(area, &QObject::destroyed, this, [this] { responsive::maybePop(this); });
}

QVBoxLayout *SheetShell::fieldColumn()
{
    auto *column = ui::bareColumn(new QWidget, 12);
    return column;
}

QWidget *SheetShell::field(const QString &label, QWidget *input, QLabel **caption)
{
    input->setAccessibleName(label);
    QWidget *box = ui::labeled(label, input);
    // Only direct children are searched, so a label inside `input` is not taken for the caption.
    if (caption)
        *caption = box->findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
    return box;
}

QPlainTextEdit *SheetShell::notesInput(const QString &objectName, const QString &text)
{
    auto *notes = new QPlainTextEdit(text);
    notes->setObjectName(objectName);
    notes->setTabChangesFocus(true);
    notes->setFixedHeight(notes->fontMetrics().lineSpacing() * 2 + 18);
    return notes;
}

void SheetShell::setSheet(const QString &title, QWidget *fields, QWidget *first)
{
    // The object name is the prefix of both buttons: taxForm gives taxFormCancel and taxFormSave.
    const QString name = objectName();
    auto *footer = new QWidget;
    auto *actions = ui::bareRow(footer, 10);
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
    // Measured after the label is set, so a long translation counts: a hint of 130 stays 130, one
    // of 70 becomes 96.
    save_->setMinimumWidth(qMax(save_->sizeHint().width(), 96));
    setRoutePrimary(save_);
    connect(save_, &QPushButton::clicked, this, [this] { submit(); });
    lockWhileBusy(cancel_);
    lockWhileBusy(save_);
    actions->addWidget(cancel_);
    actions->addWidget(save_);
    setFrame(title, fields, first, footer);
}

bool SheetShell::refuseInput(QWidget *input, const QString &message)
{
    form::showProblem(input, message);
    form::focusProblem(input);
    return false;
}

void SheetShell::refused(const QString &text) { finance_ui::alert(this, text, ConfirmType::error); }
