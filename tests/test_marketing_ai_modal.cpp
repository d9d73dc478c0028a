// The AI generate modal of the marketing screens: the tile choice, the body it
// posts, the error line and retry, the hold on closing while a request runs,
// and the campaigns page that opens it.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "areas/marketing/ai_generation.h"
#include "i18n/i18n.h"
#include "screens/marketing/campaigns_screen.h"
#include "ui/modal_route.h"
#include "utils/detached.h"
#include "widgets/ai_generate_modal.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QRegularExpression>
#include <memory>

using namespace Qt::StringLiterals;
using namespace test::verbs;

namespace {

// Full path as the server sees it; the options below name the same endpoint without the "/api/v1"
// prefix.
const QString kEndpoint = u"/api/v1/marketing-posts/generate-ai"_s;

// Two tiles, and `more` of the post kinds after them.
marketing_screens::AiGenerateOptions postOptions(int more = 0)
{
    marketing_screens::AiGenerateOptions options;
    options.endpoint = u"/marketing-posts/generate-ai"_s;
    options.infoHint = u"Anything to add?"_s;
    options.labelPrefix = u"mkt2.ccat."_s;
    options.bodyKey = u"category"_s;
    options.subtitle = u"Pick one"_s;
    // The first text of a tile is the value posted under bodyKey and also the end of its label key
    // and object name: "event" gives "mkt2.ccat.event" and "aiTile_event".
    options.tiles = {{u"promotional"_s, u"campaign"_s}, {u"event"_s, u"event"_s}};
    for (int i = 0; i < more; ++i)
        options.tiles.append({u"kind"_s + QString::number(i), u"star"_s});
    options.title = u"Generate"_s;
    return options;
}

// Shared between a test and the coroutine that awaits the modal. An empty result with done set
// means the modal closed without a generation.
struct ModalRun {
    bool done = false;
    std::optional<Json> result;
};

// The parameters are taken by value because the coroutine outlives the call that starts it; its
// own share of the run keeps the object valid even after the fixture lets go of its share.
QCoro::Task<> runModal(QWidget *context, std::shared_ptr<ModalRun> run, int moreTiles)
{
    run->result = co_await marketing_screens::showAiGenerateModal(context, postOptions(moreTiles));
    // Set after the result, so a test that waits for done can read the result at once.
    run->done = true;
}

} // namespace

class TestMarketingAiModal : public QObject, test::ScreenFixture
{
    Q_OBJECT
    std::shared_ptr<ModalRun> run;

    // Returns false instead of asserting, since the test macros return from the function they
    // stand in and would not stop the caller. Callers wrap it in QVERIFY.
    [[nodiscard]] bool openModal(int moreTiles = 0)
    {
        if (!signIn(u"manager"_s, {u"campaigns.create"_s}) || !showWindow(QSize(1100, 800), test::Shown::active))
            return false;
        run = std::make_shared<ModalRun>();
        // The modal is awaited inside the coroutine, so it has to run detached; awaiting it here
        // would block the test before it could click anything.
        utils::detached(runModal(window.get(), run, moreTiles), "test AI modal");
        // The modal may not be there yet when the call above returns, so its generate button
        // serves as the sign that it is built.
        return QTest::qWaitFor([this] { return inRoute<QPushButton>(u"aiGenerate"_s) != nullptr; });
    }

    // These helpers search the open route anew at each call and keep no pointer, so a modal that
    // has closed leaves nothing dangling in the fixture.
    QPushButton *generateButton() const { return inRoute<QPushButton>(u"aiGenerate"_s); }
    QAbstractButton *tile(const QString &key) const { return inRoute<QAbstractButton>(u"aiTile_"_s + key); }
    QLabel *errorLine() const { return inRoute<QLabel>(u"aiError"_s); }

private slots:
    void init() { startClient(); }
    void cleanup()
    {
        // Each test gets a fresh run from openModal, so the outcome of one test cannot be read by
        // the next.
        run.reset();
        endClient();
    }

    void postsTheChosenTileAndTheTrimmedText_data()
    {
        QTest::addColumn<QString>("info");
        QTest::addColumn<QString>("sent");
        QTest::newRow("blank is an empty text") << u"   \n "_s << QString();
        QTest::newRow("trimmed") << u"  spring sale, 20% off \n"_s << u"spring sale, 20% off"_s;
    }

