// The AI edit of product pictures: three requests at a time over one queue,
// the bodies, a lack of credits stopping the queue, partial failures and their
// retry, stop, revert, the credits figure, and results that arrive after the
// dialog closed.
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "i18n/i18n.h"
#include "models/readers.h"
#include "screens/products/image_edit_dialog.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>

using namespace Qt::StringLiterals;
using namespace test::verbs;

namespace {

const QString kEdit = u"/api/v1/products/image-edit"_s;

// Each entry is a shared JSON object, so a copy of the list still points at the same entries. That
// is how the tests read the dialog's edits through their own list. Pictures count from 1 and the
// list from 0: entries(5) puts p1.png at index 0 and p5.png at index 4.
QList<GalleryEntry> entries(int count)
{
    QList<GalleryEntry> list;
    for (int i = 1; i <= count; ++i) {
        auto entry = std::make_shared<Json>(Json::object());
        (*entry)["media_type"] = "image";
        (*entry)["media_url"] = u"/uploads/p%1.png"_s.arg(i);
        list.append(entry);
    }
    return list;
}

QString urlOf(const GalleryEntry &entry) { return models::textAt(*entry, "media_url"); }

// The number in "/uploads/p<n>.png".
int pictureOf(const test::RecordedRequest &r)
{
    // An address that does not end in /p<digits>.png gives 0, because an empty capture turns into
    // 0. So "/uploads/p4.png" gives 4, but the already edited "/uploads/e4.png" gives 0.
    const QString url = models::textAt(r.json.value_or(Json::object()), "image_url");
    static const QRegularExpression number(u"/p(\\d+)\\.png$"_s);
    return number.match(url).captured(1).toInt();
}

test::ScriptedReply edited(int n, double credits = 0.25)
{
    Json data = Json::object();
    data["url"] = u"/uploads/e%1.png"_s.arg(n);
    data["credits"] = credits;
    return test::ScriptedReply::json(test::envelope(data));
}

} // namespace

// Each test opens the dialog over numbered pictures, scripts the server's answers by picture
// number, clicks the real buttons and then checks the requests, the entries and the status text.
// Held replies keep requests in flight until the test releases them, which fixes the order of
// events. The dialog sits in a QPointer because one test deletes it in mid-run.
class TestProductImageEdit : public QObject, test::ScreenFixture
{
    Q_OBJECT
    QPointer<ImageEditDialog> dialog;
    QList<GalleryEntry> list;
    int changes = 0;

    // Signs in and shows the window before the dialog is built, and resets the change counter. The
    // callback captures the test object and not the dialog, so it can still count after the dialog
    // is gone.
    [[nodiscard]] bool open(int count)
    {
        if (!signIn(u"manager"_s) || !showWindow(QSize(900, 800)))
            return false;
        list = entries(count);
        changes = 0;
        dialog = place(new ImageEditDialog(list, [this] { ++changes; }, window.get()));
        return true;
    }

    // Needs a living dialog, and gives null for a name or widget type that is not there.
    template <typename W = QWidget>
    W *child(const QString &name) const { return dialog->findChild<W *>(name); }

    // The default prompt has blanks at both ends on purpose: the body checked in
    // threeAtATimeOverOneQueue must hold the trimmed "white background".
    void start(const QString &prompt = u"  white background  "_s)
    {
        child<QPlainTextEdit>(u"iePrompt"_s)->setPlainText(prompt);
        child<QPushButton>(u"ieRun"_s)->click();
    }

    // Tells only that no run is going on, so call it after start(). A deleted dialog never counts
    // as ended: the wait then uses up its 10 seconds and returns false.
    [[nodiscard]] bool ended() const
    {
        return QTest::qWaitFor([this] { return dialog && !dialog->isRunning(); }, 10000);
    }

private Q_SLOTS:
    void init() { startClient(); }
    void cleanup() { endClient(); }

