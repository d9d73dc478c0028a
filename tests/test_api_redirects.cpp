// Redirects of every kind of REST call: followed on the API origin, refused
// before anything reaches another one, and the same rule for every hop.
#include "await.h"
#include "fake_server.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "api/api_client.h"
#include "api/redirect_policy.h"
#include "i18n/i18n.h"

#include <QFile>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using test::ScriptedReply;

namespace {

// The three values differ from one another, so a comparison cannot pass with the wrong one.
// kPassword goes only into the login call, while kToken and kRefresh are put in the store by
// signIn().
const QString kPassword = u"pw-Secret-7731"_s;
const QString kToken = u"tok-redirect-5520"_s;
const QString kRefresh = u"ref-redirect-9043"_s;

// One reply stands for success wherever these tests need it: the other server's fallback, the
// moved address and the GET repeated after a refresh. Its token differs from kToken, so a renewed
// session can be told from the stored one.
ScriptedReply ok() { return ScriptedReply::json(json::parse(R"({"success":true,"token":"t-2"})")); }

// The body is empty; only the status and the Location header matter. The address may be complete,
// as with the other server's origin, or a bare path, which is resolved against the address just
// asked.
ScriptedReply movedTo(int status, const QString &address)
{
    return ScriptedReply::raw({}, status).withHeader("Location", address.toUtf8());
}

} // namespace

// Each test scripts a first reply that redirects, makes one client call through run() and then
// reads what the fake servers recorded. Two servers are two origins, since their ports differ.
// firstRoute(), scriptCall() and run() go by the same `kind` names, so a new kind has to be
// handled in all three.
class TestApiRedirects : public QObject
{
    Q_OBJECT

    ApiClient &api = ApiClient::instance();
    // The API origin the client talks to, new for every data row.
    std::unique_ptr<test::FakeServer> server;
    // The foreign origin. It answers whatever it is asked, so its record of requests shows whether
    // the client went there.
    std::unique_ptr<test::FakeServer> other;
    QTemporaryDir files;

    // Both tokens have to be in the store before api.init() runs, as that call is what makes the
    // client take them up. init() of the test has already run it once with a fresh client, so this
    // is a second start, now with a session.
    void signIn()
    {
        QVERIFY(test::storeToken(kToken));
        QVERIFY(test::storeToken(kRefresh, ApiClient::refreshTokenKey()));
        KeyValueStore::instance().remove(ApiClient::sessionStoredKey());
        QVERIFY(test::await(api.init()).ok());
        QCOMPARE(api.token(), std::optional<QString>(kToken));
    }

    // The route a call of `kind` sends first; for "refresh", the call that
    // finds its token expired and asks for a new one there.
    static std::pair<QString, QString> firstRoute(const QString &kind)
    {
        if (kind == u"login")
            return {u"POST"_s, u"/api/v1/auth/login"_s};
        if (kind == u"refresh")
            return {u"POST"_s, u"/api/v1/auth/refresh-token"_s};
        if (kind == u"logout")
            return {u"POST"_s, u"/api/v1/auth/logout"_s};
        // These two share a route and differ only in the client method that run() calls.
        if (kind == u"get" || kind == u"download")
            return {u"GET"_s, u"/api/v1/thing"_s};
        // The public call goes to the bare path, without the API prefix.
        if (kind == u"public")
            return {u"GET"_s, u"/thing"_s};
        if (kind == u"patch")
            return {u"PATCH"_s, u"/api/v1/thing"_s};
        return {u"POST"_s, u"/api/v1/thing"_s};   // put, uploads, multipart
    }

