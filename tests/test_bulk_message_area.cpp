// The bulk send's area without a window: what it asks per channel, the
// campaigns, the counts (asked, or made from the selected contacts), their
// failures and the latest reply winning on a change of channel, and the
// e-mail job it follows: one request at a time, to its end or for too long,
// and the failed recipients it then loads.
#include "await.h"
#include "bulk_message_fixtures.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "areas/bulk_message/bulk_message_area.h"
#include "i18n/area_texts.h"
#include "i18n/i18n.h"
#include "utils/json_metatype.h"

#include <QTimer>
#include <memory>

using namespace Qt::StringLiterals;
using namespace test::bulk_message;

Q_DECLARE_METATYPE(QList<Contact>)

namespace {

// The expected lists in the tests follow this order: matched, then reachable, then unique. So {12,
// 9, 8} reads as 12 contacts found, 9 with an address for the channel and 8 different addresses
// among them.
QList<qint64> countsOf(const BulkMessageArea &area)
{
    const bulk_message::RecipientCounts &c = area.counts();
    return {c.matched, c.reachable, c.unique};
}

// The e-mail tests send this one; the SMS test builds its own composition with a body and no
// subject.
BulkComposition emailComposition()
{
    BulkComposition composition;
    composition.subject = u"Sale"_s;
    composition.body.message = u"Hello"_s;
    return composition;
}

} // namespace

// Each test gets a fresh client, server script and signed-in user from init(), then builds its own
// area through start(). Replies are set on `bulk`, and the server's script reads them as requests
// come in, so a test may change them after init() and even between two requests of the same area.
class TestBulkMessageArea : public QObject, test::ScreenFixture
{
    Q_OBJECT

    test::bulk_message::Server bulk;
    // Replaced by each start(), so timers found in an earlier area and connections made to it do
    // not carry over to the new one.
    std::unique_ptr<BulkMessageArea> area;

    // An area over the contacts' filters, started, its counts in.
    [[nodiscard]] bool start(const QString &channel, const Json &filters, const QString &base = u"/contacts"_s,
                             const QList<Contact> &selected = {})
    {
        // A second start() within a test drops the previous area here, with whatever it had
        // loaded.
        area = std::make_unique<BulkMessageArea>(BulkScope{filters, selected, base}, channel);
        area->start();
        // This waits for the counts alone. Senders, templates and campaigns may still be on their
        // way when it returns, which is why tests check those with QTRY_COMPARE. The result is
        // false if the counts are still loading when the wait runs out.
        return QTest::qWaitFor([this] { return !area->previewLoading(); });
    }

    // Finds the timer by its object name, so renaming "jobPoll" in the area makes this return null
    // and sendEmailJob() fail. It is also null while there is no area.
    QTimer *pollTimer() const { return area ? area->findChild<QTimer *>(u"jobPoll"_s) : nullptr; }
    int jobPolls() const { return int(requests(GET, kJobPath).size()); }
    int failureLoads() const { return int(requests(GET, kJobRecipientsPath).size()); }
    // Fires the poll's timer as its interval would.
    static bool tick(QTimer *poll) { return QMetaObject::invokeMethod(poll, "timeout"); }

