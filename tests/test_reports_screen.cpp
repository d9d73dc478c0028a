// The reports page and the report detail sheet: the list request and rows,
// creating with the AI, the actions by permission, running, sharing and
// deleting a report.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "report_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "areas/reports/reports_area.h"
#include "i18n/i18n.h"
#include "widgets/ai_sheets.h"
#include "screens/reports/report_blocks.h"
#include "screens/reports/reports_screen.h"
#include "theme.h"
#include "widgets/app_dialog.h"
#include "ui/elided_label.h"
#include "utils/detached.h"
#include "widgets/clamp_text.h"
#include "models/report.h"
#include "widgets/responsive_table.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::reports;

namespace {

// The full set of report permissions, and the default for open(). Tests that are not about
// permissions run with it.
const QStringList kAll = {u"reports.view"_s, u"reports.create"_s, u"reports.edit"_s, u"reports.delete"_s};

} // namespace

// Runs the reports page and its detail sheet against a scripted server. open() signs in, loads a
// list of two reports and places the page; the row helpers then work the table by keyboard, and
// openDetail() goes on from the first row to the detail of report 9. Dialogs and sheets are looked
// up in the window, not in the page. Results are judged by visible texts and by counting requests:
// one GET of the list is the first load, a second one is a reload.
class TestReportsScreen : public QObject, test::ScreenFixture
{
    Q_OBJECT
    QPointer<ReportsScreen> page;   // gone with the window

    // Signs in before the page is built, so that the page comes up under the given permissions. It
    // waits for the area to hold two reports, not for the widgets, so tests still poll for rows or
    // cards. A width of 1200 gives the table and 600 the cards.
    [[nodiscard]] bool open(const QStringList &permissions = kAll, int width = 1200)
    {
        if (!signIn(u"manager"_s, permissions))
            return false;
        server->onJson(GET, kList, test::envelope(rows()));
        if (!showWindow(QSize(width, 800)))
            return false;
        page = place(new ReportsScreen);
        return QTest::qWaitFor([this] { return page->area()->reports().size() == 2; });
    }

    // Reads the table's model, so it suits the wide layout; narrowCards() looks at the card
    // widgets instead.
    QStringList shownRow(int row) const { return test::rowTexts(page->table()->middlePart()->model(), row); }

    // The actions of a table row, from its menu.
    QMenu *rowMenu(int row)
    {
        ResponsiveTable *table = page->table();
        QTableView *view = table->middlePart();
        view->setFocus(Qt::TabFocusReason);
        // Steps towards the row with the arrow keys, for example one Down from row 0 to row 1. The
        // limit of ten steps ends the loop when the row cannot be reached.
        for (int step = 0; step < 10 && table->currentRow() != row; ++step)
            QTest::keyClick(view, table->currentRow() < row ? Qt::Key_Down : Qt::Key_Up);
        QTest::keyClick(view, Qt::Key_Menu);
        QMenu *menu = nullptr;
        // Looks for a visible menu, because a closed one of the same name may still be a child of
        // the page. If none shows up in time the result is null, which callers must check.
        const bool opened = QTest::qWaitFor([&] {
            for (QMenu *m : page->findChildren<QMenu *>(u"tableRowMenu"_s)) {
                if (m->isVisible())
                    menu = m;
            }
            return menu != nullptr;
        });
        return opened ? menu : nullptr;
    }

    QStringList rowActions(int row)
    {
        QMenu *menu = rowMenu(row);
        QStringList texts;
        // A marker instead of an empty list, so that a failed comparison says that the menu did
        // not open.
        if (!menu)
            return {u"<no menu>"_s};
        for (QAction *action : menu->actions())
            texts.append(action->text());
        menu->close();
        return texts;
    }

    // A failed check in here returns from this helper only. The calling test is marked as failed
    // but runs on until its own next check.
    void triggerRowAction(int row, const QString &text)
    {
        QMenu *menu = rowMenu(row);
        QVERIFY(menu);
        for (QAction *action : menu->actions()) {
            if (action->text() == text) {
                // The popup is closed first, so it is out of the way when the action opens a sheet
                // or a dialog.
                menu->close();
                action->trigger();
                return;
            }
        }
        QFAIL("no such row action");
    }

