// The REST client against the fake server: envelope and failure rules, addresses,
// headers, token renewal and storage, uploads and downloads.
#include "await.h"
#include "fake_server.h"
#include "file_fixtures.h"
#include "replies_taken.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "api/api_client.h"
#include "api/reply_envelope.h"
#include "config/flavor.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "utils/credential_store.h"
#include "utils/key_value_store.h"
#include "utils/log_redaction.h"

#include <QFile>
#include <QLoggingCategory>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTemporaryFile>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::ScriptedReply;

// Runs the process-wide ApiClient against a local fake HTTP server and checks both what the client
// returned and what the server recorded. Tests script replies first, make the call through
// test::await, then compare; several replies scripted for one method and path are served in order.
// A slot ending in _data fills the table whose rows the slot of the same name runs through. The
// client, the flavor, the language and the credential store are shared state, so init() and
// cleanup() reset them around the cases. The metatype declared here lets a scripted reply be a
// table column.
Q_DECLARE_METATYPE(test::ScriptedReply)

namespace {

// The parser reports malformed text through a discarded value instead of throwing, so the check
// here turns a typing slip in test data into an immediate abort rather than a confusing failure
// further on.
Json j(const QByteArray &text)
{
    const Json value = json::parse(text);
    if (value.is_discarded())
        qFatal("bad JSON in test data: %s", text.constData());
    return value;
}

// Goes through j(), so the text must be valid JSON. Bodies that are deliberately broken, HTML or
// empty are built with ScriptedReply::raw instead.
ScriptedReply reply(const QByteArray &jsonText, int status = 200)
{
    return ScriptedReply::json(j(jsonText), status);
}

// Meets both conditions for a renewal: status 401 and the word "expired" in the error text. The
// rows of renewal_data show that either one alone is not enough.
const ScriptedReply kExpired = reply(R"({"success":false,"error":"Token expired"})", 401);
// Replaces both tokens, so a test can tell from "t-new" and "r-new" whether the renewed pair was
// used and stored.
const ScriptedReply kRenewed = reply(R"({"success":true,"token":"t-new","refreshToken":"r-new"})");
// Written with the full prefix because the fake server matches whole paths. The renewal goes here
// even when the call that met the 401 was made below the plain /api root.
const QString kRefreshPath = u"/api/v1/auth/refresh-token"_s;

// An origin on which nothing listens.
QString deadOrigin()
{
    // Listening on port 0 makes the system pick a free port. Closing the probe then leaves a port
    // that refuses connections at once, so the test needs no time-out.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    // Must be read before close(), because a server that no longer listens reports port 0.
    const quint16 port = probe.serverPort();
    probe.close();
    return u"http://127.0.0.1:"_s + QString::number(port);
}

// How an operation of any result type ended.
struct Ended {
    bool ok = false;
    // Filled only when the operation ended in an ApiException. If it is empty while ok is false,
    // the call failed in some other way, which the tests report as "no ApiException".
    std::optional<ApiException> error;
    // Text for the message of a failed check; no test decides anything by it.
    QString failure;
};

// Drops the result value, so that JSON calls and downloads, whose outcomes have different types,
// can be returned from one function such as runOperation(). A test that needs the value has to
// call the client directly.
template <typename T>
Ended ended(const test::Outcome<T> &outcome)
{
    return {outcome.ok(), outcome.apiError, outcome.failure()};
}

// Reads the settings file as raw text, so a token would be found under whatever key it was
// written. The sync comes first because settings still held in memory would not be in the file
// yet. A file that cannot be opened gives an empty text.
QString plainStoreText()
{
    KeyValueStore::instance().sync();
    QFile file(KeyValueStore::instance().fileName());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Filled by captureLog and cleared by the logging test before it starts to listen.
QStringList capturedLog;
// The handler that was installed before captureLog. It is kept both to pass messages on and to put
// it back afterwards.
QtMessageHandler testLogHandler = nullptr;

// Qt takes a plain function pointer as message handler, so the captured lines live in variables of
// this namespace and not in the test object. Messages are passed on, which keeps the test runner's
// own output working during the capture.
void captureLog(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    capturedLog.append(message);
    if (testLogHandler)
        testLogHandler(type, context, message);
}

} // namespace

// One object serves the whole run. Its helpers are private but not slots, so the test runner does
// not take them for test cases. The temporary folder is shared by the cases: a file written under
// a name used before replaces the earlier one.
class TestApiClient : public QObject
{
    Q_OBJECT

    ApiClient &api = ApiClient::instance();
    // Created in init() and deleted in cleanup(), so scripted replies and recorded requests do not
    // leak from one case into the next. The parent passed to it covers a run that ends in between.
    test::FakeServer *server = nullptr;
    // Borrowed. CredentialStore owns the object after setInstance(), and the pointer stays good
    // until the next init() installs another store.
    MemoryCredentialStore *store = nullptr;
    QTemporaryDir files;
    std::unique_ptr<test::RepliesTaken> taken;   // the replies of this case

    // Holds tokens as a previous run would have left them, then starts the client.
    void signIn(const QString &token, std::optional<QString> refresh = u"r-1"_s)
    {
        // The tokens must be in the store before api.init() below, since that call is what loads
        // them into the client. Writing them later would leave the client signed out.
        QVERIFY(test::storeToken(token));
        // Passing nullopt leaves the refresh token out entirely, while an empty string is still
        // stored and counts as a refresh token in the renewal rule.
        if (refresh)
            QVERIFY(test::storeToken(*refresh, ApiClient::refreshTokenKey()));
        QVERIFY(test::await(api.init()).ok());
    }

    // The same reply for every method and address the operations table uses.
    void answerEverywhere(const ScriptedReply &answer)
    {
        // Two addresses are needed because the operations resolve "/thing" differently:
        // getPublicBytes asks for /thing below the origin, the others for /api/v1/thing. Uploads
        // are covered by POST. Three methods times two paths make six scripted entries.
        for (const QString &method : {u"GET"_s, u"POST"_s, u"PATCH"_s})
            for (const QString &path : {u"/api/v1/thing"_s, u"/thing"_s})
                server->on(method, path, answer);
    }

