// The finance pages over their areas: the overview's cards, charts and
// accounts with the account form; the transactions list with its totals,
// rows, buttons by right, import and export; the transaction form's checks
// and bodies; the categories sheet. (What the loads ask and when, and the
// readers, are tested on the areas, in test_finance_area.)
#include "await.h"
#include "file_fixtures.h"
#include "fake_server.h"
#include "finance_fixtures.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "areas/finance/finance_overview_area.h"
#include "areas/finance/transactions_area.h"
#include "i18n/i18n.h"
#include "screens/finance/finance_overview_screen.h"
#include "screens/finance/finance_transactions_screen.h"
#include "screens/finance/finance_ui.h"
#include "screens/finance/sheet_shell.h"
#include "theme.h"
#include "ui/file_dialogs.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/responsive_table.h"

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::finance;
using test::shownChildren;

namespace {

// The path that the replaced open dialog returns. pickImportFile sets it and init empties it.
QString openPath;
// The file name the export proposes, written through the pointer handed over in initTestCase. init
// empties it, so a name from an earlier data row cannot satisfy the next one.
QString proposedName;

// The rights with which theButtonsByRight expects the four toolbar buttons. The import and export
// tests sign in with them too.
const QStringList kEveryRight{u"finance.view"_s, u"finance.manage"_s, u"finance.import"_s, u"finance.export"_s};

// An overview with two accounts (one overdrawn, one of a type the page does
// not know), three categories and one of each upcoming entry.
const QByteArray kOverviewData = R"({
    "totals": {"balance_total": 1250000, "month_income": 800000, "month_expense": 950000.5, "month_net": -150000.5},
    "accounts": [
        {"id": 1, "name": "Cash desk", "account_type": "cash", "currency": "AMD", "balance": 250000, "opening_balance": 1500},
        {"id": 2, "name": "Escrow", "account_type": "escrow", "currency": "USD", "balance": -35.5}],
    "monthly": [{"ym": "2026-01", "income": 10, "expense": 5}, {"ym": "2026-02", "income": "12.5", "expense": 7}],
    "expense_by_category": [{"category": "Rent", "total": 50, "color": "#EF4444"}, {"category": "Fuel", "total": 0},
        {"total": 150}],
    "upcoming": {"recurring": [{"name": "Hosting", "day_of_month": 31, "amount": 12000, "currency": "AMD", "kind": "expense"}],
        "taxes": [{"tax_type": "vat", "period": "2026-Q1", "due_date": "2026-04-20T00:00:00Z", "amount": 90000}],
        "salaries": [{"employee_name": "Anna", "period": "2026-03", "net_amount": 400000, "currency": "AMD"}]}})";

} // namespace

// Runs the finance pages against a scripted server. init starts the client and shows a window; a
// test then signs in, scripts the replies, opens a page and works it through object names,
// comparing what is shown and which requests were recorded. Replies are scripted before the page
// is placed, because the page loads without a further call. cleanup drops the page pointers and
// ends the client.
class TestFinance : public QObject, FinanceFixture
{
    Q_OBJECT

    FinanceOverviewScreen *overview_ = nullptr;
    // Set by openTransactions and null between tests; openStored needs it, so the page has to be
    // open first.
    FinanceTransactionsScreen *transactions_ = nullptr;

    // Scripts the reply, places the page and returns once the load has ended and its cards are
    // shown.
    void openOverview(const Json &reply)
    {
        server->onJson(GET, kOverview, reply);
        overview_ = place(new FinanceOverviewScreen);
        // isLoading is also false before a load has begun, so the generation is checked first to
        // know that one has happened.
        QTRY_VERIFY(overview_->area()->generation() > 0);
        QTRY_VERIFY(!overview_->area()->isLoading());
        // The cards the load built are shown on the next turn.
        test::drainEvents();
    }

    // Scripts the lookups and the list. The page is built per request from the rows, so the reply
    // can follow what was asked. Rows and totals are captured by value because the server calls
    // the lambda long after this method has returned.
    void serveTransactions(const QList<Json> &rows, const Json &totals = test::j(R"({"income": 50, "expense": 20, "net": 30})"))
    {
        serveLookups(*server);
        server->respond(GET, kTransactions, [rows, totals](const test::RecordedRequest &r) {
            return test::ScriptedReply::json(transactionPage(rows, r, totals));
        });
    }

    // Opens the page and waits for its list, its template lookup and an idle client. Tests that
    // take a request count afterwards rely on this: a late opening load would otherwise look like
    // a reload.
    void openTransactions()
    {
        transactions_ = place(new FinanceTransactionsScreen);
        TransactionsArea *area = transactions_->area();
        // A page number of at least 1 rules out the moment before the first load, when nothing is
        // loading either.
        QTRY_VERIFY(!area->list().isLoading() && area->list().page() >= 1);
        QTRY_COMPARE(area->templates().size(), 1);
        QVERIFY(taken->waitForIdle());
    }

    // The file the open dialog picks: bank.csv in `dir`, holding `bytes`.
    static void pickImportFile(const QTemporaryDir &dir, const QByteArray &bytes)
    {
        // QTemporaryDir deletes its content when destroyed, so the caller has to keep `dir` alive
        // until the import has read the file.
        openPath = test::writtenFile(dir, u"bank.csv"_s, bytes);
        QVERIFY(!openPath.isEmpty());
    }

    // Looks the table up on each call and does not check for null, so the transactions page has to
    // be shown.
    QTableView *table() const { return shown<ResponsiveTable>(u"txTable"_s)->middlePart(); }

    // Opens the form from the add button.
    void openNewTransaction()
    {
        // The form opens in a route above the page; its amount field serves as the sign that it is
        // ready.
        shown<QPushButton>(u"txAdd"_s)->click();
        QTRY_VERIFY(inRoute<QLineEdit>(u"txAmount"_s));
    }

    // Returns right after the click. What follows, a request, a warning or a dialog, is for the
    // caller to wait for.
    void saveTransaction() const
    {
        auto *save = inRoute<QPushButton>(u"txFormSave"_s);
        QVERIFY(save);
        save->click();
    }

    // Opens the form on a stored row, as its menu's edit does.
    void openStored(const Json &row)
    {
        // The form's coroutine runs until the sheet closes, so it is started detached; awaiting it
        // here would keep the test from working the form.
        utils::detached(transactions_->txForm(FinanceTransaction::fromJson(row)), "transaction form");
        QTRY_VERIFY(inRoute<QLineEdit>(u"txAmount"_s));
    }

