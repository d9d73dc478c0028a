/*
 * Builds the subscription page: the plan, usage, credits, plan cards and saved cards sit in slots
 * that are emptied and refilled from BillingArea, while the cancel zone is fixed. The area holds
 * the data and emits changed; present() answers by rebuilding the slots whose generation moved,
 * then the history, then the busy states of the buttons. Clicks start detached coroutines that ask
 * the area to act and show dialogs or toasts. Those that touch the screen after a wait hold a
 * QPointer to it, since the page may be destroyed meanwhile.
 */
#include "screens/billing/billing_screen.h"

#include "areas/billing/billing_area.h"
#include "config/flavor.h"
#include "i18n/i18n.h"
#include "models/billing.h"
#include "models/readers.h"
#include "screens/billing/billing_ui.h"
#include "screens/billing/cancel_dialog.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/busy_button.h"
#include "ui/clear_layout.h"
#include "ui/flow_layout.h"
#include "ui/icon_button.h"
#include "ui/plain_label.h"
#include "ui/rounded_box.h"
#include "ui/width_grid.h"
#include "utils/detached.h"
#include "utils/money.h"
#include "widgets/app_dialog.h"
#include "widgets/paging_bar.h"
#include "widgets/pill.h"
#include "widgets/status_view.h"
#include "widgets/web_preview.h"

#include <QBoxLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

using billing_ui::section;
using billing_ui::toneColor;
using billing_ui::UsageBar;

namespace {

// Takes the colour by value, so the palette entry passed in keeps its own alpha.
QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(float(alpha));
    return colour;
}

// Adding a child to the layout makes the new box its parent, so the box owns what it stacks. The
// box itself has no parent until the caller places it.
QWidget *column(const QList<QWidget *> &children, int spacing)
{
    auto *box = new QWidget;
    auto *layout = ui::bareColumn(box, spacing);
    for (QWidget *child : children)
        layout->addWidget(child);
    return box;
}

// "label: value", the value semi-bold.
QLabel *metaItem(const QString &label, const QString &value)
{
    // The value goes in through a placeholder rather than by joining strings, so richVars() can
    // treat it apart from the label: "Next" gives the template "Next: {value}".
    auto *item = new QLabel(billing_ui::richVars(label + QStringLiteral(": {value}"), {{QStringLiteral("value"), value}}));
    item->setTextFormat(Qt::RichText);
    item->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(theme::css(T::muted)));
    return item;
}

// The label and icon on the left, the text on the right, the bar under them.
QWidget *usageRow(const QString &name, const QString &icon, const QString &label, const billing::UsageLine &line)
{
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(iconLabel(icon, T::muted, 16));
    head->addWidget(plainLabel(label, 13, QFont::DemiBold));
    head->addStretch();
    QLabel *text = mutedLabel(line.text, 12);
    // Object names are derived from the row's own: usage_sms gives usage_smsText here and
    // usage_smsBar for the bar, so the parts of different channels stay distinct.
    text->setObjectName(name + QStringLiteral("Text"));
    head->addWidget(text);
    auto *row = new QWidget;
    row->setObjectName(name);
    auto *layout = ui::bareColumn(row, 6);
    layout->addLayout(head);
    // The line carries a percentage and the bar takes a fraction: 45 becomes 0.45. Dividing by
    // 100.0 keeps the division in floating point.
    auto *bar = new UsageBar(line.percent / 100.0, toneColor(line.tone));
    bar->setObjectName(name + QStringLiteral("Bar"));
    layout->addWidget(bar);
    return row;
}

// Side by side from 430 px on, else one above the other (the first centred).
class WalletRow final : public QWidget
{
public:
    WalletRow(QWidget *total, QWidget *details)
    {
        box_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
        box_->setContentsMargins(0, 0, 0, 0);
        box_->setSpacing(28);
        total->setMinimumWidth(140);
        box_->addWidget(total);
        // The stretch of 1 sends spare width to the details, while the total keeps at least its
        // 140 px.
        box_->addWidget(details, 1);
        total_ = total;
    }

protected:
    // Chooses the arrangement anew at each resize: at 429 px the blocks are stacked, at 430 they
    // sit side by side. The alignment has to change along with the direction, because the centring
    // meant for the stacked form would otherwise stay on the total in the wide one.
    void resizeEvent(QResizeEvent *event) override
    {
        const bool wide = width() >= 430;
        box_->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        box_->setAlignment(total_, wide ? Qt::Alignment() : Qt::AlignHCenter);
        QWidget::resizeEvent(event);
    }

private:
    QBoxLayout *box_;
    // Kept so that a resize can realign this one item; the layout has already made it a child of
    // the row.
    QWidget *total_;
};

// n = W / `cell`, within 1..4.
WidthGridLayout *cardGrid(QWidget *host, int cell)
{
    // Integer division gives the column count: with a cell of 250, a width of 800 gives 3. A width
    // of 200 gives 0, which is raised to 1, and 1300 gives 5, which is cut to 4.
    return new WidthGridLayout([cell](int width) { return std::clamp(width / cell, 1, 4); }, 14, host);
}

QFrame *fieldCard(const QString &objectName, const QColor &border, int borderWidth)
{
    auto *card = new QFrame;
    card->setObjectName(objectName);
    card->setAttribute(Qt::WA_StyledBackground);
    // The selector names the object so that the border stays on the card. QLabel derives from
    // QFrame, so a plain QFrame rule would draw a border round the labels inside as well.
    card->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: %3px solid %4; border-radius: 10px; }")
                            .arg(objectName, theme::css(T::field), QString::number(borderWidth), theme::css(border)));
    return card;
}

} // namespace

