/*
 * Draws the PBX accounts and the rules that go with them, with buttons to add, edit and delete for
 * users who hold the integrations.manage right. Data moves one way: a reload of the PbxArea ends
 * in its changed signal, present() throws away the old content, and the build methods draw a new
 * one from the area's lists. Clicks start detached coroutines that open a form or a delete dialog.
 * After a form closes the area is reloaded, so edits reach the lists by that same path. The fields
 * shown_ and shownManage_ record whether the content is up to date and with which right it was
 * built.
 */
#include "screens/calls/pbx_accounts_screen.h"

#include "i18n/dash.h"
#include "screens/calls/pbx_account_form.h"
#include "screens/calls/pbx_rule_form.h"

#include "areas/calls/pbx_area.h"
#include "i18n/i18n.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/elided_label.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/rounded_box.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/page_header.h"
#include "widgets/pill.h"
#include "widgets/responsive_table.h"
#include "widgets/status_view.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Asked anew at each call. present() keeps the answer it built with in shownManage_, so that a
// later change can be noticed.
bool canManage() { return AppState::userCan(QStringLiteral("integrations.manage")); }
// An account without a provider counts as "generic", which has no colour of its own below and so
// gets the muted one.
QString providerOf(const PbxAccount &account) { return account.provider.value_or(QStringLiteral("generic")); }

QColor providerColor(const QString &provider)
{
    if (provider == u"viva")
        return T::accent;
    if (provider == u"ucom")
        return palette::violet;
    return T::muted;
}

// Used by both the table and the card, so the two agree. The match is exact: "Connected" with a
// capital, or a status not listed here, ends as a muted dash.
PillInfo statusInfo(const QString &status)
{
    if (status == u"connected")
        return {QStringLiteral("Connected"), palette::green};
    if (status == u"error")
        return {QStringLiteral("Error"), palette::red};
    if (status == u"pending")
        return {QStringLiteral("Pending"), palette::amber};
    if (status == u"disconnected")
        return {QStringLiteral("Disconnected"), T::muted};
    return {i18n::kDash, T::muted};
}

Pill *statusPill(const QString &status)
{
    const PillInfo info = statusInfo(status);
    return new Pill(info.label, info.color, true);
}

QString lastEvent(const PbxAccount &account)
{
    return account.lastEventAt ? i18n::fmtShortDateTime(*account.lastEventAt) : i18n::kDash;
}

// What a reader without the right sees of an address: its secret masked.
QString shownAddress(const PbxAccount &account)
{
    // The mask is eight dots whatever the secret's length, so the length is not given away either.
    // An account without a secret has nothing to mask and takes the first branch for every reader.
    const QString &secret = account.webhookSecret;
    return canManage() || secret.isEmpty() ? pbx::webhookUrl(secret) : pbx::webhookUrl(QString(8, QChar(0x2022)));
}

// A wrapped muted text of at most `lines` lines.
QLabel *clampedLines(const QString &text, double pixels, int lines)
{
    // The limit is worked out once from the label's font: with a line spacing of 16 and two lines
    // it is 16 * 2 + 2 = 34 pixels. Shorter text may take less, longer text is cut off without an
    // ellipsis. A caller that sets its own style sheet replaces the muted colour but keeps the
    // height limit.
    QLabel *label = wrappedLabel(text, pixels);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(T::muted)));
    label->setMaximumHeight(label->fontMetrics().lineSpacing() * lines + 2);
    return label;
}

QPushButton *addButton(const QString &name, const QString &text)
{
    return ui::labelButton(name, text, QStringLiteral("add"), {.size = ui::ButtonSize::regular});
}

} // namespace