    // An e-mail from the only account, 5, sent; it gets job 12, the poll sped up to ticks of `ms`.
    [[nodiscard]] bool sendEmailJob(int ms = kFastPollMs)
    {
        // The replies have to be in place before start(), since the area asks for its accounts as
        // it starts.
        bulk.emailSenders = test::envelope(quoted("[{'id': 5, 'owner_type': 'company', 'email_address': 'info@shop.am'}]"));
        bulk.sendReply = test::envelope(quoted("{'job_id': 12, 'total_recipients': 3}"));
        // The account list can arrive after the counts, so the wait for the sender is separate.
        // Account 5 is the only one and is chosen without a call to chooseSender(); sending before
        // that would go out with no sender.
        if (!start(u"email"_s, quoted("{'status_id': 1}")) || !QTest::qWaitFor([this] { return area->senderId() == u"5"; }))
            return false;
        if (!test::await(area->send(emailComposition())).ok())
            return false;
        QTimer *poll = pollTimer();
        // The area's real interval of 2000 ms is checked here, before the next step overwrites it;
        // no other test looks at it.
        if (!poll || !poll->isActive() || poll->interval() != 2000)
            return false;
        // Changing the interval of a running QTimer restarts its countdown, so the first poll
        // comes `ms` from here. No event loop runs between this line and the caller's next checks,
        // which therefore still see the job as the send's reply described it.
        poll->setInterval(ms);
        return true;
    }

private Q_SLOTS:
    void init()
    {
        startClient();
        // Drops the replies, statuses and holds that the previous test set, so that each test
        // begins with the fixture's defaults.
        bulk = {};
        bulk.script(*server);
        QVERIFY(signIn(u"author"_s));
    }

    void cleanup()
    {
        // The area goes before the client does, so that its poll timer and open loads cannot act
        // on a client that has already been shut down.
        area.reset();
        endClient();
    }

    // ---- Loads --------------------------------------------------------------------------