BillingScreen::BillingScreen(QWidget *parent) : QWidget(parent), area_(new BillingArea(this))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *page = new QWidget;
    QVBoxLayout *content = billing_ui::scrollingPage(page, QStringLiteral("billing"), i18n::tr("nav.billing.subscription"),
                                                     i18n::tr("billing.subtitle"));
    content->addWidget(section(QStringLiteral("billingPlanSection"), QStringLiteral("speed"), i18n::tr("billing.currentPlan"),
                               billing_ui::slotBox(planSlot_)));
    content->addWidget(section(QStringLiteral("billingUsageSection"), QStringLiteral("show_chart"),
                               i18n::tr("billing.usageTitle"), billing_ui::slotBox(usageSlot_)));
    // slotBox() sets the pointer it is given, so credits starts as null and can be used right
    // after the call. Two slots within one section let the history be rebuilt while the wallet and
    // the packages stay in place.
    QVBoxLayout *credits = nullptr;
    QWidget *creditsBox = billing_ui::slotBox(credits);
    credits->addWidget(billing_ui::slotBox(creditsSlot_));
    credits->addWidget(billing_ui::slotBox(historySlot_));
    content->addWidget(section(QStringLiteral("billingCreditsSection"), QStringLiteral("toll"),
                               i18n::tr("billing.cr_credits_title"), creditsBox));
    content->addWidget(section(QStringLiteral("billingPlansSection"), QStringLiteral("sell"),
                               i18n::tr("billing.availablePlans"), billing_ui::slotBox(plansSlot_)));
    content->addWidget(section(QStringLiteral("billingCardsSection"), QStringLiteral("credit_card"),
                               i18n::tr("billing.paymentMethods"), billing_ui::slotBox(cardsSlot_)));
    // This body is built once, here, and has no slot: it shows nothing that comes from the area.
    content->addWidget(section(QStringLiteral("billingCancelSection"), QStringLiteral("warning_amber"),
                               i18n::tr("billing.cancelZone"), dangerBody(),
                               {withAlpha(palette::red, 0.3), palette::red}));
    content->addStretch(1);
    status_ = new StatusView(QStringLiteral("billing"), page, [this] { area_->reload(); });
    outer->addWidget(status_);
    // Connected before start(), so a change emitted as loading begins is not missed. The call to
    // present() draws the state that comes before the first signal.
    connect(area_, &BillingArea::changed, this, &BillingScreen::present);
    present();
    area_->start();
}

// Runs on each changed signal. The account and credits parts are rebuilt only when the area's
// generation differs from the one last shown, so a signal that moved neither leaves their widgets
// alone.
void BillingScreen::present()
{
    status_->present(area_->isLoading(), area_->error());
    if (area_->accountGeneration() != shownAccount_) {
        shownAccount_ = area_->accountGeneration();
        presentAccount();
    }
    // creditsLoaded() is compared as well, because presentCredits() chooses between the spinner
    // and the wallet by it; a flip under the same generation would otherwise go unnoticed.
    if (area_->creditsGeneration() != shownCredits_ || area_->creditsLoaded() != shownCreditsLoaded_) {
        shownCredits_ = area_->creditsGeneration();
        shownCreditsLoaded_ = area_->creditsLoaded();
        presentCredits();
    }
    // The history is redrawn on each pass, without a generation check. presentBusy() has to come
    // last, since it works on buttons that the steps above may just have replaced.
    presentHistory();
    presentBusy();
}

// Each slot is emptied before its new body goes in, or the old and the new would stand one under
// the other. The plan cards belong here too, because plansGrid() marks the current one from the
// account's subscription.
void BillingScreen::presentAccount()
{
    ui::clearLayout(planSlot_);
    planSlot_->addWidget(currentPlanBody());
    ui::clearLayout(usageSlot_);
    usageSlot_->addWidget(usageBody());
    ui::clearLayout(plansSlot_);
    plansSlot_->addWidget(plansGrid());
    ui::clearLayout(cardsSlot_);
    cardsSlot_->addWidget(methodsBody());
}

// Carries the area's running actions over to the buttons. If package 7 is being bought, its button
// turns busy and reads as paying, the button of package 8 keeps its normal label, and both are
// disabled, so no second purchase can be started from another card.
void BillingScreen::presentBusy()
{
    // The button exists only once methodsBody() has run, and present() can come here before that.
    if (addCard_)
        addCard_->setBusy(area_->isAddingCard());
    const std::optional<qint64> buying = area_->buyingPackageId();
    for (const auto &[id, button] : std::as_const(buyButtons_)) {
        // An empty optional compares unequal to any id, so with no purchase running no button is
        // marked busy.
        const bool mine = buying == id;
        button->setBusy(mine);
        button->setLabel(i18n::tr(mine ? "billing.cr_paying" : "billing.cr_buy"));
        // The name is read back from the property that packageCard() stored, as buyButtons_ keeps
        // only the id and the button.
        ui::nameForRow(button, button->property("packageName").toString());
        // Placed after setBusy() so that this line decides last whether the button can be clicked,
        // which is only when nothing is being bought.
        button->setEnabled(!buying);
    }
}

