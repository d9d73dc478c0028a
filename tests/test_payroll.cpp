// The payroll page and its sheets over their areas: the list's statistics,
// rows, buttons and row menus by right and pay type; the employee form's
// checks and bodies; the work types sheet; an employee's work log with its
// add form; the period report with its breakdown and generation; the month's
// generation. (What the loads ask and when, and the readers, are tested on
// the areas, in test_payroll_area.)
#include "await.h"
#include "fake_server.h"
#include "finance_fixtures.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "areas/finance/employee_report_area.h"
#include "areas/finance/finance_kit.h"
#include "areas/finance/payroll_employees_area.h"
#include "areas/finance/work_types_area.h"
#include "i18n/i18n.h"
#include "screens/finance/bulk_generate_sheet.h"
#include "screens/finance/employee_report_sheet.h"
#include "screens/finance/finance_employees_screen.h"
#include "screens/finance/work_log_sheet.h"
#include "screens/finance/work_types_sheet.h"
#include "theme.h"
#include "ui/busy_button.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/filter_bar.h"
#include "widgets/pill.h"
#include "widgets/responsive_table.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::payroll;
using test::shownChildren;

namespace {

// Expected texts are looked up by key instead of being spelled out, so a reworded translation
// doesn't break a check. The data functions call it as well, so the language must be set before
// they run; initTestCase does that.
QString text(const char *key) { return i18n::tr(key); }
// An alert's type is checked through the icon app_dialog gives to that type, so the check tells
// two types apart only as far as their icons differ.
QString iconOf(ConfirmType type) { return app_dialog::styleFor(type).icon; }
// The local date as year and month, such as 2025-03. This is the form in which a period stands in
// the queries and in the period inputs.
QString thisMonth() { return QDate::currentDate().toString(u"yyyy-MM"_s); }

// Parses the rows from their JSON text and wraps them as a successful reply, the shape both the
// employee list and the work types are served in.
Json listReply(const QByteArray &rows) { return test::envelope(test::j(rows)); }

// test::launch is given a task without a result, while openWorkLog ends with an optional month.
// This awaits the sheet and drops that month. The task is taken by value, so it lives in this
// coroutine's frame until the sheet has closed.
QCoro::Task<> discarding(QCoro::Task<std::optional<QString>> task) { co_await task; }

// A monthly report: its preview, and the stored salary when one is given.
Json monthlyReport(const Json &preview, const Json &salary = Json())
{
    Json data = Json::object();
    data["entries"] = Json::array();
    data["totals"] = test::j(R"({"work_total": 0, "unsettled_total": 0})");
    // The key is written even when no salary is given, and then holds null. The report takes null
    // as no stored salary: it shows the preview and may offer generation.
    data["salary"] = salary;
    data["preview"] = preview;
    return test::envelope(data);
}

// The amounts agree with each other: 20% of 1000 is 200 and 5% is 50, and 1000 - 200 - 50 - 15 - 0
// leaves the net 735. The gross above 0 is what lets a monthly employee's report offer generation.
const QByteArray kPreview = R"({"gross_amount": 1000, "income_tax_rate": 20, "income_tax_amount": 200, "social_rate": 5,
    "social_amount": 50, "stamp_amount": 15, "other_deductions": 0, "net_amount": 735})";

} // namespace

// Tests sign in first, then script the server's replies, then open the page or a sheet, because
// opening one sends its load at once. Widgets of the page are found with shown, those of the sheet
// over it with inRoute. A reply scripted again later serves the requests that come after it, which
// is how a test changes what a reload finds.
class TestPayroll : public QObject, test::ScreenFixture
{
    Q_OBJECT

    FinanceEmployeesScreen *page_ = nullptr;
    // Whether the sheet a test opened has closed.
    std::shared_ptr<const bool> sheet_;

    // Counts what was sent in this test so far, whatever the query string. Since earlier loads are
    // included, tests that look for a reload take the count before the action and compare with it
    // afterwards.
    int count(const QString &method, const QString &path) const { return int(requests(method, path).size()); }

    // Needs a signed-in user. A failed QVERIFY returns from this helper only, so the test function
    // itself still goes on to its next line.
    void openPage(const QByteArray &rows = kEmployeeRows)
    {
        // Both replies must be in place before the page is created, since creating it starts the
        // loads.
        server->onJson(GET, kEmployees, listReply(rows));
        server->onJson(GET, kWorkTypes, listReply(kWorkTypeRows));
        page_ = place(new FinanceEmployeesScreen);
        // Three waits in this order: the requests are answered, then the list has taken the reply
        // in, then the event loop has shown what was built from it. Tests read the rows straight
        // after this without retrying.
        QVERIFY(taken->waitForIdle());
        QTRY_VERIFY(!page_->area()->list().isLoading());
        // The cards the load built are shown on the next turn.
        test::drainEvents();
    }

    // Row and column numbers in the tests are those of this model, which is the one the table's
    // view shows. The click in theRowMenus takes its position from the same view.
    QAbstractItemModel *model() const { return page_->table()->middlePart()->model(); }

    QStringList statValues() const
    {
        // The values are found as plain widgets, which have no text to ask for, so their
        // accessible names are read. The order is that of the cards, and theStatistics relies on
        // it.
        QStringList values;
        for (const QWidget *value : shownChildren<QWidget>(shown(u"empStats"_s), u"statValue"_s))
            values << value->accessibleName();
        return values;
    }

    // The items of a row's menu, by their names.
    QStringList menuItems(const PayrollEmployee &row) const
    {
        // The page hands over a menu that the caller must delete, so it is held here and goes when
        // the names have been copied out.
        const std::unique_ptr<QMenu> menu(page_->rowMenu(row));
        QStringList names;
        // No menu, or one with another name, gives an empty list. The comparison in the test then
        // fails with a readable difference, where a null pointer would have crashed.
        if (!menu || menu->objectName() != u"empRowMenu")
            return names;
        for (const QAction *action : menu->actions())
            names << action->objectName();
        return names;
    }

    // The number is the place among the fixture rows, not the employee's id. Row 0 is the monthly
    // employee with id 1, and row 2 the piece-rate one with id 3, which is why their requests go
    // to paths ending in 1 and 3.
    PayrollEmployee rowOf(int at) const { return PayrollEmployee::fromJson(employeeRow(at)); }

    void openForm(std::optional<PayrollEmployee> row)
    {
        // The form runs on its own and the test keeps no handle on it, so its end is seen only by
        // the route going away. Without a row it is the form of a new employee, with one that of a
        // stored employee.
        utils::detached(page_->employeeForm(std::move(row)), "employee form");
        QTRY_VERIFY(inRoute<QLineEdit>(u"empName"_s));
    }

    // Only presses the button. The check, the request and the closing of the form come later, so
    // each caller waits for the outcome it expects.
    void saveForm() const
    {
        auto *save = inRoute<QPushButton>(u"employeeFormSave"_s);
        QVERIFY(save);
        save->click();
    }