    // The figure has at least one decimal and at most two: 3.0 keeps its zero, while 1.25 needs
    // both places. 0.125 is exact in binary, so it is a true tie between 0.12 and 0.13 and must go
    // up.
    void creditsFigure_data()
    {
        QTest::addColumn<double>("credits");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 3.0 << u"3.0"_s;
        QTest::newRow("half") << 2.5 << u"2.5"_s;
        QTest::newRow("rounded up") << 0.125 << u"0.13"_s;
        QTest::newRow("none") << 0.0 << u"0.0"_s;
        QTest::newRow("quarters") << 1.25 << u"1.25"_s;
    }
    void creditsFigure()
    {
        QFETCH(double, credits);
        QFETCH(QString, text);
        QCOMPARE(ImageEditDialog::creditsText(credits), text);
    }

    void threeAtATimeOverOneQueue()
    {
        QVERIFY(open(5));
        // The handler reads this flag through a reference at each request, so a change applies to
        // the requests that come after it.
        bool hold = true;
        server->respond(POST, kEdit, [&hold](const test::RecordedRequest &r) {
            return hold ? edited(pictureOf(r)).held() : edited(pictureOf(r));
        });
        start();
        QTRY_COMPARE(requests(POST, kEdit).size(), 3);
        QVERIFY(server->waitForHeld(3));
        QCOMPARE(taken->sent(POST, kEdit), 3);   // the fourth waits for a free worker
        QCOMPARE(requests(POST, kEdit).size(), 3);
        QCOMPARE(test::dumped(*requests(POST, kEdit).at(0).json), uR"({"image_url":"/uploads/p1.png","prompt":"white background"})"_s);
        QVERIFY(server->releaseOldest());
        QTRY_COMPARE(requests(POST, kEdit).size(), 4);
        QCOMPARE(pictureOf(requests(POST, kEdit).at(3)), 4);
        // Two of the first three are still held and the fourth has joined them, which makes three
        // again.
        QVERIFY(server->waitForHeld(3));
        // Must come before releaseAll(): the fifth picture is requested only once a worker is
        // free, and if its reply were held too, nothing would release it and the run would not
        // end.
        hold = false;
        server->releaseAll();
        QVERIFY(ended());
        QCOMPARE(requests(POST, kEdit).size(), 5);
        QCOMPARE(urlOf(list.at(2)), u"/uploads/e3.png"_s);
        QCOMPARE(changes, 5);
        QCOMPARE(dialog->statusText(),
                 i18n::tr("pai.batchDone").replace(u"{n}"_s, u"5"_s).replace(u"{credits}"_s, u"1.25"_s));
    }

    void emptyPromptSendsNothing()
    {
        QVERIFY(open(2));
        start(u"   "_s);
        QCOMPARE(dialog->statusText(), i18n::tr("pai.needPrompt"));
        // Waiting first gives the empty check its meaning, since a request still on its way would
        // otherwise go unnoticed.
        QVERIFY(taken->waitForIdle());
        QVERIFY(requests(POST, kEdit).isEmpty());
    }