    // Runs one call of `kind`; true when it succeeded, else `error` holds its text.
    bool run(const QString &kind, QString &error)
    {
        // Generic because the calls give outcomes of different types. The server's own error text
        // is preferred to the general failure text. `error` is written on success too, so only the
        // returned bool tells how the call went.
        const auto outcomeOf = [&error](const auto &outcome) {
            error = outcome.apiError ? outcome.apiError->error : outcome.failure();
            return outcome.ok();
        };
        const Json body = json::parse(R"({"secret":"in the body"})");
        if (kind == u"login")
            return outcomeOf(test::await(api.login(u"ann@shop.am"_s, kPassword)));
        if (kind == u"logout")
            return outcomeOf(test::await(api.logout()));
        // A refresh is not called directly: it is the same GET, and the 401 scripted by
        // scriptCall() sends the client to the refresh route.
        if (kind == u"get" || kind == u"refresh")
            return outcomeOf(test::await(api.get(u"/thing"_s)));
        if (kind == u"post")
            return outcomeOf(test::await(api.post(u"/thing"_s, body)));
        if (kind == u"patch")
            return outcomeOf(test::await(api.patch(u"/thing"_s, body)));
        if (kind == u"uploadBytes")
            return outcomeOf(test::await(api.uploadBytes(u"/thing"_s, "picture bytes", u"a.png"_s)));
        if (kind == u"uploadFile" || kind == u"multipart") {
            const QString path = files.filePath(u"a.txt"_s);
            QFile file(path);
            // "file bytes" is 10 bytes long, so any other count means a short or failed write.
            if (!file.open(QIODevice::WriteOnly) || file.write("file bytes") != 10)
                qFatal("cannot write %s", qPrintable(path));
            // Closing flushes the buffer; the upload opens the file by its path and could
            // otherwise find it empty.
            file.close();
            if (kind == u"uploadFile")
                return outcomeOf(test::await(api.uploadFile(u"/thing"_s, path)));
            return outcomeOf(test::await(api.postMultipart(u"/thing"_s, {{u"k"_s, u"v"_s}}, {{u"file"_s, path, {}}})));
        }
        if (kind == u"download")
            return outcomeOf(test::await(api.getBytes(u"/thing"_s)));
        if (kind == u"public")
            return outcomeOf(test::await(api.getPublicBytes(u"/thing"_s)));
        // qFatal() ends the program, so no return value is needed after it.
        qFatal("unknown call");
    }

    // `first` answers the route from firstRoute(). For "refresh" that is the second request of the
    // call: the GET gets a 401 before it, and `first` then meets the refresh POST.
    void scriptCall(const QString &kind, const ScriptedReply &first)
    {
        const auto [method, path] = firstRoute(kind);
        if (kind == u"refresh")
            server->on(u"GET"_s, u"/api/v1/thing"_s,
                       ScriptedReply::json(json::parse(R"({"success":false,"error":"Token expired"})"), 401));
        server->on(method, path, first);
    }

private Q_SLOTS:
    void init()
    {
        server = test::freshClient();
        other = std::make_unique<test::FakeServer>();
        // Answering with success makes a redirect followed by mistake show up as a call that
        // succeeded, not as some other failure.
        other->setFallback([](const test::RecordedRequest &) { return ok(); });
        QVERIFY(test::await(api.init()).ok());
    }

    void cleanup()
    {
        other.reset();
        server.reset();
    }

