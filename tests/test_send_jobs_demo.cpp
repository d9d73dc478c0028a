// The demo server's bulk-send jobs, through its own dispatch: every status on
// every channel in both list and detail shapes, a running job that moves on
// at each poll, recipients by status, the job actions, and the e-mail job a
// bulk send starts.
#include "demo_fixture.h"
#include "test_main.h"

#include "demo_send_jobs.h"

#include "models/readers.h"

#include <QSet>

using namespace Qt::StringLiterals;
using namespace models;

// Every test runs on a new fixture, so a job that one test cancels, deletes or starts does not
// reach the next. The tests send their requests through call(), while jobsOf() and detail() hide
// which reply shape a channel uses. Only everyChannelHasEveryStatus() reads the raw detail data,
// because the shape itself is under test there.
class TestSendJobsDemo : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::DemoFixture> demo_;

    DemoReply call(const QString &method, const QString &target, Json body = nullptr)
    {
        return demo_->api(method, target, std::move(body));
    }

    // The jobs of a list reply, whichever shape it has.
    static Json jobsOf(const DemoReply &reply)
    {
        // The reference points into the reply, but the function returns a copy, so callers may
        // pass a temporary reply.
        const Json &data = reply.body["data"];
        return data.is_array() ? data : data["jobs"];
    }

    static qint64 idWithStatus(const Json &jobs, const char *status)
    {
        for (const Json &job : jobs)
            if (asString(job["status"]) == QLatin1String(status))
                return asInt(job["id"]);
        // With no match the id is 0, which the running job's test rules out before it polls.
        return 0;
    }

    // Reads the job from either detail shape; in the nested one the breakdown beside it is
    // dropped. Each call is a request of its own and so counts as a poll, which can move a running
    // job on.
    Json detail(const QString &channel, qint64 id)
    {
        const Json data = call(u"GET"_s, u"/%1-jobs/%2"_s.arg(channel).arg(id)).body["data"];
        return data.contains("job") ? data["job"] : data;
    }