    void startLoads_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QStringList>("paths");
        // SMS has no sender accounts to ask for, so its templates are requested at once and come
        // first in the list.
        QTest::newRow("contacts, sms") << u"/contacts"_s << u"sms"_s
                                       << QStringList{u"/sms-templates"_s, u"/contacts/bulk-sms-preview"_s,
                                                      u"/contacts/campaigns"_s};
        // Templates stand last here because their request waits for the accounts' reply, while the
        // counts and campaigns do not.
        QTest::newRow("contacts, e-mail: accounts, then templates")
            << u"/contacts"_s << u"email"_s
            << QStringList{u"/contacts/sendable-email-accounts"_s, u"/contacts/bulk-email-preview"_s,
                           u"/contacts/campaigns"_s, u"/email-templates"_s};
        // The base changes the path of the counts alone: accounts and campaigns stay under
        // /contacts for the company database too.
        QTest::newRow("company database, viber")
            << u"/cdb-companies"_s << u"viber"_s
            << QStringList{u"/contacts/sendable-viber-accounts"_s, u"/cdb-companies/bulk-viber-preview"_s,
                           u"/contacts/campaigns"_s, u"/viber-templates"_s};
    }

    void startLoads()
    {
        QFETCH(QString, base);
        QFETCH(QString, channel);
        QFETCH(QStringList, paths);
        QVERIFY(start(channel, quoted("{'search': 'a'}"), base));
        QTRY_COMPARE(test::bulk_message::loadPaths(*server), paths);
        for (const test::RecordedRequest &r : server->requests()) {
            // The search filter belongs to the counts. With 'a' set, a filter that slipped into
            // the request for templates, accounts or campaigns would show up as a query here.
            if (!r.path.endsWith(u"-preview"_s))
                QVERIFY2(r.rawQuery.isEmpty(), qPrintable(r.path));
        }
        // What is no object is no campaign.
        QTRY_COMPARE(area->campaigns(), (QStringList{u"Spring"_s, u"Autumn"_s}));
        QCOMPARE(area->channel(), channel);
    }

    void senderChoice()
    {
        bulk.emailSenders = test::envelope(quoted("[{'id': 5, 'owner_type': 'user', 'email_address': 'me@shop.am'}]"));
        QVERIFY(start(u"email"_s, quoted("{}")));
        // A single account is chosen at once; a change of channel drops the choice.
        QTRY_COMPARE(area->senderId(), u"5"_s);
        area->setChannel(u"sms"_s);
        // Checked with no wait after setChannel(): the old choice and the old list must be gone
        // before any reply for the new channel.
        QVERIFY(area->senderId().isEmpty());
        QVERIFY(area->senders().isEmpty());
        // Lets the open requests finish before the reply is changed, so that the two accounts
        // below can only come from the next load.
        QVERIFY(taken->waitForIdle());
        bulk.emailSenders = test::envelope(quoted("[{'id': 5, 'owner_type': 'company'}, {'id': 6, 'owner_type': 'system'}]"));
        area->setChannel(u"email"_s);
        QTRY_COMPARE(area->senders().size(), 2);
        QVERIFY(taken->waitForIdle());
        // With two accounts the area leaves the choice to the user. The wait before this check
        // gives a wrong automatic choice the time to show.
        QVERIFY(area->senderId().isEmpty());
        area->chooseSender(u"6"_s);
        QCOMPARE(area->senderId(), u"6"_s);
    }

    void offeredTemplates()
    {
        // Four entries give two templates. 'Gone' is inactive and 7 is no object, so both are
        // dropped; an entry without 'is_active' counts as active. The message comes from 'content'
        // in the first and from 'body' in the third.
        bulk.smsTemplates = test::envelope(quoted(
            "[{'id': 1, 'template_name': 'Welcome', 'content': 'Hi'}, {'id': 2, 'template_name': 'Gone', 'is_active': false},"
            " 7, {'id': 3, 'template_name': 'Later', 'body': 'See you'}]"));
        QVERIFY(start(u"sms"_s, quoted("{}")));
        QTRY_COMPARE(area->templates().size(), 2);
        QCOMPARE(area->templates().first().message, u"Hi"_s);
        QCOMPARE(area->templates().last().message, u"See you"_s);
        // A change of channel empties the list at once.
        area->setChannel(u"viber"_s);
        QVERIFY(area->templates().isEmpty());
    }

    // ---- Counts -------------------------------------------------------------------------

    void serverCounts_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<Json>("filters");
        QTest::addColumn<QStringList>("query");
        QTest::addColumn<QList<qint64>>("counts");
        // Of three filters two reach the query: the empty 'search' is left out, and the nested
        // 'cf' object becomes one item per key, cf[k]=v.
        QTest::newRow("sms: empty filters left out, custom fields spread")
            << u"sms"_s << quoted("{'status_id': 3, 'search': '', 'cf': {'k': 'v'}}")
            << QStringList{u"status_id=3"_s, u"cf[k]=v"_s} << QList<qint64>{12, 9, 8};
        // The same 12 contacts match, but 6 rather than 9 are reachable, as e-mail is counted by
        // its own figures in the reply. Empty filters give an empty query.
        QTest::newRow("e-mail: its own counts") << u"email"_s << quoted("{}") << QStringList() << QList<qint64>{12, 6, 6};
    }

    void serverCounts()
    {
        QFETCH(QString, channel);
        QFETCH(Json, filters);
        QFETCH(QStringList, query);
        QFETCH(QList<qint64>, counts);
        QVERIFY(start(channel, filters));
        QCOMPARE(test::queryItemsOf(*lastRequest(GET, kApi + u"/contacts/bulk-"_s + channel + u"-preview"_s)), query);
        QCOMPARE(countsOf(*area), counts);
        QCOMPARE(area->maxRecipients(), qint64(500));
        // Both rows can be sent: 8 and 6 unique recipients are above zero and below the maximum of
        // 500.
        QVERIFY(area->canSend());
    }

    void selectedCounts()
    {
        const Json filters = quoted("{'contact_ids': [1, 2, 3, 4]}");
        // By e-mail, "A@x" and "a@x" are both reachable but are one address, as case is ignored;
        // "bad" and the empty one are not reachable. That gives 4 matched, 2 reachable, 1 unique.
        // By phone, "091" occurs twice and the other two contacts have none, which gives 4, 2, 1
        // again.
        QList<Contact> selected{contact(1, "A@x", "091"), contact(2, "a@x", "091"), contact(3, "bad", ""), contact(4, "", "")};
        QVERIFY(start(u"email"_s, filters, u"/contacts"_s, selected));
        QCOMPARE(countsOf(*area), (QList<qint64>{4, 2, 1}));
        area->setChannel(u"sms"_s);
        // No wait is needed after the change of channel: counts made from the contacts at hand are
        // ready when setChannel() returns.
        QCOMPARE(countsOf(*area), (QList<qint64>{4, 2, 1}));
        // A request still on its way would escape the two checks below, so the client has to be
        // idle first.
        QVERIFY(taken->waitForIdle());
        QVERIFY(requests(GET, kApi + u"/contacts/bulk-email-preview"_s).isEmpty());
        QVERIFY(requests(GET, kApi + u"/contacts/bulk-sms-preview"_s).isEmpty());
        // A selected id whose contact did not come is counted by the server.
        selected.removeLast();
        // Now there are four ids but three contacts. Counting the three would leave out contact 4
        // without a word, so the area asks the server with the full list of ids, joined by commas.
        QVERIFY(start(u"email"_s, filters, u"/contacts"_s, selected));
        QCOMPARE(test::queryItemsOf(*lastRequest(GET, kApi + u"/contacts/bulk-email-preview"_s)),
                 QStringList{u"contact_ids=1,2,3,4"_s});
        QCOMPARE(countsOf(*area), (QList<qint64>{12, 6, 6}));
    }

    void sendableCounts_data()
    {
        QTest::addColumn<Json>("data");
        QTest::addColumn<qint64>("max");
        QTest::addColumn<bool>("sendable");
        // The unique count is what the maximum limits. Here and in the next row 600 matched and
        // 550 reachable are both over 500, yet 501 unique is refused and 500 is accepted.
        QTest::newRow("501 over a maximum of 500")
            << quoted("{'total': 600, 'with_mobile': 550, 'unique_mobiles': 501, 'max_recipients': 500}") << qint64(500) << false;
        QTest::newRow("a maximum of 0 stands for 500")
            << quoted("{'total': 600, 'with_mobile': 550, 'unique_mobiles': 500, 'max_recipients': 0}") << qint64(500) << true;
        QTest::newRow("nobody reachable") << quoted("{'total': 4, 'with_mobile': 0, 'unique_mobiles': 0}") << qint64(500) << false;
        // A null Json marks the case where the reply has no 'data' at all; sendableCounts() turns
        // it into a bare success reply.
        QTest::newRow("no data: no counts") << Json() << qint64(500) << false;
    }

    void sendableCounts()
    {
        QFETCH(Json, data);
        QFETCH(qint64, max);
        QFETCH(bool, sendable);
        bulk.preview = data.is_null() ? quoted("{'success': true}") : test::envelope(data);
        QVERIFY(start(u"viber"_s, quoted("{}")));
        // Missing data is not an error, it just leaves nothing to send to. Data of the wrong kind
        // is one, as previewFailures() shows.
        QVERIFY(!area->previewError());
        QCOMPARE(area->maxRecipients(), max);
        QCOMPARE(area->canSend(), sendable);
    }

    void previewFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<Json>("reply");
        QTest::addColumn<QString>("error");
        QTest::newRow("server refusal") << 500 << test::failure("Counting is down") << u"Counting is down"_s;
        // The request itself succeeds here, so there is no message from the server and the area
        // shows its own text.
        QTest::newRow("data that is no object") << 200 << test::envelope(quoted("[1]")) << c2("c2.previewError");
    }

    void previewFailures()
    {
        QFETCH(int, status);
        QFETCH(Json, reply);
        QFETCH(QString, error);
        QVERIFY(start(u"sms"_s, quoted("{}")));
        // The first channel must be sendable, so that the refusal at the end is known to come from
        // the failed counts of the second.
        QVERIFY(area->canSend());
        bulk.preview = reply;
        bulk.previewStatus = status;
        area->setChannel(u"viber"_s);
        QTRY_VERIFY(!area->previewLoading());
        QCOMPARE(area->previewError().value_or(QString()), error);
        // The send waits for counts that hold.
        QVERIFY(!area->canSend());
    }

    void latestChannelCounts()
    {
        QVERIFY(start(u"sms"_s, quoted("{}")));
        // The starting point: the SMS counts are in, so the zeros checked after the next change
        // are a real reset.
        QCOMPARE(area->counts().unique, qint64(8));
        // What the views are shown, at every change.
        struct Seen {
            QString channel;
            bool loading;
            QList<qint64> counts;
        };
        QList<Seen> seen;
        connect(area.get(), &BulkMessageArea::changed, this,
                [this, &seen] { seen.append({area->channel(), area->previewLoading(), countsOf(*area)}); });
        // The counts of the old channel are gone while the new ones load.
        const QString emailPreview = kApi + u"/contacts/bulk-email-preview"_s;
        // Holds the e-mail counts at the server, which keeps the area loading for as long as the
        // checks below need.
        bulk.previewHeld = true;
        area->setChannel(u"email"_s);
        QVERIFY(area->previewLoading());
        QCOMPARE(countsOf(*area), (QList<qint64>{0, 0, 0}));
        QVERIFY(!area->canSend());
        // The e-mail request must have reached the server before the channel changes again;
        // otherwise there would be no late reply to drop.
        QVERIFY(server->waitForHeld(1));
        // A late reply of an earlier channel is dropped.
        bulk.previewHeld = false;
        // New SMS figures, different from the first 12, 9, 8, so that the final check can tell a
        // fresh load from counts kept from the start.
        bulk.preview = test::envelope(quoted("{'total': 3, 'with_mobile': 2, 'unique_mobiles': 2}"));
        area->setChannel(u"sms"_s);
        QVERIFY(server->release(GET, emailPreview));
        // Waits until the client has taken the late e-mail reply. Without this the test could end
        // before that reply had a chance to do harm.
        QVERIFY(taken->waitFor(GET, emailPreview, 1));
        QTRY_VERIFY(!area->previewLoading());
        QVERIFY(taken->waitForIdle());
        QCOMPARE(countsOf(*area), (QList<qint64>{3, 2, 2}));
        QCOMPARE(area->channel(), u"sms"_s);
        QVERIFY(!seen.isEmpty());
        for (const Seen &s : std::as_const(seen)) {
            QVERIFY2(s.counts != (QList<qint64>{12, 6, 6}), "the e-mail counts were shown");
            // While loading, a view may be shown zeros. Once loading is over, the new SMS counts
            // are the one set it may see, so neither the first SMS counts nor the e-mail ones may
            // come back even for a moment.
            QVERIFY2(s.loading || s.counts == (QList<qint64>{3, 2, 2}), qPrintable(s.channel));
        }
    }

    // ---- Sending --------------------------------------------------------------------------

    void sendOutcome_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<Json>("reply");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QList<qint64>>("figures");
        QTest::addColumn<QStringList>("failures");
        // Of three failures two become rows: 4 is no object and is dropped, while the empty object
        // is kept with empty fields and reads "||".
        QTest::newRow("counts and failures")
            << 200
            << test::envelope(quoted("{'queued': 0, 'failed': 2, 'total': 2,"
                                     " 'failures': [{'mobile': '+37491', 'name': 'Ani', 'error': 'Blocked'}, 4, {}]}"))
            << QString() << QList<qint64>{0, 2, 2} << QStringList{u"+37491|Ani|Blocked"_s, u"||"_s};
        QTest::newRow("a reply without data is read itself") << 200 << quoted("{'success': true, 'sent': 4, 'failed': 0, 'total': 4}") << QString()
                                                             << QList<qint64>{4, 0, 4} << QStringList();
        // A 200 reply is not enough: with a list where an object belongs, the send counts as
        // failed, with the general error text and zero figures.
        QTest::newRow("data that is no object") << 200 << test::envelope(quoted("[1]")) << i18n::tr("common.error")
                                                << QList<qint64>{0, 0, 0} << QStringList();
        QTest::newRow("refused") << 402 << test::failure("Quota exceeded") << u"Quota exceeded"_s << QList<qint64>{0, 0, 0}
                                 << QStringList();
    }

    void sendOutcome()
    {
        QFETCH(int, status);
        QFETCH(Json, reply);
        QFETCH(QString, error);
        QFETCH(QList<qint64>, figures);
        QFETCH(QStringList, failures);
        bulk.sendReply = reply;
        bulk.sendStatus = status;
        QVERIFY(start(u"sms"_s, quoted("{}")));
        BulkComposition composition;
        composition.body.message = u"Hi"_s;
        QVERIFY(!area->refusal(composition));
        int told = 0;
        connect(area.get(), &BulkMessageArea::outcomeChanged, this, [&told] { ++told; });
        // The awaited call ends well even in the row refused with 402. A refusal by the server is
        // reported through outcome().sendError, not through the result of the call.
        QVERIFY(test::await(area->send(composition)).ok());
        // Views are told once per send, with error, figures and failures already in place.
        QCOMPARE(told, 1);
        const BulkOutcome &outcome = area->outcome();
        QCOMPARE(outcome.sendError.value_or(QString()), error);
        QCOMPARE((QList<qint64>{outcome.result.sent, outcome.result.failed, outcome.result.total}), figures);
        QStringList rows;
        for (const BulkFailure &f : outcome.failures)
            rows.append(f.address + u'|' + f.name + u'|' + f.error);
        QCOMPARE(rows, failures);
        // These replies carry no job_id, so there is nothing to follow.
        QVERIFY(!area->isFollowingJob());
    }

    // ---- The e-mail job -------------------------------------------------------------------

    void jobToItsEnd_data()
    {
        QTest::addColumn<QList<Json>>("replies");
        QTest::addColumn<int>("polls");
        QTest::addColumn<int>("loads");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QList<qint64>>("figures");
        const auto job = [](const char *text) { return test::envelope(quoted(text)); };
        // The last reply has no total, so the 3 known from before must stand. 'partial' ends the
        // job just as 'completed' does, and its one failed recipient is the reason for the single
        // load.
        QTest::newRow("pending, processing, partial with failures")
            << QList<Json>{job("{'status': 'pending', 'sent_count': 0, 'failed_count': 0}"),
                           job("{'status': 'processing', 'sent_count': 1, 'failed_count': 0, 'total_recipients': 3}"),
                           job("{'status': 'partial', 'sent_count': 2, 'failed_count': 1, 'error_message': 'SMTP 550'}")}
            << 3 << 1 << u"partial"_s << QList<qint64>{2, 1, 3};
        // The total of 3 comes from the send's reply, as the job's reply has none.
        QTest::newRow("completed without failures: no recipients asked for")
            << QList<Json>{job("{'status': 'completed', 'sent_count': 3, 'failed_count': 0}")} << 1 << 0 << u"completed"_s
            << QList<qint64>{3, 0, 3};
    }

    void jobToItsEnd()
    {
        QFETCH(QList<Json>, replies);
        QFETCH(int, polls);
        QFETCH(int, loads);
        QFETCH(QString, status);
        QFETCH(QList<qint64>, figures);
        bulk.jobReplies = replies;
        // The 5 is no object and is skipped, leaving one failure. Its name is made of first and
        // last name, and its error stays empty because the recipient has none.
        bulk.failedRecipients = test::envelope(quoted(
            "[{'recipient_email': 'x@y.am', 'recipient_first_name': 'Ani', 'recipient_last_name': 'Sargsyan'}, 5]"));
        QVERIFY(sendEmailJob());
        QCOMPARE(area->outcome().jobId, std::optional<qint64>(12));
        // No poll has been answered yet: the status is the area's own start value, and the id and
        // total come from the send's reply.
        QCOMPARE(area->outcome().jobStatus, u"pending"_s);
        QCOMPARE(area->outcome().jobTotal, qint64(3));
        QTimer *poll = pollTimer();
        QTRY_VERIFY(!poll->isActive());
        // The recipients are asked for after the poll has stopped, so the count may still be 0 at
        // this point.
        QTRY_COMPARE(failureLoads(), loads);
        // Ten ticks of the sped-up poll: none comes after the end.
        test::waitOut(10 * kFastPoll);
        QCOMPARE(jobPolls(), polls);
        const BulkOutcome &outcome = area->outcome();
        QCOMPARE(outcome.jobStatus, status);
        QCOMPARE((QList<qint64>{outcome.jobSent, outcome.jobFailed, outcome.jobTotal}), figures);
        if (loads) {
            QCOMPARE(test::queryItemsOf(*lastRequest(GET, kJobRecipientsPath)), (QStringList{u"status=failed"_s, u"limit=100"_s}));
            // The server has recorded the request before the area has read the reply, hence
            // another wait for the rows.
            QTRY_COMPARE(area->outcome().failures.size(), 1);
            const BulkFailure &failure = area->outcome().failures.first();
            QCOMPARE((QStringList{failure.address, failure.name, failure.error}), (QStringList{u"x@y.am"_s, u"Ani Sargsyan"_s, QString()}));
            QCOMPARE(outcome.jobError, u"SMTP 550"_s);
        }
    }

    void jobWatchedTooLong()
    {
        // A job that stays 'processing' would be polled without end, so the area has to give up by
        // itself. The one failed recipient matters for the load checked at the end.
        bulk.jobReplies = {test::envelope(quoted("{'status': 'processing', 'sent_count': 1, 'failed_count': 1}"))};
        // The test ticks the poll itself, each tick once the one before has had its reply.
        constexpr int kAnHour = 3600 * 1000;
        // With an interval of an hour the timer does not fire during the test, and the ticks sent
        // by hand are the only ones.
        QVERIFY(sendEmailJob(kAnHour));
        QTimer *poll = pollTimer();
        QVERIFY(poll && poll->interval() == kAnHour);
        for (int polled = 0; poll->isActive(); ++polled) {
            // `polled` starts at 0, so this allows one tick more than kMaxPolls: the extra one may
            // be the tick at which the area stops without sending.
            QVERIFY2(polled <= BulkMessageArea::kMaxPolls, "the poll goes on past its last tick");
            QVERIFY(tick(poll));
            if (poll->isActive())
                QVERIFY(taken->waitFor(GET, kJobPath, polled + 1));
        }
        const int polls = jobPolls();
        // At the real interval of 2 seconds, 150 polls make 300 seconds, so a job is watched for
        // about five minutes.
        QCOMPARE(polls, 150);
        // The area sets this status itself; the server's last word was 'processing'.
        QCOMPARE(area->outcome().jobStatus, u"timeout"_s);
        // Giving up still loads the failed recipients, as the last reply had counted one.
        QTRY_COMPARE(failureLoads(), 1);
        // Stopped, with no request out: nothing more comes.
        QCOMPARE(taken->sent(GET, kJobPath), polls);
        QCOMPARE(jobPolls(), polls);
    }

    void pollWaitsForItsRequest()
    {
        bulk.jobHeld = true;
        QVERIFY(sendEmailJob());
        QTimer *poll = pollTimer();
        QVERIFY(poll && poll->interval() == kFastPollMs);
        // Ticks while a request is out send none; a request goes once the one before has come back.
        QVERIFY(server->waitForHeld(1));
        for (int i = 0; i < 3; ++i)
            QVERIFY(tick(poll));
        // The three ticks by hand, and any from the fast timer, found the first request still out
        // and added none.
        QCOMPARE(taken->sent(GET, kJobPath), 1);
        QVERIFY(server->release(GET, kJobPath));
        QVERIFY(taken->waitFor(GET, kJobPath, 1));
        // The second request comes from the timer's own next tick, which shows that a tick skipped
        // earlier does not stop the polling.
        QVERIFY(server->waitForHeld(1));
        for (int i = 0; i < 3; ++i)
            QVERIFY(tick(poll));
        QCOMPARE(taken->sent(GET, kJobPath), 2);
        QVERIFY2(jobPolls() <= 4, qPrintable(QString::number(jobPolls())));
        QVERIFY(jobPolls() >= 2);
    }
};

KELO_TEST_MAIN(TestBulkMessageArea)
#include "test_bulk_message_area.moc"
