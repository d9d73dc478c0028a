// The message templates area without a window: what a channel loads and the
// reply that wins, a failed load, the filters over the loaded rows, the stored
// record, the saves and deletes with the reloads after them, and what the
// page reads of the rows: the counters, the categories, the filters, the
// variables' text forms and the request bodies of each channel.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "areas/message_templates/message_templates_area.h"

#include <QDateTime>
#include <memory>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace message_templates;

namespace {

// Converts each element of the array as it is. Unlike the area's own load it does not skip entries
// that are not objects, so the test data must hold objects only.
QList<MessageTemplate> rowsOf(const QByteArray &text)
{
    QList<MessageTemplate> out;
    for (const Json &row : test::j(text))
        out.append(MessageTemplate::fromJson(row));
    return out;
}

// Reduces the rows to their names, so that one comparison checks both the selection and its order.
QStringList namesOf(const QList<MessageTemplate> &rows)
{
    QStringList out;
    for (const MessageTemplate &row : rows)
        out.append(row.name);
    return out;
}

// A fixed time passed in place of the current one. Seven days before it is 2026-05-13 12:00:00
// UTC, the limit for recent templates.
const QDateTime kNow = QDateTime(QDate(2026, 5, 20), QTime(12, 0), Qt::UTC);

QString listPath(const QString &kind) { return u"/api/v1/"_s + kind + u"-templates"_s; }

// "Other" is the last row and the only one in the category "vip", so dropping the last row removes
// that category. Tests also rely on the order of the ids 5, 6 and 7.
const QByteArray kSmsRows = R"([{"id": 5, "template_name": "Promo", "category": " VIP", "content": "Hello {first_name}",
    "is_active": true}, {"id": 6, "template_name": "Reminder", "category": "VIP", "content": "", "is_active": false},
    {"id": 7, "template_name": "Other", "category": "vip", "content": "Pay", "is_active": true}])";

} // namespace

// Drives the area directly: a test scripts the server, awaits one of the area's operations and
// then reads its rows, error and filter, or the requests recorded. The later tests need no server
// and call the functions of the message_templates namespace on rows built from JSON.
class TestMessageTemplatesArea : public QObject, test::ScreenFixture
{
    Q_OBJECT

    std::unique_ptr<MessageTemplatesArea> area_;

    // The SMS templates of kSmsRows, loaded.
    [[nodiscard]] bool loadSms()
    {
        // A failure is returned and not checked here, because a check inside a helper would not
        // stop the test that called it.
        if (!signIn(u"manager"_s))
            return false;
        server->onJson(GET, listPath(u"sms"_s), test::envelope(test::j(kSmsRows)));
        area_ = std::make_unique<MessageTemplatesArea>(u"sms"_s);
        // The row count is needed besides ok(), since a load that the server refuses also ends
        // with ok() and only sets the area's error.
        return test::await(area_->load()).ok() && area_->rows().size() == 3;
    }

private Q_SLOTS:
    void init() { startClient(); }

    // The area goes first, so that it does not outlive the client its requests run through.
    void cleanup()
    {
        area_.reset();
        endClient();
    }

    // ---- The list ---------------------------------------------------------------------------

    void eachKindLoadsItsList_data()
    {
        // The paths are written out in full here and not built with listPath, so a mistake in that
        // helper could not hide one in the area.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("path");
        QTest::newRow("email") << u"email"_s << u"/api/v1/email-templates"_s;
        QTest::newRow("sms") << u"sms"_s << u"/api/v1/sms-templates"_s;
        QTest::newRow("viber") << u"viber"_s << u"/api/v1/viber-templates"_s;
        // The kind is not checked against a list of names; one that is not known falls back to the
        // e-mail path.
        QTest::newRow("anything else is e-mail") << u"fax"_s << u"/api/v1/email-templates"_s;
    }

