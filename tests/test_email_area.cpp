// The e-mail area objects without a window: the inbox's start, its live
// events and their pause, the latest reply winning for the threads, the
// counters and the mailboxes, what failures keep; one thread's load, what a
// quick answer answers, its changes and their refusals; the mailboxes page's
// list and a refused delete; and the rules' descriptions.
#include "await.h"
#include "email_fixtures.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "areas/email/email_accounts_area.h"
#include "areas/email/email_area.h"
#include "areas/email/email_rules_area.h"
#include "areas/email/email_thread_area.h"
#include "i18n/i18n.h"
#include "services/realtime.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <memory>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::email;

namespace {

// Keeps the order of the list, so a comparison with an expected list checks the sequence of the
// threads as well as which ones are there.
QStringList threadIds(const QList<EmailThread> &threads)
{
    QStringList ids;
    for (const EmailThread &thread : threads)
        ids << thread.threadId;
    return ids;
}

QList<qint64> messageIds(const QList<EmailMessage> &messages)
{
    QList<qint64> ids;
    for (const EmailMessage &message : messages)
        ids << message.id;
    return ids;
}

// The id doubles as the subject and nothing else is sent, so a test tells from the id alone which
// reply a shown row came from.
Json threadRow(const char *id) { return Json{{"thread_id", id}, {"subject", id}}; }

} // namespace

// Qt Test runs init() before and cleanup() after each test function, and again for each data row,
// so every case has its own client and sign-in. Tests of the inbox give the server its routes
// first and then call start(); tests of one thread, the mailboxes page or the rules build their
// area as a local and leave inbox_ empty. Absence is checked in two ways: by waiting past the live
// pause, or by waiting until the traffic is idle, before requests are counted.
class TestEmailArea : public QObject, test::ScreenFixture
{
    Q_OBJECT

    std::unique_ptr<EmailArea> inbox_;

    // A started inbox whose first loads are in and whose stream is open.
    void start(EmailTimings timings = {})
    {
        // The unique_ptr owns the inbox, which lives past the end of the test function until
        // cleanup() resets it.
        inbox_ = std::make_unique<EmailArea>(nullptr, timings);
        inbox_->start();
        QTRY_VERIFY(!inbox_->isLoading());
        // The mailboxes, the counters and the stream each get a wait of their own, so that a test
        // can count further requests from one and has an open stream to send events on.
        QVERIFY(taken->waitFor(GET, kAccounts, 1));
        QVERIFY(taken->waitFor(GET, kStats, 1));
        QVERIFY(server->waitForStreams(1));
    }

    // Requests with a query count too: the three thread loads in onlyTheNewestThreadLoadApplies
    // include the two searches.
    int count(const QString &path) const { return int(requests(GET, path).size()); }

    // The connection is found among the inbox's child objects, so it has to stay parented
    // somewhere below the inbox; findChild gives null when there is none, which is why this is
    // used only after start().
    SseConnection *stream() const { return inbox_->findChild<SseConnection *>(); }

private Q_SLOTS:
    void init()
    {
        startClient();
        // The sign-in holds the one permission email.view, and the tests of replies, reprocessing
        // and deletes run under it as well. When a check in init() fails, Qt Test skips the test
        // function.
        QVERIFY(signIn(u"staff"_s, {u"email.view"_s}));
    }

    void cleanup()
    {
        // The inbox goes before the client does, because its stream and loads run on that client.
        // In tests that never called start() the pointer is empty and the reset does nothing.
        inbox_.reset();
        endClient();
    }

    // ---- The inbox ---------------------------------------------------------------------------

    void startAsksForTheListsAndOpensTheStream()
    {
        inboxRoutes(*server);
        start();
        QCOMPARE(count(kThreads), 1);
        QCOMPARE(count(kAccounts), 1);
        QCOMPARE(count(kStats), 1);
        // An inbox without a search or a chosen mailbox leaves both parameters out of the query
        // altogether, instead of sending them empty.
        QVERIFY(!lastRequest(GET, kThreads)->hasQuery(u"search"_s));
        QVERIFY(!lastRequest(GET, kThreads)->hasQuery(u"account_id"_s));
        QCOMPARE(server->streams().first()->request().header(u"accept"_s), u"text/event-stream"_s);
        QCOMPARE(threadIds(inbox_->threads()), (QStringList{u"<t1@hotel.am>"_s, u"<t2@shop.am>"_s}));
        // Waited for, because the request having been made does not yet mean that its reply has
        // been read into stats().
        QTRY_VERIFY(inbox_->stats().has_value());
        QCOMPARE(inbox_->stats()->unread, 3);
        QCOMPARE(inbox_->stats()->total, 12);
        QCOMPARE(inbox_->accounts().size(), 2);
        // Only the mailbox that is active and has an outgoing server sends.
        QCOMPARE(inbox_->senders().size(), 1);
        QCOMPARE(inbox_->senders().first().id, qint64(1));
    }

