// The recurring payments, taxes and salaries pages and their sheets over
// their areas: rows, buttons and menus by right; the forms' checks and what a
// save sends; the day picker and hint; the tax period; the salary preview and
// the employee choice; and how every finance page and sheet starts: its
// requests and its initial values. (What the areas ask by filter, their
// totals and readers are tested without a window in test_finance_records_area.)
#include "await.h"
#include "fake_server.h"
#include "finance_fixtures.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "areas/finance/finance_kit.h"
#include "areas/finance/finance_overview_area.h"
#include "areas/finance/recurring_area.h"
#include "areas/finance/salaries_area.h"
#include "areas/finance/taxes_area.h"
#include "areas/finance/transactions_area.h"
#include "i18n/i18n.h"
#include "screens/finance/categories_sheet.h"
#include "screens/finance/day_picker.h"
#include "screens/finance/finance_overview_screen.h"
#include "screens/finance/finance_recurring_screen.h"
#include "screens/finance/finance_salaries_screen.h"
#include "screens/finance/finance_taxes_screen.h"
#include "screens/finance/finance_transactions_screen.h"
#include "screens/finance/money_account_sheet.h"
#include "screens/finance/recurring_form_sheet.h"
#include "screens/finance/salary_form_sheet.h"
#include "screens/finance/tax_form_sheet.h"
#include "screens/finance/tx_form_sheet.h"
#include "theme.h"
#include "ui/elided_label.h"
#include "ui/file_dialogs.h"
#include "ui/icon_button.h"
#include "ui/switch_toggle.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/form/date_input.h"
#include "widgets/form/field_problems.h"
#include "widgets/pill.h"
#include "widgets/responsive_table.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::finance;
using test::shownChildren;

namespace {

// The ISO form, such as 2026-03-07, which the date fields, the request bodies and the proposed
// file names use.
QString today() { return QDate::currentDate().toString(Qt::ISODate); }
// The first seven characters of the ISO date, so 2026-03-07 gives 2026-03, the form in which
// periods are stored and sent.
QString thisMonth() { return today().left(7); }

// The file name an export last proposed. It lives at file scope because initTestCase() hands out
// its address for the whole run; init() clears it, so a name from an earlier test cannot pass for
// a new one.
QString proposedName;

} // namespace

// Shows the pages and sheets in a real window against a scripted server, and checks both what is
// on screen and what was sent. A test signs in with a set of rights, scripts the replies with a
// serve function, opens the page, acts on its widgets, and then waits on "taken" before it reads
// the last request. The replies have to be scripted before the page is opened, because a page asks
// for its data as it starts. init() and cleanup() give each test its own client and window, and
// sheet_ holds on to the form a test has launched.
class TestFinanceRecords : public QObject, FinanceFixture
{
    Q_OBJECT

    std::shared_ptr<const bool> sheet_;

    // Returns the page when its list has loaded and no request is open, so a test can read rows
    // and count requests at once. It works for pages whose area has a list(); theStartupRequests()
    // places its pages itself.
    template <typename Page>
    Page *openPage()
    {
        auto *page = place(new Page);
        // A failed wait shows in what the test reads next.
        (void)QTest::qWaitFor([page] { return !page->area()->list().isLoading(); });
        (void)taken->waitForIdle();
        // Work queued by the last reply may still have to run before the table and the buttons
        // show it.
        test::drainEvents();
        return page;
    }

    // Tests read rows from this model, so they compare the texts of the cells without depending on
    // how wide the columns are drawn.
    static QAbstractItemModel *model(ResponsiveTable *table) { return table->middlePart()->model(); }

    // Whether the row named so has its menu button.
    static bool rowActions(ResponsiveTable *table, const QString &row)
    {
        // The button is known by its accessible name, made of the word for actions and the row's
        // name. The caller must therefore give the row's name exactly as the page builds it: type
        // and period for a tax, employee and period for a salary.
        return accessibleNamed(table, ui::rowActionName(i18n::tr("common.actions"), row)) != nullptr;
    }

    // The items of a row's menu, by their names.
    template <typename Page, typename Row>
    QStringList menuItems(Page *page, const Row &row, const char *menuName)
    {
        // The caller owns the menu that rowMenu() returns, and the unique_ptr deletes it when the
        // names have been read.
        const std::unique_ptr<QMenu> menu(page->rowMenu(row));
        QStringList names;
        // No menu, or one of another name, gives an empty list, so the caller's comparison fails
        // with a readable difference and nothing is read through a null pointer.
        if (!menu || menu->objectName() != QLatin1String(menuName))
            return names;
        // Object names are compared, not texts, so the checks do not depend on the language, and
        // the order of the entries is checked as well.
        for (const QAction *action : menu->actions())
            names << action->objectName();
        return names;
    }

    // Triggers the entry of a row's menu.
    template <typename Page, typename Row>
    void pickFromMenu(Page *page, const Row &row, const char *menuName, const QString &item)
    {
        const std::unique_ptr<QMenu> menu(page->rowMenu(row));
        // QVERIFY in a helper leaves the helper only, not the test that called it. The test
        // notices at its next check, when the dialog it waits for does not come.
        QVERIFY(menu && menu->objectName() == QLatin1String(menuName));
        QAction *action = menu->findChild<QAction *>(item);
        QVERIFY(action);
        // The menu is deleted on return, while the question the entry asks is still to appear;
        // callers wait for it with QTRY_VERIFY(dialog()).
        action->trigger();
    }

    void expectAlert(const QString &message, ConfirmType type)
    {
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->message, message);
        QCOMPARE(dialog()->icon, iconOf(type));
        QVERIFY(answerDialogAndWait(true));
    }

    // A sheet's save button is named after the sheet: "taxForm" gives "taxFormSave".
    void save(const char *sheet) const
    {
        auto *button = inRoute<QPushButton>(QString::fromLatin1(sheet) + u"Save"_s);
        QVERIFY(button);
        button->click();
    }

    // A widget of that name anywhere over the window (a dialog over a sheet).
    template <typename W = QWidget>
    W *anywhere(const QString &name) const
    {
        // The search covers the whole window because the day picker lies over the sheet, outside
        // what inRoute() is used for. Hidden widgets of the same name are passed over, so null
        // means that none is visible.
        for (W *w : window->findChildren<W *>(name)) {
            if (w->isVisible())
                return w;
        }
        return nullptr;
    }

    // These three read a field straight away, so the sheet that has it must be open.
    QString boxText(const char *name) const { return inRoute<QComboBox>(QString::fromLatin1(name))->currentText(); }
    QString lineText(const char *name) const { return inRoute<QLineEdit>(QString::fromLatin1(name))->text(); }
    QString dateText(const char *name) const { return inRoute<DateInput>(QString::fromLatin1(name))->text(); }

    // The accounts and categories are scripted along with the list because the page asks for them
    // when it starts. A test may pass other rows for the list.
    void serveRecurring(const QByteArray &rows = kRecurringPage)
    {
        server->onJson(GET, kAccounts, test::envelope(test::j(kAccountRows)));
        server->onJson(GET, kCategories, test::envelope(test::j(kCategoryRows)));
        server->onJson(GET, kRecurring, listReply(rows));
    }

    // The rows can be replaced, as aStoredTaxsBody() does to give a tax an account that is not
    // offered.
    void serveTaxes(const Json &rows = taxRows())
    {
        server->onJson(GET, kAccounts, test::envelope(test::j(kAccountRows)));
        server->onJson(GET, kTaxes, test::envelope(rows));
    }

    // The employees fill the choice in the salary form; the page asks for them when it starts.
    void serveSalaries()
    {
        server->onJson(GET, kAccounts, test::envelope(test::j(kAccountRows)));
        server->onJson(GET, kEmployeesLookup, listReply(test::payroll::kEmployeeRows));
        server->onJson(GET, kSalaries, listReply(kSalaryRows));
    }

    // Taken from the same rows the server serves, so what a test passes to the page is what the
    // list holds. Positions count from 0: rows 0, 1 and 2 are the templates with the ids 31, 32
    // and 33.
    RecurringTemplate recurringRow(int at) const { return RecurringTemplate::fromJson(test::j(kRecurringPage).at(at)); }
    // Position 0 is the tax with id 41 and position 4 the one with id 45.
    TaxRecord taxRow(int at) const { return TaxRecord::fromJson(taxRows().at(at)); }
    // Position 0 is the salary with id 61 and position 1 the one with id 62.
    SalaryRecord salaryRow(int at) const { return SalaryRecord::fromJson(test::j(kSalaryRows).at(at)); }

    // Starts the form and waits until its name field is there, so the caller can fill it in at
    // once. Without a row it opens for a new template, and saving sends a POST; with a row, saving
    // sends a PUT to its id.
    void openRecurringForm(FinanceRecurringScreen *page, std::optional<RecurringTemplate> row)
    {
        sheet_ = test::launch(page->form(std::move(row)));
        QTRY_VERIFY(inRoute<QLineEdit>(u"recName"_s));
    }

    // Works like openRecurringForm(), with the amount as the field that shows the sheet is there.
    void openTaxForm(FinanceTaxesScreen *page, std::optional<TaxRecord> row)
    {
        sheet_ = test::launch(page->form(std::move(row)));
        QTRY_VERIFY(inRoute<QLineEdit>(u"taxAmount"_s));
    }

    // Works like openRecurringForm(), with the gross amount as the field that shows the sheet is
    // there.
    void openSalaryForm(FinanceSalariesScreen *page, std::optional<SalaryRecord> row)
    {
        sheet_ = test::launch(page->form(std::move(row)));
        QTRY_VERIFY(inRoute<QLineEdit>(u"salGross"_s));
    }

    QString preview() const { return inRoute<QLabel>(u"salNetPreview"_s)->text(); }

