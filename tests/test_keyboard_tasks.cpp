// Whole tasks done with the keyboard alone against the seeded demo server, as
// a user who knows the way does them: each key is sent to the focused
// control, nothing is clicked, and the keys each task took are counted and
// printed with what each step was.
#include "await.h"
#include "test_main.h"
#include "walk_fixture.h"

#include "i18n/i18n.h"

#include "app/screen_registry.h"
#include "screens/shell/shell.h"
#include "screens/sign_in/login_screen.h"
#include "theme.h"
#include "demo_collection.h"
#include "models/readers.h"
#include "ui/modal_route.h"
#include "ui/tab_order.h"
#include "widgets/responsive_table.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

QWidget *focused() { return QApplication::focusWidget(); }

// Describes a widget for the failure text of Keys::until(): the object name, or the class name
// where there is none, then the accessible name in quotes.
QString nameOf(const QWidget *w)
{
    if (!w)
        return u"(none)"_s;
    const QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    return name + u" \""_s + w->accessibleName() + u'"';
}

bool focusIs(const QString &objectName) { return focused() && focused()->objectName() == objectName; }

// The keys of one task: each sent to what has the focus (the open menu when
// one is up), counted, and the steps written down.
class Keys
{
public:
    // `idle` is called after each key press and each typed text to let the work it started finish,
    // so the next key meets the screen a user would see.
    explicit Keys(std::function<bool()> idle) : idle_(std::move(idle)) {}

    int total() const { return total_; }
    const QStringList &steps() const { return steps_; }

    // A key with modifiers counts as one key: Shift+Tab adds 1 to the total, not 2.
    void press(Qt::Key key, const QString &why, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        send(key, mods);
        steps_.append(u"%1: %2"_s.arg(keyName(key, mods), why));
    }

    // The whole text goes to the control that has the focus at the start, and the wait comes once,
    // after the last letter. Each character counts as a key, so a text of 5 letters adds 5.
    void type(const QString &text, const QString &why)
    {
        QTest::keyClicks(target(), text);
        total_ += int(text.size());
        settle();
        steps_.append(u"%1 typed (%2 keys): %3"_s.arg(text).arg(text.size()).arg(why));
    }

    // Presses `key` until `reached` holds (not at all when it holds already);
    // false after `limit` presses, with what the focus met on the way.
    bool until(Qt::Key key, const std::function<bool()> &reached, const QString &why, int limit = 60,
               Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        int presses = 0;
        QStringList met;
        while (!reached()) {
            // The limit is checked after the condition, so success on the very last press still
            // counts: with a limit of 4, the fourth press may reach the goal and a fifth is not
            // sent.
            if (presses == limit) {
                failure_ = u"%1 x%2 did not reach %3; met: %4"_s.arg(keyName(key, mods)).arg(limit).arg(why, met.join(u", "_s));
                return false;
            }
            send(key, mods);
            ++presses;
            met.append(nameOf(focused()));
        }
        // A goal that held from the start cost nothing, so no step is written for it.
        if (presses > 0)
            steps_.append(u"%1 x%2: %3"_s.arg(keyName(key, mods)).arg(presses).arg(why));
        return true;
    }

    const QString &failure() const { return failure_; }
    void fail(const QString &why) { failure_ = why; }

private:
    static QString keyName(Qt::Key key, Qt::KeyboardModifiers mods)
    {
        return QKeySequence(int(key) | int(mods)).toString();
    }

    static QWidget *target()
    {
        // An open menu does not become the focus widget, so keys sent to the focus would pass it
        // by. The popup is therefore asked for first.
        if (QWidget *popup = QApplication::activePopupWidget())
            return popup;
        return focused();
    }

    void send(Qt::Key key, Qt::KeyboardModifiers mods)
    {
        QWidget *to = target();
        // With nothing focused, the key goes to the active window, so that a first Tab can still
        // bring the focus into it.
        QTest::keyClick(to ? to : QApplication::activeWindow(), key, mods);
        ++total_;
        settle();
    }

    void settle()
    {
        // The idle wait comes first, then the events, so that what finished work has queued, such
        // as a closed form or a moved focus, is handled before the next key.
        idle_();
        test::drainEvents();
    }