    // Aborts on a failed or short write, since a test that goes on with half a file would blame
    // the client. The file is closed when this returns, so the content is on disk before the
    // caller hands the path to an upload.
    QString writeFile(const QString &name, const QByteArray &content)
    {
        const QString path = files.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // Turns the operation name of a table row into a call, which lets one test body cover calls
    // with different parameters and result types. Arguments are fixed, as the tests using it look
    // at the ending and not at what was sent.
    Ended runOperation(const QString &op)
    {
        const QString path = u"/thing"_s;
        if (op == u"get")
            return ended(test::await(api.get(path)));
        if (op == u"post")
            return ended(test::await(api.post(path, j(R"({"a":1})"))));
        if (op == u"patch")
            return ended(test::await(api.patch(path, j(R"({"a":1})"))));
        if (op == u"uploadBytes")
            return ended(test::await(api.uploadBytes(path, "bytes", u"a.png"_s)));
        if (op == u"uploadFile")
            return ended(test::await(api.uploadFile(path, writeFile(u"a.txt"_s, "text"))));
        if (op == u"getBytes")
            return ended(test::await(api.getBytes(path)));
        if (op == u"getPublicBytes")
            return ended(test::await(api.getPublicBytes(path)));
        // Does not return, so a misspelt name in a table stops the run at once and the function
        // needs no result here.
        qFatal("unknown operation");
    }

private Q_SLOTS:
    // Runs before each row of each table. The order matters: the store, the flavor and the address
    // must be in place before api.init(), which reads the tokens and picks up the server address.
    void init()
    {
        server = new test::FakeServer(this);
        taken = std::make_unique<test::RepliesTaken>();
        auto memory = std::make_unique<MemoryCredentialStore>();
        // Taken before the move, after which the unique_ptr is empty.
        store = memory.get();
        CredentialStore::setInstance(std::move(memory));
        // The names of the token keys depend on the flavor, so it is set before the client looks
        // into the store.
        FlavorConfig::flavor = AppFlavor::global;
        KeyValueStore::instance().remove(ApiClient::sessionStoredKey());   // as on a first start
        // The server of this case has its own origin, and this variable is how the client learns
        // it. A test may have pointed the client at a dead address before, which the following
        // api.init() undoes.
        qputenv("KELO_API_URL", server->origin().toUtf8());
        QVERIFY(test::await(api.init()).ok());
        // The client outlives the cases, so a partner id or the 400 ms time-outs set by an earlier
        // one would otherwise still apply. Tests that change the download cap restore it
        // themselves, as it is not reset here.
        api.setPartnerId(std::nullopt);
        api.setTimeouts(30s, 300s);
    }

    void cleanup()
    {
        // Restored here and not at the end of a test, because a failed check leaves the test
        // function early while cleanup() still runs.
        FlavorConfig::flavor = AppFlavor::global;
        // The language is shared by L10n objects: setting it on a temporary is enough, just as
        // jsonCallHeaders sets it on a local object and the client then sends it.
        L10n().setLanguage(u"hy"_s);
        delete server;
        server = nullptr;
    }

    void publicBytesKeepTheTokenAtHome()
    {
        // The token is sent to the client's own origin only. Two servers on different ports stand
        // for home and foreign, and both must deliver the bytes, so the absence of the header on
        // the foreign one is not the result of a failed request.
        signIn(u"tok-home-1"_s);
        test::FakeServer foreign;
        // The path has no /api/v1 in front: a public file is addressed from the origin itself, and
        // the missing leading slash in the call is added by the client.
        server->on(u"GET"_s, u"/uploads/a.png"_s, ScriptedReply::raw("home"));
        foreign.on(u"GET"_s, u"/media/b.png"_s, ScriptedReply::raw("away"));
        const auto home = test::await(api.getPublicBytes(u"uploads/a.png"_s));
        QVERIFY(home.ok());
        QCOMPARE(home.value->bytes, QByteArray("home"));
        QVERIFY(server->requestsTo(u"GET"_s, u"/uploads/a.png"_s).constFirst().hasHeader(u"Authorization"_s));
        // An absolute address elsewhere is fetched as it is, without our token.
        const auto away = test::await(api.getPublicBytes(foreign.origin() + u"/media/b.png"_s));
        QVERIFY(away.ok());
        QCOMPARE(away.value->bytes, QByteArray("away"));
        QVERIFY(!foreign.requestsTo(u"GET"_s, u"/media/b.png"_s).constFirst().hasHeader(u"Authorization"_s));
    }

    // --- the envelope and the failure table --------------------------------

    void envelopeDecidesSuccess_data()
    {
        // The rule behind the rows: a reply succeeds when it is a JSON object whose "success" is
        // the boolean true, whatever the HTTP status. The last column tells whether the exception
        // carries the parsed body, which it does for a readable object that reports failure and
        // not for a reply that could not be read.
        QTest::addColumn<ScriptedReply>("answer");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");   // null: absent
        QTest::addColumn<bool>("bodyKept");

        // The status and bodyKept columns have no effect in a row that succeeds, because the test
        // returns before it looks at them.
        QTest::newRow("500 with success true succeeds") << reply(R"({"success":true,"data":1})", 500) << true
                                                         << QString() << 500 << QString() << false;
        QTest::newRow("200 with success false fails") << reply(R"({"success":false,"error":"Name taken"})")
                                                       << false << u"Name taken"_s << 200 << QString() << true;
        // Only the boolean counts. The text "true" and the number 1 are failures, and the second
        // has no error text either, so it gets the general "Request failed".
        QTest::newRow("success as the text true") << reply(R"({"success":"true","error":"Odd"})") << false
                                                   << u"Odd"_s << 200 << QString() << true;
        QTest::newRow("success as the number 1") << reply(R"({"success":1})") << false << u"Request failed"_s
                                                  << 200 << QString() << true;
        QTest::newRow("error missing") << reply(R"({"success":false})", 400) << false << u"Request failed"_s << 400
                                       << QString() << true;
        // Null is treated like a missing text and falls back to the general message, whereas the
        // number and the boolean in the next rows are shown as "42" and "false".
        QTest::newRow("error null") << reply(R"({"success":false,"error":null})", 400) << false
                                    << u"Request failed"_s << 400 << QString() << true;
        QTest::newRow("error a number") << reply(R"({"success":false,"error":42})", 422) << false << u"42"_s
                                        << 422 << QString() << true;
        QTest::newRow("error a boolean") << reply(R"({"success":false,"error":false})", 422) << false
                                         << u"false"_s << 422 << QString() << true;
        // The code is handed on as text, so 409 becomes "409". It is a field of the envelope and
        // independent of the HTTP status, even where both have the same number.
        QTest::newRow("code a number") << reply(R"({"success":false,"error":"Dup","code":409})", 409) << false
                                       << u"Dup"_s << 409 << u"409"_s << true;
        QTest::newRow("code a text") << reply(R"({"success":false,"error":"Dup","code":"E_DUP"})", 409) << false
                                     << u"Dup"_s << 409 << u"E_DUP"_s << true;
        // Such a reply has no envelope to read, so the message is built from the status and the
        // page itself is not kept.
        QTest::newRow("HTML page of a proxy")
            << ScriptedReply::raw("<html><body>Bad gateway</body></html>", 502, "text/html") << false
            << u"Unexpected server response (HTTP 502)"_s << 502 << QString() << false;
        QTest::newRow("JSON that is no object") << ScriptedReply::raw("[1,2]", 200, "application/json") << false
                                                << u"Unexpected server response (HTTP 200)"_s << 200 << QString()
                                                << false;
        // A 204 is a success in HTTP, yet without an envelope nothing says that the operation
        // worked, so the client reports a failure.
        QTest::newRow("empty body") << ScriptedReply::raw("", 204) << false
                                    << u"Unexpected server response (HTTP 204)"_s << 204 << QString() << false;
        // The byte 0xFF cannot occur in UTF-8. The rest of the text is a valid envelope with
        // success true, so the bad byte alone makes it unreadable.
        QTest::newRow("invalid UTF-8") << ScriptedReply::raw("{\"success\":true,\"x\":\"\xff\"}", 200) << false
                                       << u"Unexpected server response (HTTP 200)"_s << 200 << QString() << false;
        // Nesting past the parse limit is malformed, however well formed the rest is.
        QTest::newRow("nested past the limit")
            << ScriptedReply::raw(R"({"success":true,"x":)" + QByteArray("[").repeated(json::kMaxDepth)
                                      + QByteArray("]").repeated(json::kMaxDepth) + "}",
                                  200, "application/json")
            << false << u"Unexpected server response (HTTP 200)"_s << 200 << QString() << false;
        // The row above puts kMaxDepth lists inside the outer object, which is one level more than
        // allowed. This one goes far beyond, under an ordinary field name, where a reader that
        // followed the nesting without a limit could run out of stack.
        QTest::newRow("a name 17,000 lists deep")
            << ScriptedReply::raw(R"({"success":true,"first_name":)" + QByteArray("[").repeated(17000)
                                      + QByteArray("]").repeated(17000) + "}",
                                  200, "application/json")
            << false << u"Unexpected server response (HTTP 200)"_s << 200 << QString() << false;
        // Builds {"success":true,"k0":0, and so on up to "k99999":99999}; the closing brace is
        // added in the row below. Nesting is limited, but the number of members in one object is
        // not.
        QByteArray manyKeys = R"({"success":true)";
        for (int i = 0; i < 100000; ++i)
            manyKeys += ",\"k" + QByteArray::number(i) + "\":" + QByteArray::number(i);
        QTest::newRow("100,000 keys") << ScriptedReply::raw(manyKeys + '}', 200, "application/json") << true
                                      << QString() << 200 << QString() << false;
    }

    void envelopeDecidesSuccess()
    {
        QFETCH(ScriptedReply, answer);
        QFETCH(bool, ok);
        QFETCH(QString, error);
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(bool, bodyKept);
        // The server listens for the full path while the call below names just "/items", so each
        // row also relies on the client adding /api/v1.
        server->on(u"GET"_s, u"/api/v1/items"_s, answer);

        const auto outcome = test::await(api.get(u"/items"_s));
        if (ok) {
            QVERIFY2(outcome.ok(), qPrintable(outcome.failure()));
            // The caller receives the whole envelope with its "success" member, not just the data
            // inside it.
            QCOMPARE(*outcome.value, json::parse(answer.body));
            return;
        }
        // QVERIFY2 leaves the function when it fails, so the optional is not dereferenced empty in
        // the next line.
        QVERIFY2(outcome.apiError, qPrintable(outcome.failure()));
        const ApiException &e = *outcome.apiError;
        QCOMPARE(e.error, error);
        QCOMPARE(e.statusCode, std::optional<int>(status));
        // A table column cannot hold an optional here, so a null string stands for "no code" and
        // is turned back into nullopt for the comparison.
        QCOMPARE(e.code, code.isNull() ? std::nullopt : std::optional<QString>(code));
        QCOMPARE(e.body.has_value(), bodyKept);
        if (bodyKept)
            QCOMPARE(*e.body, json::parse(answer.body));
    }

    // The envelope readers on the bytes alone.
    void readObject_data()
    {
        // Works on reply_envelope::readObject without the client or the server, so the edges of
        // size and depth can be tested to the exact byte and level.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");   // -1: absent
        QTest::addColumn<QString>("error");   // empty: an object
        const qsizetype cap = qsizetype(reply_envelope::kMaxJsonBytes);
        QTest::newRow("object") << QByteArray(R"({"success":true})") << 200 << QString();
        // The two braces plus cap - 2 spaces make exactly cap bytes, and spaces after a JSON value
        // are allowed. With cap - 1 spaces the next row is one byte over, so the limit itself is
        // still accepted.
        QTest::newRow("object exactly at the size cap") << "{}" + QByteArray(cap - 2, ' ') << 200 << QString();
        QTest::newRow("one byte past the size cap")
            << "{}" + QByteArray(cap - 1, ' ') << 200 << u"Server response too large (HTTP 200)"_s;
        // Valid JSON, but not an object, and therefore handled like text that is no JSON at all.
        QTest::newRow("list") << QByteArray("[]") << 200 << u"Unexpected server response (HTTP 200)"_s;
        QTest::newRow("not JSON") << QByteArray("<html>") << 502 << u"Unexpected server response (HTTP 502)"_s;
        // Here the levels are objects only: kMaxDepth + 1 of them around the number 1, so the
        // depth limit applies to objects and lists alike.
        QTest::newRow("nested one past the limit")
            << QByteArray(R"({"a":)").repeated(json::kMaxDepth + 1) + "1" + QByteArray("}").repeated(json::kMaxDepth + 1)
            << 200 << u"Unexpected server response (HTTP 200)"_s;
        // Without a status the message leaves out the "(HTTP ...)" part.
        QTest::newRow("no status") << QByteArray() << -1 << u"Unexpected server response"_s;
    }

    void readObject()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, error);
        const auto read = reply_envelope::readObject(body, status < 0 ? std::nullopt : std::optional<int>(status));
        QCOMPARE(read.error, error);
        // A reading gives either an object or an error, never both and never neither, so a caller
        // may test just one of them.
        QCOMPARE(read.object.has_value(), error.isEmpty());
    }

    // A JSON reply past the cap is stopped with a clear failure; a download of
    // the same size is no JSON reply and arrives whole.
    void sizeCapAppliesToJsonRepliesOnly_data()
    {
        // The cap belongs to replies that are parsed as JSON. The same bytes under the same
        // content type pass through getBytes, so the kind of call decides and not the type the
        // server names.
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("error");   // empty: succeeds
        QTest::newRow("get") << u"get"_s << u"Server response too large (HTTP 200)"_s;
        QTest::newRow("post") << u"post"_s << u"Server response too large (HTTP 200)"_s;
        QTest::newRow("getBytes") << u"getBytes"_s << QString();
    }

    void sizeCapAppliesToJsonRepliesOnly()
    {
        QFETCH(QString, op);
        QFETCH(QString, error);
        signIn(u"t-1"_s);
        // The padding alone has as many bytes as the cap, so the text around it pushes the reply
        // over. It is otherwise a valid envelope with success true, which leaves the size as the
        // only possible cause of a failure.
        const QByteArray huge = "{\"success\":true,\"pad\":\"" + QByteArray(qsizetype(reply_envelope::kMaxJsonBytes), 'x') + "\"}";
        answerEverywhere(ScriptedReply::raw(huge, 200, "application/json"));

        // Called directly and not through runOperation(), which would drop the value whose size is
        // checked here.
        if (op == u"getBytes") {
            const auto outcome = test::await(api.getBytes(u"/thing"_s));
            QVERIFY2(outcome.ok(), qPrintable(outcome.failure()));
            QCOMPARE(outcome.value->bytes.size(), huge.size());
            return;
        }
        const Ended result = runOperation(op);
        QVERIFY2(result.error, qPrintable(u"no ApiException: "_s + result.failure));
        QCOMPARE(result.error->error, error);
        // The status is still reported because it arrives ahead of the body, but there is no
        // parsed body to attach.
        QCOMPARE(result.error->statusCode, std::optional<int>(200));
        QVERIFY(!result.error->body);
    }

    // Every failure of every operation arrives as ApiException, time-outs included.
    void everyOperationFailsWithApiException_data()
    {
        // Seven operations times five ways to fail give 35 rows. They pin down that a caller needs
        // to handle one exception type, whether the fault lies in the connection, the time or the
        // reply.
        QTest::addColumn<QString>("op");
        QTest::addColumn<ScriptedReply>("answer");
        QTest::addColumn<bool>("serverDown");
        QTest::addColumn<bool>("shortTimeout");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("prefixOnly");
        QTest::addColumn<int>("status");   // -1: absent

        // Three seconds are far longer than the 400 ms the test allows, so these rows end by the
        // time-out and not by the reply.
        const ScriptedReply slow = reply(R"({"success":true})").delayed(3000);
        // Headers promise more body than ever comes.
        const ScriptedReply truncated = ScriptedReply::raw(R"({"success":tr)", 200, "application/json")
                                            .withHeader("Content-Length", "4000");
        const ScriptedReply html = ScriptedReply::raw("<html>Bad gateway</html>", 502, "text/html");
        // What follows this prefix is the network layer's own description, which may differ
        // between systems. Rows using it therefore compare just the beginning.
        const QString cannotReach = u"Cannot reach server: "_s;
        const QString timedOut = u"Cannot reach server: Request timed out"_s;

        for (const QString &op : {u"get"_s, u"post"_s, u"patch"_s, u"uploadBytes"_s, u"uploadFile"_s,
                                  u"getBytes"_s, u"getPublicBytes"_s}) {
            // The tests "getB" and "getP" match getBytes and getPublicBytes but not plain "get".
            // The two downloads word an HTTP failure differently from the calls that expect an
            // envelope.
            const bool download = op.startsWith(u"getB") || op.startsWith(u"getP");
            const QString row = op + u": "_s;
            // The reply in this row is an empty placeholder: the client is pointed at a dead port
            // and the server is not asked.
            QTest::newRow(qPrintable(row + u"connection refused"_s))
                << op << ScriptedReply() << true << false << cannotReach << true << -1;
            QTest::newRow(qPrintable(row + u"connection dropped"_s))
                << op << ScriptedReply::dropConnection() << false << false << cannotReach << true << -1;
            QTest::newRow(qPrintable(row + u"no reply in time"_s))
                << op << slow << false << true << timedOut << false << -1;
            // The reply promises 4000 bytes and delivers 13, so the headers arrive in time but the
            // body does not. The time-out must cover that wait too, and no status is reported
            // although one was received.
            QTest::newRow(qPrintable(row + u"body stops coming"_s))
                << op << truncated << false << true << timedOut << false << -1;
            QTest::newRow(qPrintable(row + u"HTML error page"_s))
                << op << html << false << false
                << (download ? u"Download failed (HTTP 502)"_s : u"Unexpected server response (HTTP 502)"_s)
                << false << 502;
        }
    }