private Q_SLOTS:
    void init() { demo_ = std::make_unique<test::DemoFixture>(); }

    void cleanup() { demo_.reset(); }

    // The two shapes are independent of each other: viber lists its jobs as a plain array but
    // nests the detail, so neither flag can be derived from the other.
    void everyChannelHasEveryStatus_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<bool>("listAsObject");
        QTest::addColumn<bool>("detailNested");
        QTest::newRow("email") << u"email"_s << false << false;
        QTest::newRow("sms") << u"sms"_s << true << true;
        QTest::newRow("viber") << u"viber"_s << false << true;
    }

    void everyChannelHasEveryStatus()
    {
        QFETCH(QString, channel);
        QFETCH(bool, listAsObject);
        QFETCH(bool, detailNested);
        // The limit has to be large enough for the six statuses to fit on one page.
        const DemoReply list = call(u"GET"_s, u"/%1-jobs?page=1&limit=100"_s.arg(channel));
        QCOMPARE(list.status, 200);
        QCOMPARE(list.body["data"].is_object(), listAsObject);
        QSet<QString> statuses;
        for (const Json &job : jobsOf(list))
            statuses.insert(asString(job["status"]));
        // The status is also the failure message, so a failed run names the one that is absent.
        for (const char *status : {"pending", "processing", "completed", "failed", "partial", "cancelled"})
            QVERIFY2(statuses.contains(QLatin1String(status)), status);
        // A partial job has failed recipients, which keeps the row count below from comparing 0
        // with 0.
        const qint64 id = idWithStatus(jobsOf(list), "partial");
        // Not read through detail(), which would drop the wrapper that the next checks look at.
        const Json data = call(u"GET"_s, u"/%1-jobs/%2"_s.arg(channel).arg(id)).body["data"];
        QCOMPARE(data.contains("job"), detailNested);
        QVERIFY(data["breakdown"]["failed"].get<qint64>() > 0);
        // The rows are compared with the breakdown's count, so this works only while the job has
        // at most 50 failed recipients.
        const DemoReply failed = call(u"GET"_s, u"/%1-jobs/%2/recipients?status=failed&page=1&limit=50"_s.arg(channel).arg(id));
        const Json &rows = failed.body["data"].is_array() ? failed.body["data"] : failed.body["data"]["recipients"];
        QCOMPARE(qint64(rows.size()), data["breakdown"]["failed"].get<qint64>());
        for (const Json &row : rows)
            QCOMPARE(asString(row["status"]), u"failed"_s);
    }

    void theRunningJobMovesOnAtEachPoll()
    {
        const qint64 id = idWithStatus(jobsOf(call(u"GET"_s, u"/sms-jobs?limit=1&status=processing"_s)), "processing");
        QVERIFY(id > 0);
        // Starting below 0 lets a first poll with nothing sent yet pass.
        qint64 done = -1;
        QString status;
        // The loop is bounded, so a job that never ends fails the check after it instead of
        // hanging the test.
        for (int poll = 0; poll < 8 && status != u"partial" && status != u"completed"; ++poll) {
            const Json job = detail(u"sms"_s, id);
            const qint64 now = asInt(job["sent_count"]) + asInt(job["failed_count"]);
            QVERIFY(now >= done);
            done = now;
            status = asString(job["status"]);
        }
        QVERIFY2(status == u"partial" || status == u"completed", qPrintable(status));
        QCOMPARE(done, asInt(detail(u"sms"_s, id)["total_recipients"]));
    }

    // The order matters: resending to the failed recipients is checked against the partial job's
    // failed_count, and the retry at the end brings that count to 0.
    void jobActions()
    {
        const Json jobs = jobsOf(call(u"GET"_s, u"/email-jobs?limit=100"_s));
        const qint64 running = idWithStatus(jobs, "pending");
        const qint64 partial = idWithStatus(jobs, "partial");

        Json body = Json::object();
        // A subject of blanks alone is refused with 400.
        body["subject"] = " ";
        body["body_html"] = "<p>Hi</p>";
        QCOMPARE(call(u"POST"_s, u"/email-jobs/%1/resend"_s.arg(partial), body).status, 400);
        body["subject"] = "Again";
        const DemoReply resent = call(u"POST"_s, u"/email-jobs/%1/resend-failed"_s.arg(partial), body);
        QCOMPARE(resent.status, 200);
        QVERIFY(!asString(resent.body["data"]["quota_message"]).isEmpty());
        const Json fresh = detail(u"email"_s, asInt(resent.body["data"]["job_id"]));
        QCOMPARE(asString(fresh["subject"]), u"Again"_s);
        // The new job goes to just the failed recipients, and the old job still reports them after
        // the resend.
        QCOMPARE(asInt(fresh["total_recipients"]), asInt(detail(u"email"_s, partial)["failed_count"]));

        // A pending job cannot be deleted until it is cancelled; once deleted, its detail answers
        // 404.
        QCOMPARE(call(u"DELETE"_s, u"/email-jobs/%1"_s.arg(running)).status, 400);
        QCOMPARE(call(u"POST"_s, u"/email-jobs/%1/cancel"_s.arg(running)).status, 200);
        QCOMPARE(asString(detail(u"email"_s, running)["status"]), u"cancelled"_s);
        QCOMPARE(call(u"DELETE"_s, u"/email-jobs/%1"_s.arg(running)).status, 200);
        QCOMPARE(call(u"GET"_s, u"/email-jobs/%1"_s.arg(running)).status, 404);

        // Unlike a resend, a retry works on the job itself, so the same id is read again.
        const DemoReply retried = call(u"POST"_s, u"/email-jobs/%1/retry"_s.arg(partial));
        QCOMPARE(retried.status, 200);
        QVERIFY(!asString(retried.body["message"]).isEmpty());
        const Json again = detail(u"email"_s, partial);
        QCOMPARE(asString(again["status"]), u"completed"_s);   // the failed ones got through
        QCOMPARE(asInt(again["failed_count"]), 0);
    }

    void aBulkSendStartsAnEmailJob()
    {
        Json recipient = Json::object();
        recipient["recipient_email"] = "ann@shop.am";
        recipient["recipient_first_name"] = "Ann";
        const qint64 id = startDemoEmailJob(demo_->server(), {recipient, recipient}, u"News"_s, u"<p>News</p>"_s);
        // The first poll still reports pending; the later ones carry the job to its end.
        QCOMPARE(asString(detail(u"email"_s, id)["status"]), u"pending"_s);
        QString status;
        for (int poll = 0; poll < 6 && status != u"completed"; ++poll)
            status = asString(detail(u"email"_s, id)["status"]);
        QCOMPARE(status, u"completed"_s);
        // With limit=1 the list holds one job, so finding this id there proves that it comes
        // first.
        QCOMPARE(idWithStatus(jobsOf(call(u"GET"_s, u"/email-jobs?limit=1"_s)), "completed"), id);   // newest first
    }
};

KELO_TEST_MAIN(TestSendJobsDemo)
#include "test_send_jobs_demo.moc"