    std::function<bool()> idle_;
    int total_ = 0;
    QStringList steps_;
    QString failure_;
};

// The highlighted entry of the open menu. Null when no popup is up, when the popup is not a menu,
// or when no entry is highlighted yet, so callers test it before use.
QAction *activeMenuAction()
{
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    return menu ? menu->activeAction() : nullptr;
}

} // namespace

// QObject has to stay the first base for moc. The fixture is a private base that brings the
// window, the client, the demo server and the signed-in state the tasks use.
class TestKeyboardTasks : public QObject, test::WalkFixture
{
    Q_OBJECT

    AppShell *shell_ = nullptr;

    // The fixture's `taken` is looked up anew at every key through the captured `this`, not stored
    // when the counter is made.
    Keys keys() { return Keys([this] { return taken->waitForIdle(); }); }

    // The keys and steps of a task; a later change that makes it longer fails
    // its budget (the count it took when it was last measured).
    static void report(const char *task, const Keys &k, int budget)
    {
        // The steps are printed before the budget is checked, so a task that has grown longer
        // shows where its keys went. The budget is an upper bound: a shorter way passes. The tasks
        // call this last, since a failed check returns from this function only.
        qInfo().noquote() << u"TASK %1: %2 keys"_s.arg(QString::fromLatin1(task)).arg(k.total());
        for (const QString &step : k.steps())
            qInfo().noquote() << u"  - "_s + step;
        QVERIFY2(k.total() <= budget, "the task takes more keys than it did");
    }

    bool inSidebar() const
    {
        // False when the list is not shown or nothing has the focus, so goTo() goes on pressing F6
        // in those cases.
        auto *list = test::shownChild<QScrollArea>(shell_, u"sidebarList"_s);
        return list && focused() && list->isAncestorOf(focused());
    }

    // The navigation's shown rows, top to bottom.
    QList<QWidget *> navRows() const
    {
        QList<QWidget *> rows;
        for (QWidget *w : shell_->findChildren<QWidget *>()) {
            if (w->isVisible() && w->objectName().startsWith(u"navRow-"_s))
                rows.append(w);
        }
        // findChildren() follows the object tree, which need not be the order on screen, while
        // moveTo() counts arrow presses by index. Sorting by the global y makes one index step
        // equal one press of Down.
        std::sort(rows.begin(), rows.end(),
                  [](QWidget *a, QWidget *b) { return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y(); });
        return rows;
    }

    // Focus on the page widget itself does not count, as isAncestorOf() is false for it: a control
    // inside has to have it.
    bool inPage() const { return shell_->page() && focused() && shell_->page()->isAncestorOf(focused()); }

    // The navigation by F6 and the arrows: the groups on the way opened with
    // Right, the page by Enter, and F6 on into the page.
    bool goTo(Keys &k, const QStringList &groups, const QString &pageId)
    {
        if (!k.until(Qt::Key_F6, [this] { return inSidebar(); }, u"to the navigation"_s, 4))
            return false;
        // The shortest way by the arrows, or by Home or End and then the arrows.
        const auto moveTo = [&](const QString &row) {
            // Works on the rows shown at this moment, since opening a group changes the indexes. A
            // target that is not shown, or a focus that is not on a row, gives false before any
            // key is sent.
            const QString name = u"navRow-"_s + row;
            const QList<QWidget *> rows = navRows();
            const qsizetype to = rows.indexOf(test::shownChild<QWidget>(shell_, name));
            const qsizetype at = rows.indexOf(focused());
            if (to < 0 || at < 0)
                return false;
            // Home costs 1 + `to` presses, End costs rows.size() - `to`, the arrows alone the
            // distance. With 10 rows, from row 8 to row 1, Home and one Down cost 2 against 7, so
            // Home is pressed. From row 2 to row 9, End alone costs 1 against 7. On a tie the
            // arrows are used.
            if (to + 1 < qAbs(to - at))
                k.press(Qt::Key_Home, u"to the first row"_s);
            else if (rows.size() - to < qAbs(to - at))
                k.press(Qt::Key_End, u"to the last row"_s);
            // The focus is read again, because Home or End may have moved it: after Home the way
            // is down although the target was above. If that key landed on the target, until()
            // presses nothing and the direction does not matter.
            const bool down = to > rows.indexOf(focused());
            return k.until(down ? Qt::Key_Down : Qt::Key_Up, [&name] { return focusIs(name); },
                           u"to "_s + rows.at(to)->accessibleName());
        };
        for (const QString &group : groups) {
            // Groups are opened only until the page's row is shown, so groups that are open
            // already cost no keys.
            if (test::shownChild<QWidget>(shell_, u"navRow-"_s + pageId))
                break;
            auto *row = test::shownChild<QWidget>(shell_, u"navRow-"_s + group);
            if (!row || !moveTo(group)) {
                k.fail(u"no row of the group "_s + group);
                return false;
            }
            if (!test::shownChild<QWidget>(shell_, u"navRow-"_s + pageId))
                k.press(Qt::Key_Right, u"opens the group"_s);
        }
        if (!test::shownChild<QWidget>(shell_, u"navRow-"_s + pageId)) {
            k.fail(u"no row of the page "_s + pageId);
            return false;
        }
        if (!moveTo(pageId))
            return false;
        k.press(Qt::Key_Return, u"opens the page"_s);
        // A page that takes the focus by itself when it opens needs no F6 and adds nothing to the
        // count.
        return k.until(Qt::Key_F6, [this] { return inPage(); }, u"to the page"_s, 3);
    }