PbxAccountsScreen::PbxAccountsScreen(QWidget *parent) : QWidget(parent), area_(new PbxArea(this))
{
    setObjectName(QStringLiteral("pbxAccountsScreen"));
    // Without this attribute a plain QWidget subclass does not paint the background its style
    // sheet gives it. The selector below names this object, so the children do not inherit the
    // background.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#pbxAccountsScreen { background: %1; }").arg(theme::css(T::bg)));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *header = new PageHeader(i18n::tr("pbx.title"));
    QToolButton *refresh = header->addIconButton(QStringLiteral("refresh"), i18n::tr("common.refresh"));
    refresh->setObjectName(QStringLiteral("pbxRefresh"));
    connect(refresh, &QToolButton::clicked, area_, &PbxArea::reload);
    column->addWidget(header);

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *holder = new QWidget;
    // This layout stays for the life of the screen; present() only swaps the one widget inside it.
    contentSlot_ = new QVBoxLayout(holder);
    contentSlot_->setContentsMargins(20, 12, 20, 20);
    scroll->setWidget(holder);
    stack_ = new StatusView(QStringLiteral("pbx"), scroll, [this] { area_->reload(); });
    column->addWidget(stack_, 1);
    connect(area_, &PbxArea::changed, this, [this] {
        // Cleared before present(), which returns early during a load or after an error and then
        // leaves it false. A change of rights in that time draws nothing; the next successful
        // build reads the right anyway.
        shown_ = false;
        present();
    });
    // A change of rights shows or hides the managing buttons at once.
    if (AppState *state = AppState::instance()) {
        // The state can change for other reasons too, so the lists are rebuilt only when the right
        // differs from the one they were drawn with.
        connect(state, &AppState::changed, this, [this] {
            if (shown_ && canManage() != shownManage_)
                present();
        });
    }
    // Comes last, when stack_ and the changed connection exist, so that present() can handle even
    // a signal sent during this call.
    area_->reload();
}

// Takes the id rather than the account, because the row it came from may be rebuilt while the
// dialog is open. No reload follows here, unlike after a form: the lists are redrawn when the area
// signals changed.
QCoro::Task<> PbxAccountsScreen::deleteAccount(qint64 id)
{
    // Making this callable deletes nothing yet; the request starts only when the dialog code calls
    // it.
    const app_dialog::Delete remove = [area = area_, id] { return area->deleteAccount(id); };
    co_await app_dialog::confirmedDelete(this, i18n::tr("pbx.deleteAccountConfirm"), remove);
}

QCoro::Task<> PbxAccountsScreen::deleteRule(qint64 id)
{
    // Works as in deleteAccount, with the rule's id.
    const app_dialog::Delete remove = [area = area_, id] { return area->deleteRule(id); };
    co_await app_dialog::confirmedDelete(this, i18n::tr("pbx.deleteRuleConfirm"), remove);
}

void PbxAccountsScreen::copy(const QString &value)
{
    QGuiApplication::clipboard()->setText(value);
    SnackBar::enqueue(this, i18n::tr("pbx.copied"));
}

void PbxAccountsScreen::present()
{
    // A reload keeps the lists on screen until its reply is in.
    stack_->present(area_->isLoading() && !content_, area_->error());
    // There are no new lists to draw, so the old content and both flags stay as they are.
    if (area_->isLoading() || area_->error())
        return;
    // Must come before the hide below, since hiding a widget takes the keyboard focus away from
    // it. On the first build content_ is still null.
    keptFocus_.note(content_);
    if (content_) {
        // The old content is hidden at once, or it would stand beside the new one until it is
        // deleted. The deletion waits for the event loop because this call may come from a signal
        // of a button inside that content.
        content_->hide();
        content_->deleteLater();
    }
    shown_ = true;
    // Nothing suspends between this line and the end of the build, so the canManage() calls in the
    // build methods see the same right.
    shownManage_ = canManage();
    content_ = buildContent();
    contentSlot_->addWidget(content_);
    // At once, not in the next turn as a layout would: the lists show as the load ends.
    content_->show();
    // The button a saved form was opened from has been built anew: the keyboard goes back to it.
    keptFocus_.restore(content_);
}

// The widget is made without a parent and gets one when present() adds it to contentSlot_. The
// stretch at the end keeps short lists at the top.
QWidget *PbxAccountsScreen::buildContent()
{
    auto *content = new QWidget;
    auto *column = ui::bareColumn(content, 16);
    column->addWidget(buildHead());
    column->addWidget(buildAccounts());
    column->addWidget(buildRules());
    column->addStretch();
    return content;
}

QWidget *PbxAccountsScreen::buildHead()
{
    auto *head = new QWidget;
    auto *row = new QHBoxLayout(head);
    row->setContentsMargins(0, 0, 0, 0);
    QLabel *subtitle = mutedLabel(i18n::tr("pbx.subtitle"), 13);
    subtitle->setWordWrap(true);
    row->addWidget(subtitle, 1);
    if (canManage()) {
        QPushButton *add = addButton(QStringLiteral("pbxAddAccount"), i18n::tr("pbx.addAccount"));
        // A slot cannot await, so the coroutine is started detached. An empty optional means a new
        // account.
        connect(add, &QPushButton::clicked, this, [this] { utils::detached(openAccountForm(std::nullopt), "PBX account form"); });
        row->addWidget(add);
    }
    return head;
}