    void everyOperationFailsWithApiException()
    {
        QFETCH(QString, op);
        QFETCH(ScriptedReply, answer);
        QFETCH(bool, serverDown);
        QFETCH(bool, shortTimeout);
        QFETCH(QString, expected);
        QFETCH(bool, prefixOnly);
        QFETCH(int, status);
        signIn(u"t-1"_s);
        answerEverywhere(answer);
        // Applies to both limits, so the row ends quickly for ordinary calls and for uploads and
        // downloads.
        if (shortTimeout)
            api.setTimeouts(400ms, 400ms);
        // Comes after signIn(), because api.init() inside it takes the address from the
        // environment again and would undo the change.
        if (serverDown)
            api.setBaseUrl(deadOrigin());

        const Ended result = runOperation(op);
        QVERIFY2(result.error, qPrintable(u"no ApiException: "_s + result.failure));
        const ApiException &e = *result.error;
        if (prefixOnly) {
            // The text must also go on after the prefix, so an error without any detail fails the
            // check.
            QVERIFY2(e.error.startsWith(expected) && e.error.size() > expected.size(), qPrintable(e.error));
        } else {
            QCOMPARE(e.error, expected);
        }
        // Turns the -1 of the table into "no status", which is what a caller sees when the failure
        // came from the connection.
        QCOMPARE(e.statusCode, status < 0 ? std::nullopt : std::optional<int>(status));
        QVERIFY(!e.code);
        QVERIFY(!e.body);
    }

    void refusedMethodSendsNothing_data()
    {
        // request() compares method names exactly, so lower-case "get" is refused. PATCH is
        // refused here as well and goes through api.patch() instead.
        QTest::addColumn<QString>("method");
        QTest::newRow("PATCH through request") << u"PATCH"_s;
        QTest::newRow("lower-case get") << u"get"_s;
        QTest::newRow("OPTIONS") << u"OPTIONS"_s;
    }

    void refusedMethodSendsNothing()
    {
        QFETCH(QString, method);
        const auto outcome = test::await(api.request(method, u"/items"_s));
        QVERIFY2(outcome.apiError, qPrintable(outcome.failure()));
        // The refusal comes as an ApiException with the "Network error: " prefix and no status, so
        // callers handle it like their other failures.
        QVERIFY2(outcome.apiError->error.startsWith(u"Network error: "), qPrintable(outcome.apiError->error));
        QVERIFY(outcome.apiError->error.contains(u"Unsupported method "_s + method));
        QVERIFY(!outcome.apiError->statusCode);
        // The wait comes before the look at the server, so a request still on its way would not be
        // missed.
        QVERIFY(taken->waitForIdle());
        QVERIFY(server->requests().isEmpty());
    }

    // --- addresses, headers, bodies ---------------------------------------

    void addresses_data()
    {
        // The query is an ordered list of pairs, not a map, and the last row relies on that order
        // being kept in the address.
        QTest::addColumn<QString>("path");
        QTest::addColumn<Query>("query");
        QTest::addColumn<bool>("apiRoot");
        QTest::addColumn<QString>("target");   // what follows the origin

        QTest::newRow("leading slash") << u"/contacts"_s << Query() << false << u"/api/v1/contacts"_s;
        QTest::newRow("no leading slash") << u"contacts"_s << Query() << false << u"/api/v1/contacts"_s;
        // With apiRoot set the path goes below /api instead of /api/v1.
        QTest::newRow("api root") << u"company/team-chat/unread-count"_s << Query() << true
                                  << u"/api/company/team-chat/unread-count"_s;
        QTest::newRow("space escaped") << u"/contacts"_s << Query{{u"search"_s, u"Anna Maria"_s}} << false
                                       << u"/api/v1/contacts?search=Anna%20Maria"_s;
        QTest::newRow("space in a key") << u"/contacts"_s << Query{{u"sort by"_s, u"name"_s}} << false
                                        << u"/api/v1/contacts?sort%20by=name"_s;
        // Left as they are, "&" and "=" would split the value into further pairs and "+" could be
        // read as a space. The value "a+b&c=d" must therefore travel as "a%2Bb%26c%3Dd".
        QTest::newRow("plus, ampersand and equals escaped")
            << u"/contacts"_s << Query{{u"q"_s, u"a+b&c=d"_s}} << false << u"/api/v1/contacts?q=a%2Bb%26c%3Dd"_s;
        // Letters outside ASCII are escaped byte by byte from their UTF-8 form: "É" is the two
        // bytes C3 89 and becomes "%C3%89".
        QTest::newRow("pairs in order, UTF-8")
            << u"/contacts"_s << Query{{u"page"_s, u"2"_s}, {u"city"_s, u"Érd"_s}} << false
            << u"/api/v1/contacts?page=2&city=%C3%89rd"_s;
    }

    void addresses()
    {
        QFETCH(QString, path);
        QFETCH(Query, query);
        QFETCH(bool, apiRoot);
        QFETCH(QString, target);

        // The address is checked twice: as uri() builds it and, further down, as it reached the
        // server, so a change made on the way by the network layer would show.
        QCOMPARE(QString::fromLatin1(api.uri(path, query, apiRoot).toEncoded()), server->origin() + target);
        // No reply was scripted, so the call fails, but the server records the request all the
        // same and that is what matters here.
        QVERIFY(test::await(api.request(u"GET"_s, path, query, std::nullopt, apiRoot)).apiError);   // a 404
        QCOMPARE(server->requests().size(), 1);
        const test::RecordedRequest &sent = server->requests().at(0);
        QCOMPARE(sent.path + (sent.rawQuery.isEmpty() ? QString() : u"?"_s + sent.rawQuery), target);
        // Reads the values back decoded, which shows that the escaping loses nothing.
        for (const auto &[key, value] : query)
            QCOMPARE(sent.queryValue(key), value);
    }

    void jsonCallHeaders_data()
    {
        QTest::addColumn<bool>("withToken");
        QTest::addColumn<QString>("lang");
        QTest::newRow("no token") << false << u"en"_s;
        QTest::newRow("token, Russian") << true << u"ru"_s;
    }

    void jsonCallHeaders()
    {
        QFETCH(bool, withToken);
        QFETCH(QString, lang);
        if (withToken)
            signIn(u"t-1"_s);
        // A local object is enough to change the language the client sends, and cleanup() sets it
        // back.
        L10n l10n;
        l10n.setLanguage(lang);
        server->onJson(u"POST"_s, u"/api/v1/contacts"_s, j(R"({"success":true})"));

        QVERIFY(test::await(api.post(u"/contacts"_s, j(R"({"name":"Արամ"})"))).ok());
        const test::RecordedRequest sent = server->requests().at(0);
        QCOMPARE(sent.header(u"Content-Type"_s), u"application/json"_s);
        QCOMPARE(sent.header(u"X-Language"_s), lang);
        QCOMPARE(sent.hasHeader(u"Authorization"_s), withToken);
        if (withToken)
            QCOMPARE(sent.header(u"Authorization"_s), u"Bearer t-1"_s);
        // init() cleared the partner id and chose the global flavor, so the header must be absent,
        // not just empty.
        QVERIFY(!sent.hasHeader(u"X-Partner-Id"_s));
        // The Armenian name shows that text beyond ASCII survives the way into the request body.
        QCOMPARE(sent.json, std::optional<Json>(j(R"({"name":"Արամ"})")));
    }

    void bodiesByMethod_data()
    {
        // A body handed to a GET is dropped without an error. For DELETE it is optional and is
        // sent when given.
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("withBody");
        QTest::addColumn<bool>("bodySent");
        QTest::newRow("GET never sends one") << u"GET"_s << true << false;
        QTest::newRow("POST") << u"POST"_s << true << true;
        QTest::newRow("PUT") << u"PUT"_s << true << true;
        QTest::newRow("DELETE with a body") << u"DELETE"_s << true << true;
        QTest::newRow("DELETE without") << u"DELETE"_s << false << false;
    }

    void bodiesByMethod()
    {
        QFETCH(QString, method);
        QFETCH(bool, withBody);
        QFETCH(bool, bodySent);
        const Json body = j(R"({"ids":[1,2],"reason":"dup"})");
        server->onJson(method, u"/api/v1/items"_s, j(R"({"success":true})"));

        const auto outcome = test::await(
            api.request(method, u"items"_s, {}, withBody ? std::optional<Json>(body) : std::nullopt));
        QVERIFY2(outcome.ok(), qPrintable(outcome.failure()));
        QCOMPARE(server->requests().size(), 1);
        QCOMPARE(server->requests().at(0).json, bodySent ? std::optional<Json>(body) : std::nullopt);
        // Checked on the raw bytes too, because a body that is not JSON would also leave the
        // parsed value empty.
        QCOMPARE(server->requests().at(0).body.isEmpty(), !bodySent);
    }

    // --- the partner id ----------------------------------------------------

    void partnerIdRule_data()
    {
        // The id is sent in two places at login, as a header and as the body member "partner_id",
        // and both follow one rule: the flavor must be partner and the id must not be empty.
        QTest::addColumn<bool>("partner");
        QTest::addColumn<QString>("partnerId");
        QTest::addColumn<QString>("sent");   // null: neither header nor body member
        QTest::newRow("global ignores the id") << false << u"p-7"_s << QString();
        QTest::newRow("partner sends it") << true << u"p-7"_s << u"p-7"_s;
        QTest::newRow("partner with an empty id") << true << u""_s << QString();
    }

    void partnerIdRule()
    {
        QFETCH(bool, partner);
        QFETCH(QString, partnerId);
        QFETCH(QString, sent);
        FlavorConfig::flavor = partner ? AppFlavor::partner : AppFlavor::global;
        api.setPartnerId(partnerId);
        server->onJson(u"POST"_s, u"/api/v1/auth/login"_s, j(R"({"success":true,"token":"t-9"})"));

        QVERIFY(test::await(api.login(u"a@b.am"_s, u"pw"_s)).ok());
        const test::RecordedRequest request = server->requests().at(0);
        // The whole body is compared, so in the rows without an id the member must be missing; an
        // empty or null "partner_id" would fail.
        Json body = j(R"({"email":"a@b.am","password":"pw"})");
        if (!sent.isNull())
            body["partner_id"] = sent;
        QCOMPARE(request.json, std::optional<Json>(body));
        QCOMPARE(request.hasHeader(u"X-Partner-Id"_s), !sent.isNull());
        QCOMPARE(request.header(u"X-Partner-Id"_s), sent.isNull() ? QString() : sent);
    }

