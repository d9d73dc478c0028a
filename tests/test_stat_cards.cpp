// Stat cards: the grid of given values, the strip that loads its own, and counters.
#include "await.h"
#include "fake_server.h"
#include "screen_fixture.h"
#include "test_main.h"

#include "api/api_client.h"
#include "theme.h"
#include "ui/elided_label.h"
#include "widgets/stat_cards.h"

#include <QFrame>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// Numbered labels with one shared value; a case changes single entries afterwards.
QList<StatCard> cards(int count, const QString &value = u"12"_s)
{
    QList<StatCard> list;
    for (int i = 0; i < count; ++i)
        list.append({u"Card %1"_s.arg(i), value, u"people"_s, Qt::blue});
    return list;
}

// The shape of a successful answer. Null data still leaves a "data" key, so a case that wants none
// has to erase it.
Json envelope(const Json &data)
{
    Json reply = Json::object();
    reply["success"] = true;
    reply["data"] = data;
    return reply;
}

} // namespace

// The row gets its values from the case, while the bar and countOf() ask the scripted server for
// theirs, so their route has to be set before the widget is made or the call awaited. page() makes
// a new window for each case that shows something; widgets added to its layout become the window's
// children and are deleted with it.
class TestStatCards : public QObject, test::ScreenFixture
{
    Q_OBJECT

    QVBoxLayout *page(int width = 1000)
    {
        window = std::make_unique<QWidget>();
        window->resize(width, 600);
        auto *layout = new QVBoxLayout(window.get());
        // Without margins a row is as wide as the window, and the widths worked out below rely on
        // that.
        layout->setContentsMargins(0, 0, 0, 0);
        return layout;
    }

private Q_SLOTS:
    // Once for all cases, before any card is built: the expected text height below is measured
    // with the theme's font.
    void initTestCase() { theme::applyToApp(theme::buildAppThemeNamed(u"light"_s)); }

    void init()
    {
        startClient();
    }

    void cleanup() { endClient(); }