    void liveEventsReloadListAndCountersOncePaused()
    {
        inboxRoutes(*server);
        start();
        // Taken from the same defaults that start() uses when it is given no timings, so the waits
        // below follow the pause the inbox really has.
        const std::chrono::milliseconds pause = EmailTimings().live;
        // Sending an event on the server does not mean the client has it. The spy on the inbox's
        // own connection tells when it has arrived, and the timing below starts from there.
        QSignalSpy received(stream(), &SseConnection::eventReceived);
        test::EventStream *events = server->streams().first();
        events->sendEvent(u"new_message"_s, "{}");
        QTRY_COMPARE(received.size(), 1);
        QElapsedTimer sinceFirst;
        // Started once the first event is known to have arrived, so a full pause on this clock is
        // at least a full pause after the inbox heard of it.
        sinceFirst.start();
        // The second event comes half a pause after the first.
        test::waitOut(pause / 2);
        events->sendEvent(u"email_processed"_s, "{}");
        QElapsedTimer sinceLast;
        // Started before the second event is known to have arrived, so the time measured can only
        // be longer than the inbox's own wait and the lower bound below cannot fail through a slow
        // delivery.
        sinceLast.start();
        QTRY_COMPARE(received.size(), 2);
        // A pause after the first event nothing has come: the second one restarted the wait.
        test::waitPast(pause - std::chrono::milliseconds(sinceFirst.elapsed()));
        // With a pause of P, the first event comes at 0 and the second at P/2. This check falls
        // just after P, when a wait that was not restarted would already have sent its reload; the
        // restarted one ends at about 3P/2.
        QCOMPARE(count(kThreads), 1);
        QTRY_COMPARE(count(kThreads), 2);
        // The bound is written out in milliseconds and does not follow the pause above, so a
        // shorter default pause has to be carried over here too.
        QVERIFY2(sinceLast.elapsed() >= 560, qPrintable(QString::number(sinceLast.elapsed())));
        QTRY_COMPARE(count(kStats), 2);
        // One reload for both: another pause brings none.
        test::waitPast(pause);
        QCOMPARE(count(kThreads), 2);
        QCOMPARE(count(kStats), 2);
        // Live events leave the mailboxes alone: the one request is still that of the start.
        QCOMPARE(count(kAccounts), 1);
    }

    void otherLiveEventsChangeNothing()
    {
        inboxRoutes(*server);
        // The live pause is set short because the test has to sit through the whole of it to show
        // that nothing comes.
        const EmailTimings timings{.search = std::chrono::milliseconds(400), .live = std::chrono::milliseconds(100)};
        start(timings);
        QSignalSpy received(stream(), &SseConnection::eventReceived);
        server->streams().first()->sendEvent(u"message"_s, "{}");
        // An event without a name is of type "message" by the rules of server-sent events, so this
        // is the unnamed form of the event above.
        server->streams().first()->sendEvent(QString(), "{}");
        // Both events have to be at the client before the wait begins; otherwise the missing
        // reload might only mean that they had not arrived yet.
        QTRY_COMPARE(received.size(), 2);
        // A pause after them no reload has come.
        test::waitPast(timings.live);
        QCOMPARE(count(kThreads), 1);
        QCOMPARE(count(kStats), 1);
    }