// For a stored account the list's copy serves only to fetch the whole record, and the sheet opens
// with what the server sent. If the fetch fails, the reason shows in the snack bar and no sheet
// opens. A new account skips the fetch.
QCoro::Task<> PbxAccountsScreen::openAccountForm(std::optional<PbxAccount> account)
{
    // The screen may be destroyed during any co_await below, so this guard is taken before the
    // first one and checked before `this` or a member is used again.
    QPointer self(this);
    if (account) {
        const Fetched<PbxAccount> whole = co_await area_->loadAccount(*account);
        if (!self)
            co_return;
        if (whole.failure) {
            SnackBar::enqueue(this, *whole.failure);
            co_return;
        }
        account = whole.value;
    }
    co_await pbx::openAccountForm(this, area_, std::move(account), AppState::companyUsers());
    // Reloads even if the sheet was closed without a save, because changes to numbers are stored
    // at once, each by its own request.
    if (self)
        area_->reload();
}

// Unlike an account, a rule is not fetched again: the form starts from the rule as listed. The
// accounts go along with it.
QCoro::Task<> PbxAccountsScreen::openRuleForm(std::optional<PbxRule> rule)
{
    QPointer self(this);
    co_await pbx::openRuleForm(this, area_, std::move(rule), area_->accounts());
    if (self)
        area_->reload();
}

QWidget *PbxAccountsScreen::webhookCell(const PbxAccount &account)
{
    QFrame *box = ui::roundedBox(QStringLiteral("pbxWebhookBox"), T::field, T::border, 8);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(10, 4, 4, 4);
    ElidedLabel *address = elidedLine(shownAddress(account), 12, T::muted);
    address->setObjectName(QStringLiteral("pbxWebhook"));
    // The system's fixed font brings its own size, so the 12 pixels are set again here.
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(12);
    address->setFont(mono);
    row->addWidget(address, 1);
    if (canManage()) {
        QToolButton *copyButton = ui::iconButton(QStringLiteral("pbxCopyWebhook"), QStringLiteral("content_copy"), i18n::tr("common.copy"), &T::muted, 16);
        // The button copies the real address, and it exists only for those who see it unmasked.
        // The string is captured by value because `account` is a reference that need not live
        // until the click.
        const QString url = pbx::webhookUrl(account.webhookSecret);
        connect(copyButton, &QToolButton::clicked, this, [this, url] { copy(url); });
        row->addWidget(copyButton);
    }
    return box;
}

// The table's cardBuilder, showing an account in one block instead of a row. It repeats the
// content of the columns in buildAccounts(), so a change to one usually needs the same change in
// the other.
QWidget *PbxAccountsScreen::accountCard(const PbxAccount &account)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("pbxAccountCard"));
    card->setProperty("kind", QStringLiteral("card"));
    auto *column = new QVBoxLayout(card);
    auto *head = ui::rowIn(column);
    // The icon's colour tells whether the account is switched on, which is separate from the
    // connection status in the pill below.
    head->addWidget(iconLabel(QStringLiteral("phone"), account.isActive ? T::accent : T::muted, 18));
    head->addWidget(elidedLine(account.shownLabel(), 15, T::text, QFont::DemiBold), 1);
    const QString provider = providerOf(account);
    head->addWidget(new Pill(pbx::providerLabel(provider), providerColor(provider), true));
    if (canManage()) {
        // The card owns the menu, since QToolButton::setMenu does not take ownership. It goes when
        // the card goes.
        auto *menu = new QMenu(card);
        menu->setObjectName(QStringLiteral("pbxAccountMenu"));
        QAction *edit = menu->addAction(i18n::tr("common.edit"));
        edit->setObjectName(QStringLiteral("pbxEditAccount"));
        connect(edit, &QAction::triggered, this, [this, account] { utils::detached(openAccountForm(account), "PBX account form"); });
        QAction *remove = menu->addAction(i18n::tr("common.delete"));
        remove->setObjectName(QStringLiteral("pbxDeleteAccount"));
        connect(remove, &QAction::triggered, this, [this, id = account.id] { utils::detached(deleteAccount(id), "PBX account delete"); });
        QToolButton *more = ui::iconButton(QStringLiteral("pbxAccountMore"), QStringLiteral("more_vert"), i18n::tr("common.actions"), &T::muted, 16);
        more->setPopupMode(QToolButton::InstantPopup);
        more->setMenu(menu);
        head->addWidget(more);
    }
    auto *line = ui::rowIn(column);
    line->addWidget(statusPill(account.connectionStatus));
    if (account.aiEnabled)
        line->addWidget(new Pill(QStringLiteral("AI"), palette::violet, true));
    line->addWidget(mutedLabel(i18n::tr("pbx.lastEvent") + QStringLiteral(": ") + lastEvent(account), 12));
    line->addStretch();
    column->addWidget(webhookCell(account));
    if (!account.lastErrorMessage.isEmpty()) {
        QLabel *warning = clampedLines(QStringLiteral("⚠ ") + account.lastErrorMessage, 12, 2);
        // Replaces the muted colour set by clampedLines; the limit of two lines stays.
        warning->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(palette::red)));
        column->addWidget(warning);
    }
    return card;
}