    // The number of columns depends on both width and count. Two is the floor even at 100 px, and
    // five cards at 1000 px get four columns, which leaves one card for a second row.
    void columns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("columns");
        QTest::newRow("479 px: raised to two") << 479 << 4 << 2;
        QTest::newRow("720 px: three") << 720 << 4 << 3;
        QTest::newRow("1500 px, four cards") << 1500 << 4 << 4;
        QTest::newRow("1000 px, five cards") << 1000 << 5 << 4;
        QTest::newRow("two cards never fewer") << 100 << 2 << 2;
    }

    void columns()
    {
        QFETCH(int, width);
        QFETCH(int, count);
        QFETCH(int, columns);
        QCOMPARE(StatCardsRow::columnsFor(width, count), columns);

        // On screen: rows of 76 px, 10 px apart, filled row by row.
        QVBoxLayout *layout = page(width);
        auto *row = new StatCardsRow(cards(count));
        layout->addWidget(row);
        layout->addStretch(1);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Rounds up: five cards in four columns give (5 + 3) / 4 = 2 rows, and four cards in four
        // give 7 / 4 = 1.
        const int rows = (count + columns - 1) / columns;
        // Gaps lie only between rows: two rows take 2 * 76 + 10 = 162 px, a single one 76. The
        // height is waited for, as the layout may settle after the window is exposed.
        QTRY_COMPARE(row->height(), rows * 76 + (rows - 1) * 10);
        const QList<QFrame *> frames = row->cards();
        // Each row starts 76 + 10 = 86 px below the one before, so the last card's top shows which
        // row it is in.
        QCOMPARE(frames.last()->geometry().top(), (rows - 1) * 86);
        for (QFrame *frame : frames)
            QCOMPARE(frame->height(), 76);
        if (count == 5)   // the fifth card alone at the start of the second row
            QCOMPARE(frames.last()->geometry().topLeft(), QPoint(0, 86));
    }

    void longTextsShrinkOrEnd()
    {
        // Two cards at 480 px give two columns of (480 - 10) / 2 = 235 px, too narrow for either
        // text.
        QVBoxLayout *layout = page(480);
        QList<StatCard> list = cards(2, u"1,234,567,890.00 AMD and more"_s);
        // Only the first card gets the long label; the long value is in both.
        list[0].label = u"A label far too long for the narrow column of this card"_s;
        auto *row = new StatCardsRow(list);
        layout->addWidget(row);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTRY_VERIFY(row->cards().front()->width() > 0);
        auto *value = row->cards().front()->findChild<QWidget *>(u"statValue"_s);
        // The height of one line in the full-size font, so the value did not wrap to fit.
        QCOMPARE(value->height(), QFontMetrics(theme::font(22, QFont::Bold)).height());   // one line
        auto *label = row->cards().front()->findChild<ElidedLabel *>(u"statLabel"_s);
        QVERIFY(label->isElided());
        // The long value does not widen its card past the column.
        QCOMPARE(row->cards().front()->width(), (480 - 10) / 2);
        // right() is the last pixel inside the value, so being below the card's width means that
        // it ends within the card.
        QVERIFY(value->geometry().right() < row->cards().front()->width());
    }

    void barShowsValuesOrZero_data()
    {
        QTest::addColumn<QByteArray>("data");   // empty: no "data"
        QTest::addColumn<QStringList>("values");
        // A count may come as a string and is shown as it is; the amount is a number and gets
        // separators, two decimals and the currency.
        QTest::newRow("values") << QByteArray(R"({"count":"17","revenue":1234.5})")
                                << QStringList{u"17"_s, u"1,234.50 AMD"_s};
        QTest::newRow("key missing") << QByteArray(R"({"other":3})") << QStringList{u"0"_s, u"0.00 AMD"_s};
        QTest::newRow("no data") << QByteArray() << QStringList{u"0"_s, u"0.00 AMD"_s};
    }

    void barShowsValuesOrZero()
    {
        QFETCH(QByteArray, data);
        QFETCH(QStringList, values);
        Json reply = envelope(data.isEmpty() ? Json() : json::parse(data));
        if (data.isEmpty())
            reply.erase("data");
        server->onJson(u"GET"_s, u"/api/v1/customer-interactions/order/stats"_s, reply);
        QVBoxLayout *layout = page();
        // The path leaves out /api/v1, which the request carries when it reaches the server. The
        // flag of each entry chooses the money format.
        auto *bar = new StatCardsBar(u"/customer-interactions/order/stats"_s,
                                     {{u"Orders"_s, u"count"_s, false}, {u"Revenue"_s, u"revenue"_s, true}});
        layout->addWidget(bar);
        window->show();
        // Checked before the event loop gets to run, so the reply cannot be in yet.
        QVERIFY(!bar->isVisible());   // no space until the reply
        QTRY_VERIFY(bar->isLoaded());
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->height(), 64);
        QCOMPARE(bar->valueTexts(), values);
        // One request serves both values, and it has no query.
        QCOMPARE(server->requests().size(), 1);
        QVERIFY(server->requests().front().query.isEmpty());
    }

    // The bar is hidden before any reply too, so its being hidden proves something only once the
    // failure has been taken in; the waits have to come before the checks.
    void failedBarTakesNoSpace()
    {
        Json failure = Json::object();
        failure["success"] = false;
        failure["error"] = "nope";
        server->onJson(u"GET"_s, u"/api/v1/stats"_s, failure, 500);
        QVBoxLayout *layout = page();
        auto *bar = new StatCardsBar(u"/stats"_s, {{u"Orders"_s, u"count"_s, false}});
        layout->addWidget(bar);
        window->show();
        QVERIFY(server->waitForRequests(1));
        QVERIFY(taken->waitFor(u"GET"_s, u"/api/v1/stats"_s, 1));   // the failure is in
        QVERIFY(taken->waitForIdle());   // a second read would have been asked by now
        QVERIFY(!bar->isLoaded());
        QVERIFY(!bar->isVisible());
        QCOMPARE(server->requests().size(), 1);   // never again
    }

    void countersReadTheTotalWithLimitOne()
    {
        // One row but a total of 42, so the result shows which of the two was used.
        Json reply = envelope(Json::array({Json::object()}));
        Json pagination = Json::object();
        pagination["total"] = 42;
        reply["pagination"] = pagination;
        server->onJson(u"GET"_s, u"/api/v1/contacts"_s, reply);
        // The caller's limit of 50 is there to be overruled: one row is enough when only the total
        // is wanted.
        const auto count = test::await(stat_cards::countOf(u"/contacts"_s, {{u"contact_type"_s, u"lead"_s}, {u"limit"_s, u"50"_s}}));
        QVERIFY2(count.ok(), qPrintable(count.failure()));
        QCOMPARE(*count.value, 42);
        const test::RecordedRequest &r = server->requests().front();
        QCOMPARE(r.queryValue(u"limit"_s), u"1"_s);
        // The limit is replaced and not added a second time, while the other filter goes through
        // unchanged.
        QCOMPARE(r.query.allQueryItemValues(u"limit"_s).size(), 1);
        QCOMPARE(r.queryValue(u"contact_type"_s), u"lead"_s);

        // Without pagination: the rows received.
        server->clearRoutes();
        server->onJson(u"GET"_s, u"/api/v1/contacts"_s, envelope(Json::array({Json::object()})));
        QCOMPARE(*test::await(stat_cards::countOf(u"/contacts"_s)).value, 1);
    }
};

KELO_TEST_MAIN(TestStatCards)
#include "test_stat_cards.moc"
