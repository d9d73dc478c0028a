// A contact's communication history: merging logged entries with social
// messages, the client-side filters, the tab's loads and actions, and the
// contact communications page.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "api/api_client.h"
#include "i18n/i18n.h"
#include "screens/customers/communications_tab.h"
#include "state/app_state.h"
#include "ui/file_dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using communications::Filters;

namespace {

// The two lists name the contact in different ways: the logged entries take contact_id as a query
// value, the social messages have the 42 in the path. Deleting an entry uses the first path with
// the id added.
const QString kManual = u"/api/v1/customer-interactions/communications"_s;
const QString kSocial = u"/api/v1/social-accounts/messages/by-contact/42"_s;

QString text(const char *key) { return i18n::tr(QString::fromLatin1(key)); }

// A social message as the server sends it. A null direction leaves the key out, which the reader
// must treat as a message of unknown direction. The sender's name is set for outgoing messages
// too, which matters for the search row of the merge test.
Json social(qint64 id, const char *direction, const char *createdAt, const char *platform = "telegram",
            const char *content = "Hello, is the cake ready?")
{
    Json m = Json::object();
    m["id"] = id;
    if (direction)
        m["direction"] = direction;
    m["platform"] = platform;
    m["content"] = content;
    m["sender_name"] = "Ani Petrosyan";
    m["created_at"] = createdAt;
    m["account_name"] = "Sweet Yerevan";
    return m;
}

// A logged entry, with the type left out when it is null. Such an entry reads as outbound.
Json manual(qint64 id, const char *createdAt, const char *type = "outbound")
{
    Json m = Json::object();
    m["id"] = id;
    if (type)
        m["action_type"] = type;
    m["channel"] = "phone";
    m["message_title"] = "Called about the order";
    m["message_content"] = "She will pick it up on Friday";
    m["created_at"] = createdAt;
    m["user_first_name"] = "Aram";
    m["user_last_name"] = "Hakobyan";
    return m;
}


// Social messages have "sm_" before their number, so a logged entry and a message with the same id
// stay apart in the compared lists.
QStringList ids(const QList<CommunicationEntry> &rows)
{
    QStringList out;
    for (const CommunicationEntry &row : rows)
        out << row.key();
    return out;
}

// Written in UTC, so the expected texts hold in any time zone. The value must be set, which the
// callers check first.
QString utc(const std::optional<QDateTime> &when) { return when->toUTC().toString(Qt::ISODate); }

// An entry in one line: its key, type and channel, then only what is set.
QString described(const CommunicationEntry &e)
{
    // Because unset values leave no trace, one string checks the whole entry: a field that is
    // filled by mistake adds a word and the comparison fails.
    QStringList parts{e.key(), e.actionType, e.channel};
    // The title is optional, and a set but empty one still prints "title=". That keeps it apart
    // from a title that is missing.
    if (e.title)
        parts << u"title="_s + *e.title;
    if (!e.content.isEmpty())
        parts << u"content="_s + e.content;
    if (e.createdAt)
        parts << u"at="_s + utc(e.createdAt);
    if (!e.userName.isEmpty())
        parts << u"user="_s + e.userName;
    if (e.scheduledAt)
        parts << u"scheduled="_s + utc(e.scheduledAt);
    if (e.notifyAllWorkers)
        parts << u"all"_s;
    if (!e.notifiedIds.isEmpty()) {
        QStringList ids;
        for (qint64 id : e.notifiedIds)
            ids << QString::number(id);
        parts << u"notify="_s + ids.join(u',');
    }
    // The address is printed only together with the flag, so an entry whose recording isn't ready
    // shows none.
    if (e.hasRecording)
        parts << u"recording="_s + e.recordingUrl;
    if (e.recordingPending)
        parts << u"pending"_s;
    for (const CommunicationAttachment &file : e.attachments)
        parts << u"file="_s + file.name + u'@' + file.path + u':' + file.type;
    // As with the title, "from=" with nothing after it means that a sender is set and has an empty
    // name.
    if (const std::optional<QString> sender = e.sender())
        parts << u"from="_s + *sender;
    if (!e.platform.isEmpty())
        parts << u"platform="_s + e.platform;
    if (!e.accountName.isEmpty())
        parts << u"account="_s + e.accountName;
    return parts.join(u' ');
}

} // namespace

// Makes the filters usable as a column type in the data tables. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(communications::Filters)

