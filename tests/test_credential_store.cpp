// The OS credential store for real: a private D-Bus session with an unlocked
// keyring (the test command arranges it).
#include "await.h"
#include "fake_server.h"
#include "test_main.h"

#include "api/api_client.h"
#include "utils/credential_store.h"
#include "utils/key_value_store.h"

#include <QFile>
#include <QProcess>

// Puts KeychainCredentialStore to work against the session's keyring, first alone and then under
// ApiClient, and finally against a bus address that leads nowhere. initTestCase() decides whether
// the slots run or are skipped. The last slot starts this same executable again with
// KELO_CHILD_UNREACHABLE set, and the child takes the slot's first branch while the parent only
// judges its exit code.
class TestCredentialStore : public QObject
{
    Q_OBJECT

    bool keyringExpected() const { return qEnvironmentVariableIsSet("KELO_REQUIRE_KEYRING"); }

private Q_SLOTS:
    void initTestCase()
    {
        // The child is meant to run without a working bus, so the check below does not concern it.
        if (qEnvironmentVariableIsSet("KELO_CHILD_UNREACHABLE"))
            return;
        // With KELO_REQUIRE_KEYRING set a missing bus does not skip: the tests run and fail, so
        // the test command cannot pass without having tested anything.
        if (!qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS") && !keyringExpected())
            QSKIP("no D-Bus session: run through the test command");
    }

    void roundTripThroughTheKeyring()
    {
        KeychainCredentialStore store(QStringLiteral("kelo-test"));
        const QString key = QStringLiteral("kelo_token");

        // Clears what an earlier run may have left under this key, or the read below could find a
        // value.
        QVERIFY(test::await(store.remove(key)).ok());
        const auto missing = test::await(store.read(key));
        QVERIFY2(missing.ok(), qPrintable(missing.failure()));
        QVERIFY2(missing.value->ok, "the keyring must be reachable under the test command");
        // An absent key is a successful read with no value, which is distinct from the failed read
        // (ok false) of an unreachable store.
        QVERIFY(!missing.value->value);

        const auto written = test::await(store.write(key, QStringLiteral("secret-token-1")));
        QVERIFY(written.ok() && *written.value);
        const auto read = test::await(store.read(key));
        QCOMPARE(read.value->value, std::optional<QString>(QStringLiteral("secret-token-1")));

        QVERIFY(*test::await(store.remove(key)).value);
        QVERIFY(!test::await(store.read(key)).value->value);
    }

    // Tokens from a login come back on the next start, and never sit in the plain store.
    void sessionSurvivesARestartWithoutPlainStorage()
    {
        CredentialStore::setInstance(std::make_unique<KeychainCredentialStore>(QStringLiteral("kelo-test")));
        test::FakeServer server;
        Json reply = Json::object();
        reply["success"] = true;
        reply["token"] = "access-abcdef-123";
        reply["refreshToken"] = "refresh-abcdef-456";
        server.onJson(QStringLiteral("POST"), QStringLiteral("/api/v1/auth/login"), reply);

        auto &api = ApiClient::instance();
        api.setBaseUrl(server.origin());
        const auto login = test::await(api.login(QStringLiteral("a@b.am"), QStringLiteral("pw")));
        QVERIFY2(login.ok(), qPrintable(login.failure()));

        QVERIFY(test::await(api.init()).ok());   // as at the next start
        QCOMPARE(api.token(), std::optional<QString>(QStringLiteral("access-abcdef-123")));
        QCOMPARE(api.refreshToken(), std::optional<QString>(QStringLiteral("refresh-abcdef-456")));

        // Pending settings must be on disk before the file is read, or the two checks below would
        // look at old content.
        KeyValueStore::instance().sync();
        QFile ini(KeyValueStore::instance().fileName());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray plain = ini.readAll();
        QVERIFY(!plain.contains("access-abcdef-123"));
        QVERIFY(!plain.contains("refresh-abcdef-456"));

        QVERIFY(test::await(api.logout()).ok());
        QVERIFY(test::await(api.init()).ok());
        // init() loads the stored session again, so a token left behind by logout() would show up
        // here.
        QVERIFY(!api.token());
    }

    // Without a reachable store the client reports it and keeps nothing in plain.
    void unreachableStoreReportsFailure()
    {
        if (qEnvironmentVariableIsSet("KELO_CHILD_UNREACHABLE")) {
            KeychainCredentialStore store(QStringLiteral("kelo-test"));
            const auto read = test::await(store.read(QStringLiteral("kelo_token")));
            const auto written = test::await(store.write(QStringLiteral("kelo_token"), QStringLiteral("x")));
            // The awaited call itself completes; the failure is carried inside its result.
            QVERIFY(read.ok() && !read.value->ok);
            QVERIFY(written.ok() && !*written.value);
            return;
        }
        // The broken address goes into the environment of a separate process, so this one keeps
        // its keyring.
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KELO_CHILD_UNREACHABLE"), QStringLiteral("1"));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/bus"));
        child.setProcessEnvironment(env);
        // Qt Test takes a slot's name as an argument and runs just that test, so the child does
        // not repeat the others.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("unreachableStoreReportsFailure")});
        QVERIFY(child.waitForFinished(60000));
        QVERIFY2(child.exitCode() == 0, child.readAllStandardOutput().constData());
    }
};

KELO_TEST_MAIN(TestCredentialStore)
#include "test_credential_store.moc"