    // The server can name the lack of credits in "code" or in "reason", in upper or lower case.
    // Either one alone must stop the queue.
    void lackOfCreditsStopsTheQueue_data()
    {
        QTest::addColumn<QByteArray>("refusal");
        QTest::newRow("code") << QByteArray(R"({"success": false, "error": "No credits left", "code": "NO_CREDITS"})");
        QTest::newRow("reason") << QByteArray(R"({"success": false, "error": "No credits left", "reason": "no_credits"})");
    }
    void lackOfCreditsStopsTheQueue()
    {
        QFETCH(QByteArray, refusal);
        QVERIFY(open(5));
        server->respond(POST, kEdit, [refusal](const test::RecordedRequest &r) {
            const int n = pictureOf(r);
            if (n == 2)
                return test::ScriptedReply::json(test::j(refusal), 403);
            return edited(n).held();
        });
        start();
        // The refusal comes first; the two others are in flight.
        QVERIFY(server->waitForHeld(2));
        // The refusal has to reach the dialog before the others are released. Otherwise picture 1
        // or 3 could finish first, and its free worker would start picture 4 before the queue knew
        // it had to stop.
        QVERIFY(taken->waitFor(POST, kEdit, 1));
        server->releaseAll();
        QVERIFY(ended());
        QVERIFY(taken->waitForIdle());
        QCOMPARE(requests(POST, kEdit).size(), 3);   // the two in flight finished, none more started
        const QList<IeItemPtr> &items = dialog->items();
        QCOMPARE(items.at(0)->status, IeStatus::done);
        QCOMPARE(items.at(1)->status, IeStatus::error);
        QCOMPARE(items.at(2)->status, IeStatus::done);
        QCOMPARE(items.at(3)->status, IeStatus::idle);
        QCOMPARE(items.at(4)->status, IeStatus::idle);
        // The server's own text comes first, then the count of the two pictures that finished. No
        // retry is offered here, although one picture has failed.
        QCOMPARE(dialog->statusText(), u"No credits left · "_s + i18n::tr("pai.batchPartial").replace(u"{ok}"_s, u"2"_s));
        QVERIFY(!child<QPushButton>(u"ieRetry"_s)->isVisible());
    }

    void otherFailuresOfferARetryOfTheFailed()
    {
        QVERIFY(open(3));
        server->respond(POST, kEdit, [](const test::RecordedRequest &r) {
            const int n = pictureOf(r);
            if (n == 2)
                return test::ScriptedReply::json(test::failure("Model busy"), 500);
            // A success reply with an empty address counts as a failure too. As it brings no error
            // text, the dialog shows its general one, and the entry keeps p3.png.
            if (n == 3) {
                Json data = Json::object();
                data["url"] = "";
                return test::ScriptedReply::json(test::envelope(data));
            }
            return edited(n);
        });
        start();
        QVERIFY(ended());
        QCOMPARE(dialog->items().at(1)->error.value_or(QString()), u"Model busy"_s);
        QCOMPARE(dialog->items().at(2)->error.value_or(QString()), i18n::tr("pai.error"));
        QCOMPARE(urlOf(list.at(2)), u"/uploads/p3.png"_s);
        QCOMPARE(dialog->statusText(), i18n::tr("pai.batchDonePartial")
                                           .replace(u"{ok}"_s, u"1"_s).replace(u"{n}"_s, u"3"_s)
                                           .replace(u"{credits}"_s, u"0.25"_s).replace(u"{failed}"_s, u"2"_s));
        QVERIFY(child<QPushButton>(u"ieRetry"_s)->isVisible());
        server->respond(POST, kEdit, [](const test::RecordedRequest &r) { return edited(pictureOf(r)); });
        child<QPushButton>(u"ieRetry"_s)->click();
        // Three requests from the first run and two retried ones make five. Picture 1 is done and
        // is not sent again.
        QVERIFY(QTest::qWaitFor([this] { return requests(POST, kEdit).size() == 5; }));
        QVERIFY(ended());
        // The two retries may arrive in either order, so their sum is compared: among pictures 1
        // to 3 only 2 and 3 add up to 5.
        QCOMPARE(pictureOf(requests(POST, kEdit).at(3)) + pictureOf(requests(POST, kEdit).at(4)), 5);
        // The text covers the whole batch and not just the retry: all 3 pictures, and 0.25 from
        // the first run plus twice 0.25 from the second.
        QCOMPARE(dialog->statusText(), i18n::tr("pai.batchDone").replace(u"{n}"_s, u"3"_s).replace(u"{credits}"_s, u"0.75"_s));
    }

