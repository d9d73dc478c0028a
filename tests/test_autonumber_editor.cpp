// The autonumber settings: reading and writing the options object, the series
// rows, the product fills, and the counters with their sync.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "api/api_client.h"
#include "i18n/i18n.h"
#include "theme.h"
#include "widgets/autonumber_editor.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;

namespace {

// Both paths carry field id 31, the id the counter tests hand to open(). The two must agree, or
// the scripted replies are never asked for.
const QString kCounters = u"/api/v1/custom-fields/31/autonumber/counters"_s;
const QString kSync = u"/api/v1/custom-fields/31/autonumber/sync"_s;

// "prefix|label|pad|start" per series, joined by ";".
QString seriesText(const QList<AutonumberSeries> &series)
{
    // Flattens the list so that one comparison covers the order and all four values. One blank
    // default series reads "||4|1", and two series read like "Au-|Aura|4|1;Ra||2|100".
    QStringList parts;
    for (const AutonumberSeries &s : series)
        parts.append(u"%1|%2|%3|%4"_s.arg(s.prefix, s.label).arg(s.pad).arg(s.start));
    return parts.join(u';');
}

// One entry of the counters reply, for example prefix "Au" with next code "Au0004".
Json counter(const char *prefix, const char *next)
{
    Json c = Json::object();
    c["prefix"] = prefix;
    c["next_code"] = next;
    return c;
}

} // namespace

// Covers the autonumber settings at two levels. The tests of stored options and of toJson() build
// a controller directly and need no window. The others go through open(), which shares one
// controller between the test and the editor, so that a test can act on the widgets and read the
// result from the controller. Counters and sync come into play only when open() gets a field id.
class TestAutonumberEditor : public QObject, test::ScreenFixture
{
    Q_OBJECT
    std::shared_ptr<AutonumberEditorController> controller;

    // Empty `options` stand for a field with nothing stored and reach the controller as no value,
    // not as parsed JSON. Without `id` the editor is that of a field not yet created.
    AutonumberEditor *open(const QByteArray &options, bool isProduct = false, std::optional<qint64> id = std::nullopt)
    {
        // Kept in a member so that a test can compare the controller's series and flags after
        // acting on the widgets.
        controller = std::make_shared<AutonumberEditorController>(
            options.isEmpty() ? std::nullopt : std::optional<Json>(test::j(options)));
        // Only warns, because the checking macros of Qt Test leave with a bare return and so
        // cannot be used in a function that returns a pointer.
        if (!showWindow(QSize(700, 700)))
            qWarning("window not exposed");
        auto *editor = place(new AutonumberEditor(controller, isProduct, id));
        addStretch();
        return editor;
    }

    // The visible widgets of that name (rows being replaced linger until deleted).

    // Every series row is shown whole: `rows` of each of its inputs and buttons.
    bool rowsShown(qsizetype rows) const
    {
        return shownAll<QLineEdit>(u"anPrefix"_s).size() == rows && shownAll<QLineEdit>(u"anLabel"_s).size() == rows
               && shownAll<QLineEdit>(u"anPad"_s).size() == rows && shownAll<QLineEdit>(u"anStart"_s).size() == rows
               && shownAll<QToolButton>(u"anRemove"_s).size() == rows;
    }

    // A click on the box itself (a stretched checkbox reacts only there).
    static void tick(QCheckBox *box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2)); }

