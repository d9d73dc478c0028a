// The save step every form uses: what stops it, what it runs and what it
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
    // Counted before the request, so a run that is refused or still waiting counts too.
    ++*runs;
    try {
        co_await ApiClient::instance().post(u"/things"_s);
    } catch (const ApiException &e) {
        // Only the server client's own exception becomes a refusal text; another kind would leave
        // the task as an exception.
        co_return e.error;
    }
    co_return std::nullopt;
}

} // namespace

// Runs FormSave with areaSave as its work and watches it from three sides: the run counter, the
// requests the server saw, and the saved and failed signals. Each case has its own server, so
// counts start at zero.
class TestFormSave : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::FakeServer> server;
    test::RepliesTaken taken;   // once idle, what the client sent has its reply

private Q_SLOTS:
    void init() { server = test::freshClient(); }
    void cleanup() { server.reset(); }

    void aSecondSubmitWhileOneRunsIsIgnored()
    {
        // The delay keeps the first save under way while the second submit comes in.
        server->on(u"POST"_s, u"/api/v1/things"_s, ScriptedReply::json(saidYes()).delayed(200));
        int runs = 0;
        FormSave save([&runs] { return areaSave(&runs); }, false);
        QSignalSpy saved(&save, &FormSave::saved);
        save.submit();
        save.submit();
        QTRY_COMPARE(saved.count(), 1);
        // Once the client is idle, a second request would have reached the server and would be
        // counted below.
        QVERIFY(taken.waitForIdle());
        QCOMPARE(runs, 1);
        QCOMPARE(server->requests().size(), 1);
    }

    void stopsBeforeTheSave_data()
    {
        QTest::addColumn<bool>("checkPasses");
        QTest::newRow("the check fails") << false;
        QTest::newRow("the step before the save says no") << true;
    }

    void stopsBeforeTheSave()
    {
        QFETCH(bool, checkPasses);
        int runs = 0;
        bool asked = false;
        FormSave save([&runs] { return areaSave(&runs); }, false);
        save.setCheck([checkPasses] { return checkPasses; });
        // The step is a coroutine, so a form can wait for an answer here. False ends the submit
        // before the save.
        save.setProceed([&asked]() -> QCoro::Task<bool> {
            asked = true;
            co_return false;
        });
        QSignalSpy saved(&save, &FormSave::saved);
        QSignalSpy failed(&save, &FormSave::failed);
        save.submit();
        QTRY_VERIFY(!save.isBusy());
        // The order is check first, then this step: it is asked only when the check passed.
        QCOMPARE(asked, checkPasses);
        QVERIFY(taken.waitForIdle());
        QCOMPARE(runs, 0);
        QVERIFY(server->requests().isEmpty());
        // Stopping early is silent. Neither signal fires, and the form is free for another try.
        QCOMPARE(saved.count(), 0);
        QCOMPARE(failed.count(), 0);
    }

    // The area's refusal is said, and another try runs the save again.
    void aRefusalReportsItsTextAndUnlocks()
    {
        server->onJson(u"POST"_s, u"/api/v1/things"_s, test::failure("Name taken"), 409);
        int runs = 0;
        FormSave save([&runs] { return areaSave(&runs); }, true);
        QSignalSpy saved(&save, &FormSave::saved);
        QSignalSpy failed(&save, &FormSave::failed);
        save.submit();
        QTRY_COMPARE(failed.count(), 1);
        QCOMPARE(failed.first().first().toString(), u"Name taken"_s);
        QVERIFY(!save.isBusy());
        QCOMPARE(saved.count(), 0);

        // Replaces the 409 for the same route, so the second try succeeds.
        server->onJson(u"POST"_s, u"/api/v1/things"_s, saidYes());
        save.submit();
        QTRY_COMPARE(saved.count(), 1);
        QCOMPARE(runs, 2);
    }

    void anAreasSaveRunsInPlaceOfTheRequest_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("saved") << 200;
        QTest::newRow("refused") << 409;
    }

    // Locked while it runs; the form closes on a save that worked, unlocks on a refusal.
    void anAreasSaveRunsInPlaceOfTheRequest()
    {
        QFETCH(int, status);
        // Holding the reply freezes the save halfway, so the lock can be seen before the outcome
        // is known.
        server->on(u"POST"_s, u"/api/v1/things"_s,
                   ScriptedReply::json(status == 200 ? saidYes() : test::failure("Name taken"), status).held());
        int runs = 0;
        FormSave save([&runs] { return areaSave(&runs); }, false);
        QSignalSpy saved(&save, &FormSave::saved);
        QSignalSpy failed(&save, &FormSave::failed);
        save.submit();
        save.submit();
        QVERIFY(save.isBusy());
        QVERIFY(server->waitForHeld(1));
        // The second submit came while busy and was dropped, not queued.
        QCOMPARE(runs, 1);
        QVERIFY(server->releaseOldest());
        if (status == 200) {
            QTRY_COMPARE(saved.count(), 1);
            // The lock stays after success, so a form that is about to close can't send the same
            // save twice.
            QVERIFY(save.isBusy());
        } else {
            QTRY_COMPARE(failed.count(), 1);
            QCOMPARE(failed.first().first().toString(), u"Name taken"_s);
            // After a refusal the user has to be able to correct the form and submit again.
            QVERIFY(!save.isBusy());
        }
    }
};

KELO_TEST_MAIN(TestFormSave)
#include "test_form_save.moc"
