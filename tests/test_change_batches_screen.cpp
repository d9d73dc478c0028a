// The AI change history page: what the list asks and the counters over it,
// a batch's line, and its sheet: items with their parameters and SQL, a
// refused detail as a snack bar, and one sheet for taps while it loads.
#include "await.h"
#include "change_batch_fixtures.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "areas/company/change_batches_area.h"
#include "screens/company/change_batches_screen.h"
#include "ui/expansion_tile.h"
#include "widgets/responsive_table.h"
#include "widgets/stat_cards.h"

#include <QAccessible>
#include <QLabel>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::batches;

namespace {

// The names of the table rows under `node`, as a screen reader walks the accessible tree.
void collectRowNames(QAccessibleInterface *node, QStringList &names)
{
    for (int i = 0; node && i < node->childCount(); ++i) {
        QAccessibleInterface *child = node->child(i);
        if (child && child->role() == QAccessible::Row)
            names.append(child->text(QAccessible::Name));
        collectRowNames(child, names);
    }
}

QStringList accessibleRowNames(QWidget *root)
{
    QStringList names;
    collectRowNames(QAccessible::queryAccessibleInterface(root), names);
    return names;
}

} // namespace

class TestChangeBatchesScreen : public QObject, test::ScreenFixture
{
    Q_OBJECT

    ChangeBatchesScreen *screen_ = nullptr;

    void open(const QList<Json> &rows)
    {
        QVERIFY(signIn(u"manager"_s, {u"company.changes.view"_s}));
        server->respond(GET, kBatches, [rows](const test::RecordedRequest &r) {
            return test::ScriptedReply::json(test::pageOf(rows, r));
        });
        server->onJson(GET, kStats, statsReply(12, 8, 3, 1));
        screen_ = place(new ChangeBatchesScreen(window.get()));
        QVERIFY(taken->waitForIdle());
    }

private Q_SLOTS:
    void initTestCase() { useEnglishLight(this); }

    void init()
    {
        startClient();
        QVERIFY(showWindow(QSize(700, 900)));
    }

    void cleanup()
    {
        closeWhatIsOpen();
        screen_ = nullptr;
        endClient();
    }

    void theListAndItsCounters()
    {
        open({batchRow(5, "partial", 4, 3, 1, "Name"), batchRow(6, nullptr, 2, 2, 0)});
        QCOMPARE(test::queryItemsOf(requests(GET, kBatches).first()), (QStringList{u"page=1"_s, u"limit=25"_s}));
        // Once at start and once after the first page.
        QCOMPARE(asked(GET, kStats), 2);
        QTRY_VERIFY(shown<StatCardsRow>(u"chgStats"_s));
        QCOMPARE(shown<StatCardsRow>(u"chgStats"_s)->cards().size(), 4);
        const QList<QLabel *> subtitles = shownAll<QLabel>(u"chgRowSubtitle"_s);
        QCOMPARE(subtitles.size(), 2);
        QVERIFY(subtitles.at(0)->text().startsWith(u"3/4 ✓ · 1 ✗ · Name Petrosyan · "_s));
        QVERIFY(subtitles.at(1)->text().startsWith(u"2/2 ✓ · "_s));
        QCOMPARE(shownAll(u"chgFailedMark"_s).size(), 1);
        QCOMPARE(shownAll(u"chgRobotMark"_s).size(), 1);
        // Another outcome: the list and the counters again.
        QVERIFY(press(u"listChip3"_s));
        QVERIFY(taken->waitForIdle());
        QCOMPARE(test::queryItemsOf(*lastRequest(GET, kBatches)), (QStringList{u"page=1"_s, u"limit=25"_s, u"status=failed"_s}));
        QCOMPARE(asked(GET, kStats), 3);
    }

    // A screen reader reads the wide table row by row, each by its batch's message and outcome.
    void aScreenReaderReadsEachRow()
    {
        window->resize(1300, 900);
        open({batchRow(5, "partial", 4, 3, 1, "Name"), batchRow(6, nullptr, 2, 2, 0)});
        auto *table = screen_->findChild<ResponsiveTable *>();
        QVERIFY(table);
        QTRY_VERIFY(!table->isNarrow());
        const QString message = u"Raise the prices of chairs by 5%, "_s;
        QTRY_COMPARE(accessibleRowNames(table),
                     (QStringList{message + u"3/4 ✓ · 1 ✗ · Name Petrosyan"_s, message + u"2/2 ✓"_s}));
    }

    void aBatchOpensItsSheet()
    {
        open({batchRow(5, "partial", 3, 1, 1)});
        server->onJson(GET, itemsPath(5), detailReply());
        startOpening(screen_->area()->rows().first());
        QTRY_VERIFY(route());
        QCOMPARE(route()->findChildren<ExpansionTile *>().size(), 3);
        QCOMPARE(inRoute<QLabel>(u"chgMessage"_s)->text(), u"Move the chairs"_s);
        QCOMPARE(inRoute<QLabel>(u"chgCode"_s)->text(), u"UPDATE products SET price = $1 WHERE id = $2\n-- Params: [1,\"x\"]"_s);
        QCOMPARE(inRoute<QLabel>(u"chgUuid"_s)->text(), u"uuid-5"_s);
    }

    void oneSheetForTapsWhileItLoads()
    {
        open({batchRow(5, "partial", 3, 1, 1)});
        server->on(GET, itemsPath(5), test::ScriptedReply::json(detailReply()).held());
        const change_history::ChangeBatch batch = screen_->area()->rows().first();
        startOpening(batch);
        QVERIFY(server->waitForHeld(1));
        startOpening(batch);
        server->releaseAll();
        QTRY_VERIFY(route());
        QVERIFY(taken->waitForIdle());
        QCOMPARE(asked(GET, itemsPath(5)), 1);
        QCOMPARE(window->findChildren<ModalRoute *>().size(), 1);
    }

    void aRefusedDetailOpensNoSheet()
    {
        open({batchRow(7, "failed", 1, 0, 1)});
        server->onJson(GET, itemsPath(7), test::failure("Batch not found"), 404);
        startOpening(screen_->area()->rows().first());
        QTRY_COMPARE(snack(), u"Batch not found"_s);
        QVERIFY(!route());
    }

private:
    void startOpening(const change_history::ChangeBatch &batch)
    {
        // As a tap does: the opening runs on while the test goes on.
        [](ChangeBatchesScreen *screen, change_history::ChangeBatch row) -> QCoro::Task<> {
            co_await screen->openDetail(std::move(row));
        }(screen_, batch);
    }
};

KELO_TEST_MAIN(TestChangeBatchesScreen)
#include "test_change_batches_screen.moc"
