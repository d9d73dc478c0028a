// The custom field areas without a window: one entity type's fields (how rows
// are read, the latest load winning, activation undone on refusal, what a move
// sends and when it is ignored, a move in the server's order, saves and the
// cache they drop), the definition dialog's input, and an autonumber field's
// counters and next code.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "areas/custom_fields/autonumber_area.h"
#include "areas/custom_fields/custom_field_definition.h"
#include "areas/custom_fields/custom_fields_area.h"
#include "custom_fields/cache.h"
#include "models/readers.h"

#include <memory>

using namespace Qt::StringLiterals;
using namespace test::verbs;

namespace {

// The server script and the request log match on the path alone: the entity type travels as a
// query value and is checked separately through queryValue.
const QString kAll = u"/api/v1/custom-fields/all"_s;
const QString kReorder = u"/api/v1/custom-fields/reorder"_s;
// The 31 in both autonumber paths is the field id the tests below hand to the areas, so the two
// have to change together.
const QString kCounters = u"/api/v1/custom-fields/31/autonumber/counters"_s;
const QString kPeek = u"/api/v1/custom-fields/31/autonumber/peek"_s;

// One row as the list reply carries it. sort_order repeats the id, so rows given with rising ids
// are already in order, and a move that renumbers from 1 shows up in the body it sends.
Json field(qint64 id, const char *label, const char *type = "text", bool active = true)
{
    Json row = Json::object();
    row["id"] = id;
    row["field_label"] = label;
    row["field_name"] = QString::fromLatin1(label).toLower();
    row["field_type"] = type;
    row["is_active"] = active;
    row["sort_order"] = id;
    return row;
}

QStringList labelsOf(const QList<CustomFieldRow> &rows)
{
    QStringList labels;
    for (const CustomFieldRow &row : rows)
        labels.append(row.label);
    return labels;
}

Json counter(const char *prefix, const char *next)
{
    Json row = Json::object();
    row["prefix"] = prefix;
    row["next_code"] = next;
    return row;
}

} // namespace

// Holds one area at a time, built inside each test because the replies must be scripted before the
// first load and because the entity type differs between tests.
class TestCustomFieldsArea : public QObject, test::ScreenFixture
{
    Q_OBJECT

    std::unique_ptr<CustomFieldsArea> fields_;

    // Scripts the reply, builds a "customer" area and waits for its first load. That load stays in
    // the request log, so later counts of GETs on kAll start from 1. A failed QVERIFY in here
    // leaves only this helper, not the calling test.
    void loadFields(const QList<Json> &rows)
    {
        server->onJson(GET, kAll, test::envelope(test::arrayOf(rows)));
        fields_ = std::make_unique<CustomFieldsArea>(u"customer"_s);
        QVERIFY(test::await(fields_->load()).ok());
    }

private Q_SLOTS:
    void init() { startClient(); }

    void cleanup()
    {
        // The area goes first, while the client it sends its requests through is still there.
        fields_.reset();
        endClient();
    }

    void readsEveryRowWithItsTypeAsSent()
    {
        // A row with awkward values: a type with no special meaning here, a flag sent as the text
        // "1", an extra key, and no is_readonly at all.
        Json odd = field(12, "Shade", "hologram", false);
        odd["show_in_list"] = "1";
        odd["is_required"] = true;
        odd["extra"] = "kept";
        // The middle entry is a string instead of an object. It has to be skipped without shifting
        // or losing the rows around it.
        server->onJson(GET, kAll, test::envelope(test::arrayOf({field(11, "Birth", "date"), Json("junk"), odd})));
        fields_ = std::make_unique<CustomFieldsArea>(u"product"_s);
        QVERIFY(fields_->isLoading());   // nothing read yet
        QVERIFY(test::await(fields_->load()).ok());
        QCOMPARE(requests(GET, kAll).first().queryValue(u"entity_type"_s), u"product"_s);
        QCOMPARE(labelsOf(fields_->fields()), (QStringList{u"Birth"_s, u"Shade"_s}));
        // Third in the reply but second in the list, since the string before it was dropped.
        const CustomFieldRow &row = fields_->fields().at(1);
        QCOMPARE(row.type, u"hologram"_s);
        QVERIFY(!row.isActive);
        // The text "1" counts as true, while the missing is_readonly below reads as false.
        QVERIFY(row.showInList);
        QVERIFY(row.isRequired);
        QVERIFY(!row.isReadonly);
        QCOMPARE(models::textAt(row.raw, "extra"), u"kept"_s);   // what the edit form sends back
        QCOMPARE(fields_->indexOf(12), 1);
        // An id that is not in the list gives -1, so callers must check before using the result as
        // an index.
        QCOMPARE(fields_->indexOf(99), -1);
    }