    bool tabTo(Keys &k, const QString &objectName, const QString &why)
    {
        return k.until(Qt::Key_Tab, [&objectName] { return focusIs(objectName); }, why);
    }

    bool routeUp() const { return route() && route()->isVisible(); }

    // Tab to the button `opener`, then Enter: the route it opens is up, its loads in.
    [[nodiscard]] bool openByTab(Keys &k, const QString &opener, const QString &why, const QString &opens)
    {
        if (!tabTo(k, opener, why))
            return false;
        // Enter may only start the opening, so the route is waited for and then the requests it
        // makes. After a true result the caller can go straight to the form's fields.
        k.press(Qt::Key_Return, opens);
        return QTest::qWaitFor([this] { return routeUp(); }) && taken->waitForIdle();
    }

    int openRoutes() const
    {
        int shown = 0;
        // Counts the routes on show, to tell a form over a card (2) from the card alone (1).
        // Hidden routes that still exist as children of the window are left out.
        for (ModalRoute *r : window->findChildren<ModalRoute *>(Qt::FindDirectChildrenOnly))
            shown += r->isVisible() ? 1 : 0;
        return shown;
    }

    // The shell as the application root shows it: the keyboard on its first control.
    void openShell()
    {
        // No application root runs here, so the test sets the focus itself. It waits for the
        // shell's loads first, so that the tab stops are taken from the loaded shell.
        shell_ = place(new AppShell);
        QVERIFY(taken->waitForIdle());
        const QList<QWidget *> stops = tab_order::stopsIn(shell_);
        QVERIFY(!stops.isEmpty());
        stops.first()->setFocus(Qt::OtherFocusReason);
    }

    // The contacts' first names by id, to tell that a save changed one.
    Json contactNames() const
    {
        Json names = Json::object();
        // Reads the server's own rows, not the screen, so a difference between two calls proves
        // that a save arrived there.
        for (const Json &c : demo_->server().findCollection(u"/contacts"_s)->rows())
            names[std::to_string(models::asInt(models::member(c, "id")))] = models::member(c, "first_name");
        return names;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(startWalks(this));
    }

    void cleanupTestCase() { endWalks(); }

    void init()
    {
        startClient();
        // The keys follow the application's focus widget, which exists only while a window is
        // active, hence the request for an active window.
        QVERIFY(showWindow(QSize(1440, 900), test::Shown::active));
        // The first task signs in by the keyboard; the others start signed in.
        if (QTest::currentTestFunction() == QByteArray("signInAndEditAContact")) {
            // The client is pointed at the demo server without a sign-in, since this task does
            // that with its own keys. The name is compared as a QByteArray because comparing the
            // two char pointers would compare addresses.
            demo_->aimClient();
            return;
        }
        QVERIFY(demo_->signIn(&services, state));
        openShell();
    }