    // The values of a row of stat cards, as a reader hears them.
    static QStringList statValues(const QWidget *cards)
    {
        // Reads the accessible name instead of the painted text, in the order of the cards.
        QStringList values;
        for (const QWidget *value : shownChildren<QWidget>(cards, u"statValue"_s))
            values << value->accessibleName();
        return values;
    }

    // Without a legend the list is empty, so a comparison fails with both lists printed instead of
    // a crash on a null pointer.
    QStringList legendTexts() const
    {
        QWidget *legend = shown(u"financeCategoriesLegend"_s);
        return legend ? textsOf(shownChildren<QLabel>(legend, u"chartLegendText"_s)) : QStringList();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Expected texts and colours in this class depend on the language and theme, so both are
        // fixed once before the first test.
        useEnglishLight(this);
        // Replaces the file dialog, which no test could operate. The lambda reads openPath when it
        // is called, so a test may set the path after this point.
        file_dialogs::setOpenDialog([](QWidget *, const QString &, const QString &) { return openPath; });
        keepProposedNames(&proposedName);
    }
    void cleanupTestCase()
    {
        // The hooks outlive this object, so both are emptied once the last test has run.
        file_dialogs::setOpenDialog({});
        file_dialogs::setSaveDialog({});
    }
    void init()
    {
        // The client is started before the window, so it is there when a test places its first
        // page.
        startClient();
        QVERIFY(showWindow(QSize(1200, 800)));
        openPath.clear();
        proposedName.clear();
    }
    void cleanup()
    {
        // The pages belong to the test that opened them; null pointers keep the next test from
        // reaching an old page.
        overview_ = nullptr;
        transactions_ = nullptr;
        endClient();
    }

    // ---- The overview ---------------------------------------------------------------------

    void anEmptyOverview_data()
    {
        // Three replies without usable data: an empty object, no "data" key and a list where an
        // object belongs. Each has to read as an empty overview.
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("data an empty object") << R"({"success": true, "data": {}})"_ba;
        QTest::newRow("data missing") << R"({"success": true})"_ba;
        QTest::newRow("data a list") << R"({"success": true, "data": [1, 2]})"_ba;
    }
    void anEmptyOverview()
    {
        QFETCH(QByteArray, reply);
        QVERIFY(signIn(u"staff"_s, kManage));
        openOverview(test::j(reply));
        // One request shows that odd data is accepted as the answer and not asked for again.
        QCOMPARE(requests(GET, kOverview).size(), 1);
        QWidget *stats = shown(u"financeStats"_s);
        QVERIFY(stats);
        // Missing totals read as zero in AMD on each of the four cards.
        QCOMPARE(statValues(stats), QStringList(4, u"0.00 AMD"_s));
        QCOMPARE(shown<QLabel>(u"financeNoAccounts"_s)->text(), text("fin.noAccounts"));
        QCOMPARE(shown<QLabel>(u"financeMonthlyNone"_s)->text(), text("fin.noData"));
        QCOMPARE(shown<QLabel>(u"financeCategoriesNone"_s)->text(), text("fin.noData"));
        QCOMPARE(shown<QLabel>(u"financeNoUpcoming"_s)->text(), text("fin.noUpcoming"));
    }