    void aFailedLoadKeepsTheRowsBesideItsText()
    {
        // Replies for the same path are used in the order they were scripted: the first load gets
        // the row, the second the 500.
        server->onJson(GET, kAll, test::envelope(test::arrayOf({field(11, "Birth")})));
        server->onJson(GET, kAll, test::failure("down"), 500);
        fields_ = std::make_unique<CustomFieldsArea>(u"customer"_s);
        QVERIFY(test::await(fields_->load()).ok());
        // ok() passes although the server answered 500: a refused load still finishes normally,
        // and its text is found in error() instead.
        QVERIFY(test::await(fields_->load()).ok());
        QCOMPARE(fields_->error(), std::optional<QString>(u"down"_s));
        QCOMPARE(labelsOf(fields_->fields()), QStringList{u"Birth"_s});
        QVERIFY(!fields_->isLoading());
    }

    // The first load is held and superseded: what the area showed at every
    // change never holds its rows.
    void onlyTheLatestLoadApplies()
    {
        // A held reply stays back until release() is called, which lets the test start a second
        // load while the first is still unanswered.
        server->on(GET, kAll, test::ScriptedReply::json(test::envelope(test::arrayOf({field(1, "Old")}))).held());
        server->onJson(GET, kAll, test::envelope(test::arrayOf({field(2, "New")})));
        // Built by hand because loadFields would script and use up a reply of its own.
        fields_ = std::make_unique<CustomFieldsArea>(u"customer"_s);
        QList<QStringList> shown;
        connect(fields_.get(), &CustomFieldsArea::changed, this, [this, &shown] { shown.append(labelsOf(fields_->fields())); });
        auto first = fields_->load();
        // Waiting until the first request has reached the server makes sure it takes the "Old"
        // reply. Without this the second load could arrive first and the two replies would change
        // places.
        QVERIFY(server->waitForHeld(1));
        auto second = fields_->load();
        // The old reply is let go only once the newer load has begun. Whether it then arrives
        // before or after the new one, it must not be applied.
        QVERIFY(server->release(GET, kAll));
        QVERIFY(test::await(std::move(second)).ok());
        // The superseded load has to finish too, otherwise the checks below could run before its
        // late reply had a chance to do harm.
        QVERIFY(test::await(std::move(first)).ok());
        QCOMPARE(labelsOf(fields_->fields()), QStringList{u"New"_s});
        for (const QStringList &labels : std::as_const(shown))
            QVERIFY2(!labels.contains(u"Old"_s), "the superseded reply was shown");
    }