// Puts the name, status and price in one wrapping row and, if there is something to tell, the
// dates and the notice of a scheduled cancellation in a second.
QWidget *BillingScreen::currentPlanBody() const
{
    const billing::Subscription &s = area_->account().subscription;
    auto *first = new QWidget;
    auto *line = new FlowLayout(first, 10, 6);
    QLabel *name = plainLabel(s.planName, 17, QFont::DemiBold);
    name->setObjectName(QStringLiteral("billingPlanName"));
    line->addWidget(name);
    Pill *badge = entity_list::makePill(billing_ui::subscriptionPill(s.status));
    badge->setObjectName(QStringLiteral("billingStatus"));
    line->addWidget(badge);
    QLabel *price = mutedLabel(money::shown(s.priceMinor, s.currency) + QStringLiteral(" / ") + s.cycle, 13);
    price->setObjectName(QStringLiteral("billingPrice"));
    line->addWidget(price);
    QList<QWidget *> rows{first};
    // The second row is made only when at least one of its items exists; an empty one would still
    // cost the 10 px spacing of the column.
    if (s.trialEnds || s.nextBilling || s.cancelScheduled) {
        auto *second = new QWidget;
        second->setObjectName(QStringLiteral("billingPlanMeta"));
        auto *meta = new FlowLayout(second, 16, 6);
        // Dates are turned into local time before formatting, so the day shown is the one in the
        // user's own zone: 22:00 UTC on the 5th reads as the 6th at UTC+4.
        if (s.trialEnds)
            meta->addWidget(metaItem(i18n::tr("billing.trialEnds"), i18n::fmtDate(s.trialEnds->toLocalTime())));
        if (s.nextBilling)
            meta->addWidget(metaItem(i18n::tr("billing.nextBilling"), i18n::fmtDate(s.nextBilling->toLocalTime())));
        if (s.cancelScheduled) {
            auto *notice = new QWidget;
            auto *row = ui::bareRow(notice, 4);
            row->addWidget(iconLabel(QStringLiteral("error_outline"), palette::amber, 14));
            QLabel *text = plainLabel(i18n::tr("billing.cancelScheduled"), 12);
            text->setObjectName(QStringLiteral("billingCancelScheduled"));
            text->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(palette::amber)));
            row->addWidget(text);
            meta->addWidget(notice);
        }
        rows << second;
    }
    return column(rows, 10);
}

// Gives a note in place of the rows when the account has no usage at all. Otherwise the header,
// the channels and the storage are each added only if present, in that order.
QWidget *BillingScreen::usageBody() const
{
    const std::optional<billing::UsageInfo> &usage = area_->account().usage;
    if (!usage)
        return StatusView::emptyNote(QStringLiteral("usageNoData"), i18n::tr("billing.usageNoData"), {.italic = true});
    QList<QWidget *> rows;
    if (!usage->planLabel.isEmpty() || !usage->period.isEmpty()) {
        // Each piece escaped on its own: a value that looks like a placeholder stays as it is.
        QString header;
        if (!usage->planLabel.isEmpty())
            header = billing_ui::richVars(i18n::tr("billing.planLabelSep") + QStringLiteral("{label}"),
                                          {{QStringLiteral("label"), usage->planLabel}});
        // The period is filled in first and the finished text escaped as a whole, because the
        // label below is set to rich text: a "<" in the period then shows as that character
        // instead of opening a tag.
        if (!usage->period.isEmpty())
            header += QString(QStringLiteral("  ·  ")
                              + i18n::trv(QStringLiteral("billing.periodWithValue"), {{QStringLiteral("period"), usage->period}}))
                          .toHtmlEscaped();
        auto *line = new QLabel(header);
        line->setObjectName(QStringLiteral("usageHeader"));
        line->setTextFormat(Qt::RichText);
        line->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(theme::css(T::muted)));
        rows << line;
    }
    // Built once, on the first call. A channel whose key is not listed still gets its row, with
    // the empty icon name that value() returns for an unknown key.
    static const QMap<QString, QString> icons = {{QStringLiteral("sms"), QStringLiteral("sms")},
                                                 {QStringLiteral("viber"), QStringLiteral("forum")},
                                                 {QStringLiteral("whatsapp"), QStringLiteral("chat")},
                                                 {QStringLiteral("email"), QStringLiteral("email")}};
    for (const billing::UsageLine &line : usage->channels)
        rows << usageRow(QStringLiteral("usage_") + line.key, icons.value(line.key), line.label, line);
    if (usage->storage)
        rows << usageRow(QStringLiteral("usage_storage"), QStringLiteral("storage"), i18n::tr("billing.cr_storage"), *usage->storage);
    return column(rows, 14);
}

QWidget *BillingScreen::plansGrid()
{
    const QList<billing::Plan> &plans = area_->plans();
    if (plans.isEmpty())
        return StatusView::emptyNote(QStringLiteral("plansNone"), i18n::tr("common.noData"));
    auto *grid = new QWidget;
    grid->setObjectName(QStringLiteral("plansGrid"));
    WidthGridLayout *layout = cardGrid(grid, 250);
    // Plans are matched to the subscription by key, not by their shown name. If no key matches, no
    // card is marked as current and each of them can be selected.
    const QString current = area_->account().subscription.planKey;
    for (const billing::Plan &plan : plans)
        layout->addWidget(planCard(plan, plan.planKey == current));
    return grid;
}

