/*
 * Shows the mailboxes held by one EmailAccountsArea as a table or as cards, and runs the actions
 * on them. The area's changed signal drives the display: the table is set up again once loading
 * has ended, then the loading, error or content state is presented. Table buttons and card menus
 * are both made from kActions and meet in runAction, which starts a detached coroutine per action.
 * A coroutine that uses the screen again after a wait checks a QPointer first, because the page
 * may have been closed meanwhile.
 */
#include "screens/email/email_accounts_screen.h"

#include "areas/email/email_accounts_area.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "screens/email/account_form_sheet.h"
#include "nav/app_nav.h"
#include "screens/email/connection_test_report.h"
#include "screens/email/rules_sheet.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/plain_tooltip.h"
#include "ui/responsive.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/entity_list.h"
#include "widgets/page_header.h"
#include "widgets/pill.h"
#include "widgets/responsive_table.h"
#include "widgets/status_view.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Empty for a company mailbox, whatever owner name the record holds; the table then shows a dash
// and the card leaves the part out.
QString ownerName(const EmailAccountRecord &row) { return row.isUserOwned() ? row.ownerUserName : QString(); }

QString typeText(const EmailAccountRecord &row) { return i18n::tr(row.isUserOwned() ? "emailAcc.typeUser" : "emailAcc.typeCompany"); }

PillInfo aiPill(const EmailAccountRecord &row)
{
    if (row.aiEnabled)
        return {i18n::tr("emailAcc.aiBadge"), palette::violet, false};
    return {i18n::tr("emailAcc.aiOff"), T::muted, false};
}

// The entries of an account's ⋮ menu and its action buttons, in order.
struct ActionDef {
    // The key that runAction compares: a new entry here does nothing until runAction has a branch
    // for it.
    const char *value;
    // A translation key, not text; it is translated when a button or menu entry is made.
    const char *label;
    const char *icon;
    bool needsManage;   // else "view" suffices
};

// The table and the cards both read this list, so an entry's order and right are the same in both.
// A user with only "email.view" gets just "rules"; one with "integrations.manage" gets all four,
// since canView() includes canManage().
const ActionDef kActions[] = {
    {"edit", "common.edit", "edit", true},
    {"rules", "emailAcc.rules", "smart_toy", false},
    {"test", "emailAcc.test", "wifi_tethering", true},
    {"delete", "common.delete", "delete_outline", true},
};

} // namespace

namespace email_accounts_screen {

// The order of the tests matters: an inactive mailbox is shown as inactive even when its last
// connection status was "error". A status other than "connected" and "error", an empty one too,
// counts as pending.
PillInfo statusPill(const EmailAccountRecord &row)
{
    if (!row.isActive)
        return {i18n::tr("emailAcc.stInactive"), palette::red, true};
    const QString &status = row.connectionStatus;
    if (status == u"connected")
        return {i18n::tr("emailAcc.stConnected"), palette::green, true};
    if (status == u"error")
        return {i18n::tr("common.error"), palette::red, true};
    return {i18n::tr("emailAcc.stPending"), palette::amber, true};
}

// Repeats the order of statusPill, so the reason goes only with the error pill: an inactive
// mailbox gets none, even if an old message is still in the record.
std::optional<QString> statusTip(const EmailAccountRecord &row)
{
    if (!row.isActive || row.connectionStatus != u"error")
        return std::nullopt;
    return row.lastErrorMessage;
}

QCoro::Task<> open(QWidget *context)
{
    const responsive::ContentBuilder build = [](QWidget *parent) -> QWidget * {
        return new EmailAccountsScreen(parent);
    };
    co_await responsive::pushPage(context, build);
}

} // namespace email_accounts_screen

EmailAccountsScreen::EmailAccountsScreen(QWidget *parent) : QWidget(parent), area_(new EmailAccountsArea(this))
{
    setObjectName(QStringLiteral("emailAccountsScreen"));
    setProperty("kind", QStringLiteral("page"));
    setAttribute(Qt::WA_StyledBackground);
    auto *column = ui::bareColumn(this);
    auto *header = new PageHeader(i18n::tr("emailAcc.title"));
    QToolButton *refresh = header->addIconButton(QStringLiteral("refresh"), i18n::tr("common.refresh"));
    refresh->setObjectName(QStringLiteral("emailAccRefresh"));
    connect(refresh, &QToolButton::clicked, area_, &EmailAccountsArea::reload);
    column->addWidget(header);
    // buildContent() runs here and sets add_, empty_ and table_, which present() and
    // presentTable() use without a null check; so this comes before the signal is connected and
    // the first load starts.
    stack_ = new StatusView(QStringLiteral("emailAcc"), buildContent(), [this] { area_->reload(); });
    column->addWidget(stack_, 1);
    // While a load runs, the table keeps the rows it was last given; it is set up again only by a
    // change that finds the load ended.
    connect(area_, &EmailAccountsArea::changed, this, [this] {
        if (!area_->isLoading())
            presentTable();
        present();
    });
    area_->reload();
    // Shows the area's present state at once, without waiting for its next signal.
    present();
}