    void redirectToAnotherOriginSendsNothingThere_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("status");
        const QStringList kinds = {u"login"_s, u"get"_s, u"refresh"_s, u"uploadBytes"_s, u"download"_s,
                                   u"post"_s, u"patch"_s, u"uploadFile"_s, u"multipart"_s, u"public"_s,
                                   u"logout"_s};
        // 11 kinds with 3 statuses make 33 rows. After a 302 a client may turn a POST into a GET
        // without a body, while 307 and 308 keep both method and body.
        for (const QString &kind : kinds)
            for (const int status : {302, 307, 308})
                QTest::addRow("%s %d", qPrintable(kind), status) << kind << status;
    }

    void redirectToAnotherOriginSendsNothingThere()
    {
        QFETCH(QString, kind);
        QFETCH(int, status);
        signIn();
        scriptCall(kind, movedTo(status, other->origin() + u"/landing"_s));

        QString error;
        const bool succeeded = run(kind, error);
        // Waits until the API server has replied, so that the zero counted next is taken after the
        // redirect was given out.
        QVERIFY(server->waitForReplies(1));
        // Not a header, not a body, not even the address of the path.
        QCOMPARE(other->requests().size(), 0);
        if (kind == u"logout") {   // signing out never fails: the tokens go either way
            QVERIFY(succeeded);
            QVERIFY(!api.hasSession());
            return;
        }
        QVERIFY(!succeeded);
        // The exact text shows that the redirect rule ended the call and not, say, a lost
        // connection.
        QCOMPARE(error, redirect_policy::refusalText());
        if (kind == u"refresh")   // nobody answered: the session is kept, not signed out
            QCOMPARE(api.token(), std::optional<QString>(kToken));
    }

    // Within the origin a redirect goes on as before: a 307 or 308 sends the
    // body again, every hop carries the credential.
    void redirectOnTheOriginIsFollowed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("method");   // of the second request
        QTest::newRow("get 302") << u"get"_s << 302 << u"GET"_s;
        QTest::newRow("download 301") << u"download"_s << 301 << u"GET"_s;
        QTest::newRow("refresh 308") << u"refresh"_s << 308 << u"POST"_s;
    }

    void redirectOnTheOriginIsFollowed()
    {
        QFETCH(QString, kind);
        QFETCH(int, status);
        QFETCH(QString, method);
        signIn();
        // A path without a host stays on the API origin.
        const QString moved = u"/api/v1/moved"_s;
        scriptCall(kind, movedTo(status, moved));
        server->on(method, moved, ok());
        // scriptCall() has already queued the 401 for this route, so the GET is answered first
        // with 401 and then with this success.
        if (kind == u"refresh")   // the call goes again once renewed
            server->on(u"GET"_s, u"/api/v1/thing"_s, ok());

        QString error;
        QVERIFY2(run(kind, error), qPrintable(error));
        const auto first = firstRoute(kind);
        const QList<test::RecordedRequest> sent = server->requestsTo(first.first, first.second);
        const QList<test::RecordedRequest> followed = server->requestsTo(method, moved);
        QCOMPARE(followed.size(), 1);
        QCOMPARE(followed.front().body, sent.front().body);
        QCOMPARE(followed.front().header(u"Authorization"_s), sent.front().header(u"Authorization"_s));
        // Two empty bodies would also compare equal, so a POST must be shown to have carried one.
        if (method == u"POST")
            QVERIFY(!followed.front().body.isEmpty());
    }

    // The one rule, on addresses alone: what a plain server cannot show.
    void followRule_data()
    {
        // With a credential, scheme, host and port must all match. Without one, another host or
        // port will do, as long as the target is http or https and the step is not from https down
        // to http.
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("withCredential");
        QTest::addColumn<bool>("bare");
        QTest::newRow("same origin") << u"https://api.kelo.am/a"_s << u"https://api.kelo.am/b?x=1"_s << true << true;
        // Host names ignore case and 443 is the default port of https, so this is the same origin
        // although the text differs.
        QTest::newRow("default port written out") << u"https://api.kelo.am/a"_s << u"https://API.kelo.am:443/b"_s << true << true;
        QTest::newRow("https to http, same host") << u"https://api.kelo.am/a"_s << u"http://api.kelo.am/a"_s << false << false;
        QTest::newRow("http to https, same host") << u"http://api.kelo.am/a"_s << u"https://api.kelo.am/a"_s << false << true;
        QTest::newRow("other port") << u"https://api.kelo.am/a"_s << u"https://api.kelo.am:8443/a"_s << false << true;
        QTest::newRow("other host") << u"https://api.kelo.am/a"_s << u"https://cdn.kelo.am/a"_s << false << true;
        // The host only begins with the API's name, so comparing by prefix would wrongly let it
        // pass.
        QTest::newRow("look-alike host") << u"https://api.kelo.am/a"_s << u"https://api.kelo.am.evil.example/a"_s << false << true;
        // Whatever stands before the @ is user information; the host is the part after it.
        QTest::newRow("user part before the host") << u"https://api.kelo.am/a"_s << u"https://api.kelo.am@evil.example/a"_s << false << true;
        QTest::newRow("a local file") << u"https://api.kelo.am/a"_s << u"file:///etc/passwd"_s << false << false;
        QTest::newRow("another scheme") << u"http://api.kelo.am/a"_s << u"ftp://api.kelo.am/a"_s << false << false;
    }

    void followRule()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, withCredential);
        QFETCH(bool, bare);
        using redirect_policy::Carries;
        QCOMPARE(redirect_policy::mayFollow(QUrl(from), QUrl(to), Carries::credentials), withCredential);
        QCOMPARE(redirect_policy::mayFollow(QUrl(from), QUrl(to), Carries::nothing), bare);
    }

    void refusalIsTranslated()
    {
        const QString key = u"net.redirectRefused"_s;
        QStringList texts;
        for (const QString &lang : {u"hy"_s, u"ru"_s, u"en"_s, u"es"_s, u"fr"_s}) {
            L10n().setLanguage(lang);
            const QString text = redirect_policy::refusalText();
            // A text equal to the key would mean that the language has no translation.
            QVERIFY2(!text.isEmpty() && text != key, qPrintable(lang));
            // A repeated text would mean that one language shows another's.
            QVERIFY2(!texts.contains(text), qPrintable(lang));
            texts.append(text);
        }
        // The language is shared by the whole run; without this the tests after this one would
        // find fr, the last of the loop.
        L10n().setLanguage(u"hy"_s);
    }
};

KELO_TEST_MAIN(TestApiRedirects)
#include "test_api_redirects.moc"