    void eachKindLoadsItsList()
    {
        QFETCH(QString, kind);
        QFETCH(QString, path);
        QVERIFY(signIn(u"manager"_s));
        // Not objects are left out.
        server->onJson(GET, path, test::envelope(test::j(R"([{"id": 1}, 3, {"id": 2}])")));
        area_ = std::make_unique<MessageTemplatesArea>(kind);
        QVERIFY(server->requests().isEmpty());   // nothing before it is asked
        QVERIFY(test::await(area_->load()).ok());
        const QList<test::RecordedRequest> loads = requests(GET, path);
        QCOMPARE(loads.size(), 1);
        QVERIFY(loads[0].rawQuery.isEmpty());
        QCOMPARE(area_->rows().size(), 2);
        QCOMPARE(area_->stats().total, 2);
        // Cutting the 7 characters of "/api/v1" leaves "/sms-templates/generate-ai", so the area
        // gives this path without the prefix.
        QCOMPARE(area_->generatePath(), path.mid(7) + u"/generate-ai"_s);
    }

    // Two loads overlap, and the reply to the first must not be shown even though it is let
    // through. The older list has 2 rows and the newer one 3, so the row count tells which of them
    // was used.
    void theNewestLoadWins()
    {
        QVERIFY(signIn(u"manager"_s));
        Json older = test::j(kSmsRows);
        older.erase(older.begin());
        const QString path = listPath(u"sms"_s);
        // The first request gets the held reply and waits at the server; the next one gets the
        // full list.
        server->on(GET, path, test::ScriptedReply::json(test::envelope(older)).held());
        server->onJson(GET, path, test::envelope(test::j(kSmsRows)));
        area_ = std::make_unique<MessageTemplatesArea>(u"sms"_s);
        // How many rows the views are shown, at every change.
        QList<qsizetype> seen;
        // Looking at the rows only at the end would miss a short appearance of the older list, so
        // their number is noted at each change signal.
        connect(area_.get(), &MessageTemplatesArea::changed, this, [this, &seen] { seen.append(area_->rows().size()); });
        area_->reload();
        // The first request has to reach the server before the second load starts, or the two
        // could receive each other's replies.
        QVERIFY(server->waitForHeld(1));
        // Started without waiting, because the held reply still has to be released while this load
        // runs. The result points to a flag that turns true when the load is done.
        const auto second = test::launch(area_->load());
        // The first reply lands after the second load was asked for: it is dropped.
        QVERIFY(server->release(GET, path));
        QVERIFY(taken->waitFor(GET, path, 1));
        // By now the first reply has been taken in by the client, and still no rows are there.
        QVERIFY(area_->rows().isEmpty());
        QVERIFY(taken->waitFor(GET, path, 2));
        QVERIFY(QTest::qWaitFor([&] { return *second; }));
        QCOMPARE(requests(GET, path).size(), 2);
        QCOMPARE(area_->rows().size(), 3);
        QVERIFY2(!seen.contains(2), "a superseded list was shown");
    }

    // A refused load is no failure of the call: ok() holds and the server's text is in error().
    // The rows loaded before stay, so the page keeps something to show. The next good load clears
    // the error, even when its list is empty.
    void aFailedLoadKeepsItsText()
    {
        QVERIFY(loadSms());
        server->onJson(GET, listPath(u"sms"_s), test::failure("Server down"), 500);
        QVERIFY(test::await(area_->load()).ok());
        QCOMPARE(area_->error(), std::optional<QString>(u"Server down"_s));
        QCOMPARE(area_->rows().size(), 3);
        server->onJson(GET, listPath(u"sms"_s), test::envelope(Json::array()));
        QVERIFY(test::await(area_->load()).ok());
        QVERIFY(!area_->error());
        QVERIFY(area_->rows().isEmpty());
    }