    // --- renewal of the access token ---------------------------------------

    void renewal_data()
    {
        // A renewal needs three things together: status 401, the word "expired" in any case within
        // the error text, and a refresh token. The rows at the end of the table each take one of
        // them away.
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("holdsRefresh");
        QTest::addColumn<QString>("refresh");
        QTest::addColumn<bool>("repeatFails");   // the repeated call meets a 401 again
        QTest::addColumn<bool>("renews");

        QTest::newRow("expired") << u"Token expired"_s << 401 << true << u"r-1"_s << false << true;
        QTest::newRow("EXPIRED in capitals") << u"JWT EXPIRED"_s << 401 << true << u"r-1"_s << false << true;
        // What counts is that a refresh token is held, not that it has content.
        QTest::newRow("an empty refresh token counts") << u"jwt expired"_s << 401 << true << u""_s << false << true;
        QTest::newRow("repeat meets 401 again") << u"Token expired"_s << 401 << true << u"r-1"_s << true << true;
        QTest::newRow("401 without the word") << u"Invalid token"_s << 401 << true << u"r-1"_s << false << false;
        // The text has the word but the status is 403, so the failure goes straight to the caller.
        QTest::newRow("expired but not 401") << u"Session expired"_s << 403 << true << u"r-1"_s << false << false;
        QTest::newRow("no refresh token") << u"Token expired"_s << 401 << false << QString() << false << false;
    }

    void renewal()
    {
        QFETCH(QString, error);
        QFETCH(int, status);
        QFETCH(bool, holdsRefresh);
        QFETCH(QString, refresh);
        QFETCH(bool, repeatFails);
        QFETCH(bool, renews);
        signIn(u"t-old"_s, holdsRefresh ? std::optional<QString>(refresh) : std::nullopt);
        Json first = Json::object();
        first["success"] = false;
        first["error"] = error;
        // The first answer is the failure under test and the second is used up only if the call is
        // repeated. The row therefore controls both attempts separately.
        server->on(u"GET"_s, u"/api/v1/items"_s, ScriptedReply::json(first, status));
        server->on(u"GET"_s, u"/api/v1/items"_s,
                   repeatFails ? reply(R"({"success":false,"error":"Token expired again"})", 401)
                               : reply(R"({"success":true,"data":[]})"));
        // Scripted in each row, also where no renewal is expected, so that an unwanted one would
        // work and be seen in the counts below.
        server->on(u"POST"_s, kRefreshPath, kRenewed);

        const auto outcome = test::await(api.get(u"/items"_s));
        const auto calls = server->requestsTo(u"GET"_s, u"/api/v1/items"_s);
        QCOMPARE(server->requestsTo(u"POST"_s, kRefreshPath).size(), renews ? 1 : 0);
        QCOMPARE(calls.size(), renews ? 2 : 1);
        if (!renews) {
            QVERIFY(outcome.apiError);
            QCOMPARE(outcome.apiError->error, error);
            QCOMPARE(outcome.apiError->statusCode, std::optional<int>(status));
            // A failure that does not call for a renewal leaves the session as it was; only a
            // failed renewal clears it.
            QCOMPARE(api.token(), std::optional<QString>(u"t-old"_s));
            return;
        }
        QCOMPARE(calls.at(1).header(u"Authorization"_s), u"Bearer t-new"_s);
        // The second error text has the word "expired" as well and would qualify for another
        // renewal. It must reach the caller instead, because a call is repeated once at most.
        if (repeatFails) {
            QVERIFY(outcome.apiError);
            QCOMPARE(outcome.apiError->error, u"Token expired again"_s);
        } else {
            QVERIFY2(outcome.ok(), qPrintable(outcome.failure()));
        }
    }

    // A save by PATCH meets an expired token as the other verbs do: one
    // renewal, then the same body once more with the new token.
    void patchRenewsAnExpiredTokenOnce_data()
    {
        QTest::addColumn<bool>("repeatFails");
        QTest::newRow("repeat succeeds") << false;
        QTest::newRow("repeat meets 401 again") << true;
    }

    void patchRenewsAnExpiredTokenOnce()
    {
        QFETCH(bool, repeatFails);
        signIn(u"t-old"_s, u"r-1"_s);
        const QString path = u"/api/v1/items/3"_s;
        // The first attempt meets the expired token, the second gets the answer the row asks for.
        server->on(u"PATCH"_s, path, kExpired);
        server->on(u"PATCH"_s, path,
                   repeatFails ? reply(R"({"success":false,"error":"Token expired again"})", 401)
                               : reply(R"({"success":true,"data":{"id":3}})"));
        server->on(u"POST"_s, kRefreshPath, kRenewed);

        const Json body = j(R"({"status":"done"})");
        const auto outcome = test::await(api.patch(u"/items/3"_s, body));
        QCOMPARE(server->requestsTo(u"POST"_s, kRefreshPath).size(), 1);
        const auto calls = server->requestsTo(u"PATCH"_s, path);
        QCOMPARE(calls.size(), 2);
        // The first attempt must still carry the old token, which shows that the client reacted to
        // the 401 and did not renew beforehand.
        QCOMPARE(calls.at(0).header(u"Authorization"_s), u"Bearer t-old"_s);
        QCOMPARE(calls.at(1).header(u"Authorization"_s), u"Bearer t-new"_s);
        // The body has to be kept until the first reply is in, or the repeated call would save
        // nothing.
        QCOMPARE(calls.at(1).json, std::optional<Json>(body));
        if (repeatFails) {
            QVERIFY(outcome.apiError);
            QCOMPARE(outcome.apiError->error, u"Token expired again"_s);
            QCOMPARE(outcome.apiError->statusCode, std::optional<int>(401));
        } else {
            QVERIFY2(outcome.ok(), qPrintable(outcome.failure()));
            QCOMPARE(*outcome.value, j(R"({"success":true,"data":{"id":3}})"));
        }
    }

    // The renewal carries the refresh token alone, always below /api/v1.
    void renewalRequestCarriesOnlyTheRefreshToken()
    {
        // Set before signIn(), since the names under which the tokens are stored and looked up
        // depend on the flavor.
        FlavorConfig::flavor = AppFlavor::partner;
        signIn(u"t-old"_s, u"r-1"_s);
        api.setPartnerId(u"p-1"_s);
        L10n l10n;
        l10n.setLanguage(u"fr"_s);
        // The call runs below /api, while the renewal is expected below /api/v1. Partner id,
        // language and token are all set in this test, so their absence from the renewal is a
        // decision of the client and not for want of a value.
        server->on(u"GET"_s, u"/api/company/team-chat/unread-count"_s, kExpired);
        server->on(u"GET"_s, u"/api/company/team-chat/unread-count"_s, reply(R"({"success":true,"total":3})"));
        server->on(u"POST"_s, kRefreshPath, kRenewed);

        const auto outcome = test::await(api.get(u"/company/team-chat/unread-count"_s, {}, true));
        QVERIFY2(outcome.ok(), qPrintable(outcome.failure()));
        const auto renewals = server->requestsTo(u"POST"_s, kRefreshPath);
        QCOMPARE(renewals.size(), 1);
        const test::RecordedRequest &renewal = renewals.at(0);
        QCOMPARE(renewal.header(u"Content-Type"_s), u"application/json"_s);
        for (const QString &name : {u"Authorization"_s, u"X-Language"_s, u"X-Partner-Id"_s})
            QVERIFY2(!renewal.hasHeader(name), qPrintable(name));
        // An exact comparison: the partner id must not slip into this body as it does into the one
        // of the login.
        QCOMPARE(renewal.json, std::optional<Json>(j(R"({"refreshToken":"r-1"})")));

        QCOMPARE(api.token(), std::optional<QString>(u"t-new"_s));
        QCOMPARE(store->entries().value(u"partner_kelo_token"_s), u"t-new"_s);
        // The new refresh token must be stored with the access token. A server that rotates them
        // would refuse the old one at the next renewal.
        QCOMPARE(store->entries().value(u"partner_kelo_refresh_token"_s), u"r-new"_s);
    }

    void failedRenewalClearsTokens_data()
    {
        // The rows use different ways to fail, but the outcome is the same: a renewal counts only
        // with success as the boolean true and a token that is a text.
        QTest::addColumn<ScriptedReply>("renewalReply");
        // A new refresh token alone does not help, and "r-2" must not be kept.
        QTest::newRow("success without token") << reply(R"({"success":true,"refreshToken":"r-2"})");
        QTest::newRow("token not a text") << reply(R"({"success":true,"token":123})");
        QTest::newRow("success the text true") << reply(R"({"success":"true","token":"t-2"})");
        QTest::newRow("refused") << reply(R"({"success":false,"error":"Refresh token revoked"})", 401);
        QTest::newRow("not JSON") << ScriptedReply::raw("<html>oops</html>", 500, "text/html");
        QTest::newRow("connection dropped") << ScriptedReply::dropConnection();
    }

    void failedRenewalClearsTokens()
    {
        QFETCH(ScriptedReply, renewalReply);
        signIn(u"t-old"_s, u"r-1"_s);
        server->on(u"GET"_s, u"/api/v1/items"_s, kExpired);
        server->on(u"POST"_s, kRefreshPath, renewalReply);

        const auto outcome = test::await(api.get(u"/items"_s));
        QVERIFY2(outcome.apiError, qPrintable(outcome.failure()));
        // The caller gets the failure of its own call, not that of the renewal. In the row
        // "refused", for instance, the text is "Token expired" and not "Refresh token revoked".
        QCOMPARE(outcome.apiError->error, u"Token expired"_s);
        QCOMPARE(outcome.apiError->statusCode, std::optional<int>(401));
        QVERIFY(outcome.apiError->body);
        // Without a new token the call is not repeated, since it could only meet the same 401.
        QCOMPARE(server->requestsTo(u"GET"_s, u"/api/v1/items"_s).size(), 1);
        QVERIFY(!api.token());
        QVERIFY(!api.refreshToken());
        // Cleared in the store as well as in memory, so the next start does not load tokens that
        // the server has already refused.
        QVERIFY(store->entries().isEmpty());
    }

    // Calls that meet an expired token together renew once: with a server that
    // rotates refresh tokens, a second renewal would fail and sign the user out.
    void concurrentCallsShareOneRenewal_data()
    {
        QTest::addColumn<bool>("whileRenewing");   // else the second 401 is held until the renewal is done
        QTest::newRow("second 401 while renewing") << true;
        QTest::newRow("second 401 after the renewal") << false;
    }

