/*
 * Shows what a category costs, sends one purchase request for it, then swaps the price for a
 * confirmation. The constructor builds both bodies and both footers up front; updateState() then
 * picks what shows from two facts, sent_ and whether save_ is busy. A click on send goes through
 * submit() to save_, whose signals bring the outcome back: a failure opens an alert and keeps the
 * price view, a success sets sent_, which nothing here resets.
 */
#include "screens/company_db/category_buy_dialog.h"

#include "areas/company_db/categories_area.h"
#include "i18n/i18n.h"
#include "screens/company_db/card_frame.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/progress_spinner.h"
#include "utils/detached.h"
#include "ui/responsive.h"
#include "widgets/app_dialog.h"
#include "widgets/dialog_shell.h"
#include "widgets/form/form_save.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>


namespace {

constexpr double kBuyMaxWidth = 560;

// The unit price, the total and the success text all pass through here, so amounts share one
// grouping and one suffix.
QString amd(qint64 value) { return cdb::groupDigits(value) + QStringLiteral(" AMD"); }

// An icon, a label and, on the right, a value.
QHBoxLayout *priceRow(const QString &icon, const QString &label, const QString &value, const char *valueName)
{
    // The row starts without a parent; the caller's addLayout() gives it and its labels an owner.
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(iconLabel(icon, T::muted, 20));
    QLabel *name = plainLabel(label, 14);
    name->setWordWrap(true);
    // The stretch gives the spare width to the name, which pushes the value to the right edge.
    row->addWidget(name, 1);
    QLabel *shown = plainLabel(value, 14, QFont::DemiBold);
    shown->setObjectName(QLatin1String(valueName));
    row->addWidget(shown);
    return row;
}

} // namespace

// The arguments are moved into the members, so code in the body must read category_ and onDone_,
// not the parameters.
CategoryBuyDialog::CategoryBuyDialog(CdbCategory category, qint64 unitPrice, std::function<void()> onDone,
                                     QWidget *parent)
    : QWidget(parent), category_(std::move(category)), unitPrice_(unitPrice), onDone_(std::move(onDone))
{
    setObjectName(QStringLiteral("categoryBuyDialog"));
    // The request stands alone: the dialog may outlive the page that opened it.
    save_ = new FormSave([category = category_] { return CdbCategoriesArea::requestPurchase(category); }, false, this);
    save_->setQuietWhenSaved();   // the success view says it
    connect(save_, &FormSave::busyChanged, this, &CategoryBuyDialog::updateState);
    connect(save_, &FormSave::failed, this, &CategoryBuyDialog::showRefusal);
    connect(save_, &FormSave::saved, this, [this] {
        // sent_ must be set before updateState(), which reads it to choose the success view.
        sent_ = true;
        updateState();
        // onDone_ may be empty, and calling an empty std::function throws. It runs last, when the
        // dialog already shows the result.
        if (onDone_)
            onDone_();
    });
    auto *column = ui::bareColumn(this);
    column->addWidget(header());
    column->addWidget(makeDivider());
    // The order of the pages matters: updateState() picks them by number, 0 for the price and 1
    // for the confirmation.
    body_ = new QStackedWidget;
    body_->addWidget(composeBody());
    body_->addWidget(successBody());
    column->addWidget(body_);
    column->addWidget(makeDivider());
    column->addWidget(footer());
    // This has to come last, because it uses the stack, the buttons and the spinner created above.
    updateState();
}

// Everything but the context is taken by value, since a coroutine can outlive its caller's
// variables while it waits; the builder holds copies for the same reason.
QCoro::Task<> CategoryBuyDialog::present(QWidget *context, CdbCategory category, qint64 unitPrice,
                                         std::function<void()> onDone)
{
    responsive::AppModalOptions options;
    options.maxWidth = kBuyMaxWidth;
    options.showCloseButton = false;   // the dialog has its own
    const responsive::ContentBuilder build = [category, unitPrice, onDone](QWidget *parent) -> QWidget * {
        return new CategoryBuyDialog(category, unitPrice, onDone, parent);
    };
    co_await responsive::showAppModal<bool>(context, build, options);
}

QWidget *CategoryBuyDialog::header()
{
    auto *box = new QWidget;
    auto *row = ui::paddedRow(box, {20, 14, 12, 14}, 10);
    row->addWidget(iconLabel(QStringLiteral("lock_outline"), palette::amber, 22));
    QLabel *title = plainLabel(i18n::tr("cdb2.buyTitle"), 17, QFont::Bold);
    title->setObjectName(QStringLiteral("buyTitle"));
    row->addWidget(title, 1);
    row->addWidget(responsive::routeCloseButton(QStringLiteral("buyClose"), 20, this));
    return box;
}

