// The log filter: every secret the client handles is masked from the moment it
// is handled, and secrets may be registered and masked from any thread.
#include "await.h"
#include "fake_server.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "api/api_client.h"
#include "areas/calls/pbx_area.h"
#include "areas/email/email_accounts_area.h"
#include "areas/session/sign_in_requests.h"
#include "state/app_state.h"
#include "utils/log_redaction.h"

#include <QThread>
#include <atomic>

using namespace Qt::StringLiterals;

namespace {

// Puts the secret in the middle of a sentence, since the filter has to find it inside a longer
// line. Both conditions count: a line returned unchanged fails the first, and a line where the
// secret was cut out without a mark fails the second.
bool masked(const QString &secret)
{
    const QString line = log_redaction::redact(u"sent "_s + secret + u" to the server"_s);
    return !line.contains(secret) && line.contains(u"***");
}

} // namespace

class TestLogRedaction : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::FakeServer> server;

private Q_SLOTS:
    void init() { server = test::freshClient(); }
    void cleanup() { server.reset(); }

    // Each row handles one secret the way the client does, then looks at the log filter.
    void secretIsMaskedOnceHandled_data()
    {
        QTest::addColumn<QString>("handling");
        QTest::newRow("sign-in password") << u"login"_s;
        QTest::newRow("sign-up password") << u"signUp"_s;
        QTest::newRow("partner access key, typed") << u"accessKey"_s;
        QTest::newRow("partner access key, from the store") << u"storedAccessKey"_s;
        QTest::newRow("phone exchange key, typed") << u"pbxInput"_s;
        QTest::newRow("phone exchange key, from a reply") << u"pbxReply"_s;
        QTest::newRow("mail account IMAP password") << u"imap"_s;
        QTest::newRow("mail account SMTP password") << u"smtp"_s;
    }

    void secretIsMaskedOnceHandled()
    {
        QFETCH(QString, handling);
        // The row name goes into the secret, so "imap" gives "s3cret-imap-8841". With a different
        // secret per row, one registered by an earlier row cannot make a later row pass, and the
        // check below proves that the filter does not know it yet.
        const QString secret = u"s3cret-"_s + handling + u"-8841"_s;
        QVERIFY(!masked(secret));

        // The outcome of the call is dropped on purpose in the rows that cast it to void: they are
        // decided by the masking check at the end alone.
        if (handling == u"login") {
            (void)test::await(ApiClient::instance().login(u"ann@shop.am"_s, secret));
        } else if (handling == u"signUp") {
            SignUpInput input;
            input.email = u"ann@shop.am"_s;
            input.password = secret;
            (void)test::await(session::sendSignUpCode(input, u"email"_s));
        } else if (handling == u"accessKey") {
            (void)test::await(ApiClient::instance().resolveKey(secret));
        } else if (handling == u"storedAccessKey") {
            QVERIFY(test::storeToken(secret, AppState::accessKeyKey()));
            AppState state;
            QVERIFY(test::await(state.loadPartner()).ok());
        } else if (handling == u"pbxInput") {
            PbxAccountInput input;
            // The blanks in front matter. The final check looks for the secret after a single
            // blank, so a filter that had learned the padded text would miss it.
            input.atcAuthKey = u"  "_s + secret;
            (void)PbxArea::accountBody(input, true);
        } else if (handling == u"pbxReply") {
            Json account = Json::object();
            account["id"] = 3;
            account["atc_auth_key"] = secret;
            // The path ends in the same id that is set on the row below, so loadAccount() receives
            // this reply and the key in it.
            server->onJson(u"GET"_s, u"/api/v1/pbx-accounts/3"_s, test::envelope(account));
            PbxArea area;
            PbxAccount row;
            row.id = 3;
            QVERIFY(test::await(area.loadAccount(row)).ok());
        } else {
            EmailAccountInput input;
            (handling == u"imap" ? input.imapPassword : input.smtpPassword) = secret;
            (void)EmailAccountsArea::accountBody(input);
        }
        // On failure the message prints what the filter made of the bare secret.
        QVERIFY2(masked(secret), qPrintable(log_redaction::redact(secret)));
    }

    // Threads register and mask at once; every secret is masked afterwards.
    void registeringFromManyThreads()
    {
        constexpr int kThreads = 6;
        constexpr int kEach = 300;
        // Holds the started threads in a spin loop until all of them exist, so that their
        // registrations overlap instead of running one after another.
        std::atomic<bool> go{false};
        QList<QThread *> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.append(QThread::create([t, &go] {
                while (!go.load())
                    QThread::yieldCurrentThread();
                for (int i = 0; i < kEach; ++i) {
                    // Thread 0 registers the secret named in the next line on its second pass, so
                    // other threads may be masking that text while it is being added.
                    log_redaction::registerSecret(u"thread-%1-secret-%2"_s.arg(t).arg(i));
                    (void)log_redaction::redact(u"a line with thread-0-secret-1 in it"_s);
                }
            }));
            threads.last()->start();
        }
        go = true;
        for (QThread *thread : std::as_const(threads)) {
            // The wait has to come before the delete, because destroying a QThread that is still
            // running aborts the program.
            QVERIFY(thread->wait(30000));
            delete thread;
        }
        // Samples the 1800 secrets: steps of 37 from 0 to 296 give 9 per thread, 54 in all.
        for (int t = 0; t < kThreads; ++t)
            for (int i = 0; i < kEach; i += 37)
                QVERIFY(masked(u"thread-%1-secret-%2"_s.arg(t).arg(i)));
    }
};

KELO_TEST_MAIN(TestLogRedaction)
#include "test_log_redaction.moc"