    void concurrentCallsShareOneRenewal()
    {
        QFETCH(bool, whileRenewing);
        signIn(u"t-old"_s, u"r-1"_s);
        const QString b = u"/api/v1/b"_s;
        server->on(u"GET"_s, u"/api/v1/a"_s, kExpired);
        server->on(u"GET"_s, u"/api/v1/a"_s, reply(R"({"success":true,"data":"a"})"));
        // A held reply stays with the server until release() is called. This puts the second 401
        // at a chosen moment, during or after the renewal, without relying on timing.
        server->on(u"GET"_s, b, whileRenewing ? kExpired : kExpired.held());
        server->on(u"GET"_s, b, reply(R"({"success":true,"data":"b"})"));
        server->on(u"POST"_s, kRefreshPath, whileRenewing ? kRenewed.held() : kRenewed);
        // Served only if the client renews a second time. It plays a server that rotates refresh
        // tokens and would clear the session, so a mistake shows in the outcome as well as in the
        // count.
        server->on(u"POST"_s, kRefreshPath, reply(R"({"success":false,"error":"Refresh token reused"})", 401));

        // Both calls are started before either is awaited, so they are on the way together with
        // the old token.
        auto callA = api.get(u"/a"_s);
        auto callB = api.get(u"/b"_s);
        if (whileRenewing) {
            QVERIFY(server->waitForHeld(1));
            QVERIFY(taken->waitFor(u"GET"_s, b, 1));   // the second 401 is in while the renewal waits
            QVERIFY(server->release(u"POST"_s, kRefreshPath));
        } else {
            // The first call has already brought in "t-new" when the 401 for the second is
            // released. That 401 answers a request sent with "t-old", so the client has to repeat
            // it with the token it now holds instead of renewing again.
            QVERIFY(taken->waitFor(u"POST"_s, kRefreshPath, 1));   // renewed
            QVERIFY(server->release(u"GET"_s, b));
        }
        const auto first = test::await(std::move(callA));
        const auto second = test::await(std::move(callB));
        QVERIFY2(first.ok(), qPrintable(first.failure()));
        QVERIFY2(second.ok(), qPrintable(second.failure()));
        // Makes sure the shared renewal did not mix up the two waiting calls: the second one
        // receives the answer of its own address.
        QCOMPARE(models::asString(models::member(*second.value, "data")), u"b"_s);
        QCOMPARE(server->requestsTo(u"POST"_s, kRefreshPath).size(), 1);
        for (const QString &path : {u"/api/v1/a"_s, b}) {
            const auto calls = server->requestsTo(u"GET"_s, path);
            // One attempt with the old token and one with the new, for both addresses.
            QCOMPARE(calls.size(), 2);
            QCOMPARE(calls.at(1).header(u"Authorization"_s), u"Bearer t-new"_s);
        }
        QCOMPARE(api.token(), std::optional<QString>(u"t-new"_s));
    }

    // --- where tokens live -------------------------------------------------

    void tokensLiveInTheCredentialStore_data()
    {
        // The partner flavor puts "partner_" in front of both key names, which keeps the sessions
        // of the two flavors apart in one store.
        QTest::addColumn<bool>("partner");
        QTest::addColumn<QString>("tokenKey");
        QTest::addColumn<QString>("refreshKey");
        QTest::newRow("global") << false << u"kelo_token"_s << u"kelo_refresh_token"_s;
        QTest::newRow("partner") << true << u"partner_kelo_token"_s << u"partner_kelo_refresh_token"_s;
    }

    void tokensLiveInTheCredentialStore()
    {
        QFETCH(bool, partner);
        QFETCH(QString, tokenKey);
        QFETCH(QString, refreshKey);
        // Changed after init() has already started the client, so the key names have to be worked
        // out when a token is saved and not once at the start.
        FlavorConfig::flavor = partner ? AppFlavor::partner : AppFlavor::global;
        server->onJson(u"POST"_s, u"/api/v1/auth/login"_s,
                       j(R"({"success":true,"token":"access-7f3a91","refreshToken":"refresh-c2b840"})"));

        QVERIFY(test::await(api.login(u"a@b.am"_s, u"pw"_s)).ok());
        // Exactly two entries: nothing is stored under the names of the other flavor or under
        // further keys.
        QCOMPARE(store->entries().size(), 2);
        QCOMPARE(store->entries().value(tokenKey), u"access-7f3a91"_s);
        QCOMPARE(store->entries().value(refreshKey), u"refresh-c2b840"_s);
        // Searches the settings file for the token values themselves, so a copy under any name
        // would be found.
        const QString plain = plainStoreText();
        QVERIFY(!plain.contains(u"access-7f3a91"));
        QVERIFY(!plain.contains(u"refresh-c2b840"));

        // The store object is still the same, so this start loads what the login wrote and shows
        // that both tokens can be read back.
        QVERIFY(test::await(api.init()).ok());   // as at the next start
        QCOMPARE(api.token(), std::optional<QString>(u"access-7f3a91"_s));
        QCOMPARE(api.refreshToken(), std::optional<QString>(u"refresh-c2b840"_s));
    }

    // Without a reachable store the session lives in memory only.
    void unreachableStoreKeepsTheSessionInMemory()
    {
        // Comes before the login, whose attempt to save the tokens then fails. The login must
        // still succeed, and the following call must carry the token from memory.
        store->setReachable(false);
        server->onJson(u"POST"_s, u"/api/v1/auth/login"_s,
                       j(R"({"success":true,"token":"access-51d0e2","refreshToken":"refresh-9aa3c1"})"));
        server->onJson(u"GET"_s, u"/api/v1/me"_s, j(R"({"success":true})"));

        const auto login = test::await(api.login(u"a@b.am"_s, u"pw"_s));
        QVERIFY2(login.ok(), qPrintable(login.failure()));
        QVERIFY(api.hasSession());
        QVERIFY(test::await(api.get(u"/me"_s)).ok());
        QCOMPARE(server->requestsTo(u"GET"_s, u"/api/v1/me"_s).at(0).header(u"Authorization"_s),
                 u"Bearer access-51d0e2"_s);
        QVERIFY(store->entries().isEmpty());
        // The settings are no fallback: when the store cannot take the tokens, they are not
        // written in plain text instead.
        const QString plain = plainStoreText();
        QVERIFY(!plain.contains(u"access-51d0e2"));
        QVERIFY(!plain.contains(u"refresh-9aa3c1"));

        QVERIFY(test::await(api.init()).ok());   // the next start signs in again
        // The tokens were in memory alone, so a fresh start drops them.
        QVERIFY(!api.hasSession());
    }

    // The settings remember whether the client left a session in the store; a
    // start after signing out does not ask the store (the login window would
    // wait for its D-Bus round trips).
    void signedOutStartLeavesTheStoreAlone_data()
    {
        // The first column names what happened before the start under test, the second whether
        // api.init() may read the store, the third whether a session results.
        QTest::addColumn<QString>("lastRun");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("session");
        // With no note in the settings the client cannot know and has to ask the store, otherwise
        // a session left by an older client would be lost.
        QTest::newRow("first start") << u"none"_s << true << true;
        QTest::newRow("signed in") << u"signed in"_s << true << true;
        QTest::newRow("signed out, an old token left in the store") << u"signed out"_s << false << false;
        // The sign-in worked but nothing was stored, so the settings note no session and the next
        // start does not ask, although the store can be reached again by then.
        QTest::newRow("store unreachable at sign-in") << u"unreachable"_s << false << false;
    }

    void signedOutStartLeavesTheStoreAlone()
    {
        QFETCH(QString, lastRun);
        QFETCH(bool, asked);
        QFETCH(bool, session);
        server->onJson(u"POST"_s, u"/api/v1/auth/login"_s, j(R"({"success":true,"token":"t-1","refreshToken":"r-1"})"));
        // Removed once more because init() has already started the client for this case.
        KeyValueStore::instance().remove(ApiClient::sessionStoredKey());   // settings of an older client
        if (lastRun == u"signed in") {
            QVERIFY(test::await(api.login(u"a@b.am"_s, u"pw"_s)).ok());
        } else if (lastRun == u"signed out") {
            QVERIFY(test::await(api.login(u"a@b.am"_s, u"pw"_s)).ok());
            QVERIFY(test::await(api.clearSession()).ok());
        } else if (lastRun == u"unreachable") {
            // Out of reach for the login only. It must be back before the write below, which puts
            // a token into the store in all four rows.
            store->setReachable(false);
            QVERIFY(test::await(api.login(u"a@b.am"_s, u"pw"_s)).ok());
            store->setReachable(true);
        }
        // What the store holds at the next start, whoever left it.
        QVERIFY(test::await(store->write(ApiClient::tokenKey(), u"t-1"_s)).ok());
        // Taken after the preparation, so that just the reads of the start under test are counted.
        const int readsBefore = store->reads();

        QVERIFY(test::await(api.init()).ok());
        // Asks whether there were reads at all and not how many, which leaves the client free in
        // the way it looks up its tokens.
        QCOMPARE(store->reads() > readsBefore, asked);
        QCOMPARE(api.hasSession(), session);
    }

    void storedTokensFollowTheSaveRule()
    {
        const QString login = u"/api/v1/auth/login"_s;
        // Four answers to the same address, used up one per login in this order. Later steps build
        // on the tokens left by earlier ones, so neither the answers nor the logins can change
        // places.
        server->onJson(u"POST"_s, login, j(R"({"success":true,"token":"t-1","refreshToken":"r-1"})"));
        server->onJson(u"POST"_s, login, j(R"({"success":true,"token":"t-2"})"));
        server->onJson(u"POST"_s, login, j(R"({"success":false,"error":"Wrong password"})"), 401);
        server->onJson(u"POST"_s, login, j(R"({"success":true})"));
        const auto signInOnce = [&] { return test::await(api.login(u"a@b.am"_s, u"pw"_s)); };

        QVERIFY(signInOnce().ok());
        QCOMPARE(store->entries().value(u"kelo_token"_s), u"t-1"_s);
        QCOMPARE(store->entries().value(u"kelo_refresh_token"_s), u"r-1"_s);

        // A token without a refresh token keeps the stored refresh token.
        QVERIFY(signInOnce().ok());
        QCOMPARE(api.token(), std::optional<QString>(u"t-2"_s));
        // Memory and store differ at this point: the client holds no refresh token, while the
        // store still has "r-1" from the first login.
        QVERIFY(!api.refreshToken());
        QCOMPARE(store->entries().value(u"kelo_token"_s), u"t-2"_s);
        QCOMPARE(store->entries().value(u"kelo_refresh_token"_s), u"r-1"_s);

        // A failed login reaches the caller and leaves the tokens alone.
        const auto failed = signInOnce();
        QVERIFY(failed.apiError);
        QCOMPARE(failed.apiError->error, u"Wrong password"_s);
        // "t-2" is from the login before. A wrong password must not end a session that is still
        // good.
        QCOMPARE(api.token(), std::optional<QString>(u"t-2"_s));

        // A reply without a token removes both.
        QVERIFY(signInOnce().ok());
        // A success without a token means that there is no session, so even the refresh token kept
        // in the step before is removed.
        QVERIFY(!api.token());
        QVERIFY(store->entries().isEmpty());
    }

    void logoutNeverFails_data()
    {
        // Signing out is a local matter: whatever the server says, or if it cannot be reached, the
        // call succeeds and the tokens are gone.
        QTest::addColumn<ScriptedReply>("answer");
        QTest::addColumn<bool>("serverDown");
        QTest::newRow("server agrees") << reply(R"({"success":true})") << false;
        QTest::newRow("server refuses") << reply(R"({"success":false,"error":"Nope"})", 500) << false;
        QTest::newRow("HTML page") << ScriptedReply::raw("<html/>", 502, "text/html") << false;
        QTest::newRow("server down") << ScriptedReply() << true;
    }