    void activationShowsTheServersValueOnceReadAgain_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("activeAfter");
        QTest::addColumn<std::optional<QString>>("refusal");
        // The refused row expects the flag to stay true and the server's text to come back as the
        // result; the taken row expects false and no text.
        QTest::newRow("taken") << 200 << false << std::optional<QString>();
        QTest::newRow("refused") << 423 << true << std::optional<QString>(u"Field is locked"_s);
    }

    // The row keeps its value while the change is on its way; once taken, the
    // list is read again and shows what the server holds.
    void activationShowsTheServersValueOnceReadAgain()
    {
        QFETCH(int, status);
        QFETCH(bool, activeAfter);
        QFETCH(std::optional<QString>, refusal);
        loadFields({field(11, "Birth")});
        // Scripted for both rows but meant only for "taken". If a refused change read the list
        // again, it would pick up this inactive row and fail the activeAfter check.
        server->onJson(GET, kAll, test::envelope(test::arrayOf({field(11, "Birth", "text", false)})));
        const Json reply = status == 200 ? test::envelope(nullptr) : test::failure("Field is locked");
        // Held so that the state between sending and answer can be looked at: old value still
        // shown, row marked as toggling.
        server->on(PUT, u"/api/v1/custom-fields/11"_s, test::ScriptedReply::json(reply, status).held());
        auto change = fields_->setActive(11, false);
        QVERIFY(server->waitForHeld(1));
        QVERIFY(fields_->fields().first().isActive);   // not before the server's word
        QVERIFY(fields_->isToggling(11));
        QVERIFY(server->release(PUT, u"/api/v1/custom-fields/11"_s));
        const test::Outcome<std::optional<QString>> outcome = test::await(std::move(change));
        QVERIFY(outcome.ok());
        QCOMPARE(*outcome.value, refusal);
        QCOMPARE(fields_->fields().first().isActive, activeAfter);
        // The raw row must agree with the parsed flag, since the edit form sends the raw row back.
        QCOMPARE(models::asBool(models::member(fields_->fields().first().raw, "is_active")), activeAfter);
        QVERIFY(!fields_->isToggling(11));
        // Only the changed flag is sent, not the rest of the row.
        QCOMPARE(test::dumped(*requests(PUT, u"/api/v1/custom-fields/11"_s).first().json), uR"({"is_active":false})"_s);
        // One read comes from loadFields. A change that was taken adds a second; a refused one
        // adds none.
        QCOMPARE(requests(GET, kAll).size(), refusal ? 1 : 2);
    }

    void aMoveSendsTheWholeOrderOrNothing_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("sent");   // empty: nothing sent
        // The whole list is renumbered from 1, whatever numbers it had: 11, 12, 13 with 12 moved
        // up becomes 12, 11, 13 and is sent as 1, 2, 3.
        QTest::newRow("up") << qint64(12) << -1 << uR"({"items":[{"id":12,"sort_order":1},{"id":11,"sort_order":2},{"id":13,"sort_order":3}]})"_s;
        QTest::newRow("down") << qint64(12) << 1 << uR"({"items":[{"id":11,"sort_order":1},{"id":13,"sort_order":2},{"id":12,"sort_order":3}]})"_s;
        // The remaining rows have no neighbour to swap with, or no such id in the list, so they
        // must end without a request.
        QTest::newRow("first up") << qint64(11) << -1 << QString();
        QTest::newRow("last down") << qint64(13) << 1 << QString();
        QTest::newRow("unknown") << qint64(99) << 1 << QString();
    }

    void aMoveSendsTheWholeOrderOrNothing()
    {
        QFETCH(qint64, id);
        QFETCH(int, step);
        QFETCH(QString, sent);
        loadFields({field(11, "A"), field(12, "B"), field(13, "C")});
        server->onJson(POST, kReorder, test::envelope(nullptr));
        const test::Outcome<std::optional<QString>> outcome = test::await(fields_->move(id, step));
        QVERIFY(outcome.ok());
        // No text in either case: a move that cannot be made is ignored quietly and not reported
        // as a refusal.
        QCOMPARE(*outcome.value, std::optional<QString>());
        const QList<test::RecordedRequest> posts = requests(POST, kReorder);
        QCOMPARE(posts.size(), sent.isEmpty() ? 0 : 1);
        if (!sent.isEmpty())
            QCOMPARE(test::dumped(*posts.first().json), sent);
        QCOMPARE(requests(GET, kAll).size(), sent.isEmpty() ? 1 : 2);   // a move that worked reads the list again
    }

    void aSecondMoveWhileOneRunsIsIgnored()
    {
        loadFields({field(11, "A"), field(12, "B")});
        // Held to keep the first move running, and failing so that the same test shows what a
        // refused move leaves behind.
        server->on(POST, kReorder, test::ScriptedReply::json(test::failure("Try again"), 500).held());
        auto first = fields_->move(11, 1);
        QVERIFY(server->waitForHeld(1));
        QVERIFY(fields_->isMoving());
        // On its own this move would be valid, as 12 has 11 above it, so only the running move can
        // be the reason it is ignored. It also finishes while the first is still held, so it does
        // not queue up behind it.
        QVERIFY(test::await(fields_->move(12, -1)).ok());
        QVERIFY(server->release(POST, kReorder));
        const test::Outcome<std::optional<QString>> outcome = test::await(std::move(first));
        QCOMPARE(*outcome.value, std::optional<QString>(u"Try again"_s));
        // The mark must be cleared after a failure as well, or no later move would be accepted.
        QVERIFY(!fields_->isMoving());
        QCOMPARE(requests(POST, kReorder).size(), 1);
        QCOMPARE(labelsOf(fields_->fields()), (QStringList{u"A"_s, u"B"_s}));   // the order stays
    }

    // The settings page moves within the order the server holds now: numbers
    // 5, 5, 9 become 1, 2, 3 with the two swapped.
    void aMoveInServerOrderReadsTheListFirst_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("sent");   // empty: nothing sent
        // 21 and 22 share the number 5, so their place in the reply decides: 21, 22, 23. Moving 21
        // down gives 22, 21, 23, numbered 1 to 3.
        QTest::newRow("down") << qint64(21) << 1 << uR"({"items":[{"id":22,"sort_order":1},{"id":21,"sort_order":2},{"id":23,"sort_order":3}]})"_s;
        QTest::newRow("first up") << qint64(21) << -1 << QString();
        QTest::newRow("last down") << qint64(23) << 1 << QString();
        // 11 is the row the area has loaded, but the fresh reply no longer has it, so there is
        // nothing to move.
        QTest::newRow("gone meanwhile") << qint64(11) << 1 << QString();
    }

    void aMoveInServerOrderReadsTheListFirst()
    {
        QFETCH(qint64, id);
        QFETCH(int, step);
        QFETCH(QString, sent);
        // The area starts with a row the server's next reply does not contain. Ids 21 to 23 are
        // known only from the fresh read, so a move worked out from the loaded list could not
        // produce the expected body.
        loadFields({field(11, "Shown")});
        Json a = field(21, "A"), b = field(22, "B"), c = field(23, "C");
        a["sort_order"] = 5;
        b["sort_order"] = 5;
        c["sort_order"] = 9;
        server->onJson(GET, kAll, test::envelope(test::arrayOf({a, b, c})));
        server->onJson(POST, kReorder, test::envelope(nullptr));
        const test::Outcome<std::optional<QString>> outcome = test::await(fields_->moveInServerOrder(id, step));
        QCOMPARE(*outcome.value, std::optional<QString>());
        // loadFields accounts for the first read and the move's own look at the list for the
        // second. Only a move that was sent adds a third.
        QCOMPARE(requests(GET, kAll).size(), sent.isEmpty() ? 2 : 3);   // the fresh read, then the list again
        const QList<test::RecordedRequest> posts = requests(POST, kReorder);
        QCOMPARE(posts.size(), sent.isEmpty() ? 0 : 1);
        if (!sent.isEmpty())
            QCOMPARE(test::dumped(*posts.first().json), sent);
        QVERIFY(!fields_->isMoving());
    }

    void aMoveInServerOrderKeepsTheListWhenTheReadFails()
    {
        loadFields({field(11, "A"), field(12, "B")});
        server->onJson(GET, kAll, test::failure("Offline"), 503);
        const test::Outcome<std::optional<QString>> outcome = test::await(fields_->moveInServerOrder(11, 1));
        // The failed read comes back as the move's result, and nothing is posted because there is
        // no current order to build on.
        QCOMPARE(*outcome.value, std::optional<QString>(u"Offline"_s));
        QCOMPARE(requests(POST, kReorder).size(), 0);
        QCOMPARE(labelsOf(fields_->fields()), (QStringList{u"A"_s, u"B"_s}));
        // The area's own error stays empty: the failure belongs to the move, and the rows on show
        // are still good.
        QVERIFY(!fields_->error());
    }

    // POST with the entity type for a new definition, PUT as given for a
    // stored one; each that worked drops the cached definitions.
    void savesSendTheTypeOnlyWhenAdding_data()
    {
        QTest::addColumn<std::optional<qint64>>("id");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        // Without an id the entity type is added behind the given keys. The bodies are compared as
        // text, so the order of the keys counts as well.
        QTest::newRow("new") << std::optional<qint64>() << 200 << POST << u"/api/v1/custom-fields"_s
                             << uR"({"field_label":"Size","entity_type":"product"})"_s;
        QTest::newRow("stored") << std::optional<qint64>(11) << 200 << PUT << u"/api/v1/custom-fields/11"_s
                                << uR"({"field_label":"Size"})"_s;
        // A refused save must leave the cached definitions alone, which the request count at the
        // end of the test checks.
        QTest::newRow("refused") << std::optional<qint64>(11) << 409 << PUT << u"/api/v1/custom-fields/11"_s
                                 << uR"({"field_label":"Size"})"_s;
    }

    void savesSendTheTypeOnlyWhenAdding()
    {
        QFETCH(std::optional<qint64>, id);
        QFETCH(int, status);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QString, body);
        // The cache reads its definitions from this path and the area from kAll, so the two kinds
        // of read can be counted apart. The POST of a new definition shares this path and differs
        // only in its method.
        server->onJson(GET, u"/api/v1/custom-fields"_s, test::envelope(test::arrayOf({field(11, "Size")})));
        server->onJson(GET, kAll, test::envelope(test::arrayOf({field(11, "Size")})));
        server->onJson(method, path, status == 200 ? test::envelope(nullptr) : test::failure("Taken"), status);
        // Not loaded on purpose: a read of kAll in the log can then only come from the save.
        fields_ = std::make_unique<CustomFieldsArea>(u"product"_s);
        // Fills the cache before the save, which makes one request. Without it there would be
        // nothing to drop, and the count below would prove nothing.
        QVERIFY(test::await(CustomFieldsCache::load(u"product"_s)).ok());
        Json sent = Json::object();
        sent["field_label"] = "Size";
        const test::Outcome<std::optional<QString>> outcome = test::await(fields_->save(sent, id));
        QCOMPARE(*outcome.value, status == 200 ? std::optional<QString>() : std::optional<QString>(u"Taken"_s));
        QCOMPARE(test::dumped(lastBody(method, path)), body);
        QVERIFY(test::await(CustomFieldsCache::load(u"product"_s)).ok());
        // Dropped after a save that worked: the next reader asks again.
        QCOMPARE(requests(GET, u"/api/v1/custom-fields"_s).size(), status == 200 ? 2 : 1);
        QCOMPARE(requests(GET, kAll).size(), status == 200 ? 1 : 0);
        // The load above has filled the cache again, and it is reached through static calls, not
        // through the area. Emptying it keeps the next row's first load from being answered
        // without a request.
        CustomFieldsCache::clear();
    }

    void definitionBodies_data()
    {
        QTest::addColumn<std::optional<Json>>("row");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("choices");
        QTest::addColumn<QString>("sort");
        QTest::addColumn<QString>("body");
        // The choices are split at commas, trimmed and blanks left out: "S, M,, L " gives S, M and
        // L. The sort text "3" goes out as a number.
        QTest::newRow("new choice field")
            << std::optional<Json>() << u"select"_s << u"S, M,, L "_s << u"3"_s
            << uR"({"field_label":"Size","field_name":"size","field_type":"select","options":["S","M","L"],"default_value":"","placeholder":"","is_required":false,"is_unique":false,"is_searchable":true,"show_in_list":false,"is_readonly":false,"sort_order":3})"_s;
        // Neither the stored options nor the typed choices are sent for a text field. "x1" is not
        // a number, so the sort order falls to 0 and not back to the stored 4.
        QTest::newRow("stored text field: no options, no key, active flag")
            << std::optional<Json>(test::quoted("{'id': 5, 'field_label': 'Size', 'field_name': 'size', 'field_type': 'text',"
                                                " 'options': ['x'], 'is_active': true, 'is_searchable': false, 'sort_order': 4}"))
            << u"text"_s << u"a, b"_s << u"x1"_s
            << uR"({"field_label":"Size","field_type":"text","default_value":"","placeholder":"","is_required":false,"is_unique":false,"is_searchable":false,"show_in_list":false,"is_readonly":false,"sort_order":0,"is_active":true})"_s;
    }

    void definitionBodies()
    {
        QFETCH(std::optional<Json>, row);
        QFETCH(QString, type);
        QFETCH(QString, choices);
        QFETCH(QString, sort);
        QFETCH(QString, body);
        CustomFieldDefinitionInput input = CustomFieldDefinitionInput::of(row);
        // The blanks around the label and the name must be gone in the body.
        input.label = u" Size "_s;
        // A name is typed only for a new definition; the body of a stored one leaves field_name
        // out.
        if (!row)
            input.name = u"size "_s;
        input.fieldType = type;
        input.choicesText = choices;
        input.sortText = sort;
        QCOMPARE(test::dumped(input.body(row.has_value(), std::nullopt)), body);
    }

    void definitionStartsFromTheStoredRow()
    {
        // Values in loose forms: a number sent as text, a flag as 0, a null text and no
        // is_searchable.
        Json row = test::quoted("{'id': 8, 'field_label': 'Colour', 'field_name': 'colour', 'field_type': 'multiselect',"
                                " 'sort_order': '7', 'is_active': 0, 'placeholder': null}");
        row["options"] = R"(["A", {"value": "B"}])";   // a text holding the list
        const CustomFieldDefinitionInput input = CustomFieldDefinitionInput::of(row);
        // Choices may be plain texts or objects with a value; both end up in the same
        // comma-separated text, here "A, B".
        QCOMPARE(input.choicesText, u"A, B"_s);
        QCOMPARE(input.sortText, u"7"_s);
        QVERIFY(!input.isActive);
        // A key missing from a stored row reads as false, whereas a new definition starts out
        // searchable, as checked below.
        QVERIFY(!input.isSearchable);
        QVERIFY(input.placeholder.isEmpty());
        const CustomFieldDefinitionInput fresh = CustomFieldDefinitionInput::of(std::nullopt);
        QVERIFY(fresh.isSearchable && fresh.isActive);
        QCOMPARE(fresh.fieldType, u"text"_s);
        // Label and name are both empty here, and the label is reported first.
        QCOMPARE(int(fresh.problem(false)), int(CustomFieldDefinitionInput::Problem::label));
        CustomFieldDefinitionInput named = fresh;
        named.label = u"Label"_s;
        QCOMPARE(int(named.problem(false)), int(CustomFieldDefinitionInput::Problem::name));
        // The same input passes when it stands for a stored definition, because a missing name is
        // a problem only when adding.
        QCOMPARE(int(named.problem(true)), int(CustomFieldDefinitionInput::Problem::none));
        // An autonumber field's series come from its object options.
        const Json series = test::quoted("{'id': 9, 'field_type': 'autonumber', 'options': {'series': [{'prefix': 'Au'}]}}");
        QCOMPARE(test::dumped(*CustomFieldDefinitionInput::objectOptions(series)), uR"({"series":[{"prefix":"Au"}]})"_s);
        // This row's options are a text holding a list, not an object, so there is nothing to
        // return.
        QVERIFY(!CustomFieldDefinitionInput::objectOptions(row));
    }

    void countersAreReadAndTheLatestWins()
    {
        server->on(GET, kCounters, test::ScriptedReply::json(test::envelope(test::arrayOf({counter("Old", "Old1")}))).held());
        // The 3 between the counters is not an object and has to be skipped.
        server->onJson(GET, kCounters, test::envelope(test::arrayOf({counter("Au", "Au0004"), Json(3), counter("Ra", "Ra0002")})));
        AutonumberArea area(31);
        QStringList shown;
        // Adds every prefix at every change, so the list records how often counters were shown as
        // well as which. Changes while there are none leave no trace.
        connect(&area, &AutonumberArea::changed, this, [&area, &shown] {
            for (const AutonumberCounter &c : area.counters())
                shown.append(c.prefix);
        });
        auto first = area.loadCounters();
        QVERIFY(server->waitForHeld(1));
        auto second = area.loadCounters();
        QVERIFY(server->release(GET, kCounters));
        QVERIFY(test::await(std::move(second)).ok());
        QVERIFY(test::await(std::move(first)).ok());
        // An exact match: "Old" must never appear, and a second change with the counters in place
        // would already give Au, Ra, Au, Ra.
        QCOMPARE(shown, (QStringList{u"Au"_s, u"Ra"_s}));
        QCOMPARE(area.counters().first().nextCode, u"Au0004"_s);
    }

    void thePeekOfTheLatestTargetWins()
    {
        // The reply is worked out from the request, so each series gets its own code, "Au" giving
        // "Au0007". Only the answer for "Old" is held back.
        server->respond(GET, kPeek, [](const test::RecordedRequest &r) {
            const QString series = r.queryValue(u"series"_s);
            Json data = Json::object();
            data["code"] = QString(series + u"0007"_s);
            const test::ScriptedReply reply = test::ScriptedReply::json(test::envelope(data));
            return series == u"Old"_s ? reply.held() : reply;
        });
        AutonumberPeekArea area;
        QList<std::optional<QString>> shown;
        connect(&area, &AutonumberPeekArea::changed, this, [&area, &shown] { shown.append(area.code()); });
        auto first = area.peek(31, u"Old"_s);
        QVERIFY(server->waitForHeld(1));
        // A new target for the same field replaces the peek still under way; only the series
        // differs.
        auto second = area.peek(31, u"Au"_s);
        QVERIFY(server->release(GET, kPeek));
        QVERIFY(test::await(std::move(second)).ok());
        QVERIFY(test::await(std::move(first)).ok());
        QCOMPARE(area.code(), std::optional<QString>(u"Au0007"_s));
        // Checking the final code alone would miss an old code that was shown briefly and then
        // replaced, so every change is looked at.
        QVERIFY2(!shown.contains(std::optional<QString>(u"Old0007"_s)), "the superseded reply was shown");
        QCOMPARE(shown.last(), std::optional<QString>(u"Au0007"_s));
    }
};

// The .moc file is included after the class because a Q_OBJECT class defined in a source file
// needs its generated code in the same translation unit.
KELO_TEST_MAIN(TestCustomFieldsArea)
#include "test_custom_fields_area.moc"