    void theOverviewShowsItsReply()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        openOverview(test::envelope(test::j(kOverviewData)));
        // The cards stand in the order balance, income, expense, net. 950000.5 shows grouping and
        // the second decimal added: "950,000.50 AMD".
        QCOMPARE(statValues(shown(u"financeStats"_s)),
                 (QStringList{u"1,250,000.00 AMD"_s, u"800,000.00 AMD"_s, u"950,000.50 AMD"_s, u"-150,000.50 AMD"_s}));
        // Each tile uses its account's own currency, so the second balance is in USD while the
        // cards above are in AMD.
        QCOMPARE(textsOf(shownAll<QLabel>(u"accountTileBalance"_s)), (QStringList{u"250,000.00 AMD"_s, u"-35.50 USD"_s}));
        // An overdrawn balance is red; a type the page does not know keeps its name.
        QVERIFY(shownAll<QLabel>(u"accountTileBalance"_s).at(1)->styleSheet().contains(theme::css(QColor::fromRgb(0xEF4444))));
        QCOMPARE(shownAll<QLabel>(u"accountTileType"_s).at(1)->text(), i18n::tr(u"fin.type.escrow"_s));
        // Shares of the sum (50 + 0 + 150), the nameless category as a dash.
        QCOMPARE(legendTexts(), (QStringList{u"Rent · 50.00 AMD (25%)"_s, u"Fuel · 0.00 AMD (0%)"_s, u"— · 150.00 AMD (75%)"_s}));
        QVERIFY(shown(u"financeMonthlyChart"_s));
        // The entries come as recurring, taxes, salaries. Day 31 reads as the last day of every
        // month, and the tax date 2026-04-20T00:00:00Z is cut to its day.
        QCOMPARE(textsOf(shownAll<QLabel>(u"financeUpcomingSubtitle"_s)),
                 (QStringList{text("fin.rec.everyMonthLast"), i18n::trv(u"fin.dueWithDate"_s, {{u"date"_s, u"2026-04-20"_s}}),
                              i18n::trv(u"fin.sal.periodWithValue"_s, {{u"period"_s, u"2026-03"_s}})}));
        // The tax entry has no currency in the reply and is shown in AMD.
        QCOMPARE(textsOf(shownAll<QLabel>(u"financeUpcomingAmount"_s)),
                 (QStringList{u"12,000.00 AMD"_s, u"90,000.00 AMD"_s, u"400,000.00 AMD"_s}));
    }

    void sharesOnlyOfAPositiveSum()
    {
        QVERIFY(signIn(u"staff"_s));
        // The sum is 0 + (-20) = -20. Shares of it would come out as 0% and 100%, which says
        // nothing useful, so the legend leaves the percentage off.
        openOverview(test::envelope(test::j(R"({"expense_by_category": [{"category": "Rent", "total": 0},
            {"category": "Refund", "total": -20}]})")));
        QCOMPARE(legendTexts(), (QStringList{u"Rent · 0.00 AMD"_s, u"Refund · -20.00 AMD"_s}));
    }

    void theAccountsByRight_data()
    {
        // The flag says whether the rights include managing. It decides over the add button and
        // over the menu on each of the two accounts.
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<bool>("manage");
        QTest::newRow("manages finance") << kManage << true;
        QTest::newRow("only sees it") << QStringList{u"finance.view"_s} << false;
    }
    void theAccountsByRight()
    {
        QFETCH(QStringList, rights);
        QFETCH(bool, manage);
        QVERIFY(signIn(u"staff"_s, rights));
        openOverview(test::envelope(test::j(kOverviewData)));
        // shown() gives a pointer, null when the button is not there, so the cast turns presence
        // into the expected flag.
        QCOMPARE(bool(shown<QPushButton>(u"financeAddAccount"_s)), manage);
        QTRY_COMPARE(shownAll<QToolButton>(u"accountMore"_s).size(), manage ? 2 : 0);
    }

    void theChartsStandSideBySideFromTheirWidth_data()
    {
        // The limit is inclusive: one pixel below it the charts stack, exactly at it they share a
        // row.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("sideBySide");
        QTest::newRow("one px short") << FinanceOverviewScreen::kChartsSideBySide - 1 << false;
        QTest::newRow("at the width") << FinanceOverviewScreen::kChartsSideBySide << true;
    }
    void theChartsStandSideBySideFromTheirWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, sideBySide);
        QVERIFY(signIn(u"staff"_s));
        openOverview(test::envelope(test::j(kOverviewData)));
        QWidget *charts = shown(u"financeCharts"_s);
        QVERIFY(charts);
        // Fixed, so the page's layout cannot give it back its own width on a later turn.
        charts->setFixedWidth(width);
        QWidget *monthly = shown(u"financeMonthlyCard"_s);
        QWidget *categories = shown(u"financeCategoriesCard"_s);
        // Side by side means the same top edge with the monthly card on the left; stacked cards
        // differ in y. Polled because the layout follows the new width on a later turn.
        QTRY_COMPARE(monthly->y() == categories->y() && monthly->x() < categories->x(), sideBySide);
    }

    // The account form's checks: nothing is sent for what they refuse.
    void theAccountFormChecks_data()
    {
        // A row with a warning expects the form to refuse, and its body stays empty. A row without
        // one expects the save to be sent with exactly that body.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("opening");
        QTest::addColumn<QString>("warning");   // empty: sent
        QTest::addColumn<QByteArray>("body");
        // The opening balance is valid here, so the blank name alone causes the refusal.
        QTest::newRow("blank name") << u"   "_s << u"10"_s << text("fin.nameRequired") << QByteArray();
        // The number at the front is not enough: "12abc" is refused, not read as 12.
        QTest::newRow("opening balance no amount") << u"Safe"_s << u"12abc"_s << text("fin.err.INVALID_AMOUNT") << QByteArray();
        // An empty opening balance is refused as well; it does not stand for zero.
        QTest::newRow("empty opening balance") << u"Safe"_s << QString() << text("fin.err.INVALID_AMOUNT") << QByteArray();
        // the message stands at the name when it is blank, else at the opening balance
        QTest::newRow("blanks and a decimal comma")
            << u" Safe "_s << u"1 500,50"_s << QString()
            << R"({"name": "Safe", "account_type": "cash", "currency": "AMD", "opening_balance": 1500.5, "description": ""})"_ba;
    }
    void theAccountFormChecks()
    {
        QFETCH(QString, name);
        QFETCH(QString, opening);
        QFETCH(QString, warning);
        QFETCH(QByteArray, body);
        QVERIFY(signIn(u"staff"_s, kManage));
        // Scripted for the refused rows too, so a request that slipped through would get a normal
        // reply and still show in the records.
        server->onJson(POST, kAccounts, test::envelope(test::j(R"({"id": 9})")));
        openOverview(test::envelope(Json::object()));
        shown<QPushButton>(u"financeAddAccount"_s)->click();
        QLineEdit *nameBox = nullptr;
        // The assignment inside the check is repeated on each poll, so nameBox holds the field
        // once the check passes.
        QTRY_VERIFY(nameBox = inRoute<QLineEdit>(u"accountName"_s));
        nameBox->setText(name);
        inRoute<QLineEdit>(u"accountOpening"_s)->setText(opening);
        inRoute<QPushButton>(u"accountFormSave"_s)->click();
        if (!warning.isEmpty()) {
            // Picks the input at which the warning is expected. In these rows a blank name comes
            // with a good balance, so one input is at fault at a time.
            const QString fault = name.trimmed().isEmpty() ? u"accountName"_s : u"accountOpening"_s;
            expectRefusedAt(fault, warning, kAccounts);
            // A refusal leaves the text as it was typed, so the user can correct it.
            QCOMPARE(inRoute<QLineEdit>(u"accountOpening"_s)->text(), opening);
            return;
        }
        QVERIFY(taken->waitFor(POST, kAccounts, 1));
        // " Safe " is sent trimmed, and "1 500,50" becomes the number 1500.5: the blank between
        // digits is dropped and the comma read as the decimal mark.
        QCOMPARE(test::dumped(lastBody(POST, kAccounts)), test::dumped(test::j(body)));
        // The saved account reloads the overview and the sheet goes.
        QVERIFY(taken->waitFor(GET, kOverview, 2));
        QTRY_VERIFY(!route());
    }

    // The server refuses with two codes at once. The dialog shows each translated on its own line,
    // and the form stays open with its values.
    void aRefusedAccountKeepsTheForm()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        server->onJson(PUT, kAccounts + u"/1"_s, test::j(R"({"success": false, "errors": ["INVALID_NAME", "INVALID_AMOUNT"]})"), 422);
        openOverview(test::envelope(test::j(kOverviewData)));
        // Opens the form on the first account, id 1, which is why the scripted PUT goes to the
        // path ending in /1.
        utils::detached(overview_->accountForm(overview_->area()->overview()->accounts.first()), "account form");
        QLineEdit *opening = nullptr;
        QTRY_VERIFY(opening = inRoute<QLineEdit>(u"accountOpening"_s));
        // The input shows the balance with two decimals but without grouping or currency, unlike
        // the tiles.
        QCOMPARE(opening->text(), u"1500.00"_s);
        inRoute<QPushButton>(u"accountFormSave"_s)->click();
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->message, text("fin.err.INVALID_NAME") + u'\n' + text("fin.err.INVALID_AMOUNT"));
        QCOMPARE(dialog()->icon, iconOf(ConfirmType::error));
        QVERIFY(answerDialogAndWait(true));
        // Save was off while the request ran; it has to come back on after a refusal, or the user
        // could not try again.
        QVERIFY(inRoute<QPushButton>(u"accountFormSave"_s)->isEnabled());
        QCOMPARE(inRoute<QLineEdit>(u"accountName"_s)->text(), u"Cash desk"_s);
        // The opening load is still the only one: a refused save does not reload the page.
        QCOMPARE(count(GET, kOverview), 1);
    }

    // The sheet closed by its close icon while its save runs: the save the
    // server takes still reloads the page.
    void aSheetClosedWhileSavingStillReloadsItsPage_data()
    {
        // The same course is run for both forms; the flag selects the page, the form and the paths
        // to watch.
        QTest::addColumn<bool>("transactions");
        QTest::newRow("account form") << false;
        QTest::newRow("transaction form") << true;
    }
    void aSheetClosedWhileSavingStillReloadsItsPage()
    {
        QFETCH(bool, transactions);
        QVERIFY(signIn(u"staff"_s, kManage));
        QString saved;
        QString reloaded;
        if (transactions) {
            serveTransactions(transactionRows(2));
            // A held reply keeps the save running until the test releases it, which leaves time to
            // close the sheet in between.
            server->on(POST, kTransactions, test::ScriptedReply::json(test::envelope(test::j(R"({"id": 5})"))).held());
            openTransactions();
            openNewTransaction();
            inRoute<QLineEdit>(u"txAmount"_s)->setText(u"100"_s);
            saveTransaction();
            saved = kTransactions;
            reloaded = kTransactions;
        } else {
            server->on(POST, kAccounts, test::ScriptedReply::json(test::envelope(test::j(R"({"id": 9})"))).held());
            openOverview(test::envelope(Json::object()));
            shown<QPushButton>(u"financeAddAccount"_s)->click();
            QTRY_VERIFY(inRoute<QLineEdit>(u"accountName"_s));
            inRoute<QLineEdit>(u"accountName"_s)->setText(u"Safe"_s);
            inRoute<QPushButton>(u"accountFormSave"_s)->click();
            saved = kAccounts;
            reloaded = kOverview;
        }
        // The request has to have reached the server before the sheet closes, otherwise the test
        // would show a form closed before its save began.
        QTRY_COMPARE(server->heldCountTo(POST, saved), 1);
        // While the save runs Cancel and Save are off; the close icon is not.
        const QString form = transactions ? u"txForm"_s : u"accountForm"_s;
        // The names are put together from the form's prefix, for example txForm and Cancel.
        QVERIFY(!inRoute<QPushButton>(form + u"Cancel"_s)->isEnabled());
        QVERIFY(!inRoute<QPushButton>(form + u"Save"_s)->isEnabled());
        // Counted while the save is still held, so a higher count at the end comes after this
        // point and not from opening the page.
        const int loadsBefore = count(GET, reloaded);
        auto *close = inRoute<QWidget>(u"dialogShellClose"_s);
        QVERIFY(close);
        QTest::mouseClick(close, Qt::LeftButton);
        QTRY_VERIFY(!route());
        // Released after the sheet has gone, so the rest of the save runs without its form and
        // still has to reach the page.
        QVERIFY(server->release(POST, saved));
        // Compared with "greater than" because one reload may send more than one request to the
        // same path.
        QTRY_VERIFY(count(GET, reloaded) > loadsBefore);
    }

    // ---- The type pill ----------------------------------------------------------------------

    void theTypePill_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QRgb>("color");
        // The colour is compared with its alpha byte, hence the leading FF for opaque.
        QTest::newRow("income green") << u"income"_s << QRgb(0xFF15803D);
        QTest::newRow("expense red") << u"expense"_s << QRgb(0xFFB91C1C);
        QTest::newRow("transfer blue") << u"transfer"_s << QRgb(0xFF2563EB);
        // A type the page does not know falls back to the blue of a transfer.
        QTest::newRow("any other type blue") << u"refund"_s << QRgb(0xFF2563EB);
    }
    void theTypePill()
    {
        QFETCH(QString, type);
        QFETCH(QRgb, color);
        const PillInfo pill = finance_ui::txTypePill(type);
        QCOMPARE(pill.color.rgba(), color);
        // The label's key is built from the type, so the unknown one is looked up the same way as
        // the known ones.
        QCOMPARE(pill.label, i18n::tr(u"fin.tx.type."_s + type));
    }

    // ---- The date field ---------------------------------------------------------------------

    void theDatePickerStartsOnTheFieldsDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("start");
        // Without a day to start from, the picker starts on today.
        QTest::newRow("empty") << QString() << QDate::currentDate();
        QTest::newRow("a date") << u"2024-05-01"_s << QDate(2024, 5, 1);
        // A time after the date, set off by a blank or a T, does not matter: the date part is
        // used.
        QTest::newRow("a date and time") << u"2024-05-01 10:00:00"_s << QDate(2024, 5, 1);
        QTest::newRow("an ISO date-time") << u"2024-05-01T10:00:00Z"_s << QDate(2024, 5, 1);
        QTest::newRow("no date") << u"someday"_s << QDate::currentDate();
        // Other characters after the date spoil it, so "2024-05-01x" starts on today and not on
        // the first of May.
        QTest::newRow("a date with a tail") << u"2024-05-01x"_s << QDate::currentDate();
    }
    void theDatePickerStartsOnTheFieldsDate()
    {
        QFETCH(QString, text);
        QFETCH(QDate, start);
        QCOMPARE(DateInput::pickStart(text), start);
        QCOMPARE(DateInput::firstDay(), QDate(2015, 1, 1));
        QCOMPARE(DateInput::lastDay(), QDate(2035, 1, 1));
    }

    void theDateFieldsClearButton_data()
    {
        QTest::addColumn<bool>("clearable");
        QTest::newRow("clearable") << true;
        QTest::newRow("not clearable") << false;
    }
    // The button shows when two things hold: the field is clearable and it has text. A field that
    // is not clearable goes without it even after setText.
    void theDateFieldsClearButton()
    {
        QFETCH(bool, clearable);
        // The first argument is the prefix of the object names, which gives dueBox and dueClear.
        auto *input = place(new DateInput(u"due"_s, u"Due"_s, QString(), clearable));
        QVERIFY(!shown<QPushButton>(u"dueClear"_s));
        input->setText(u"2025-03-07"_s);
        QCOMPARE(bool(shown<QPushButton>(u"dueClear"_s)), clearable);
        if (clearable) {
            shown<QPushButton>(u"dueClear"_s)->click();
            // Clearing empties the text, and with it the button goes away again.
            QCOMPARE(input->text(), QString());
            QVERIFY(!shown<QPushButton>(u"dueClear"_s));
        }
    }

    // The field is empty, so the picker starts on today. Confirming without touching the calendar
    // therefore writes today's date in the form yyyy-MM-dd.
    void aPickedDayIsWrittenAsADate()
    {
        auto *input = place(new DateInput(u"due"_s, u"Due"_s, QString(), true));
        QSignalSpy changed(input, &DateInput::changed);
        shown<QPushButton>(u"dueBox"_s)->click();
        QPushButton *ok = nullptr;
        QTRY_VERIFY(ok = inRoute<QPushButton>(u"pickerOk"_s));
        ok->click();
        QTRY_COMPARE(input->text(), QDate::currentDate().toString(u"yyyy-MM-dd"_s));
        // One pick gives one signal, so a listener does not react twice to it.
        QCOMPARE(changed.size(), 1);
    }

    // ---- The transactions -------------------------------------------------------------------

    void theButtonsByRight_data()
    {
        // Each right brings its own button, while the categories button is there in each of these
        // rows. The right to import or export alone does not bring the add button.
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("every right") << kEveryRight << QStringList{u"txCategories"_s, u"txImport"_s, u"txExport"_s, u"txAdd"_s};
        QTest::newRow("only sees it") << QStringList{u"finance.view"_s} << QStringList{u"txCategories"_s};
        QTest::newRow("imports") << QStringList{u"finance.import"_s} << QStringList{u"txCategories"_s, u"txImport"_s};
        QTest::newRow("exports") << QStringList{u"finance.export"_s} << QStringList{u"txCategories"_s, u"txExport"_s};
        QTest::newRow("manages") << kManage << QStringList{u"txCategories"_s, u"txAdd"_s};
    }
    void theButtonsByRight()
    {
        QFETCH(QStringList, rights);
        QFETCH(QStringList, buttons);
        QVERIFY(signIn(u"staff"_s, rights));
        serveTransactions(transactionRows(2));
        openTransactions();
        QStringList shownButtons;
        // Checked in the same order as the expected lists, since the comparison depends on the
        // order.
        for (const QString &name : {u"txCategories"_s, u"txImport"_s, u"txExport"_s, u"txAdd"_s}) {
            if (shown<QPushButton>(name))
                shownButtons << name;
        }
        QCOMPARE(shownButtons, buttons);
        // A row opens the form only for one who manages finance.
        const bool manage = rights.contains(u"finance.manage"_s);
        QAbstractItemModel *model = table()->model();
        // Clicks the middle of the first row's third cell, through the viewport because that is
        // where a table view receives its mouse events.
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, table()->visualRect(model->index(0, 2)).center());
        // Gives a form that should not open the chance to do so before the check that there is no
        // route.
        QCoreApplication::processEvents();
        QCOMPARE(bool(route()), manage);
        if (manage)
            QTRY_VERIFY(inRoute<QLineEdit>(u"txAmount"_s));
    }

    void theRowsTexts_data()
    {
        // The rows leave out id and date, which the test adds. The expected texts are those of the
        // account, amount and category columns.
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("category");
        // The amount carries the typographic minus sign U+2212, not the hyphen that the stat cards
        // use.
        QTest::newRow("expense with the minus sign")
            << R"({"type": "expense", "amount": 1250.5, "currency": "AMD", "account_name": "Cash desk", "category_name": "Rent"})"_ba
            << u"Cash desk"_s << u"\u22121,250.50 AMD"_s << u"Rent"_s;
        // An amount sent as the string "300" is read as a number. Income gets a plus sign, and a
        // missing category shows as a dash.
        QTest::newRow("income") << R"({"type": "income", "amount": "300", "currency": "USD", "account_name": "Bank"})"_ba
                                << u"Bank"_s << u"+300.00 USD"_s << u"—"_s;
        // Without a currency the amount is shown in AMD. The account column names both sides, and
        // neither sign is used because the money stays within the accounts.
        QTest::newRow("transfer from A to B, no sign")
            << R"({"type": "transfer", "amount": 7, "account_name": "Cash desk", "transfer_account_name": "Bank", "counterparty": ""})"_ba
            << u"Cash desk → Bank"_s << u"7.00 AMD"_s << u"—"_s;
        // With no target account the place after the arrow shows a dash, and an empty category
        // name reads like a missing one.
        QTest::newRow("transfer to nowhere") << R"({"type": "transfer", "amount": 7, "account_name": "Cash desk", "category_name": ""})"_ba
                                             << u"Cash desk → —"_s << u"7.00 AMD"_s << u"—"_s;
    }
    void theRowsTexts()
    {
        QFETCH(QByteArray, row);
        QFETCH(QString, account);
        QFETCH(QString, amount);
        QFETCH(QString, category);
        QVERIFY(signIn(u"staff"_s));
        Json json = test::j(row);
        json["id"] = 1;
        json["transaction_date"] = "2026-03-05T10:00:00Z";
        serveTransactions({json});
        openTransactions();
        // The columns read here are 0 date, 2 category, 3 account, 4 counterparty and 5 amount;
        // column 1 is not compared.
        const QStringList texts = test::rowTexts(table()->model(), 0);
        QCOMPARE(texts.at(0), u"2026-03-05"_s);
        QCOMPARE(texts.at(2), category);
        QCOMPARE(texts.at(3), account);
        QCOMPARE(texts.at(4), u"—"_s);   // no counterparty, or an empty one
        QCOMPARE(texts.at(5), amount);
    }

    void theTotalsCards_data()
    {
        QTest::addColumn<QByteArray>("totals");
        QTest::addColumn<QStringList>("values");
        // The cards show the net the server sent, with a plain hyphen in front of a negative one.
        QTest::newRow("a negative net") << R"({"income": 50, "expense": 80.25, "net": -30.25})"_ba
                                        << QStringList{u"50.00 AMD"_s, u"80.25 AMD"_s, u"-30.25 AMD"_s};
        // A reply with null in place of the totals shows zero on the three cards and does not hide
        // them.
        QTest::newRow("no totals") << "null"_ba << QStringList(3, u"0.00 AMD"_s);
    }
    void theTotalsCards()
    {
        QFETCH(QByteArray, totals);
        QFETCH(QStringList, values);
        QVERIFY(signIn(u"staff"_s));
        serveTransactions(transactionRows(1), test::j(totals));
        openTransactions();
        QWidget *cards = nullptr;
        QTRY_VERIFY(cards = shown(u"txTotals"_s));
        QTRY_COMPARE(statValues(cards), values);
    }

    void importsAFileAndTellsHowItWent_data()
    {
        // The message has one line for the result, one more if rows were skipped, and one per row
        // error up to eight. So 12 errors give 1 + 8 = 9 lines, 2 skipped rows give 1 + 1 = 2, and
        // a clean import gives 1. Row errors turn the icon into a warning; skipped rows alone do
        // not.
        QTest::addColumn<int>("errors");
        QTest::addColumn<int>("skipped");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("icon");
        QTest::newRow("12 row errors, 8 told") << 12 << 0 << 9 << iconOf(ConfirmType::warning);
        QTest::newRow("skipped rows") << 0 << 2 << 2 << iconOf(ConfirmType::info);
        QTest::newRow("all in") << 0 << 0 << 1 << iconOf(ConfirmType::info);
    }
    void importsAFileAndTellsHowItWent()
    {
        QFETCH(int, errors);
        QFETCH(int, skipped);
        QFETCH(int, lines);
        QFETCH(QString, icon);
        QVERIFY(signIn(u"staff"_s, kEveryRight));
        QTemporaryDir dir;
        pickImportFile(dir, "date,amount\n2026-03-01,100\n");
        Json data = test::j(R"({"inserted": 40, "total": 52})");
        data["skipped"] = skipped;
        data["errors"] = Json::array();
        // Error i is reported for row i + 2, so the rows run from 2 to 13 for 12 errors. The first
        // gets a code without a translation, the others a known one.
        for (int i = 0; i < errors; ++i)
            data["errors"].push_back(Json{{"row", i + 2}, {"error", i == 0 ? "NO_SUCH_CODE" : "INVALID_DATE"}});
        server->onJson(POST, kImport, test::envelope(data));
        serveTransactions(transactionRows(2));
        openTransactions();
        // Taken after openTransactions has waited for an idle client, so the later count shows
        // what the import reloaded.
        const int listLoads = count(GET, kTransactions);
        shown<QPushButton>(u"txImport"_s)->click();
        QTRY_VERIFY(dialog());
        const test::RecordedRequest sent = requests(POST, kImport).first();
        // The upload is a multipart form that carries the file in a part named "file".
        QVERIFY(sent.part(u"file"_s));
        QCOMPARE(dialog()->title, text("fin.tx.import"));
        QCOMPARE(dialog()->icon, icon);
        const QStringList told = dialog()->message.split(u'\n');
        QCOMPARE(told.size(), lines);
        QCOMPARE(told.first(), i18n::trv(u"fin.tx.importDone"_s, {{u"n"_s, u"40"_s}, {u"total"_s, u"52"_s}}));
        // A row's code reads as its translation; a code without one as it came.
        if (errors) {
            // Errors follow the result line, and the skipped line if there is one, so the first
            // stands at index 1 or 2.
            QCOMPARE(told.at(skipped ? 2 : 1), i18n::trv(u"fin.tx.importRow"_s, {{u"n"_s, u"2"_s}, {u"err"_s, u"NO_SUCH_CODE"_s}}));
            // The last error told is the eighth, i = 7, which is row 9; the four after it are left
            // out.
            QCOMPARE(told.last(), i18n::trv(u"fin.tx.importRow"_s, {{u"n"_s, u"9"_s}, {u"err"_s, text("fin.err.INVALID_DATE")}}));
        }
        QVERIFY(answerDialogAndWait(true));
        // The list and the totals take in what came.
        QTRY_VERIFY(count(GET, kTransactions) >= listLoads + 2);
    }

    // A refusal of the whole file comes as one code with status 400 and is shown as an error,
    // unlike the row errors that arrive within a successful reply.
    void aRefusedImportShowsTheTranslatedCode()
    {
        QVERIFY(signIn(u"staff"_s, kEveryRight));
        QTemporaryDir dir;
        pickImportFile(dir, "x\n");
        server->onJson(POST, kImport, test::j(R"({"success": false, "error": "MISSING_COLUMNS"})"), 400);
        serveTransactions(transactionRows(2));
        openTransactions();
        shown<QPushButton>(u"txImport"_s)->click();
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->message, text("fin.err.MISSING_COLUMNS"));
        QCOMPARE(dialog()->icon, iconOf(ConfirmType::error));
    }

    void exportProposesTheServersNameElseTodays_data()
    {
        // With a Content-Disposition header its file name is proposed; without one the page makes
        // up a name from today's date.
        QTest::addColumn<QByteArray>("disposition");
        QTest::addColumn<QString>("name");
        QTest::newRow("the server's") << R"(attachment; filename="march.csv")"_ba << u"march.csv"_s;
        QTest::newRow("today's") << QByteArray()
                                 << todaysCsv("finance-transactions");
    }
    void exportProposesTheServersNameElseTodays()
    {
        QFETCH(QByteArray, disposition);
        QFETCH(QString, name);
        QVERIFY(signIn(u"staff"_s, kEveryRight));
        server->on(GET, kExport, csvExport(disposition));
        serveTransactions(transactionRows(2));
        openTransactions();
        shown<QPushButton>(u"txExport"_s)->click();
        // The name arrives after the export's reply, so it is polled. The replaced save dialog
        // records it instead of asking the user.
        QTRY_COMPARE(proposedName, name);
    }

    // ---- The transaction form ---------------------------------------------------------------

    void theFormRefusesWhatItCannotSend_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("amount");
        // An invalid QVariant means that the test leaves that account box as the form opened it.
        QTest::addColumn<QVariant>("from");
        QTest::addColumn<QVariant>("to");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("fault");
        const QString required = text("fin.tx.errRequired");
        const QString transfer = text("fin.tx.errTransfer");
        const QString amount = u"txAmount"_s, to = u"txTransferTo"_s;
        QTest::newRow("no amount") << u"expense"_s << QString() << QVariant() << QVariant() << required << amount;
        // Zero is refused just like a missing amount, whichever the type: an amount has to be
        // above zero.
        QTest::newRow("zero") << u"income"_s << u"0"_s << QVariant() << QVariant() << required << amount;
        QTest::newRow("negative") << u"expense"_s << u"-5"_s << QVariant() << QVariant() << required << amount;
        // theFormsBodies sends "1 250,5" as 1250.5, with the comma as decimal mark. A comma and a
        // point together make no number, so this is refused rather than guessed at.
        QTest::newRow("not a number") << u"expense"_s << u"1,250.50"_s << QVariant() << QVariant() << required << amount;
        // The amount is valid in both transfer rows, so the target account is what is refused:
        // here it is missing, below it equals the source.
        QTest::newRow("transfer without a target") << u"transfer"_s << u"5"_s << QVariant(1) << QVariant() << transfer << to;
        QTest::newRow("transfer to itself") << u"transfer"_s << u"5"_s << QVariant(1) << QVariant(1) << transfer << to;
    }
    void theFormRefusesWhatItCannotSend()
    {
        QFETCH(QString, type);
        QFETCH(QString, amount);
        QFETCH(QVariant, from);
        QFETCH(QVariant, to);
        QFETCH(QString, warning);
        QFETCH(QString, fault);
        QVERIFY(signIn(u"staff"_s, kManage));
        serveTransactions(transactionRows(1));
        openTransactions();
        openNewTransaction();
        // The type is chosen before the other inputs, because changing it resets some of them and
        // decides which are offered.
        chooseData(inRoute<QComboBox>(u"txType"_s), type);
        inRoute<QLineEdit>(u"txAmount"_s)->setText(amount);
        if (from.isValid())
            chooseData(inRoute<QComboBox>(u"txAccount"_s), from);
        if (to.isValid())
            chooseData(inRoute<QComboBox>(u"txTransferTo"_s), to);
        saveTransaction();
        // Said at the input at fault, as every other form does, with no alert.
        expectRefusedAt(fault, warning, kTransactions);
        // The amount stays exactly as typed, also when it is what was refused.
        QCOMPARE(inRoute<QLineEdit>(u"txAmount"_s)->text(), amount);
    }

    // The nine keys of each type, as the form sends them.
    void theFormsBodies_data()
    {
        // Keys that do not apply to a type are still sent, as null or as an empty text: a transfer
        // has no category or counterparty, the other two have no target account.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("expense") << u"expense"_s
                                 << R"({"type": "expense", "amount": 1250.5, "currency": "AMD", "transaction_date": "2026-03-05",
            "account_id": 1, "transfer_account_id": null, "category_id": 11, "counterparty": "Landlord", "description": "March"})"_ba;
        QTest::newRow("income") << u"income"_s
                                << R"({"type": "income", "amount": 1250.5, "currency": "AMD", "transaction_date": "2026-03-05",
            "account_id": 1, "transfer_account_id": null, "category_id": 12, "counterparty": "Landlord", "description": "March"})"_ba;
        QTest::newRow("transfer") << u"transfer"_s
                                  << R"({"type": "transfer", "amount": 1250.5, "currency": "AMD", "transaction_date": "2026-03-05",
            "account_id": 1, "transfer_account_id": 2, "category_id": null, "counterparty": "", "description": "March"})"_ba;
    }
    // Edits stored row 4 into each type in turn. The date and the description are not touched, so
    // those in the expected bodies come from the stored row.
    void theFormsBodies()
    {
        QFETCH(QString, type);
        QFETCH(QByteArray, body);
        QVERIFY(signIn(u"staff"_s, kManage));
        server->onJson(PUT, kTransactions + u"/4"_s, test::envelope(Json::object()));
        serveTransactions(transactionRows(1));
        openTransactions();
        openStored(transactionRow(4));
        QComboBox *types = inRoute<QComboBox>(u"txType"_s);
        chooseData(types, type);
        // A change of type drops the category: the income one is chosen anew.
        QCOMPARE(inRoute<QComboBox>(u"txCategory"_s)->currentData(), QVariant());
        // The categories belong to a kind: 12 is chosen for income and 11 for expense. A transfer
        // gets none.
        if (type == u"income")
            chooseData(inRoute<QComboBox>(u"txCategory"_s), 12);
        if (type == u"expense")
            chooseData(inRoute<QComboBox>(u"txCategory"_s), 11);
        if (type == u"transfer") {
            // isVisibleTo asks whether the form itself hides the box, which does not depend on the
            // window being on screen. The box still exists, hence no check for null.
            QVERIFY(!inRoute<QComboBox>(u"txCategory"_s)->isVisibleTo(route()));
            // Turning the row into a transfer empties the counterparty, so an old name is not sent
            // with it.
            QVERIFY(inRoute<QLineEdit>(u"txCounterparty"_s)->text().isEmpty());
            chooseData(inRoute<QComboBox>(u"txTransferTo"_s), 2);
        } else {
            inRoute<QLineEdit>(u"txCounterparty"_s)->setText(u" Landlord "_s);
        }
        // The blanks around and inside the number are dropped and the comma is read as the decimal
        // mark, giving 1250.5.
        inRoute<QLineEdit>(u"txAmount"_s)->setText(u" 1 250,5 "_s);
        saveTransaction();
        QVERIFY(taken->waitFor(PUT, kTransactions + u"/4"_s, 1));
        QCOMPARE(test::dumped(lastBody(PUT, kTransactions + u"/4"_s)), test::dumped(test::j(body)));
        QTRY_VERIFY(!route());
    }

    void anInactiveCategoryShowsAsNoneAndIsKept()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        server->onJson(PUT, kTransactions + u"/4"_s, test::envelope(Json::object()));
        serveTransactions(transactionRows(1));
        openTransactions();
        Json row = transactionRow(4);
        // 14 is not among the categories the box offers, so the box has no entry for it and shows
        // the dash.
        row["category_id"] = 14;
        row["category_name"] = "Old";
        openStored(row);
        QCOMPARE(inRoute<QComboBox>(u"txCategory"_s)->currentText(), u"—"_s);
        saveTransaction();
        QVERIFY(taken->waitFor(PUT, kTransactions + u"/4"_s, 1));
        // A form that sent what the box shows would wipe the stored category on an unrelated edit.
        // The null default makes a missing key fail the comparison.
        QCOMPARE(lastBody(PUT, kTransactions + u"/4"_s).value("category_id", Json()), Json(14));
    }

    void aTemplateFillsTheForm()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        serveTransactions(transactionRows(1));
        openTransactions();
        openNewTransaction();
        QComboBox *templates = inRoute<QComboBox>(u"txTemplate"_s);
        QVERIFY(templates);
        QCOMPARE(templates->count(), 2);   // "no template" and the one active payment
        // Chosen by the template's id, as the accounts and categories are, not by its position in
        // the list.
        chooseData(templates, 21);
        QCOMPARE(inRoute<QComboBox>(u"txType"_s)->currentData(), QVariant(u"income"_s));
        QCOMPARE(inRoute<QLineEdit>(u"txAmount"_s)->text(), u"900000.00"_s);
        // Ids are held as qint64, so the expected value is given the same type.
        QCOMPARE(inRoute<QComboBox>(u"txAccount"_s)->currentData(), QVariant(qint64(1)));
        QCOMPARE(inRoute<QComboBox>(u"txCategory"_s)->currentData(), QVariant(qint64(12)));
        QCOMPARE(inRoute<QLineEdit>(u"txCounterparty"_s)->text(), u"Nairi Hotel"_s);
        QCOMPARE(inRoute<QPlainTextEdit>(u"txDescription"_s)->toPlainText(), u"Retainer"_s);
        // No template afterwards leaves what it filled.
        templates->setCurrentIndex(0);
        // setCurrentIndex does not emit activated, which stands for a choice by the user, so the
        // test emits it.
        Q_EMIT templates->activated(0);
        QCOMPARE(inRoute<QLineEdit>(u"txAmount"_s)->text(), u"900000.00"_s);
    }

    void aRefusedSaveKeepsTheForm()
    {
        // The course matches the refused account: the code is shown translated in an error dialog,
        // and once it is answered the form is still there with its amount and an active Save.
        QVERIFY(signIn(u"staff"_s, kManage));
        server->onJson(POST, kTransactions, test::j(R"({"success": false, "error": "INVALID_ACCOUNT"})"), 400);
        serveTransactions(transactionRows(1));
        openTransactions();
        openNewTransaction();
        inRoute<QLineEdit>(u"txAmount"_s)->setText(u"10"_s);
        saveTransaction();
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->message, text("fin.err.INVALID_ACCOUNT"));
        QCOMPARE(dialog()->icon, iconOf(ConfirmType::error));
        QVERIFY(answerDialogAndWait(true));
        QVERIFY(inRoute<QPushButton>(u"txFormSave"_s)->isEnabled());
        QCOMPARE(inRoute<QLineEdit>(u"txAmount"_s)->text(), u"10"_s);
    }

    // ---- The categories sheet ---------------------------------------------------------------

    void theCategoriesSheet()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        server->onJson(POST, kCategories, test::envelope(test::j(R"({"id": 15})")));
        server->onJson(DELETE, kCategories + u"/11"_s, test::envelope(Json::object()));
        serveTransactions(transactionRows(1));
        openTransactions();
        // Both counts are taken before the sheet opens, so the waits at the end tell the reloads
        // on closing from the loads made when the page opened.
        const int accountLoads = count(GET, kAccounts);
        const int listLoads = count(GET, kTransactions);
        shown<QPushButton>(u"txCategories"_s)->click();
        QTRY_COMPARE(shownChildren<QWidget>(route(), u"categoryRow"_s).size(), 3);   // the active ones
        // A blank name sends nothing.
        inRoute<QPushButton>(u"categoryAdd"_s)->click();
        // A request sent for the blank name would go out on this turn, before the count is
        // checked.
        QCoreApplication::processEvents();
        QCOMPARE(count(POST, kCategories), 0);

        inRoute<QLineEdit>(u"categoryName"_s)->setText(u" Utilities "_s);
        chooseData(inRoute<QComboBox>(u"categoryKind"_s), u"income"_s);
        // Counted before the add, because a stored category makes the sheet load its list again.
        const int sheetLoads = count(GET, kCategories);
        inRoute<QPushButton>(u"categoryAdd"_s)->click();
        QVERIFY(taken->waitFor(POST, kCategories, 1));
        QCOMPARE(test::dumped(lastBody(POST, kCategories)), test::dumped(test::j(R"({"name": "Utilities", "kind": "income"})")));
        QVERIFY(taken->waitFor(GET, kCategories, sheetLoads + 1));
        // The emptied box shows that the add was accepted and that the sheet is ready for another
        // name.
        QTRY_VERIFY(inRoute<QLineEdit>(u"categoryName"_s)->text().isEmpty());

        // The reload rebuilds the rows, so the delete icons are waited for. There are three again
        // because the scripted list does not take in the new category.
        QTRY_COMPARE(shownChildren<QWidget>(route(), u"categoryDelete"_s).size(), 3);
        // The first row is category 11, the one whose DELETE is scripted. The request goes out
        // after the question has been answered with yes.
        QTest::mouseClick(shownChildren<QWidget>(route(), u"categoryDelete"_s).first(), Qt::LeftButton);
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->message, text("fin.tx.deleteCategoryConfirm"));
        QVERIFY(answerDialogAndWait(true));
        QVERIFY(taken->waitFor(DELETE, kCategories + u"/11"_s, 1));

        // Closing the sheet brings the lookups and the list up to date.
        QTest::mouseClick(inRoute<QWidget>(u"dialogShellClose"_s), Qt::LeftButton);
        QVERIFY(taken->waitFor(GET, kAccounts, accountLoads + 1));
        QVERIFY(taken->waitFor(GET, kTransactions, listLoads + 1));
    }

    void theCategoriesSheetWithoutTheRight()
    {
        // Whoever may only view still opens the sheet and sees the three active categories, but
        // gets no means to add or delete.
        QVERIFY(signIn(u"staff"_s, {u"finance.view"_s}));
        serveTransactions(transactionRows(1));
        openTransactions();
        shown<QPushButton>(u"txCategories"_s)->click();
        QTRY_COMPARE(shownChildren<QWidget>(route(), u"categoryRow"_s).size(), 3);
        QVERIFY(shownChildren<QWidget>(route(), u"categoryDelete"_s).isEmpty());
        // The input may be missing or merely hidden; both pass. The null check comes first so that
        // the visibility is asked of an existing box.
        QVERIFY(!inRoute<QLineEdit>(u"categoryName"_s) || !inRoute<QLineEdit>(u"categoryName"_s)->isVisibleTo(route()));
    }

};

KELO_TEST_MAIN(TestFinance)
#include "test_finance.moc"