private Q_SLOTS:
    void initTestCase()
    {
        // Many checks compare visible text, some of it written out in English, so the language
        // must be set before the first test.
        useEnglishLight(this);
        keepProposedNames(&proposedName);
    }
    // Clears the save dialog hook, so nothing is left behind that would write to proposedName
    // after the tests.
    void cleanupTestCase() { file_dialogs::setSaveDialog({}); }
    void init()
    {
        startClient();
        // This width gives the table with columns; theNarrowTaxTiles() makes the window narrower
        // to get the tiles.
        QVERIFY(showWindow(QSize(1280, 860)));
        proposedName.clear();
    }
    void cleanup()
    {
        // The sheet is let go while the client still exists; ending the client first would pull it
        // away from under the form.
        sheet_.reset();
        endClient();
    }

    // ---- Recurring payments ----------------------------------------------------------------

    void theRecurringRows()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        serveRecurring();
        auto *page = openPage<FinanceRecurringScreen>();
        QAbstractItemModel *rows = model(page->table());
        QCOMPARE(rows->rowCount(), 3);
        const QStringList rent = test::rowTexts(rows, 0);
        // Seven cells after the name. Day 31 is shown as the last day and not as a number, and the
        // state joins "active" with the manual-only mark because this template is not posted by
        // itself.
        QCOMPARE(rent.mid(1, 7), (QStringList{text("fin.tx.type.expense"), u"450,000.00 AMD"_s, text("fin.rec.dayLastShort"),
                                              u"Cash desk"_s, u"Rent"_s, text("fin.rec.active") + u", "_s + text("fin.rec.manualOnly"),
                                              u"2026-02-28"_s}));
        // An inactive one posted by itself: no manual-only mark; missing names and dates a dash.
        QCOMPARE(test::rowTexts(rows, 1).mid(3, 5),
                 (QStringList{u"5"_s, u"—"_s, u"—"_s, text("fin.rec.inactive"), u"—"_s}));
    }

    // The same steps run once with the managing right and once with reading alone.
    void recurringByRight_data()
    {
        QTest::addColumn<bool>("manage");
        QTest::newRow("manager") << true;
        QTest::newRow("reader") << false;
    }
    // Without "finance.manage": no add button, no menu, rows do not open the form.
    void recurringByRight()
    {
        QFETCH(bool, manage);
        QVERIFY(signIn(u"staff"_s, manage ? kManage : QStringList{u"finance.view"_s}));
        serveRecurring();
        auto *page = openPage<FinanceRecurringScreen>();
        // shown() gives null for a button that is not visible, so comparing with null turns it
        // into the yes or no of the data row.
        QCOMPARE(shown<QPushButton>(u"recAdd"_s) != nullptr, manage);
        QCOMPARE(rowActions(page->table(), u"Office rent"_s), manage);
        QTableView *view = page->table()->middlePart();
        // The click goes to the viewport, in whose coordinates visualRect() is given; it lands in
        // the middle of the first row's first cell.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(model(page->table())->index(0, 0)).center());
        if (manage) {
            QTRY_VERIFY(inRoute<QLineEdit>(u"recName"_s));
            QCOMPARE(menuItems(page, recurringRow(0), "recRowMenu"), (QStringList{u"recPostNow"_s, u"recEdit"_s, u"recDelete"_s}));
        } else {
            // A form that opened by mistake would take a moment to appear. Waiting until things
            // are idle gives it that time, so the check for no route means something.
            QVERIFY(idle());
            QVERIFY(!route());
        }
    }

    // Confirmed, post-now sends an empty object and reads the list again, saying nothing.
    void postingNow()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        serveRecurring();
        const QString post = actionPath(kRecurring, 31, "post-now");
        server->onJson(POST, post, test::envelope(nullptr));
        auto *page = openPage<FinanceRecurringScreen>();
        // Counted after the page has loaded, so the load that follows the posting is told apart
        // from the one at the start.
        const int loads = count(GET, kRecurring);
        pickFromMenu(page, recurringRow(0), "recRowMenu", u"recPostNow"_s);
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->message, text("fin.rec.postNowConfirm"));
        QCOMPARE(dialog()->icon, iconOf(ConfirmType::warning));
        // Declined first: nothing may be sent. The entry is then picked again, because the answer
        // has closed the question.
        QVERIFY(answerDialogAndWait(false));
        QVERIFY(idle());
        QCOMPARE(count(POST, post), 0);
        pickFromMenu(page, recurringRow(0), "recRowMenu", u"recPostNow"_s);
        QTRY_VERIFY(dialog());
        QVERIFY(answerDialogAndWait(true));
        QVERIFY(taken->waitFor(POST, post, 1));
        QCOMPARE(test::dumped(lastBody(POST, post)), u"{}"_s);
        // The posting changes the last posting date of the row, so the page has to ask for its
        // list once more.
        QVERIFY(taken->waitFor(GET, kRecurring, loads + 1));
        // The snack may appear after the list was asked for again, hence the wait.
        QTRY_COMPARE(snack(), text("fin.rec.posted"));
    }

    void aRefusedPostNowShowsTheServersText()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        serveRecurring();
        server->onJson(POST, actionPath(kRecurring, 31, "post-now"), test::failure("No account to post to"), 409);
        auto *page = openPage<FinanceRecurringScreen>();
        // postNow() is called directly, without the menu, since postingNow() already covers the
        // way through it.
        sheet_ = test::launch(page->postNow(31));
        QTRY_VERIFY(dialog());
        QVERIFY(answerDialogAndWait(true));
        // The text of the 409 reply must reach the user as the server wrote it.
        QTRY_COMPARE(snack(), u"No account to post to"_s);
    }

    // The picker offers 1 to 30, seven a row, each cell 1.4 times as wide as
    // high, the held day selected; a picked day and the last day feed the hint.
    void theDayPicker()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        serveRecurring();
        auto *page = openPage<FinanceRecurringScreen>();
        openRecurringForm(page, recurringRow(1));
        auto *sheet = inRoute<RecurringFormSheet>(u"recurringForm"_s);
        // The stored template in row 1 is posted on day 5, which the picker must show as selected
        // further down.
        QCOMPARE(sheet->dayOfMonth(), 5);
        inRoute<QPushButton>(u"recDayPick"_s)->click();
        QTRY_VERIFY(anywhere<DayChoiceBox>(u"dayCell1"_s));
        // 31 stands for the last day and has a button of its own, so the picker ends at 30.
        QVERIFY(!anywhere<DayChoiceBox>(u"dayCell31"_s));
        QVERIFY(anywhere<DayChoiceBox>(u"dayCell30"_s));
        QVERIFY(anywhere<DayChoiceBox>(u"dayCell5"_s)->isSelected());
        QVERIFY(!anywhere<DayChoiceBox>(u"dayCell6"_s)->isSelected());
        const DayChoiceBox *first = anywhere<DayChoiceBox>(u"dayCell1"_s);
        // Seven to a row: day 8 stands under day 1, with the same x and a greater y, and day 7 is
        // still level with day 1.
        QCOMPARE(anywhere<DayChoiceBox>(u"dayCell8"_s)->x(), first->x());
        QVERIFY(anywhere<DayChoiceBox>(u"dayCell8"_s)->y() > first->y());
        QCOMPARE(anywhere<DayChoiceBox>(u"dayCell7"_s)->y(), first->y());
        // Sizes are whole pixels, so the ratio cannot be met exactly at each width; 0.05 leaves
        // room for the rounding. A cell of 56 by 40 gives 1.4.
        QVERIFY2(qAbs(double(first->width()) / first->height() - 1.4) < 0.05, qPrintable(u"%1x%2"_s.arg(first->width()).arg(first->height())));
        // A click on a day is the whole choice: the form takes the day and the picker closes
        // without a further button.
        anywhere<DayChoiceBox>(u"dayCell29"_s)->click();
        QTRY_COMPARE(sheet->dayOfMonth(), 29);
        QVERIFY(!anywhere<DayChoiceBox>(u"dayCell1"_s));
        QVERIFY(inRoute<QLabel>(u"recDayHint"_s)->text().startsWith(u"Day 29 of the month · "_s));
        // February may have no 29th, so the hint adds the note about short months for this day.
        QVERIFY(inRoute<QLabel>(u"recDayHint"_s)->text().endsWith(text("fin.rec.dayShortNote")));
        QVERIFY(inRoute<DayChoiceBox>(u"recDayPick"_s)->isSelected());
        inRoute<QPushButton>(u"recDayLast"_s)->click();
        // No picker opens for the last day, so the value is there at once and needs no wait.
        QCOMPARE(sheet->dayOfMonth(), 31);
        QVERIFY(inRoute<DayChoiceBox>(u"recDayLast"_s)->isSelected());
        // The two buttons exclude each other: one stands for a picked day, the other for the last
        // day.
        QVERIFY(!inRoute<DayChoiceBox>(u"recDayPick"_s)->isSelected());
        QVERIFY(inRoute<QLabel>(u"recDayHint"_s)->text().startsWith(text("fin.rec.dayLast")));
        // With the last day held, the picker selects no cell; closed another way it changes nothing.
        inRoute<QPushButton>(u"recDayPick"_s)->click();
        QTRY_VERIFY(anywhere<DayChoiceBox>(u"dayCell1"_s));
        for (int day = 1; day <= 30; ++day)
            QVERIFY(!anywhere<DayChoiceBox>(u"dayCell%1"_s.arg(day))->isSelected());
        // Escape is the other way to close the picker; the held 31 must outlast it.
        QTest::keyClick(anywhere<DayChoiceBox>(u"dayCell1"_s), Qt::Key_Escape);
        QTRY_VERIFY(!anywhere<DayChoiceBox>(u"dayCell1"_s));
        QCOMPARE(sheet->dayOfMonth(), 31);
    }

    // The hint follows the start date as it changes.
    void theHintFollowsTheStart()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        serveRecurring();
        auto *page = openPage<FinanceRecurringScreen>();
        openRecurringForm(page, std::nullopt);
        // Three months ahead lies in the future whatever today is, so the next posting cannot fall
        // before the start. A new form holds day 1: if today is 2026-03-15, the start is set to
        // 2026-06-01 and the hint must name that same date.
        const QDate later = QDate::currentDate().addMonths(3);
        inRoute<DateInput>(u"recStart"_s)->setText(QDate(later.year(), later.month(), 1).toString(Qt::ISODate));
        const QString expected = QDate(later.year(), later.month(), 1).toString(Qt::ISODate);
        QCOMPARE(inRoute<QLabel>(u"recDayHint"_s)->text(), u"Day 1 of the month · Next posting: "_s + expected);
    }

    // A change of kind clears the category and offers that kind's; the save sends the twelve keys.
    void aNewTemplatesBody()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        serveRecurring();
        server->onJson(POST, kRecurring, test::envelope(nullptr));
        auto *page = openPage<FinanceRecurringScreen>();
        openRecurringForm(page, std::nullopt);
        // The spaces around the name are there to be trimmed, and the amount is typed with a space
        // between the thousands and a decimal comma: "1 200,50" is sent as 1200.5.
        inRoute<QLineEdit>(u"recName"_s)->setText(u"  Rent  "_s);
        inRoute<QLineEdit>(u"recAmount"_s)->setText(u"1 200,50"_s);
        // An expense category is picked first so that the change to income has something to clear.
        chooseData(inRoute<QComboBox>(u"recCategory"_s), qint64(13));
        chooseData(inRoute<QComboBox>(u"recKind"_s), u"income"_s);
        // The dash for no category and the one income category.
        QCOMPARE(inRoute<QComboBox>(u"recCategory"_s)->count(), 2);
        QCOMPARE(boxText("recCategory"), u"—"_s);
        chooseData(inRoute<QComboBox>(u"recAccount"_s), qint64(2));
        // The switch starts on in a new form, so turning it off shows that the body takes its
        // state and not a default.
        inRoute<SwitchToggle>(u"recAutoPost"_s)->setChecked(false);
        save("recurringForm");
        QVERIFY(taken->waitFor(POST, kRecurring, 1));
        // Compared as text, so the order of the keys counts as well as their values. The cleared
        // category goes as null, and the day is the form's starting value of 1.
        QCOMPARE(test::dumped(lastBody(POST, kRecurring)),
                 uR"({"name":"Rent","kind":"income","amount":1200.5,"currency":"AMD","day_of_month":1,"account_id":2,"category_id":null,"start_date":")"_s
                     + today() + uR"(","counterparty":"","auto_post":false,"is_active":true,"notes":""})"_s);
        // The sheet closes once the save has been accepted.
        QTRY_VERIFY(!route());
    }

    // A stored template whose category is no longer offered shows none and sends it back.
    void anInactiveCategoryIsKept()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        serveRecurring();
        server->onJson(PUT, kRecurring + u"/32"_s, test::envelope(nullptr));
        auto *page = openPage<FinanceRecurringScreen>();
        // Row 1 has category 14 and account 3, and neither is among those offered.
        openRecurringForm(page, recurringRow(1));
        QCOMPARE(boxText("recCategory"), u"—"_s);
        // An account that is not offered is shown by its number, while the category in the same
        // position shows a dash.
        QCOMPARE(boxText("recAccount"), u"#3"_s);
        save("recurringForm");
        QVERIFY(taken->waitFor(PUT, kRecurring + u"/32"_s, 1));
        const Json body = lastBody(PUT, kRecurring + u"/32"_s);
        // Nothing was changed in the form, so each of these must go back as it was stored. Sending
        // what the category box shows would turn 14 into null and lose the category.
        QCOMPARE(body["category_id"], Json(14));
        QCOMPARE(body["account_id"], Json(3));
        QCOMPARE(body["amount"], Json(900000.5));
        QCOMPARE(body["start_date"], Json("2025-06-10"));
    }

    // Each row breaks one rule and names the input where the message must stand. The name is right
    // in the amount rows, and the amount is right in the name row, so no second problem can hide
    // the first.
    void theRecurringFormRefuses_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("fault");   // the input the message stands at
        QTest::newRow("blank name") << u"  "_s << u"10"_s << u"recName"_s;
        QTest::newRow("amount 0") << u"Rent"_s << u"0"_s << u"recAmount"_s;
        QTest::newRow("amount below 0") << u"Rent"_s << u"-5"_s << u"recAmount"_s;
        QTest::newRow("amount no number") << u"Rent"_s << u"ten"_s << u"recAmount"_s;
        QTest::newRow("no amount") << u"Rent"_s << QString() << u"recAmount"_s;
    }
    void theRecurringFormRefuses()
    {
        QFETCH(QString, name);
        QFETCH(QString, amount);
        QFETCH(QString, fault);
        QVERIFY(signIn(u"staff"_s, kManage));
        serveRecurring();
        auto *page = openPage<FinanceRecurringScreen>();
        openRecurringForm(page, std::nullopt);
        inRoute<QLineEdit>(u"recName"_s)->setText(name);
        inRoute<QLineEdit>(u"recAmount"_s)->setText(amount);
        save("recurringForm");
        // The message stands at the input itself, which is why no dialog may open beside it.
        QTRY_COMPARE(faultShown(inRoute<QWidget>(fault)), text("fin.rec.errRequired"));
        QVERIFY(!dialog());
        // A request sent by mistake could still be on its way, so the count is taken once things
        // are idle.
        QVERIFY(idle());
        QCOMPARE(count(POST, kRecurring), 0);
    }

    // A stored template without a start date cannot be saved until one is picked.
    void aTemplateWithoutAStartIsRefused()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        serveRecurring();
        auto *page = openPage<FinanceRecurringScreen>();
        // Row 2 is the stored template without a start date; its id is 33.
        openRecurringForm(page, recurringRow(2));
        QVERIFY(dateText("recStart").isEmpty());
        save("recurringForm");
        // The message is looked for at the box around the date field, not at the field.
        QWidget *start = inRoute<QWidget>(u"recStartBox"_s);
        // The line does not exist until there is a problem, so the pointer is checked before its
        // visibility.
        QTRY_VERIFY(form::problemLine(start) && form::problemLine(start)->isVisible());
        QCOMPARE(form::problemLine(start)->text(), text("fin.rec.errRequired"));
        QVERIFY(!dialog());
        QVERIFY(idle());
        QCOMPARE(count(PUT, kRecurring + u"/33"_s), 0);
    }

    // ---- Taxes -----------------------------------------------------------------------------

    // Overdue: a red due date and pill; today's due is pending; paid in green; no due date a dash.
    void theTaxRows()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        serveTaxes();
        auto *page = openPage<FinanceTaxesScreen>();
        QAbstractItemModel *rows = model(page->table());
        QCOMPARE(rows->rowCount(), 5);
        // The stored period 2024-Q3 is written out as the third quarter. The due date was
        // yesterday, which makes an unpaid tax overdue.
        QCOMPARE(test::rowTexts(rows, 0).mid(0, 5), (QStringList{text("fin.taxes.type.vat"), u"III quarter 2024"_s, u"1,000.00 AMD"_s,
                                                                 dayFromToday(-1), text("fin.taxes.overdue")}));
        // Due today is still in time: a tax turns overdue on the day after its due date.
        QCOMPARE(test::rowTexts(rows, 1).mid(2, 3), (QStringList{u"250.50 USD"_s, today(), text("fin.taxes.pending")}));
        QCOMPARE(test::rowTexts(rows, 2).mid(3, 2), (QStringList{u"2020-01-01"_s, text("fin.taxes.paid")}));
        QCOMPARE(test::rowTexts(rows, 3).mid(1, 4), (QStringList{u"—"_s, u"40.00 AMD"_s, u"—"_s, text("fin.taxes.pending")}));
        QCOMPARE(test::rowTexts(rows, 4).mid(0, 2), (QStringList{text("fin.taxes.type.other"), u"March"_s}));
        QStringList stats;
        for (const QWidget *value : shownChildren<QWidget>(shown(u"taxStats"_s), u"statValue"_s))
            stats << value->accessibleName();
        // The first figure adds up what is not paid: 1,000 + 40 + 5 is 1,045 in drams, with the
        // dollars kept beside it and not converted. The overdue figure has the 1,000 alone, since
        // the tax due today is not overdue.
        QCOMPARE(stats, (QStringList{u"1,045.00 AMD · 250.50 USD"_s, u"1,000.00 AMD"_s, u"300.00 AMD"_s, u"1"_s}));
    }

    // The narrow tile has no overdue state, and says when a tax is due.
    void theNarrowTaxTiles()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        serveTaxes();
        // Resized before the page is opened, so the page is laid out in the narrow window from the
        // start.
        window->resize(700, 800);
        auto *page = openPage<FinanceTaxesScreen>();
        QTRY_VERIFY(page->table()->isNarrow());
        // Tiles are read up to position 3 below, so at least four must be there first.
        QTRY_VERIFY(shownAll<ElidedLabel>(u"taxCardTitle"_s).size() >= 4);
        QCOMPARE(shownAll<ElidedLabel>(u"taxCardTitle"_s).at(0)->text(), text("fin.taxes.type.vat") + u" III quarter 2024"_s);
        QCOMPARE(shownAll<ElidedLabel>(u"taxCardSubtitle"_s).at(0)->text(), u"Due "_s + dayFromToday(-1));
        QCOMPARE(shownAll<ElidedLabel>(u"taxCardSubtitle"_s).at(3)->text(), text("fin.taxes.noDueDate"));
        // The same row that the wide table marks as overdue.
        QCOMPARE(shownAll<Pill>().at(0)->label(), text("fin.taxes.pending"));
    }

    // Managing and exporting are separate rights: neither brings the other's button, and reading
    // brings neither.
    void taxButtonsByRight_data()
    {
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<bool>("add");
        QTest::addColumn<bool>("exporting");
        QTest::newRow("manage") << kManage << true << false;
        QTest::newRow("export") << kExportRight << false << true;
        QTest::newRow("read") << QStringList{u"finance.view"_s} << false << false;
    }
    void taxButtonsByRight()
    {
        QFETCH(QStringList, rights);
        QFETCH(bool, add);
        QFETCH(bool, exporting);
        QVERIFY(signIn(u"staff"_s, rights));
        serveTaxes();
        auto *page = openPage<FinanceTaxesScreen>();
        QCOMPARE(shown<QPushButton>(u"taxAdd"_s) != nullptr, add);
        QCOMPARE(shown<QPushButton>(u"taxExport"_s) != nullptr, exporting);
        // The row's menu goes with the right to add, so the add column of the data serves both
        // checks.
        QCOMPARE(rowActions(page->table(), text("fin.taxes.type.vat") + u" III quarter 2024"_s), add);
    }

    // Pay only for pending rows; the question names the tax and its amount.
    void payingATax()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        serveTaxes();
        const QString pay = actionPath(kTaxes, 41, "pay");
        server->onJson(POST, pay, test::envelope(nullptr));
        auto *page = openPage<FinanceTaxesScreen>();
        // The tax in row 0 is still pending, so paying comes first in its menu.
        QCOMPARE(menuItems(page, taxRow(0), "taxRowMenu"), (QStringList{u"taxPay"_s, u"taxEdit"_s, u"taxDelete"_s}));
        // Row 2 is paid already, so there is nothing left to pay.
        QCOMPARE(menuItems(page, taxRow(2), "taxRowMenu"), (QStringList{u"taxEdit"_s, u"taxDelete"_s}));
        QCOMPARE(menuItems(page, taxRow(4), "taxRowMenu"), (QStringList{u"taxEdit"_s, u"taxDelete"_s}));
        const int loads = count(GET, kTaxes);
        pickFromMenu(page, taxRow(0), "taxRowMenu", u"taxPay"_s);
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->title, text("fin.taxes.pay"));
        // The second line is made of type, period and amount, so the user can tell which tax the
        // question is about.
        QCOMPARE(dialog()->message, text("fin.taxes.payConfirm") + u"\n"_s + text("fin.taxes.type.vat") + u" III quarter 2024 — 1,000.00 AMD"_s);
        QVERIFY(answerDialogAndWait(true));
        QVERIFY(taken->waitFor(POST, pay, 1));
        QCOMPARE(test::dumped(lastBody(POST, pay)), u"{}"_s);
        QVERIFY(taken->waitFor(GET, kTaxes, loads + 1));
    }

    // The chips send "status"; the export proposes today's name and asks for every tax.
    void chipsAndExport()
    {
        QVERIFY(signIn(u"staff"_s, kExportRight));
        serveTaxes();
        // The reply is a raw CSV body and not JSON, because the export saves the bytes it gets.
        server->on(GET, kTaxesExport, test::ScriptedReply::raw("a,b\n", 200, "text/csv"));
        auto *page = openPage<FinanceTaxesScreen>();
        Q_UNUSED(page);
        // The chip at position 1 stands for the pending taxes, as the query in the next check
        // shows.
        shown<QAbstractButton>(u"listChip1"_s)->click();
        QVERIFY(taken->waitForIdle());
        QCOMPARE(test::queryItemsOf(*lastRequest(GET, kTaxes)), QStringList{u"status=pending"_s});
        shown<QPushButton>(u"taxExport"_s)->click();
        QTRY_COMPARE(proposedName, u"finance-taxes-"_s + today() + u".csv"_s);
        // The chip for pending is still on, yet the export carries a single query item; the list's
        // filter would have made a second one.
        QCOMPARE(test::queryItemsOf(*lastRequest(GET, kTaxesExport)).size(), 1);
    }

    // Each row sets the period controls and gives the text that must be sent: type quarter with
    // 2024 and 3 gives 2024-Q3, and the year alone gives 2024. The spaces in " 2024 " are there to
    // be trimmed.
    void theTaxPeriodSent_data()
    {
        QTest::addColumn<QString>("type");   // "-": leave the controls alone
        QTest::addColumn<QString>("year");
        QTest::addColumn<int>("quarter");
        QTest::addColumn<QString>("period");
        QTest::newRow("untouched: this month") << u"-"_s << QString() << 0 << thisMonth();
        QTest::newRow("quarter III of 2024") << u"quarter"_s << u"2024"_s << 3 << u"2024-Q3"_s;
        QTest::newRow("the year 2024") << u"year"_s << u" 2024 "_s << 2 << u"2024"_s;
        QTest::newRow("no period") << QString() << u"abc"_s << 0 << QString();
    }
    void theTaxPeriodSent()
    {
        QFETCH(QString, type);
        QFETCH(QString, year);
        QFETCH(int, quarter);
        QFETCH(QString, period);
        QVERIFY(signIn(u"staff"_s, kManage));
        serveTaxes();
        server->onJson(POST, kTaxes, test::envelope(nullptr));
        auto *page = openPage<FinanceTaxesScreen>();
        openTaxForm(page, std::nullopt);
        if (type != u"-") {
            chooseData(inRoute<QComboBox>(u"taxPeriodType"_s), type);
            // Without a period type the year field is hidden, so the "abc" of that row is not
            // typed in.
            if (!type.isEmpty())
                inRoute<QLineEdit>(u"taxYear"_s)->setText(year);
            // The year row picks quarter 2 in a box that is hidden for it, which shows that a
            // hidden control adds nothing to the period.
            if (quarter)
                chooseData(inRoute<QComboBox>(u"taxQuarter"_s), quarter);
        }
        // isVisibleTo() asks whether the field would show within the sheet, so the answer does not
        // depend on the state of the window. An untouched form starts on a month and therefore has
        // its year visible.
        QCOMPARE(inRoute<QLineEdit>(u"taxYear"_s)->isVisibleTo(route()), !type.isEmpty());
        QCOMPARE(inRoute<QComboBox>(u"taxQuarter"_s)->isVisibleTo(route()), type == u"quarter");
        // A tax of 0 is accepted, unlike a recurring payment, which needs an amount above 0.
        inRoute<QLineEdit>(u"taxAmount"_s)->setText(u"0"_s);
        save("taxForm");
        QVERIFY(taken->waitFor(POST, kTaxes, 1));
        QCOMPARE(lastBody(POST, kTaxes)["period"], Json(period));
        QCOMPARE(lastBody(POST, kTaxes)["amount"], Json(0));
    }

    // The amount rows have a valid year and the year rows a valid amount, so each refusal has one
    // cause. The year must be a number, and 99 and 2101 show that a number alone is not enough.
    void theTaxFormRefuses_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("fault");
        const QString amount = u"taxAmount"_s, year = u"taxYear"_s;
        QTest::newRow("below 0") << u"-5"_s << u"2024"_s << text("fin.taxes.errRequired") << amount;
        QTest::newRow("no amount") << QString() << u"2024"_s << text("fin.taxes.errRequired") << amount;
        QTest::newRow("year of letters") << u"10"_s << u"abc"_s << text("fin.err.INVALID_PERIOD") << year;
        QTest::newRow("year 99") << u"10"_s << u"99"_s << text("fin.err.INVALID_PERIOD") << year;
        QTest::newRow("year 2101") << u"10"_s << u"2101"_s << text("fin.err.INVALID_PERIOD") << year;
    }
    // A year no period is written for is said, not sent as an empty period.
    void theTaxFormRefuses()
    {
        QFETCH(QString, amount);
        QFETCH(QString, year);
        QFETCH(QString, warning);
        QFETCH(QString, fault);
        QVERIFY(signIn(u"staff"_s, kManage));
        serveTaxes();
        auto *page = openPage<FinanceTaxesScreen>();
        openTaxForm(page, std::nullopt);
        inRoute<QLineEdit>(u"taxAmount"_s)->setText(amount);
        inRoute<QLineEdit>(u"taxYear"_s)->setText(year);
        save("taxForm");
        expectRefusedAt(fault, warning, kTaxes);
    }

    // A stored period that is no period is kept while its controls are left
    // alone; a cleared due date goes as null; an account no longer offered is kept.
    void aStoredTaxsBody()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        // Changes a copy of the rows: the last tax gets account 3, which is not among the accounts
        // offered.
        Json rows = taxRows();
        rows[4]["account_id"] = 3;
        serveTaxes(rows);
        server->onJson(PUT, kTaxes + u"/45"_s, test::envelope(nullptr));
        server->onJson(PUT, kTaxes + u"/41"_s, test::envelope(nullptr));
        auto *page = openPage<FinanceTaxesScreen>();
        openTaxForm(page, TaxRecord::fromJson(rows.at(4)));
        // "March" fits none of the period types, so the form opens without one and hides the year.
        QCOMPARE(inRoute<TaxFormSheet>(u"taxForm"_s)->periodType(), QString());
        QVERIFY(!inRoute<QLineEdit>(u"taxYear"_s)->isVisibleTo(route()));
        save("taxForm");
        QVERIFY(taken->waitFor(PUT, kTaxes + u"/45"_s, 1));
        // The form was saved untouched, so the body must repeat the stored period and account even
        // though the controls cannot show that period.
        QCOMPARE(test::dumped(lastBody(PUT, kTaxes + u"/45"_s)),
                 uR"({"tax_type":"other","period":"March","amount":5,"currency":"AMD","due_date":null,"account_id":3,"notes":""})"_s);
        // The first sheet must be gone before the second opens; otherwise inRoute() could still
        // find the fields of the first.
        QTRY_VERIFY(!route());
        openTaxForm(page, taxRow(0));
        QCOMPARE(dateText("taxDue"), dayFromToday(-1));
        // The date is cleared with its button, and the body must then hold null, not an empty
        // text.
        inRoute<QPushButton>(u"taxDueClear"_s)->click();
        save("taxForm");
        QVERIFY(taken->waitFor(PUT, kTaxes + u"/41"_s, 1));
        QCOMPARE(test::dumped(lastBody(PUT, kTaxes + u"/41"_s)),
                 uR"({"tax_type":"vat","period":"2024-Q3","amount":1000,"currency":"AMD","due_date":null,"account_id":1,"notes":""})"_s);
    }

    // Choosing "none" on a stored period that is no period sends the empty text.
    void aStoredPeriodGivenUp()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        serveTaxes();
        server->onJson(PUT, kTaxes + u"/45"_s, test::envelope(nullptr));
        auto *page = openPage<FinanceTaxesScreen>();
        openTaxForm(page, taxRow(4));
        // The box already stands on this entry, because "March" has no type. It is the act of
        // choosing that gives the stored text up; aStoredTaxsBody() leaves the box alone and keeps
        // it.
        chooseData(inRoute<QComboBox>(u"taxPeriodType"_s), QString());
        save("taxForm");
        QVERIFY(taken->waitFor(PUT, kTaxes + u"/45"_s, 1));
        QCOMPARE(lastBody(PUT, kTaxes + u"/45"_s)["period"], Json(""));
    }

    // ---- Salaries ---------------------------------------------------------------------------

    void theSalaryRows()
    {
        QVERIFY(signIn(u"staff"_s, kPayroll));
        serveSalaries();
        auto *page = openPage<FinanceSalariesScreen>();
        QAbstractItemModel *rows = model(page->table());
        QCOMPARE(rows->rowCount(), 2);
        // The tax and social cells show the amount with its rate: 20% of 105,000 is 21,000 and 5%
        // is 5,250.
        QCOMPARE(test::rowTexts(rows, 0).mid(0, 8),
                 (QStringList{u"Anna Hakobyan"_s, u"2024-05"_s, u"105,000.00 AMD"_s, u"21,000.00 AMD (20%)"_s, u"5,250.00 AMD (5%)"_s,
                              u"1,500.00 AMD"_s, u"77,000.00 AMD"_s, text("fin.sal.status.pending")}));
        // Rates as whole numbers, halves up.
        QCOMPARE(test::rowTexts(rows, 1).mid(3, 2), (QStringList{u"125.06 USD (13%)"_s, u"45.02 USD (5%)"_s}));
        // Rounding touches the shown rate and not the amount: this row's 12.5% of 1,000.50 is the
        // 125.06 checked above, while 13% would give 130.07.
        QCOMPARE(test::rowTexts(rows, 1).at(7), text("fin.sal.status.paid"));
        QCOMPARE(menuItems(page, salaryRow(0), "salRowMenu"), (QStringList{u"salPay"_s, u"salEdit"_s, u"salDelete"_s}));
        // A paid salary can still be edited and deleted, but not paid again.
        QCOMPARE(menuItems(page, salaryRow(1), "salRowMenu"), (QStringList{u"salEdit"_s, u"salDelete"_s}));
    }

    // Salaries have rights of their own: the right to manage finance does not bring the add button
    // here.
    void salaryButtonsByRight_data()
    {
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<bool>("add");
        QTest::addColumn<bool>("exporting");
        QTest::newRow("salaries manager") << kPayroll << true << false;
        QTest::newRow("finance manager") << kManage << false << false;
        QTest::newRow("export") << QStringList{u"finance.salaries.view"_s, u"finance.export"_s} << false << true;
    }
    void salaryButtonsByRight()
    {
        QFETCH(QStringList, rights);
        QFETCH(bool, add);
        QFETCH(bool, exporting);
        QVERIFY(signIn(u"staff"_s, rights));
        serveSalaries();
        auto *page = openPage<FinanceSalariesScreen>();
        QCOMPARE(shown<QPushButton>(u"salAdd"_s) != nullptr, add);
        QCOMPARE(shown<QPushButton>(u"salExport"_s) != nullptr, exporting);
        // Employee and period together name the row, since one employee has a salary for each
        // month.
        QCOMPARE(rowActions(page->table(), u"Anna Hakobyan 2024-05"_s), add);
    }

    void payingASalary()
    {
        QVERIFY(signIn(u"staff"_s, kPayroll));
        serveSalaries();
        const QString pay = actionPath(kSalaries, 61, "pay");
        // The payment is scripted to be refused, so this test covers the failing way; payingATax()
        // covers the one that succeeds.
        server->onJson(POST, pay, test::failure("ALREADY_PAID"), 409);
        auto *page = openPage<FinanceSalariesScreen>();
        const int loads = count(GET, kSalaries);
        pickFromMenu(page, salaryRow(0), "salRowMenu", u"salPay"_s);
        QTRY_VERIFY(dialog());
        // The amount in the question is the net, which is what the employee gets, and not the
        // gross.
        QCOMPARE(dialog()->message, text("fin.sal.payConfirm") + u"\nAnna Hakobyan — 77,000.00 AMD"_s);
        QVERIFY(answerDialogAndWait(true));
        QVERIFY(taken->waitFor(POST, pay, 1));
        QCOMPARE(test::dumped(lastBody(POST, pay)), u"{}"_s);
        // Refused: its own text, and the list is not read again.
        QTRY_COMPARE(snack(), u"ALREADY_PAID"_s);
        // The snack was waited for first, so the refusal has been handled by the time the loads
        // are counted.
        QCOMPARE(count(GET, kSalaries), loads);
    }

    void thePreview_data()
    {
        QTest::addColumn<QStringList>("typed");   // gross, bonus, tax, social, stamp, other; empty list: as opened
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("shown");
        // A new form has no gross but starts with a stamp duty of 1,500, so 0 less 1,500 gives a
        // negative preview, which is shown as it is.
        QTest::newRow("a new form") << QStringList() << u"AMD"_s << u"-1,500.00 AMD"_s;
        // 100,000 less 20,000 tax, 5,000 social and 1,500 stamp duty is 73,500.
        QTest::newRow("the example") << QStringList{u"100000"_s, u"0"_s, u"20"_s, u"5"_s, u"1500"_s, u"0"_s} << u"USD"_s
                                     << u"73,500.00 USD"_s;
        // An empty rate counts as 0: 100,000 less 5,000 and 1,500 is 93,500.
        QTest::newRow("an emptied rate") << QStringList{u"100000"_s, u"0"_s, QString(), u"5"_s, u"1500"_s, u"0"_s} << u"AMD"_s
                                         << u"93,500.00 AMD"_s;
    }
    // The preview follows every keystroke of the six amounts, in the currency chosen.
    void thePreview()
    {
        QFETCH(QStringList, typed);
        QFETCH(QString, currency);
        QFETCH(QString, shown);
        QVERIFY(signIn(u"staff"_s, kPayroll));
        serveSalaries();
        auto *page = openPage<FinanceSalariesScreen>();
        openSalaryForm(page, std::nullopt);
        // The names stand in the order of the typed values in the data rows; the loop pairs them
        // by position.
        const char *const names[] = {"salGross", "salBonus", "salTaxRate", "salSocialRate", "salStamp", "salOther"};
        // The row of the new form has an empty list, so the loop does nothing and the starting
        // values stay.
        for (qsizetype i = 0; i < typed.size(); ++i) {
            QLineEdit *edit = inRoute<QLineEdit>(QString::fromLatin1(names[i]));
            edit->clear();
            // Typed key by key, so the preview has to pass through half-written numbers before it
            // reaches the last one.
            QTest::keyClicks(edit, typed.at(i));
        }
        // The currency is changed last, so the preview must follow it without a further change to
        // an amount.
        chooseData(inRoute<QComboBox>(u"salCurrency"_s), currency);
        QCOMPARE(preview(), shown);
    }

    // A monthly employee brings its base salary, rates and stamp duty; a
    // piece-rate one its unsettled work of the month typed. Bonus and other
    // deductions stay as typed.
    void choosingAnEmployee()
    {
        QVERIFY(signIn(u"staff"_s, kPayroll));
        serveSalaries();
        const QString report = test::payroll::reportPath(3);
        // The form needs just the unsettled total of the report, so the reply holds nothing else.
        server->onJson(GET, report, test::envelope(test::j(R"({"totals": {"unsettled_total": 35000.5}})")));
        auto *page = openPage<FinanceSalariesScreen>();
        openSalaryForm(page, std::nullopt);
        // Manual entry at position 0 and the three employees who are offered.
        QCOMPARE(inRoute<QComboBox>(u"salEmployeeChoice"_s)->count(), 4);
        QCOMPARE(inRoute<QComboBox>(u"salEmployeeChoice"_s)->itemText(1), u"Anna Hakobyan — Accountant"_s);
        // An employee without a position is listed by name alone, with no dash left hanging.
        QCOMPARE(inRoute<QComboBox>(u"salEmployeeChoice"_s)->itemText(2), u"Boris Sarkisov"_s);
        // Typed before the choice, so that the check further down can show the choice leaves the
        // bonus alone.
        inRoute<QLineEdit>(u"salBonus"_s)->setText(u"700"_s);
        chooseData(inRoute<QComboBox>(u"salEmployeeChoice"_s), qint64(1));
        QCOMPARE(lineText("salEmployee"), u"Anna Hakobyan"_s);
        QCOMPARE(lineText("salPosition"), u"Accountant"_s);
        QCOMPARE(lineText("salGross"), u"150000.00"_s);
        QCOMPARE(lineText("salTaxRate"), u"20.0"_s);
        QCOMPARE(lineText("salSocialRate"), u"5.0"_s);
        QCOMPARE(lineText("salStamp"), u"1500.00"_s);
        QCOMPARE(lineText("salBonus"), u"700"_s);
        // A monthly employee has the gross in the employee's own record, so no report is asked
        // for.
        QCOMPARE(count(GET, report), 0);
        // The period must be in place before the choice, because choosing is what sends the
        // request. The spaces must not reach the query.
        inRoute<QLineEdit>(u"salPeriod"_s)->setText(u" 2024-05 "_s);
        chooseData(inRoute<QComboBox>(u"salEmployeeChoice"_s), qint64(3));
        // The total comes with the reply, so the field fills in some time after the choice; for a
        // monthly employee it was there at once.
        QTRY_COMPARE(lineText("salGross"), u"35000.50"_s);
        QCOMPARE(test::queryItemsOf(*lastRequest(GET, report)), QStringList{u"period=2024-05"_s});
        // Manual entry changes no field.
        choose(inRoute<QComboBox>(u"salEmployeeChoice"_s), 0);
        QCOMPARE(lineText("salEmployee"), u"Vardan Melikyan"_s);
        // With manual entry the salary belongs to no stored employee, although the name stays in
        // its field.
        QCOMPARE(inRoute<SalaryFormSheet>(u"salaryForm"_s)->employeeId(), std::nullopt);
    }

    // A piece-rate employee's work that arrives after another choice is left unused.
    void aLateReportIsNotUsed()
    {
        QVERIFY(signIn(u"staff"_s, kPayroll));
        serveSalaries();
        const QString report = test::payroll::reportPath(3);
        // The reply is held back at the server until release(), which makes the late arrival
        // certain and not a matter of timing.
        server->on(GET, report, test::ScriptedReply::json(test::envelope(test::j(R"({"totals": {"unsettled_total": 99}})"))).held());
        auto *page = openPage<FinanceSalariesScreen>();
        openSalaryForm(page, std::nullopt);
        chooseData(inRoute<QComboBox>(u"salEmployeeChoice"_s), qint64(3));
        // Makes sure the request has reached the server before the second choice. Without this the
        // test could pass with no report under way at all.
        QVERIFY(server->waitForHeld(1));
        chooseData(inRoute<QComboBox>(u"salEmployeeChoice"_s), qint64(2));
        QCOMPARE(lineText("salGross"), u"200000.00"_s);
        QVERIFY(server->release(GET, report));
        // First the client must have taken the late reply, then the queued events must run; only
        // then would a wrong write to the gross field be visible.
        QVERIFY(taken->waitFor(GET, report, 1));
        test::drainEvents();
        QCOMPARE(lineText("salGross"), u"200000.00"_s);
        QCOMPARE(lineText("salEmployee"), u"Boris Sarkisov"_s);
    }

    // One fault in each row, with the other fields valid. The period must be four digits, a dash
    // and a month of two digits up to 12, so 2024-13, 2024-3 and 2024/05 are refused.
    void theSalaryFormRefuses_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("gross");
        QTest::addColumn<QString>("period");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("fault");
        const QString required = text("fin.sal.errRequired");
        const QString period = u"salPeriod"_s;
        QTest::newRow("month 13") << u"Anna"_s << u"100"_s << u"2024-13"_s << u"20"_s << required << period;
        QTest::newRow("one-digit month") << u"Anna"_s << u"100"_s << u"2024-3"_s << u"20"_s << required << period;
        QTest::newRow("a slash") << u"Anna"_s << u"100"_s << u"2024/05"_s << u"20"_s << required << period;
        QTest::newRow("no name") << u"  "_s << u"100"_s << u"2024-05"_s << u"20"_s << required << u"salEmployee"_s;
        QTest::newRow("no gross") << u"Anna"_s << QString() << u"2024-05"_s << u"20"_s << required << u"salGross"_s;
        QTest::newRow("a rate of letters")
            << u"Anna"_s << u"100"_s << u"2024-05"_s << u"twenty"_s
            << i18n::trv(u"fin.emp.errNumber"_s, {{u"field"_s, text("fin.sal.incomeTaxRate")}}) << u"salTaxRate"_s;
    }
    void theSalaryFormRefuses()
    {
        QFETCH(QString, name);
        QFETCH(QString, gross);
        QFETCH(QString, period);
        QFETCH(QString, rate);
        QFETCH(QString, warning);
        QFETCH(QString, fault);
        QVERIFY(signIn(u"staff"_s, kPayroll));
        serveSalaries();
        auto *page = openPage<FinanceSalariesScreen>();
        openSalaryForm(page, std::nullopt);
        inRoute<QLineEdit>(u"salEmployee"_s)->setText(name);
        inRoute<QLineEdit>(u"salGross"_s)->setText(gross);
        inRoute<QLineEdit>(u"salPeriod"_s)->setText(period);
        inRoute<QLineEdit>(u"salTaxRate"_s)->setText(rate);
        save("salaryForm");
        // The check takes the faulty input, its message and the path that the save would have gone
        // to.
        expectRefusedAt(fault, warning, kSalaries);
    }

    // Keys in order, a negative gross accepted, an emptied rate sent as 0; an
    // edited salary of an employee no longer listed keeps its employee.
    void theSalaryBodies()
    {
        QVERIFY(signIn(u"staff"_s, kPayroll));
        serveSalaries();
        server->onJson(POST, kSalaries, test::envelope(nullptr));
        server->onJson(PUT, kSalaries + u"/62"_s, test::envelope(nullptr));
        auto *page = openPage<FinanceSalariesScreen>();
        openSalaryForm(page, std::nullopt);
        inRoute<QLineEdit>(u"salEmployee"_s)->setText(u" Narine "_s);
        // The amount is typed with a sign, a space between the thousands and a decimal comma;
        // -1250.5 is what must be sent. A negative gross passes here, where the forms for taxes
        // and recurring payments refuse one.
        inRoute<QLineEdit>(u"salGross"_s)->setText(u"-1 250,5"_s);
        // The tax rate is left at its starting value of 20, so the body shows an untouched rate
        // beside an emptied one.
        inRoute<QLineEdit>(u"salSocialRate"_s)->clear();
        save("salaryForm");
        QVERIFY(taken->waitFor(POST, kSalaries, 1));
        // Position, account, pay date and notes were not filled in: texts go as empty text, the
        // account and the date as null.
        QCOMPARE(test::dumped(lastBody(POST, kSalaries)),
                 uR"({"employee_id":null,"employee_name":"Narine","position":"","period":")"_s + thisMonth()
                     + uR"(","gross_amount":-1250.5,"bonus":0,"income_tax_rate":20,"social_rate":0,"stamp_amount":1500,"other_deductions":0,"currency":"AMD","account_id":null,"pay_date":null,"notes":""})"_s);
        QTRY_VERIFY(!route());
        Json stored = test::j(kSalaryRows).at(1);
        stored["employee_id"] = 4;   // inactive, so not offered
        openSalaryForm(page, SalaryRecord::fromJson(stored));
        // The box cannot show employee 4 and falls back to manual entry. The body below must still
        // carry employee_id 4, so the form may not take the id from the box alone.
        QCOMPARE(boxText("salEmployeeChoice"), text("fin.sal.manualEntry"));
        // The form shows the exact rate, while the table rounds the same one to 13%. Putting the
        // rounded rate here would change the salary when it is saved.
        QCOMPARE(lineText("salTaxRate"), u"12.5"_s);
        QCOMPARE(dateText("salPayDate"), u"2024-05-03"_s);
        save("salaryForm");
        QVERIFY(taken->waitFor(PUT, kSalaries + u"/62"_s, 1));
        QCOMPARE(test::dumped(lastBody(PUT, kSalaries + u"/62"_s)),
                 uR"({"employee_id":4,"employee_name":"Tigran Vardanyan","position":"","period":"2024-04","gross_amount":1000.5,"bonus":0,"income_tax_rate":12.5,"social_rate":4.5,"stamp_amount":0,"other_deductions":0,"currency":"USD","account_id":null,"pay_date":"2024-05-03","notes":""})"_s);
    }

    void salaryExportTakesTheFilters()
    {
        QVERIFY(signIn(u"staff"_s, {u"finance.salaries.view"_s, u"finance.export"_s}));
        serveSalaries();
        server->on(GET, kSalariesExport, test::ScriptedReply::raw("a\n", 200, "text/csv"));
        auto *page = openPage<FinanceSalariesScreen>();
        // The filters are set through the area, not through the page's controls; the search goes
        // through its field.
        page->area()->applyFilters({{u"period"_s, u"2024-05"_s}, {u"status"_s, u"paid"_s}});
        shown<QLineEdit>(u"salSearch"_s)->setText(u"Anna"_s);
        // Three loads: the page's first one, one for the filters and one for the search. Exporting
        // earlier could catch the list before the search has taken effect.
        QVERIFY(taken->waitFor(GET, kSalaries, 3));
        shown<QPushButton>(u"salExport"_s)->click();
        QTRY_COMPARE(proposedName, u"finance-salaries-"_s + today() + u".csv"_s);
        QCOMPARE(test::queryItemsOf(*lastRequest(GET, kSalariesExport)).mid(0, 2), (QStringList{u"period=2024-05"_s, u"status=paid"_s}));
        // The two filters and one item more, so nothing further from the page may join the query.
        QCOMPARE(test::queryItemsOf(*lastRequest(GET, kSalariesExport)).size(), 3);
    }

    // ---- How every finance page starts -------------------------------------------------------

    void theStartupRequests_data()
    {
        // Each row must list its paths in the order in which the loop in theStartupRequests() goes
        // through them, since the two lists are compared entry by entry.
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("asked");     // method path, in the order asked (the list's own load aside)
        QTest::newRow("overview") << u"finance"_s << QStringList{kOverview};
        QTest::newRow("transactions") << u"finance-transactions"_s << QStringList{kAccounts, kCategories, kRecurring};
        QTest::newRow("recurring") << u"finance-recurring"_s << QStringList{kAccounts, kCategories};
        QTest::newRow("taxes") << u"finance-taxes"_s << QStringList{kAccounts};
        QTest::newRow("salaries") << u"finance-salaries"_s << QStringList{kAccounts, kEmployeesLookup};
    }
    // Each page's lookups, each asked once and without a query.
    void theStartupRequests()
    {
        QFETCH(QString, page);
        QFETCH(QStringList, asked);
        // Both sets of rights together, so that one sign-in fits the finance pages and the
        // salaries page.
        QVERIFY(signIn(u"staff"_s, kManage + kPayroll));
        server->onJson(GET, kOverview, test::envelope(Json::object()));
        serveLookups(*server);
        server->onJson(GET, kEmployeesLookup, listReply(test::payroll::kEmployeeRows));
        // Answered by a function because the page of transactions is built from the request
        // itself.
        server->respond(GET, kTransactions, [](const test::RecordedRequest &r) { return test::ScriptedReply::json(transactionPage({}, r)); });
        server->onJson(GET, kTaxes, test::envelope(taxRows()));
        server->onJson(GET, kSalaries, listReply(kSalaryRows));
        // The screens are different classes, and a conditional expression needs one common type,
        // hence the casts to QWidget.
        QWidget *screen = page == u"finance"_s               ? static_cast<QWidget *>(new FinanceOverviewScreen)
                          : page == u"finance-transactions"_s ? static_cast<QWidget *>(new FinanceTransactionsScreen)
                          : page == u"finance-recurring"_s    ? static_cast<QWidget *>(new FinanceRecurringScreen)
                          : page == u"finance-taxes"_s        ? static_cast<QWidget *>(new FinanceTaxesScreen)
                                                               : static_cast<QWidget *>(new FinanceSalariesScreen);
        place(screen);
        QVERIFY(taken->waitForIdle());
        QStringList lookups;
        // A path is added once for each request sent to it, so a lookup asked twice makes the list
        // longer and the comparison fails.
        for (const QString &path : {kOverview, kAccounts, kCategories, kRecurring, kEmployeesLookup}) {
            const QList<test::RecordedRequest> sent = requests(GET, path);
            // On the recurring page this path is the page's own list, but for the transactions
            // page it is a lookup and must be counted.
            if (path == kRecurring && page == u"finance-recurring"_s)
                continue;   // the page's own list
            for (const test::RecordedRequest &r : sent) {
                QVERIFY(test::queryItemsOf(r).isEmpty());
                lookups << path;
            }
        }
        QCOMPARE(lookups, asked);
    }

    // Refused accounts on the recurring page: the categories are not asked and the form offers only "—".
    void refusedAccountsOnTheRecurringPage()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        // The accounts fail while the categories would be answered, so a count of 0 shows that
        // they were not asked for, and not that they failed too.
        server->onJson(GET, kAccounts, test::failure("down"), 500);
        server->onJson(GET, kCategories, test::envelope(test::j(kCategoryRows)));
        server->onJson(GET, kRecurring, listReply(kRecurringPage));
        auto *page = openPage<FinanceRecurringScreen>();
        QCOMPARE(count(GET, kCategories), 0);
        openRecurringForm(page, std::nullopt);
        // Just the dash in both boxes: a failed lookup leaves the form open and usable, with
        // nothing to choose.
        QCOMPARE(inRoute<QComboBox>(u"recAccount"_s)->count(), 1);
        QCOMPARE(inRoute<QComboBox>(u"recCategory"_s)->count(), 1);
    }

    // What each sheet holds when it opens on no record.
    void newSheetsStartWith_data()
    {
        QTest::addColumn<QString>("sheet");
        // An entry that ends in "=" expects an empty field. For a box the value is the data behind
        // the entry, not the text shown, so "expense" does not depend on the language.
        QTest::addColumn<QStringList>("fields");   // name=value, as shown
        QTest::newRow("money account") << u"account"_s
                                       << QStringList{u"accountName="_s, u"accountOpening=0"_s, u"accountDescription="_s,
                                                      u"accountType=cash"_s, u"accountCurrency=AMD"_s};
        QTest::newRow("transaction") << u"transaction"_s
                                     << QStringList{u"txType=expense"_s, u"txAmount="_s, u"txCurrency=AMD"_s, u"txDate="_s + today(),
                                                    u"txAccount="_s, u"txCategory="_s, u"txCounterparty="_s};
        QTest::newRow("categories") << u"categories"_s << QStringList{u"categoryName="_s, u"categoryKind=expense"_s};
        // The day buttons tell the held day: the picked day is on and the last day off, as fits a
        // starting day of 1.
        QTest::newRow("recurring payment") << u"recurring"_s
                                           << QStringList{u"recName="_s, u"recKind=expense"_s, u"recAmount="_s, u"recCurrency=AMD"_s,
                                                          u"recAccount="_s, u"recCategory="_s, u"recStart="_s + today(),
                                                          u"recCounterparty="_s, u"recAutoPost=true"_s, u"recActive=true"_s,
                                                          u"recNotes="_s, u"recDayPick=true"_s, u"recDayLast=false"_s};
        QTest::newRow("salary") << u"salary"_s
                                << QStringList{u"salEmployee="_s, u"salPosition="_s, u"salPeriod="_s + thisMonth(), u"salGross="_s,
                                               u"salBonus=0"_s, u"salTaxRate=20"_s, u"salSocialRate=5"_s, u"salStamp=1500"_s,
                                               u"salOther=0"_s, u"salCurrency=AMD"_s, u"salAccount="_s, u"salPayDate="_s,
                                               u"salNotes="_s, u"salEmployeeChoice="_s};
        QTest::newRow("tax") << u"tax"_s
                             << QStringList{u"taxType=other"_s, u"taxPeriodType=month"_s,
                                            u"taxYear="_s + QString::number(QDate::currentDate().year()),
                                            u"taxMonth="_s + QString::number(QDate::currentDate().month()), u"taxQuarter=1"_s,
                                            u"taxAmount="_s, u"taxCurrency=AMD"_s, u"taxDue="_s, u"taxAccount="_s, u"taxNotes="_s};
    }
    void newSheetsStartWith()
    {
        QFETCH(QString, sheet);
        QFETCH(QStringList, fields);
        QVERIFY(signIn(u"staff"_s, kManage + kPayroll));
        server->onJson(GET, kCategories, test::envelope(test::j(kCategoryRows)));
        // One account is on offer, yet the forms are expected to start with none chosen.
        const QList<MoneyAccount> accounts{MoneyAccount::fromJson(test::j(kAccountRows).at(0))};
        const QList<PayrollEmployee> employees{PayrollEmployee::fromJson(test::payroll::employeeRow(0))};
        // The areas created below get the window as their parent, and Qt deletes them with it.
        QWidget *owner = window.get();
        if (sheet == u"account"_s)
            sheet_ = test::launch(finance_ui::openAccountForm(owner, new FinanceOverviewArea(owner), std::nullopt));
        else if (sheet == u"transaction"_s)
            sheet_ = test::launch(finance_ui::openTransactionForm(owner, new TransactionsArea(owner), std::nullopt, {accounts, {}, {}}));
        else if (sheet == u"categories"_s)
            sheet_ = test::launch(finance_ui::openCategories(owner));
        else if (sheet == u"recurring"_s)
            sheet_ = test::launch(finance_ui::openRecurringForm(owner, new RecurringArea(owner), std::nullopt, {accounts, {}}));
        else if (sheet == u"salary"_s)
            sheet_ = test::launch(finance_ui::openSalaryForm(owner, new SalariesArea(owner), std::nullopt, {accounts, employees}));
        else
            sheet_ = test::launch(finance_ui::openTaxForm(owner, new TaxesArea(owner), std::nullopt, accounts));
        QTRY_VERIFY(route());
        QVERIFY(taken->waitForIdle());
        for (const QString &field : fields) {
            // Split at the first "=" alone: the name is what stands before it, the expected value
            // whatever follows.
            const QString name = field.section(u'=', 0, 0);
            const QString expected = field.section(u'=', 1);
            // Looked up as a plain QObject because the controls have different types; the casts
            // below find out how to read each one.
            QObject *control = route()->findChild<QObject *>(name);
            QVERIFY2(control, qPrintable(name));
            QString value;
            if (auto *edit = qobject_cast<QLineEdit *>(control))
                value = edit->text();
            else if (auto *notes = qobject_cast<QPlainTextEdit *>(control))
                value = notes->toPlainText();
            else if (auto *box = qobject_cast<QComboBox *>(control))
                value = box->currentData().toString();
            else if (auto *date = qobject_cast<DateInput *>(control))
                value = date->text();
            else if (auto *check = qobject_cast<QAbstractButton *>(control))
                value = check->isChecked() ? u"true"_s : u"false"_s;
            // The message shows the control and the value found. A control of a type not handled
            // above leaves the value empty, so it can match nothing but an empty expectation.
            QVERIFY2(value == expected, qPrintable(name + u": "_s + value));
        }
        // The preview is a label and not a field, so it is checked apart: no gross less the
        // starting stamp duty of 1,500.
        if (sheet == u"salary"_s)
            QCOMPARE(preview(), u"-1,500.00 AMD"_s);
    }

    // The parts a period does not give are filled in from it where possible. A quarter sets its
    // first month, so quarter 2 gives April, and a month sets its quarter: May, the fifth month,
    // lies in quarter 2. A year alone falls back to month 1 and quarter 1.
    void storedTaxPeriods_data()
    {
        QTest::addColumn<QString>("period");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("quarter");
        const QDate now = QDate::currentDate();
        QTest::newRow("a year") << u"2024"_s << u"year"_s << 2024 << 1 << 1;
        QTest::newRow("a quarter in lower case") << u"2024-q2"_s << u"quarter"_s << 2024 << 4 << 2;
        QTest::newRow("quarter III") << u"2024-Q3"_s << u"quarter"_s << 2024 << 7 << 3;
        QTest::newRow("a month") << u"2024-05"_s << u"month"_s << 2024 << 5 << 2;
        // Without a readable period there is no type, and the controls wait on this year and
        // month, ready for a type to be chosen.
        QTest::newRow("empty") << QString() << QString() << now.year() << now.month() << 1;
        // The right parts in the wrong order count as no period, just like an empty text.
        QTest::newRow("malformed") << u"Q3 2024"_s << QString() << now.year() << now.month() << 1;
    }
    // An edited tax starts on its stored period.
    void storedTaxPeriods()
    {
        QFETCH(QString, period);
        QFETCH(QString, type);
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, quarter);
        QVERIFY(signIn(u"staff"_s, kManage));
        Json row = Json::object({{"id", 9}, {"tax_type", "vat"}, {"amount", 1}, {"status", "pending"}});
        // The period is set apart from the fixed fields because it comes from the data row.
        row["period"] = period;
        // The form is opened without its page and with no accounts, since the period controls
        // depend on neither.
        sheet_ = test::launch(finance_ui::openTaxForm(window.get(), new TaxesArea(window.get()), TaxRecord::fromJson(row), {}));
        QTRY_VERIFY(inRoute<QLineEdit>(u"taxYear"_s));
        QCOMPARE(inRoute<TaxFormSheet>(u"taxForm"_s)->periodType(), type);
        // The controls hold their values even when the type hides them, so they are compared for
        // the rows without a type as well.
        QCOMPARE(lineText("taxYear"), QString::number(year));
        QCOMPARE(inRoute<QComboBox>(u"taxMonth"_s)->currentData().toInt(), month);
        QCOMPARE(inRoute<QComboBox>(u"taxQuarter"_s)->currentData().toInt(), quarter);
    }
};

// As the class is declared in this .cpp file, its moc output is included after it; without that
// the Q_OBJECT parts would not link.
KELO_TEST_MAIN(TestFinanceRecords)
#include "test_finance_records.moc"