// The current plan differs from the rest in its accent border of 2 px, and in an outlined button
// with its own caption that is disabled and has no click handler.
QWidget *BillingScreen::planCard(const billing::Plan &plan, bool current)
{
    QFrame *card = fieldCard(QStringLiteral("planCard"), current ? T::accent : T::border, current ? 2 : 1);
    card->setProperty("planKey", plan.planKey);
    auto *layout = ui::paddedColumn(card, {14, 14, 14, 14}, 6);
    layout->addWidget(plainLabel(plan.name, 14, QFont::DemiBold));
    auto *price = ui::rowIn(layout, 4);
    price->addWidget(plainLabel(money::shown(plan.priceMinor, plan.currency), 18, QFont::Bold));
    price->addWidget(mutedLabel(QStringLiteral(" / ") + plan.cycle, 12), 0, Qt::AlignBottom);
    price->addStretch();
    QLabel *description = mutedLabel(plan.description, 12);
    description->setWordWrap(true);
    // Two lines of text plus 2 px, whatever the length of the description, so that the buttons
    // line up across cards: a line spacing of 15 gives 32 px. Text beyond that height is clipped.
    description->setFixedHeight(description->fontMetrics().lineSpacing() * 2 + 2);
    description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(description);
    QPushButton *button = current
        ? ui::labelButton(QStringLiteral("planCurrent"), i18n::tr("billing.currentPlanShort"), QString(), ui::ButtonFill::outlined)
        : ui::labelButton(QStringLiteral("planSelect"), i18n::tr("billing.selectPlan"), QString(), ui::ButtonFill::filled);
    button->setEnabled(!current);
    ui::nameForRow(button, plan.name);
    // The key is copied into the handler, because the plan reference points into the area's list
    // and need not last until the click.
    if (!current)
        connect(button, &QPushButton::clicked, this, [this, key = plan.planKey] { utils::detached(selectPlan(key), "plan change"); });
    layout->addWidget(button);
    return card;
}

// Shows the saved cards as a table, or a note when there are none; the button for adding a card
// follows in both cases.
QWidget *BillingScreen::methodsBody()
{
    const QList<billing::SavedCard> &cards = area_->account().cards;
    QList<QWidget *> rows;
    if (cards.isEmpty()) {
        rows << StatusView::emptyNote(QStringLiteral("billingNoCard"), i18n::tr("billing.noCard"));
    } else {
        QList<TableColumnDef<billing::SavedCard>> columns = {
            {i18n::tr("billing.card"), [](const billing::SavedCard &c) { return TableCell::of(c.label()); }, false, 200},
            {i18n::tr("billing.cardHolder"), [](const billing::SavedCard &c) { return TableCell::of(c.holder); }, false, 200},
            {i18n::tr("billing.cardTerm"), [](const billing::SavedCard &c) { return TableCell::of(c.term()); }, false, 100},
            {i18n::tr("billing.status"), [](const billing::SavedCard &c) {
                 TableCell cell = TableCell::of(c.status);
                 // The default card is tagged inside its status cell, and the last column gives it
                 // no action, so the delete icon appears only on the others.
                 if (c.isDefault)
                     cell.tag = PillInfo{i18n::tr("billing.default"), palette::green, false};
                 return cell;
             }, false, 140},
            {QString(), [this](const billing::SavedCard &c) {
                 if (c.isDefault)
                     return TableCell::of(QString());
                 // The handler keeps just the id, so it does not depend on the row still existing
                 // when the icon is clicked.
                 return TableCell::ofActions({{QStringLiteral("delete_outline"), T::muted, i18n::tr("billing.removeCard"),
                                               [this, id = c.id] { utils::detached(removeCard(id), "card removal"); }}});
             }, false, 56},
        };
        rows << billing_ui::readOnlyTable(QStringLiteral("billingCards"), cards, columns);
    }
    // The button is remade along with the section and starts without a busy state. presentBusy(),
    // later in the same present(), puts that state back if a card is still being added.
    addCard_ = new BusyButton(QStringLiteral("billingAddCard"), 16);
    addCard_->setLabel(i18n::tr("billing.addCard"));
    addCard_->setLeadingIcon(QStringLiteral("add"), &T::text);
    addCard_->setProperty("variant", QStringLiteral("outlined"));
    addCard_->setStyleSheet(QStringLiteral("QPushButton { padding: 8px 14px; }"));
    connect(addCard_, &QPushButton::clicked, this, [this] { utils::detached(addCard(), "card binding"); });
    auto *buttonRow = new QWidget;
    auto *row = new QHBoxLayout(buttonRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(addCard_);
    // The stretch holds the button at its natural width on the left; put straight into the column,
    // it would be drawn across the full width.
    row->addStretch();
    rows << buttonRow;
    return column(rows, 12);
}

QWidget *BillingScreen::dangerBody()
{
    QLabel *help = mutedLabel(i18n::tr("billing.cancelHelp"), 13);
    help->setWordWrap(true);
    QPushButton *cancel = ui::labelButton(QStringLiteral("billingCancel"), i18n::tr("billing.cancelSub"),
                                          QStringLiteral("block"), ui::ButtonFill::outlined);
    cancel->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: 1px solid %2; background: %3; }")
                              .arg(theme::css(palette::red), theme::css(withAlpha(palette::red, 0.4)),
                                   theme::css(withAlpha(palette::red, 0.1))));
    // The click only opens the flow: cancelSubscription() asks for a choice first and goes on only
    // if one is given.
    connect(cancel, &QPushButton::clicked, this, [this] { utils::detached(cancelSubscription(), "subscription cancel"); });
    auto *buttonRow = new QWidget;
    auto *row = new QHBoxLayout(buttonRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(cancel);
    row->addStretch();
    return column({help, buttonRow}, 12);
}