    // Waits for the alert over the window, checks its text and type, and closes it.
    void expectAlert(const QString &message, ConfirmType type)
    {
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->message, message);
        QCOMPARE(dialog()->icon, iconOf(type));
        // Any type other than warning is expected under the error title, so this helper suits just
        // these two kinds of alert.
        QCOMPARE(dialog()->title, text(type == ConfirmType::warning ? "common.warning" : "common.error"));
        // Waits until the alert is gone, so that a later look at dialog() can't find this one
        // again.
        QVERIFY(answerDialogAndWait(true));
    }

    QStringList labelsIn(const QString &name) const
    {
        // Rows of a list share one object name, so a single comparison covers a whole column of a
        // sheet in its order. When nothing by that name is shown the list is empty, which tests
        // use to check that a part is absent.
        QStringList texts;
        for (const QLabel *label : shownChildren<QLabel>(route(), name))
            texts << label->text();
        return texts;
    }

    // The work log of the piece-rate employee over its entries.
    void openWorkLog(const QString &period, const QByteArray &entries = kEntryRows)
    {
        Json reply = test::envelope(test::j(entries));
        // The work log's totals stand beside the entries, while the report keeps its totals inside
        // the data. The sum fits the two entries: 28.13 + 2501.40 = 2529.53.
        reply["totals"] = Json::object({{"total", 2529.53}});
        server->onJson(GET, kWorkEntries, reply);
        QList<WorkType> types;
        for (const Json &type : test::j(kWorkTypeRows))
            types << WorkType::fromJson(type);
        // Row 2 is the piece-rate employee. The first two work types are offered, and the tests
        // choose them by id: 11 is Chair at 12.5 and 12 is Table at 1250.7.
        sheet_ = test::launch(discarding(finance_ui::openWorkLog(window.get(), rowOf(2), period, types.mid(0, 2))));
        QTRY_VERIFY(inRoute<QLineEdit>(u"workLogPeriod"_s));
        // On an invalid month no request goes out, and the wait then has nothing to wait for, so
        // the helper serves that case too.
        QVERIFY(taken->waitForIdle());
    }

    void openReport(const PayrollEmployee &employee, const Json &reply, const QString &period = u"2024-10"_s)
    {
        // The reply is scripted under the employee's own id before the sheet opens and asks for
        // it. The default period 2024-10 is the month generatingASalary later expects in the
        // request.
        server->onJson(GET, reportPath(int(employee.id)), reply);
        sheet_ = test::launch(finance_ui::openEmployeeReport(window.get(), employee, period));
        QTRY_VERIFY(inRoute<QLineEdit>(u"reportPeriod"_s));
        QVERIFY(taken->waitForIdle());
        // Callers read labels and buttons directly after this, without retrying, so the turn that
        // shows the loaded report must have run.
        test::drainEvents();
    }

    bool generateOffered() const
    {
        // A button that was not built and one that is hidden both count as not offered. Visibility
        // is asked relative to the route, so it does not depend on whether the window itself is on
        // screen.
        auto *button = inRoute<QPushButton>(u"reportGenerate"_s);
        return button && button->isVisibleTo(route());
    }

    QString reportValue(const QString &line) const
    {
        // A line named reportNet has its amount in a label named reportNetValue. For a line that
        // is not there a marker text comes back, so a failed comparison says so instead of
        // dereferencing null.
        auto *label = test::shownChild<QLabel>(route(), line + u"Value"_s);
        return label ? label->text() : u"(not shown)"_s;
    }