    void cleanup()
    {
        // A task that failed half-way leaves its routes open, perhaps one on top of another. They
        // are rejected one by one, with the events run in between so that route() can move on to
        // the next. The bound of 6 keeps a route that will not close from hanging the run.
        for (int i = 0; i < 6 && route(); ++i) {
            route()->reject();
            test::drainEvents();
        }
        shell_ = nullptr;
        endClient();
    }

    // From the login screen: the e-mail, the password, Enter; then to the
    // contacts, the first row's menu, Edit, a letter added to the first name, Enter.
    void signInAndEditAContact()
    {
        Keys k = keys();
        auto *login = place(new LoginScreen);
        // Takes the first line edit found in the login screen as the e-mail field; the password is
        // found below by its echo mode instead.
        auto *email = login->findChild<QLineEdit *>();
        QVERIFY(email);
        QTRY_VERIFY(focused());
        QVERIFY2(k.until(Qt::Key_Tab, [email] { return focused() == email; }, u"to the e-mail"_s), qPrintable(k.failure()));
        const DemoUser &user = demo_->data().users.first();
        k.type(user.email, u"the e-mail"_s);
        QVERIFY2(k.until(Qt::Key_Tab, [] { auto *e = qobject_cast<QLineEdit *>(focused()); return e && e->echoMode() == QLineEdit::Password; },
                         u"to the password"_s), qPrintable(k.failure()));
        k.type(user.password, u"the password"_s);
        k.press(Qt::Key_Return, u"signs in"_s);
        QTRY_COMPARE(state->status(), AuthStatus::signedIn);
        // Stands in for the application's root switcher: the login screen is removed only after
        // the state reports the sign-in, then the shell takes its place.
        delete login;
        openShell();
        const Json before = contactNames();
        QVERIFY2(goTo(k, {u"nav.contacts"_s}, u"contacts-all"_s), qPrintable(k.failure()));
        // The predicate returns a pointer, which counts as reached when it is not null.
        QVERIFY2(k.until(Qt::Key_Tab, [] { return qobject_cast<ResponsiveTable *>(focused()); }, u"to the table"_s),
                 qPrintable(k.failure()));
        k.press(Qt::Key_Menu, u"the row's actions"_s);
        QVERIFY2(k.until(Qt::Key_Down, [] { auto *a = activeMenuAction(); return a && a->text() == i18n::tr("common.edit"); },
                         u"to Edit"_s, 12), qPrintable(k.failure()));
        k.press(Qt::Key_Return, u"opens the form"_s);
        QTRY_VERIFY(routeUp() && focusIs(u"contactFirstName"_s));
        // End drops a selection the field may have, so the letter is added to the name instead of
        // replacing it.
        k.press(Qt::Key_End, u"to the end of the first name"_s);
        k.type(u"a"_s, u"the change"_s);
        k.press(Qt::Key_Return, u"saves"_s);
        QTRY_VERIFY(!route());
        const Json after = contactNames();
        QVERIFY(after != before);
        // The form sent its loyalty card as a series choice; the contact holds the code issued for it.
        for (const Json &c : demo_->server().findCollection(u"/contacts"_s)->rows()) {
            const std::string id = std::to_string(models::asInt(models::member(c, "id")));
            // The changed contact is found by comparing its first name before and after, so the
            // check does not depend on which row the table shows first.
            if (models::member(after, id.c_str()) != models::member(before, id.c_str())) {
                const QString card = models::asString(models::member(models::member(c, "custom_fields"), "loyalty_card"));
                QVERIFY2(card.startsWith(u"LC-"_s), qPrintable(card));
            }
        }
        // The e-mail and password are typed in full, so the budget also depends on the length of
        // the first demo user's credentials.
        report("sign in and edit a contact", k, 45);
    }