    // Looked up afresh on each call, so null means that the sheet is gone. Tests use this to wait
    // for opening and closing.
    ReportDetailSheet *detail() const { return window->findChild<ReportDetailSheet *>(); }

    // The detail of report 9, opened from its row, once its run has come back.
    [[nodiscard]] bool openDetail(const Json &runReply = run("Totals", 250))
    {
        // Both replies must be in place before the row action, because opening the sheet fetches
        // the report and then runs it.
        server->onJson(GET, kReport, report());
        server->onJson(POST, kRun, runReply);
        triggerRowAction(0, i18n::tr("common.view"));
        // isRunning() alone is not enough: it could also be false before the run has started. A
        // recorded POST together with a sheet that is no longer running means the run has ended,
        // with success or not.
        return QTest::qWaitFor([this] { return detail() && !requests(POST, kRun).isEmpty() && !detail()->isRunning(); });
    }

    // Lists the sheet's own tool buttons in child order, so comparisons check their order as well.
    // The name prefix leaves out other tool buttons within the sheet. isVisibleTo() asks whether a
    // button would show with the sheet, whatever the state of the window around it.
    QStringList detailButtons() const
    {
        QStringList names;
        for (QToolButton *b : detail()->findChildren<QToolButton *>()) {
            if (b->isVisibleTo(detail()) && b->objectName().startsWith(u"report"_s))
                names.append(b->objectName());
        }
        return names;
    }

    // Names the blocks by their accessible name and skips hidden views, so a block that is no
    // longer shown does not count.
    QStringList blockLabels() const
    {
        QStringList labels;
        for (ReportBlockView *view : detail()->findChildren<ReportBlockView *>()) {
            if (view->isVisibleTo(detail()))
                labels.append(view->accessibleName());
        }
        return labels;
    }

    // Gives an empty text while the label is hidden, so a leftover text in it cannot satisfy a
    // test.
    QString runInfo() const
    {
        auto *label = detail()->findChild<QLabel *>(u"reportRunInfo"_s);
        return label->isVisibleTo(detail()) ? label->text() : QString();
    }

private Q_SLOTS:
    void initTestCase() { useEnglishLight(this); }

    void init() { startClient(); }

    void cleanup() { endClient(); }