class TestCommunicationsTab : public QObject, test::ScreenFixture
{
    Q_OBJECT

    void signIn(const QStringList &permissions) { QVERIFY(ScreenFixture::signIn(u"staff"_s, permissions)); }

    // Needs a signed-in user and the replies of both lists in place, because the tab starts
    // loading when it is made.
    CommunicationsTab *openTab()
    {
        auto *tab = place(new CommunicationsTab(42, window.get()));
        // The wait macro ends in a plain return, which a function returning a pointer doesn't
        // allow, so it runs in a lambda. If the wait fails, the failure is recorded and the test
        // goes on with the tab.
        [&] { QTRY_VERIFY(!tab->isLoading()); }();
        test::drainEvents();   // the entries built with the reply are shown a turn later
        return tab;
    }

private Q_SLOTS:
    void init()
    {
        // The client is started afresh for each test but nobody is signed in yet. Each test of the
        // tab or the page signs in with the permissions it is about.
        startClient();
        QVERIFY(showWindow(QSize(1000, 800)));
    }

    void cleanup()
    {
        // A test's save hook refers to its local variables, so it must be gone once the test ends.
        // cleanup() also runs after a failed test, which a line at the end of the test would not.
        file_dialogs::setSaveDialog({});
        endClient();
    }

    // ---- Merging and the client-side filters --------------------------------------

    void mergeFiltersSocialMessages_data()
    {
        QTest::addColumn<Filters>("filters");
        QTest::addColumn<QStringList>("expected");
        // The day filter means a day in local time. Converting the moment of message 2 gives the
        // right day in any time zone, where a fixed "2026-12-10" could be a day off.
        const QString day = QDateTime::fromString(u"2026-12-10T09:00:00Z"_s, Qt::ISODate).toLocalTime().date().toString(u"yyyy-MM-dd"_s);
        // The dates run from 12 December for sm_3 over the 11th for the logged entry to the 10th
        // for sm_2. The unreadable date of sm_4 puts it at the end.
        QTest::newRow("no filter: newest first, undated last") << Filters{} << QStringList{u"sm_3"_s, u"1"_s, u"sm_2"_s, u"sm_4"_s};
        // A message without a direction passes no type filter.
        QTest::newRow("inbound keeps inbound messages") << Filters{.type = u"inbound"_s} << QStringList{u"1"_s, u"sm_2"_s};
        QTest::newRow("internal comments leave no message") << Filters{.type = u"internal_comments"_s} << QStringList{u"1"_s};
        QTest::newRow("scheduled actions leave no message") << Filters{.type = u"scheduled_action"_s} << QStringList{u"1"_s};
        // The filter names a channel and not a platform: "facebook" belongs to the channel
        // messenger, so sm_3 stays while the telegram messages go.
        QTest::newRow("channel of the platform") << Filters{.channel = u"messenger"_s} << QStringList{u"sm_3"_s, u"1"_s};
        // The blanks around the search are ignored and so is the case. No content holds "petros",
        // so the matches come from the sender's name, even for the outgoing sm_3, whose entry
        // names no sender.
        QTest::newRow("search in content and sender") << Filters{.search = u"  PETROS "_s} << QStringList{u"sm_3"_s, u"1"_s, u"sm_2"_s, u"sm_4"_s};
        QTest::newRow("search matching nothing") << Filters{.search = u"invoice"_s} << QStringList{u"1"_s};
        QTest::newRow("day drops undated and other days") << Filters{.day = day} << QStringList{u"1"_s, u"sm_2"_s};
    }

    void mergeFiltersSocialMessages()
    {
        QFETCH(Filters, filters);
        QFETCH(QStringList, expected);
        // The logged entry is filtered by the server, so it always stays.
        const Json manualData = test::arrayOf({manual(1, "2026-12-11T08:00:00Z")});
        // The list also holds a plain text, which is not a message. It must be skipped without
        // disturbing the others.
        const Json socialData = test::arrayOf({social(2, "inbound", "2026-12-10T09:00:00Z"),
                                       social(3, "outbound", "2026-12-12T09:00:00Z", "facebook"),
                                       social(4, nullptr, "not a date"), Json("not an object")});
        QCOMPARE(ids(communications::merge(manualData, socialData, filters)), expected);
    }