    void postsTheChosenTileAndTheTrimmedText()
    {
        QFETCH(QString, info);
        QFETCH(QString, sent);
        QVERIFY(openModal());
        // Nothing is chosen at the start, and without a tile there is no category to post, so
        // generating is blocked.
        QVERIFY(!generateButton()->isEnabled());
        QCOMPARE(tile(u"event"_s)->accessibleName(), i18n::tr("mkt2.ccat.event"));

        server->onJson(POST, kEndpoint, test::envelope(test::j(R"({"id": 77})")));
        // Choosing event and then promotional shows that the tiles exclude each other: the later
        // click must also clear the earlier tile.
        tile(u"event"_s)->click();
        tile(u"promotional"_s)->click();
        tile(u"promotional"_s)->click();   // a second tap keeps it chosen
        QVERIFY(tile(u"promotional"_s)->isChecked());
        QVERIFY(!tile(u"event"_s)->isChecked());
        inRoute<QPlainTextEdit>(u"aiInfo"_s)->setPlainText(info);
        QVERIFY(generateButton()->isEnabled());
        generateButton()->click();

        QVERIFY(QTest::qWaitFor([this] { return run->done; }));
        QCOMPARE(test::dumped(lastBody(POST, kEndpoint)),
                 test::dumped(ai_generation::body(u"category"_s, u"promotional"_s, sent)));
        // The check above goes through the same helper that builds bodies, so a fault in it could
        // hide on both sides. This one pins the literal text, including key order and the empty
        // additionalInfo for blank input.
        QCOMPARE(QString::fromStdString(lastBody(POST, kEndpoint).dump()),
                 u"{\"category\":\"promotional\",\"additionalInfo\":\""_s + sent + u"\"}"_s);
        QVERIFY(run->result);
        // The caller gets the whole reply, envelope included, so the id is found under "data".
        QCOMPARE((*run->result)["data"]["id"].get<int>(), 77);
        QVERIFY(!route());
    }

    // The tiles share their row out: a full row reaches the grid's right
    // edge, tiles of a row are equally wide and none is narrower than its least.
    void tilesFillTheirRow_data()
    {
        QTest::addColumn<int>("moreTiles");
        QTest::newRow("two tiles") << 0;
        // Nine more make eleven tiles, enough to need a second row at this window size.
        QTest::newRow("more than a row") << 9;
    }

    void tilesFillTheirRow()
    {
        QFETCH(int, moreTiles);
        QVERIFY(openModal(moreTiles));
        QWidget *grid = inRoute<QWidget>(u"aiTiles"_s);
        const QList<QAbstractButton *> tiles = grid->findChildren<QAbstractButton *>(QRegularExpression(u"^aiTile_"_s));
        QCOMPARE(tiles.size(), 2 + moreTiles);
        // Widths are settled by the layout some time after the modal appears, so measuring waits
        // until the grid and its first tile have real sizes.
        QTRY_VERIFY(tiles.first()->width() >= 128 && grid->width() > 400);
        int rowEnd = 0;
        for (const QAbstractButton *t : tiles) {
            // Tiles at another height belong to later rows, which may be partly filled and so say
            // nothing about the right edge.
            if (t->y() != tiles.first()->y())
                continue;
            QCOMPARE(t->width(), tiles.first()->width());
            // QRect::right() is the last pixel inside the rectangle, so one is added to get the
            // edge: a tile at x 0 that is 128 wide has right() 127 and ends at 128.
            rowEnd = qMax(rowEnd, t->geometry().right() + 1);
        }
        // Up to three pixels may stay over, which allows for widths rounded to whole pixels.
        QVERIFY2(grid->width() - rowEnd < 4, qPrintable(QStringLiteral("%1 of %2").arg(rowEnd).arg(grid->width())));
        // Closing the route lets the waiting coroutine finish before cleanup ends the client.
        route()->reject();
        QVERIFY(QTest::qWaitFor([this] { return run->done; }));
    }

    void aFailureShowsItsTextAndARetryClearsIt()
    {
        QVERIFY(openModal());
        server->onJson(POST, kEndpoint, test::failure("Not enough AI credits"), 402);
        tile(u"event"_s)->click();
        generateButton()->click();
        QVERIFY(QTest::qWaitFor([this] { return errorLine()->isVisible(); }));
        QCOMPARE(errorLine()->text(), u"Not enough AI credits"_s);
        QVERIFY(generateButton()->isEnabled());
        // A refusal leaves the modal open and its caller waiting, so the user can try again from
        // the same state.
        QVERIFY(!run->done);

        // The second reply is held so that the modal is still open for the check of the error
        // line; an immediate success could close it first.
        server->on(POST, kEndpoint, test::ScriptedReply::json(test::envelope(test::j(R"({"id": 3})"))).held());
        generateButton()->click();
        QVERIFY(!errorLine()->isVisible());   // gone as soon as the next request starts
        QVERIFY(server->waitForHeld(1));
        QVERIFY(server->release(POST, kEndpoint));
        QVERIFY(QTest::qWaitFor([this] { return run->done; }));
        QCOMPARE(requests(POST, kEndpoint).size(), 2);
        // No tile is clicked again before the retry, so this also shows that the choice survives a
        // failure.
        QCOMPARE(test::dumped(*requests(POST, kEndpoint).constLast().json),
                 test::dumped(ai_generation::body(u"category"_s, u"event"_s, QString())));
        QVERIFY(run->result);
    }

