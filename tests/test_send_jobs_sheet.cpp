// The job sheet: both detail shapes, the facts by channel, the queue pills,
// the buttons by channel and state, the recipients' query, filter and rows,
// the job part following a reload, the actions with their dialogs and the
// reloads after them, closing after a delete, the error of a first load, and
// the quiet reload of the jobs page once the sheet closes.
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
#include "screens/send_jobs/job_detail_sheet.h"
#include "ui/elided_label.h"
#include "ui/hover_feedback.h"
#include "ui/responsive.h"
#include "utils/detached.h"
#include "widgets/pill.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace std::chrono_literals;

namespace {

// Used for the list path of the jobs page test; the sheet's own paths come from test::jobsPath().
const QString kApi = u"/api/v1"_s;

// The 9 has to match the id that openSheet() gives the area, or the scripted replies would sit on
// a path the sheet never asks for.
QString jobPath(JobKind kind) { return test::jobsPath(kind) + u"/9"_s; }

// Builds the two shapes a detail can have: nested gives data {job, breakdown}, flat puts the
// breakdown among the job's own fields. The breakdown may be any JSON, even an array, but a flat
// job has to be an object to take the extra key.
Json detailReply(const Json &job, const Json &breakdown, bool nested)
{
    if (nested) {
        Json data = Json::object();
        data["job"] = job;
        data["breakdown"] = breakdown;
        return test::envelope(data);
    }
    Json flat = job;
    flat["breakdown"] = breakdown;
    return test::envelope(flat);
}

} // namespace

// Each test scripts the replies first, then opens the sheet, waits until its job is in and
// compares what is visible. The area in job_ belongs to the test and not to the sheet, which works
// on a plain pointer to it. The helpers facts(), pills() and buttons() turn the visible widgets
// into string lists, so one comparison covers content, order and absence together.
class TestSendJobsSheet : public QObject, test::ScreenFixture
{
    Q_OBJECT
    std::unique_ptr<SendJobArea> job_;

    // Has to be called before openSheet(), since the recipients are requested as part of opening.
    // The total follows the number of rows given, by default a single row with nothing but an id.
    void serveRecipients(JobKind kind, const Json &rows = test::j(R"([{"id": 1}])"))
    {
        server->onJson(GET, jobPath(kind) + u"/recipients"_s, test::pageReply(rows, 1, 1, qint64(rows.size())));
    }

    // The sheet of job 9, started as the jobs page starts it.
    JobDetailSheet *openSheet(JobKind kind, bool canManage = true, bool autoRefresh = false,
                              std::chrono::milliseconds refresh = 60000ms)
    {
        // The default refresh of a minute is far longer than a test runs, so no timed reload
        // disturbs the request counts; the reload test passes 40ms instead.
        job_ = std::make_unique<SendJobArea>(kind, 9, nullptr, refresh);
        job_->start(autoRefresh);
        // The sheet's result is not awaited here, because the test goes on while the sheet is
        // open.
        utils::detached(send_jobs::openJobSheet(window.get(), job_.get(), canManage), "test sheet");
        // QVERIFY cannot be used in a function that returns a value, so a sheet that does not
        // appear comes back as nullptr and the caller checks it. A sheet that is returned may
        // still be loading its job.
        if (!QTest::qWaitFor([this] { return inRoute<JobDetailSheet>(u"jobSheet"_s) != nullptr; }))
            return nullptr;
        return inRoute<JobDetailSheet>(u"jobSheet"_s);
    }

    // Gives each visible fact as "name=value", for example "Sender=Ann" if that is the row's
    // accessible name. Hidden rows are left out, so a fact that a channel lacks shows up as a
    // missing entry.
    QStringList facts() const
    {
        QStringList out;
        for (QWidget *row : route()->findChildren<QWidget *>(u"jobFact"_s)) {
            if (row->isVisible())
                out.append(row->accessibleName() + u'=' + row->findChild<QLabel *>(u"jobFactValue"_s)->text());
        }
        return out;
    }

