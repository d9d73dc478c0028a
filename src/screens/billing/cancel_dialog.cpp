/*
 * Asks the user to confirm cancelling a subscription and returns the reason and the immediate
 * flag, or nothing when they back out. `ask` shares one Choice with the dialog it opens and awaits
 * a yes or no from the modal. The confirm button fills that Choice and closes with true; the
 * cancelling itself is left to the caller.
 */
#include "screens/billing/cancel_dialog.h"

#include "i18n/i18n.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/flow_layout.h"
#include "ui/icon_button.h"
#include "ui/plain_label.h"
#include "ui/responsive.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace cancel_dialog {

QCoro::Task<std::optional<Choice>> ask(QWidget *context)
{
    // Shared ownership keeps the answer readable after the modal has closed, whatever happens to
    // the dialog widget.
    auto chosen = std::make_shared<Choice>();
    const responsive::ContentBuilder build = [chosen](QWidget *parent) -> QWidget * { return new CancelDialog(chosen, parent); };
    responsive::AppModalOptions options;
    options.maxWidth = 460;
    const std::optional<bool> confirmed = co_await responsive::showAppModal<bool>(context, build, options);
    // Closing without a result counts the same as the back button's false.
    if (!confirmed.value_or(false))
        co_return std::nullopt;
    co_return *chosen;
}

} // namespace cancel_dialog

CancelDialog::CancelDialog(std::shared_ptr<cancel_dialog::Choice> chosen, QWidget *parent)
    : QWidget(parent), chosen_(std::move(chosen))
{
    setObjectName(QStringLiteral("cancelDialog"));
    auto *column = ui::paddedColumn(this, {20, 18, 20, 16}, 12);
    column->addWidget(plainLabel(i18n::tr("billing.cancelSub"), 17, QFont::Bold));
    reason_ = new QPlainTextEdit;
    reason_->setObjectName(QStringLiteral("cancelReason"));
    // Tab moves to the checkbox instead of typing a tab into the reason.
    reason_->setTabChangesFocus(true);
    // Two text lines plus 16 px: a line spacing of 17 gives 50 px.
    reason_->setFixedHeight(reason_->fontMetrics().lineSpacing() * 2 + 16);
    column->addWidget(ui::labeled(i18n::tr("billing.reason"), reason_));
    immediate_ = new QCheckBox(i18n::tr("billing.immediate"));
    immediate_->setObjectName(QStringLiteral("cancelImmediate"));
    column->addWidget(immediate_);
    // Both buttons on one row at the right while they fit, else one under the
    // other: long labels never push the dialog past its width.
    auto *footer = ui::rowIn(column);
    footer->addStretch();
    auto *buttonBox = new QWidget;
    auto *buttons = new FlowLayout(buttonBox, 8, 8);
    footer->addWidget(buttonBox);
    auto *back = new QPushButton(i18n::tr("billing.keepSub"));
    back->setObjectName(QStringLiteral("cancelBack"));
    back->setFlat(true);
    back->setAutoDefault(false);
    connect(back, &QPushButton::clicked, this, [this] { responsive::closeRoute(this, false); });
    buttons->addWidget(back);
    QPushButton *confirm = ui::labelButton(QStringLiteral("cancelConfirm"), i18n::tr("billing.cancelSub"), QString(),
                                           ui::ButtonFill::filled);
    ui::fillWith(confirm, palette::red);
    connect(confirm, &QPushButton::clicked, this, [this] {
        // Both fields must be set before closeRoute, since `ask` reads them once the result
        // arrives. The reason may be empty.
        chosen_->reason = reason_->toPlainText();
        chosen_->immediate = immediate_->isChecked();
        responsive::closeRoute(this, true);
    });
    buttons->addWidget(confirm);
}