    void stopLetsTheRunningFinish()
    {
        QVERIFY(open(5));
        server->respond(POST, kEdit, [](const test::RecordedRequest &r) { return edited(pictureOf(r)).held(); });
        start();
        QTRY_COMPARE(requests(POST, kEdit).size(), 3);
        child<QPushButton>(u"ieStop"_s)->click();
        // Checked while the replies are still held, so the run cannot have ended yet and the text
        // is the one for stopping, not for stopped.
        QCOMPARE(dialog->statusText(), i18n::tr("pai.batchStopping"));
        QVERIFY(!child<QPushButton>(u"ieStop"_s)->isEnabled());
        QVERIFY(server->waitForHeld(3));
        server->releaseAll();
        QVERIFY(ended());
        QVERIFY(taken->waitForIdle());
        QCOMPARE(requests(POST, kEdit).size(), 3);
        QCOMPARE(dialog->items().at(4)->status, IeStatus::idle);
        QCOMPARE(dialog->statusText(), i18n::tr("pai.batchStopped").replace(u"{ok}"_s, u"3"_s).replace(u"{n}"_s, u"5"_s)
                                           .replace(u"{credits}"_s, u"0.75"_s));
    }

    void revertGoesBackToTheFirstAddress()
    {
        QVERIFY(open(2));
        int round = 0;
        // Round 0 turns p1 into e10 and p2 into e20. In round 1 the pictures sent are edited ones,
        // for which pictureOf() gives 0, so both become e1.
        server->respond(POST, kEdit, [&round](const test::RecordedRequest &r) { return edited(pictureOf(r) * 10 + round); });
        start();
        QVERIFY(ended());
        round = 1;
        start();
        QVERIFY(ended());
        // Index 2 is the first request of the second round. It must start from the edited picture,
        // not from the original.
        QCOMPARE(test::dumped(*requests(POST, kEdit).at(2).json).contains(u"/uploads/e"_s), true);
        // Credits add up over the rounds of one picture: 0.25 twice.
        QCOMPARE(dialog->items().at(0)->credits, 0.5);
        child<QPushButton>(u"ieRevert"_s)->click();
        // The expected address is worked out from the selected index, so the test does not depend
        // on which picture the dialog has selected.
        QCOMPARE(urlOf(list.at(dialog->current())), u"/uploads/p%1.png"_s.arg(dialog->current() + 1));
        QCOMPARE(dialog->items().at(dialog->current())->credits, 0.0);
        QCOMPARE(dialog->statusText(), i18n::tr("pai.reverted"));
        child<QPushButton>(u"ieRevertAll"_s)->click();
        QCOMPARE(urlOf(list.at(0)), u"/uploads/p1.png"_s);
        QCOMPARE(urlOf(list.at(1)), u"/uploads/p2.png"_s);
        // Only one is counted, because the selected picture was already back at its first address.
        QCOMPARE(dialog->statusText(), i18n::tr("pai.batchReverted").replace(u"{n}"_s, u"1"_s));
        QCOMPARE(dialog->items().at(1)->status, IeStatus::idle);
    }

    void resultsAfterCloseTouchOnlyTheEntries()
    {
        QVERIFY(open(5));
        server->respond(POST, kEdit, [](const test::RecordedRequest &r) { return edited(pictureOf(r)).held(); });
        start();
        QTRY_COMPARE(requests(POST, kEdit).size(), 3);
        QVERIFY(server->waitForHeld(3));
        // From here on the QPointer is null, so child() and ended() can no longer be used. What is
        // left to check is the change counter, the entries and the requests.
        delete dialog.data();
        server->releaseAll();
        QTRY_COMPARE(changes, 3);
        QCOMPARE(urlOf(list.at(0)), u"/uploads/e1.png"_s);
        QVERIFY(taken->waitForIdle());   // a queue that went on would have sent the fourth by now
        QCOMPARE(requests(POST, kEdit).size(), 3);
        QCOMPARE(urlOf(list.at(3)), u"/uploads/p4.png"_s);
    }
};

KELO_TEST_MAIN(TestProductImageEdit)
#include "test_product_image_edit.moc"