    // The search for "x" answers late; the one for "xy" asked for meanwhile has the say.
    void onlyTheNewestThreadLoadApplies()
    {
        // The reply depends on the search asked for, not on the order of the requests: no search
        // gives "first", "x" gives "stale" and is held back, and whatever else gives "newest".
        server->respond(GET, kThreads, [](const test::RecordedRequest &r) {
            const QString search = r.queryValue(u"search"_s);
            const char *id = search.isEmpty() ? "first" : search == u"x" ? "stale" : "newest";
            const test::ScriptedReply reply = test::ScriptedReply::json(test::envelope(test::arrayOf({threadRow(id)})));
            return search == u"x" ? reply.held() : reply;
        });
        server->onJson(GET, kAccounts, test::envelope(Json::array()));
        server->onJson(GET, kStats, test::envelope(Json::object()));
        server->onStream(GET, kStream);
        start();
        // What the views are shown, at every change.
        QList<QStringList> seen;
        // Connected after start(), so the list holds only what the two searches bring about and
        // not the first load.
        connect(inbox_.get(), &EmailArea::changed, this, [this, &seen] { seen.append(threadIds(inbox_->threads())); });
        inbox_->setSearch(u"x"_s);
        // The search for "x" has to be waiting at the server before "xy" is set; without that
        // there would be no older reply to come in late.
        QVERIFY(server->waitForHeld(1));
        inbox_->setSearch(u"xy"_s);
        QVERIFY(server->release(GET, kThreads));
        QVERIFY(taken->waitFor(GET, kThreads, 2));
        // The reply for "x" is in and has been dropped. Setting "xy" was enough to supersede it:
        // up to here nothing has waited for the newer request to reach the server.
        QCOMPARE(threadIds(inbox_->threads()), QStringList{u"first"_s});
        QVERIFY(taken->waitFor(GET, kThreads, 3));
        QTRY_VERIFY(!inbox_->isLoading());
        QCOMPARE(lastRequest(GET, kThreads)->queryValue(u"search"_s), u"xy"_s);
        QCOMPARE(threadIds(inbox_->threads()), QStringList{u"newest"_s});
        for (const QStringList &ids : std::as_const(seen))
            QVERIFY2(!ids.contains(u"stale"_s), "a superseded reply was shown");
        QCOMPARE(count(kThreads), 3);
        // The counters go with a refresh, not with a search.
        QCOMPARE(count(kStats), 1);
    }

    void onlyTheLatestCountersApply()
    {
        // The replies are numbered from 1 and the second is held back. The start gets total 1, and
        // the two loads below get 2, which is late, and 3.
        server->respond(GET, kStats, numberedReplies(2, [](int number) { return Json{{"total", number}}; }));
        server->onJson(GET, kThreads, test::envelope(Json::array()));
        server->onJson(GET, kAccounts, test::envelope(Json::array()));
        server->onStream(GET, kStream);
        start();
        QTRY_COMPARE(inbox_->stats()->total, 1);
        // The counters the views are shown, at every change.
        QList<qint64> shown;
        connect(inbox_.get(), &EmailArea::statsChanged, this, [this, &shown] { shown.append(inbox_->stats()->total); });
        inbox_->loadStats();
        inbox_->loadStats();
        QVERIFY(server->waitForHeld(1));
        QVERIFY(server->release(GET, kStats));
        QVERIFY(taken->waitFor(GET, kStats, 3));
        QTRY_COMPARE(inbox_->stats()->total, 3);
        // The second reply was superseded while it ran: it was never shown.
        QCOMPARE(shown, QList<qint64>{3});
    }

    void onlyTheLatestMailboxesApply()
    {
        // The same order as for the counters: reply 1 goes to the start, reply 2 is held, reply 3
        // is the one that counts. Here the number is the id of the only row.
        server->respond(GET, kAccounts, numberedReplies(2, rowNumbered));
        server->onJson(GET, kThreads, test::envelope(Json::array()));
        server->onJson(GET, kStats, test::envelope(Json::object()));
        server->onStream(GET, kStream);
        start();
        QList<qint64> shown;
        connect(inbox_.get(), &EmailArea::accountsChanged, this, [this, &shown] { shown.append(inbox_->accounts().first().id); });
        inbox_->loadAccounts();
        inbox_->loadAccounts();
        QVERIFY(server->waitForHeld(1));
        QVERIFY(server->release(GET, kAccounts));
        QVERIFY(taken->waitFor(GET, kAccounts, 3));
        QTRY_COMPARE(shown, QList<qint64>{3});
        QCOMPARE(inbox_->accounts().first().id, qint64(3));
    }