    void logoutNeverFails()
    {
        QFETCH(ScriptedReply, answer);
        QFETCH(bool, serverDown);
        signIn(u"t-1"_s, u"r-1"_s);
        server->on(u"POST"_s, u"/api/v1/auth/logout"_s, answer);
        // Set after signIn(), which would otherwise put the server's address back.
        if (serverDown)
            api.setBaseUrl(deadOrigin());

        const auto outcome = test::await(api.logout());
        QVERIFY2(outcome.ok(), qPrintable(outcome.failure()));
        QVERIFY(!api.token());
        QVERIFY(!api.refreshToken());
        QVERIFY(store->entries().isEmpty());
        if (!serverDown) {
            const test::RecordedRequest sent = server->requests().at(0);
            QCOMPARE(sent.path, u"/api/v1/auth/logout"_s);
            // The request needs the token to tell the server which session ends, so it must be
            // built before the tokens are cleared.
            QCOMPARE(sent.header(u"Authorization"_s), u"Bearer t-1"_s);
            QVERIFY(sent.body.isEmpty());
        }
    }

    void ping_data()
    {
        // The version may come as text or as a number and is returned as text. Where it is missing
        // or null the result is "?", so the caller has something to show and the call does not
        // fail.
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("version");
        QTest::newRow("text") << QByteArray(R"({"success":true,"api_version":"2.4"})") << u"2.4"_s;
        QTest::newRow("number") << QByteArray(R"({"success":true,"api_version":3})") << u"3"_s;
        QTest::newRow("missing") << QByteArray(R"({"success":true})") << u"?"_s;
        QTest::newRow("null") << QByteArray(R"({"success":true,"api_version":null})") << u"?"_s;
    }