    // A chosen category that no row holds any more lets every category through.
    void aCategoryGoneAfterAReloadIsLetGo()
    {
        QVERIFY(loadSms());
        area_->setCategory(u"vip"_s);
        QCOMPARE(namesOf(area_->visible()), (QStringList{u"Other"_s}));
        Json fewer = test::j(kSmsRows);
        // Removes "Other", the only row that has the category chosen above.
        fewer.erase(fewer.end() - 1);
        server->onJson(GET, listPath(u"sms"_s), test::envelope(fewer));
        QVERIFY(test::await(area_->load()).ok());
        // The choice itself is gone, not just ignored. If a later load brought the category back,
        // the filter would not return unasked.
        QVERIFY(!area_->filter().category);
        QCOMPARE(area_->categories(), QStringList{u"VIP"_s});
        QCOMPARE(namesOf(area_->visible()), (QStringList{u"Promo"_s, u"Reminder"_s}));
        // Nor can one be chosen.
        area_->setCategory(u"vip"_s);
        QVERIFY(!area_->filter().category);
    }

    // The fetched record has another text than its listed row, which makes the two
    // distinguishable. A value comes back in all three cases, so a caller can open its sheet or
    // editor without handling an error.
    void theStoredRecordOrTheListedRow()
    {
        QVERIFY(loadSms());
        Json stored = test::j(kSmsRows)[0];
        stored["content"] = "Stored";
        server->onJson(GET, listPath(u"sms"_s) + u"/5"_s, test::envelope(stored));
        QCOMPARE(test::await(area_->fetchRecord(area_->rows()[0])).value->content, u"Stored"_s);
        // A failed load, or one without an object, gives the listed row without a message.
        server->onJson(GET, listPath(u"sms"_s) + u"/6"_s, test::failure("Gone"), 404);
        // The request succeeds here but the data is an array, which cannot be read as a template.
        server->onJson(GET, listPath(u"sms"_s) + u"/7"_s, test::envelope(Json::array()));
        QCOMPARE(test::await(area_->fetchRecord(area_->rows()[1])).value->name, u"Reminder"_s);
        QCOMPARE(test::await(area_->fetchRecord(area_->rows()[2])).value->content, u"Pay"_s);
    }

