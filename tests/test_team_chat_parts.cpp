// The team chat's pieces that read a message or a contact on their own: the
// reaction chips, what a bubble shows (deleted messages, quotes, day
// separators), the name of a shared contact, and where an emoji goes.
#include "json_fixtures.h"
#include "test_main.h"

#include "i18n/i18n.h"
#include "models/team_chat.h"
#include "screens/team_chat/chat_bubbles.h"
#include "widgets/emoji_palette.h"

using namespace Qt::Literals::StringLiterals;
using test::j;

namespace {

// "emoji×count" with a star for the user's own, in chip order.
QString chips(const QList<chat_bubbles::ReactionChip> &list)
{
    // An empty list gives an empty string, which is how the rows below say that no chip is
    // expected. Two thumbs, one of them the viewer's, followed by a stranger's fire read as "👍x2*
    // 🔥x1".
    QStringList out;
    for (const auto &chip : list)
        out << chip.emoji + u'x' + QString::number(chip.count) + (chip.mine ? u"*"_s : QString());
    return out.join(u' ');
}

} // namespace

// Qt Test runs a slot once per row of the _data slot that shares its name, so a new case is
// usually just a new row. The palette and day checks have no table and run once.
class TestTeamChatParts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void aggregatesReactions_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<qint64>("viewer");
        QTest::addColumn<QString>("expected");
        // Users 5 and 7 share the thumb and 7 alone adds the fire, so the counts stay 2 and 1 for
        // whoever looks. Only the star moves with the viewer: 7 gets it on both chips, 5 on the
        // first, 9 on neither.
        const QByteArray three = R"({"reactions": [{"emoji": "👍", "user_id": 5}, {"emoji": "👍", "user_id": 7},
                                                   {"emoji": "🔥", "user_id": 7}]})";
        QTest::newRow("seen by 7") << three << qint64(7) << u"👍x2* 🔥x1*"_s;
        QTest::newRow("seen by 5") << three << qint64(5) << u"👍x2* 🔥x1"_s;
        QTest::newRow("seen by another") << three << qint64(9) << u"👍x2 🔥x1"_s;
        // Both entries must count towards one chip although one id is text and the other a
        // fraction. The star needs at least one of them to be read as 7.
        QTest::newRow("ids as text and floats")
            << QByteArray(R"({"reactions": [{"emoji": "❤️", "user_id": "7"}, {"emoji": "❤️", "user_id": 7.9}]})")
            << qint64(7) << u"❤️x2*"_s;
        // The bad entries come before the good one, so this also shows that skipping them does not
        // end the walk. User 1 is not the viewer, hence no star.
        QTest::newRow("no emoji, empty emoji, not objects skipped")
            << QByteArray(R"({"reactions": [{"user_id": 7}, {"emoji": "", "user_id": 7}, "👍", 3, null,
                                            {"emoji": "🎉", "user_id": 1}]})")
            << qint64(7) << u"🎉x1"_s;
        QTest::newRow("no reactions") << QByteArray(R"({"id": 1})") << qint64(7) << QString();
        // An object in place of the list counts as no reactions at all, even though it looks like
        // a single entry.
        QTest::newRow("reactions not a list") << QByteArray(R"({"reactions": {"emoji": "👍"}})") << qint64(7)
                                              << QString();
    }

    void aggregatesReactions()
    {
        QFETCH(QByteArray, message);
        QFETCH(qint64, viewer);
        QFETCH(QString, expected);
        // The JSON passes through ChatMessage::fromJson first, so a row tests the reading of the
        // reactions together with their grouping.
        QCOMPARE(chips(chat_bubbles::aggregateReactions(ChatMessage::fromJson(j(message)), viewer)), expected);
    }

    void namesContacts_data()
    {
        QTest::addColumn<QByteArray>("contact");
        QTest::addColumn<QString>("expected");
        // The rows walk down the order of preference: first and last name, snapshot name, phone,
        // mobile, name, and at last a dash. Several rows also carry a lower-ranked field, here the
        // phone, which must lose.
        QTest::newRow("first and last") << QByteArray(R"({"first_name": "Ani", "last_name": "Ter", "phone": "1"})")
                                        << u"Ani Ter"_s;
        QTest::newRow("last only, trimmed") << QByteArray(R"({"first_name": "", "last_name": " Ter "})") << u"Ter"_s;
        // A first name of one space counts as blank; otherwise the label would come out empty and
        // the snapshot name would never be reached.
        QTest::newRow("snapshot name") << QByteArray(R"({"first_name": " ", "snapshot_name": " Old Name "})")
                                       << u"Old Name"_s;
        QTest::newRow("phone") << QByteArray(R"({"phone": "+374 10", "mobile": "+374 99"})") << u"+374 10"_s;
        QTest::newRow("phone as a number") << QByteArray(R"({"phone": 37410})") << u"37410"_s;
        QTest::newRow("mobile when phone is missing") << QByteArray(R"({"mobile": "+374 99", "name": "N"})")
                                                      << u"+374 99"_s;
        QTest::newRow("name") << QByteArray(R"({"name": "Shop LLC"})") << u"Shop LLC"_s;
        // Even an empty object has a visible label.
        QTest::newRow("nothing") << QByteArray(R"({})") << u"—"_s;
    }

    void namesContacts()
    {
        QFETCH(QByteArray, contact);
        QFETCH(QString, expected);
        QCOMPARE(ChatContact::fromJson(j(contact)).shownName(), expected);
    }

    void insertsEmojiInUtf16Units_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("emoji");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("caret");
        // Both emoji take two UTF-16 units: the heart is U+2764 plus the selector U+FE0F, the
        // thumb a surrogate pair. Each insertion below therefore moves the caret by 2, not by 1.
        const QString heart = emoji_palette::emoji().at(1);
        const QString thumb = emoji_palette::emoji().at(0);
        QTest::newRow("heart at 3") << u"abcdef"_s << 3 << 0 << heart << QString(u"abc"_s + heart + u"def"_s) << 5;
        // Start 1 and length 3 cover "bcd", which the heart replaces. The caret lands right behind
        // it, at 1 + 2 = 3.
        QTest::newRow("over bcd") << u"abcdef"_s << 1 << 3 << heart << QString(u"a"_s + heart + u"ef"_s) << 3;
        // A start of -1 means there is no caret, so the emoji is appended: two letters and two
        // units put the caret at 4.
        QTest::newRow("no caret: at the end") << u"ab"_s << -1 << 0 << thumb << QString(u"ab"_s + thumb) << 4;
        QTest::newRow("into nothing") << QString() << 0 << 0 << thumb << thumb << 2;
        // Only "c" is left after position 2, so a length of 9 is cut to 1. The caret is 2 + 2 = 4,
        // which is also the end of the new text.
        QTest::newRow("selection past the end") << u"abc"_s << 2 << 9 << thumb << QString(u"ab"_s + thumb) << 4;
    }

    void insertsEmojiInUtf16Units()
    {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(QString, emoji);
        QFETCH(QString, expected);
        QFETCH(int, caret);
        const emoji_palette::Insertion done = emoji_palette::insert(text, start, length, emoji);
        QCOMPARE(done.text, expected);
        QCOMPARE(done.caret, caret);
    }

    void paletteIsTheSixteenInOrder()
    {
        const QStringList &all = emoji_palette::emoji();
        QCOMPARE(all.size(), 16);
        // The insertion rows take the thumb and the heart by position, 0 and 1, so a changed order
        // would alter what they test. The heart is spelled by its code units because the selector
        // cannot be seen in a literal.
        QCOMPARE(all.at(1), QString(QChar(0x2764)) + QChar(0xFE0F));
        QCOMPARE(all.constFirst(), u"👍"_s);
        QCOMPARE(all.constLast(), u"🤔"_s);
    }

    // A bubble of the second message of a list: who wrote it, its quote, its reactions, its parts.
    void showsBubbles_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("quote");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("reactions");
        QTest::addColumn<int>("parts");   // attachments + shares
        QTest::addColumn<bool>("edited");
        // A fragment without outer braces, spliced in after a trailing comma. It brings one
        // reaction by the viewer, 7, and one attachment plus one share, which makes 2 parts.
        const QByteArray full = R"("reactions": [{"emoji": "👍", "user_id": 7}],
                                  "attachments": [{"kind": "file", "name": "a.pdf"}], "shares": [{"name": "C"}])";
        QTest::newRow("another's, answering a loaded one")
            << QByteArray(R"({"id": 2, "sender_id": 8, "first_name": "Bob", "body": "Hi", "reply_to_id": 1,
                              "is_edited": true, )" + full + "}")
            << u"Bob"_s << u"Ann Bee: First"_s << u"Hi"_s << u"👍x1*"_s << 2 << true;
        // Sender 7 is the viewer, so the name stays empty although the message carries one.
        QTest::newRow("own: no name")
            << QByteArray(R"({"id": 2, "sender_id": 7, "first_name": "Ann", "body": "Mine"})")
            << QString() << QString() << u"Mine"_s << QString() << 0 << false;
        // No message 99 is at hand, so viewOf gets a null pointer and shows no quote. The sender
        // has no name fields either and appears as a dash.
        QTest::newRow("answering one not loaded: no quote")
            << QByteArray(R"({"id": 2, "sender_id": 8, "body": "Re", "reply_to_id": 99})")
            << u"—"_s << QString() << u"Re"_s << QString() << 0 << false;
        QTest::newRow("reply id 0: no quote")
            << QByteArray(R"({"id": 2, "sender_id": 8, "body": "Re", "reply_to_id": 0})")
            << u"—"_s << QString() << u"Re"_s << QString() << 0 << false;
        // Nearly the first row again, with the deleted flag on top: the flag wins over all the
        // other content, and the translated notice replaces the body.
        QTest::newRow("deleted: no name, quote, parts, reactions or edited mark")
            << QByteArray(R"({"id": 2, "sender_id": 8, "first_name": "Bob", "body": "x", "reply_to_id": 1,
                              "is_deleted": true, "is_edited": true, )" + full + "}")
            << QString() << QString() << i18n::tr("chat.deletedMessage") << QString() << 0 << false;
    }

    void showsBubbles()
    {
        QFETCH(QByteArray, message);
        QFETCH(QString, sender);
        QFETCH(QString, quote);
        QFETCH(QString, body);
        QFETCH(QString, reactions);
        QFETCH(int, parts);
        QFETCH(bool, edited);
        const ChatMessage first = ChatMessage::fromJson(j(R"({"id": 1, "sender_id": 7, "first_name": "Ann",
                                                              "last_name": "Bee", "body": "First"})"));
        const ChatMessage second = ChatMessage::fromJson(j(message));
        // Finding the quoted message is the caller's part: viewOf is handed a pointer, or null
        // when the reply id matches nothing loaded.
        const ChatMessage *quoted = second.replyToId == first.id ? &first : nullptr;
        const chat_bubbles::BubbleView view = chat_bubbles::viewOf(second, quoted, 7);
        QCOMPARE(view.senderName, sender);
        QCOMPARE(view.quote ? view.quote->name + u": "_s + view.quote->body : QString(), quote);
        QCOMPARE(view.body, body);
        QCOMPARE(chips(view.reactions), reactions);
        QCOMPARE(int(view.attachments.size() + view.shares.size()), parts);
        // The edited mark is looked for inside the meta text, so whatever else that text holds is
        // not checked here.
        QCOMPARE(view.meta.contains(i18n::tr("chat.edited")), edited);
    }

    void separatesDays()
    {
        qputenv("TZ", "Asia/Yerevan");   // +04:00: 21:30Z on the 1st is already the 2nd
        // In local time these fall at 12:00 and 16:00 on the 1st, 01:30 on the 2nd, no time at
        // all, and 13:00 on the 2nd.
        const QList<Json> messages = {
            j(R"({"id": 1, "created_at": "2025-03-01T08:00:00Z"})"),
            j(R"({"id": 2, "created_at": "2025-03-01T12:00:00Z"})"),
            j(R"({"id": 3, "created_at": "2025-03-01T21:30:00Z"})"),
            j(R"({"id": 4})"),
            j(R"({"id": 5, "created_at": "2025-03-02T09:00:00Z"})"),
        };
        QList<ChatMessage> typed;
        for (const Json &m : messages)
            typed << ChatMessage::fromJson(m);
        // The team chat's typed messages and the social inbox's JSON ones part days alike.
        QList<QVariant> days;
        QList<QVariant> jsonDays;
        for (int i = 0; i < messages.size(); ++i) {
            days << test::orNull(chat_bubbles::dayAbove(typed, i));
            jsonDays << test::orNull(chat_bubbles::dayAbove(messages, i));
        }
        // The first message opens the 1st, the second shares it, and the third opens the 2nd. The
        // undated fourth gets no separator, and the fifth shows the 2nd again because the message
        // right above it has no day to match.
        const QList<QVariant> expected = {QDate(2025, 3, 1), QVariant(), QDate(2025, 3, 2), QVariant(),
                                          QDate(2025, 3, 2)};
        QCOMPARE(days, expected);
        QCOMPARE(jsonDays, expected);
    }
};

KELO_TEST_MAIN(TestTeamChatParts)
#include "test_team_chat_parts.moc"
