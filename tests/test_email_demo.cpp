// The demo server's e-mail inbox, through its own dispatch: the mailboxes,
// threads from both with unread counts, the kinds of message the client
// shows, counters, downloads, and a sent e-mail joining its thread.
#include "demo_fixture.h"
#include "test_main.h"

#include "models/email.h"
#include "models/readers.h"

#include <QUrl>

using namespace Qt::StringLiterals;
using namespace models;

// Calls go straight to the fixture's api() with a method and a target, and come back as a status
// with a JSON body or bytes. The tests change the demo data, by reading and by sending, so each
// one starts on a fixture of its own.
class TestEmailDemo : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::DemoFixture> demo_;

    DemoReply call(const QString &method, const QString &target, Json body = nullptr)
    {
        return demo_->api(method, target, std::move(body));
    }

    // The status check sits in a void lambda, because a failing QCOMPARE returns without a value
    // and this function must return Json.
    Json dataOf(const QString &target)
    {
        const DemoReply reply = call(u"GET"_s, target);
        [&] { QCOMPARE(reply.status, 200); }();
        return reply.body["data"];
    }

    // An id may hold characters with a meaning in a path, such as '/' or '?'. Encoded, it stays a
    // single segment of the target.
    static QString threadPath(const Json &thread)
    {
        return u"/email/thread/"_s + QString::fromLatin1(QUrl::toPercentEncoding(asString(thread["thread_id"])));
    }

private Q_SLOTS:
    void init() { demo_ = std::make_unique<test::DemoFixture>(); }

    void cleanup() { demo_.reset(); }

    void seededInboxShowsEveryKind()
    {
        const QList<EmailAccount> accounts = parseObjects(dataOf(u"/email-accounts"_s), &EmailAccount::fromJson, NonObjects::Fail);
        QCOMPARE(accounts.size(), 4);
        QVERIFY(accounts.at(0).canSend());
        QVERIFY(!accounts.at(1).isActive);
        QVERIFY(!accounts.at(1).canSend());

        const Json threads = dataOf(u"/email/threads"_s);
        // The unread counts come from the list fetched above, before the loop opened a thread, so
        // opening them does not disturb what is collected here.
        QSet<qint64> unreadIn;
        bool html = false, summary = false, attachment = false, outbound = false;
        for (const Json &t : threads) {
            const EmailThread thread = EmailThread::fromJson(t);
            if (thread.unreadCount > 0)
                unreadIn.insert(thread.emailAccountId);
            for (const Json &m : dataOf(threadPath(t))) {
                const EmailMessage message = EmailMessage::fromJson(m);
                // Counts a message that has HTML but no plain text, and whose displayed body is
                // free of '<'. Like the other flags it is gathered with |=, so one such message
                // anywhere is enough.
                html |= !message.bodyText && message.bodyHtml && !message.displayBody().contains(u'<');
                summary |= isSet(message.aiSummary);
                outbound |= message.direction == u"outbound";
                // The first attachment found is downloaded and the rest are passed over; index 0
                // is valid because the list is not empty.
                if (!message.attachments.isEmpty() && !attachment) {
                    const DemoReply file = call(u"GET"_s, u"/email/message/%1/attachment/0"_s.arg(message.id));
                    QCOMPARE(file.status, 200);
                    QVERIFY(!file.bytes.isEmpty());
                    attachment = true;
                }
            }
        }
        // Exactly these two mailboxes hold unread mail, 2 among them although
        // sentMailJoinsItsThread shows it cannot send.
        QCOMPARE(unreadIn, (QSet<qint64>{1, 2}));
        QVERIFY(html && summary && attachment && outbound);
        const Json stats = dataOf(u"/email/stats"_s);
        QCOMPARE(asInt(stats["total"]), asInt(stats["inbound"]) + asInt(stats["outbound"]));
        // Reading the threads marked their mail read.
        QCOMPARE(asInt(stats["unread"]), 0);
        QCOMPARE(dataOf(u"/email/threads?account_id=2"_s).size(), size_t(2));
        QCOMPARE(dataOf(u"/email/threads?search=GYUMRI"_s).size(), size_t(1));
    }

    void sentMailJoinsItsThread()
    {
        // Needs a thread that matches "oak". Its size is taken before sending, so the check below
        // does not depend on how many messages the demo data holds.
        const Json first = dataOf(u"/email/threads?search=oak"_s).at(0);
        const size_t before = dataOf(threadPath(first)).size();
        Json body = Json{{"email_account_id", 1}, {"to", "n.avetisyan@hotelani.am"}, {"subject", "Re: Quote"},
                         {"body_text", "Yes, 5% off."}, {"thread_id", first["thread_id"]}};
        QCOMPARE(call(u"POST"_s, u"/email/send"_s, body).status, 200);
        const Json messages = dataOf(threadPath(first));
        QCOMPARE(messages.size(), before + 1);
        // The sent message must be the last of its thread. Its recipient, given as a plain string
        // in the body, comes back as a list of one.
        const EmailMessage sent = EmailMessage::fromJson(messages.back());
        QCOMPARE(sent.direction, u"outbound"_s);
        QCOMPARE(sent.toAddresses, QStringList{u"n.avetisyan@hotelani.am"_s});
        QCOMPARE(sent.displayBody(), u"Yes, 5% off."_s);

        body["email_account_id"] = 2;   // switched off
        // The body differs from the accepted one in the mailbox alone, so the 422 can be put down
        // to that.
        QCOMPARE(call(u"POST"_s, u"/email/send"_s, body).status, 422);
    }
};

KELO_TEST_MAIN(TestEmailDemo)
#include "test_email_demo.moc"
