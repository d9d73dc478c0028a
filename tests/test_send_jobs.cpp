// The bulk-send jobs pages: what the status chips and the pager send, the
// pager and the empty line, an unknown counter, the auto-refresh switch, the
// search as typed, the table's progress, statuses and icons, and resend,
// retry, cancel and delete with their dialogs and the reloads after them.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "send_job_fixtures.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "i18n/i18n.h"
#include "areas/send_jobs/send_job_area.h"
#include "screens/send_jobs/campaign_jobs_screen.h"
#include "screens/send_jobs/job_actions.h"
#include "screens/send_jobs/job_table.h"
#include "screens/send_jobs/resend_dialog.h"
#include "ui/chips.h"
#include "ui/elided_label.h"
#include "utils/detached.h"
#include "widgets/pill.h"

#include <QSet>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace std::chrono_literals;

namespace {

// Prefix for the job paths written out by hand below; the list's path comes whole from
// test::jobsPath.
const QString kApi = u"/api/v1"_s;

// The resend dialog over the page; what it did shows in the requests and the snack bar.
QCoro::Task<> resend(QWidget *context, SendJobArea *job, bool onlyFailed)
{
    // The task yields nothing, so utils::detached can run it without a result to deal with. The
    // test slot named resend hides this function inside the class, which is why the tests call it
    // as ::resend.
    co_await send_jobs::openResend(context, job, onlyFailed);
}

} // namespace

// Runs the jobs page in a real window against the fake server. Around each test, init starts a
// client with fresh rows and cleanup ends it. Most tests go through open(), which signs in, routes
// the list, shows the window and waits for the first loads; the few with replies of their own do
// these steps themselves. Tests then act on widgets found by object name and check both what is
// shown and which requests went out. Much of this happens in later event loop turns, hence the
// QTRY checks.
class TestSendJobs : public QObject, test::ScreenFixture
{
    Q_OBJECT
    CampaignJobsScreen *page = nullptr;
    // Shared with the reply handler, so a test changes what the server lists by writing through
    // the pointer, before open() if the first load should see it. Pointing rows_ at another Json
    // after open() would leave the handler on the old one.
    std::shared_ptr<Json> rows_;
    JobsTimings timings_{60000ms, 20ms};

    // Returns false instead of using QVERIFY, which can return only from a void function; callers
    // wrap the call in QVERIFY. The route is set before the page is placed, so that the page's
    // first requests find it. With manage false the user is signed in without the channel's right.
    [[nodiscard]] bool open(JobKind kind, bool manage = true)
    {
        if (!signIn(u"manager"_s, manage ? QStringList{test::managePerm(kind)} : QStringList{}))
            return false;
        server->respond(GET, test::jobsPath(kind), test::send_jobs::listAndCounts(rows_));
        if (!showWindow(QSize(1300, 900)))
            return false;
        page = place(new CampaignJobsScreen(kind, nullptr, timings_));
        // The counters are fetched one after another, so a value in the fifth, index 4, means the
        // four before it have had their replies. It also guards against a page that is not loading
        // merely because it has not begun.
        return QTest::qWaitFor([this] { return !page->area()->isLoading() && page->area()->counters()[4].has_value(); });
    }

    QList<test::RecordedRequest> listLoads(JobKind kind) const { return test::send_jobs::listLoads(*server, kind); }
    QStringList countStatuses(JobKind kind) const { return test::send_jobs::countStatuses(*server, kind); }

    // Usable only for a click that sends a request, since it waits for one. A failed QVERIFY here
    // leaves just this helper; the test is marked as failed but goes on to its next line.
    void clickChip(const char *status)
    {
        Chip *chip = shown<Chip>(u"jobsChip_"_s + QString::fromLatin1(status));
        QVERIFY(chip);
        const int before = int(server->requests().size());
        chip->click();
        // Both halves are needed: right after the click the area may not be loading yet, and a
        // request that has arrived may not have its reply yet.
        QVERIFY(QTest::qWaitFor([&] { return server->requests().size() > before && !page->area()->isLoading(); }));
    }