private Q_SLOTS:
    void initTestCase() { theme::applyToApp(theme::buildAppThemeNamed(u"light"_s)); }

    // Qt Test runs this before each data row as well as before each plain test, so requests and
    // replies do not carry over from row to row.
    void init()
    {
        startClient();
    }

    void cleanup() { endClient(); }

    // Each row pairs a stored object with the series and flags it must give. Wherever no usable
    // series is found, the result is one blank series with pad 4 and start 1, so the editor has a
    // row to show.
    void readsTheStoredOptions_data()
    {
        QTest::addColumn<QByteArray>("options");
        QTest::addColumn<QString>("series");
        QTest::addColumn<QString>("flags");   // yearly, fill_name, fill_sku
        QTest::newRow("no options") << QByteArray() << u"||4|1"_s << u"000"_s;
        QTest::newRow("empty series") << QByteArray(R"({"series": []})") << u"||4|1"_s << u"000"_s;
        // Entries that are not objects are skipped. Here that leaves nothing, so the blank series
        // steps in as it does for an empty list.
        QTest::newRow("series without objects") << QByteArray(R"({"series": [1, "Au"]})") << u"||4|1"_s << u"000"_s;
        QTest::newRow("series not a list") << QByteArray(R"({"series": "Au"})") << u"||4|1"_s << u"000"_s;
        // A pad stored as the text "6" is read as the number 6, and the missing start becomes 1.
        QTest::newRow("key stands in for the prefix, pad as text")
            << QByteArray(R"({"series": [{"key": "Ra", "pad": "6"}]})") << u"Ra||6|1"_s << u"000"_s;
        // The start "x" cannot be read and becomes 1. The pad 4.5 gives 4, which is also the
        // default, so this row does not tell cutting off from falling back.
        QTest::newRow("prefix wins over key; odd numbers fall back")
            << QByteArray(R"({"series": [{"key": "Au", "prefix": "Au-", "label": "Aura", "pad": 4.5, "start": "x"},
                                         {"prefix": "Ra", "pad": 2, "start": 100}]})")
            << u"Au-|Aura|4|1;Ra||2|100"_s << u"000"_s;
        // The text "true" and the number 1 both leave their flag off. Only fill_name holds a real
        // boolean, hence "010".
        QTest::newRow("flags only as the boolean true")
            << QByteArray(R"({"series": [{"key": "A"}], "yearly": "true", "fill_name": true, "fill_sku": 1})")
            << u"A||4|1"_s << u"010"_s;
    }

    void readsTheStoredOptions()
    {
        QFETCH(QByteArray, options);
        QFETCH(QString, series);
        QFETCH(QString, flags);
        const AutonumberEditorController c(options.isEmpty() ? std::nullopt : std::optional<Json>(test::j(options)));
        QCOMPARE(seriesText(c.series), series);
        // Each flag prints as 0 or 1, in the order yearly, fill_name, fill_sku.
        QCOMPARE(QString(QString::number(c.yearly) + QString::number(c.fillName) + QString::number(c.fillSku)), flags);
    }

    // The second column holds either the expected series list as JSON text or a translation key.
    // The test tells them apart by the leading "cset.".
    void writesTheOptions_data()
    {
        QTest::addColumn<QStringList>("prefixes");
        QTest::addColumn<QString>("written");   // the series list, or the error key
        // " Au-1 " loses its outer blanks. The hyphen is allowed in a key, so key and prefix come
        // out the same.
        QTest::newRow("blanks trimmed, the key keeps the case")
            << QStringList{u" Au-1 "_s} << uR"([{"key":"Au-1","prefix":"Au-1","label":"","pad":4,"start":1}])"_s;
        // The blank inside "A u" stays in the prefix, but the key becomes "Au".
        QTest::newRow("the key drops other characters")
            << QStringList{u"A u"_s} << uR"([{"key":"Au","prefix":"A u","label":"","pad":4,"start":1}])"_s;
        // The prefixes differ, yet both reduce to the key "Au". Duplicates are judged by key, so
        // this is an error.
        QTest::newRow("same key twice") << QStringList{u"Au"_s, u"A u"_s} << u"cset.an_series_dup"_s;
        QTest::newRow("case tells keys apart")
            << QStringList{u"au"_s, u"Au"_s}
            << uR"([{"key":"au","prefix":"au","label":"","pad":4,"start":1},{"key":"Au","prefix":"Au","label":"","pad":4,"start":1}])"_s;
        // "%%" leaves no character for a key, so it is dropped like an empty prefix. That is no
        // error as long as another series, here "Ra", remains.
        QTest::newRow("unusable prefixes are dropped")
            << QStringList{u""_s, u"%%"_s, u"Ra"_s} << uR"([{"key":"Ra","prefix":"Ra","label":"","pad":4,"start":1}])"_s;
        QTest::newRow("nothing usable") << QStringList{u""_s, u"%%"_s} << u"cset.an_series_required"_s;
    }

    void writesTheOptions()
    {
        QFETCH(QStringList, prefixes);
        QFETCH(QString, written);
        AutonumberEditorController c;
        // Removes whatever series the controller starts with, so that the prefixes of the row are
        // the only input.
        c.series.clear();
        for (const QString &prefix : prefixes)
            c.series.append({prefix, QString(), 4, 1});
        const std::optional<Json> options = c.toJson();
        // An error row must give no options at all, and the error must be the translated text, not
        // the key.
        if (written.startsWith(u"cset.")) {
            QVERIFY(!options);
            QCOMPARE(c.error.value_or(QString()), i18n::tr(written));
            return;
        }
        QVERIFY2(options, qPrintable(c.error.value_or(QString())));
        QVERIFY(!c.error);
        // Compares the written text, so the order of the keys within each series counts as well as
        // the values.
        QCOMPARE(QString::fromUtf8(json::dump((*options)["series"])), written);
    }

    // Pad is held between 1 and 10 and start is at least 1: the stored pads 0 and 25 are written
    // as 1 and 10, and the start 0 as 1. The label " Aura " is trimmed on writing.
    void toJsonBoundsNumbersAndClearsTheError()
    {
        AutonumberEditorController c(test::j(R"({"series": [{"prefix": "Au", "label": " Aura ", "pad": 0, "start": 0},
                                                             {"prefix": "Ra", "pad": 25, "start": 7}],
                                                 "yearly": true})"));
        // A second "Au" makes the first toJson() fail and set the error. Once it is removed, the
        // next call must succeed and also clear the error left behind.
        c.series.append({u"Au"_s, QString(), 4, 1});
        QVERIFY(!c.toJson());
        QVERIFY(c.error);
        c.series.removeLast();
        const std::optional<Json> options = c.toJson();
        QVERIFY(options);
        QVERIFY(!c.error);
        QCOMPARE(QString::fromUtf8(json::dump(*options)),
                 uR"({"series":[{"key":"Au","prefix":"Au","label":"Aura","pad":1,"start":1},)"
                 uR"({"key":"Ra","prefix":"Ra","label":"","pad":10,"start":7}],"yearly":true,"fill_name":false,"fill_sku":false})"_s);
    }

    // Follows one editor through typing, adding and removing. Typing writes straight into the
    // controller's series and leaves the widgets alone. Adding or removing a series replaces the
    // rows, so the widgets are looked up again after each such step.
    void rowsEditTheSeriesInPlace()
    {
        open(R"({"series": [{"prefix": "Au", "label": "Aura", "pad": 5, "start": 3}]})");
        QTRY_VERIFY(rowsShown(1));
        QList<QLineEdit *> prefixes = shownAll<QLineEdit>(u"anPrefix"_s);
        QCOMPARE(prefixes.size(), 1);
        QCOMPARE(prefixes.first()->text(), u"Au"_s);
        QCOMPARE(prefixes.first()->maxLength(), 20);
        QCOMPARE(shownAll<QLineEdit>(u"anLabel"_s).first()->maxLength(), 60);
        QCOMPARE(shownAll<QLineEdit>(u"anPad"_s).first()->text(), u"5"_s);
        QVERIFY(!shownAll<QToolButton>(u"anRemove"_s).first()->isEnabled());   // the only series stays

        // Selecting the text first makes the typed "Bo" replace "Au" instead of joining it.
        prefixes.first()->selectAll();
        QTest::keyClicks(prefixes.first(), u"Bo"_s);
        QLineEdit *pad = shownAll<QLineEdit>(u"anPad"_s).first();
        pad->selectAll();
        // An emptied pad box counts as the default 4 in the controller, while the box itself stays
        // empty.
        QTest::keyClick(pad, Qt::Key_Backspace);
        QLineEdit *start = shownAll<QLineEdit>(u"anStart"_s).first();
        start->selectAll();
        // The "x" is refused and the 9 goes in, so the start becomes 9.
        QTest::keyClicks(start, u"x9"_s);   // digits only
        QCOMPARE(seriesText(controller->series), u"Bo|Aura|4|9"_s);
        start->selectAll();
        // An emptied start falls back to 1.
        QTest::keyClick(start, Qt::Key_Backspace);
        QCOMPARE(controller->series.first().start, 1);
        QCOMPARE(pad->text(), QString());   // typing does not rebuild the rows

        QTest::mouseClick(window->findChild<QPushButton *>(u"anAddSeries"_s), Qt::LeftButton);
        QTRY_COMPARE(shownAll<QLineEdit>(u"anPrefix"_s).size(), 2);
        QTRY_VERIFY(rowsShown(2));
        // With two series either one may go, so both remove buttons are enabled. With one left,
        // the button is disabled again.
        QList<QToolButton *> removes = shownAll<QToolButton>(u"anRemove"_s);
        QVERIFY(removes.at(0)->isEnabled() && removes.at(1)->isEnabled());
        // The added row starts blank with pad 4 and start 1, so typing only the prefix gives
        // "Ra||4|1".
        QTest::keyClicks(shownAll<QLineEdit>(u"anPrefix"_s).at(1), u"Ra"_s);
        QCOMPARE(seriesText(controller->series), u"Bo|Aura|4|1;Ra||4|1"_s);

        // After removing the first row, the remaining row shows its own series.
        QTest::mouseClick(removes.at(0), Qt::LeftButton);
        QTRY_COMPARE(shownAll<QLineEdit>(u"anPrefix"_s).size(), 1);
        QTRY_VERIFY(rowsShown(1));
        QCOMPARE(shownAll<QLineEdit>(u"anPrefix"_s).first()->text(), u"Ra"_s);
        QCOMPARE(seriesText(controller->series), u"Ra||4|1"_s);
        QVERIFY(!shownAll<QToolButton>(u"anRemove"_s).first()->isEnabled());
    }

    void productFillsAreOfferedOnlyForProducts_data()
    {
        QTest::addColumn<bool>("isProduct");
        QTest::newRow("customer") << false;
        QTest::newRow("product") << true;
    }

    void productFillsAreOfferedOnlyForProducts()
    {
        QFETCH(bool, isProduct);
        // fill_sku is stored as true. For a customer field its box is not offered and the value
        // stays true. For a product both boxes are ticked, which turns fill_name on and fill_sku
        // off. The two flags therefore end up opposite in either case.
        open(R"({"series": [{"key": "Au"}], "fill_sku": true})", isProduct);
        tick(window->findChild<QCheckBox *>(u"anYearly"_s));
        QVERIFY(controller->yearly);
        QCOMPARE(bool(window->findChild<QCheckBox *>(u"anFillName"_s)), isProduct);
        if (isProduct) {
            tick(window->findChild<QCheckBox *>(u"anFillName"_s));
            tick(window->findChild<QCheckBox *>(u"anFillSku"_s));
        }
        // Can be dereferenced at once, because the stored series "Au" is usable and toJson() has
        // no reason to fail.
        const Json options = *controller->toJson();
        QCOMPARE(options["fill_name"].get<bool>(), isProduct);
        QCOMPARE(options["fill_sku"].get<bool>(), !isProduct);   // kept as stored when not offered
        // A new field has neither counters nor sync, and asks nothing.
        QVERIFY(!window->findChild<QPushButton *>(u"anSync"_s));
        // Waits for quiet before counting, so that a request sent late would still be seen.
        QVERIFY(idle());
        QCOMPARE(server->requests().size(), 0);
    }

    // Runs a whole sync: the counters load, the button posts, the counters load again and the
    // labels follow. The first GET is answered with `before` and the second with `after`, so two
    // counters can only come from the reload.
    void countersAndSync()
    {
        Json before = Json::array();
        before.push_back(counter("Au", "Au0004"));
        // An entry that is not an object must be left out, which is why one counter is expected
        // from a list of two.
        before.push_back("junk");
        Json after = Json::array();
        after.push_back(counter("Au", "Au0012"));
        after.push_back(counter("Ra", "Ra0002"));
        server->onJson(u"GET"_s, kCounters, test::envelope(before));
        server->onJson(u"GET"_s, kCounters, test::envelope(after));
        // The delay keeps the sync running while the test looks at the disabled button.
        server->on(u"POST"_s, kSync, test::ScriptedReply::json(test::envelope(nullptr)).delayed(150));
        AutonumberEditor *editor = open(R"({"series": [{"key": "Au"}]})", false, 31);
        QTRY_COMPARE(editor->counters().size(), 1);
        QLabel *code = nullptr;
        // The label appears some time after the counters are stored, so the lookup is repeated
        // until it finds one. The extra parentheses hold the assignment inside the macro.
        QTRY_VERIFY((code = shown<QLabel>(u"anNextCode"_s)));
        QCOMPARE(code->text(), u"Au0004"_s);

        QPushButton *sync = nullptr;
        QTRY_VERIFY((sync = shown<QPushButton>(u"anSync"_s)));
        QTest::mouseClick(sync, Qt::LeftButton);
        QVERIFY(!sync->isEnabled());   // no second sync while one runs
        QTRY_COMPARE(editor->counters().size(), 2);
        QTRY_VERIFY(sync->isEnabled());
        const auto posts = server->requestsTo(u"POST"_s, kSync);
        QCOMPARE(posts.size(), 1);
        // The sync sends an empty object as its body.
        QCOMPARE(QString::fromUtf8(json::dump(*posts.first().json)), u"{}"_s);
        QCOMPARE(server->requestsTo(u"GET"_s, kCounters).size(), 2);
        QCOMPARE(server->requestsTo(u"GET"_s, kCounters).first().rawQuery, QString());
        QCOMPARE(snack(), i18n::tr(u"cset.an_sync_done"_s));
        QStringList codes;
        for (QLabel *code : shownAll<QLabel>(u"anNextCode"_s))
            codes.append(code->text());
        // The labels must match the new list in its order, with nothing left of "Au0004".
        QCOMPARE(codes, (QStringList{u"Au0012"_s, u"Ra0002"_s}));
    }

    void failedSyncShowsTheErrorAndKeepsTheCounters()
    {
        Json list = Json::array();
        list.push_back(counter("Au", "Au0004"));
        server->onJson(u"GET"_s, kCounters, test::envelope(list));
        // The text of the refusal is expected in the message exactly as the server sent it.
        server->onJson(u"POST"_s, kSync, test::failure("Sync is not allowed"), 403);
        AutonumberEditor *editor = open(R"({"series": [{"key": "Au"}]})", false, 31);
        QTRY_COMPARE(editor->counters().size(), 1);
        QPushButton *sync = nullptr;
        QTRY_VERIFY((sync = shown<QPushButton>(u"anSync"_s)));
        QTest::mouseClick(sync, Qt::LeftButton);
        QTRY_COMPARE(snack(), u"Sync is not allowed"_s);
        // The button is usable again, so the user can retry. The counters are not fetched again
        // after a failure: one is still held and one GET was made.
        QVERIFY(sync->isEnabled());
        QCOMPARE(editor->counters().size(), 1);
        QCOMPARE(server->requestsTo(u"GET"_s, kCounters).size(), 1);
    }

    // A failed load of the counters stays quiet: no message appears, and the counters' widget
    // exists but is hidden.
    void failedCountersShowNone()
    {
        server->onJson(u"GET"_s, kCounters, test::failure("down"), 500);
        AutonumberEditor *editor = open(R"({"series": [{"key": "Au"}]})", false, 31);
        // Waits for the request itself. An empty counter list proves nothing before that, since
        // the list is empty before any reply too.
        QVERIFY(taken->waitFor(u"GET"_s, kCounters, 1));
        test::drainEvents();   // what the reply left for the next turns has run
        QCOMPARE(server->requestsTo(u"GET"_s, kCounters).size(), 1);
        QVERIFY(editor->counters().isEmpty());
        auto *counters = window->findChild<QWidget *>(u"anCounters"_s);
        QVERIFY(counters);
        QVERIFY(!counters->isVisible());
        QCOMPARE(snack(), QString());
    }
};

KELO_TEST_MAIN(TestAutonumberEditor)
#include "test_autonumber_editor.moc"