    // Visibility is checked on the queue and not on the single pill, so pills of a queue that is
    // not shown are passed over as a whole.
    QStringList pills() const
    {
        QStringList out;
        for (QWidget *queue : route()->findChildren<QWidget *>(u"jobQueue"_s)) {
            if (queue->isVisible())
                for (Pill *pill : queue->findChildren<Pill *>())
                    out.append(pill->label());
        }
        return out;
    }

    // Lists object names rather than texts, which keeps the expectations free of the language and
    // of the counts in the labels. As with the pills, the box decides on visibility.
    QStringList buttons() const
    {
        QStringList out;
        for (QWidget *box : route()->findChildren<QWidget *>(u"jobSheetActions"_s)) {
            if (box->isVisible())
                for (QPushButton *button : box->findChildren<QPushButton *>())
                    out.append(button->objectName());
        }
        return out;
    }

private Q_SLOTS:
    void init()
    {
        startClient();
        QVERIFY(signIn(u"manager"_s));
        QVERIFY(showWindow(QSize(1300, 900)));
    }
    void cleanup()
    {
        // The window goes first because its sheet still points to the area; the client is ended
        // once neither of them is left.
        window.reset();
        job_.reset();
        endClient();
    }

    // The rows vary the breakdown, while the job behind them stays the same. A count of 0 gets no
    // pill, as pending shows in the first row, and sent is expected before failed although the
    // JSON names failed first.
    void bothDetailShapesShowTheSameSheet_data()
    {
        QTest::addColumn<bool>("nested");
        QTest::addColumn<QByteArray>("breakdown");
        QTest::addColumn<QStringList>("pills");
        const QString sent = i18n::tr("rec.sent") + u": 4"_s;
        const QString failed = i18n::tr("rec.failed") + u": 2"_s;
        QTest::newRow("job under job") << true << QByteArray(R"({"failed": 2, "sent": 4, "pending": 0})") << QStringList{sent, failed};
        QTest::newRow("job itself") << false << QByteArray(R"({"failed": 2, "sent": 4})") << QStringList{sent, failed};
        // Counts that arrive as strings are read as numbers, so "4" gives the same pill as 4.
        QTest::newRow("counts as texts") << false << QByteArray(R"({"sent": "4", "failed": "2"})") << QStringList{sent, failed};
        // With no count above 0 the queue is not left blank but shows one pill that says it is
        // empty.
        QTest::newRow("nothing above 0") << true << QByteArray(R"({"sent": 0})") << QStringList{i18n::tr("mkt2.queueEmpty")};
        // A breakdown of the wrong type is treated like an empty one and must not break the sheet.
        QTest::newRow("not an object") << false << QByteArray(R"([4])") << QStringList{i18n::tr("mkt2.queueEmpty")};
    }