    void summaries_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QString>("summary");
        // Parts are joined by a dot. An absent description and a schedule count of 0 drop out, but
        // the block count stays even at 0. Counts sent as texts, such as "4", must read like
        // numbers.
        QTest::newRow("everything") << R"({"description": "By month", "block_count": 3, "schedule_count": 2})"_ba
                                    << u"By month · 3 blocks · 2 ⏱"_s;
        QTest::newRow("no schedules") << R"({"description": "By month", "block_count": 3, "schedule_count": 0})"_ba
                                      << u"By month · 3 blocks"_s;
        QTest::newRow("nothing") << "{}"_ba << u"0 blocks"_s;
        QTest::newRow("counts as texts") << R"({"block_count": "4", "schedule_count": "1"})"_ba << u"4 blocks · 1 ⏱"_s;
    }

    void summaries()
    {
        QFETCH(QByteArray, row);
        QFETCH(QString, summary);
        QCOMPARE(reports_screen::rowSummary(ReportRow::fromJson(test::j(row))), summary);
    }

    void longSummariesClamp()
    {
        const QString summary = reports_screen::rowSummary(ReportRow::fromJson(test::j(
            R"({"description": "Revenue, cost and the best-selling products of the whole year", "block_count": 4,
                "schedule_count": 2})")));
        // The description alone has 61 characters, so a limit of 60 falls inside "year". The cut
        // goes back to the end of "whole", which leaves 56 characters and the ellipsis.
        const TableCell cut = ClampText::tableCell(summary, 60);
        QCOMPARE(cut.text, u"Revenue, cost and the best-selling products of the whole…"_s);
        // A cut text can be tapped and a whole one cannot. The short text is also trimmed at both
        // ends.
        QVERIFY(cut.onTextTap);
        const TableCell whole = ClampText::tableCell(u"  3 blocks "_s, 60);
        QCOMPARE(whole.text, u"3 blocks"_s);
        QVERIFY(!whole.onTextTap);
    }

    void templateGroups()
    {
        QStringList keys;
        int templates = 0;
        for (const AiTemplateGroup &group : reports_screen::reportTplGroups()) {
            keys.append(group.key);
            templates += int(group.templates.size());
            for (const QString &t : group.templates) {
                const QString key = u"rpt."_s + group.key + u'.' + t;
                // Each template needs three texts: the bare key, one ending in .d and one in .t. A
                // lookup that gives back its own key counts as missing, and the failure message
                // names that key. A template added to a group without its texts fails here; the
                // total below has to be raised with it.
                for (const QString &suffix : {QString(), u".d"_s, u".t"_s})
                    QVERIFY2(i18n::tr(key + suffix) != key + suffix, qPrintable(key + suffix));
            }
        }
        QCOMPARE(keys, (QStringList{u"sales"_s, u"customers"_s, u"leads"_s, u"orders"_s, u"finance"_s, u"team"_s}));
        QCOMPARE(templates, 21);
    }

    void listRequestAndRows()
    {
        QVERIFY(open());
        QCOMPARE(requests(GET, kList).size(), 1);
        // The list is asked for without any query parameters.
        QCOMPARE(lastRequest(GET, kList)->rawQuery, QString());
        QTRY_COMPARE(page->table()->middlePart()->model()->rowCount(), 2);
        // Compares the first three columns and leaves the rest of the row open. The second report
        // has no name and shows a dash in its place.
        QCOMPARE(shownRow(0).mid(0, 3), (QStringList{u"Sales"_s, u"By month · 3 blocks · 2 ⏱"_s, u"Active"_s}));
        QCOMPARE(shownRow(1).mid(0, 3), (QStringList{u"—"_s, u"0 blocks"_s, i18n::tr("rec.draft")}));
    }

    void narrowCards()
    {
        // At this width the reports come as cards. Their subtitle ends with a person's name where
        // the table's summary has the schedule count.
        QVERIFY(open(kAll, 600));
        QStringList titles;
        QTRY_COMPARE(test::shownChildren<QWidget>(window.get(), u"reportCard"_s).size(), 2);
        for (ElidedLabel *subtitle : test::shownChildren<ElidedLabel>(window.get(), u"reportCardSubtitle"_s))
            titles.append(subtitle->text());
        QCOMPARE(titles, (QStringList{u"By month · 3 blocks · Ann Bee"_s, u"0 blocks"_s}));
    }

    void actionsByPermission_data()
    {
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<QStringList>("rowActions");
        QTest::addColumn<QStringList>("detailButtons");
        // Qt Test calls initTestCase() before the data functions, so the language is already set
        // when these texts are looked up.
        QTest::newRow("view only") << QStringList{u"reports.view"_s} << QStringList{i18n::tr("common.view")}
                                   << QStringList{u"reportRun"_s, u"reportShare"_s, u"reportClose"_s};
        QTest::newRow("everything") << kAll
                                    << QStringList{i18n::tr("common.view"), i18n::tr("a2.aiEdit"), i18n::tr("common.delete")}
                                    << QStringList{u"reportRun"_s, u"reportAiEdit"_s, u"reportSchedules"_s,
                                                   u"reportShare"_s, u"reportDelete"_s, u"reportClose"_s};
    }

    void actionsByPermission()
    {
        QFETCH(QStringList, permissions);
        QFETCH(QStringList, rowActions);
        QFETCH(QStringList, detailButtons);
        QVERIFY(open(permissions));
        QCOMPARE(bool(page->findChild<QPushButton *>(u"reportsNew"_s)), permissions.contains(u"reports.create"_s));
        // The fetched variables hide the helpers of the same name, so this-> is needed here and
        // for the detail buttons below.
        QCOMPARE(this->rowActions(0), rowActions);
        QVERIFY(openDetail());
        QCOMPARE(this->detailButtons(), detailButtons);
    }

    void openingRunsTheReport()
    {
        QVERIFY(open());
        // The report is held back so that the sheet can be seen before it knows its report. The
        // run reply is ready from the start, so a run that did not wait for the report would show
        // up in the order checked below.
        server->on(GET, kReport, test::ScriptedReply::json(report()).held());
        server->onJson(POST, kRun, run("Totals", 250));
        triggerRowAction(0, i18n::tr("common.view"));
        QTRY_VERIFY(detail());
        // Before the report is in: only the run and close buttons work.
        ElidedLabel *name = nullptr;
        QVERIFY(name = detail()->findChild<ElidedLabel *>(u"reportName"_s));
        QCOMPARE(name->text(), u"…"_s);
        QVERIFY(detail()->findChild<QToolButton *>(u"reportRun"_s)->isEnabled());
        for (const char *button : {"reportAiEdit", "reportSchedules", "reportShare", "reportDelete"})
            QVERIFY(!detail()->findChild<QToolButton *>(QString::fromLatin1(button))->isEnabled());
        // The GET has to be waiting at the server before it can be released.
        QVERIFY(server->waitForHeld(1));
        QVERIFY(server->release(GET, kReport));
        QTRY_VERIFY(!requests(POST, kRun).isEmpty() && !detail()->isRunning());
        // Keeps the order in which the server got the requests. Filtering by the path of report 9
        // removes the sign-in and list requests and leaves the GET before the POST.
        QStringList order;
        for (const test::RecordedRequest &r : server->requests())
            order.append(r.method + u' ' + r.path);
        QCOMPARE(order.filter(u"/reports/9"_s), (QStringList{u"GET "_s + kReport, u"POST "_s + kRun}));
        QCOMPARE(name->text(), u"Sales"_s);
        // The first check builds the expected start from the translation key, the second spells
        // out the English text along with the date.
        QVERIFY(runInfo().startsWith(i18n::trv(u"a2.runInfo"_s, {{u"ms"_s, u"250"_s}}) + u" · "_s));
        QCOMPARE(runInfo(), u"Generated in 250 ms · "_s + i18n::fmtShortDateTime(QDateTime::currentDateTime()));
        QCOMPARE(blockLabels(), QStringList{u"Totals"_s});
        for (const char *button : {"reportAiEdit", "reportSchedules", "reportShare", "reportDelete"})
            QVERIFY(detail()->findChild<QToolButton *>(QString::fromLatin1(button))->isEnabled());
    }

    void runWithoutBlocks()
    {
        QVERIFY(open());
        // The run reply is an empty object: a missing time reads as 0 ms, and missing blocks give
        // the notice instead of an empty sheet.
        QVERIFY(openDetail(test::envelope(Json::object())));
        QTRY_VERIFY(test::shownChild<QLabel>(detail(), u"reportNoBlocks"_s));
        QVERIFY(runInfo().startsWith(u"Generated in 0 ms · "_s));
    }

    void failedRunAndRetry()
    {
        QVERIFY(open());
        // openDetail() returns true here as well, because it waits for the end of the run and not
        // for its success.
        QVERIFY(openDetail(test::failure("Query timed out")));
        auto *error = detail()->findChild<QLabel *>(u"reportErrorText"_s);
        QTRY_VERIFY(error->isVisibleTo(detail()));
        QCOMPARE(error->text(), u"Query timed out"_s);
        // The good reply must be set before the click. Retrying fetches the report again and not
        // just the run, which is why two GETs are counted at the end.
        server->onJson(POST, kRun, run("Back again", 90));
        detail()->findChild<QPushButton *>(u"reportRetry"_s)->click();
        QTRY_COMPARE(blockLabels(), QStringList{u"Back again"_s});
        // The same label object is asked again, so the error is expected to be hidden, not deleted
        // and rebuilt.
        QVERIFY(!error->isVisibleTo(detail()));
        QCOMPARE(requests(GET, kReport).size(), 2);
    }

    void sharing_data()
    {
        QTest::addColumn<QByteArray>("hash");
        QTest::addColumn<QString>("query");
        QTest::newRow("plain") << "abc"_ba << u"abc"_s;
        // Unescaped, the & would start a new parameter and the # a fragment, and the code would
        // arrive as "a b". Escaped, "a b&c#d" becomes a%20b%26c%23d.
        QTest::newRow("characters that would end the value") << "a b&c#d"_ba << u"a%20b%26c%23d"_s;
        QTest::newRow("none") << ""_ba << QString();
    }

    void sharing()
    {
        QFETCH(QByteArray, hash);
        QFETCH(QString, query);
        QVERIFY(open());
        // Repeats the steps of openDetail() by hand, since that helper sets the default report and
        // would replace the one with this row's hash.
        server->onJson(GET, kReport, report(hash.constData()));
        server->onJson(POST, kRun, run("Totals", 10));
        triggerRowAction(0, i18n::tr("common.view"));
        QTRY_VERIFY(detail() && !requests(POST, kRun).isEmpty() && !detail()->isRunning());
        // The clipboard outlives a single row, so a known text is put there first. For the row
        // without a hash it must still be there afterwards.
        QGuiApplication::clipboard()->setText(u"before"_s);
        detail()->findChild<QToolButton *>(u"reportShare"_s)->click();
        if (query.isEmpty()) {
            QVERIFY(taken->waitForIdle());
            QCOMPARE(QGuiApplication::clipboard()->text(), u"before"_s);
            QVERIFY(!window->findChild<QLabel *>(u"appDialogMessage"_s));
            return;
        }
        QTRY_VERIFY(window->findChild<QLabel *>(u"appDialogMessage"_s));
        // The link is built on the origin of the server in use, so it is compared with the test
        // server's own.
        QCOMPARE(QGuiApplication::clipboard()->text(), server->origin() + u"/report?accesscode="_s + query);
        QCOMPARE(window->findChild<QLabel *>(u"appDialogMessage"_s)->text(), i18n::tr("a2.linkCopied"));
        QCOMPARE(window->findChild<QLabel *>(u"appDialogTitle"_s)->text(), i18n::tr("a2.share"));
    }

    void deletingFromTheDetail()
    {
        QVERIFY(open());
        server->onJson(DELETE, kReport, test::envelope(Json()));
        QVERIFY(openDetail());
        detail()->findChild<QToolButton *>(u"reportDelete"_s)->click();
        QTRY_VERIFY(window->findChild<QPushButton *>(u"appDialogConfirm"_s));
        // The dialog names the report in its message, while the title is the delete label with a
        // question mark.
        QCOMPARE(window->findChild<QLabel *>(u"appDialogMessage"_s)->text(), u"Sales"_s);
        const QColor danger = app_dialog::styleFor(ConfirmType::danger).confirm;
        QVERIFY(window->findChild<QPushButton *>(u"appDialogConfirm"_s)->styleSheet().contains(theme::css(danger)));
        QCOMPARE(window->findChild<QLabel *>(u"appDialogTitle"_s)->text(), i18n::tr("common.delete") + u'?');
        window->findChild<QPushButton *>(u"appDialogConfirm"_s)->click();
        QTRY_VERIFY(!detail());
        // Waits for the reload, lets the client go idle and counts again, so that a second reload
        // arriving late would be caught.
        QTRY_COMPARE(requests(GET, kList).size(), 2);
        QVERIFY(taken->waitForIdle());
        QCOMPARE(requests(GET, kList).size(), 2);
        QCOMPARE(requests(DELETE, kReport).size(), 1);
    }

    void deletingARow_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("lists");
        // The second number is the total of list requests: the first load plus a reload when the
        // report was deleted, and the first load alone when the server refused.
        QTest::newRow("deleted") << 200 << 2;
        QTest::newRow("refused") << 409 << 1;
    }

    void deletingARow()
    {
        QFETCH(int, status);
        QFETCH(int, lists);
        QVERIFY(open());
        // The second row is report 10. It has no name, which is why the dialog's message is empty
        // further down.
        server->onJson(DELETE, u"/api/v1/reports/10"_s,
                       status == 200 ? test::envelope(Json()) : test::failure("Report is scheduled"), status);
        triggerRowAction(1, i18n::tr("common.delete"));
        QTRY_VERIFY(window->findChild<QPushButton *>(u"appDialogConfirm"_s));
        QCOMPARE(window->findChild<QLabel *>(u"appDialogMessage"_s)->text(), QString());
        window->findChild<QPushButton *>(u"appDialogConfirm"_s)->click();
        QTRY_COMPARE(requests(DELETE, u"/api/v1/reports/10"_s).size(), 1);
        if (status != 200)
            QTRY_COMPARE(snack(), u"Report is scheduled"_s);
        // For the refused row this passes at once, since the first load already makes one. The
        // count after the idle wait is what shows that no reload followed.
        QTRY_COMPARE(requests(GET, kList).size(), lists);
        QVERIFY(taken->waitForIdle());
        QCOMPARE(requests(GET, kList).size(), lists);
    }

    void creatingWithTheAi_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("accepted") << 200;
        QTest::newRow("refused, then closed") << 422;
    }

    void creatingWithTheAi()
    {
        QFETCH(int, status);
        QVERIFY(open());
        // Creating uses the same path as the list and differs in the method, so the GET reply set
        // by open() stays in force.
        server->onJson(POST, kList, status == 200 ? test::envelope(Json()) : test::failure("Say more"), status);
        page->findChild<QPushButton *>(u"reportsNew"_s)->click();
        AiCreateSheet *sheet = nullptr;
        QTRY_VERIFY((sheet = window->findChild<AiCreateSheet *>()));
        // The spaces at both ends matter: the request must carry the trimmed text, while a refusal
        // must leave the field as it was typed.
        sheet->findChild<QPlainTextEdit *>(u"aiCreatePrompt"_s)->setPlainText(u" Sales by city "_s);
        sheet->findChild<QPushButton *>(u"aiCreateSubmit"_s)->click();
        QTRY_COMPARE(requests(POST, kList).size(), 1);
        QCOMPARE(test::dumped(lastBody(POST, kList)), uR"({"message":"Sales by city"})"_s);
        if (status == 200) {
            QTRY_COMPARE(snack(), i18n::tr("act.done"));
            QTRY_COMPARE(requests(GET, kList).size(), 2);
            QVERIFY(!window->findChild<AiCreateSheet *>());
            return;
        }
        // A refusal is reported in a dialog, not in the snack bar. The sheet may count as busy
        // until the dialog has been answered, so it is confirmed first and the end of the busy
        // state is awaited.
        QTRY_VERIFY(window->findChild<QLabel *>(u"appDialogMessage"_s));
        QCOMPARE(window->findChild<QLabel *>(u"appDialogMessage"_s)->text(), u"Say more"_s);
        QCOMPARE(window->findChild<QLabel *>(u"appDialogTitle"_s)->text(), i18n::tr("common.error"));
        window->findChild<QPushButton *>(u"appDialogConfirm"_s)->click();
        QTRY_VERIFY(!sheet->isBusy());
        QCOMPARE(sheet->findChild<QPlainTextEdit *>(u"aiCreatePrompt"_s)->toPlainText(), u" Sales by city "_s);
        sheet->findChild<QToolButton *>(u"aiCreateClose"_s)->click();
        // Closing after a refusal must not look like success: the list is not loaded again and no
        // message appears.
        QTRY_VERIFY(!window->findChild<AiCreateSheet *>());
        QVERIFY(taken->waitForIdle());
        QCOMPARE(requests(GET, kList).size(), 1);
        QVERIFY(snack().isEmpty());
    }
};

KELO_TEST_MAIN(TestReportsScreen)
#include "test_reports_screen.moc"