void BillingScreen::presentCredits()
{
    ui::clearLayout(creditsSlot_);
    // The list holds bare pointers to buttons inside the slot just cleared. It has to be emptied
    // together with the slot, or presentBusy() would reach for buttons that are no longer on the
    // page; packageCard() fills it again.
    buyButtons_.clear();
    if (!area_->creditsLoaded()) {
        creditsSlot_->addWidget(billing_ui::spinner(QStringLiteral("creditsSpinner"), 22));
        return;
    }
    // The wallet block is added even without a wallet, as it then consists of a note. The packages
    // do not depend on it and are left out only when there are none.
    creditsSlot_->addWidget(walletBlock());
    if (!area_->packages().isEmpty())
        creditsSlot_->addWidget(packagesGrid());
}

// Puts the low-balance banner, if the wallet is flagged for it, above a row that pairs the total
// with the monthly allowance and the purchased balance.
QWidget *BillingScreen::walletBlock() const
{
    const std::optional<billing::Wallet> &wallet = area_->wallet();
    if (!wallet)
        return StatusView::emptyNote(QStringLiteral("walletNoData"), i18n::tr("billing.usageNoData"), {.italic = true});
    // One text serves both the banner and the large number, so the two cannot disagree.
    const QString total = wallet->totalText();
    QList<QWidget *> rows;
    if (wallet->lowBalance) {
        QFrame *banner = ui::roundedBox(QStringLiteral("crLowBalance"), withAlpha(palette::amber, 0.12),
                                        withAlpha(palette::amber, 0.35), 8);
        auto *row = new QHBoxLayout(banner);
        row->setContentsMargins(12, 8, 12, 8);
        row->addWidget(iconLabel(QStringLiteral("warning_amber"), palette::amber, 18));
        QLabel *text = plainLabel(i18n::tr("billing.cr_low_credits").replace(QStringLiteral("{total}"), total), 13);
        text->setObjectName(QStringLiteral("crLowBalanceText"));
        text->setWordWrap(true);
        text->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(palette::amber)));
        row->addWidget(text, 1);
        rows << banner;
    }
    QLabel *big = plainLabel(total, 30, QFont::Bold);
    big->setObjectName(QStringLiteral("crTotal"));
    big->setAlignment(Qt::AlignCenter);
    QLabel *caption = mutedLabel(i18n::tr("billing.cr_available_credits"), 12);
    caption->setAlignment(Qt::AlignCenter);
    QWidget *totalBlock = column({big, caption}, 2);

    const billing::MonthlyAllowance monthly = wallet->monthly();
    auto *head = new QHBoxLayout;
    head->setSpacing(6);
    head->addWidget(iconLabel(QStringLiteral("calendar_month"), T::muted, 16));
    head->addWidget(plainLabel(i18n::tr("billing.cr_monthly_credits"), 13, QFont::DemiBold));
    head->addStretch();
    QLabel *value = mutedLabel(monthly.valueText, 12);
    value->setObjectName(QStringLiteral("crMonthlyValue"));
    head->addWidget(value);
    auto *monthlyBox = new QWidget;
    auto *monthlyColumn = ui::bareColumn(monthlyBox, 6);
    monthlyColumn->addLayout(head);
    const QColor slate = QColor::fromRgb(0x94A3B8);
    // The cases are tested in order, so an unlimited allowance wins over the other two. With
    // exhaustedWithBalance set the bar turns a faded slate instead of taking the tone of its
    // percentage, which applies in the remaining case.
    QColor barColour = monthly.unlimited ? toneColor(billing::UsageTone::unlimited)
                       : monthly.exhaustedWithBalance ? withAlpha(slate, 0.55)
                                                      : toneColor(billing::toneOf(monthly.percent));
    auto *bar = new UsageBar(monthly.percent / 100.0, barColour);
    bar->setObjectName(QStringLiteral("crMonthlyBar"));
    monthlyColumn->addWidget(bar);
    // The flag that can grey the bar also brings the line of text that explains it.
    if (monthly.exhaustedWithBalance) {
        auto *note = ui::rowIn(monthlyColumn, 4);
        note->addWidget(iconLabel(QStringLiteral("info_outline"), slate, 14));
        QLabel *text = plainLabel(i18n::tr("billing.cr_monthly_exhausted_wallet"), 12);
        text->setObjectName(QStringLiteral("crMonthlyExhausted"));
        text->setWordWrap(true);
        text->setStyleSheet(QStringLiteral("color: #64748B;"));
        note->addWidget(text, 1);
    }
    auto *balance = new QLabel(billing_ui::richVars(i18n::tr("billing.cr_purchased_balance"),
                                                    {{QStringLiteral("n"), billing::fmtCredits(wallet->balance)}}));
    balance->setObjectName(QStringLiteral("crBalance"));
    balance->setTextFormat(Qt::RichText);
    balance->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(theme::css(T::muted)));
    // WalletRow places the two halves by its own width, so the page does not have to choose
    // between the wide and the narrow form.
    rows << new WalletRow(totalBlock, column({monthlyBox, balance}, 10));
    return column(rows, 14);
}

QWidget *BillingScreen::packagesGrid()
{
    auto *grid = new QWidget;
    grid->setObjectName(QStringLiteral("crPackages"));
    WidthGridLayout *layout = cardGrid(grid, 210);
    // The language is read once for the whole grid, and the names are picked as the cards are
    // built: existing cards keep theirs until the next rebuild.
    const bool armenian = L10n::currentLang() == QStringLiteral("hy");
    for (const billing::CreditPackage &package : area_->packages())
        layout->addWidget(packageCard(package, armenian));
    return grid;
}