bool EmailAccountsScreen::isLoading() const { return area_->isLoading(); }

// Without an AppState no right is granted, so the add button and the managing actions stay away.
bool EmailAccountsScreen::canManage() const
{
    const AppState *state = AppState::instance();
    return state && state->can(QStringLiteral("integrations.manage"));
}

// The right to manage includes the right to view, so a manager needs no separate "email.view" for
// the rules.
bool EmailAccountsScreen::canView() const
{
    const AppState *state = AppState::instance();
    return canManage() || (state && state->can(QStringLiteral("email.view")));
}

// The widgets are made without a parent and get one when their layout is installed in the content
// or the card. The empty text and the table share one card, and present() shows one of the two.
QWidget *EmailAccountsScreen::buildContent()
{
    auto *content = new QWidget;
    auto *column = ui::paddedColumn(content, {16, 16, 16, 16}, 12);
    auto *top = ui::rowIn(column, 8);
    QLabel *subtitle = mutedLabel(i18n::tr("emailAcc.subtitle"), 13);
    subtitle->setWordWrap(true);
    top->addWidget(subtitle, 1);
    auto *inbox = new QPushButton(icons::icon(QStringLiteral("inbox"), &T::text), i18n::tr("emailAcc.inbox"));
    inbox->setObjectName(QStringLiteral("emailAccInbox"));
    inbox->setProperty("variant", QStringLiteral("outlined"));
    connect(inbox, &QPushButton::clicked, this, [this] { utils::detached(openInbox(), "e-mail inbox page"); });
    top->addWidget(inbox);
    add_ = new QPushButton(icons::icon(QStringLiteral("add"), QColor(Qt::white)), i18n::tr("emailAcc.addAccount"));
    add_->setObjectName(QStringLiteral("emailAccAdd"));
    connect(add_, &QPushButton::clicked, this,
            [this] { utils::detached(openForm(std::nullopt), "e-mail account form"); });
    top->addWidget(add_);

    auto *card = new QFrame;
    card->setProperty("kind", QStringLiteral("card"));
    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    empty_ = mutedLabel(i18n::tr("emailAcc.noAccounts"), 13.5);
    empty_->setObjectName(QStringLiteral("emailAccEmpty"));
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setContentsMargins(0, 40, 0, 40);
    cardColumn->addWidget(empty_);
    table_ = new ResponsiveTable;
    table_->setObjectName(QStringLiteral("emailAccTable"));
    cardColumn->addWidget(table_, 1);
    column->addWidget(card, 1);
    return content;
}

void EmailAccountsScreen::present()
{
    // The rows alone choose between the empty text and the table; loading and error are left to
    // the StatusView around them.
    const bool none = area_->rows().isEmpty();
    // The right is read again at each present, so a changed right reaches the button with the
    // area's next signal.
    add_->setVisible(canManage());
    stack_->present(area_->isLoading(), area_->error());
    empty_->setVisible(none);
    table_->setVisible(!none);
}