QWidget *PbxAccountsScreen::buildAccounts()
{
    const QList<PbxAccount> &accounts = area_->accounts();
    if (accounts.isEmpty()) {
        QLabel *none = mutedLabel(i18n::tr("pbx.noAccounts"), 13);
        none->setObjectName(QStringLiteral("pbxNoAccounts"));
        none->setAlignment(Qt::AlignCenter);
        return none;
    }
    auto *table = new ResponsiveTable;
    table->setObjectName(QStringLiteral("pbxAccounts"));
    TableSetup<PbxAccount> setup;
    setup.fitRows = true;
    setup.rows = accounts;
    // Read once and captured, so that the copy and action cells of one table agree whenever their
    // lambdas run.
    const bool manage = canManage();
    setup.columns = {
        {i18n::tr("common.name"), [](const PbxAccount &a) {
             TableCell cell = TableCell::of(a.shownLabel());
             cell.bold = true;
             return cell;
         }},
        {i18n::tr("pbx.provider"), [](const PbxAccount &a) {
             return TableCell::ofPill(PillInfo{pbx::providerLabel(providerOf(a)), providerColor(providerOf(a))});
         }},
        {i18n::tr("pbx.colWebhookUrl"), [this, manage](const PbxAccount &a) {
             TableCell cell = TableCell::of(shownAddress(a));
             cell.color = T::muted;
             if (manage) {
                 const QString url = pbx::webhookUrl(a.webhookSecret);
                 cell.actions = {CellAction{QStringLiteral("content_copy"), T::muted, i18n::tr("common.copy"), [this, url] { copy(url); }}};
             }
             return cell;
         }, false, 300.0},
        {i18n::tr("contacts.status"), [](const PbxAccount &a) { return TableCell::ofPill(statusInfo(a.connectionStatus)); }},
        {QStringLiteral("AI"), [](const PbxAccount &a) {
             TableCell cell = TableCell::of(a.aiEnabled ? QStringLiteral("✓") : i18n::kDash);
             cell.color = a.aiEnabled ? palette::green : T::muted;
             return cell;
         }},
        {i18n::tr("pbx.lastEvent"), [](const PbxAccount &a) {
             TableCell cell = TableCell::of(lastEvent(a));
             cell.color = T::muted;
             return cell;
         }},
        {i18n::tr("common.actions"), [this, manage](const PbxAccount &a) {
             // The column stays, with empty cells, so the set of columns does not depend on the
             // right.
             if (!manage)
                 return TableCell::of(QString());
             // Editing captures a copy of the whole account, since the row reference ends with
             // this call; deleting needs only the id.
             return TableCell::ofActions({
                 CellAction{QStringLiteral("edit"), T::accent, i18n::tr("common.edit"), [this, a] {
                     utils::detached(openAccountForm(a), "PBX account form");
                 }},
                 CellAction{QStringLiteral("delete_outline"), palette::red, i18n::tr("common.delete"), [this, id = a.id] {
                     utils::detached(deleteAccount(id), "PBX account delete");
                 }},
             });
         }, false, 110.0},
    };
    setup.cardBuilder = [this](const PbxAccount &a) { return accountCard(a); };
    table->configure(std::move(setup));
    return table;
}