// Builds one package for sale and enters its button in buyButtons_, which is how presentBusy()
// finds it later.
QWidget *BillingScreen::packageCard(const billing::CreditPackage &package, bool armenian)
{
    QFrame *card = fieldCard(QStringLiteral("crPackage"), T::border, 1);
    auto *layout = ui::paddedColumn(card, {14, 14, 14, 14}, 6);
    const QString name = package.shownName(armenian);
    layout->addWidget(plainLabel(name, 14, QFont::DemiBold));
    QMap<QString, QString> vars{{QStringLiteral("credits"), billing::fmtCredits(package.credits)}};
    // The text is rich, so the translated unit is escaped as it enters the template, and the
    // numbers as they replace their placeholders further down.
    QString amounts = QStringLiteral("{credits} ") + i18n::tr("billing.cr_credits_unit").toHtmlEscaped();
    if (package.bonus > 0) {
        // The bonus joins the template and the values together, and only when above zero: a bonus
        // of 0 leaves neither an empty span nor an unfilled {bonus}. Both arguments go into one
        // arg() call, so a "%1" inside the caption is not taken for a marker.
        amounts += QStringLiteral(" <span style=\"color:%1; font-weight:600\">+{bonus} %2</span>")
                       .arg(theme::css(palette::green), i18n::tr("billing.cr_bonus").toHtmlEscaped());
        vars.insert(QStringLiteral("bonus"), billing::fmtCredits(package.bonus));
    }
    QString shown = amounts;
    // QMap walks its keys in sorted order, so {bonus}, if present, is filled before {credits}.
    for (auto it = vars.cbegin(); it != vars.cend(); ++it)
        shown.replace(u'{' + it.key() + u'}', it.value().toHtmlEscaped());
    auto *credits = new QLabel(shown);
    credits->setObjectName(QStringLiteral("crPackageCredits"));
    credits->setTextFormat(Qt::RichText);
    credits->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(theme::css(T::muted)));
    layout->addWidget(credits);
    layout->addWidget(plainLabel(money::shown(package.priceMinor, package.currency), 18, QFont::Bold));
    auto *buy = new BusyButton(QStringLiteral("crBuy"), 16);
    buy->setLabel(i18n::tr("billing.cr_buy"));
    buy->setLeadingIcon(QStringLiteral("shopping_cart"));
    buy->setProperty("packageId", package.id);
    // Stored for presentBusy(), which names the button again after each change of its label.
    buy->setProperty("packageName", name);
    ui::nameForRow(buy, name);
    connect(buy, &QPushButton::clicked, this, [this, id = package.id] { utils::detached(buyPackage(id), "credits purchase"); });
    layout->addWidget(buy);
    // Must go with the creation of the button: one missing from this list would neither turn busy
    // nor be disabled during a purchase.
    buyButtons_.append({package.id, buy});
    return card;
}

// Refills the lower slot of the credits section with the tabs, the table and the pager. Until the
// credits are loaded it stays empty, as presentCredits() already shows a spinner above it.
void BillingScreen::presentHistory()
{
    ui::clearLayout(historySlot_);
    if (!area_->creditsLoaded())
        return;
    auto *tabs = new QWidget;
    tabs->setObjectName(QStringLiteral("crTabs"));
    auto *row = ui::bareRow(tabs, 4);
    // Each entry joins a tab to its object name and its translation key. Another tab needs an
    // entry here and its own branch in historyTable(), which treats whatever is not transactions
    // as AI usage.
    const std::pair<BillingArea::HistoryTab, std::pair<const char *, const char *>> entries[] = {
        {BillingArea::HistoryTab::transactions, {"crTabTx", "billing.cr_tab_transactions"}},
        {BillingArea::HistoryTab::usage, {"crTabUsage", "billing.cr_tab_ai_usage"}},
    };
    for (const auto &[tab, names] : entries) {
        const bool selected = area_->tab() == tab;
        auto *button = new QPushButton(i18n::tr(QString::fromLatin1(names.second)));
        button->setObjectName(QString::fromLatin1(names.first));
        button->setFlat(true);
        button->setProperty("variant", QStringLiteral("text"));
        button->setAccessibleName(button->text());
        // Both states have a bottom border of 2 px, transparent on the unselected tab, so the
        // captions do not shift up or down when the selection moves.
        button->setStyleSheet(QStringLiteral("QPushButton, QPushButton:hover { background: transparent;"
                                             " border: none; border-radius: 0; border-bottom: 2px solid %1; padding: 6px 12px;"
                                             " color: %2; font-weight: %3; }")
                                  .arg(selected ? theme::css(T::accent) : QStringLiteral("transparent"),
                                       theme::css(selected ? T::text : T::muted), selected ? QStringLiteral("600") : QStringLiteral("400")));
        // The button does not mark itself as selected; it tells the area, and the look follows
        // from area_->tab() at the next rebuild. The form tab = tab copies the value out of the
        // structured binding, which a plain capture is not allowed to name before C++20.
        connect(button, &QPushButton::clicked, this, [this, tab = tab] { area_->selectTab(tab); });
        row->addWidget(button);
    }
    row->addStretch();
    historySlot_->addWidget(tabs);
    historySlot_->addWidget(historyTable());
    // pager() returns null while there is no result to page through, and then the slot ends with
    // the table's place.
    if (QWidget *bar = pager())
        historySlot_->addWidget(bar);
}