// Hands the table a complete new setup, both columns and card builder, instead of changing single
// rows.
void EmailAccountsScreen::presentTable()
{
    // Both rights are read once and copied into the actions column, so all rows of one setup offer
    // the same actions. A right changed later shows in the table after the next setup.
    const bool manage = canManage();
    const bool view = canView();
    TableSetup<EmailAccountRecord> setup;
    setup.breakpoint = kCardsBelow;
    setup.rows = area_->rows();
    setup.columns = {
        {i18n::tr("common.name"),
         [](const EmailAccountRecord &row) {
             // Only a missing label becomes a dash; a label that is present but empty stays empty.
             TableCell cell = TableCell::of(row.accountLabel.value_or(i18n::kDash));
             cell.bold = true;
             return cell;
         }},
        {QStringLiteral("Email"), [](const EmailAccountRecord &row) { return TableCell::of(row.emailAddress); }, false,
         220.0},
        {i18n::tr("contacts.type"), [](const EmailAccountRecord &row) { return TableCell::of(typeText(row)); }},
        {i18n::tr("emailAcc.owner"),
         [](const EmailAccountRecord &row) {
             const QString owner = ownerName(row);
             return TableCell::of(owner.isEmpty() ? i18n::kDash : owner);
         }},
        {i18n::tr("contacts.status"),
         [](const EmailAccountRecord &row) {
             TableCell cell = TableCell::ofPill(email_accounts_screen::statusPill(row));
             cell.tooltip = email_accounts_screen::statusTip(row).value_or(QString());
             return cell;
         }},
        {QStringLiteral("AI"), [](const EmailAccountRecord &row) { return TableCell::ofPill(aiPill(row)); }},
        {i18n::tr("common.actions"),
         [this, manage, view](const EmailAccountRecord &row) {
             QList<CellAction> actions;
             for (const ActionDef &a : kActions) {
                 if (!(a.needsManage ? manage : view))
                     continue;
                 const QString value = QString::fromLatin1(a.value);
                 const QColor color = value == u"delete" ? palette::red : T::accent;
                 // The action keeps its own copy of the row, because the area's rows may be
                 // replaced by a load before the button is clicked.
                 actions.append({QString::fromLatin1(a.icon), color, i18n::tr(a.label),
                                 [this, value, row] { runAction(value, row); }});
             }
             return TableCell::ofActions(actions);
         },
         false, 172.0},
    };
    setup.cardBuilder = [this](const EmailAccountRecord &row) { return accountCard(row); };
    table_->configure(std::move(setup));
}

// The narrow form of a table row, with the same pills, tip and actions. A missing label leaves the
// title empty here, where the table shows a dash.
QWidget *EmailAccountsScreen::accountCard(const EmailAccountRecord &row)
{
    const bool active = row.isActive;
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("emailAccCard"));
    card->setProperty("kind", QStringLiteral("card"));
    auto *line = ui::paddedRow(card, {14, 12, 10, 12}, 12);
    line->addWidget(iconLabel(QStringLiteral("alternate_email"), active ? T::accent : T::muted, 22));
    auto *texts = ui::columnIn(line, 2, 1);
    QLabel *title = plainLabel(row.accountLabel.value_or(QString()), 14, QFont::DemiBold);
    title->setObjectName(QStringLiteral("emailAccCardTitle"));
    texts->addWidget(title);
    // Address and type are always there; the owner joins only when ownerName gives one. A company
    // mailbox thus has two parts, a user's mailbox with a known owner three.
    QStringList parts{row.emailAddress, typeText(row)};
    if (const QString owner = ownerName(row); !owner.isEmpty())
        parts.append(owner);
    QLabel *subtitle = mutedLabel(parts.join(QStringLiteral(" · ")), 12.5);
    subtitle->setObjectName(QStringLiteral("emailAccCardSubtitle"));
    texts->addWidget(subtitle);
    // Shown only when the AI is on, to save room; the table's AI column also names the off state.
    if (row.aiEnabled)
        line->addWidget(entity_list::makePill(aiPill(row)));
    Pill *status = entity_list::makePill(email_accounts_screen::statusPill(row));
    status->setObjectName(QStringLiteral("emailAccCardStatus"));
    if (const std::optional<QString> tip = email_accounts_screen::statusTip(row))
        ui::setPlainToolTip(status, *tip);
    line->addWidget(status);

    // The menu belongs to the card, so it goes with the card even when no button takes it.
    auto *menu = new QMenu(card);
    menu->setObjectName(QStringLiteral("emailAccCardMenu"));
    for (const ActionDef &a : kActions) {
        if (!(a.needsManage ? canManage() : canView()))
            continue;
        QAction *entry = menu->addAction(i18n::tr(a.label));
        entry->setData(QString::fromLatin1(a.value));
        // The key and the row are copied, since the entry is triggered long after this loop has
        // ended.
        connect(entry, &QAction::triggered, this,
                [this, value = QString::fromLatin1(a.value), row] { runAction(value, row); });
    }
    // A user with neither right has no entries, and then no ⋮ button is made that would open an
    // empty menu.
    if (!menu->isEmpty()) {
        QToolButton *more = ui::iconButton(QStringLiteral("emailAccCardMore"), QStringLiteral("more_vert"),
                                           i18n::tr("common.actions"), ui::IconTone::muted);
        more->setPopupMode(QToolButton::InstantPopup);
        more->setMenu(menu);
        line->addWidget(more);
    }
    if (!active) {
        // The effect covers the card with everything in it, pills and menu button included, at 55
        // % opacity. It only changes the painting: the menu still works, so an inactive mailbox
        // can be edited or deleted.
        auto *faded = new QGraphicsOpacityEffect(card);
        faded->setOpacity(0.55);
        card->setGraphicsEffect(faded);
    }
    return card;
}