    // An id in the change decides the method: with one the save is a PUT to that record, without
    // one a POST to the list. The two refusals have different status codes and are treated alike.
    void savesAndDeletesReloadOnceTaken_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("refusal");
        const QString list = listPath(u"sms"_s);
        QTest::newRow("new") << u"save"_s << POST << list << 200 << QString();
        QTest::newRow("stored") << u"save 9"_s << PUT << list + u"/9"_s << 200 << QString();
        QTest::newRow("refused") << u"save 9"_s << PUT << list + u"/9"_s << 422 << u"Name taken"_s;
        QTest::newRow("delete") << u"delete"_s << DELETE << list + u"/9"_s << 200 << QString();
        QTest::newRow("delete refused") << u"delete"_s << DELETE << list + u"/9"_s << 409 << u"Name taken"_s;
    }

    // The operation gives no text when the server has accepted the change, and the server's
    // message when it has refused. The id 9 is not among the loaded rows, so the request is built
    // from the id alone.
    void savesAndDeletesReloadOnceTaken()
    {
        QFETCH(QString, change);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QString, refusal);
        QVERIFY(loadSms());
        server->onJson(method, path, status == 200 ? test::envelope(nullptr) : test::failure("Name taken"), status);
        TemplateFields fields;
        fields.name = u"Fall"_s;
        std::optional<QString> outcome;
        if (change == u"delete")
            outcome = *test::await(area_->remove(9)).value;
        else
            outcome = *test::await(area_->save(fields, change == u"save 9" ? std::optional<qint64>(9) : std::nullopt)).value;
        QCOMPARE(outcome.value_or(QString()), refusal);
        QCOMPARE(requests(method, path).size(), 1);
        // A reload may follow the finished change, so the requests are counted only when nothing
        // is under way. Otherwise a wrong reload after a refusal could slip past the count.
        QVERIFY(taken->waitForIdle());
        // loadSms accounts for one load. An accepted change adds the second, a refused one adds
        // none.
        QCOMPARE(requests(GET, listPath(u"sms"_s)).size(), refusal.isEmpty() ? 2 : 1);
    }

    // ---- What the page reads of the rows ----------------------------------------------------

    void statsAndCategories()
    {
        // The values come in mixed forms on purpose: true and "1" count as active, 0 and false do
        // not. The date "yesterday" cannot be read and so is not recent, and the row without
        // content adds a length of 0.
        const QList<MessageTemplate> rows = rowsOf(R"([
            {"category": " VIP", "is_active": true, "content": "ab", "created_at": "2026-05-13T12:00:01Z"},
            {"category": "VIP", "is_active": "1", "content": "abc", "created_at": "2026-05-13T12:00:00Z"},
            {"category": "vip", "is_active": 0, "created_at": "yesterday"},
            {"category": "  ", "is_active": false, "content": "abcd"}])");
        const TemplateStats stats = computeStats(rows, false, kNow);
        QCOMPARE(stats.total, 4);
        QCOMPARE(stats.active, 2);
        // The counter ignores case, so "VIP" and "vip" are one, and a category of blanks is not
        // counted.
        QCOMPARE(stats.categories, 1);
        // Exactly seven days old is not recent; a second younger is.
        QCOMPARE(stats.recent, 1);
        // (2 + 3 + 0 + 4) / 4 = 2.25
        QCOMPARE(stats.averageLength, 2);
        // The filter's list keeps the two spellings apart, unlike the counter above. Both trim and
        // leave out the blank one.
        QCOMPARE(categories(rows), (QStringList{u"VIP"_s, u"vip"_s}));
        // An empty list must give 0 and not divide by the number of rows.
        QCOMPARE(computeStats({}, false, kNow).averageLength, 0);
        // Halves round up: (1 + 2) / 2.
        QCOMPARE(computeStats(rowsOf(R"([{"body_text": "a"}, {"body_text": "ab"}])"), true, kNow).averageLength, 2);
    }

    // The same word "hello" finds A as SMS and C as e-mail. A has it in the content and C in the
    // subject, and each channel searches just one of the two.
    void visibleRows_data()
    {
        QTest::addColumn<bool>("email");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("category");   // empty: none chosen
        QTest::addColumn<int>("active");         // -1: both
        QTest::addColumn<QStringList>("names");
        QTest::newRow("all") << false << QString() << QString() << -1 << QStringList{u"A"_s, u"B"_s, u"C"_s};
        QTest::newRow("search finds the category") << false << u"promo"_s << QString() << -1 << QStringList{u"B"_s};
        QTest::newRow("search reads content for SMS") << false << u"hello"_s << QString() << -1 << QStringList{u"A"_s};
        QTest::newRow("search reads the subject for e-mail") << true << u"hello"_s << QString() << -1 << QStringList{u"C"_s};
        QTest::newRow("category compares trimmed") << false << QString() << u"VIP"_s << -1 << QStringList{u"A"_s, u"C"_s};
        QTest::newRow("inactive") << false << QString() << QString() << 0 << QStringList{u"B"_s};
        QTest::newRow("active VIP") << false << QString() << u"VIP"_s << 1 << QStringList{u"A"_s, u"C"_s};
    }

    void visibleRows()
    {
        QFETCH(bool, email);
        QFETCH(QString, search);
        QFETCH(QString, category);
        QFETCH(int, active);
        QFETCH(QStringList, names);
        const QList<MessageTemplate> rows = rowsOf(R"([
            {"template_name": "A", "category": " VIP", "content": "Hello there", "is_active": true},
            {"template_name": "B", "category": "Promo", "content": "x", "is_active": false},
            {"template_name": "C", "category": "VIP ", "subject": "HELLO", "is_active": true}])");
        // Fields left unset let every row through. The columns cannot hold an unset value, so the
        // empty text and -1 stand for it and are translated here.
        TemplateFilter filter;
        filter.search = search;
        if (!category.isEmpty())
            filter.category = category;
        if (active >= 0)
            filter.active = active == 1;
        // The namespace is spelled out because this test has the same name and would hide the
        // function. The calls in the tests below do so for the same reason.
        QCOMPARE(namesOf(message_templates::visibleRows(rows, filter, email)), names);
    }

    // The stored value is raw JSON text, so a string must bring its own quotes. In the second row
    // the string itself holds {"a": [1]}, which is unpacked and shown like an object. Text that is
    // not JSON is shown bare in the view but quoted in the editor.
    void variablesText_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("edit");
        QTest::newRow("object") << QByteArray(R"({"a": 1, "b": "x"})") << u"{\n  \"a\": 1,\n  \"b\": \"x\"\n}"_s
                                << u"{\"a\":1,\"b\":\"x\"}"_s;
        QTest::newRow("JSON in a string") << QByteArray("\"{\\\"a\\\": [1]}\"") << u"{\n  \"a\": [\n    1\n  ]\n}"_s
                                          << u"{\"a\":[1]}"_s;
        QTest::newRow("string that is not JSON") << QByteArray(R"("first name")") << u"first name"_s
                                                 << u"\"first name\""_s;
        QTest::newRow("null") << QByteArray("null") << QString() << QString();
    }

    // Strings are left out of the way back, because one that holds JSON is saved as the value
    // inside it and no longer as a string.
    void variablesText()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, view);
        QFETCH(QString, edit);
        Json row = Json::object();
        row["variables"] = test::j(stored);
        const MessageTemplate read = MessageTemplate::fromJson(row);
        QCOMPARE(read.variablesView, view);
        QCOMPARE(read.variablesEdit, edit);
        // What the field starts with is saved back as the stored value.
        if (!edit.isEmpty() && !test::j(stored).is_string())
            QCOMPARE(test::dumped(*message_templates::parseVariables(edit)), test::dumped(test::j(stored)));
    }

    // A blank field is valid and means null, so leaving the variables empty does not block a save.
    void parseVariables_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("json");
        QTest::newRow("blank is null") << u"  \n"_s << true << u"null"_s;
        QTest::newRow("a list") << u" [1, \"a\"] "_s << true << u"[1,\"a\"]"_s;
        QTest::newRow("not JSON") << u"{first_name}"_s << false << QString();
    }

    // The outer optional tells invalid from valid. A blank text yields a value that is JSON null,
    // which is not the same as no value.
    void parseVariables()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(QString, json);
        const std::optional<Json> parsed = message_templates::parseVariables(text);
        QCOMPARE(parsed.has_value(), valid);
        if (valid)
            QCOMPARE(test::dumped(*parsed), json);
    }

    // Each channel expects its own order of keys, and the comparison as text keeps it fixed.
    void requestBody_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("body");
        QTest::newRow("sms: category before variables")
            << u"sms"_s << u"{\"template_name\":\"N\",\"content\":\" t \",\"category\":\"C\",\"variables\":null,\"is_active\":false}"_s;
        QTest::newRow("viber: category after variables")
            << u"viber"_s << u"{\"template_name\":\"N\",\"content\":\" t \",\"variables\":null,\"category\":\"C\",\"is_active\":false}"_s;
        QTest::newRow("email")
            << u"email"_s
            << u"{\"template_name\":\"N\",\"subject\":\"S\",\"body_text\":\" t \",\"body_html\":\"<p>h</p>\",\"variables\":null,\"category\":\"C\",\"is_active\":false}"_s;
    }

    // All fields are filled for every kind, so the SMS and Viber rows also show that the subject
    // and the HTML are left out. Name, category and subject are trimmed, while the body keeps its
    // blanks, as " t " shows. Unset variables are sent as null.
    void requestBody()
    {
        QFETCH(QString, kind);
        QFETCH(QString, body);
        TemplateFields fields;
        fields.name = u" N "_s;
        fields.category = u" C "_s;
        fields.subject = u" S "_s;
        fields.body = u" t "_s;
        fields.html = u"<p>h</p>"_s;
        fields.active = false;
        QCOMPARE(test::dumped(message_templates::requestBody(kindOf(kind), fields)), body);
    }
};

KELO_TEST_MAIN(TestMessageTemplatesArea)
#include "test_message_templates_area.moc"