    void socialEntryCarriesTheMessage()
    {
        Json message = social(9, "inbound", "2026-12-10T09:00:00Z", "instagram");
        // The attachment gets its name from the end of the address and its type from message_type,
        // which gives photo.jpg and image/jpeg.
        message["media_url"] = "https://cdn.example.com/media/abc/photo.jpg";
        message["message_type"] = "image";
        const CommunicationEntry row = CommunicationEntry::fromSocialMessage(message);
        QCOMPARE(row.key(), u"sm_9"_s);
        QVERIFY(row.social);
        QCOMPARE(row.channel, u"instagram"_s);
        QCOMPARE(row.sender(), u"Ani Petrosyan"_s);
        QCOMPARE(row.attachments.size(), 1);
        QCOMPARE(row.attachments[0].name, u"photo.jpg"_s);
        QCOMPARE(row.attachments[0].type, u"image/jpeg"_s);
        QVERIFY(row.attachments[0].isImage());
        // An outgoing message names no sender; no media gives no attachment.
        const CommunicationEntry outgoing =
            CommunicationEntry::fromSocialMessage(social(10, "outbound", "2026-12-10T09:00:00Z"));
        QVERIFY(!outgoing.sender());
        QVERIFY(outgoing.attachments.isEmpty());
    }

    // ---- Readers: what each shape of a row reads as -----------------------------