// An unknown key does nothing. The coroutines take the row by value, so the reference given here
// need not outlive this call although they run on after it.
void EmailAccountsScreen::runAction(const QString &action, const EmailAccountRecord &row)
{
    if (action == u"edit")
        utils::detached(openForm(row), "e-mail account form");
    else if (action == u"rules")
        utils::detached(openRules(row), "e-mail rules");
    else if (action == u"test")
        utils::detached(test(row), "e-mail account test");
    else if (action == u"delete")
        utils::detached(remove(row), "e-mail account delete");
}

QCoro::Task<> EmailAccountsScreen::openForm(std::optional<EmailAccountRecord> row)
{
    // Taken before the first wait, while the screen surely exists; each later wait that is
    // followed by work on the screen is followed by a check of it.
    QPointer self(this);
    if (row) {
        const Fetched<EmailAccountRecord> record = co_await area_->loadAccount(*row);
        if (!self)
            co_return;
        if (record.failure) {
            SnackBar::enqueue(this, *record.failure);
            co_return;
        }
        // The full record replaces the list's row, so the form is filled from what the area has
        // just loaded. For a new mailbox this block is skipped and the form opens without a row.
        row = record.value;
    }
    // The result has three cases: none ends here without a reload, an empty text reloads the list
    // and stops, and any other text is a report that is shown after the reload.
    const std::optional<QString> result = co_await account_form::open(this, area_, std::move(row));
    if (!self || !result)
        co_return;
    // Awaited, not merely started, so the load has ended before an alert covers the page; as this
    // is one more wait, the screen is checked again.
    co_await area_->load();
    if (!self || result->isEmpty())
        co_return;
    app_dialog::AlertOptions options{std::nullopt, i18n::tr("emailAcc.testTitle"), ConfirmType::warning};
    const QString report = *result;
    co_await app_dialog::showAppAlert(this, report, options);
}

QCoro::Task<> EmailAccountsScreen::test(EmailAccountRecord row)
{
    QPointer self(this);
    SnackBar::enqueue(this, i18n::tr("emailAcc.testing"));
    const Fetched<EmailConnectionTest> tested = co_await area_->testAccount(row.id);
    if (!self)
        co_return;
    // A request that failed is told in a snack bar and ends here. A test that ran but found a bad
    // leg is no failure in this sense: it goes on to the alert as a warning.
    if (tested.failure) {
        SnackBar::enqueue(this, *tested.failure);
        co_return;
    }
    co_await email_accounts_screen::showTestReport(this, tested.value);
    // The list is loaded again once the alert is closed, whether the test passed or not.
    if (self)
        area_->reload();
}

QCoro::Task<> EmailAccountsScreen::remove(EmailAccountRecord row)
{
    // Holds the area and the id instead of the screen and the row, as deleting needs no more. The
    // dialog gets it as a function and decides when it runs.
    const app_dialog::Delete remove = [area = area_, id = row.id] { return area->deleteAccount(id); };
    const std::optional<QString> title = i18n::tr("common.delete");
    co_await app_dialog::confirmedDelete(this, i18n::tr("emailAcc.deleteConfirm"), remove, title);
}

QCoro::Task<> EmailAccountsScreen::openRules(EmailAccountRecord row)
{
    // The right to manage is read at the moment of opening and given to the sheet as a plain
    // value, next to the id and a label that is empty when the mailbox has none.
    rules_sheet::Account account{row.id, row.accountLabel.value_or(QString()), canManage()};
    co_await rules_sheet::open(this, std::move(account));
}

QCoro::Task<> EmailAccountsScreen::openInbox()
{
    // Through the page map and its gate: the inbox opens this page too.
    const QString inbox = QStringLiteral("email-inbox");
    // A refusal by the gate ends here, with no page pushed.
    if (!app_nav::admit(this, inbox))
        co_return;
    // The page id is captured by value, so the builder does not depend on this coroutine's local
    // variable.
    const responsive::ContentBuilder build = [inbox](QWidget *parent) { return app_nav::buildPage(inbox, std::nullopt, parent); };
    co_await responsive::pushPage(this, build);
}