// Tests the states in a fixed order: loading, failed, empty, then rows. With loading first, an
// earlier failure or the rows of the previous page are not shown while new ones are awaited.
QWidget *BillingScreen::historyTable() const
{
    const bool tx = area_->tab() == BillingArea::HistoryTab::transactions;
    if (area_->historyLoading())
        return billing_ui::spinner(QStringLiteral("crHistorySpinner"), 20);
    if (area_->historyFailed())
        return StatusView::emptyNote(QStringLiteral("crHistoryFailed"), i18n::tr("billing.cr_load_failed"),
                                     {.italic = true});
    // Only the list of the open tab is checked, so a full list on the other one does not hide the
    // note.
    if (tx ? area_->transactions().isEmpty() : area_->aiUsage().isEmpty())
        return StatusView::emptyNote(QStringLiteral("crHistoryEmpty"),
                                     i18n::tr(tx ? "billing.cr_no_transactions" : "billing.cr_no_ai_usage"), {.italic = true});
    if (tx) {
        QList<TableColumnDef<billing::CreditTransaction>> columns = {
            {i18n::tr("billing.cr_col_date"), [](const billing::CreditTransaction &r) {
                 return TableCell::of(billing_ui::dateOrDash(models::localTime(r.createdAt), &i18n::fmtDateTime));
             }, false, 150},
            {i18n::tr("billing.cr_col_type"), [](const billing::CreditTransaction &r) { return TableCell::of(r.typeLabel()); }, false, 110},
            {i18n::tr("billing.cr_col_desc"), [](const billing::CreditTransaction &r) {
                 TableCell cell = TableCell::of(r.shownDescription());
                 // The tooltip repeats the whole description, for texts that do not fit the
                 // column.
                 cell.tooltip = cell.text;
                 return cell;
             }, false, 300},
            {i18n::tr("billing.cr_col_credits"), [](const billing::CreditTransaction &r) {
                 TableCell cell = TableCell::of(billing::signedCredits(r.amount));
                 cell.bold = true;
                 // Zero counts with the additions: 50 and 0 are green, -20 is amber.
                 cell.color = r.amount >= 0 ? palette::green : palette::amber;
                 return cell;
             }, true, 100},
            {i18n::tr("billing.cr_col_balance"), [](const billing::CreditTransaction &r) {
                 return TableCell::of(billing::fmtCredits(r.balanceAfter));
             }, true, 100},
        };
        return billing_ui::readOnlyTable(QStringLiteral("crHistory"), area_->transactions(), columns);
    }
    QList<TableColumnDef<billing::AiUsageEntry>> columns = {
        {i18n::tr("billing.cr_col_date"), [](const billing::AiUsageEntry &r) {
             return TableCell::of(billing_ui::dateOrDash(models::localTime(r.createdAt), &i18n::fmtDateTime));
         }, false, 150},
        {i18n::tr("billing.cr_col_tool"), [](const billing::AiUsageEntry &r) { return TableCell::of(billing::featureLabel(r.feature)); }, false, 160},
        {i18n::tr("billing.cr_col_tokens"), [](const billing::AiUsageEntry &r) { return TableCell::of(r.tokens); }, true, 140},
        {i18n::tr("billing.cr_col_credits"), [](const billing::AiUsageEntry &r) {
             return TableCell::of(billing::fmtCredits(r.creditsCharged));
         }, true, 100},
    };
    // Both tables carry the name crHistory, which cannot clash because a call returns just one of
    // them.
    return billing_ui::readOnlyTable(QStringLiteral("crHistory"), area_->aiUsage(), columns);
}

// Makes no bar while the history loads or after it failed. An empty list is not tested for, so the
// bar is made there too.
QWidget *BillingScreen::pager()
{
    if (area_->historyLoading() || area_->historyFailed())
        return nullptr;
    PagingBarOptions options{.wordButtons = true, .caption = &PagingBar::slashCaption};
    options.names = {.previous = QStringLiteral("crPrev"), .text = QStringLiteral("crPageText"), .next = QStringLiteral("crNext")};
    auto *bar = new PagingBar(QStringLiteral("crPager"), std::move(options));
    connect(bar, &PagingBar::pageWanted, this, [this](int page) { area_->showPage(page); });
    // The bar is new at each rebuild and takes its position from the area's paging state; a wanted
    // page goes back to the area through showPage().
    bar->follow(area_->history());
    return bar;
}

// Choosing a plan leads to a dialog with the support contacts; nothing is sent to the area. The
// key is taken by value, as in the other coroutines here, because a reference could outlive its
// argument once the coroutine is suspended.
QCoro::Task<> BillingScreen::selectPlan(QString planKey)
{
    if (planKey.isEmpty())
        co_return;
    std::optional<QString> email = FlavorConfig::supportEmail;
    std::optional<QString> phone = FlavorConfig::supportPhone;
    // For a partner both contacts are replaced outright. If the partner has none, the ones from
    // the build's own configuration are not used in their place.
    if (FlavorConfig::isPartner()) {
        const PartnerBinding &partner = AppState::instance()->partner();
        email = partner.supportEmail;
        phone = partner.supportPhone;
    }
    co_await app_dialog::showAppContactSupport(this, i18n::tr("billing.changePlan"), i18n::tr("billing.changePlanContact"),
                                               std::move(email), std::move(phone));
}

QCoro::Task<> BillingScreen::removeCard(qint64 id)
{
    // The removal is wrapped in a function so that confirmedAct() can put the question first. The
    // options give that question its danger look and have a refusal shown as an error alert.
    const app_dialog::Delete remove = [area = area_, id] { return area->removeCard(id); };
    const app_dialog::ActOptions options{.question = {.title = i18n::tr("billing.removeCard"),
                                                      .type = ConfirmType::danger},
                                         .refusalShown = app_dialog::RefusalShown::errorAlert};
    co_await app_dialog::confirmedAct(this, i18n::tr("billing.removeCardConfirm"), i18n::tr("billing.removeCard"),
                                      remove, options);
}