    // To the suppliers, Add, the name, Enter; the new supplier's card, its
    // contacts, Add contact, the first name, Enter.
    void createASupplierWithAContact()
    {
        Keys k = keys();
        QVERIFY2(goTo(k, {u"nav.warehouse"_s, u"nav.suppliers"_s}, u"suppliers"_s), qPrintable(k.failure()));
        QVERIFY2(tabTo(k, u"supListAdd"_s, u"to Add supplier"_s), qPrintable(k.failure()));
        k.press(Qt::Key_Return, u"opens the form"_s);
        QTRY_VERIFY(routeUp() && focused());
        QVERIFY2(tabTo(k, u"supFormNameInput"_s, u"to the name"_s), qPrintable(k.failure()));
        k.type(u"Garni Timber"_s, u"the name"_s);
        k.press(Qt::Key_Return, u"saves"_s);
        QTRY_VERIFY(!route());
        QVERIFY2(tabTo(k, u"supListSearch"_s, u"to the search"_s), qPrintable(k.failure()));
        k.type(u"Garni"_s, u"the search finds the new supplier"_s);
        // While the search holds back its request there is nothing to wait for, so the idle wait
        // alone could return too early. The pause lets the request start, and the idle wait after
        // it covers the reply. It adds no keys.
        QTest::qWait(600);   // the search waits for the typing to pause
        QVERIFY(taken->waitForIdle());
        test::drainEvents();
        // The rows share one object name, so the accessible name tells the new supplier's row from
        // the others.
        QVERIFY2(k.until(Qt::Key_Tab, [] { return focusIs(u"supListRow"_s) && focused()->accessibleName() == u"Garni Timber"; },
                         u"to the new supplier's row"_s), qPrintable(k.failure()));
        k.press(Qt::Key_Return, u"opens its card"_s);
        QTRY_VERIFY(routeUp());
        QVERIFY(taken->waitForIdle());
        QVERIFY2(tabTo(k, u"supDetailTabs"_s, u"to the card's tabs"_s), qPrintable(k.failure()));
        k.press(Qt::Key_Right, u"to its contacts"_s);
        QVERIFY(taken->waitForIdle());
        QVERIFY2(tabTo(k, u"supContactsAdd"_s, u"to Add contact"_s), qPrintable(k.failure()));
        k.press(Qt::Key_Return, u"opens the contact form"_s);
        QTRY_VERIFY(focusIs(u"supContactFirstInput"_s));
        k.type(u"Ani"_s, u"the first name"_s);
        k.press(Qt::Key_Return, u"saves"_s);
        // Here route() does not become null: the contact form closes and the supplier's card below
        // it stays, so one open route is the sign that the save went through.
        QTRY_COMPARE(openRoutes(), 1);
        QVERIFY(taken->waitForIdle());
        QVERIFY(test::shownChild<QWidget>(route(), u"supContactEdit"_s));
        // Twenty of the 46 keys are text: 12 for the name, 5 for the search and 3 for the contact.
        report("create a supplier with a contact", k, 46);
    }

    void addATransaction()
    {
        Keys k = keys();
        QVERIFY2(goTo(k, {u"nav.finance"_s}, u"finance-transactions"_s), qPrintable(k.failure()));
        QVERIFY2(openByTab(k, u"txAdd"_s, u"to New transaction"_s, u"opens the form"_s), qPrintable(k.failure()));
        // Counted before the save, so the comparison below proves exactly one new row on the
        // server, not merely a closed form.
        const qsizetype before = demo_->server().findCollection(u"/finance/transactions"_s)->rows().size();
        QVERIFY2(tabTo(k, u"txAmount"_s, u"to the amount"_s), qPrintable(k.failure()));
        k.type(u"15000"_s, u"the amount"_s);
        k.press(Qt::Key_Return, u"saves"_s);
        QTRY_VERIFY(!route());
        QCOMPARE(demo_->server().findCollection(u"/finance/transactions"_s)->rows().size(), before + 1);
        report("add a transaction", k, 25);
    }

    void addACustomFormRecord()
    {
        Keys k = keys();
        // The navigation row is named after the form's id, which is looked up in the demo data by
        // its key. If no form matched, the id would stay 0 and goTo() would fail for want of a row
        // "custom-form-0".
        qint64 formId = 0;
        for (const Json &form : demo_->server().findCollection(u"/custom-forms"_s)->rows()) {
            if (models::asString(models::member(form, "form_key")) == u"properties")
                formId = models::asInt(models::member(form, "id"));
        }
        QVERIFY2(goTo(k, {u"nav.custom_forms"_s}, u"custom-form-"_s + QString::number(formId)), qPrintable(k.failure()));
        QVERIFY2(openByTab(k, u"cfAddRecord"_s, u"to Add record"_s, u"opens the record form"_s), qPrintable(k.failure()));
        // The form has to open with the title focused: the text is typed at once, with no Tab to
        // find the field.
        QVERIFY(focusIs(u"cfRecordInput_title"_s));
        k.type(u"Garden flat"_s, u"the title"_s);
        k.press(Qt::Key_Return, u"saves"_s);
        QTRY_VERIFY(!route());
        QVERIFY(taken->waitForIdle());
        report("add a custom-form record", k, 23);
    }