    void loggedEntriesRead_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("entry");
        // An entry starts with its key, type and channel. With nothing given these are the number
        // 0, outbound and other.
        QTest::newRow("nothing: the defaults") << u"{}"_s << u"0 outbound other"_s;
        QTest::newRow("nulls count as missing")
            << u"{'id': null, 'action_type': null, 'channel': null, 'message_title': null, 'message_content': null,"
               " 'created_at': null, 'user_first_name': null, 'user_last_name': null, 'scheduled_at': null,"
               " 'notify_all_workers': null, 'notify_worker_ids': null, 'has_recording': null, 'recording_url': null,"
               " 'recording_pending': null, 'attachments': null}"_s
            << u"0 outbound other"_s;
        QTest::newRow("an empty title stays: the type does not stand in")
            << u"{'id': 5, 'message_title': ''}"_s << u"5 outbound other title="_s;
        // Numbers and truth values are taken over as their text, and the id goes the other way:
        // the text '12' becomes the number 12.
        QTest::newRow("values of other kinds read as text")
            << u"{'id': '12', 'action_type': 3, 'channel': true, 'message_title': 4.5, 'message_content': 42,"
               " 'user_first_name': 7}"_s
            << u"12 3 true title=4.5 content=42 user=7"_s;
        // What can't be read falls back quietly: an id that is no number gives 0, while a date in
        // words or as a bare number leaves the date unset.
        QTest::newRow("no number, no dates")
            << u"{'id': 'abc', 'created_at': 'yesterday', 'scheduled_at': 5}"_s << u"0 outbound other"_s;
        QTest::newRow("a full logged entry")
            << u"{'id': 3, 'action_type': 'inbound', 'channel': 'email', 'message_title': 'Asked', 'message_content': 'Price?',"
               " 'created_at': '2026-12-11T08:00:00Z', 'user_first_name': 'Aram', 'user_last_name': 'Hakobyan'}"_s
            << u"3 inbound email title=Asked content=Price? at=2026-12-11T08:00:00Z user=Aram Hakobyan"_s;
        // A single name stands without a blank before it.
        QTest::newRow("the colleague by one name")
            << u"{'user_first_name': null, 'user_last_name': 'Hakobyan'}"_s << u"0 outbound other user=Hakobyan"_s;
        // Here both notify fields come as text: 'true' counts as true and '[7, 99]' is read as a
        // list of two ids.
        QTest::newRow("a schedule notifying everyone and ids sent as text")
            << u"{'action_type': 'scheduled_action', 'scheduled_at': '2026-12-20T10:00:00Z', 'notify_all_workers': 'true',"
               " 'notify_worker_ids': '[7, 99]'}"_s
            << u"0 scheduled_action other scheduled=2026-12-20T10:00:00Z all notify=7,99"_s;
        // The list keeps its length: the text '8' becomes 8 and null becomes 0, so an unreadable
        // id isn't dropped. The number 0 as a flag means that not everyone is notified.
        QTest::newRow("notified ids of other kinds")
            << u"{'notify_all_workers': 0, 'notify_worker_ids': [7, '8', null]}"_s << u"0 outbound other notify=7,8,0"_s;
        // The number 1 counts as true but the word 'yes' doesn't, which is why "pending" is
        // missing from the expected line.
        QTest::newRow("a recording: flags of other kinds")
            << u"{'has_recording': 1, 'recording_url': '/r.mp3', 'recording_pending': 'yes'}"_s
            << u"0 outbound other recording=/r.mp3"_s;
        QTest::newRow("a recording still being made")
            << u"{'has_recording': false, 'recording_url': '/r.mp3', 'recording_pending': true}"_s
            << u"0 outbound other pending"_s;
        // The text and the number in the list are skipped. The null path and type of the second
        // file read as empty, which leaves "b.pdf@:" with nothing around the colon.
        QTest::newRow("attachments: objects only, a missing name is 'file'")
            << u"{'attachments': [{'file_path': '/a.png', 'file_type': 'image/png'}, 'junk', 3,"
               " {'file_name': 'b.pdf', 'file_path': null, 'file_type': null}]}"_s
            << u"0 outbound other file=file@/a.png:image/png file=b.pdf@:"_s;
        QTest::newRow("attachments that are no list") << u"{'attachments': {'file_path': '/a.png'}}"_s
                                                      << u"0 outbound other"_s;
    }

    void loggedEntriesRead()
    {
        QFETCH(QString, object);
        QFETCH(QString, entry);
        // The rows write their objects with single quotes to stay readable, and test::quoted()
        // turns them into JSON.
        const CommunicationEntry read = CommunicationEntry::fromJson(test::quoted(object.toUtf8().constData()));
        QVERIFY(!read.social);
        QCOMPARE(described(read), entry);
    }

    void socialMessagesRead_data()
    {
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("entry");
        // No direction reads as incoming, yet names no sender.
        QTest::newRow("nothing: the defaults") << u"{}"_s << u"sm_0 inbound other"_s;
        // The channel is worked out from the platform and both are kept: facebook gives the
        // channel messenger, while the platform stays as it was sent.
        QTest::newRow("incoming, with its sender and account")
            << u"{'id': 2, 'direction': 'inbound', 'platform': 'facebook', 'sender_name': 'Ani', 'account_name': 'Sweet',"
               " 'content': 'Hi', 'created_at': '2026-12-10T09:00:00Z'}"_s
            << u"sm_2 inbound messenger content=Hi at=2026-12-10T09:00:00Z from=Ani platform=facebook account=Sweet"_s;
        // Compare with the row of defaults: a given inbound direction always names a sender, if
        // only an empty one, while a missing direction names none.
        QTest::newRow("a null sender of an incoming message is an empty name")
            << u"{'direction': 'inbound', 'sender_name': null}"_s << u"sm_0 inbound other from="_s;
        QTest::newRow("outgoing: no sender") << u"{'direction': 'outbound', 'sender_name': 'Ani'}"_s
                                             << u"sm_0 outbound other"_s;
        // The type follows message_type and not the ending of the file: 'video' gives video/mp4.
        QTest::newRow("media: the name after the last slash, the type by its kind")
            << u"{'media_url': 'https://cdn.example.com/m/clip.mp4', 'message_type': 'video'}"_s
            << u"sm_0 inbound other file=clip.mp4@https://cdn.example.com/m/clip.mp4:video/mp4"_s;
        QTest::newRow("media of no known kind") << u"{'media_url': '/m/x', 'message_type': null}"_s
                                                << u"sm_0 inbound other file=x@/m/x:application/octet-stream"_s;
        QTest::newRow("empty media: no attachment") << u"{'media_url': '', 'message_type': 'audio'}"_s
                                                    << u"sm_0 inbound other"_s;
        // A direction of 5 is kept as text. It isn't inbound, so no sender is named, and the
        // unknown platform "true" leads to the channel other.
        QTest::newRow("values of other kinds read as text")
            << u"{'id': '9', 'direction': 5, 'platform': true, 'content': null, 'created_at': 'never', 'media_url': null}"_s
            << u"sm_9 5 other platform=true"_s;
    }

    void socialMessagesRead()
    {
        QFETCH(QString, object);
        QFETCH(QString, entry);
        const CommunicationEntry read = CommunicationEntry::fromSocialMessage(test::quoted(object.toUtf8().constData()));
        QVERIFY(read.social);
        QCOMPARE(described(read), entry);
    }

    // The column holds JSON. In the second row the value is a text which contains a list, so it is
    // parsed a second time. Text that doesn't parse as a list gives no ids and no error.
    void notifiedIdsReadListsAndText_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::newRow("list") << u"[3, 7]"_s << QList<qint64>{3, 7};
        QTest::newRow("JSON text") << u"\"[3, 7]\""_s << QList<qint64>{3, 7};
        QTest::newRow("text that is no list") << u"\"3, 7\""_s << QList<qint64>{};
        QTest::newRow("empty text") << u"\"\""_s << QList<qint64>{};
        QTest::newRow("null") << u"null"_s << QList<qint64>{};
    }

    void notifiedIdsReadListsAndText()
    {
        QFETCH(QString, value);
        QFETCH(QList<qint64>, expected);
        QCOMPARE(communications::notifiedIds(test::j(value.toUtf8())), expected);
    }

    // The bounds fit columns of at least 200 px with 16 px between them: two need 416, three need
    // 3 * 200 + 2 * 16 = 632, so 631 still gives two. There is at least one column and, at 2000
    // px, no more than four.
    void filterColumnsFollowTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("narrow") << 150 << 1;
        QTest::newRow("two") << 416 << 2;
        QTest::newRow("just under three") << 631 << 2;
        QTest::newRow("three") << 632 << 3;
        QTest::newRow("wide") << 2000 << 4;
    }

    void filterColumnsFollowTheWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QCOMPARE(communications::filterColumns(width), columns);
    }

    // ---- The tab ------------------------------------------------------------------------

    void loadsBothPartsWithTheFilters()
    {
        signIn({});
        server->onJson(GET, kManual, test::envelope(test::arrayOf({manual(1, "2026-12-11T08:00:00Z")})));
        server->onJson(GET, kSocial, test::envelope(test::arrayOf({social(2, "inbound", "2026-12-12T09:00:00Z")})));
        CommunicationsTab *tab = openTab();
        QCOMPARE(ids(tab->entries()), (QStringList{u"sm_2"_s, u"1"_s}));
        const auto first = server->requestsTo(GET, kManual).constFirst();
        // The whole query is compared, so filters that aren't set must not appear as empty
        // parameters.
        QCOMPARE(first.query.query(), u"contact_id=42"_s);
        QCOMPARE(shownAll(u"communicationEntry"_s).size(), 2);
        // No "customer_tasks.create": nothing to add with.
        QVERIFY(shownAll(u"communicationsAdd"_s).isEmpty());

        // Typing waits for a pause, then sends one request with the search.
        forgetRequests();
        auto *search = window->findChild<QLineEdit *>(u"communicationsSearch"_s);
        QVERIFY(search);
        search->setText(u"cake"_s);
        // The second text replaces the first before the pause is over, and its blanks must be gone
        // from the request.
        search->setText(u" cake "_s);
        // Checked right after typing: no request may have left before the pause has passed.
        QCOMPARE(asked(GET, kManual), 0);
        QTRY_COMPARE(server->requestsTo(GET, kManual).size(), 1);
        // None follows it: the keystrokes were one pause, however long it lasted.
        test::waitPast(communications::kSearchDelayMs);
        QCOMPARE(asked(GET, kManual), 1);
        QCOMPARE(server->requestsTo(GET, kManual).size(), 1);
        // One request with "cake" shows that the text was trimmed before it was sent.
        QCOMPARE(server->requestsTo(GET, kManual).constFirst().queryValue(u"search"_s), u"cake"_s);
    }

    void manualFailureShowsOnlyWhenNothingIsListed_data()
    {
        QTest::addColumn<bool>("socialMessages");
        QTest::newRow("social messages listed") << true;
        QTest::newRow("nothing listed") << false;
    }

    void manualFailureShowsOnlyWhenNothingIsListed()
    {
        QFETCH(bool, socialMessages);
        signIn({});
        // Only the logged part fails, while the social part answers in both rows, once with a
        // message and once with an empty list.
        server->onJson(GET, kManual, test::failure("Database is busy"), 500);
        server->onJson(GET, kSocial, test::envelope(socialMessages ? test::arrayOf({social(2, "inbound", "2026-12-12T09:00:00Z")})
                                                                   : Json::array()));
        CommunicationsTab *tab = openTab();
        QCOMPARE(tab->entries().size(), socialMessages ? 1 : 0);
        // With something to show, the failure isn't kept as the tab's error. With an empty list it
        // has to explain why nothing is there.
        QCOMPARE(tab->error().has_value(), !socialMessages);
        // value(0) gives an empty text while no label is shown yet, so the wait can go on where
        // constFirst() would fail.
        if (!socialMessages)
            QTRY_COMPARE(textsOf(shownAll<QLabel>(u"communicationsMessage"_s)).value(0), u"Database is busy"_s);
    }

    void deleteNeedsItsPermission()
    {
        signIn({});
        server->onJson(GET, kManual, test::envelope(test::arrayOf({manual(5, "2026-12-11T08:00:00Z")})));
        server->onJson(GET, kSocial, test::envelope(Json::array()));
        openTab();
        // The logged entry is listed, but without "customer_tasks.delete" it has no delete button.
        // The next test has the permission and finds one.
        QVERIFY(shownAll(u"entryDelete"_s).isEmpty());
    }

    void onlyLoggedEntriesCanBeDeleted()
    {
        signIn({u"customer_tasks.create"_s, u"customer_tasks.delete"_s});
        // The entry has no type, which shows that a missing type doesn't keep a logged entry from
        // being deleted.
        server->onJson(GET, kManual, test::envelope(test::arrayOf({manual(5, "2026-12-11T08:00:00Z", nullptr)})));
        server->onJson(GET, kSocial, test::envelope(test::arrayOf({social(2, "inbound", "2026-12-12T09:00:00Z")})));
        server->onJson(DELETE, kManual + u"/5"_s, test::envelope(nullptr));
        openTab();
        QCOMPARE(shownAll(u"communicationsAdd"_s).size(), 1);
        // Two entries are listed and one button is found, so the social message offers no deleting
        // even with the permission.
        QCOMPARE(shownAll(u"entryDelete"_s).size(), 1);
        // Clears the requests of the first load, so the single GET expected at the end can only be
        // the reload.
        server->clearRequests();
        QTest::mouseClick(shownAll<QToolButton>(u"entryDelete"_s).constFirst(), Qt::LeftButton);
        QPushButton *confirm = nullptr;
        // The dialog comes up after the click, so the button is looked for until it is there. The
        // extra brackets mark the assignment as meant.
        QTRY_VERIFY((confirm = window->findChild<QPushButton *>(u"appDialogConfirm"_s)));
        QCOMPARE(confirm->text(), text("common.delete"));
        QTest::mouseClick(confirm, Qt::LeftButton);
        // The request goes out after the confirmation and carries the entry's id in the path.
        QTRY_COMPARE(server->requestsTo(DELETE, kManual + u"/5"_s).size(), 1);
        // The list is read again afterwards.
        QTRY_COMPARE(server->requestsTo(GET, kManual).size(), 1);
    }

    void downloadsProposeABaseName()
    {
        signIn({});
        Json entry = manual(6, "2026-12-11T08:00:00Z");
        entry["has_recording"] = true;
        entry["recording_url"] = "/uploads/calls/2026/rec-6.mp3";
        Json file = Json::object();
        // The name holds folders, and the save dialog must be offered only its last part,
        // contract.pdf. The download itself goes by file_path.
        file["file_name"] = "../../contract.pdf";
        file["file_path"] = "/uploads/docs/contract.pdf";
        file["file_type"] = "application/pdf";
        // An attachment with a name but an empty path has nothing to fetch and must not get a
        // button.
        Json noPath = Json::object();
        noPath["file_name"] = "lost.pdf";
        noPath["file_path"] = "";
        entry["attachments"] = test::arrayOf({file, noPath});
        server->onJson(GET, kManual, test::envelope(test::arrayOf({entry})));
        server->onJson(GET, kSocial, test::envelope(Json::array()));
        server->on(GET, u"/uploads/calls/2026/rec-6.mp3"_s, test::ScriptedReply::raw("ID3-audio", 200, "audio/mpeg"));
        server->on(GET, u"/uploads/docs/contract.pdf"_s, test::ScriptedReply::raw("%PDF-1.7", 200, "application/pdf"));
        openTab();
        // The attachment without a path takes no room.
        QCOMPARE(shownAll(u"attachmentFile"_s).size(), 1);

        QTemporaryDir dir;
        QStringList proposed;
        // The hook takes the place of the save dialog: it notes the proposed name and answers with
        // a path in the temporary directory. It refers to dir and proposed, which live until the
        // test function ends.
        file_dialogs::setSaveDialog([&](QWidget *, const QString &, const QString &name, const QString &) {
            proposed << name;
            return dir.filePath(name);
        });
        QCOMPARE(shownAll(u"recordingDownload"_s).size(), 1);
        QTest::mouseClick(shownAll<QToolButton>(u"recordingDownload"_s).constFirst(), Qt::LeftButton);
        // The recording is offered under a fixed name with the ending of its address, not as
        // rec-6.mp3. Waiting here also keeps the two proposals in order.
        QTRY_COMPARE(proposed, QStringList{u"recording.mp3"_s});
        QTest::mouseClick(shownAll<QPushButton>(u"attachmentFile"_s).constFirst(), Qt::LeftButton);
        QTRY_COMPARE(proposed.size(), 2);
        QCOMPARE(proposed.last(), u"contract.pdf"_s);
        QFile saved(dir.filePath(u"recording.mp3"_s));
        // The dialog being asked doesn't mean that the file is written yet, so its arrival is
        // awaited.
        QTRY_VERIFY(saved.exists());
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // Compared as bytes, to show that the reply's body was stored as it came.
        QCOMPARE(saved.readAll(), QByteArray("ID3-audio"));
    }

    void scheduleLineAndNotifyBadge()
    {
        // The company's users name the notified colleagues.
        Json users = Json::object();
        users["users"] = test::j(R"([{"id": 7, "first_name": "Lilit", "last_name": "Grigoryan", "email": "lilit@sweet.am"}])");
        // The base class has to be named, because this class has a signIn() of its own that hides
        // the other and takes no users.
        QVERIFY(ScreenFixture::signIn(u"staff"_s, {}, users));
        Json scheduled = manual(7, "2026-12-11T08:00:00Z", "scheduled_action");
        scheduled["scheduled_at"] = "2026-12-20T10:00:00Z";
        // The ids come as text, with one known and one unknown colleague.
        scheduled["notify_worker_ids"] = "[7, 99]";
        // This one has the scheduled type but neither a time nor chosen ids, so it must add no
        // schedule line and no badge with names. Both counts below therefore stay at one.
        Json unscheduled = manual(8, "2026-12-10T08:00:00Z", "scheduled_action");
        unscheduled["notify_all_workers"] = true;
        server->onJson(GET, kManual, test::envelope(test::arrayOf({scheduled, unscheduled})));
        server->onJson(GET, kSocial, test::envelope(Json::array()));
        openTab();
        QCOMPARE(shownAll(u"entrySchedule"_s).size(), 1);
        const QList<QLabel *> badges = shownAll<QLabel>(u"entryNotified"_s);
        QCOMPARE(badges.size(), 1);
        // 99 is no user of the company.
        QCOMPARE(badges.constFirst()->text(),
                 i18n::trv(u"comm.notifiedWithNames"_s, {{u"names"_s, u"Lilit Grigoryan, #99"_s}}));
    }

    // ---- The page --------------------------------------------------------------------------

    void pageSubtitleNamesTheContact()
    {
        signIn({});
        Json contact = Json::object();
        contact["id"] = 42;
        // The contact has no name field, which makes the subtitle fall back on the e-mail.
        contact["email"] = "ani@sweet.am";
        contact["phone"] = "+37491123456";
        server->onJson(GET, u"/api/v1/contacts/42"_s, test::envelope(contact));
        server->onJson(GET, kManual, test::envelope(Json::array()));
        server->onJson(GET, kSocial, test::envelope(Json::array()));
        auto *page = new ContactCommunicationsScreen(42, u"Ani"_s, window.get());
        // Until the contact has loaded, the page shows the name it was given.
        QCOMPARE(page->subtitle(), u"Ani"_s);
        // The reply can't be handled before the event loop turns, so a spy set up right after the
        // page is made still sees the signal.
        QSignalSpy loaded(page, &ContactCommunicationsScreen::contactInfoLoaded);
        QTRY_COMPARE(loaded.count(), 1);
        // Without a name the e-mail stands in for it.
        QCOMPARE(page->subtitle(), u"ani@sweet.am | ani@sweet.am | +37491123456"_s);
    }
};

KELO_TEST_MAIN(TestCommunicationsTab)
#include "test_communications_tab.moc"