QWidget *PbxAccountsScreen::ruleCard(const PbxRule &rule)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("pbxRuleCard"));
    auto *column = new QVBoxLayout(card);
    auto *head = ui::rowIn(column);
    head->addWidget(plainLabel(rule.name.isEmpty() ? i18n::kDash : rule.name, 14, QFont::Bold), 1);
    if (!rule.isActive)
        head->addWidget(new Pill(i18n::tr("pbx.inactive"), T::muted, true));
    if (canManage()) {
        QToolButton *edit = ui::iconButton(QStringLiteral("pbxEditRule"), QStringLiteral("edit"), i18n::tr("common.edit"), &T::accent, 16);
        ui::nameForRow(edit, rule.name);
        connect(edit, &QToolButton::clicked, this, [this, rule] { utils::detached(openRuleForm(rule), "PBX rule form"); });
        head->addWidget(edit);
        QToolButton *remove = ui::iconButton(QStringLiteral("pbxDeleteRule"), QStringLiteral("delete_outline"), i18n::tr("common.delete"), palette::red, 16);
        ui::nameForRow(remove, rule.name);
        connect(remove, &QToolButton::clicked, this, [this, id = rule.id] { utils::detached(deleteRule(id), "PBX rule delete"); });
        head->addWidget(remove);
    }
    // A rule without an account id applies to all accounts. With id 7 the text starts as "#7" and
    // becomes the label of account 7 if that account is listed and has one. Otherwise "#7" stays,
    // so the rule never looks as if it applied to all.
    QString scope = i18n::tr("pbx.allAccounts");
    if (rule.pbxAccountId) {
        scope = u'#' + QString::number(*rule.pbxAccountId);
        for (const PbxAccount &a : area_->accounts()) {
            if (a.id == *rule.pbxAccountId && !a.accountLabel.value_or(QString()).isEmpty())
                scope = *a.accountLabel;
        }
    }
    QLabel *scopeLabel = mutedLabel(scope, 12);
    scopeLabel->setObjectName(QStringLiteral("pbxRuleScope"));
    column->addWidget(scopeLabel);
    if (const QString description = rule.description.value_or(QString()); !description.isEmpty())
        column->addWidget(clampedLines(description, 12.5, 2));
    QLabel *instructions = clampedLines(rule.instructions, 12.5, 4);
    instructions->setObjectName(QStringLiteral("pbxRuleInstructions"));
    // Makes room for the 8 pixels of padding above and below set in the style sheet, which would
    // otherwise eat into the four lines. With a line spacing of 15 the limit goes from 15 * 4 + 2
    // = 62 to 78.
    instructions->setMaximumHeight(instructions->maximumHeight() + 16);
    instructions->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px; padding: 8px; }")
                                    .arg(theme::css(T::muted), theme::css(T::field)));
    column->addWidget(instructions);
    return card;
}

// The card is built even when there are no rules, so the button for a new one can still be
// reached. Rules have no table form; each is drawn by ruleCard at any width.
QWidget *PbxAccountsScreen::buildRules()
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("pbxRules"));
    card->setProperty("kind", QStringLiteral("card"));
    auto *column = new QVBoxLayout(card);
    auto *head = ui::rowIn(column);
    head->addWidget(iconLabel(QStringLiteral("smart_toy"), T::accent, 18));
    head->addWidget(plainLabel(i18n::tr("pbx.systemRules"), 15, QFont::Bold), 1);
    if (canManage()) {
        QPushButton *add = addButton(QStringLiteral("pbxNewRule"), i18n::tr("pbx.newRule"));
        connect(add, &QPushButton::clicked, this, [this] { utils::detached(openRuleForm(std::nullopt), "PBX rule form"); });
        head->addWidget(add);
    }
    auto *line = new QFrame;
    line->setProperty("kind", QStringLiteral("divider"));
    line->setFixedHeight(1);
    column->addWidget(line);
    if (area_->rules().isEmpty()) {
        QLabel *none = mutedLabel(i18n::tr("pbx.noRules"), 13);
        none->setAlignment(Qt::AlignCenter);
        column->addWidget(none);
    }
    for (const PbxRule &rule : area_->rules())
        column->addWidget(ruleCard(rule));
    return card;
}