// Hands the address to the external browser, then waits on an alert whose button reads as refresh.
// The callers use its return as the moment to fetch the new state. The address check comes first
// in the condition, so an address that fails it is not passed to openExternalUrl().
QCoro::Task<> BillingScreen::openProviderPage(QString address, QString title, QString hint)
{
    // The area vets the address; checked again where the browser is asked to open it.
    if (!billing::isPaymentAddress(address) || !web_preview::openExternalUrl(address))
        billing_ui::toast(this, i18n::tr("web.openFailed"));
    app_dialog::AlertOptions options;
    options.okText = i18n::tr("common.refresh");
    options.title = std::move(title);
    options.type = ConfirmType::info;
    co_await app_dialog::showAppAlert(this, std::move(hint), options);
}

QCoro::Task<> BillingScreen::addCard()
{
    QPointer self(this);
    // If the area declines to begin, the coroutine leaves without calling endAddingCard(), since
    // it would be ending something it had not started.
    if (!area_->beginAddingCard())
        co_return;
    const BillingArea::PaymentStart start = co_await area_->startCardBinding();
    // The screen may have been destroyed during the wait. The area is its child and goes with it,
    // so neither may be touched from here on.
    if (!self)
        co_return;
    if (start.address) {
        co_await openProviderPage(*start.address, i18n::tr("billing.addCard"), i18n::tr("billing.addCardBrowserHint"));
        if (!self)
            co_return;
        // The card is entered in the browser, where the app does not see the outcome, so the data
        // is read again once the alert is closed.
        area_->reload();
    } else {
        billing_ui::toast(this, start.refusal.value_or(i18n::tr("billing.addCardError")));
    }
    // Reached after the browser path and after a refusal alike, which pairs it with
    // beginAddingCard(); without it the button would stay busy.
    area_->endAddingCard();
}

QCoro::Task<> BillingScreen::cancelSubscription()
{
    QPointer self(this);
    const std::optional<cancel_dialog::Choice> choice = co_await cancel_dialog::ask(this);
    // A dialog closed without a choice ends the flow here, before the area has been asked for
    // anything.
    if (!self || !choice)
        co_return;
    // An empty result means there was no refusal, and then no message is shown from here.
    const std::optional<QString> refusal = co_await area_->cancelSubscription(choice->reason, choice->immediate);
    if (self && refusal)
        billing_ui::toast(this, *refusal);
}

// Starts a purchase and follows one of three outcomes: an address means paying in the browser and
// confirming afterwards, paid without an address means the credits were bought at once, and
// neither means a toast with the refusal or a general text.
QCoro::Task<> BillingScreen::buyPackage(qint64 id)
{
    QPointer self(this);
    // Claims the purchase before the first wait. From then on buyingPackageId() can hold the id,
    // by which presentBusy() disables the buy buttons.
    if (!area_->beginPurchase(id))
        co_return;
    const BillingArea::PaymentStart start = co_await area_->purchase(id);
    if (!self)
        co_return;
    if (start.address) {
        co_await openProviderPage(*start.address, i18n::tr("billing.cr_buy"), i18n::tr("billing.cr_credits_browser_hint"));
        if (!self)
            co_return;
        // Runs only after the user has closed the browser hint, so the payment has had its chance
        // to finish. The id from the purchase tells which payment to ask about.
        co_await confirmCreditPayment(start.paymentId);
    } else if (start.paid) {
        app_dialog::AlertOptions options;
        options.title = i18n::tr("billing.cr_credits_title");
        options.type = ConfirmType::success;
        co_await app_dialog::showAppAlert(this, i18n::tr("billing.cr_credits_added"), options);
        if (!self)
            co_return;
        // The wallet on the page still dates from before the purchase, so the balance is fetched
        // again.
        co_await area_->loadCredits();
    } else {
        billing_ui::toast(this, start.refusal.value_or(i18n::tr("billing.cr_purchase_failed")));
    }
    // Tested once more because the last wait of a branch, such as loadCredits(), is not followed
    // by a check of its own. The call is shared by the three outcomes and releases what
    // beginPurchase() claimed.
    if (self)
        area_->endPurchase();
}

// Asks for the outcome of one payment and reports it. confirmPayment() is called on the class, not
// through area_, so the screen is first needed again for the alert, after the check of self.
QCoro::Task<> BillingScreen::confirmCreditPayment(QString paymentId)
{
    QPointer self(this);
    const BillingArea::PaymentResult result = co_await BillingArea::confirmPayment(paymentId);
    if (!self)
        co_return;
    app_dialog::AlertOptions options;
    options.title = i18n::tr("billing.cr_credits_title");
    options.type = result.paid ? ConfirmType::success : ConfirmType::error;
    QString message = i18n::tr(result.paid ? "billing.cr_credits_added" : "billing.cr_credits_purchase_failed");
    // The reason is appended only to a failure, and only if there is one, so the alert does not
    // end in a stray space.
    if (!result.paid && !result.message.isEmpty())
        message += u' ' + result.message;
    co_await app_dialog::showAppAlert(this, message, options);
    // The credits are loaded again after a failure too, so the page shows the balance as fetched,
    // whatever this one answer said.
    if (self)
        co_await area_->loadCredits();
}