    // The icons of the row whose title is `title`.
    QStringList iconsOf(const QString &title) const
    {
        // Rows are matched by accessible name, the job's title. The names collected start with
        // "job" and end with "Icon", so the view action, "jobView", is left out and a row with
        // nothing but that action gives an empty list.
        for (QWidget *row : shownAll(u"jobRow"_s)) {
            if (row->accessibleName() != title)
                continue;
            QStringList names;
            // isVisibleTo(row) asks whether the icon itself is hidden within its row, whatever the
            // state of the row's own parents, so icons that exist but are hidden do not count.
            for (QWidget *icon : row->findChildren<QWidget *>())
                if (icon->objectName().startsWith(u"job") && icon->objectName().endsWith(u"Icon") && icon->isVisibleTo(row))
                    names.append(icon->objectName());
            return names;
        }
        // A marker instead of an empty list: a test that expects no icons would otherwise pass
        // when the row is missing altogether.
        return {u"<no row>"_s};
    }

private Q_SLOTS:
    void init()
    {
        startClient();
        // A new Json for each test, because several tests overwrite the rows and the next one must
        // not see that.
        rows_ = std::make_shared<Json>(test::send_jobs::jobs());
        timings_ = {60000ms, 20ms};
    }
    void cleanup() { endClient(); }

    void listQueryChipsAndPager_data()
    {
        QTest::addColumn<JobKind>("kind");
        QTest::newRow("email") << JobKind::email;
        QTest::newRow("sms") << JobKind::sms;
        QTest::newRow("viber") << JobKind::viber;
    }

    void listQueryChipsAndPager()
    {
        QFETCH(JobKind, kind);
        QVERIFY(open(kind));
        // The counters go to the same path with a limit of 1; listLoads leaves them out, so
        // first() is the page's own load.
        QCOMPARE(test::queryItemsOf(listLoads(kind).first()), (QStringList{u"page=1"_s, u"limit=20"_s}));

        QTRY_VERIFY(shown(u"jobsPager"_s));
        // The fixture's total is 45 jobs, which at 20 a page makes 3 pages: the text reads page 1
        // of 3, followed by the total.
        QCOMPARE(shown<QLabel>(u"jobsPagerText"_s)->text(),
                 i18n::trv(u"mkt2.pageOf"_s, {{u"a"_s, 1}, {u"b"_s, 3}}) + u" · 45"_s);
        shown<QAbstractButton>(u"jobsPagerNext"_s)->click();
        QTRY_COMPARE(test::queryItemsOf(listLoads(kind).last()), (QStringList{u"page=2"_s, u"limit=20"_s}));

        server->clearRequests();
        // The first click sets the filter and goes back from page 2 to page 1; the second click on
        // the same chip takes the filter off again.
        clickChip("failed");
        QCOMPARE(test::queryItemsOf(listLoads(kind).last()), (QStringList{u"page=1"_s, u"limit=20"_s, u"status=failed"_s}));
        clickChip("failed");
        QCOMPARE(test::queryItemsOf(listLoads(kind).last()), (QStringList{u"page=1"_s, u"limit=20"_s}));
        clickChip("pending");
        shown<QAbstractButton>(u"jobsPagerNext"_s)->click();
        // The page number can change before its reply is in. Waiting for the load to end as well
        // keeps the click on "all" from being mixed up with this load. That click then has to undo
        // both the filter and page 2.
        QTRY_COMPARE(page->area()->page(), 2);
        QTRY_VERIFY(!page->area()->isLoading());
        clickChip("all");
        QCOMPARE(test::queryItemsOf(listLoads(kind).last()), (QStringList{u"page=1"_s, u"limit=20"_s}));
    }