private Q_SLOTS:
    // Runs once, before the data functions and the tests. The amounts written out below, such as
    // 1,200.00 AMD, and the texts looked up by key are those of this setting.
    void initTestCase() { useEnglishLight(this); }
    void init()
    {
        // Runs before each test and each data row, so one row's requests are not counted in the
        // next. The checks that nothing was sent compare with 0 and depend on it.
        startClient();
        QVERIFY(showWindow(QSize(1280, 860)));
    }
    void cleanup()
    {
        // Runs after a test that stopped at a failure as well. The pointer to the page and the
        // sheet's flag are dropped before the client ends, so the next test starts without either.
        page_ = nullptr;
        sheet_.reset();
        endClient();
    }

    // ---- The list ----------------------------------------------------------------------

    // The first load asks for this month; a filter of a month with blanks and
    // inactive employees is sent trimmed, a malformed month as this one.
    void theListsQuery()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        openPage();
        // The list is compared whole: the period is the only item, so filters that are not set are
        // left out of the query and not sent empty.
        QCOMPARE(test::queryItemsOf(*lastRequest(GET, kEmployees)), QStringList{u"period="_s + thisMonth()});
        page_->area()->applyFilters({{u"period"_s, u" 2024-11 "_s}, {u"include_inactive"_s, u"1"_s}});
        QVERIFY(taken->waitForIdle());
        QCOMPARE(test::queryItemsOf(*lastRequest(GET, kEmployees)), (QStringList{u"period=2024-11"_s, u"include_inactive=1"_s}));
        auto *search = shown<QLineEdit>(u"empSearch"_s);
        search->setText(u" Anna "_s);
        // The third request counts from the start of the test: the first load, the one for the
        // filters, and this one for the search text. The earlier filters must still be in it.
        QVERIFY(taken->waitFor(GET, kEmployees, 3));
        QCOMPARE(test::queryItemsOf(*lastRequest(GET, kEmployees)),
                 (QStringList{u"period=2024-11"_s, u"include_inactive=1"_s, u"search=Anna"_s}));
    }

    // The four cards of the example: inactive rows listed but never counted.
    void theStatistics()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        // openPage can't be used here, as it waits until the list has loaded. Holding the reply
        // back gives the test time to read the cards before there are any rows.
        server->respond(GET, kEmployees, [](const test::RecordedRequest &) {
            return test::ScriptedReply::json(listReply(kEmployeeRows)).held();
        });
        server->onJson(GET, kWorkTypes, listReply(kWorkTypeRows));
        page_ = place(new FinanceEmployeesScreen);
        QVERIFY(server->waitForHeld(1));
        // While the load runs the cards are there with zeros, amounts included, so the page has no
        // gap where they will stand.
        QTRY_COMPARE(statValues(), (QStringList{u"0"_s, u"0.00 AMD"_s, u"0.00 AMD"_s, u"0 / 0"_s}));
        QVERIFY(server->release(GET, kEmployees));
        QVERIFY(taken->waitForIdle());
        // Four rows come in and three are counted, the inactive one being left out of each figure.
        // The 35,000.50 is the amount theRows finds on the piece-rate row, and the last card sets
        // its 1 against the same three.
        QTRY_COMPARE(statValues(), (QStringList{u"3"_s, u"350,000.00 AMD"_s, u"35,000.50 AMD"_s, u"1 / 3"_s}));
    }

    void theRows()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        openPage();
        // The inactive employee is among the four although the query did not ask for inactive
        // ones: the scripted reply is the same for any query, and the page shows what it is sent
        // without filtering again.
        QCOMPARE(model()->rowCount(), 4);
        const QStringList first = test::rowTexts(model(), 0);
        // The columns are name, pay type, pay, phone and the month's status. Only these five are
        // compared, so what a row holds after them is not tested here.
        QCOMPARE(first.mid(0, 5), (QStringList{u"Anna Hakobyan"_s, text("fin.emp.badge.monthly"), u"150,000.00 AMD"_s,
                                               u"+374 91 000001"_s, text("fin.emp.status.generated")}));
        // No contact: a dash; a piece-rate row shows its month's work.
        QCOMPARE(test::rowTexts(model(), 1).at(3), u"—"_s);
        // In the pay column a piece-rate row has the amount earned this month instead of a base
        // salary. The number of works behind that amount is only in the tooltip.
        QCOMPARE(test::rowTexts(model(), 2).mid(1, 2), (QStringList{text("fin.emp.badge.piece"), u"35,000.50 AMD"_s}));
        QCOMPARE(model()->index(2, 2).data(Qt::ToolTipRole).toString(), u"7 works"_s);
        QCOMPARE(test::rowTexts(model(), 1).at(4), text("fin.emp.status.notGenerated"));
        // The inactive one is marked beside its name.
        QCOMPARE(test::rowTexts(model(), 3).first(), u"Gohar Old, "_s + text("fin.emp.inactive"));
    }

    void theRowMenus_data()
    {
        QTest::addColumn<bool>("manage");
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("items");
        // The expected names are in menu order. The work log appears for the piece-rate row under
        // either right, edit and delete only with the right to manage, and the report in all four
        // cases.
        QTest::newRow("monthly, manager") << true << 0 << QStringList{u"empReport"_s, u"empEdit"_s, u"empDelete"_s};
        QTest::newRow("piece, manager") << true << 2
                                        << QStringList{u"empWorkLog"_s, u"empReport"_s, u"empEdit"_s, u"empDelete"_s};
        QTest::newRow("monthly, reader") << false << 0 << QStringList{u"empReport"_s};
        QTest::newRow("piece, reader") << false << 2 << QStringList{u"empWorkLog"_s, u"empReport"_s};
    }
    // The menu by right and pay type; the title buttons and row taps by right.
    void theRowMenus()
    {
        QFETCH(bool, manage);
        QFETCH(int, row);
        QFETCH(QStringList, items);
        QVERIFY(signIn(u"staff"_s, manage ? kManage : kView));
        openPage();
        // The menu is asked of the page directly, without a click on a row's button, so this
        // checks its contents and not how it is opened.
        QCOMPARE(menuItems(rowOf(row)), items);
        // The work types can be opened under either right, since their sheet has a read-only form.
        // Adding an employee and generating the month are there only for a manager.
        QVERIFY(shown<QPushButton>(u"empWorkTypes"_s));
        QCOMPARE(shown<QPushButton>(u"empBulk"_s) != nullptr, manage);
        QCOMPARE(shown<QPushButton>(u"empAdd"_s) != nullptr, manage);
        QTableView *view = page_->table()->middlePart();
        // visualRect gives viewport coordinates, so the click must go to the viewport and not to
        // the view, whose headers would shift it.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(model()->index(0, 0)).center());
        if (manage)
            QTRY_VERIFY(inRoute<QLineEdit>(u"empName"_s));
        else
            QVERIFY(!route());
    }

    // The work log's report button leads straight into that month's report.
    void aWorkLogClosedWithAMonthOpensItsReport()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        openPage();
        server->onJson(GET, kWorkEntries, test::envelope(test::j(kEntryRows)));
        server->onJson(GET, reportPath(3), monthlyReport(test::j(kPreview)));
        // Taken after the page has loaded, so a higher count at the end can only come from a load
        // started later.
        const int listLoads = count(GET, kEmployees);
        // Goes through the page and not the sheet's own opener, because it is the page that takes
        // the month the work log closes with and opens the report on it.
        sheet_ = test::launch(page_->openWorkLog(rowOf(2)));
        QTRY_VERIFY(inRoute<QLineEdit>(u"workLogPeriod"_s));
        QCOMPARE(inRoute<QLineEdit>(u"workLogPeriod"_s)->text(), thisMonth());
        // The month is typed with blanks around it. The report must open on the trimmed text, both
        // in its input and in the query it sends.
        inRoute<QLineEdit>(u"workLogPeriod"_s)->setText(u" 2025-02 "_s);
        inRoute<QPushButton>(u"workLogReport"_s)->click();
        QTRY_VERIFY(inRoute<QLineEdit>(u"reportPeriod"_s));
        QCOMPARE(inRoute<QLineEdit>(u"reportPeriod"_s)->text(), u"2025-02"_s);
        QVERIFY(taken->waitFor(GET, reportPath(3), 1));
        QCOMPARE(test::queryItemsOf(*lastRequest(GET, reportPath(3))), QStringList{u"period=2025-02"_s});
        // The list was read again when the work log closed.
        QVERIFY(count(GET, kEmployees) > listLoads);
    }

    // ---- The employee form -------------------------------------------------------------

    void aNewEmployeesBody()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        server->onJson(POST, kEmployees, test::envelope(test::j(R"({"id": 9})")));
        openPage();
        const int listLoads = count(GET, kEmployees);
        openForm(std::nullopt);
        // The active switch belongs to stored employees only. The body below accordingly has no
        // is_active key.
        QVERIFY(!inRoute<QCheckBox>(u"empActive"_s));
        inRoute<QLineEdit>(u"empName"_s)->setText(u"  Narine  "_s);
        // A blank between thousands and a decimal comma are both understood: 1 500,50 goes out as
        // 1500.5.
        inRoute<QLineEdit>(u"empBaseSalary"_s)->setText(u"1 500,50"_s);
        saveForm();
        QVERIFY(taken->waitFor(POST, kEmployees, 1));
        // Besides the name and the base salary, this pins down what an untouched form sends:
        // monthly pay in AMD, rates of 20 and 5, a stamp of 1500, empty texts, and null for the
        // hire date. The body is compared as text, so the order of the keys counts too.
        QCOMPARE(test::dumped(lastBody(POST, kEmployees)),
                 uR"({"name":"Narine","position":"","salary_type":"monthly","base_salary":1500.5,"currency":"AMD","income_tax_rate":20,"social_rate":5,"stamp_amount":1500,"phone":"","email":"","hire_date":null,"notes":""})"_s);
        QTRY_VERIFY(!route());
        // A stored employee must show up in the list, so a successful save closes the form and
        // loads the list once more.
        QVERIFY(taken->waitFor(GET, kEmployees, listLoads + 1));
    }

    // A stored employee's form shows what it holds; a switch to piece-rate
    // hides the base salary but sends it; the active switch goes with PUT.
    void aStoredEmployeesBody()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        server->onJson(PUT, kEmployees + u"/1"_s, test::envelope(nullptr));
        openPage();
        openForm(rowOf(0));
        // Amounts are filled in with two decimals and no grouping, rates with one. Grouping commas
        // would make the form refuse its own text, as the data row with 1,500.50 shows.
        QCOMPARE(inRoute<QLineEdit>(u"empBaseSalary"_s)->text(), u"150000.00"_s);
        QCOMPARE(inRoute<QLineEdit>(u"empTaxRate"_s)->text(), u"20.0"_s);
        QCOMPARE(inRoute<QLineEdit>(u"empStamp"_s)->text(), u"1500.00"_s);
        QCOMPARE(inRoute<QPushButton>(u"empHireDateBox"_s)->text(), u"2023-02-01"_s);
        // Switching the pay type only hides the base salary. Its 150000 still goes out in the
        // body, so switching does not wipe the stored amount.
        chooseData(inRoute<QComboBox>(u"empPayType"_s), u"piece"_s);
        QVERIFY(!inRoute<QLineEdit>(u"empBaseSalary"_s)->isVisibleTo(route()));
        // Clearing the date sends null, not an empty text and not the old date.
        inRoute<QPushButton>(u"empHireDateClear"_s)->click();
        inRoute<QCheckBox>(u"empActive"_s)->setChecked(false);
        saveForm();
        QVERIFY(taken->waitFor(PUT, kEmployees + u"/1"_s, 1));
        QCOMPARE(test::dumped(lastBody(PUT, kEmployees + u"/1"_s)),
                 uR"({"name":"Anna Hakobyan","position":"Accountant","salary_type":"piece","base_salary":150000,"currency":"AMD","income_tax_rate":20,"social_rate":5,"stamp_amount":1500,"phone":"+374 91 000001","email":"anna@example.am","hire_date":null,"notes":"","is_active":false})"_s);
    }

    void theFormRefusesWhatItCannotSend_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("warning");
        // The message for a bad number contains the field's label, so a row names the label it
        // expects and the check would notice a message about the wrong field.
        const auto named = [](const char *label) {
            return i18n::trv(u"fin.emp.errNumber"_s, {{u"field"_s, i18n::tr(label)}});
        };
        QTest::newRow("blank name") << u"empName"_s << u"   "_s << text("fin.emp.errName");
        // A comma is read as the decimal sign, so 1,500.50 has two of them and is refused, whereas
        // 1 500,50 is accepted in aNewEmployeesBody.
        QTest::newRow("base with a thousands comma") << u"empBaseSalary"_s << u"1,500.50"_s << named("fin.emp.baseSalary");
        QTest::newRow("tax rate") << u"empTaxRate"_s << u"twenty"_s << named("fin.sal.incomeTaxRate");
        // An empty rate is refused like a wrong one; it is not taken as 0.
        QTest::newRow("social rate") << u"empSocialRate"_s << QString() << named("fin.sal.socialRate");
        // The last two characters are the letter O, so the text looks like 1500 but is no number.
        QTest::newRow("stamp") << u"empStamp"_s << u"15OO"_s << named("fin.sal.stamp");
    }
    // A blank name, or an amount or rate that is no number, is refused by name; nothing is sent.
    void theFormRefusesWhatItCannotSend()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, warning);
        QVERIFY(signIn(u"staff"_s, kManage));
        openPage();
        openForm(std::nullopt);
        // The name is filled in first so that the field of the row is the only one at fault. In
        // the row about the name itself, the next line replaces it with blanks.
        inRoute<QLineEdit>(u"empName"_s)->setText(u"Narine"_s);
        inRoute<QLineEdit>(field)->setText(typed);
        saveForm();
        // Said at the input at fault, with no alert over the form.
        QTRY_COMPARE(faultShown(inRoute<QWidget>(field)), warning);
        QVERIFY(!dialog());
        // The count of 0 proves something only once nothing is under way any more; without this
        // wait a request still to come would go unnoticed.
        QVERIFY(idle());
        QCOMPARE(count(POST, kEmployees), 0);
        QCOMPARE(inRoute<QLineEdit>(field)->text(), typed);
    }

    // A piece-rate employee's hidden base salary is not checked.
    void aHiddenBaseSalaryIsNotChecked()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        server->onJson(POST, kEmployees, test::envelope(nullptr));
        openPage();
        openForm(std::nullopt);
        inRoute<QLineEdit>(u"empName"_s)->setText(u"Narine"_s);
        // Typed while the input is still shown. In a monthly employee's form this text would be
        // refused.
        inRoute<QLineEdit>(u"empBaseSalary"_s)->setText(u"n/a"_s);
        chooseData(inRoute<QComboBox>(u"empPayType"_s), u"piece"_s);
        saveForm();
        QVERIFY(taken->waitFor(POST, kEmployees, 1));
        // An unreadable hidden amount is sent as 0, while a readable one is kept, as in
        // aStoredEmployeesBody.
        QCOMPARE(lastBody(POST, kEmployees)["base_salary"], Json(0));
    }

    void aRefusedSaveKeepsTheForm()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        // The form lets -5 through, since it is a number, and it is the server that turns it down.
        // Its code is looked up among the fin.err texts, and the alert is an error, not the
        // warning used for the form's own refusals.
        server->onJson(POST, kEmployees, test::j(R"({"success": false, "errors": ["INVALID_BASE_SALARY"]})"), 422);
        openPage();
        openForm(std::nullopt);
        inRoute<QLineEdit>(u"empName"_s)->setText(u"Narine"_s);
        inRoute<QLineEdit>(u"empBaseSalary"_s)->setText(u"-5"_s);
        saveForm();
        expectAlert(text("fin.err.INVALID_BASE_SALARY"), ConfirmType::error);
        // After a refusal the button must be usable again and the input untouched, or the user
        // would have to start the form over.
        QVERIFY(inRoute<QPushButton>(u"employeeFormSave"_s)->isEnabled());
        QCOMPARE(inRoute<QLineEdit>(u"empBaseSalary"_s)->text(), u"-5"_s);
    }

    // ---- The work types sheet ------------------------------------------------------------

    void theWorkTypesSheet()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        // The reply is held so that the test can look at the button while the save is running.
        server->respond(POST, kWorkTypes, [](const test::RecordedRequest &) {
            return test::ScriptedReply::json(test::envelope(nullptr)).held();
        });
        openPage();
        shown<QPushButton>(u"empWorkTypes"_s)->click();
        QTRY_COMPARE(labelsIn(u"workTypeRowName"_s), (QStringList{u"Chair"_s, u"Table"_s}));
        QCOMPARE(labelsIn(u"workTypeRowPrice"_s), (QStringList{u"12.50 AMD"_s, u"1,250.70 AMD"_s}));
        inRoute<QLineEdit>(u"workTypeName"_s)->setText(u" Stool "_s);
        inRoute<QLineEdit>(u"workTypePrice"_s)->setText(u"1 250,7"_s);
        auto *save = inRoute<BusyButton>(u"workTypeSave"_s);
        save->click();
        // A held request has reached the server, so the button is checked with the save really on
        // its way and not before it was sent.
        QVERIFY(server->waitForHeld(1));
        // Off while it runs: a second press sends nothing.
        QVERIFY(!save->isEnabled());
        save->click();
        QCOMPARE(count(POST, kWorkTypes), 1);
        QCOMPARE(test::dumped(lastBody(POST, kWorkTypes)), uR"({"name":"Stool","unit_price":1250.7})"_s);
        QVERIFY(server->release(POST, kWorkTypes));
        // The button comes back when the reply has been dealt with, and the name is emptied for
        // the next type.
        QTRY_VERIFY(save->isEnabled());
        QTRY_VERIFY(inRoute<QLineEdit>(u"workTypeName"_s)->text().isEmpty());
    }

    void workTypePrices_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<bool>("sent");
        // Zero is a valid price, so it must not be treated like a missing one. Negative numbers,
        // words and an empty input are all refused.
        QTest::newRow("zero") << u"0"_s << true;
        QTest::newRow("below zero") << u"-1"_s << false;
        QTest::newRow("no number") << u"cheap"_s << false;
        QTest::newRow("nothing") << QString() << false;
    }
    void workTypePrices()
    {
        QFETCH(QString, price);
        QFETCH(bool, sent);
        QVERIFY(signIn(u"staff"_s, kManage));
        server->onJson(POST, kWorkTypes, test::envelope(nullptr));
        // The sheet is opened on an area of its own, without the page behind it, so the loads seen
        // here are the sheet's own.
        WorkTypesArea area;
        server->onJson(GET, kWorkTypes, listReply(kWorkTypeRows));
        sheet_ = test::launch(finance_ui::openWorkTypes(window.get(), &area));
        QTRY_VERIFY(inRoute<QLineEdit>(u"workTypeName"_s));
        QVERIFY(taken->waitForIdle());
        inRoute<QLineEdit>(u"workTypeName"_s)->setText(u"Stool"_s);
        inRoute<QLineEdit>(u"workTypePrice"_s)->setText(price);
        inRoute<QPushButton>(u"workTypeSave"_s)->click();
        if (sent) {
            QVERIFY(taken->waitFor(POST, kWorkTypes, 1));
            QCOMPARE(lastBody(POST, kWorkTypes)["unit_price"], Json(0));
        } else {
            // One message covers each of the three refused prices. It is a warning, since the
            // sheet itself refuses and no request is made.
            expectAlert(text("fin.emp.errWorkType"), ConfirmType::warning);
            QVERIFY(idle());
            QCOMPARE(count(POST, kWorkTypes), 0);
        }
    }

    // An edit shows the price as stored; deleting the type being edited ends the edit.
    void editingAWorkType()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        server->onJson(PUT, kWorkTypes + u"/12"_s, test::envelope(nullptr));
        server->onJson(DELETE, kWorkTypes + u"/12"_s, test::envelope(nullptr));
        server->onJson(GET, kWorkTypes, listReply(kWorkTypeRows));
        WorkTypesArea area;
        sheet_ = test::launch(finance_ui::openWorkTypes(window.get(), &area));
        // Two edit buttons mean that both rows have loaded; pressing the last one before that
        // could hit the wrong row or none.
        QTRY_COMPARE(shownChildren<QToolButton>(route(), u"workTypeEdit"_s).size(), 2);
        auto *sheet = inRoute<WorkTypesSheet>(u"workTypesSheet"_s);
        shownChildren<QToolButton>(route(), u"workTypeEdit"_s).last()->click();
        QCOMPARE(sheet->editingId(), std::optional<qint64>(12));
        QCOMPARE(inRoute<QLineEdit>(u"workTypeName"_s)->text(), u"Table"_s);
        // The input gets 1250.7, not the 1,250.70 AMD of the list, so an edit starts from the
        // exact stored number.
        QCOMPARE(inRoute<QLineEdit>(u"workTypePrice"_s)->text(), u"1250.7"_s);
        shownChildren<QToolButton>(route(), u"workTypeDelete"_s).last()->click();
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->message, text("fin.emp.deleteWorkTypeConfirm"));
        QVERIFY(answerDialogAndWait(true));
        QVERIFY(taken->waitFor(DELETE, kWorkTypes + u"/12"_s, 1));
        // The edit ends only after the server has confirmed the deletion, which may be a moment
        // after the request is seen, so this is retried.
        QTRY_COMPARE(sheet->editingId(), std::nullopt);
        QVERIFY(inRoute<QLineEdit>(u"workTypePrice"_s)->text().isEmpty());
        // A save after it adds a new type, it does not store the deleted one.
        inRoute<QLineEdit>(u"workTypeName"_s)->setText(u"Bench"_s);
        inRoute<QLineEdit>(u"workTypePrice"_s)->setText(u"10"_s);
        server->onJson(POST, kWorkTypes, test::envelope(nullptr));
        inRoute<QPushButton>(u"workTypeSave"_s)->click();
        QVERIFY(taken->waitFor(POST, kWorkTypes, 1));
        // If the id of the deleted type were kept, the save would go out as a PUT to that type
        // instead of a POST for a new one.
        QCOMPARE(count(PUT, kWorkTypes + u"/12"_s), 0);
    }

    void theWorkTypesSheetReadOnly()
    {
        QVERIFY(signIn(u"staff"_s, kView));
        openPage();
        shown<QPushButton>(u"empWorkTypes"_s)->click();
        // The rows are waited for first. Checking at once that the inputs and buttons are missing
        // would also pass on a sheet that had not been built yet.
        QTRY_COMPARE(labelsIn(u"workTypeRowName"_s).size(), 2);
        QVERIFY(!inRoute<QLineEdit>(u"workTypeName"_s));
        QVERIFY(shownChildren<QToolButton>(route(), u"workTypeEdit"_s).isEmpty());
        QVERIFY(shownChildren<QToolButton>(route(), u"workTypeDelete"_s).isEmpty());
    }

    // ---- The work log --------------------------------------------------------------------

    // A sheet opened on a text that is no month asks nothing and says how to write one.
    void aWorkLogOnAnInvalidMonth()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        // The month has a single digit, so 2025-1 does not count as a month although it could be
        // read as one.
        openWorkLog(u"2025-1"_s);
        QVERIFY(idle());
        QCOMPARE(count(GET, kWorkEntries), 0);
        QVERIFY(inRoute<QLabel>(u"workLogPeriodHint"_s)->isVisibleTo(route()));
        // The spinner may be missing or merely hidden; either will do. With no load under way it
        // must not keep turning.
        QVERIFY(!inRoute<QWidget>(u"workLogSpinner"_s) || !inRoute<QWidget>(u"workLogSpinner"_s)->isVisibleTo(route()));
        // The report button refuses it with the same hint, and the sheet stays.
        inRoute<QPushButton>(u"workLogReport"_s)->click();
        expectAlert(text("fin.sal.periodHint"), ConfirmType::warning);
        // The flag turns true when the sheet has closed, so this shows that the refused report
        // button left it open.
        QVERIFY(!*sheet_);
        // Typing a valid month is enough to load it; there is no button to press. It is the
        // sheet's first request, hence the count of 1.
        inRoute<QLineEdit>(u"workLogPeriod"_s)->setText(u"2025-01"_s);
        QVERIFY(taken->waitFor(GET, kWorkEntries, 1));
        QTRY_COMPARE(labelsIn(u"workLogEntryName"_s).size(), 2);
        QVERIFY(!inRoute<QLabel>(u"workLogPeriodHint"_s)->isVisibleTo(route()));
    }

    void theWorkLogsEntries()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        openWorkLog(u"2025-01"_s);
        // A whole quantity is shown without decimals and 2.25 with its own, while prices always
        // have two. The amounts fit: 2.25 × 12.50 is 28.125, shown as 28.13, and 2 × 1250.70 is
        // 2501.40.
        QTRY_COMPARE(labelsIn(u"workLogEntryDetail"_s), (QStringList{u"2.25 × 12.50 AMD"_s, u"2 × 1,250.70 AMD"_s}));
        QCOMPARE(labelsIn(u"workLogEntryAmount"_s), (QStringList{u"28.13 AMD"_s, u"2,501.40 AMD"_s}));
        QCOMPARE(inRoute<QLabel>(u"workLogTotal"_s)->text(), u"2,529.53 AMD"_s);
        // Only the open entry can be deleted.
        QCOMPARE(shownChildren<QToolButton>(route(), u"workLogEntryDelete"_s).size(), 1);
    }

    void theWorkLogRefusesWhatItCannotSend_data()
    {
        // Tells whether work type 11 is chosen. The rows without a type are free work, which needs
        // both a name and a price that is a number.
        QTest::addColumn<bool>("typed");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::newRow("free work without a name") << false << QString() << u"1"_s << u"10"_s;
        QTest::newRow("free work, price no number") << false << u"Repair"_s << u"1"_s << u"ten"_s;
        QTest::newRow("quantity 0") << true << QString() << u"0"_s << QString();
        QTest::newRow("quantity below 0") << true << QString() << u"-1"_s << QString();
        QTest::newRow("no quantity") << true << QString() << QString() << QString();
        // A negative price is refused even with a type chosen. That differs from a price that is
        // no number, which addingWork shows being left out of the body.
        QTest::newRow("a price below 0") << true << u"Chair"_s << u"1"_s << u"-12.5"_s;
    }
    void theWorkLogRefusesWhatItCannotSend()
    {
        QFETCH(bool, typed);
        QFETCH(QString, name);
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QVERIFY(signIn(u"staff"_s, kManage));
        openWorkLog(u"2025-01"_s);
        if (typed)
            chooseData(inRoute<QComboBox>(u"workLogType"_s), qint64(11));
        // The texts are set after the type is chosen, because choosing fills in the name and the
        // price. The other way round, Chair and 12.5 would replace what the row wants to test.
        inRoute<QLineEdit>(u"workLogName"_s)->setText(name);
        inRoute<QLineEdit>(u"workLogQuantity"_s)->setText(quantity);
        inRoute<QLineEdit>(u"workLogUnitPrice"_s)->setText(price);
        inRoute<QPushButton>(u"workLogAdd"_s)->click();
        // One message stands for every refused row here, so the user is not told which input is at
        // fault.
        expectAlert(text("fin.emp.errWork"), ConfirmType::warning);
        QVERIFY(idle());
        QCOMPARE(count(POST, kWorkEntries), 0);
    }

    // A type fills the name and the exact price; a price that is then no
    // number is left out; after the add the quantity and notes start over.
    void addingWork()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        // Held so that the button can be checked, and pressed a second time, while the add is
        // running.
        server->respond(POST, kWorkEntries, [](const test::RecordedRequest &) {
            return test::ScriptedReply::json(test::envelope(nullptr)).held();
        });
        openWorkLog(u"2025-01"_s);
        auto *sheet = inRoute<WorkLogSheet>(u"workLogSheet"_s);
        chooseData(inRoute<QComboBox>(u"workLogType"_s), qint64(11));
        QCOMPARE(sheet->chosenType(), std::optional<qint64>(11));
        QCOMPARE(inRoute<QLineEdit>(u"workLogName"_s)->text(), u"Chair"_s);
        QCOMPARE(inRoute<QLineEdit>(u"workLogUnitPrice"_s)->text(), u"12.5"_s);
        // The free work choice leaves what the type filled.
        choose(inRoute<QComboBox>(u"workLogType"_s), 0);
        QCOMPARE(inRoute<QLineEdit>(u"workLogUnitPrice"_s)->text(), u"12.5"_s);
        chooseData(inRoute<QComboBox>(u"workLogType"_s), qint64(12));
        QCOMPARE(inRoute<QLineEdit>(u"workLogUnitPrice"_s)->text(), u"1250.7"_s);
        // With a type chosen, an unreadable price does not stop the add. The body below has no
        // unit_price key, only the work_type_id.
        inRoute<QLineEdit>(u"workLogUnitPrice"_s)->setText(u"n/a"_s);
        inRoute<QLineEdit>(u"workLogQuantity"_s)->setText(u"1,5"_s);
        inRoute<QLineEdit>(u"workLogNotes"_s)->setText(u" rush "_s);
        auto *add = inRoute<BusyButton>(u"workLogAdd"_s);
        add->click();
        QVERIFY(server->waitForHeld(1));
        QVERIFY(!add->isEnabled());
        add->click();
        QCOMPARE(count(POST, kWorkEntries), 1);
        // The employee is id 3, from row 2, and the period is the one typed in the sheet. The
        // quantity 1,5 is sent as 1.5, the notes are trimmed, and a date not given is null.
        QCOMPARE(test::dumped(lastBody(POST, kWorkEntries)),
                 uR"({"employee_id":3,"work_type_id":12,"work_name":"Table","period":"2025-01","work_date":null,"quantity":1.5,"notes":"rush"})"_s);
        QVERIFY(server->release(POST, kWorkEntries));
        // The quantity returns to 1 and the notes are emptied, while the name and the price text
        // stay as they were, so similar work can be added again quickly.
        QTRY_COMPARE(inRoute<QLineEdit>(u"workLogQuantity"_s)->text(), u"1"_s);
        QVERIFY(inRoute<QLineEdit>(u"workLogNotes"_s)->text().isEmpty());
        QCOMPARE(inRoute<QLineEdit>(u"workLogName"_s)->text(), u"Table"_s);
        QCOMPARE(inRoute<QLineEdit>(u"workLogUnitPrice"_s)->text(), u"n/a"_s);
        // The first request was the load on opening; the second is the reload that brings in the
        // new entry and total.
        QVERIFY(taken->waitFor(GET, kWorkEntries, 2));
    }

    // A quantity is sent and shown with the decimals typed; only money is
    // held to cents.
    void workQuantitiesKeepTheirDecimals_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("shown");
        QTest::newRow("thousandths") << u"0,125"_s << u"0.125"_s << u"0.125"_s;
        QTest::newRow("below a cent") << u"0.004"_s << u"0.004"_s << u"0.004"_s;
        // Sent and shown differ here: a fraction is filled up to two decimals, so 1.5 becomes
        // 1.50. Longer fractions stay whole, as 0.125 does, and a whole number gets no decimals.
        QTest::newRow("tenths") << u"1,5"_s << u"1.5"_s << u"1.50"_s;
        QTest::newRow("whole") << u"3"_s << u"3"_s << u"3"_s;
    }
    void workQuantitiesKeepTheirDecimals()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        QFETCH(QString, shown);
        QVERIFY(signIn(u"staff"_s, kManage));
        server->onJson(POST, kWorkEntries, test::envelope(nullptr));
        openWorkLog(u"2025-01"_s);
        chooseData(inRoute<QComboBox>(u"workLogType"_s), qint64(11));
        inRoute<QLineEdit>(u"workLogQuantity"_s)->setText(typed);
        inRoute<QPushButton>(u"workLogAdd"_s)->click();
        QVERIFY(taken->waitFor(POST, kWorkEntries, 1));
        // Compared as JSON text, so a quantity that was rounded, or sent as a string, would show
        // up.
        QCOMPARE(test::dumped(lastBody(POST, kWorkEntries)["quantity"]), sent);
        // The entry as the server holds it comes back with that quantity.
        Json entries = test::j(kEntryRows);
        // The text sent is parsed back into a number and put into the first entry, so the shown
        // value comes from what the sheet itself sent.
        entries[0]["quantity"] = test::j(sent.toUtf8());
        Json reply = test::envelope(entries);
        server->onJson(GET, kWorkEntries, reply);
        // Changing the month makes the sheet load again and pick up the new reply. value(0) gives
        // an empty text while there are no rows, so the check can be retried without reading past
        // the end.
        inRoute<QLineEdit>(u"workLogPeriod"_s)->setText(u"2025-02"_s);
        QTRY_COMPARE(labelsIn(u"workLogEntryDetail"_s).value(0), shown + u" × 12.50 AMD"_s);
    }

    void aReaderSeesNoAddForm()
    {
        QVERIFY(signIn(u"staff"_s, kView));
        openWorkLog(u"2025-01"_s);
        // Waits for both entries, so the missing add form and delete buttons are judged on a
        // loaded sheet.
        QTRY_COMPARE(labelsIn(u"workLogEntryName"_s).size(), 2);
        QVERIFY(!inRoute<QPushButton>(u"workLogAdd"_s));
        QVERIFY(shownChildren<QToolButton>(route(), u"workLogEntryDelete"_s).isEmpty());
    }

    // ---- The period report ----------------------------------------------------------------

    // The breakdown: deductions after U+2212, other deductions only above 0,
    // rates as whole numbers; a stored salary's gross adds its bonus.
    void theBreakdown()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        // The stored salary takes the place of the preview, whose gross is 1000 and net 735. Its
        // figures add up: 1000 + 200 - 240 - 54 - 0 - 6 = 900. The tax of 240 is not 12% of 1200,
        // which shows that amounts are printed as sent and not worked out from the rate.
        const Json salary = test::j(R"({"gross_amount": 1000, "bonus": 200, "income_tax_rate": 12.0, "income_tax_amount": 240,
            "social_rate": 4.5, "social_amount": 54, "stamp_amount": 0, "other_deductions": 6, "net_amount": 900, "status": "paid"})");
        openReport(rowOf(0), monthlyReport(test::j(kPreview), salary));
        QCOMPARE(reportValue(u"reportGross"_s), u"1,200.00 AMD"_s);
        QCOMPARE(test::shownChild<QLabel>(route(), u"reportIncomeTaxLabel"_s)->text(), text("fin.sal.incomeTax") + u" (12%)"_s);
        // Rates in the labels are rounded, so 4.5 reads as 5%.
        QCOMPARE(test::shownChild<QLabel>(route(), u"reportSocialLabel"_s)->text(), text("fin.sal.social") + u" (5%)"_s);
        QCOMPARE(reportValue(u"reportIncomeTax"_s), u"\u2212 240.00 AMD"_s);
        // A stamp of 0 keeps its line, unlike other deductions, which disappear at 0.
        QCOMPARE(reportValue(u"reportStamp"_s), u"\u2212 0.00 AMD"_s);
        QCOMPARE(reportValue(u"reportOther"_s), u"\u2212 6.00 AMD"_s);
        QCOMPARE(reportValue(u"reportNet"_s), u"900.00 AMD"_s);
        QCOMPARE(test::shownChild<Pill>(route(), u"reportSalaryPill"_s)->label(), text("fin.sal.status.paid"));
        QVERIFY(!generateOffered());
    }

    void thePreviewOfAPieceRateMonth()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        // The second entry has no name and brings its own currency. Its line then begins with the
        // separator and shows USD, while the first entry falls back to AMD.
        Json data = test::j(R"({"entries": [{"work_name": "Chair", "quantity": 2.0, "unit_price": 12.5, "amount": 25},
            {"work_name": null, "quantity": 2.25, "unit_price": 10, "currency": "USD", "amount": 22.5}],
            "totals": {"work_total": 47.5, "unsettled_total": 0}, "salary": null})");
        data["preview"] = test::j(kPreview);
        openReport(rowOf(2), test::envelope(data));
        const QStringList lines = labelsIn(u"reportEntryLabel"_s);
        QCOMPARE(lines, (QStringList{u"Chair · 2 × 12.50 AMD"_s, u" · 2.25 × 10.00 USD"_s}));
        QCOMPARE(reportValue(u"reportWorkTotal"_s), u"47.50 AMD"_s);
        QCOMPARE(test::shownChild<QLabel>(route(), u"reportGrossLabel"_s)->text(), text("fin.emp.grossFromWorks"));
        // The preview has other deductions of 0, so the line is left out altogether.
        QVERIFY(!test::shownChild<QLabel>(route(), u"reportOtherValue"_s));
        // All settled: nothing to generate, though the month has work.
        QVERIFY(!generateOffered());
        QVERIFY(!test::shownChild<QWidget>(route(), u"reportSalaryStatus"_s));
    }

    void whenGenerationIsOffered_data()
    {
        QTest::addColumn<bool>("manage");
        QTest::addColumn<int>("row");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("offered");
        // Each reply holds just the parts the row is about; what is missing counts as not there.
        // For a monthly employee the gross of the preview decides, and it must be above 0.
        QTest::newRow("monthly with a gross") << true << 0 << R"({"preview": {"gross_amount": 1000}})"_ba << true;
        QTest::newRow("monthly with gross 0") << true << 0 << R"({"preview": {"gross_amount": 0}})"_ba << false;
        QTest::newRow("piece with unsettled work") << true << 2 << R"({"totals": {"unsettled_total": 5}})"_ba << true;
        // For piece-rate pay only unsettled work counts. Here the gross of 9 would be enough for a
        // monthly employee, yet nothing is offered.
        QTest::newRow("piece, all settled") << true << 2 << R"({"totals": {"work_total": 5, "unsettled_total": 0}, "preview": {"gross_amount": 9}})"_ba << false;
        // Any stored salary rules out generation, even one still pending, so a month can't be
        // generated twice from here.
        QTest::newRow("a salary exists") << true << 0 << R"({"preview": {"gross_amount": 1000}, "salary": {"status": "pending"}})"_ba << false;
        QTest::newRow("without the right") << false << 0 << R"({"preview": {"gross_amount": 1000}})"_ba << false;
        QTest::newRow("no data") << true << 0 << QByteArray() << false;
    }
    void whenGenerationIsOffered()
    {
        QFETCH(bool, manage);
        QFETCH(int, row);
        QFETCH(QByteArray, data);
        QFETCH(bool, offered);
        QVERIFY(signIn(u"staff"_s, manage ? kManage : kView));
        openReport(rowOf(row), data.isEmpty() ? test::envelope(nullptr) : test::envelope(test::j(data)));
        QCOMPARE(generateOffered(), offered);
        // A reply without data still draws the breakdown, with amounts of 0.
        if (data.isEmpty())
            QCOMPARE(reportValue(u"reportNet"_s), u"0.00 AMD"_s);
    }

    void generatingASalary()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        server->onJson(POST, generatePath(1), test::envelope(nullptr));
        openReport(rowOf(0), monthlyReport(test::j(kPreview)));
        QVERIFY(generateOffered());
        inRoute<QPushButton>(u"reportGenerate"_s)->click();
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->title, text("fin.emp.generate"));
        QCOMPARE(dialog()->message, text("fin.emp.generateConfirm"));
        // Not confirmed: nothing is sent.
        QVERIFY(answerDialogAndWait(false));
        // The refusal must have settled before the count of 0 means that no request was made.
        QVERIFY(idle());
        QCOMPARE(count(POST, generatePath(1)), 0);
        // From now on the report has a stored salary. It is scripted before the confirmation,
        // because the sheet reads the report again as soon as the generation succeeds.
        server->onJson(GET, reportPath(1), monthlyReport(test::j(kPreview), test::j(R"({"gross_amount": 1000, "status": "pending"})")));
        inRoute<QPushButton>(u"reportGenerate"_s)->click();
        QTRY_VERIFY(dialog());
        QVERIFY(answerDialogAndWait(true));
        QVERIFY(taken->waitFor(POST, generatePath(1), 1));
        QCOMPARE(test::dumped(lastBody(POST, generatePath(1))), uR"({"period":"2024-10"})"_s);
        // The second read is the reload after generating. It brings in the pending salary, so the
        // pill appears and the button goes.
        QVERIFY(taken->waitFor(GET, reportPath(1), 2));
        QTRY_VERIFY(test::shownChild<Pill>(route(), u"reportSalaryPill"_s));
        QCOMPARE(test::shownChild<Pill>(route(), u"reportSalaryPill"_s)->label(), text("fin.sal.status.pending"));
        QVERIFY(!generateOffered());
    }

    void aRefusedGeneration_data()
    {
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("shown");
        QTest::newRow("exists") << u"SALARY_EXISTS"_s << text("fin.emp.errSalaryExists");
        QTest::newRow("no works") << u"NO_WORK_ENTRIES"_s << text("fin.emp.errNoWorks");
        QTest::newRow("zero") << u"ZERO_GROSS"_s << text("fin.emp.errZero");
    }
    void aRefusedGeneration()
    {
        QFETCH(QString, error);
        QFETCH(QString, shown);
        QVERIFY(signIn(u"staff"_s, kManage));
        // The code comes as a single error here, not in a list of errors as when an employee is
        // refused. These three codes have their own texts and are shown as warnings.
        server->onJson(POST, generatePath(1), Json::object({{"success", false}, {"error", error}}), 409);
        openReport(rowOf(0), monthlyReport(test::j(kPreview)));
        inRoute<QPushButton>(u"reportGenerate"_s)->click();
        QTRY_VERIFY(dialog());
        // The question must be answered and gone first, since expectAlert would otherwise take it
        // for the alert.
        QVERIFY(answerDialogAndWait(true));
        expectAlert(shown, ConfirmType::warning);
        QVERIFY(inRoute<QPushButton>(u"reportGenerate"_s)->isEnabled());
    }

    // A report of another month than the one typed offers nothing to generate.
    void generationOnlyForTheMonthTyped()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        openReport(rowOf(0), monthlyReport(test::j(kPreview)));
        QVERIFY(generateOffered());
        // Only later loads are held: the report of 2024-10 is already shown, and the next month's
        // reply can be kept waiting.
        server->respond(GET, reportPath(1), [](const test::RecordedRequest &) {
            return test::ScriptedReply::json(monthlyReport(test::j(kPreview))).held();
        });
        auto *period = inRoute<QLineEdit>(u"reportPeriod"_s);
        // Half-typed, the text is no month, so the offer is withdrawn at once and the hint
        // appears, though the report of 2024-10 is still loaded.
        period->setText(u"2024-1"_s);
        QVERIFY(!generateOffered());
        QVERIFY(inRoute<QLabel>(u"reportPeriodHint"_s)->isVisibleTo(route()));
        period->setText(u"2024-11"_s);
        QVERIFY(server->waitForHeld(1));
        // The typed month is valid now, but the loaded report is still that of 2024-10. Offering
        // generation here would go by one month's figures and generate another.
        QVERIFY(!generateOffered());
        QVERIFY(server->release(GET, reportPath(1)));
        QTRY_VERIFY(generateOffered());
    }

    void aReportOnAnInvalidMonth()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        // The text has the right shape but there is no month 13, so the range is checked as well
        // as the form.
        openReport(rowOf(0), monthlyReport(test::j(kPreview)), u"2024-13"_s);
        QVERIFY(idle());
        QCOMPARE(count(GET, reportPath(1)), 0);
        QVERIFY(inRoute<QLabel>(u"reportPeriodHint"_s)->isVisibleTo(route()));
        QVERIFY(!inRoute<QWidget>(u"reportSpinner"_s) || !inRoute<QWidget>(u"reportSpinner"_s)->isVisibleTo(route()));
        QVERIFY(!generateOffered());
    }

    // ---- The month's generation -----------------------------------------------------------

    void theMonthsGeneration()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        // One created entry has no currency and is shown in AMD. Among the reasons for skipping,
        // ZERO_GROSS has a text of its own, while an unknown one is shown as it came.
        server->onJson(POST, kGenerateAll, test::envelope(test::j(R"({
            "created": [{"name": "A", "net": 100}, {"name": "M", "net": 1200.5, "currency": "USD"}],
            "skipped": [{"name": "B", "reason": "ZERO_GROSS"}, {"name": "C", "reason": "On leave"}]})")));
        openPage();
        const int listLoads = count(GET, kEmployees);
        shown<QPushButton>(u"empBulk"_s)->click();
        QTRY_VERIFY(inRoute<QLineEdit>(u"bulkPeriod"_s));
        QCOMPARE(inRoute<QLineEdit>(u"bulkPeriod"_s)->text(), thisMonth());
        // An invalid month is refused when the run is pressed, with a warning and no request; the
        // sheet stays open for the correction below.
        inRoute<QLineEdit>(u"bulkPeriod"_s)->setText(u"2024-13"_s);
        inRoute<QPushButton>(u"bulkRun"_s)->click();
        expectAlert(text("fin.sal.periodHint"), ConfirmType::warning);
        QVERIFY(idle());
        QCOMPARE(count(POST, kGenerateAll), 0);
        inRoute<QLineEdit>(u"bulkPeriod"_s)->setText(u" 2024-10 "_s);
        inRoute<QPushButton>(u"bulkRun"_s)->click();
        QVERIFY(taken->waitFor(POST, kGenerateAll, 1));
        QCOMPARE(test::dumped(lastBody(POST, kGenerateAll)), uR"({"period":"2024-10"})"_s);
        QTRY_COMPARE(labelsIn(u"bulkCreated"_s), (QStringList{u"✓ A — 100.00 AMD"_s, u"✓ M — 1,200.50 USD"_s}));
        QCOMPARE(labelsIn(u"bulkCreatedTitle"_s), QStringList{text("fin.emp.bulkCreated") + u": 2"_s});
        QCOMPARE(labelsIn(u"bulkSkipped"_s), (QStringList{u"— B ("_s + text("fin.emp.errZero") + u')', u"— C (On leave)"_s}));
        // Once a run has succeeded the button is hidden, so the same sheet can't start the month
        // again.
        QVERIFY(!inRoute<QPushButton>(u"bulkRun"_s)->isVisibleTo(route()));
        // Closing it reads the list again.
        inRoute<QPushButton>(u"bulkClose"_s)->click();
        QVERIFY(taken->waitFor(GET, kEmployees, listLoads + 1));
    }

    // A refused run can be run again; an empty reply shows 0 and no skipped part.
    void aRefusedMonthsGeneration()
    {
        QVERIFY(signIn(u"staff"_s, kManage));
        server->onJson(POST, kGenerateAll, test::j(R"({"success": false, "error": "INVALID_PERIOD"})"), 422);
        // The sheet works on an area of its own, with no page, so only the run itself is tested.
        PayrollEmployeesArea area;
        sheet_ = test::launch(finance_ui::openBulkGenerate(window.get(), &area, u"2024-10"_s));
        QTRY_VERIFY(inRoute<QPushButton>(u"bulkRun"_s));
        inRoute<QPushButton>(u"bulkRun"_s)->click();
        expectAlert(text("fin.err.INVALID_PERIOD"), ConfirmType::error);
        // A refused run has no result to show, so the button must be both visible and enabled for
        // another try.
        QVERIFY(inRoute<QPushButton>(u"bulkRun"_s)->isVisibleTo(route()));
        QVERIFY(inRoute<QPushButton>(u"bulkRun"_s)->isEnabled());
        // Takes the place of the refusal for the second press. The data is an empty object,
        // without the created and skipped lists, so both must be read as empty.
        server->onJson(POST, kGenerateAll, test::envelope(Json::object()));
        inRoute<QPushButton>(u"bulkRun"_s)->click();
        QTRY_COMPARE(labelsIn(u"bulkCreatedTitle"_s), QStringList{text("fin.emp.bulkCreated") + u": 0"_s});
        QVERIFY(labelsIn(u"bulkSkippedTitle"_s).isEmpty());
        QVERIFY(!inRoute<QPushButton>(u"bulkRun"_s)->isVisibleTo(route()));
    }
};

// The test class is declared in a source file and not in a header, so the moc output has to be
// included here, after the class it refers to.
KELO_TEST_MAIN(TestPayroll)
#include "test_payroll.moc"