    void changeACompanySetting()
    {
        Keys k = keys();
        QVERIFY2(goTo(k, {u"nav.company"_s}, u"company-settings"_s), qPrintable(k.failure()));
        // Compared as text with the settings after the save, so the check is that something
        // changed on the server, not which value it became.
        const std::string before = demo_->data().companySettings.dump();
        QVERIFY2(tabTo(k, u"csetItemsPerPage"_s, u"to Items per page"_s), qPrintable(k.failure()));
        k.press(Qt::Key_Down, u"the next choice"_s);
        // Goes backwards with Shift+Tab, as the save button comes before this field in the tab
        // order used here; the budget of 17 counts on that way.
        QVERIFY2(k.until(Qt::Key_Tab, [] { return focusIs(u"csetSave"_s); }, u"back to Save settings"_s, 60, Qt::ShiftModifier),
                 qPrintable(k.failure()));
        k.press(Qt::Key_Return, u"saves"_s);
        QVERIFY(taken->waitForIdle());
        QVERIFY(demo_->data().companySettings.dump() != before);
        report("change a company setting", k, 17);
    }

    void openASupportTicketAndReply()
    {
        Keys k = keys();
        QVERIFY2(goTo(k, {u"nav.company"_s, u"nav.billing"_s}, u"billing-support"_s), qPrintable(k.failure()));
        QVERIFY2(openByTab(k, u"supportNewTicket"_s, u"to New ticket"_s, u"opens the form"_s), qPrintable(k.failure()));
        QVERIFY(focusIs(u"ticketSubject"_s));
        k.type(u"Invoice PDF"_s, u"the subject"_s);
        QVERIFY2(tabTo(k, u"ticketMessage"_s, u"to the message"_s), qPrintable(k.failure()));
        k.type(u"It is blank"_s, u"the message"_s);
        QVERIFY2(tabTo(k, u"newTicketSave"_s, u"to Send"_s), qPrintable(k.failure()));
        k.press(Qt::Key_Return, u"sends"_s);
        QTRY_VERIFY(!route());
        QVERIFY(taken->waitForIdle());
        QVERIFY2(openByTab(k, u"supportTickets"_s, u"to the tickets"_s, u"opens the first ticket"_s), qPrintable(k.failure()));
        QVERIFY(focusIs(u"threadReply"_s));
        // The ticket just sent has to be the one that Enter opens from the list, so its subject is
        // checked before a reply is written into the thread.
        QCOMPARE(test::shownChild<QLabel>(route(), u"threadSubject"_s)->text(), u"Invoice PDF"_s);
        // Counted before the reply; afterwards the thread has to show exactly one message more.
        // The count is retried because the reply appears only once it has gone through.
        const int messages = int(test::shownChildren<QWidget>(route(), u"threadMessage"_s).size());
        k.type(u"Thanks"_s, u"the reply"_s);
        k.press(Qt::Key_Return, u"sends the reply"_s);
        QTRY_COMPARE(int(test::shownChildren<QWidget>(route(), u"threadMessage"_s).size()), messages + 1);
        k.press(Qt::Key_Escape, u"closes the thread"_s);
        QTRY_VERIFY(!route());
        // Closing the thread has to give the focus back to the list it was opened from, so that
        // the user can go on from there.
        QVERIFY(focusIs(u"supportTickets"_s));
        // Text makes up 28 of the 53 keys (11 for the subject, 11 for the message, 6 for the
        // reply), which leaves 25 for finding the way.
        report("open a support ticket and reply", k, 53);
    }
};

KELO_TEST_MAIN(TestKeyboardTasks)
#include "test_keyboard_tasks.moc"
