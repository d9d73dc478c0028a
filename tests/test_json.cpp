// The one parse of outside JSON: nesting past the limit is refused, large
// objects read in linear time with their key order, valid input read as the
// library reads it; the text form of a value at any depth.
#include "json_fixtures.h"
#include "test_main.h"

#include "models/bootstrap.h"
#include "models/readers.h"

using namespace Qt::StringLiterals;

namespace {

// `depth` opening brackets of one kind (an object nests as {"a":...}), a
// number inside, then the closing ones.
QByteArray nested(int depth, bool objects, const QByteArray &inner = "1")
{
    const QByteArray open = objects ? QByteArray("{\"a\":") : QByteArray("[");
    return open.repeated(depth) + inner + QByteArray(objects ? "}" : "]").repeated(depth);
}

QByteArray manyKeys(int count, const QByteArray &tail = {})
{
    QByteArray text = "{";
    for (int i = 0; i < count; ++i)
        text += (i ? ",\"k" : "\"k") + QByteArray::number(i) + "\":" + QByteArray::number(i);
    return text + tail + '}';
}

// A value `depth` levels deep built in code, where no parse limits it: lists
// at even levels, objects with the one key "k" at odd ones.
Json builtDeep(int depth)
{
    Json root = Json::array();
    Json *innermost = &root;
    for (int level = 1; level < depth; ++level) {
        Json next = level % 2 ? Json::object() : Json::array();
        if (innermost->is_array()) {
            innermost->push_back(std::move(next));
            innermost = &innermost->back();
        } else {
            innermost = &((*innermost)["k"] = std::move(next));
        }
    }
    return root;
}

} // namespace

class TestJson : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void depthLimit_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("accepted");
        const int limit = json::kMaxDepth;
        QTest::newRow("lists at the limit") << nested(limit, false) << true;
        QTest::newRow("lists one past") << nested(limit + 1, false) << false;
        QTest::newRow("objects at the limit") << nested(limit, true) << true;
        QTest::newRow("objects one past") << nested(limit + 1, true) << false;
        QTest::newRow("empty list one past") << nested(limit, false, "[]") << false;
        QTest::newRow("past the limit in the second member")
            << QByteArray("{\"ok\":1,\"deep\":" + nested(limit, false) + "}") << false;
        // Depths that crashed what was done with the value afterwards.
        QTest::newRow("a name field 17,000 lists deep")
            << QByteArray("{\"first_name\":" + nested(17000, false) + "}") << false;
        QTest::newRow("47,000 objects deep") << nested(47000, true) << false;
        QTest::newRow("75,000 lists deep, never closed") << QByteArray("[").repeated(75000) << false;
        QTest::newRow("brackets inside a text are text")
            << QByteArray("{\"note\":\"" + QByteArray("[").repeated(100000) + "\"}") << true;
    }

    void depthLimit()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, accepted);
        const Json value = json::parse(text);
        QCOMPARE(!value.is_discarded(), accepted);
        if (accepted)
            QCOMPARE(json::dump(value), json::dump(Json::parse(text.toStdString())));
    }

    // A refused value reaches the models as the value of a malformed reply.
    void modelOfARefusedValueIsEmpty()
    {
        const Json value = json::parse("{\"first_name\":" + nested(17000, false) + ",\"email\":\"a@b.am\"}");
        QVERIFY(value.is_discarded());
        const User user = User::fromJson(value);
        QCOMPARE(user.firstName, QString());
        QCOMPARE(user.email, QString());
    }

    // Valid and invalid texts read exactly as the library's own parse reads them.
    void sameAsTheLibrary_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("scalars") << QByteArray(R"([1, -2, 3.5, 1e400, 18446744073709551615, true, null, "x"])");
        QTest::newRow("key order") << QByteArray(R"({"z":1,"a":{"y":2,"b":3},"m":[{"q":1,"c":2}]})");
        QTest::newRow("repeated key, small object") << QByteArray(R"({"a":1,"b":2,"a":3})");
        QTest::newRow("repeated key, large object") << manyKeys(100, R"(,"k5":"again","k99":{"x":1})");
        QTest::newRow("repeated key with a container") << QByteArray(R"({"a":[1,[2]],"a":{"b":[3]}})");
        QTest::newRow("escapes and non-ASCII") << QByteArray(R"({"t":"Անի \u00e9\ud83d\ude00\n"})");
        QTest::newRow("blank around") << QByteArray(" \n\t{} \r\n");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("trailing text") << QByteArray("{} x");
        QTest::newRow("two values") << QByteArray("1 2");
        QTest::newRow("cut short") << QByteArray("{\"a\":[1,2");
        QTest::newRow("lone surrogate") << QByteArray(R"(["\ud800"])");
        QTest::newRow("invalid UTF-8") << QByteArray("[\"\xff\"]");
        QTest::newRow("comment") << QByteArray("[1 /* c */]");
    }

    void sameAsTheLibrary()
    {
        QFETCH(QByteArray, text);
        const Json ours = json::parse(text);
        const Json library = Json::parse(text.constBegin(), text.constEnd(), nullptr, false);
        QCOMPARE(ours.is_discarded(), library.is_discarded());
        if (!library.is_discarded()) {
            QCOMPARE(ours, library);
            QCOMPARE(json::dump(ours), json::dump(library));
        }
    }

    // 100,000 keys took seconds when every new key was looked for among the
    // ones before it; the time-out of this test is the bound.
    void largeObjectKeepsItsOrder()
    {
        const Json value = json::parse(manyKeys(100000, R"(,"k17":"last")"));
        QCOMPARE(value.size(), size_t(100000));
        int expected = 0;
        for (const auto &[key, member] : value.items()) {
            QCOMPARE(QString::fromStdString(key), u"k"_s + QString::number(expected));
            if (expected == 17)
                QCOMPARE(member, Json("last"));
            else
                QCOMPARE(member.get<int>(), expected);
            ++expected;
        }
    }

    // The text form once recursed per level and overflowed the stack at
    // about 17,000 levels; a value built in code has no parse limit.
    void textFormAtAnyDepth_data()
    {
        QTest::addColumn<int>("depth");
        QTest::newRow("1") << 1;
        QTest::newRow("2") << 2;
        QTest::newRow("3") << 3;
        QTest::newRow("200,000") << 200000;
    }

    void textFormAtAnyDepth()
    {
        QFETCH(int, depth);
        const Json value = builtDeep(depth);
        QString expected;
        for (int level = 0; level < depth; ++level)
            expected += level % 2 == 0 ? u"["_s : level + 1 < depth ? u"{k: "_s : u"{"_s;
        for (int level = depth - 1; level >= 0; --level)
            expected += level % 2 ? u'}' : u']';
        QCOMPARE(models::textForm(value), expected);
    }

    void textFormOfSiblings_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nested lists with siblings") << QByteArray(R"([[1,[2,3]],[],[[]],4])")
                                                    << u"[[1, [2, 3]], [], [[]], 4]"_s;
        QTest::newRow("objects in lists in objects") << QByteArray("{\"a\":[{\"b\":{}},{\"c\":[null]}],\"d\":\"[\"}")
                                                     << u"{a: [{b: {}}, {c: [null]}], d: [}"_s;
        QTest::newRow("texts that look like brackets") << QByteArray("[\"[\", \"{\", \"\"]") << u"[[, {, ]"_s;
        QTest::newRow("empty object") << QByteArray("{}") << u"{}"_s;
    }

    void textFormOfSiblings()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, expected);
        QCOMPARE(models::textForm(test::j(value)), expected);
    }
};

KELO_TEST_MAIN(TestJson)
#include "test_json.moc"