    void cannotBeClosedWhileGenerating()
    {
        QVERIFY(openModal());
        // Holding the reply keeps the modal in its generating state for as long as the checks
        // below need.
        server->on(POST, kEndpoint, test::ScriptedReply::json(test::envelope(test::j(R"({"id": 9})"))).held());
        tile(u"event"_s)->click();
        generateButton()->click();
        QVERIFY(QTest::qWaitFor([this] { return !generateButton()->isEnabled(); }));
        QVERIFY(!inRoute<QToolButton>(u"aiClose"_s)->isEnabled());
        QVERIFY(!tile(u"promotional"_s)->isEnabled());
        QVERIFY(!inRoute<QPlainTextEdit>(u"aiInfo"_s)->isEnabled());

        QTest::keyClick(route(), Qt::Key_Escape);
        // The point near the corner of the route lies outside the modal's panel.
        QTest::mouseClick(route(), Qt::LeftButton, {}, QPoint(5, 5));   // on the barrier
        // A route that closed would be on its way out by now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(route() && route()->isVisible());
        QVERIFY(!run->done);
        QVERIFY(server->waitForHeld(1));
        // The reply is what ends the wait: once it is let go the modal closes by itself.
        QVERIFY(server->release(POST, kEndpoint));
        QVERIFY(QTest::qWaitFor([this] { return run->done; }));
        QVERIFY(run->result);   // the reply still reaches the caller
    }

    void closingWithoutAGenerationReturnsNothing()
    {
        QVERIFY(openModal());
        inRoute<QToolButton>(u"aiClose"_s)->click();
        QVERIFY(QTest::qWaitFor([this] { return run->done; }));
        // An empty optional lets the caller tell a plain close from a generation and skip its
        // reload.
        QVERIFY(!run->result);
        QVERIFY(requests(POST, kEndpoint).isEmpty());
    }

    void theCampaignsPageGeneratesThenReloads_data()
    {
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<bool>("offered");
        QTest::newRow("may create") << QStringList{u"campaigns.create"_s} << true;
        // The right to edit campaigns does not bring the AI button; the right to create them does.
        QTest::newRow("may not create") << QStringList{u"campaigns.edit"_s} << false;
    }

    void theCampaignsPageGeneratesThenReloads()
    {
        QFETCH(QStringList, permissions);
        QFETCH(bool, offered);
        const QString list = u"/api/v1/marketing-posts/campaigns"_s;
        const QString generate = u"/api/v1/marketing-posts/campaigns/generate-ai"_s;
        QVERIFY(signIn(u"manager"_s, permissions));
        server->onJson(GET, list, test::pageReply(Json::array(), 1, 1, 0));
        QVERIFY(showWindow(QSize(1200, 800), test::Shown::active));
        auto *page = place(new CampaignsScreen);
        // The fourth counter is read last, after the list, so its value shows that the page's
        // first load is over. Requests from that load would otherwise mix with those counted
        // below.
        QVERIFY(QTest::qWaitFor([&] { return page->counters()[3].has_value(); }));
        // The button is looked up among what is shown, so a user without the right is expected to
        // find none.
        QCOMPARE(shown<QPushButton>(u"campAi"_s) != nullptr, offered);
        if (!offered)
            return;

        server->onJson(POST, generate, test::envelope(test::j(R"({"id": 12})")));
        // Forgets the first load, so the five requests awaited below can come from the reload
        // alone.
        server->clearRequests();
        shown<QPushButton>(u"campAi"_s)->click();
        QVERIFY(QTest::qWaitFor([this] { return inRoute<QAbstractButton>(u"aiTile_flash_sale"_s) != nullptr; }));
        // The page offers its own set of twenty kinds, posted to its own endpoint, through the
        // same modal.
        QCOMPARE(route()->findChildren<QAbstractButton *>(QRegularExpression(u"^aiTile_"_s)).size(), 20);
        inRoute<QAbstractButton>(u"aiTile_flash_sale"_s)->click();
        inRoute<QPushButton>(u"aiGenerate"_s)->click();
        QVERIFY(QTest::qWaitFor([&] { return requests(GET, list).size() == 5; }));   // the list, then four counters
        QCOMPARE(QString::fromStdString(lastBody(POST, generate).dump()),
                 u"{\"category\":\"flash_sale\",\"additionalInfo\":\"\"}"_s);
        QCOMPARE(snack(), i18n::tr("mkt2.generated"));
    }
};

KELO_TEST_MAIN(TestMarketingAiModal)
#include "test_marketing_ai_modal.moc"