    // A refused thread load keeps the threads beside its text; the counters and
    // mailboxes keep theirs without a word; the next load clears the failure.
    void failuresKeepWhatWasShown()
    {
        inboxRoutes(*server);
        start();
        // The counters have to be there before the routes change, or there would be nothing to
        // show that a failure keeps them.
        QTRY_VERIFY(inbox_->stats().has_value());
        // The good routes go, and the three below answer with a refusal instead.
        server->clearRoutes();
        server->onJson(GET, kThreads, test::failure("Mail server is down"), 503);
        server->onJson(GET, kStats, test::failure("Mail server is down"), 503);
        server->onJson(GET, kAccounts, test::failure("Mail server is down"), 503);
        inbox_->refreshAll();
        inbox_->loadAccounts();
        QVERIFY(taken->waitFor(GET, kThreads, 2));
        QVERIFY(taken->waitFor(GET, kStats, 2));
        QVERIFY(taken->waitFor(GET, kAccounts, 2));
        QTRY_VERIFY(!inbox_->isLoading());
        // The text is the one in the body of the refusal, not one made from the status 503.
        QCOMPARE(inbox_->error(), std::optional<QString>(u"Mail server is down"_s));
        QCOMPARE(inbox_->threads().size(), 2);
        QCOMPARE(inbox_->stats()->unread, 3);
        QCOMPARE(inbox_->accounts().size(), 2);
        server->onJson(GET, kThreads, test::envelope(test::arrayOf({threadRow("again")})));
        inbox_->loadThreads();
        QVERIFY(taken->waitFor(GET, kThreads, 3));
        QTRY_VERIFY(!inbox_->isLoading());
        // The success both clears the error and replaces the two kept threads with the single new
        // one.
        QVERIFY(!inbox_->error());
        QCOMPARE(threadIds(inbox_->threads()), QStringList{u"again"_s});
    }