    void bothDetailShapesShowTheSameSheet()
    {
        QFETCH(bool, nested);
        QFETCH(QByteArray, breakdown);
        QFETCH(QStringList, pills);
        const Json job = test::j(R"({"id": 9, "status": "completed", "message": "Hello", "sent_count": 4, "failed_count": 2,
            "total_recipients": 6, "created_by_name": "Ann Bee"})");
        server->onJson(GET, jobPath(JobKind::sms), detailReply(job, test::j(breakdown), nested));
        serveRecipients(JobKind::sms);
        JobDetailSheet *sheet = openSheet(JobKind::sms);
        QVERIFY(sheet);
        // The sheet shows before its job has arrived, so the labels may be read only after this
        // wait.
        QTRY_VERIFY(sheet->job()->job());
        QCOMPARE(route()->findChild<QLabel *>(u"jobSheetTitle"_s)->text(), u"Hello"_s);
        QCOMPARE(route()->findChild<QLabel *>(u"jobSheetCounts"_s)->text(), u"4 / 6"_s);
        // The percent is not sent over total: 4 of 6 would give 67, but a completed job with its
        // other 2 recipients failed is expected at 100.
        QCOMPARE(route()->findChild<QLabel *>(u"jobSheetPercent"_s)->text(), u"100%"_s);
        // The local of the same name hides the method, hence the this->.
        QCOMPARE(this->pills(), pills);
    }

    // A fact with no value keeps its row and shows a dash, whereas a fact the channel does not
    // have gets no row at all. The lists are compared in order, so they also fix the sequence of
    // the rows.
    void factsByChannel_data()
    {
        QTest::addColumn<JobKind>("kind");
        QTest::addColumn<QByteArray>("job");
        QTest::addColumn<QStringList>("facts");
        const QString sender = i18n::tr("mkt2.sender") + u'=';
        const QString account = i18n::tr("mkt2.account") + u'=';
        const QString creator = i18n::tr("mkt2.createdBy") + u'=';
        const QString created = i18n::tr("mkt2.created") + u'=';
        // Name and address are joined by a dot. An e-mail job names its creator in user_name,
        // where the other two channels use created_by_name.
        QTest::newRow("e-mail, own account")
            << JobKind::email
            << QByteArray(R"({"sender_name": "Ann", "sender_email": "ann@shop.am", "account_label": "Sales", "user_name": "Ann Bee"})")
            << QStringList{sender + u"Ann · ann@shop.am"_s, account + u"Sales"_s, creator + u"Ann Bee"_s, created + u"—"_s};
        // Without a sender name the address stands alone, with no separator. The system account
        // takes the place of a label, and a created_at that is not a date gives a dash.
        QTest::newRow("e-mail, system account")
            << JobKind::email << QByteArray(R"({"sender_email": "ann@shop.am", "use_system_email": true, "created_at": "soon"})")
            << QStringList{sender + u"ann@shop.am"_s, account + i18n::tr("mkt2.systemAccount"), creator + u"—"_s, created + u"—"_s};
        // An explicit false must not be shown as the system account.
        QTest::newRow("e-mail, no account") << JobKind::email << QByteArray(R"({"use_system_email": false})")
                                            << QStringList{sender + u"—"_s, account + u"—"_s, creator + u"—"_s, created + u"—"_s};
        // The account label is served on purpose: an sms job shows neither account nor sender,
        // even when the reply has them.
        QTest::newRow("sms") << JobKind::sms << QByteArray(R"({"created_by_name": "Karen", "account_label": "Shop"})")
                             << QStringList{creator + u"Karen"_s, created + u"—"_s};
        // For viber the sender is put together from the account label and the sender field, so the
        // label appears in two facts.
        QTest::newRow("viber") << JobKind::viber
                               << QByteArray(R"({"account_label": "Shop", "sender": "KeloShop", "created_by_name": "Karen"})")
                               << QStringList{sender + u"Shop · KeloShop"_s, account + u"Shop"_s, creator + u"Karen"_s,
                                              created + u"—"_s};
    }

    void factsByChannel()
    {
        QFETCH(JobKind, kind);
        QFETCH(QByteArray, job);
        QFETCH(QStringList, facts);
        // The job is served flat and without a breakdown, which also shows that the facts do not
        // depend on one.
        server->onJson(GET, jobPath(kind), test::envelope(test::j(job)));
        serveRecipients(kind);
        JobDetailSheet *sheet = openSheet(kind);
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->job()->job());
        QCOMPARE(this->facts(), facts);
    }

    // Taken together, the rows say that delete needs an ended job, cancel and retry exist for
    // e-mail alone, and resending to the failed recipients exists for sms alone.
    void buttonsByChannelAndState_data()
    {
        QTest::addColumn<JobKind>("kind");
        QTest::addColumn<QByteArray>("job");
        QTest::addColumn<QByteArray>("breakdown");
        QTest::addColumn<bool>("manage");
        QTest::addColumn<QStringList>("buttons");
        const QString cancel = u"jobCancel"_s, retry = u"jobRetry"_s, resend = u"jobResend"_s,
                      failed = u"jobResendFailed"_s, remove = u"jobDelete"_s;
        QTest::newRow("e-mail running") << JobKind::email << QByteArray(R"({"status": "processing", "failed_count": 2})")
                                        << QByteArray("{}") << true << QStringList{cancel, resend};
        // A job without a status counts as still running, so it can be cancelled but not deleted.
        QTest::newRow("e-mail without status") << JobKind::email << QByteArray(R"({"failed_count": 2})") << QByteArray("{}") << true
                                               << QStringList{cancel, resend};
        // A retry is offered once the job has ended and has failures; the running job above has 2
        // failures too and gets none.
        QTest::newRow("e-mail ended with failures") << JobKind::email << QByteArray(R"({"status": "partial", "failed_count": 2})")
                                                    << QByteArray(R"({"failed": 2})") << true << QStringList{retry, resend, remove};
        QTest::newRow("e-mail ended clean") << JobKind::email << QByteArray(R"({"status": "completed"})") << QByteArray("{}")
                                            << true << QStringList{resend, remove};
        QTest::newRow("sms with failed recipients") << JobKind::sms << QByteArray(R"({"status": "failed", "failed_count": 3})")
                                                    << QByteArray(R"({"failed": 3})") << true << QStringList{resend, failed, remove};
        // There is no failed_count here, so the button for failed recipients must follow the
        // breakdown. It is there even while the job runs.
        QTest::newRow("sms running") << JobKind::sms << QByteArray(R"({"status": "pending"})") << QByteArray(R"({"failed": 3})")
                                     << true << QStringList{resend, failed};
        // The same numbers as in the failed sms job, yet viber offers no button for the failed
        // recipients alone.
        QTest::newRow("viber failed") << JobKind::viber << QByteArray(R"({"status": "failed", "failed_count": 3})")
                                      << QByteArray(R"({"failed": 3})") << true << QStringList{resend, remove};
        QTest::newRow("viber running") << JobKind::viber << QByteArray(R"({"status": "processing"})") << QByteArray("{}") << true
                                       << QStringList{resend};
        // Without the right to manage, not even the plain resend is left.
        QTest::newRow("no right") << JobKind::email << QByteArray(R"({"status": "partial", "failed_count": 2})") << QByteArray("{}")
                                  << false << QStringList{};
    }

    void buttonsByChannelAndState()
    {
        QFETCH(JobKind, kind);
        QFETCH(QByteArray, job);
        QFETCH(QByteArray, breakdown);
        QFETCH(bool, manage);
        QFETCH(QStringList, buttons);
        server->onJson(GET, jobPath(kind), detailReply(test::j(job), test::j(breakdown), true));
        serveRecipients(kind);
        JobDetailSheet *sheet = openSheet(kind, manage);
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->job()->job());
        QCOMPARE(this->buttons(), buttons);
        // The counts in these two labels are fixed at 2 for the retry and 3 for the resend, so a
        // new data row with one of these buttons has to use the same number of failures.
        if (buttons.contains(u"jobRetry"_s))
            QCOMPARE(route()->findChild<QPushButton *>(u"jobRetry"_s)->text(), i18n::tr("mkt2.retryFailed") + u" (2)"_s);
        if (buttons.contains(u"jobResendFailed"_s))
            QCOMPARE(route()->findChild<QPushButton *>(u"jobResendFailed"_s)->text(),
                     i18n::trv(u"mkt2.resendFailedN"_s, {{u"n"_s, 3}}));
    }

    // The reloads are requests for the job counted from just before the click, so the loads made
    // while opening do not matter.
    void actionsReloadTheSheetAndADeleteClosesIt_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("confirm");   // the question's answer; the resend's dialog is sent
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("reloads");   // of the job, after the action
        QTest::addColumn<bool>("open");
        const QString job = jobPath(JobKind::email);
        QTest::newRow("retry") << u"jobRetry"_s << true << POST << job + u"/retry"_s << 200 << 1 << true;
        // Declining sends no POST, but the job is still loaded once more.
        QTest::newRow("retry declined") << u"jobRetry"_s << false << POST << job + u"/retry"_s << 200 << 1 << true;
        // The stored templates are loaded for the dialog, then the job again.
        QTest::newRow("resend") << u"jobResend"_s << true << POST << job + u"/resend"_s << 200 << 2 << true;
        QTest::newRow("delete declined") << u"jobDelete"_s << false << DELETE << job << 200 << 0 << true;
        // A refusal leaves the sheet open without a reload, and the server's message is shown in
        // the snack.
        QTest::newRow("delete refused") << u"jobDelete"_s << true << DELETE << job << 409 << 0 << true;
        // The sheet closes and the test returns early, so the 0 reloads of this row are not
        // compared.
        QTest::newRow("delete done") << u"jobDelete"_s << true << DELETE << job << 200 << 0 << false;
    }

    void actionsReloadTheSheetAndADeleteClosesIt()
    {
        QFETCH(QString, button);
        QFETCH(bool, confirm);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(int, reloads);
        QFETCH(bool, open);
        // The job has ended with failures, which is the state where retry, resend and delete are
        // all on the sheet. The subject and body are there for the resend's dialog.
        server->onJson(GET, jobPath(JobKind::email),
                       detailReply(test::j(R"({"id": 9, "status": "partial", "failed_count": 2, "subject": "Hi",
                           "body_html_template": "<p>Hi</p>"})"), test::j(R"({"failed": 2})"), false));
        serveRecipients(JobKind::email);
        // For a delete this path equals the job's own, and only the method keeps the two scripts
        // apart.
        server->onJson(method, path, status == 200 ? test::envelope(nullptr) : test::failure("In use"), status);
        JobDetailSheet *sheet = openSheet(JobKind::email);
        QVERIFY(sheet);
        // The opening has to be past its recipients request before the loads are counted, or a
        // late first load could pass for a reload.
        QTRY_COMPARE(requests(GET, jobPath(JobKind::email) + u"/recipients"_s).size(), 1);
        QTRY_VERIFY(route()->findChild<QPushButton *>(button));
        const qsizetype loads = requests(GET, jobPath(JobKind::email)).size();
        route()->findChild<QPushButton *>(button)->click();
        // The resend opens a dialog with its own send button, while the other actions ask a
        // question that is answered yes or no. The button is looked up from the window because the
        // dialog is not part of the sheet.
        if (button == u"jobResend") {
            QPushButton *send = nullptr;
            QTRY_VERIFY((send = window->findChild<QPushButton *>(u"jobResendSend"_s)) && send->isVisible());
            send->click();
        } else {
            QTRY_VERIFY(dialog());
            QVERIFY(answerDialogAndWait(confirm));
        }
        // For a declined action the expected 0 holds at once and proves little, which is why the
        // count is compared again further down.
        QTRY_COMPARE(requests(method, path).size(), confirm ? 1 : 0);
        if (!open) {
            QTRY_VERIFY(!route());
            return;
        }
        // The button is looked up anew on every try, since a reload rebuilds the job part and an
        // old pointer could dangle. Being enabled again tells that the action is over.
        QTRY_VERIFY(route()->findChild<QPushButton *>(button) && route()->findChild<QPushButton *>(button)->isEnabled());
        // The counts below are exact, so requests still under way have to finish first.
        QVERIFY(taken->waitForIdle());
        QCOMPARE(requests(GET, jobPath(JobKind::email)).size(), loads + reloads);
        QCOMPARE(requests(method, path).size(), confirm ? 1 : 0);
        if (status != 200)
            QCOMPARE(snack(), u"In use"_s);
        QVERIFY(route());
    }

    void recipientsQueryFilterAndRows()
    {
        server->onJson(GET, jobPath(JobKind::viber), test::envelope(test::j(R"({"id": 9, "status": "completed"})")));
        // The handler gives the same rows whatever the query, so the paging and filter steps below
        // are judged by the request sent and not by the rows shown.
        server->respond(GET, jobPath(JobKind::viber) + u"/recipients"_s, [](const test::RecordedRequest &) {
            Json data = Json::object();
            // The first recipient has just a phone number and an unreadable date, the second a
            // name, a company and 2 attempts, and the 5 is not an object and must be dropped. That
            // leaves 2 of 3 entries.
            data["recipients"] = test::j(R"([{"recipient_mobile": "+37491000000", "sent_at": "not a date"},
                {"recipient_first_name": "Ann", "recipient_company_name": "Shop", "attempt_count": 2, "status": "failed",
                 "last_error": "Blocked"}, 5])");
            // The total is far above the rows served, so the title's 120 can only come from the
            // pagination. At 50 a page it makes 3 pages, which gives the pager a next page to go
            // to.
            data["pagination"] = test::j(R"({"total": 120, "pages": 3})");
            return test::ScriptedReply::json(test::envelope(data));
        });
        JobDetailSheet *sheet = openSheet(JobKind::viber);
        QVERIFY(sheet);
        QTRY_COMPARE(sheet->job()->recipients().size(), 2);
        const QString path = jobPath(JobKind::viber) + u"/recipients"_s;
        // With no filter chosen the status is left out of the query rather than sent empty.
        QCOMPARE(test::queryItemsOf(*lastRequest(GET, path)), (QStringList{u"page=1"_s, u"limit=50"_s}));
        QCOMPARE(sheet->job()->recipientList().total(), qint64(120));
        QTRY_VERIFY(route()->findChild<QLabel *>(u"jobRecipientsTitle"_s)->text().endsWith(u" (120)"_s));

        // The rows come in on a turn after the title: read them once they show.
        QTRY_COMPARE(test::shownChildren<ElidedLabel>(route(), u"jobRecipientName"_s).size(), 2);
        QStringList names;
        QStringList details;
        for (ElidedLabel *label : route()->findChildren<ElidedLabel *>(u"jobRecipientName"_s)) {
            if (label->isVisible())
                names.append(label->text());
            QTRY_VERIFY2(!label->isElided(), qPrintable(label->text()));   // the row has room for the whole name
        }
        for (ElidedLabel *label : route()->findChildren<ElidedLabel *>(u"jobRecipientDetails"_s))
            if (label->isVisible())
                details.append(label->text());
        // A recipient without a name gets a dash; the phone number does not take its place but
        // stays in the details.
        QCOMPARE(names, (QStringList{u"—"_s, u"Ann"_s}));
        QCOMPARE(route()->findChild<ElidedLabel *>(u"jobRecipientCompany"_s)->text(), u"Shop"_s);
        const QString attempts = i18n::tr("mkt2.attempts") + u": "_s;
        // An absent attempt_count reads as 0, the unreadable date is left out, and the second row,
        // having no phone number, starts straight with its attempts.
        QCOMPARE(details, (QStringList{u"+37491000000 · "_s + attempts + u'0', attempts + u'2'}));

        route()->findChild<QAbstractButton *>(u"jobRecipientsPagerNext"_s)->click();
        QTRY_COMPARE(test::queryItemsOf(*lastRequest(GET, path)), (QStringList{u"page=2"_s, u"limit=50"_s}));
        // Page 2 has to be in before the filter changes, otherwise the return to page 1 would not
        // be tested.
        QTRY_COMPARE(sheet->job()->recipientList().page(), 2);
        auto *filter = route()->findChild<QComboBox *>(u"jobRecipientFilter"_s);
        const int failed = filter->findData(u"failed"_s);
        filter->setCurrentIndex(failed);
        // Setting the index from code does not emit activated, which Qt keeps for a choice by the
        // user, so the test emits it itself.
        emit filter->activated(failed);
        // A new filter starts again at page 1, since page 2 of the old list means nothing in the
        // filtered one.
        QTRY_COMPARE(test::queryItemsOf(*lastRequest(GET, path)), (QStringList{u"page=1"_s, u"limit=50"_s, u"status=failed"_s}));
        // The first entry stands for no filter, so the status leaves the query again.
        filter->setCurrentIndex(0);
        emit filter->activated(0);
        QTRY_COMPARE(test::queryItemsOf(*lastRequest(GET, path)), (QStringList{u"page=1"_s, u"limit=50"_s}));
    }

    // A reload while the job runs builds the job part anew: the buttons follow its status.
    void theJobPartFollowsAReload()
    {
        // The second load finds the job ended.
        server->onJson(GET, jobPath(JobKind::email), test::envelope(test::j(R"({"id": 9, "status": "processing"})")));
        // Holding back this reply keeps the sheet in its running state until the test releases it,
        // so the first set of buttons can be read without racing the 40ms refresh.
        server->on(GET, jobPath(JobKind::email), test::ScriptedReply::json(test::envelope(test::j(R"({"id": 9, "status": "completed"})"))).held());
        serveRecipients(JobKind::email);
        JobDetailSheet *sheet = openSheet(JobKind::email, true, true, 40ms);
        QVERIFY(sheet);
        // A held request means that the second load has been asked for, so the first one has
        // already been answered.
        QVERIFY(server->waitForHeld(1));
        QCOMPARE(buttons(), (QStringList{u"jobCancel"_s, u"jobResend"_s}));
        QVERIFY(server->release(GET, jobPath(JobKind::email)));
        QTRY_COMPARE(buttons(), (QStringList{u"jobResend"_s, u"jobDelete"_s}));   // cancel went, delete came
    }

    void aFailedFirstLoadShowsItsErrorAndRetries()
    {
        bool found = false;
        // One handler gives both answers: 404 until the test sets the flag, which it captures by
        // reference, and the job from then on.
        server->respond(GET, jobPath(JobKind::email), [&found](const test::RecordedRequest &) {
            return found ? test::ScriptedReply::json(test::envelope(test::j(R"({"id": 9, "status": "completed", "subject": "Hi"})")))
                         : test::ScriptedReply::json(test::failure("Job not found"), 404);
        });
        serveRecipients(JobKind::email);
        QVERIFY(openSheet(JobKind::email));
        QLabel *error = nullptr;
        QTRY_VERIFY((error = route()->findChild<QLabel *>(u"jobSheetErrorText"_s)) && error->isVisible());
        QCOMPARE(error->text(), u"Job not found"_s);
        // With no job loaded the title must not exist at all, not merely be hidden.
        QVERIFY(!route()->findChild<QWidget *>(u"jobSheetTitle"_s));
        // Its retry loads the job again.
        found = true;
        QPushButton *retry = nullptr;
        QTRY_VERIFY((retry = route()->findChild<QPushButton *>(u"jobSheetRetry"_s)) && retry->isVisible());
        QTest::mouseClick(retry, Qt::LeftButton);
        QLabel *title = nullptr;
        QTRY_VERIFY((title = route()->findChild<QLabel *>(u"jobSheetTitle"_s)) && title->isVisible());
        // The pointer dates from before the retry, so the sheet has to hide its error label and
        // not delete it.
        QVERIFY(!error->isVisible());
    }

    void closingTheSheetReloadsTheListSilently()
    {
        const QString list = kApi + u"/email-jobs"_s;
        server->onJson(GET, list, test::pageReply(test::j(R"([{"id": 9, "status": "completed", "subject": "Hi"}])"), 1, 1, 1));
        server->onJson(GET, jobPath(JobKind::email), test::envelope(test::j(R"({"id": 9, "status": "completed"})")));
        serveRecipients(JobKind::email);
        // Here the page opens the sheet from its own row, so openSheet() is not used and job_
        // stays empty.
        auto *page = place(new CampaignJobsScreen(JobKind::email));
        QTRY_VERIFY(shown(u"jobRow"_s));
        // Opening the page loads the list and the counters. Both have to be in before the sheet
        // opens, or their late requests would be counted as part of the reload.
        QTRY_VERIFY(!page->area()->isLoading() && page->area()->counters()[4].has_value());
        HoverFeedback::of(shown(u"jobRow"_s))->click();
        QTRY_VERIFY(route() && route()->findChild<JobDetailSheet *>());
        server->clearRequests();
        // The baseline is taken while the sheet is still open, so the one load added after it
        // belongs to the closing.
        const int loads = taken->sent(GET, list);
        responsive::maybePop(route()->findChild<JobDetailSheet *>());
        QTRY_VERIFY(!route());
        QTRY_VERIFY(lastRequest(GET, list));
        // Counters would go before the list or once it is in.
        QVERIFY(taken->waitFor(GET, list, loads + 1));
        QCOMPARE(taken->sent(GET, list), loads + 1);
        QCOMPARE(requests(GET, list).size(), 1);   // the list alone, without the counters
        QCOMPARE(lastRequest(GET, list)->queryValue(u"limit"_s), u"20"_s);
        QVERIFY(test::nextTurn());   // new rows show a turn after they are laid out
        QVERIFY(shown(u"jobRow"_s));   // silent: the table stays
    }
};

KELO_TEST_MAIN(TestSendJobsSheet)
#include "test_send_jobs_sheet.moc"