    void ping()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, version);
        server->onJson(u"GET"_s, u"/api/v1/app/ping"_s, j(answer));
        const auto outcome = test::await(api.ping());
        QVERIFY2(outcome.ok(), qPrintable(outcome.failure()));
        QCOMPARE(*outcome.value, version);
    }

    // --- patch ---------------------------------------------------------------

    // A refusal reads as the other verbs read it (an expired token renews:
    // patchRenewsAnExpiredTokenOnce).
    void patchSendsJsonAndReadsTheEnvelope()
    {
        // A refresh token is held and a renewal is scripted, so the check at the end that none
        // took place depends on the 409 alone.
        signIn(u"t-1"_s, u"r-1"_s);
        const QString path = u"/api/v1/items/5"_s;
        server->onJson(u"PATCH"_s, path, j(R"({"success":true,"data":{"id":5}})"));
        server->onJson(u"PATCH"_s, path, j(R"({"success":false,"error":"Name taken","code":7})"), 409);
        server->on(u"POST"_s, kRefreshPath, kRenewed);

        const auto done = test::await(api.patch(u"items/5"_s, j(R"({"name":"B"})")));
        QVERIFY2(done.ok(), qPrintable(done.failure()));
        const test::RecordedRequest sent = server->requests().at(0);
        QCOMPARE(sent.method, u"PATCH"_s);
        QCOMPARE(sent.json, std::optional<Json>(j(R"({"name":"B"})")));
        QCOMPARE(sent.header(u"Content-Type"_s), u"application/json"_s);
        QCOMPARE(sent.header(u"Authorization"_s), u"Bearer t-1"_s);

        const auto failed = test::await(api.patch(u"items/5"_s, j(R"({"name":"C"})")));
        QVERIFY2(failed.apiError, qPrintable(failed.failure()));
        QCOMPARE(failed.apiError->error, u"Name taken"_s);
        QCOMPARE(failed.apiError->statusCode, std::optional<int>(409));
        // The numeric 7 arrives as the text "7", as with the other verbs.
        QCOMPARE(failed.apiError->code, std::optional<QString>(u"7"_s));
        // The exception keeps the whole envelope, so a caller can read further members the server
        // may have added.
        QCOMPARE(failed.apiError->body, std::optional<Json>(j(R"({"success":false,"error":"Name taken","code":7})")));
        QVERIFY(server->requestsTo(u"POST"_s, kRefreshPath).isEmpty());
    }

    // --- uploads ---------------------------------------------------------------

    void mediaTypeForPath_data()
    {
        // The last extension decides, without regard to upper or lower case. Names without a known
        // one give no type, and the choice of a default is left to the upload.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");   // null: none
        QTest::newRow("upper-case JPG") << u"IMG_001.JPG"_s << u"image/jpeg"_s;
        QTest::newRow("jpeg") << u"a.jpeg"_s << u"image/jpeg"_s;
        QTest::newRow("path with png") << u"/home/me/Pictures/logo.Png"_s << u"image/png"_s;
        QTest::newRow("heic") << u"x.heic"_s << u"image/heic"_s;
        QTest::newRow("pdf") << u"contract.pdf"_s << u"application/pdf"_s;
        QTest::newRow("csv") << u"list.csv"_s << u"text/csv"_s;
        QTest::newRow("xlsx") << u"book.xlsx"_s
                              << u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"_s;
        QTest::newRow("xls") << u"book.xls"_s << u"application/vnd.ms-excel"_s;
        // Only "gz" after the last dot is looked at, and it is not in the list.
        QTest::newRow("tar.gz") << u"backup.tar.gz"_s << QString();
        QTest::newRow("no dot") << u"README"_s << QString();
        QTest::newRow("trailing dot") << u"name."_s << QString();
    }

    void mediaTypeForPath()
    {
        QFETCH(QString, name);
        QFETCH(QString, type);
        QCOMPARE(ApiClient::mediaTypeForPath(name), type.isNull() ? std::nullopt : std::optional<QString>(type));
    }

    void uploadBytes_data()
    {
        // The type is chosen in three steps: a given type that contains a slash, then the type for
        // the file name, then application/octet-stream.
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("contentType");   // null: not given
        QTest::addColumn<QString>("sentType");
        QTest::newRow("given type wins over the name") << u"scan.pdf"_s << u"image/png"_s << u"image/png"_s;
        QTest::newRow("type without slash is ignored") << u"photo.JPG"_s << u"png"_s << u"image/jpeg"_s;
        // Split at the slashes, "image/svg+xml/extra" has three pieces; the first two form the
        // type and the rest is dropped.
        QTest::newRow("first two pieces only") << u"x.bin"_s << u"image/svg+xml/extra"_s << u"image/svg+xml"_s;
        QTest::newRow("by the name") << u"list.csv"_s << QString() << u"text/csv"_s;
        // mediaTypeForPath() finds nothing for this name, and the upload fills the gap with the
        // general binary type.
        QTest::newRow("tar.gz") << u"backup.tar.gz"_s << QString() << u"application/octet-stream"_s;
        QTest::newRow("no dot") << u"README"_s << QString() << u"application/octet-stream"_s;
        QTest::newRow("Armenian name") << u"Պայմանագիր.pdf"_s << QString() << u"application/pdf"_s;
    }

    void uploadBytes()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, contentType);
        QFETCH(QString, sentType);
        signIn(u"t-1"_s);
        server->onJson(u"POST"_s, u"/api/v1/media"_s, j(R"({"success":true,"url":"/u/1"})"));
        // The length is given because the zero byte inside would otherwise end the data early. The
        // literal has 15 written bytes, and 16 takes in its closing zero as well, so the content
        // both contains zeros and ends with one.
        const QByteArray bytes("\x89PNG\r\n\x00\x01 binary", 16);

        const auto outcome = test::await(
            api.uploadBytes(u"media"_s, bytes, fileName,
                            contentType.isNull() ? std::nullopt : std::optional<QString>(contentType),
                            {{u"folder"_s, u"a b"_s}, {u"kind"_s, u"logo"_s}}, u"image"_s));
        QVERIFY2(outcome.ok(), qPrintable(outcome.failure()));
        const test::RecordedRequest sent = server->requests().at(0);
        QVERIFY2(sent.header(u"Content-Type"_s).startsWith(u"multipart/form-data; boundary="),
                 qPrintable(sent.header(u"Content-Type"_s)));
        QCOMPARE(sent.header(u"Authorization"_s), u"Bearer t-1"_s);
        QVERIFY(sent.hasHeader(u"X-Language"_s));
        // Two text fields and the file, in that order: the fields come first, as they were given.
        QCOMPARE(sent.parts.size(), 3);
        QCOMPARE(sent.parts.at(0).name, u"folder"_s);
        QCOMPARE(sent.parts.at(0).body, QByteArray("a b"));
        // A text field must go without a file name, since a server would take a part that has one
        // for an upload.
        QVERIFY(!sent.parts.at(0).fileName);
        QCOMPARE(sent.parts.at(1).name, u"kind"_s);
        const test::MultipartPart file = sent.parts.at(2);
        QCOMPARE(file.name, u"image"_s);
        QCOMPARE(file.fileName, std::optional<QString>(fileName));
        QCOMPARE(file.contentType, std::optional<QString>(sentType));
        QCOMPARE(file.body, bytes);
    }

    void uploadFileStreamsTheFile()
    {
        signIn(u"t-1"_s);
        // 204,803 bytes, more than would fit into one small buffer. The different ending shows
        // that the last piece arrived too.
        const QByteArray content = QByteArray(200 * 1024, 'x') + "end";
        const QString path = writeFile(u"Q3 report.PDF"_s, content);
        server->onJson(u"POST"_s, u"/api/media/upload"_s, j(R"({"success":true})"));

        // The last argument selects the /api root, which is why the server listens on
        // /api/media/upload. The file name sent is the last part of the path and the upper-case
        // extension still gives the PDF type.
        const auto outcome = test::await(
            api.uploadFile(u"/media/upload"_s, path, {{u"note"_s, u"ok"_s}}, u"document"_s, true));
        QVERIFY2(outcome.ok(), qPrintable(outcome.failure()));
        const test::RecordedRequest sent = server->requests().at(0);
        QCOMPARE(sent.part(u"note"_s)->body, QByteArray("ok"));
        const auto file = sent.part(u"document"_s);
        QVERIFY(file);
        QCOMPARE(file->fileName, std::optional<QString>(u"Q3 report.PDF"_s));
        QCOMPARE(file->contentType, std::optional<QString>(u"application/pdf"_s));
        QCOMPARE(file->body, content);

        const auto missing = test::await(api.uploadFile(u"/media/upload"_s, files.filePath(u"gone.png"_s)));
        QVERIFY2(missing.apiError, qPrintable(missing.failure()));
        // Still the one request from before: the missing file was noticed before anything was
        // sent.
        QCOMPARE(server->requests().size(), 1);
    }

    // A pipe, a device or a folder is refused before anything is sent, at
    // once: opening a pipe for reading would wait for a writer.
    void uploadsSendOnlyRegularFiles_data()
    {
        // Both ways to send a file are covered, a single upload and a list, since the check has to
        // hold for each file of a list.
        QTest::addColumn<test::NotAFile>("kind");
        QTest::addColumn<bool>("several");
        for (const auto &[name, kind] : test::kNotAFiles) {
            QTest::newRow(qPrintable(QString::fromLatin1(name) + u", one file"_s)) << kind << false;
            QTest::newRow(qPrintable(QString::fromLatin1(name) + u", among several"_s)) << kind << true;
        }
    }
    void uploadsSendOnlyRegularFiles()
    {
        QFETCH(test::NotAFile, kind);
        QFETCH(bool, several);
        const QString odd = test::notAFile(files, kind);
        // An empty path means that this kind cannot be made on the platform, so the row is skipped
        // and not counted as passed.
        if (odd.isEmpty())
            QSKIP("the platform has none");
        signIn(u"t-1"_s);
        // The server would accept the upload, so the error can come only from the client's own
        // check.
        server->onJson(u"POST"_s, u"/api/v1/media/upload"_s, j(R"({"success":true})"));
        const QString regular = writeFile(u"fine.txt"_s, "fine");
        // The regular file stands first in the list. It must not be sent either, so the files have
        // to be checked before the request starts.
        const auto outcome = several
            ? test::await(api.postMultipart(u"/media/upload"_s, {}, {{u"files"_s, regular, {}}, {u"files"_s, odd, {}}}))
            : test::await(api.uploadFile(u"/media/upload"_s, odd));
        QVERIFY2(outcome.apiError, qPrintable(outcome.failure()));
        QVERIFY2(outcome.apiError->error.endsWith(u"not a regular file"_s), qPrintable(outcome.apiError->error));
        QVERIFY(server->requests().isEmpty());
    }

    void uploadFailures_data()
    {
        // Uploads of a single file use "Upload failed" as the general text where the other calls
        // use "Request failed".
        QTest::addColumn<ScriptedReply>("answer");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("code");
        QTest::newRow("error missing") << reply(R"({"success":false})", 400) << u"Upload failed"_s << QString();
        QTest::newRow("success the text true") << reply(R"({"success":"true"})") << u"Upload failed"_s << QString();
        QTest::newRow("error and code") << reply(R"({"success":false,"error":"Too large","code":413})", 413)
                                        << u"Too large"_s << u"413"_s;
        // uploadBytes does not renew an expired token, unlike postMultipart: the 401 goes to the
        // caller although a refresh token is held.
        QTest::newRow("expired: no renewal") << kExpired << u"Token expired"_s << QString();
    }

    void uploadFailures()
    {
        QFETCH(ScriptedReply, answer);
        QFETCH(QString, error);
        QFETCH(QString, code);
        signIn(u"t-1"_s, u"r-1"_s);
        server->on(u"POST"_s, u"/api/v1/media"_s, answer);
        // A renewal would succeed here, so the empty list checked at the end shows that none was
        // tried.
        server->on(u"POST"_s, kRefreshPath, kRenewed);

        const auto outcome = test::await(api.uploadBytes(u"/media"_s, "x", u"a.png"_s));
        QVERIFY2(outcome.apiError, qPrintable(outcome.failure()));
        QCOMPARE(outcome.apiError->error, error);
        QCOMPARE(outcome.apiError->statusCode, std::optional<int>(answer.status));
        QCOMPARE(outcome.apiError->code, code.isNull() ? std::nullopt : std::optional<QString>(code));
        QCOMPARE(outcome.apiError->body, json::parse(answer.body));
        QVERIFY(server->requestsTo(u"POST"_s, kRefreshPath).isEmpty());
    }

    // Text fields first, then each file streamed from its path, under the usual headers.
    void postMultipartSendsFieldsThenFiles()
    {
        FlavorConfig::flavor = AppFlavor::partner;
        signIn(u"t-1"_s);
        api.setPartnerId(u"p-9"_s);
        // 307,204 bytes with a distinct ending, to show that a larger file arrives complete
        // between two small ones.
        const QByteArray big = QByteArray(300 * 1024, 'z') + "tail";
        const QString photo = writeFile(u"shop front.JPG"_s, "\xff\xd8 jpeg");
        const QString contract = writeFile(u"Պայմանագիր.docx"_s, big);
        server->onJson(u"POST"_s, u"/api/v1/notes"_s, j(R"({"success":true,"data":{"id":3}})"));

        // The same photo is listed twice and must be sent twice, so files are neither merged by
        // path nor by field name. The middle entry gives its own type, the other two leave it to
        // the name.
        const auto outcome = test::await(api.postMultipart(
            u"/notes"_s, {{u"contact_id"_s, u"42"_s}, {u"title"_s, u"Call, 2nd"_s}},
            {{u"attachments"_s, photo, std::nullopt},
             {u"attachments"_s, contract, u"application/octet-stream"_s},
             {u"attachments"_s, photo, std::nullopt}}));
        QVERIFY2(outcome.ok(), qPrintable(outcome.failure()));
        QCOMPARE(models::asInt(models::member(models::member(*outcome.value, "data"), "id")), 3);

        const test::RecordedRequest sent = server->requests().at(0);
        QVERIFY(sent.header(u"Content-Type"_s).startsWith(u"multipart/form-data; boundary="));
        QCOMPARE(sent.header(u"Authorization"_s), u"Bearer t-1"_s);
        QCOMPARE(sent.header(u"X-Partner-Id"_s), u"p-9"_s);
        QVERIFY(sent.hasHeader(u"X-Language"_s));
        // Two fields and three files.
        QCOMPARE(sent.parts.size(), 5);
        const QStringList names{u"contact_id"_s, u"title"_s, u"attachments"_s, u"attachments"_s, u"attachments"_s};
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(sent.parts.at(i).name, names.at(i));
        QCOMPARE(sent.parts.at(1).body, QByteArray("Call, 2nd"));
        QVERIFY(!sent.parts.at(1).fileName);
        QCOMPARE(sent.parts.at(2).fileName, std::optional<QString>(u"shop front.JPG"_s));
        QCOMPARE(sent.parts.at(2).contentType, std::optional<QString>(u"image/jpeg"_s));
        QCOMPARE(sent.parts.at(3).fileName, std::optional<QString>(u"Պայմանագիր.docx"_s));
        // The given type is used although the name has an extension of its own.
        QCOMPARE(sent.parts.at(3).contentType, std::optional<QString>(u"application/octet-stream"_s));
        QCOMPARE(sent.parts.at(3).body, big);
        // The third file is compared in full, which shows that the photo was read again from the
        // start.
        QCOMPARE(sent.parts.at(4).body, QByteArray("\xff\xd8 jpeg"));
    }

    // An expired token is renewed once and the whole body, files included, sent again.
    void postMultipartRenewsAnExpiredToken()
    {
        signIn(u"t-old"_s, u"r-1"_s);
        const QString path = writeFile(u"scan.pdf"_s, "%PDF-1.7 scan");
        // The first attempt is refused after its body has gone out, so the second needs the file
        // from its beginning again.
        server->on(u"POST"_s, u"/api/v1/notes"_s, kExpired);
        server->on(u"POST"_s, u"/api/v1/notes"_s, reply(R"({"success":true})"));
        server->on(u"POST"_s, kRefreshPath, kRenewed);

        const auto outcome =
            test::await(api.postMultipart(u"/notes"_s, {{u"a"_s, u"1"_s}}, {{u"file"_s, path, std::nullopt}}));
        QVERIFY2(outcome.ok(), qPrintable(outcome.failure()));
        const auto calls = server->requestsTo(u"POST"_s, u"/api/v1/notes"_s);
        QCOMPARE(calls.size(), 2);
        QCOMPARE(calls.at(1).header(u"Authorization"_s), u"Bearer t-new"_s);
        QCOMPARE(calls.at(1).part(u"a"_s)->body, QByteArray("1"));
        // A repeat that went on from where the first reading stopped would send an empty part
        // here.
        QCOMPARE(calls.at(1).part(u"file"_s)->body, QByteArray("%PDF-1.7 scan"));
    }

    void postMultipartFailures_data()
    {
        // Failures read as those of the JSON calls, with "Request failed" as the general text,
        // although the body is multipart.
        QTest::addColumn<ScriptedReply>("answer");
        QTest::addColumn<bool>("missingFile");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("status");   // -1: none
        QTest::addColumn<QString>("code");
        QTest::newRow("error missing") << reply(R"({"success":false})", 400) << false << u"Request failed"_s << 400
                                       << QString();
        QTest::newRow("error and code") << reply(R"({"success":false,"error":"Too large","code":413})", 413) << false
                                        << u"Too large"_s << 413 << u"413"_s;
        QTest::newRow("not JSON") << ScriptedReply::raw("<html>502</html>", 502, "text/html") << false
                                  << u"Unexpected server response (HTTP 502)"_s << 502 << QString();
        // The scripted success is never used, and the empty error column is not compared: the test
        // looks for the file name in the text instead.
        QTest::newRow("a file that cannot be read sends nothing") << reply(R"({"success":true})") << true
                                                                   << QString() << -1 << QString();
    }

    void postMultipartFailures()
    {
        QFETCH(ScriptedReply, answer);
        QFETCH(bool, missingFile);
        QFETCH(QString, error);
        QFETCH(int, status);
        QFETCH(QString, code);
        signIn(u"t-1"_s);
        server->on(u"POST"_s, u"/api/v1/notes"_s, answer);
        const QString good = writeFile(u"ok.txt"_s, "ok");
        // The readable file comes first and the missing one second, so the check has to cover the
        // whole list before the request begins.
        const QString path = missingFile ? files.filePath(u"gone.txt"_s) : good;

        const auto outcome = test::await(
            api.postMultipart(u"/notes"_s, {}, {{u"f"_s, good, std::nullopt}, {u"f"_s, path, std::nullopt}}));
        QVERIFY2(outcome.apiError, qPrintable(outcome.failure()));
        if (missingFile) {
            // The text must name the file, so that a user who picked several knows which one to
            // look at.
            QVERIFY2(outcome.apiError->error.contains(u"gone.txt"_s), qPrintable(outcome.apiError->error));
            QVERIFY(taken->waitForIdle());
            QVERIFY(server->requests().isEmpty());
            return;
        }
        QCOMPARE(outcome.apiError->error, error);
        QCOMPARE(outcome.apiError->statusCode, std::optional<int>(status));
        QCOMPARE(outcome.apiError->code, code.isNull() ? std::nullopt : std::optional<QString>(code));
    }

    // --- downloads ---------------------------------------------------------

    void getBytesCarriesTheTokenTwice()
    {
        // The token goes into the query as well as into the header, so a download address works
        // with either.
        signIn(u"t-dl-1"_s);
        server->on(u"GET"_s, u"/api/v1/files/9/download"_s,
                   ScriptedReply::raw("%PDF-1.7", 200, "application/pdf")
                       .withHeader("Content-Disposition", R"(attachment; filename="Q3 report.pdf")"));

        // The caller's own "token" value is replaced by the current one, while other parameters
        // such as "inline" are left alone.
        const auto outcome = test::await(
            api.getBytes(u"files/9/download"_s, {{u"inline"_s, u"1"_s}, {u"token"_s, u"stale"_s}}));
        QVERIFY2(outcome.ok(), qPrintable(outcome.failure()));
        QCOMPARE(outcome.value->bytes, QByteArray("%PDF-1.7"));
        QCOMPARE(outcome.value->contentType, std::optional<QString>(u"application/pdf"_s));
        QCOMPARE(outcome.value->filename, std::optional<QString>(u"Q3 report.pdf"_s));
        const test::RecordedRequest sent = server->requests().at(0);
        QCOMPARE(sent.queryValue(u"inline"_s), u"1"_s);
        // Asks for all values of the name, because a second "token" left beside the right one
        // would not show in a single lookup.
        QCOMPARE(sent.query.allQueryItemValues(u"token"_s), QStringList{u"t-dl-1"_s});
        QCOMPARE(sent.header(u"Authorization"_s), u"Bearer t-dl-1"_s);
    }

    void downloadFileName_data()
    {
        // The name is taken from the "filename=" parameter, without its quotes and up to the next
        // semicolon. Without that parameter there is no name, and the download still succeeds.
        QTest::addColumn<QByteArray>("disposition");   // empty: no header
        QTest::addColumn<QString>("fileName");         // null: none
        QTest::newRow("quoted with a space") << QByteArray(R"(attachment; filename="my file.xlsx")")
                                             << u"my file.xlsx"_s;
        QTest::newRow("unquoted") << QByteArray("attachment; filename=plain.csv") << u"plain.csv"_s;
        QTest::newRow("followed by a parameter") << QByteArray("attachment; filename=a.csv; size=3") << u"a.csv"_s;
        QTest::newRow("no filename=") << QByteArray("inline") << QString();
        // The extended form "filename*=" does not count as "filename=".
        QTest::newRow("only filename*=") << QByteArray("attachment; filename*=UTF-8''x.pdf") << QString();
        QTest::newRow("no header") << QByteArray() << QString();
    }

    void downloadFileName()
    {
        QFETCH(QByteArray, disposition);
        QFETCH(QString, fileName);
        ScriptedReply answer = ScriptedReply::raw("data", 200, "text/csv");
        if (!disposition.isEmpty())
            answer = answer.withHeader("Content-Disposition", disposition);
        server->on(u"GET"_s, u"/api/v1/export"_s, answer);

        const auto outcome = test::await(api.getBytes(u"/export"_s));
        QVERIFY2(outcome.ok(), qPrintable(outcome.failure()));
        QCOMPARE(outcome.value->filename, fileName.isNull() ? std::nullopt : std::optional<QString>(fileName));
    }

    void downloadFailures_data()
    {
        // A failed getBytes looks for an error text in the reply, while getPublicBytes does not
        // read the body and reports just the status.
        QTest::addColumn<bool>("publicFile");
        QTest::addColumn<ScriptedReply>("answer");
        QTest::addColumn<QString>("error");
        QTest::newRow("JSON error replaces the text")
            << false << reply(R"({"success":false,"error":"File gone"})", 404) << u"File gone"_s;
        // The error is used even without a "success" member, and the number 5 is shown as text.
        QTest::newRow("error a number") << false << reply(R"({"error":5})", 410) << u"5"_s;
        QTest::newRow("error null") << false << reply(R"({"success":false,"error":null})", 403)
                                    << u"Download failed (HTTP 403)"_s;
        QTest::newRow("HTML") << false << ScriptedReply::raw("<html/>", 500, "text/html")
                              << u"Download failed (HTTP 500)"_s;
        QTest::newRow("public file: body not read")
            << true << reply(R"({"success":false,"error":"File gone"})", 404) << u"Download failed (HTTP 404)"_s;
    }

    void downloadFailures()
    {
        QFETCH(bool, publicFile);
        QFETCH(ScriptedReply, answer);
        QFETCH(QString, error);
        // The same relative path leads to two addresses: a public file is below the origin, the
        // other below /api/v1.
        server->on(u"GET"_s, publicFile ? u"/uploads/a.png"_s : u"/api/v1/uploads/a.png"_s, answer);

        const auto outcome = publicFile ? ended(test::await(api.getPublicBytes(u"uploads/a.png"_s)))
                                        : ended(test::await(api.getBytes(u"uploads/a.png"_s)));
        QVERIFY2(outcome.error, qPrintable(outcome.failure));
        QCOMPARE(outcome.error->error, error);
        QCOMPARE(outcome.error->statusCode, std::optional<int>(answer.status));
        // Even where the error text came from a JSON reply, the exception of a download has
        // neither code nor body.
        QVERIFY(!outcome.error->code);
        QVERIFY(!outcome.error->body);
    }

    // A download is held in memory up to its cap and stopped past it with a
    // clear failure; JSON calls keep their own cap.
    void downloadCap_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<bool>("ok");
        // One MiB, 1,048,576 bytes. The test sets the client to the same figure, so the two must
        // be changed together.
        constexpr qsizetype cap = qsizetype(1) << 20;
        QTest::newRow("getBytes at the cap") << u"getBytes"_s << cap << true;
        QTest::newRow("getBytes past the cap") << u"getBytes"_s << cap + 1 << false;
        QTest::newRow("getPublicBytes past the cap") << u"getPublicBytes"_s << cap + 1 << false;
        // Eight times the cap, so the transfer is well under way when it is stopped, unlike one
        // that is over by a single byte.
        QTest::newRow("getBytes far past the cap") << u"getBytes"_s << 8 * cap << false;
        // Twice the download cap, but still accepted: JSON replies are measured against
        // kMaxJsonBytes.
        QTest::newRow("a JSON call is not a download") << u"get"_s << 2 * cap << true;
    }

    void downloadCap()
    {
        QFETCH(QString, op);
        QFETCH(qsizetype, size);
        QFETCH(bool, ok);
        signIn(u"t-1"_s);
        api.setDownloadCap(qint64(1) << 20);
        const QByteArray head = "{\"success\":true,\"pad\":\"";
        // Makes the body exactly "size" bytes long. The head has 23 and the closing quote and
        // brace 2, so at the cap there are 1,048,551 letters of padding. It is also a valid
        // envelope, which the row with the JSON call needs.
        const QByteArray body = head + QByteArray(size - head.size() - 2, 'x') + "\"}";
        answerEverywhere(ScriptedReply::raw(body, 200, "application/json"));
        const Ended result = runOperation(op);
        // Put back before the checks, because a failed check leaves the function and init() does
        // not reset the cap for the next case.
        api.setDownloadCap(ApiClient::kMaxDownloadBytes);
        if (ok) {
            QVERIFY2(result.ok, qPrintable(result.failure));
            return;
        }
        QVERIFY2(result.error, qPrintable(result.failure));
        // The text names the cap in megabytes, which is "1" for the value set above.
        QCOMPARE(result.error->error, i18n::trv(u"net.downloadTooLarge"_s, {{u"mb"_s, u"1"_s}}));
    }

    // A download kept in a file streams past the memory cap; a refusal still
    // reads the server's text.
    void downloadKeptInAFile()
    {
        signIn(u"t-1"_s);
        api.setDownloadCap(qint64(1) << 20);
        // Just over 3 MiB against a cap of 1 MiB, so these downloads would fail if they were held
        // in memory.
        const QByteArray big = QByteArray(3 << 20, 'v') + "end";
        server->on(u"GET"_s, u"/api/v1/files/big"_s, ScriptedReply::raw(big, 200, "video/mp4"));
        server->on(u"GET"_s, u"/uploads/big.mp4"_s, ScriptedReply::raw(big, 200, "video/mp4"));
        server->on(u"GET"_s, u"/api/v1/files/gone"_s, reply(R"({"success":false,"error":"File gone"})", 404));
        const auto kept = test::await(api.getBytes(u"/files/big"_s, {}, KeepIn::file));
        const auto publicFile = test::await(api.getPublicBytes(u"/uploads/big.mp4"_s, KeepIn::file));
        const auto refused = test::await(api.getBytes(u"/files/gone"_s, {}, KeepIn::file));
        // Restored before the checks for the same reason as in downloadCap: a failed one would
        // leave the small cap to later tests.
        api.setDownloadCap(ApiClient::kMaxDownloadBytes);

        for (const auto *outcome : {&kept, &publicFile}) {
            QVERIFY2(outcome->ok(), qPrintable(outcome->failure()));
            const RawDownload &file = *outcome->value;
            // The content is either in memory or in the file; with KeepIn::file the byte array
            // stays empty.
            QVERIFY(file.bytes.isEmpty());
            // After the download the position need not be at the start, so a reader has to go back
            // before reading.
            QVERIFY(file.file && file.file->seek(0));
            QCOMPARE(file.file->readAll(), big);
            QCOMPARE(file.contentType, std::optional<QString>(u"video/mp4"_s));
        }
        QVERIFY(refused.apiError);
        // Even with KeepIn::file the reply of a refused download is read for its error text, so
        // the user sees the server's reason.
        QCOMPARE(refused.apiError->error, u"File gone"_s);
    }

    void getPublicBytesUsesTheOrigin()
    {
        signIn(u"t-1"_s);
        server->on(u"GET"_s, u"/uploads/logo.png"_s,
                   ScriptedReply::raw("PNG", 200, "image/png")
                       .withHeader("Content-Disposition", R"(attachment; filename="logo.png")"));

        const auto outcome = test::await(api.getPublicBytes(u"uploads/logo.png"_s));
        QVERIFY2(outcome.ok(), qPrintable(outcome.failure()));
        QCOMPARE(outcome.value->bytes, QByteArray("PNG"));
        QCOMPARE(outcome.value->contentType, std::optional<QString>(u"image/png"_s));
        // A public file reports no name although the server sent one in the header, unlike
        // getBytes.
        QVERIFY(!outcome.value->filename);
        const test::RecordedRequest sent = server->requests().at(0);
        QCOMPARE(sent.path, u"/uploads/logo.png"_s);
        // The token must not appear in the address of a public file, whereas getBytes puts it
        // there.
        QVERIFY(sent.rawQuery.isEmpty());
    }

    void publicUrl_data()
    {
        // The runner fills the table before init() creates the server, so the origin is not known
        // yet. The placeholder is replaced in the test itself.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");   // "@" stands for the origin
        QTest::newRow("relative") << u"uploads/a.png"_s << u"@/uploads/a.png"_s;
        QTest::newRow("absolute path") << u"/uploads/a.png"_s << u"@/uploads/a.png"_s;
        QTest::newRow("https address") << u"https://cdn.example/a.png"_s << u"https://cdn.example/a.png"_s;
        // The beginning "http" alone decides that a path is left as it is, with no look at what
        // follows.
        QTest::newRow("anything starting http") << u"httpdocs/x"_s << u"httpdocs/x"_s;
    }

    void publicUrl()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(api.publicUrl(path), expected.replace(u"@"_s, server->origin()));
    }

    // --- logging -------------------------------------------------------------

    void tokenNeverReachesTheLog()
    {
        capturedLog.clear();
        // The capture is installed first and the masking afterwards, so the masking handler
        // receives a message before it passes it on. In the other order the capture would hold the
        // unmasked text.
        testLogHandler = qInstallMessageHandler(captureLog);
        log_redaction::install();   // masks before our capture sees a message
        // Turns on the debug lines of the HTTP category, without which the requests might not be
        // logged and there would be nothing to check.
        QLoggingCategory::setFilterRules(u"kelo.http.debug=true"_s);
        signIn(u"tok-secret-4d2f9a"_s);
        server->on(u"GET"_s, u"/api/v1/files/9"_s, ScriptedReply::raw("x", 200));

        // A getBytes call is the telling case, since it has the token in the address as well as in
        // the header.
        const auto outcome = test::await(api.getBytes(u"/files/9"_s));
        QLoggingCategory::setFilterRules(QString());
        // Puts back the original handler, which removes both the masking and the capture, before
        // the checks can write messages of their own.
        qInstallMessageHandler(testLogHandler);
        QVERIFY2(outcome.ok(), qPrintable(outcome.failure()));
        // Shows that the request was logged at all. Without this, an empty log would pass the
        // check for the token below.
        QVERIFY(std::any_of(capturedLog.cbegin(), capturedLog.cend(),
                            [](const QString &line) { return line.contains(u"/files/9"); }));
        for (const QString &line : std::as_const(capturedLog))
            QVERIFY2(!line.contains(u"tok-secret-4d2f9a"), qPrintable(line));
    }
};

// Provides the program's entry point for this class. The generated file included after it is
// needed because a class with Q_OBJECT is defined here in a source file and not in a header.
KELO_TEST_MAIN(TestApiClient)
#include "test_api_client.moc"