    void thePagerAndTheEmptyLineFollowTheList_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("pager");
        QTest::addColumn<bool>("none");
        // Two rows but three pages: the pager goes by the reply's page count and not by the rows
        // received.
        QTest::newRow("three pages")
            << QByteArray(R"({"success": true, "data": [{"id": 1}, {"id": 2}], "pagination": {"total": 42, "pages": 3}})") << true << false;
        QTest::newRow("one page") << QByteArray(R"({"success": true, "data": [{"id": 1}]})") << false << false;
        // Data that is not a list counts as no jobs, so the empty line stands where the rows would
        // be.
        QTest::newRow("no rows") << QByteArray(R"({"success": true, "data": "none"})") << false << true;
    }

    void thePagerAndTheEmptyLineFollowTheList()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, pager);
        QFETCH(bool, none);
        QVERIFY(signIn(u"manager"_s));
        // Registered for the path alone, so the list and the counters get the same reply whatever
        // their query.
        server->onJson(GET, test::jobsPath(JobKind::email), test::j(reply));
        QVERIFY(showWindow(QSize(1300, 900)));
        page = place(new CampaignJobsScreen(JobKind::email, nullptr, timings_));
        QTRY_VERIFY(!page->area()->isLoading());
        QCOMPARE(shown(u"jobsPager"_s) != nullptr, pager);
        QCOMPARE(shown(u"jobsNone"_s) != nullptr, none);
        QCOMPARE(shown(u"jobRow"_s) != nullptr, !none);
    }

    void aFailedCounterShowsAnEllipsis()
    {
        QVERIFY(signIn(u"manager"_s));
        server->respond(GET, test::jobsPath(JobKind::sms), &test::send_jobs::twoCountsUnknown);
        QVERIFY(showWindow(QSize(1300, 900)));
        page = place(new CampaignJobsScreen(JobKind::sms, nullptr, timings_));
        // The third and fourth counts fail here, yet the fifth still arrives: a failed count does
        // not stop the ones after it.
        QTRY_VERIFY(page->area()->counters()[4].has_value());
        QStringList values;
        // QTRY_VERIFY evaluates the lambda again on every try, so the list is cleared first;
        // without that, values from earlier tries would pile up and the size could pass 5.
        QTRY_VERIFY([&] {
            values.clear();
            for (QWidget *value : shownAll(u"statValue"_s))
                values.append(value->accessibleName());
            return values.size() == 5;
        }());
        QCOMPARE(values, (QStringList{u"4"_s, u"4"_s, u"…"_s, u"…"_s, u"4"_s}));
    }

    void theSwitchTurnsTheAutoRefreshOffAndOn()
    {
        *rows_ = test::send_jobs::withStatus("processing");
        QVERIFY(open(JobKind::email));
        // The list holds a job that is processing, which is what arms the timer; with ended jobs
        // the switch would have nothing to turn off.
        QVERIFY(page->area()->refreshArmed());
        auto *toggle = shown<QCheckBox>(u"jobsAutoRefresh"_s);
        QVERIFY(toggle->isChecked());
        toggle->click();
        QVERIFY(!page->area()->autoRefresh());
        QVERIFY(!page->area()->refreshArmed());
        toggle->click();
        // Switching back on arms the timer at once, from the rows already loaded, with no wait for
        // another reply.
        QVERIFY(page->area()->refreshArmed());
    }

    void typingFiltersTheTableAfterThePause()
    {
        QVERIFY(open(JobKind::email));
        QTRY_COMPARE(shownAll(u"jobRow"_s).size(), 6);
        // Taken before typing, so the last check covers both searches, the one that matches and
        // the one that does not.
        const qsizetype before = server->requests().size();
        QTest::keyClicks(shown<QLineEdit>(u"jobsSearch"_s), u"spring"_s);
        QCOMPARE(shownAll(u"jobRow"_s).size(), 6);   // the pause first
        QTRY_COMPARE(shownAll(u"jobRow"_s).size(), 1);
        QCOMPARE(shown(u"jobRow"_s)->accessibleName(), u"Spring sale"_s);
        shown<QLineEdit>(u"jobsSearch"_s)->setText(u"nothing like it"_s);
        // A search without a match shows the same line as a list without jobs.
        QTRY_VERIFY(shown(u"jobsNone"_s));
        QCOMPARE(server->requests().size(), before);   // the page only
    }

    void rowsShowProgressAndTheRightIcons()
    {
        QVERIFY(open(JobKind::email));
        QTRY_COMPARE(shownAll(u"jobRow"_s).size(), 6);
        QStringList percents;
        for (QLabel *label : shownAll<QLabel>(u"jobPercent"_s))
            percents.append(label->text());
        // In the order of the reply: the first job is halfway, the second is done, and the other
        // four show 0%.
        QCOMPARE(percents, (QStringList{u"50%"_s, u"100%"_s, u"0%"_s, u"0%"_s, u"0%"_s, u"0%"_s}));
        const QStringList all{u"jobResendIcon"_s, u"jobDeleteIcon"_s};
        const QStringList resendOnly{u"jobResendIcon"_s};
        // The job at 50% and the one without status can be resent but not deleted; the four others
        // offer both.
        QCOMPARE(iconsOf(u"Spring sale"_s), resendOnly);
        QCOMPARE(iconsOf(u"Thanks"_s), all);
        QCOMPARE(iconsOf(u"News"_s), all);
        QCOMPARE(iconsOf(u"Old"_s), all);
        QCOMPARE(iconsOf(u"Bad"_s), all);
        QCOMPARE(iconsOf(u"No status"_s), resendOnly);
        // The icons stand in the same places whether a job still runs or has ended.
        QSet<int> viewPlaces;
        // The x of each view action is measured from its own row and put in a set, so six rows
        // with equal places leave one entry, and a single shifted row would leave two.
        for (QWidget *row : shownAll(u"jobRow"_s)) {
            const QWidget *view = row->findChild<QWidget *>(u"jobView"_s);
            viewPlaces.insert(view->mapTo(row, QPoint()).x());
        }
        QCOMPARE(viewPlaces.size(), 1);
        // A job without status shows as pending.
        QStringList statuses;
        for (Pill *pill : shownAll<Pill>(u"jobStatus"_s))
            statuses.append(pill->label());
        // The table keeps the reply's order, so the job without status, last in the fixture, is
        // the last pill.
        QCOMPARE(statuses.constLast(), i18n::tr("rec.pending"));
    }

    void aLongTitleKeepsToTwoLinesWithAnEllipsis()
    {
        *rows_ = test::j(R"([{"id": 1, "status": "completed"}])");
        (*rows_)[0]["subject"] = QString(u"Spring sale on every sofa and armchair "_s.repeated(8)).toStdString();
        // The subject is a phrase of 39 characters repeated 8 times, 312 in all, which does not
        // fit in two lines of the title column at this window width.
        QVERIFY(open(JobKind::email));
        QTRY_VERIFY(shown<ElidedLabel>(u"jobTitle"_s));
        ElidedLabel *title = shown<ElidedLabel>(u"jobTitle"_s);
        QTRY_VERIFY(title->isElided());
        // Works the lines out again from the label's text, font and present width, which is why
        // the layout must have settled before, as the wait for isElided() ensures.
        const QStringList lines = elideToLines(title->text(), title->font(), title->width(), 2).split(u'\n');
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.last().endsWith(u"…"_s));
        QVERIFY(title->height() >= title->fontMetrics().lineSpacing() * 2);   // room for both lines
    }

    void withoutTheRightOnlyTheViewIcon()
    {
        QVERIFY(open(JobKind::sms, false));
        QTRY_COMPARE(shownAll(u"jobRow"_s).size(), 6);
        // An empty list means the row was found with neither resend nor delete; a missing row
        // would have given the marker.
        QCOMPARE(iconsOf(u"Thanks"_s), QStringList());
        QCOMPARE(shownAll(u"jobView"_s).size(), 6);
    }

    // Where the table would need more than its width, each job is a card of
    // its cells: nothing scrolls sideways and every view action stands in
    // the window; wider again, the columns and their header come back.
    void aNarrowWindowShowsCards()
    {
        QVERIFY(open(JobKind::email));
        QTRY_COMPARE(shownAll(u"jobView"_s).size(), 6);
        auto *table = window->findChild<JobTable *>();
        QVERIFY(!table->isNarrow());
        window->resize(800, 900);
        // The table changes its form when the new size reaches it, which may be after resize()
        // returns.
        QTRY_VERIFY(table->isNarrow());
        QTRY_COMPARE(shownAll(u"jobView"_s).size(), 6);
        QVERIFY(!shown(u"jobHeader"_s));
        auto *scroll = shown<QScrollArea>(u"jobsScroll"_s);
        // A scroll bar whose maximum is 0 has nowhere to go: the content is no wider than the area
        // that shows it.
        QCOMPARE(scroll->horizontalScrollBar()->maximum(), 0);
        // The point (width, 0) is the view action's right edge. Mapped to the window it must not
        // lie beyond the window's width, 800 if the resize was taken as asked.
        for (QWidget *view : shownAll(u"jobView"_s))
            QVERIFY(view->mapTo(window.get(), QPoint(view->width(), 0)).x() <= window->width());
        QCOMPARE(shownAll(u"jobStatus"_s).size(), 6);
        window->resize(1300, 900);
        QTRY_VERIFY(!table->isNarrow());
        QTRY_VERIFY(shown(u"jobHeader"_s));
    }

    // The quiet refresh rebuilds the rows: the keyboard stays on the action it
    // was on, and a job's dialog closed after a refresh gives the focus back to
    // its row's new view action.
    void theKeyboardKeepsItsPlaceAcrossRefreshes()
    {
        QVERIFY(open(JobKind::email));
        QTRY_COMPARE(shownAll(u"jobView"_s).size(), 6);
        // Succeeds once a further list load was sent and the second row's old view action is
        // destroyed, which the QPointer shows by turning null. The request alone would be too
        // early: the rows are rebuilt after its reply.
        const auto refreshed = [this] {
            const qsizetype loads = listLoads(JobKind::email).size();
            QPointer<QWidget> before = shownAll(u"jobView"_s).at(1);
            page->area()->reloadQuietly();
            return QTest::qWaitFor([&] { return listLoads(JobKind::email).size() > loads && !before; });
        };
        shownAll(u"jobView"_s).at(1)->setFocus(Qt::TabFocusReason);
        QVERIFY(refreshed());
        // The widget that had the focus is gone, so this compares with the new widget in the same
        // place.
        QCOMPARE(QApplication::focusWidget(), shownAll(u"jobView"_s).at(1));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTRY_VERIFY(route());
        // The refresh runs while the dialog is open, so the widget that opened it no longer exists
        // when Escape closes the dialog. The focus has to find the row's new action.
        QVERIFY(refreshed());
        QTest::keyClick(route(), Qt::Key_Escape);
        QTRY_VERIFY(!route());
        QCOMPARE(QApplication::focusWidget(), shownAll(u"jobView"_s).at(1));
    }

    void resend_data()
    {
        QTest::addColumn<JobKind>("kind");
        QTest::addColumn<bool>("onlyFailed");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("info");
        QTest::addColumn<QString>("toast");
        // The body expected is the detail's HTML template and not its plain text one, and the
        // subject is the stored template, not "Spring sale". The quota message from the reply
        // becomes the toast.
        QTest::newRow("e-mail, from the stored templates")
            << JobKind::email << false << QByteArray(R"({"success": true, "data": {"quota_message": "12 of 100 left"}})")
            << u"/email-jobs/1/resend"_s << uR"({"subject":"Hi {first_name}","body_html":"<p>Hello</p>"})"_s
            << i18n::trv(u"mkt2.resendSameN"_s, {{u"n"_s, 8}}) << u"12 of 100 left"_s;
        // The count 5 comes from the breakdown, not from the 8 recipients. A reply without a quota
        // message gives the general success text.
        QTest::newRow("sms, failed ones, breakdown count")
            << JobKind::sms << true << QByteArray(R"({"success": true, "data": {}})") << u"/sms-jobs/1/resend-failed"_s
            << uR"({"message":"Spring sale"})"_s << i18n::trv(u"mkt2.resendFailedOnlyN"_s, {{u"n"_s, 5}})
            << i18n::tr("common.success");
        QTest::newRow("viber") << JobKind::viber << false << QByteArray(R"({"success": true})") << u"/viber-jobs/1/resend"_s
                               << uR"({"message":"Spring sale"})"_s << i18n::trv(u"mkt2.resendSameN"_s, {{u"n"_s, 8}})
                               << i18n::tr("common.success");
    }

    void resend()
    {
        QFETCH(JobKind, kind);
        QFETCH(bool, onlyFailed);
        QFETCH(QByteArray, reply);
        QFETCH(QString, path);
        QFETCH(QString, body);
        QFETCH(QString, info);
        QFETCH(QString, toast);
        QVERIFY(open(kind));
        // The detail holds the job under "job".
        server->onJson(GET, kApi + u"/email-jobs/1"_s, test::envelope(test::j(R"({"job": {"id": 1, "subject": "Spring sale",
            "subject_template": "Hi {first_name}", "body_html_template": "<p>Hello</p>", "body_text_template": "Hello",
            "total_recipients": 8}, "breakdown": {}})")));
        // The failed ones are counted by the job's detail, which the sheet holds.
        server->onJson(GET, kApi + u"/sms-jobs/1"_s,
                       test::envelope(test::j(R"({"id": 1, "message": "Spring sale", "total_recipients": 8, "breakdown": {"failed": 5}})")));
        server->onJson(POST, kApi + path, test::j(reply));
        SendJobArea *job = page->jobArea(SendJob::fromJson((*rows_)[0]));
        // The number of failed ones is in the detail and not in the row, so the detail has to be
        // loaded before the dialog is built.
        if (onlyFailed)
            QVERIFY(test::await(job->loadDetail()).ok());
        // Clears after the load above, so the GET counted below can come only from the dialog.
        server->clearRequests();
        utils::detached(::resend(page, job, onlyFailed), "test resend");
        QTRY_VERIFY(inRoute(u"jobResendSend"_s));
        // An e-mail dialog fetches the detail once itself for the stored templates; sms and viber
        // take their text from the row and ask for nothing.
        QCOMPARE(requests(GET, kApi + u"/email-jobs/1"_s).size(), kind == JobKind::email ? 1 : 0);
        QCOMPARE(inRoute<QLabel>(u"jobResendInfo"_s)->text(), info);
        QCOMPARE(inRoute<QLineEdit>(u"jobResendSubject"_s) != nullptr, kind == JobKind::email);
        inRoute<QPushButton>(u"jobResendSend"_s)->click();
        QTRY_VERIFY(lastRequest(POST, kApi + path));
        QCOMPARE(test::dumped(lastBody(POST, kApi + path)), body);
        QTRY_COMPARE(snack(), toast);
        QTRY_VERIFY(!route());
        // Requests were cleared before the dialog opened, so these five counts and the list load
        // belong to the reload after the resend.
        QTRY_COMPARE(countStatuses(kind).size(), 5);   // everything reloads
        QTRY_VERIFY(!listLoads(kind).isEmpty());
    }

    void anEmptyResendIsRefusedAtItsField_data()
    {
        QTest::addColumn<JobKind>("kind");
        QTest::addColumn<QString>("field");
        QTest::newRow("e-mail subject") << JobKind::email << u"jobResendSubject"_s;
        QTest::newRow("e-mail body") << JobKind::email << u"jobResendText"_s;
        QTest::newRow("sms text of blanks") << JobKind::sms << u"jobResendText"_s;
    }

    void anEmptyResendIsRefusedAtItsField()
    {
        QFETCH(JobKind, kind);
        QFETCH(QString, field);
        QVERIFY(open(kind));
        // The detail stands directly in the envelope here, without the "job" wrapper used in the
        // resend test. It fills in both subject and body, so the one field the test blanks is the
        // only one to refuse.
        server->onJson(GET, kApi + u"/email-jobs/1"_s, test::envelope(test::j(R"({"id": 1, "subject": "S", "body_html_template": "B"})")));
        utils::detached(::resend(page, page->jobArea(SendJob::fromJson((*rows_)[0])), false), "test resend");
        QTRY_VERIFY(inRoute(u"jobResendSend"_s));
        // The typed lookup gives null when the field is not a line edit, which sends the body and
        // sms cases to the plain text branch. Both values are whitespace, not empty strings, so
        // the check must ignore blanks.
        if (auto *line = inRoute<QLineEdit>(field))
            line->setText(u"  "_s);
        else
            inRoute<QPlainTextEdit>(field)->setPlainText(u" \n "_s);
        server->clearRequests();
        const int sent = taken->sent();
        inRoute<QPushButton>(u"jobResendSend"_s)->click();
        QTRY_COMPARE(test::ScreenFixture::faultShown(inRoute(field)), i18n::tr("common.required"));
        // A request would have gone out in the click.
        QCOMPARE(taken->sent(), sent);
        QVERIFY(server->requests().isEmpty());
        QVERIFY(route());
    }

    void aRefusedResendKeepsTheDialogAndItsText()
    {
        QVERIFY(open(JobKind::sms));
        // The error text in the reply is what the snack bar must show, while the dialog stays open
        // with "Edited" in it for another try.
        server->onJson(POST, kApi + u"/sms-jobs/1/resend"_s, test::failure("Quota exceeded"), 402);
        utils::detached(::resend(page, page->jobArea(SendJob::fromJson((*rows_)[0])), false), "test resend");
        QTRY_VERIFY(inRoute(u"jobResendSend"_s));
        inRoute<QPlainTextEdit>(u"jobResendText"_s)->setPlainText(u"Edited"_s);
        inRoute<QPushButton>(u"jobResendSend"_s)->click();
        QTRY_COMPARE(snack(), u"Quota exceeded"_s);
        QVERIFY(route());
        QCOMPARE(inRoute<QPlainTextEdit>(u"jobResendText"_s)->toPlainText(), u"Edited"_s);
    }

    // An empty reply means that no route is set, as in the declined rows, where nothing may be
    // sent. An empty toast means that no toast is checked.
    void confirmedActions_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("toast");
        const QString retry = i18n::tr("mkt2.retryFailed");
        const QString cancel = i18n::tr("mkt2.cancelCampaign");
        const QString remove = i18n::tr("mkt2.deleteCampaign");
        QTest::newRow("retry") << u"retry"_s << true << retry << POST << u"/email-jobs/2/retry"_s
                               << QByteArray(R"({"success": true, "message": "3 queued again"})") << u"3 queued again"_s;
        QTest::newRow("retry declined") << u"retry"_s << false << retry << POST << u"/email-jobs/2/retry"_s << QByteArray() << QString();
        QTest::newRow("cancel") << u"cancel"_s << true << cancel << POST << u"/email-jobs/2/cancel"_s
                                << QByteArray(R"({"success": true})") << QString();
        QTest::newRow("cancel refused") << u"cancel"_s << true << cancel << POST << u"/email-jobs/2/cancel"_s
                                        << QByteArray(R"({"success": false, "error": "Already done"})") << u"Already done"_s;
        QTest::newRow("delete") << u"delete"_s << true << remove << DELETE << u"/email-jobs/2"_s
                                << QByteArray(R"({"success": true})") << QString();
        QTest::newRow("delete declined") << u"delete"_s << false << remove << DELETE << u"/email-jobs/2"_s << QByteArray() << QString();
    }

    void confirmedActions()
    {
        QFETCH(QString, action);
        QFETCH(bool, confirm);
        QFETCH(QString, title);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, reply);
        QFETCH(QString, toast);
        QVERIFY(open(JobKind::email));
        // The && keeps an empty reply from being read as JSON. For the declined rows ok is
        // therefore false, and that branch returns before ok is used again.
        const bool ok = !reply.isEmpty() && test::j(reply)["success"].get<bool>();
        if (!reply.isEmpty())
            server->onJson(method, kApi + path, test::j(reply), ok ? 200 : 400);
        server->clearRequests();
        const QString jobs = test::jobsPath(JobKind::email);
        // Counts taken after the page's first loads; the checks below add to them, so those loads
        // do not disturb the result.
        const int sent = taken->sent();
        const int jobLoads = taken->count(GET, jobs);
        // Stays without a value until the removal has finished, which keeps "not done yet" apart
        // from the false of a declined dialog. The coroutine lambda below gets its pointers as
        // parameters because those are copied into its frame; captures would be gone with the
        // temporary lambda at the end of the statement.
        std::optional<bool> deleted;
        SendJobArea *job = page->jobArea(2);
        if (action == u"retry")
            utils::detached(send_jobs::retry(page, job), "test retry");
        else if (action == u"cancel")
            utils::detached(send_jobs::cancel(page, job), "test cancel");
        else
            utils::detached([](CampaignJobsScreen *p, SendJobArea *one, std::optional<bool> *out) -> QCoro::Task<> {
                *out = co_await send_jobs::remove(p, one);
            }(page, job, &deleted), "test delete");
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->title, title);
        QVERIFY(answerDialogAndWait(confirm));
        // Declining sends nothing, and for a delete the task still ends, with false.
        if (!confirm) {
            QCOMPARE(taken->sent(), sent);
            QVERIFY(server->requests().isEmpty());
            if (action == u"delete")
                QTRY_COMPARE(deleted, std::optional<bool>(false));
            return;
        }
        QTRY_VERIFY(lastRequest(method, kApi + path));
        if (!toast.isEmpty())
            QTRY_COMPARE(snack(), toast);
        if (action == u"delete")
            QTRY_COMPARE(deleted, std::optional<bool>(true));
        // Only what went through reloads the counters and the list: five counts, then the list.
        const int reloads = ok ? 6 : 0;
        // The wait is met by at least this many replies, and the exact comparison after it catches
        // one too many. For a refused change the wait is met at once.
        QVERIFY(taken->waitFor(GET, jobs, jobLoads + reloads));
        QCOMPARE(taken->sent(GET, jobs), jobLoads + reloads);
        QCOMPARE(countStatuses(JobKind::email).size(), ok ? 5 : 0);
    }
};

// The class with Q_OBJECT is defined in this .cpp file, so its moc output has to be included here,
// after the class.
KELO_TEST_MAIN(TestSendJobs)
#include "test_send_jobs.moc"
