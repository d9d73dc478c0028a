// The assistant's rules that need no window: the history sent, confirm words,
// session titles, restored texts, the chat window's place, and what an edit of
// a change item writes into the batch.
#include "json_fixtures.h"
#include "test_main.h"

#include "i18n/i18n.h"
#include "models/readers.h"
#include "theme.h"
#include "widgets/ai_chat/change_batch.h"
#include "widgets/ai_chat/changes_table.h"
#include "areas/assistant/conversation.h"

using namespace Qt::Literals::StringLiterals;

namespace {

using test::dumped;
using test::j;

// A history of one entry per letter: u a "user" entry, m a "model" one, each
// with its position as text.
Json historyOf(const QString &roles)
{
    Json history = Json::array();
    for (qsizetype i = 0; i < roles.size(); ++i)
        history.push_back(ai_chat::historyEntry(roles[i] == u'u' ? u"user"_s : u"model"_s, QString::number(i)));
    return history;
}

QString rolesOf(const Json &history)
{
    QString roles;
    for (const Json &entry : history)
        roles += entry["role"] == "user" ? u'u' : u'm';
    return roles;
}

} // namespace

class TestAiChatRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void safeHistory_data()
    {
        QTest::addColumn<QString>("roles");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("firstSent");
        QTest::newRow("12, the last 10 opening with two models") << u"uummumumumum"_s << u"umumumum"_s << u"4"_s;
        QTest::newRow("10 or fewer kept whole") << u"umumumumum"_s << u"umumumumum"_s << u"0"_s;
        QTest::newRow("leading models dropped") << u"mmum"_s << u"um"_s << u"2"_s;
        QTest::newRow("no user entry") << u"mmm"_s << QString() << QString();
        QTest::newRow("empty") << QString() << QString() << QString();
    }
    void safeHistory()
    {
        QFETCH(QString, roles);
        QFETCH(QString, sent);
        QFETCH(QString, firstSent);
        const Json history = ai_chat::safeHistory(historyOf(roles));
        QCOMPARE(rolesOf(history), sent);
        if (!history.empty())
            QCOMPARE(QString::fromStdString(history[0]["parts"][0]["text"].get<std::string>()), firstSent);
    }

    void confirmWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("confirms");
        QTest::newRow("YES") << u"YES"_s << true;
        QTest::newRow("Ok") << u"Ok"_s << true;
        QTest::newRow("Armenian yes") << u"Այո"_s << true;
        QTest::newRow("confirm in Armenian") << u"հաստատել"_s << true;
        QTest::newRow("with punctuation") << u"yes!"_s << false;
        QTest::newRow("with another word") << u"ok then"_s << false;
        QTest::newRow("a question") << u"what?"_s << false;
    }
    void confirmWords()
    {
        QFETCH(QString, text);
        QFETCH(bool, confirms);
        QCOMPARE(ai_chat::isConfirmWord(text), confirms);
    }

    void sessionTitles_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("title");
        QTest::newRow("bold word") << u"<b>Hi</b>"_s << u"Hi"_s;
        QTest::newRow("61 characters") << QString(61, u'x') << QString(60, u'x');
        QTest::newRow("only tags") << u"<p></p><br/>"_s << i18n::tr("ai.untitledChat");
        QTest::newRow("blank") << u"   "_s << i18n::tr("ai.untitledChat");
    }
    void sessionTitles()
    {
        QFETCH(QString, first);
        QFETCH(QString, title);
        QCOMPARE(ai_chat::sessionTitle(first), title);
    }

    void restoredTexts_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("restored");
        QTest::newRow("marker at the end") << u"Done. [Executed actions: update_order #1]"_s << u"Done."_s;
        QTest::newRow("only markers") << u" [Executed actions] [Executed actions: a] "_s << QString();
        QTest::newRow("other brackets kept") << u"[Note] kept"_s << u"[Note] kept"_s;
    }
    void restoredTexts()
    {
        QFETCH(QString, stored);
        QFETCH(QString, restored);
        QCOMPARE(ai_chat::restoredText(stored), restored);
    }

    void windowPlace_data()
    {
        QTest::addColumn<QSize>("area");
        QTest::addColumn<bool>("fullscreen");
        QTest::addColumn<QVariant>("drag");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<bool>("full");
        QTest::newRow("narrow is full") << QSize(699, 800) << false << QVariant() << QRect(0, 0, 699, 800) << true;
        QTest::newRow("floating at its corner")
            << QSize(700, 800) << false << QVariant() << QRect(24, 34, 652, 670) << false;
        QTest::newRow("switched to full") << QSize(1400, 900) << true << QVariant(QPointF(5, 5))
                                          << QRect(0, 0, 1400, 900) << true;
        QTest::newRow("width and height capped")
            << QSize(1400, 900) << false << QVariant() << QRect(366, 34, 1010, 770) << false;
        QTest::newRow("dragged inside") << QSize(1400, 900) << false << QVariant(QPointF(100, 50))
                                        << QRect(100, 50, 1010, 770) << false;
        QTest::newRow("dragged past the edges shows clamped")
            << QSize(1400, 900) << false << QVariant(QPointF(-50, 5000)) << QRect(0, 130, 1010, 770) << false;
    }
    void windowPlace()
    {
        QFETCH(QSize, area);
        QFETCH(bool, fullscreen);
        QFETCH(QVariant, drag);
        QFETCH(QRect, rect);
        QFETCH(bool, full);
        const std::optional<QPointF> offset = drag.isValid() ? std::optional(drag.toPointF()) : std::nullopt;
        const ai_chat::WindowPlace place = ai_chat::windowPlace(area, fullscreen, offset);
        QCOMPARE(place.rect, rect);
        QCOMPARE(place.full, full);
    }

    void splitPrefix_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("rest");
        QTest::newRow("label and colon") << u"Product:  Honey: 1 kg"_s << u"Product:  "_s << u"Honey: 1 kg"_s;
        QTest::newRow("Armenian comma") << u"Ապրանք՝ մեղր"_s << u"Ապրանք՝ "_s << u"մեղր"_s;
        QTest::newRow("no colon") << u"Delete payment #5"_s << QString() << u"Delete payment #5"_s;
        QTest::newRow("rest over lines") << u"Note: a\nb"_s << QString() << u"Note: a\nb"_s;
    }
    void splitPrefix()
    {
        QFETCH(QString, description);
        QFETCH(QString, prefix);
        QFETCH(QString, rest);
        const auto [kept, edited] = ai_chat::splitPrefix(description);
        QCOMPARE(kept, prefix);
        QCOMPARE(edited, rest);
    }

    void editStart_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("start");
        QTest::newRow("customer from its parameters")
            << uR"({"action": "create_customer", "description": "Customer: x",
                    "params": {"first_name": " Anna ", "last_name": "", "phone": "091", "email": "a@b.am"}})"_s
            << u"Anna 091 a@b.am"_s;
        QTest::newRow("mobile before phone")
            << uR"({"action": "update_customer", "params": {"last_name": "Li", "mobile": "+1", "phone": "2"}})"_s
            << u"Li +1"_s;
        QTest::newRow("customer without name keys")
            << uR"({"action": "create_customer", "params": {"email": "a@b.am"}})"_s << u"rest"_s;
        QTest::newRow("product") << uR"({"action": "update_product", "params": {"product_name": "x"}})"_s << u"rest"_s;
    }
    void editStart()
    {
        QFETCH(QString, item);
        QFETCH(QString, start);
        QCOMPARE(ai_chat::editStartText(j(item.toUtf8()), u"rest"_s), start);
    }

    void storeEdit_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stored");
        const QString customer =
            uR"({"action": "create_customer", "description": "Customer: old",
                 "params": {"first_name": "A", "last_name": "B", "mobile": ""}})"_s;
        QTest::newRow("customer line")
            << customer << u" Anna Petrosyan, mobile: +374 (91) 123-456, a@b.am "_s
            << uR"({"action":"create_customer","description":"Customer: Anna Petrosyan, mobile: +374 (91) 123-456, a@b.am",
                   "params":{"first_name":"Anna","last_name":"Petrosyan","mobile":"+37491123456","email":"a@b.am"}})"_s;
        QTest::newRow("a name holding a label word keeps it")
            << customer << u"Anna Castellano tel 091-22-33-44"_s
            << uR"({"action":"create_customer","description":"Customer: Anna Castellano tel 091-22-33-44",
                   "params":{"first_name":"Anna","last_name":"Castellano","mobile":"091223344"}})"_s;
        QTest::newRow("Armenian labels")
            << customer << u"Անի Սարգսյան, հեռ: 099 12 34 56"_s
            << uR"({"action":"create_customer","description":"Customer: Անի Սարգսյան, հեռ: 099 12 34 56",
                   "params":{"first_name":"Անի","last_name":"Սարգսյան","mobile":"099123456"}})"_s;
        QTest::newRow("phone kept under phone")
            << uR"({"action": "update_customer", "description": "x", "params": {"first_name": "A", "phone": "1"}})"_s
            << u"Bob (friend) 091 22 33 44"_s
            << uR"({"action":"update_customer","description":"Bob (friend) 091 22 33 44",
                   "params":{"first_name":"Bob","phone":"091223344"}})"_s;
        QTest::newRow("one word empties the last name")
            << customer << u"Anna"_s
            << uR"({"action":"create_customer","description":"Customer: Anna",
                   "params":{"first_name":"Anna","last_name":"","mobile":""}})"_s;
        QTest::newRow("a short number is a name")
            << customer << u"Bob 123456"_s
            << uR"({"action":"create_customer","description":"Customer: Bob 123456",
                   "params":{"first_name":"Bob","last_name":"123456","mobile":""}})"_s;
        QTest::newRow("product name without its label")
            << uR"({"action": "create_product", "description": "Product: Old", "params": {"price": 5}})"_s
            << u"Honey, 1 kg"_s
            << uR"({"action":"create_product","description":"Product: Honey, 1 kg",
                   "params":{"price":5,"product_name":"Honey, 1 kg"}})"_s;
        QTest::newRow("transaction description")
            << uR"({"action": "update_transaction", "description": "x", "params": {"amount": 5}})"_s << u"Rent"_s
            << uR"({"action":"update_transaction","description":"Rent","params":{"amount":5,"description":"Rent"}})"_s;
        QTest::newRow("other actions change the description only")
            << uR"({"action": "delete_order", "description": "Order: 5", "params": {"id": 5}})"_s << u"6"_s
            << uR"({"action":"delete_order","description":"Order: 6","params":{"id":5}})"_s;
        QTest::newRow("blank edit changes nothing")
            << uR"({"action": "create_product", "description": "Product: Old", "params": {}})"_s << u"   "_s
            << uR"({"action":"create_product","description":"Product: Old","params":{}})"_s;
    }
    void storeEdit()
    {
        QFETCH(QString, item);
        QFETCH(QString, text);
        QFETCH(QString, stored);
        Json edited = j(item.toUtf8());
        const auto [prefix, rest] = ai_chat::splitPrefix(models::asString(edited["description"]));
        Q_UNUSED(rest);
        ai_chat::storeEdit(edited, prefix, text);
        QCOMPARE(dumped(edited), dumped(j(stored.toUtf8())));
    }

    void paramsOverrides()
    {
        const Json items = j(R"([{"index": 0, "params": {"a": 1}}, {"index": 1, "params": {}},
                                 {"index": "2", "params": {"b": 2}}, {"index": 3}, {"index": 4.7, "params": {"c": 3}}])");
        QCOMPARE(dumped(ai_chat::paramsOverrides(items)), dumped(j(R"({"0": {"a": 1}, "2": {"b": 2}, "4": {"c": 3}})")));
    }

    void outcome_data()
    {
        QTest::addColumn<QString>("statuses");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("summary");
        const QString head = i18n::tr("ai.execDoneHeader") + u" ("_s;
        const QString ok = u" "_s + i18n::tr("ai.execSuccessN");
        const QString failed = u" "_s + i18n::tr("ai.execFailedN");
        const QString skipped = u" "_s + i18n::tr("ai.execSkippedN");
        QTest::newRow("two succeed, one fails")
            << u"success success failed"_s << head + u"2"_s + ok + u", 1"_s + failed + u")"_s << u"3 — 2 ✓  1 ✗"_s;
        QTest::newRow("all skipped") << u"skipped skipped"_s << head + u"0"_s + ok + u", 2"_s + skipped + u")"_s
                                     << u"2 — 0 ✓  0 ✗"_s;
        QTest::newRow("unknown status counts nowhere") << u"odd"_s << head + u"0"_s + ok + u")"_s << u"1 — 0 ✓  0 ✗"_s;
    }
    void outcome()
    {
        QFETCH(QString, statuses);
        QFETCH(QString, line);
        QFETCH(QString, summary);
        QList<ChangeBatchResult> results;
        for (const QString &status : statuses.split(u' ')) {
            ChangeBatchResult result;
            result.status = status;
            results.append(result);
        }
        const ai_chat::RunCounts counts = ai_chat::countResults(results);
        QCOMPARE(ai_chat::outcomeLine(counts), line);
        QCOMPARE(ai_chat::summaryLine(int(results.size()), counts), summary);
    }

    void badges_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("foreground");
        QTest::newRow("create") << u"create_customer"_s << i18n::tr("ai.actionCreate") << QColor(0x15803D);
        QTest::newRow("delete") << u"delete_transaction"_s << i18n::tr("ai.actionDelete") << QColor(0xB91C1C);
        QTest::newRow("query") << u"query_sales"_s << i18n::tr("ai.actionQuery") << QColor(0x7E22CE);
        QTest::newRow("anything else") << u"export_csv"_s << u"export_csv"_s << T::muted;
    }
    void badges()
    {
        QFETCH(QString, action);
        QFETCH(QString, text);
        QFETCH(QColor, foreground);
        const ai_chat::ActionBadge badge = ai_chat::actionBadge(action);
        QCOMPARE(badge.text, text);
        QCOMPARE(badge.foreground, foreground);
    }
};

KELO_TEST_MAIN(TestAiChatRules)
#include "test_ai_chat_rules.moc"
