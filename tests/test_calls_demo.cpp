// The demo's telephony: a live call rings when asked (by anyone on the
// machine, without signing in), and joins the call log at its top while it
// rings. No call plays unasked but the first one, a minute after the stream
// is first opened.
#include "demo_fixture.h"
#include "test_main.h"

#include "models/call.h"

using namespace Qt::StringLiterals;

class TestCallsDemo : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::DemoFixture> demo;

    DemoReply ring()
    {
        DemoRequest request;   // no token: the route is the demo's own
        request.method = u"POST"_s;
        request.path = u"/api/v1/demo/calls/ring"_s;
        return demo->server().answer(request);
    }

private Q_SLOTS:
    void init() { demo = std::make_unique<test::DemoFixture>(); }

    void aCallRingsWhenAsked()
    {
        QList<qint64> ids;
        for (int i = 0; i < 2; ++i) {
            const DemoReply reply = ring();
            QCOMPARE(reply.status, 200);
            const LiveCall call = LiveCall::fromJson(reply.body["data"]);
            QVERIFY(call.id != 0 && !ids.contains(call.id));
            ids.append(call.id);
            QVERIFY(!call.ended());
            QVERIFY(call.number.startsWith(u'+'));
            QVERIFY(call.startedAt && qAbs(call.startedAt->secsTo(QDateTime::currentDateTime())) < 60);

            const Json log = demo->api(u"GET"_s, u"/calls"_s).body["data"];
            QCOMPARE(log[0].value("id", qint64(0)), call.id);
            QCOMPARE(log[0].value("call_status", std::string()), "ringing");
        }
    }
};

KELO_TEST_MAIN(TestCallsDemo)
#include "test_calls_demo.moc"