QWidget *CategoryBuyDialog::composeBody()
{
    auto *box = new QWidget;
    auto *column = ui::paddedColumn(box, {20, 18, 20, 18}, 14);
    QLabel *message = plainLabel(i18n::tr("cdb2.buyMsg"), 14);
    message->setWordWrap(true);
    column->addWidget(message);
    const QString companies = cdb::groupDigits(category_.companiesCount) + QLatin1Char(' ')
                              + i18n::tr("cdb2.companiesSuffix");
    column->addLayout(priceRow(QStringLiteral("layers"), category_.name, companies, "buyCount"));
    column->addLayout(priceRow(QStringLiteral("sell"), i18n::tr("cdb2.oneCompany"), amd(unitPrice_), "buyUnitPrice"));
    column->addWidget(makeDivider());
    auto *total = ui::rowIn(column);
    total->addWidget(plainLabel(i18n::tr("cdb2.totalAmount"), 14, QFont::DemiBold), 1);
    // successBody() works out the total with the same call on the same members, so the amount
    // confirmed equals the amount offered here.
    QLabel *amount = plainLabel(amd(cdb::purchaseTotal(category_, unitPrice_)), 22, QFont::ExtraBold);
    amount->setObjectName(QStringLiteral("buyTotal"));
    total->addWidget(amount);
    // updateState() and submit() use the same test, so whenever this note shows the send button is
    // disabled too.
    if (!cdb::canBuy(category_)) {
        // Nothing to sell: the request would buy one company that does not exist.
        QLabel *empty = mutedLabel(i18n::tr("cdb2.emptyCategory"), 13);
        empty->setObjectName(QStringLiteral("buyEmptyNote"));
        empty->setWordWrap(true);
        column->addWidget(empty);
    }
    return box;
}

// Built with the dialog, before anything is sent, so the text can hold only what is known by then:
// the name and the total, not an answer from the request.
QWidget *CategoryBuyDialog::successBody()
{
    auto *box = new QWidget;
    auto *column = ui::paddedColumn(box, {20, 24, 20, 24}, 12);
    column->addWidget(iconLabel(QStringLiteral("check_circle"), palette::green, 56), 0, Qt::AlignHCenter);
    QLabel *message = plainLabel(i18n::tr("cdb2.requestSent") + QLatin1Char('\n') + category_.name
                                    + QStringLiteral(" — ") + amd(cdb::purchaseTotal(category_, unitPrice_))
                                    + QStringLiteral("\n\n") + i18n::tr("cdb2.waitApproval"), 14);
    message->setObjectName(QStringLiteral("buySuccess"));
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    column->addWidget(message);
    return box;
}

QWidget *CategoryBuyDialog::footer()
{
    auto *box = new QWidget;
    auto *row = ui::paddedRow(box, {20, 12, 20, 14}, 10);
    row->addStretch(1);

    // Cancel and send sit in a widget of their own so that one setVisible() hides both when the OK
    // button takes their place.
    composeFooter_ = new QWidget;
    auto *compose = ui::bareRow(composeFooter_, 10);
    cancel_ = new QPushButton(i18n::tr("common.cancel"));
    cancel_->setObjectName(QStringLiteral("buyCancel"));
    cancel_->setProperty("variant", QStringLiteral("outlined"));
    cancel_->setAccessibleName(cancel_->text());
    connect(cancel_, &QPushButton::clicked, this, [this] { responsive::maybePop(this); });
    compose->addWidget(cancel_);
    send_ = new QPushButton(i18n::tr("cdb2.sendRequest"));
    send_->setObjectName(QStringLiteral("buySend"));
    send_->setAccessibleName(send_->text());
    send_->setIconSize(QSize(18, 18));
    // The spinner is a child of the button but in no layout, so it is placed by hand; the 0 here
    // is replaced when updateState() centres it.
    sendSpinner_ = new ProgressSpinner(16, send_);
    sendSpinner_->move(12, 0);
    connect(send_, &QPushButton::clicked, this, &CategoryBuyDialog::submit);
    compose->addWidget(send_);
    row->addWidget(composeFooter_);

    ok_ = new QPushButton(i18n::tr("common.ok"));
    ok_->setObjectName(QStringLiteral("buyOk"));
    ok_->setAccessibleName(ok_->text());
    connect(ok_, &QPushButton::clicked, this, [this] { responsive::maybePop(this); });
    row->addWidget(ok_);
    return box;
}

bool CategoryBuyDialog::isSending() const { return save_->isBusy(); }

// Safe to repeat, as it derives everything from the current state. It runs after construction, on
// each busy change and after a success.
void CategoryBuyDialog::updateState()
{
    const bool sending = save_->isBusy();
    body_->setCurrentIndex(sent_ ? 1 : 0);
    composeFooter_->setVisible(!sent_);
    ok_->setVisible(sent_);
    cancel_->setEnabled(!sending);
    send_->setEnabled(!sending && cdb::canBuy(category_));
    // The icon is removed while sending to make room for the spinner near the left edge.
    send_->setIcon(sending ? QIcon() : icons::icon(QStringLiteral("send"), QColor(Qt::white)));
    sendSpinner_->setVisible(sending);
    // The height is read on each call, because the button has not been laid out when the
    // constructor first calls this. A button 36 high with a spinner 16 high gives (36 - 16) / 2 =
    // 10.
    sendSpinner_->move(12, (send_->height() - sendSpinner_->height()) / 2);
}

void CategoryBuyDialog::submit()
{
    // Repeats the limits the view already shows, so a call that arrives some other way sends
    // nothing after a success or for a category that cannot be bought.
    if (sent_ || !cdb::canBuy(category_))
        return;
    save_->submit();
}

void CategoryBuyDialog::showRefusal(const QString &text)
{
    app_dialog::AlertOptions options;
    options.type = ConfirmType::error;
    // A slot cannot wait for the alert, so it is started and left to run. sent_ stays false, which
    // lets the user send again.
    utils::detached(app_dialog::showAppAlert(this, text, options), "purchase refusal");
}
