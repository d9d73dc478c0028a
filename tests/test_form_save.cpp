// The save step every form uses: where it sends, what stops it, and what it
// reports, without any widget.
#include "fake_server.h"
#include "replies_taken.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "api/api_client.h"
#include "widgets/form/form_save.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;
using test::ScriptedReply;

namespace {

Json saidYes() { return test::envelope(Json::object()); }

// An area object's save: it asks the server and ends with its refusal text or nothing.
QCoro::Task<std::optional<QString>> areaSave(int *runs)
{
    ++*runs;
    try {
        co_await ApiClient::instance().post(u"/things"_s);
    } catch (const ApiException &e) {
        co_return e.error;
    }
    co_return std::nullopt;
}

Json body()
{
    Json body = Json::object();
    body["name"] = "Ann";
    return body;
}

} // namespace

class TestFormSave : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::FakeServer> server;
    test::RepliesTaken taken;   // once idle, what the client sent has its reply

private Q_SLOTS:
    void init() { server = test::freshClient(); }
    void cleanup() { server.reset(); }

    void sendsToTheTarget_data()
    {
        QTest::addColumn<std::optional<qint64>>("editId");
        QTest::addColumn<bool>("put");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::newRow("new record") << std::optional<qint64>() << false << u"POST"_s << u"/api/v1/things"_s;
        QTest::newRow("edit") << std::optional<qint64>(5) << false << u"PUT"_s << u"/api/v1/things/5"_s;
        QTest::newRow("a resource that always exists") << std::optional<qint64>() << true << u"PUT"_s
                                                        << u"/api/v1/things"_s;
    }

    void sendsToTheTarget()
    {
        QFETCH(std::optional<qint64>, editId);
        QFETCH(bool, put);
        QFETCH(QString, method);
        QFETCH(QString, path);
        server->onJson(method, path, saidYes());
        FormSave save({u"/things"_s, editId, put ? FormSave::Method::put : FormSave::Method::byEditId});
        QSignalSpy saved(&save, &FormSave::saved);
        QSignalSpy busy(&save, &FormSave::busyChanged);
        save.submit(&body);
        QVERIFY(save.isBusy());
        QTRY_COMPARE(saved.count(), 1);
        QCOMPARE(server->requests().size(), 1);
        QCOMPARE(server->requests().first().method, method);
        QCOMPARE(server->requests().first().path, path);
        QCOMPARE(*server->requests().first().json, body());
        // The form closes on success: its buttons stay locked until then.
        QCOMPARE(busy.count(), 1);
        QVERIFY(save.isBusy());
    }

    void aSecondSubmitWhileOneRunsIsIgnored()
    {
        server->on(u"POST"_s, u"/api/v1/things"_s, ScriptedReply::json(saidYes()).delayed(200));
        FormSave save({u"/things"_s, std::nullopt});
        QSignalSpy saved(&save, &FormSave::saved);
        save.submit(&body);
        save.submit(&body);
        QTRY_COMPARE(saved.count(), 1);
        QVERIFY(taken.waitForIdle());
        QCOMPARE(server->requests().size(), 1);
    }

    void stopsBeforeTheRequest_data()
    {
        QTest::addColumn<bool>("checkPasses");
        QTest::newRow("the check fails") << false;
        QTest::newRow("the step before the request says no") << true;
    }

    void stopsBeforeTheRequest()
    {
        QFETCH(bool, checkPasses);
        FormSave save({u"/things"_s, std::nullopt});
        bool bodyBuilt = false;
        save.setCheck([checkPasses] { return checkPasses; });
        save.setProceed([](Json) -> QCoro::Task<bool> { co_return false; });
        QSignalSpy saved(&save, &FormSave::saved);
        QSignalSpy failed(&save, &FormSave::failed);
        save.submit([&bodyBuilt] {
            bodyBuilt = true;
            return body();
        });
        QTRY_VERIFY(!save.isBusy());
        QCOMPARE(bodyBuilt, checkPasses);
        QVERIFY(taken.waitForIdle());
        QVERIFY(server->requests().isEmpty());
        QCOMPARE(saved.count(), 0);
        QCOMPARE(failed.count(), 0);
    }

    void aRefusalReportsItsTextAndUnlocks_data()
    {
        QTest::addColumn<bool>("ownText");
        QTest::addColumn<QString>("shown");
        QTest::newRow("the server's text") << false << u"Name taken"_s;
        QTest::newRow("the form's own text") << true << u"code: taken"_s;
    }

    void aRefusalReportsItsTextAndUnlocks()
    {
        QFETCH(bool, ownText);
        QFETCH(QString, shown);
        Json refusal = test::failure("Name taken");
        refusal["code"] = "taken";
        server->onJson(u"PUT"_s, u"/api/v1/things/9"_s, refusal, 409);
        FormSave save({u"/things"_s, 9});
        if (ownText)
            save.setErrorText(
                [](const ApiException &e) -> QString { return u"code: "_s + e.code.value_or(QString()); });
        QSignalSpy saved(&save, &FormSave::saved);
        QSignalSpy failed(&save, &FormSave::failed);
        save.submit(&body);
        QTRY_COMPARE(failed.count(), 1);
        QCOMPARE(failed.first().first().toString(), shown);
        QVERIFY(!save.isBusy());
        QCOMPARE(saved.count(), 0);

        // Another try goes out again.
        server->onJson(u"PUT"_s, u"/api/v1/things/9"_s, saidYes());
        save.submit(&body);
        QTRY_COMPARE(saved.count(), 1);
    }

    void anAreasSaveRunsInPlaceOfTheRequest_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("saved") << 200;
        QTest::newRow("refused") << 409;
    }

    // The same locking and outcome as a request of its own; the form's body is not built.
    void anAreasSaveRunsInPlaceOfTheRequest()
    {
        QFETCH(int, status);
        server->on(u"POST"_s, u"/api/v1/things"_s,
                   ScriptedReply::json(status == 200 ? saidYes() : test::failure("Name taken"), status).held());
        int runs = 0;
        FormSave save([&runs] { return areaSave(&runs); }, false);
        QSignalSpy saved(&save, &FormSave::saved);
        QSignalSpy failed(&save, &FormSave::failed);
        bool bodyBuilt = false;
        const auto built = [&bodyBuilt] {
            bodyBuilt = true;
            return body();
        };
        save.submit(built);
        save.submit(built);
        QVERIFY(save.isBusy());
        QVERIFY(server->waitForHeld(1));
        QCOMPARE(runs, 1);
        QVERIFY(server->releaseOldest());
        if (status == 200) {
            QTRY_COMPARE(saved.count(), 1);
            QVERIFY(save.isBusy());
        } else {
            QTRY_COMPARE(failed.count(), 1);
            QCOMPARE(failed.first().first().toString(), u"Name taken"_s);
            QVERIFY(!save.isBusy());
        }
        QVERIFY(!bodyBuilt);
        QVERIFY(save.path().isEmpty());
    }
};

KELO_TEST_MAIN(TestFormSave)
#include "test_form_save.moc"