    void countersShowOnlyWhenSent_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<qint64>("unread");   // -1: no counters
        // A count sent as a text is read as a number: "4" becomes 4.
        QTest::newRow("counters") << QByteArray(R"({"success": true, "data": {"unread": "4"}})") << qint64(4);
        QTest::newRow("an empty object") << QByteArray(R"({"success": true, "data": {}})") << qint64(-1);
        QTest::newRow("no data") << QByteArray(R"({"success": true})") << qint64(-1);
        QTest::newRow("a list") << QByteArray(R"({"success": true, "data": [1]})") << qint64(-1);
    }
    void countersShowOnlyWhenSent()
    {
        QFETCH(QByteArray, reply);
        QFETCH(qint64, unread);
        inboxRoutes(*server);
        start();
        // Counters from the start are in place first, so the rows expecting -1 show that a
        // successful reply without counters removes the old ones. A refused load keeps them, as
        // failuresKeepWhatWasShown checks.
        QTRY_VERIFY(inbox_->stats().has_value());
        server->onJson(GET, kStats, test::j(reply));
        inbox_->loadStats();
        QVERIFY(taken->waitFor(GET, kStats, 2));
        QCOMPARE(inbox_->stats() ? inbox_->stats()->unread : -1, unread);
    }

    // ---- One thread --------------------------------------------------------------------------

    void threadLoadAsksTheEncodedPath()
    {
        server->onJson(GET, kThreadPath, test::envelope(test::j(kMessages)));
        EmailThreadArea thread(threadOf());
        QSignalSpy loaded(&thread, &EmailThreadArea::messagesLoaded);
        const test::Outcome<void> outcome = test::await(thread.load());
        QVERIFY2(outcome.ok(), qPrintable(outcome.failure()));
        QCOMPARE(lastRequest(GET, kThreadPath)->rawPath, u"/api/v1/email/thread/%3Ca%2Fb%40x.am%3E"_s);
        QCOMPARE(messageIds(thread.messages()), (QList<qint64>{11, 12}));
        // Message 12 comes later but is not inbound, so the answer goes to 11.
        QCOMPARE(thread.lastInbound()->id, qint64(11));
        QCOMPARE(loaded.size(), 1);
        QVERIFY(!thread.error());
    }

    void inlineReplyAnswers_data()
    {
        QTest::addColumn<QByteArray>("messages");
        QTest::addColumn<QString>("to");        // empty: nothing to answer
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("inReplyTo"); // empty: none
        QTest::newRow("last inbound, whatever follows") << kMessages << u"ann@x.am"_s << u"Re: Offer"_s << u"<m1@x.am>"_s;
        QTest::newRow("all outbound: first recipient")
            << QByteArray(R"([{"direction": "outbound", "from_address": "s@x.am", "to_addresses": ["b@y.am", "c@y.am"], "subject": "RE: Price"}])")
            << u"b@y.am"_s << u"RE: Price"_s << QString();
        // The subject is trimmed first and then searched for the prefix without regard to case,
        // and no space is needed after the colon: "  re:x " becomes "re:x" and gets no second
        // "Re:".
        QTest::newRow("all outbound, no recipients: the sender")
            << QByteArray(R"([{"direction": "outbound", "from_address": "s@x.am", "subject": "  re:x "}])")
            << u"s@x.am"_s << u"re:x"_s << QString();
        // A blank subject leaves the bare prefix with no space behind it, and an empty message id
        // counts as none.
        QTest::newRow("empty subject") << QByteArray(R"([{"from_address": "a@x.am", "subject": "  ", "message_id": ""}])")
                                       << u"a@x.am"_s << u"Re:"_s << QString();
        QTest::newRow("subject trimmed after the prefix")
            << QByteArray(R"([{"from_address": "a@x.am", "subject": " Hello ", "message_id": "<q>"}])")
            << u"a@x.am"_s << u"Re: Hello"_s << u"<q>"_s;
        // An address of blanks only is no address, so there is no reply at all, not one with an
        // empty recipient.
        QTest::newRow("blank recipient") << QByteArray(R"([{"from_address": "  "}])") << QString() << QString() << QString();
        QTest::newRow("no messages") << QByteArray("[]") << QString() << QString() << QString();
    }
    void inlineReplyAnswers()
    {
        QFETCH(QByteArray, messages);
        QFETCH(QString, to);
        QFETCH(QString, subject);
        QFETCH(QString, inReplyTo);
        const std::optional<email_thread::InlineReply> reply = email_thread::inlineReply(messagesOf(messages));
        // An empty recipient in the row stands for no reply, and the remaining columns are then
        // not looked at.
        QCOMPARE(reply.has_value(), !to.isEmpty());
        if (!reply)
            return;
        QCOMPARE(reply->to, to);
        QCOMPARE(reply->subject, subject);
        QCOMPARE(reply->inReplyTo.value_or(QString()), inReplyTo);
    }

    // A message without a direction counts as inbound; the AI reads the last of them.
    void reprocessAiAsksForTheLastInboundAndReloads()
    {
        // Message 11 carries no direction and stands between an inbound and an outbound one. If it
        // were not taken as inbound, the request would go to message 10, for which there is no
        // route.
        server->onJson(GET, kThreadPath, test::envelope(test::j(R"([{"id": 10, "direction": "inbound", "from_address": "a@x.am"},
            {"id": 11, "from_address": "a@x.am"}, {"id": 12, "direction": "outbound", "from_address": "s@sevan.am"}])")));
        const QString reprocess = u"/api/v1/email/message/11/reprocess-ai"_s;
        server->onJson(POST, reprocess, test::envelope(nullptr));
        EmailThreadArea thread(threadOf());
        QVERIFY(test::await(thread.load()).ok());
        const test::Outcome<std::optional<QString>> refusal = test::await(thread.reprocessAi());
        // There are two layers here: ok() says that the task ended properly, and the empty
        // optional inside says that the server refused nothing.
        QVERIFY(refusal.ok() && !*refusal.value);
        QCOMPARE(test::dumped(lastBody(POST, reprocess)), u"{}"_s);
        // A change that went through loads the thread again, which is the second request for its
        // path.
        QVERIFY(taken->waitFor(GET, kThreadPath, 2));
        QCOMPARE(requests(GET, kThreadPath).size(), 2);
    }

    void refusedChangesGiveTheirText_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::newRow("reply") << u"reply"_s << POST << kSend;
        QTest::newRow("link") << u"link"_s << POST << kThreadPath + u"/link-contact"_s;
        QTest::newRow("AI") << u"ai"_s << POST << u"/api/v1/email/message/11/reprocess-ai"_s;
        QTest::newRow("attachment") << u"attachment"_s << GET << u"/api/v1/email/message/11/attachment/0"_s;
    }
    void refusedChangesGiveTheirText()
    {
        QFETCH(QString, change);
        QFETCH(QString, method);
        QFETCH(QString, path);
        server->onJson(GET, kThreadPath, test::envelope(test::j(kMessages)));
        server->onJson(method, path, test::failure("Mailbox is locked"), 423);
        EmailThreadArea thread(threadOf());
        QVERIFY(test::await(thread.load()).ok());
        // Set up after the first load, so that a count of zero below means no load followed the
        // refusal.
        QSignalSpy loaded(&thread, &EmailThreadArea::messagesLoaded);
        std::optional<QString> refusal;
        if (change == u"attachment") {
            // The attachment hands back a fetched file with the refusal in its failure field,
            // while the other changes hand back the refusal itself; hence the separate branch.
            const test::Outcome<Fetched<RawDownload>> file = test::await(thread.attachment(11, 0));
            QVERIFY(file.ok());
            refusal = file.value->failure;
        } else {
            QCoro::Task<std::optional<QString>> task = change == u"reply" ? thread.sendReply(u"Thanks"_s)
                                                       : change == u"link" ? thread.linkContact(5)
                                                                           : thread.reprocessAi();
            const test::Outcome<std::optional<QString>> outcome = test::await(std::move(task));
            QVERIFY(outcome.ok());
            refusal = *outcome.value;
        }
        QCOMPARE(refusal, std::optional<QString>(u"Mailbox is locked"_s));
        QCOMPARE(requests(method, path).size(), 1);
        // A refused change reloads nothing.
        QVERIFY(taken->waitForIdle());
        QCOMPARE(requests(GET, kThreadPath).size(), 1);
        QCOMPARE(loaded.size(), 0);
    }

    void aReplyToNobodyIsNotSent()
    {
        // The one message has neither a sender nor recipients, so inlineReply finds nobody to
        // write to.
        server->onJson(GET, kThreadPath, test::envelope(test::j(R"([{"direction": "outbound"}])")));
        EmailThreadArea thread(threadOf());
        QVERIFY(test::await(thread.load()).ok());
        // The refusal is the area's own translated text, given without asking the server; the
        // check below confirms that nothing was posted.
        QCOMPARE(*test::await(thread.sendReply(u"Hi"_s)).value, std::optional<QString>(i18n::tr("email.emptyThread")));
        QCOMPARE(taken->sent(POST, kSend), 0);
    }

    // ---- The mailboxes page ------------------------------------------------------------------

    // One thread's messages, the mailboxes page's list and one mailbox's rules:
    // the first load's reply lands after a second load was asked for.
    void onlyTheLatestLoadApplies_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("path");
        QTest::newRow("thread") << u"thread"_s << kThreadPath;
        QTest::newRow("mailboxes") << u"mailboxes"_s << kAccounts;
        QTest::newRow("rules") << u"rules"_s << kRules;
    }
    void onlyTheLatestLoadApplies()
    {
        QFETCH(QString, list);
        QFETCH(QString, path);
        // Here the first reply is the one held, because these areas load nothing until the first
        // reload().
        server->respond(GET, path, numberedReplies(1, rowNumbered));
        // All three areas are built for every row, but only the one the row names is reloaded; the
        // lambdas below pick it by the same name.
        EmailThreadArea thread(threadOf());
        EmailAccountsArea accounts;
        EmailRulesArea rules(4);
        const auto ids = [&] {
            if (list == u"thread")
                return messageIds(thread.messages());
            QList<qint64> out;
            if (list == u"mailboxes") {
                for (const EmailAccountRecord &row : accounts.rows())
                    out << row.id;
            } else {
                for (const EmailRule &row : rules.rows())
                    out << row.id;
            }
            return out;
        };
        const auto reload = [&] {
            list == u"thread" ? thread.reload() : list == u"mailboxes" ? accounts.reload() : rules.reload();
        };
        const auto loading = [&] {
            return list == u"thread" ? thread.isLoading() : list == u"mailboxes" ? accounts.isLoading() : rules.isLoading();
        };
        // What the views are shown, at every change.
        QList<QList<qint64>> seen;
        const auto record = [&seen, &ids] { seen.append(ids()); };
        connect(&thread, &EmailThreadArea::changed, this, record);
        connect(&accounts, &EmailAccountsArea::changed, this, record);
        connect(&rules, &EmailRulesArea::changed, this, record);
        reload();
        // The first request must be held at the server before the second is asked for, so that row
        // 1 arrives when it is already out of date.
        QVERIFY(server->waitForHeld(1));
        reload();
        QVERIFY(server->release(GET, path));
        QVERIFY(taken->waitFor(GET, path, 2));
        QTRY_VERIFY(!loading());
        QCOMPARE(ids(), QList<qint64>{2});
        // Without this the loop below would pass on an empty list, that is, if no change had been
        // announced at all.
        QVERIFY(!seen.isEmpty());
        for (const QList<qint64> &shown : std::as_const(seen))
            QVERIFY2(!shown.contains(1), "a superseded reply was shown");
        if (list == u"rules")
            QCOMPARE(lastRequest(GET, path)->queryValue(u"account_id"_s), u"4"_s);
    }

    void aRefusedDeleteGivesItsTextAndReloadsNothing_data()
    {
        QTest::addColumn<bool>("rule");
        QTest::newRow("mailbox") << false;
        QTest::newRow("rule") << true;
    }
    void aRefusedDeleteGivesItsTextAndReloadsNothing()
    {
        QFETCH(bool, rule);
        const QString list = rule ? kRules : kAccounts;
        // The list has a working route, so a reload would succeed and be counted below; the
        // expected count is zero because building the areas asks for nothing either.
        server->onJson(GET, list, test::envelope(Json::array()));
        server->onJson(DELETE, list + u"/3"_s, test::failure("Still in use"), 409);
        EmailAccountsArea accounts;
        EmailRulesArea rules(4);
        // Only the chosen call is made, so one row sends one delete, to the mailbox or to the
        // rule.
        const test::Outcome<std::optional<QString>> refusal =
            test::await(rule ? rules.deleteRule(3) : accounts.deleteAccount(3));
        QVERIFY(refusal.ok());
        QCOMPARE(*refusal.value, std::optional<QString>(u"Still in use"_s));
        QVERIFY(taken->waitForIdle());
        QCOMPARE(taken->sent(GET, list), 0);
    }

    // ---- Rules -------------------------------------------------------------------------------

    // What the card shows is the description's text form; an edit sends back only a text.
    void aRuleKeepsOnlyATextDescription_data()
    {
        QTest::addColumn<QByteArray>("rule");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("sent");
        QTest::newRow("a text") << QByteArray(R"({"id": 1, "description": "Prices"})") << u"Prices"_s << u"\"Prices\""_s;
        // An empty text looks the same on the card as no description, but it goes back as "" where
        // a missing one goes back as null.
        QTest::newRow("an empty text") << QByteArray(R"({"id": 1, "description": ""})") << QString() << u"\"\""_s;
        // A number is shown as "5" yet sent back as null: the shown form is never passed off as a
        // text that the server had stored.
        QTest::newRow("a number") << QByteArray(R"({"id": 1, "description": 5})") << u"5"_s << u"null"_s;
        QTest::newRow("none") << QByteArray(R"({"id": 1})") << QString() << u"null"_s;
    }
    void aRuleKeepsOnlyATextDescription()
    {
        QFETCH(QByteArray, rule);
        QFETCH(QString, shown);
        QFETCH(QString, sent);
        const EmailRule read = EmailRule::fromJson(test::j(rule));
        QCOMPARE(read.description, shown);
        const EmailRulesArea rules(4);
        // The stored description goes into the form, not the shown one, since only the stored one
        // still tells a text from anything else. The name and the instructions are trimmed: "
        // Refunds " becomes "Refunds" and "Escalate\n" loses its line break.
        const Json body = rules.ruleBody({u" Refunds "_s, u"Escalate\n"_s, false, read.storedDescription});
        // The whole body is compared as text, so an added key or a different order of keys fails
        // here too. The 4 is the mailbox the area was built for.
        QCOMPARE(test::dumped(body), u"{\"email_account_id\":4,\"description\":"_s + sent
                                         + u",\"name\":\"Refunds\",\"instructions\":\"Escalate\",\"is_active\":false}"_s);
    }
};

// The .moc include that follows is needed because a class with Q_OBJECT is defined in a .cpp file;
// without it the class's meta-object, through which Qt Test finds the test slots, would not be
// built in.
KELO_TEST_MAIN(TestEmailArea)
#include "test_email_area.moc"
