// The social inbox's messages side: its start (four loads and the live stream),
// the debounce of live events, the fallback poll, the filters and names of the
// list, the two layouts, opening a conversation, the bubbles and sending.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "i18n/i18n.h"
#include "models/readers.h"
#include "screens/comms/social_inbox_screen.h"
#include "screens/comms/social_inbox_views.h"
#include "services/realtime.h"
#include "ui/elided_label.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace test::verbs;

namespace {

const QString kConversations = u"/api/v1/social-accounts/messages/conversations"_s;
const QString kStats = u"/api/v1/social-accounts/messages/stats"_s;
const QString kAccounts = u"/api/v1/social-accounts"_s;
const QString kCommentStats = u"/api/v1/social-accounts/comments/stats"_s;
const QString kComments = u"/api/v1/social-accounts/comments"_s;
const QString kStream = u"/api/v1/social-accounts/messages/stream"_s;
const QString kSend = u"/api/v1/social-accounts/messages/send"_s;
const QString kOpen = u"/api/v1/social-accounts/messages/conversation/"_s;

const QByteArray kConversationRows = R"([
    {"conversation_id": "fb-1", "platform": "facebook", "sender_name": "Ani Petrosyan", "sender_id": "9001",
     "social_account_id": 1, "account_name": "Ararat Home", "last_message": "Is the oak table in stock?",
     "last_message_at": "2026-12-15T09:00:00Z", "unread_count": 2, "contact_id": 0},
    {"conversation_id": "a/b c", "platform": "telegram", "sender_name": "tg_user", "sender_id": "77",
     "social_account_id": "3", "account_name": "Bot", "contact_id": 12, "contact_first_name": "Gor",
     "contact_last_name": "Sargsyan", "contact_email": "gor@mail.am", "last_message": "Thanks!", "unread_count": 0}])";

QString text(const char *key) { return i18n::tr(QString::fromLatin1(key)); }

Json conv(const QByteArray &object) { return test::j(object); }

} // namespace

class TestSocialInbox : public QObject, test::ScreenFixture
{
    Q_OBJECT

    SocialMessagesScreen *screen_ = nullptr;

    void routes(const Json &conversations = test::j(kConversationRows))
    {
        server->onJson(GET, kConversations, test::envelope(conversations));
        server->onJson(GET, kStats, test::envelope(test::j(R"({"total_messages": 9, "unread": 2, "inbound": 6, "outbound": 3})")));
        server->onJson(GET, kAccounts, test::envelope(test::j(R"([{"id": 1, "account_name": "Ararat Home", "platform": "facebook"},
                                                                  {"id": "3", "name": "Bot", "platform": "telegram"}])")));
        server->onJson(GET, kCommentStats, test::envelope(test::j(R"({"new_comments": 1})")));
        server->onJson(GET, kComments, test::envelope(Json::array()));
        server->onStream(GET, kStream);
    }

    void open(SocialInboxTimings timings = {})
    {
        screen_ = place(new SocialMessagesScreen(window.get(), timings));
        QTRY_COMPARE(screen_->conversations().size(), 2);
        QTRY_COMPARE(screen_->accounts().size(), 2);
        QTRY_COMPARE(count(kCommentStats), 1);
        QTRY_COMPARE(count(kStats), 1);
        QVERIFY(server->waitForStreams(1));
        QTRY_VERIFY(screen_->isLive());
    }

    int count(const QString &path, const QString &method = GET) const { return int(requests(method, path).size()); }

    QWidget *row(const QString &id) const
    {
        for (QWidget *r : shownAll(u"socialConversation"_s)) {
            if (r->property("conversationId").toString() == id)
                return r;
        }
        return nullptr;
    }

    QStringList rowNames() const
    {
        QStringList out;
        for (QWidget *r : shownAll(u"socialConversation"_s))
            out << r->findChild<ElidedLabel *>(u"socialConversationName"_s)->text();
        return out;
    }

    // Rebuilt rows are shown a moment after they are made.
    void tapRow(const QString &id)
    {
        QTRY_VERIFY(row(id));
        QTest::mouseClick(row(id), Qt::LeftButton, {}, QPoint(20, 10));
    }

    template <typename W = QWidget>
    W *waitFor(const QString &name)
    {
        [&] { QTRY_VERIFY(shown<W>(name)); }();
        return shown<W>(name);
    }

    void openFirst()
    {
        tapRow(u"fb-1"_s);
        QTRY_COMPARE(count(kOpen + u"fb-1"_s), 1);
        QTRY_VERIFY(shown(u"socialChat"_s));
        // Settled: the messages are in and the badge is gone.
        QTRY_COMPARE(models::asInt(models::member(*screen_->selected(), "unread_count")), qint64(0));
    }

    QString labelText(const QString &name) const
    {
        auto *label = shown<QLabel>(name);
        return label ? label->text() : QString();
    }

    QStringList statusMarks() const
    {
        QStringList out;
        for (QWidget *bubble : shownAll(u"socialBubble"_s)) {
            QWidget *mark = bubble->findChild<QWidget *>(u"socialStatusMark"_s);
            out << (mark ? mark->property("status").toString() : u"-"_s);
        }
        return out;
    }

private Q_SLOTS:
    void init()
    {
        startClient();
        QVERIFY(signIn(u"staff"_s, {u"social_messages.view"_s}));
        QVERIFY(showWindow(QSize(1300, 850)));
    }

    void cleanup()
    {
        screen_ = nullptr;
        endClient();
    }

    void startLoadsFourAndOpensTheStream()
    {
        routes();
        open();
        QCOMPARE(count(kConversations), 1);
        QCOMPARE(count(kAccounts), 1);
        QVERIFY(lastRequest(GET, kConversations)->rawQuery.isEmpty());
        QVERIFY(lastRequest(GET, kStats)->rawQuery.isEmpty());
        QCOMPARE(server->streams().first()->request().header(u"accept"_s), u"text/event-stream"_s);
        QCOMPARE(count(kComments), 0);
        QTRY_COMPARE(labelText(u"socialLiveText"_s), text("rt.live"));
        QTRY_COMPARE(labelText(u"socialCommentsBadge"_s), u"1"_s);
        QVERIFY(shown(u"socialStats"_s));
    }

    void liveBurstRefreshesOnce_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("open");
        QTest::newRow("messages tab, none open") << 0 << false;
        QTest::newRow("messages tab, one open") << 0 << true;
        QTest::newRow("comments tab") << 1 << false;
    }

    void liveBurstRefreshesOnce()
    {
        QFETCH(int, tab);
        QFETCH(bool, open);
        routes();
        server->onJson(GET, kOpen + u"fb-1"_s, test::envelope(Json::array()));
        const SocialInboxTimings timings{.poll = std::chrono::hours(1), .live = std::chrono::milliseconds(500)};
        this->open(timings);
        if (open)
            openFirst();
        screen_->setTab(tab);
        QTRY_COMPARE(count(kStats), open ? 2 : 1);   // opening reloads the counters
        QTRY_COMPARE(count(kComments), tab);          // the first visit of the comments tab loads them
        const int stats = count(kStats), conversations = count(kConversations), comments = count(kComments);
        const int opened = count(kOpen + u"fb-1"_s);
        test::EventStream *stream = server->streams().first();
        QSignalSpy received(screen_->stream(), &SseConnection::eventReceived);
        // Five events a sixth of the pause apart, each restarting it, then one of another name.
        QElapsedTimer sinceLast;
        for (int i = 0; i < 5; ++i) {
            if (i > 0)
                test::waitOut(timings.live / 6);
            stream->sendEvent(u"new_message"_s, "{}");
            QTRY_COMPARE(received.size(), i + 1);
            sinceLast.start();
        }
        stream->sendEvent(u"typing"_s, "{}");
        QTRY_COMPARE(received.size(), 6);
        // Well past a pause after the first event, short of one after the last: nothing yet.
        test::waitOut(timings.live * 3 / 5 - std::chrono::milliseconds(sinceLast.elapsed()));
        QCOMPARE(count(kStats), stats);
        QTRY_COMPARE(count(kStats), stats + 1);
        QTRY_COMPARE(count(kConversations), conversations + 1);
        QTRY_COMPARE(count(kCommentStats), 2);
        // Once: another pause brings no second refresh.
        test::waitPast(timings.live);
        QCOMPARE(count(kStats), stats + 1);
        QCOMPARE(count(kConversations), conversations + 1);
        QCOMPARE(count(kCommentStats), 2);
        QCOMPARE(count(kOpen + u"fb-1"_s), opened + (open ? 1 : 0));
        QCOMPARE(count(kComments), comments + (tab == 1 ? 1 : 0));
    }

    void otherEventNamesChangeNothing()
    {
        routes();
        const SocialInboxTimings timings{.poll = std::chrono::hours(1), .live = std::chrono::milliseconds(50)};
        open(timings);
        QSignalSpy received(screen_->stream(), &SseConnection::eventReceived);
        server->streams().first()->sendEvent(u"message"_s, "{}");
        server->streams().first()->sendEvent(QString(), "{}");
        QTRY_COMPARE(received.size(), 2);
        // A refresh would come a pause after them.
        test::waitPast(timings.live);
        QCOMPARE(count(kStats), 1);
        QCOMPARE(count(kConversations), 1);
    }

    void pollIdlesWhileLiveAndLoadsAfterADrop()
    {
        routes();
        const SocialInboxTimings timings{.poll = std::chrono::milliseconds(150), .live = std::chrono::milliseconds(500)};
        open(timings);
        screen_->stream()->setRetryWait([](std::chrono::seconds) { return std::chrono::hours(1); });
        // Three polls while live load nothing.
        test::waitPast(3 * timings.poll);
        QCOMPARE(count(kConversations), 1);
        QCOMPARE(count(kStats), 1);
        server->dropConnections();
        QTRY_VERIFY(!screen_->isLive());
        QTRY_COMPARE(labelText(u"socialLiveText"_s), text("rt.offline"));
        QTRY_VERIFY(count(kConversations) >= 2);
        QTRY_VERIFY(count(kStats) >= 2);
        QCOMPARE(count(kComments), 0);
        QCOMPARE(count(kCommentStats), 1);
    }

    void displayNames_data()
    {
        QTest::addColumn<QByteArray>("conversation");
        QTest::addColumn<QString>("name");
        QTest::newRow("not linked: sender") << QByteArray(R"({"contact_id": 0, "sender_name": "Ani", "contact_first_name": "Gor"})") << u"Ani"_s;
        QTest::newRow("linked: contact") << QByteArray(R"({"contact_id": 4, "sender_name": "Ani", "contact_first_name": "Gor", "contact_last_name": "S"})") << u"Gor S"_s;
        QTest::newRow("linked, no contact name") << QByteArray(R"({"contact_id": 4, "sender_name": "Ani"})") << u"Ani"_s;
        QTest::newRow("no sender key: contact") << QByteArray(R"({"contact_id": 0, "contact_last_name": "Sargsyan"})") << u"Sargsyan"_s;
        QTest::newRow("neither") << QByteArray(R"({"contact_id": 0})") << u"—"_s;
        QTest::newRow("empty sender counts") << QByteArray(R"({"sender_name": "", "contact_first_name": "Gor"})") << QString();
    }

    void displayNames()
    {
        QFETCH(QByteArray, conversation);
        QFETCH(QString, name);
        QCOMPARE(social_inbox::displayName(conv(conversation)), name);
    }

    void avatarAddresses_data()
    {
        QTest::addColumn<QByteArray>("conversation");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("picture");   // the address is the server's
        QTest::newRow("sender's") << QByteArray(R"({"sender_avatar_url": "/u/a.png", "contact_avatar_url": "/u/c.png"})") << u"/u/a.png"_s << true;
        QTest::newRow("empty sender hides contact's") << QByteArray(R"({"sender_avatar_url": "", "contact_avatar_url": "/u/c.png"})") << QString() << false;
        QTest::newRow("missing sender: contact's") << QByteArray("{\"contact_avatar_url\": \"https:/" "/cdn.am/c.png\"}") << u"https:/" "/cdn.am/c.png"_s << true;
        QTest::newRow("null sender: contact's") << QByteArray(R"({"sender_avatar_url": null, "contact_avatar_url": "/c.png"})") << u"/c.png"_s << true;
    }

    void avatarAddresses()
    {
        QFETCH(QByteArray, conversation);
        QFETCH(QString, address);
        QFETCH(bool, picture);
        QCOMPARE(social_inbox::avatarAddress(conv(conversation)), address);
        QCOMPARE(social_inbox::pictureUrl(address, true).has_value(), picture);
    }

    void picturesAsTheyAreOnlyOverHttp()
    {
        QVERIFY(social_inbox::pictureUrl(u"https:/" "/cdn.am/a.png"_s, false));
        QVERIFY(social_inbox::pictureUrl(u"http:/" "/cdn.am/a.png"_s, false));
        QVERIFY(!social_inbox::pictureUrl(u"ftp:/" "/cdn.am/a.png"_s, false));
        QVERIFY(!social_inbox::pictureUrl(u"file:/" "/etc/passwd"_s, false));
        QVERIFY(!social_inbox::pictureUrl(u"  "_s, false));
    }

    void searchAndPlatformFilterLocally_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("all") << QString() << QString() << QStringList{u"Ani Petrosyan"_s, u"Gor Sargsyan"_s};
        QTest::newRow("trimmed, any case, name") << u"  GOR "_s << QString() << QStringList{u"Gor Sargsyan"_s};
        QTest::newRow("last message") << u"oak"_s << QString() << QStringList{u"Ani Petrosyan"_s};
        QTest::newRow("not the platform") << u"telegram"_s << QString() << QStringList{};
        QTest::newRow("platform") << QString() << u"telegram"_s << QStringList{u"Gor Sargsyan"_s};
        QTest::newRow("both, none pass") << u"oak"_s << u"telegram"_s << QStringList{};
    }

    void searchAndPlatformFilterLocally()
    {
        QFETCH(QString, search);
        QFETCH(QString, platform);
        QFETCH(QStringList, names);
        routes();
        open();
        waitFor<QLineEdit>(u"socialSearch"_s)->setText(search);
        auto *choice = waitFor<QComboBox>(u"socialPlatform"_s);
        QCOMPARE(choice->count(), 12);
        const int index = platform.isEmpty() ? 0 : choice->findData(platform);
        choice->setCurrentIndex(index);
        Q_EMIT choice->activated(index);
        QTRY_COMPARE(rowNames(), names);
        QCOMPARE(bool(shown(u"teamChatListEmpty"_s)), names.isEmpty());
        QCOMPARE(count(kConversations), 1);
    }

    void accountChoiceReloadsWithItsId()
    {
        routes();
        open();
        auto *choice = waitFor<QComboBox>(u"socialAccount"_s);
        QCOMPARE(choice->itemText(2), u"Bot"_s);
        QCOMPARE(choice->itemData(2).toString(), u"3"_s);
        choice->setCurrentIndex(2);
        Q_EMIT choice->activated(2);
        QTRY_COMPARE(count(kConversations), 2);
        QCOMPARE(lastRequest(GET, kConversations)->queryValue(u"account_id"_s), u"3"_s);
        QCOMPARE(count(kComments), 0);
        QCOMPARE(count(kStats), 1);
    }

    void layoutByPageWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::newRow("899") << 899 << false;
        QTest::newRow("900") << 900 << true;
    }

    void layoutByPageWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        routes();
        server->onJson(GET, kOpen + u"fb-1"_s, test::envelope(Json::array()));
        open();
        // The window is wider than the page: the page's own width decides.
        screen_->setFixedWidth(width);
        QTRY_COMPARE(screen_->isWide(), wide);
        QTRY_COMPARE(waitFor(u"socialFilters"_s)->property("stacked").toBool(), wide);
        QCOMPARE(bool(shown(u"socialSelectConversation"_s)), wide);
        openFirst();
        QCOMPARE(shown(u"socialChat"_s)->property("narrow").toBool(), !wide);
        QCOMPARE(bool(shown(u"socialTabs"_s)), wide);
        QCOMPARE(bool(shown(u"socialChatBack"_s)), !wide);
        if (!wide) {
            shown<QToolButton>(u"socialChatBack"_s)->click();
            QTRY_VERIFY(shown(u"socialTabs"_s));
            QVERIFY(!screen_->selected());
            QTRY_COMPARE(count(kConversations), 2);
        }
    }

    void openingEncodesTheIdAndClearsTheBadgeAfterTheLoad()
    {
        routes();
        server->on(GET, kOpen + u"a/b c"_s, test::ScriptedReply::json(test::envelope(Json::array())).delayed(300));
        server->on(GET, kOpen + u"fb-1"_s, test::ScriptedReply::json(test::envelope(Json::array())).delayed(300));
        open();
        QTRY_VERIFY(row(u"fb-1"_s));
        QVERIFY(row(u"fb-1"_s)->findChild<QLabel *>(u"socialUnreadBadge"_s));
        tapRow(u"a/b c"_s);
        QTRY_COMPARE(count(kOpen + u"a/b c"_s), 1);
        QCOMPARE(lastRequest(GET, kOpen + u"a/b c"_s)->rawPath, kOpen + u"a%2Fb%20c"_s);
        tapRow(u"fb-1"_s);
        QTRY_COMPARE(count(kOpen + u"fb-1"_s), 1);
        QVERIFY(row(u"fb-1"_s)->findChild<QLabel *>(u"socialUnreadBadge"_s));
        QCOMPARE(count(kStats), 1);
        QTRY_VERIFY(!row(u"fb-1"_s)->findChild<QLabel *>(u"socialUnreadBadge"_s));
        QTRY_COMPARE(count(kStats), 3);   // after each of the two openings
        QCOMPARE(row(u"fb-1"_s)->property("selected").toBool(), true);
        QCOMPARE(shown<ElidedLabel>(u"socialChatTitle"_s)->text(), u"Ani Petrosyan"_s);
        QCOMPARE(shown<QLabel>(u"socialChatSubtitle"_s)->text(), u"facebook · Ararat Home"_s);
    }

    void bubblesShowMarksDaysAndContent()
    {
        routes();
        server->onJson(GET, kOpen + u"fb-1"_s, test::envelope(test::j(R"([
            {"id": 1, "direction": "inbound", "content": "Hello", "status": "read", "created_at": "2026-12-14T10:00:00"},
            {"id": 2, "direction": "outbound", "content": "Hi", "status": "pending", "created_at": "2026-12-14T11:00:00"},
            {"id": 3, "direction": "outbound", "message_text": "Sent", "status": "sent"},
            {"id": 4, "direction": "outbound", "content": "Got it", "status": "delivered", "created_at": "2026-12-14T12:00:00"},
            {"id": 5, "direction": "outbound", "content": "Seen", "status": "read", "created_at": "2026-12-15T09:00:00"},
            {"id": 6, "direction": "outbound", "content": "Oops", "status": "failed", "created_at": "2026-12-15T09:30:00"},
            {"id": 7, "direction": "outbound", "content": "Odd", "status": "queued", "created_at": "2026-12-15T09:40:00"},
            {"id": 8, "direction": "inbound", "message_type": "photo", "media_url": "/media/sofa.jpg", "created_at": "2026-12-15T09:50:00"},
            {"id": 9, "direction": "inbound", "media_type": "video", "message_type": null, "media_url": "/media/v.mp4", "content": "Look"},
            {"id": 10, "direction": "inbound", "message_type": "image", "content": "No media"},
            {"id": 11, "direction": "inbound"}])")));
        open();
        openFirst();
        QTRY_COMPARE(shownAll(u"socialBubble"_s).size(), 11);
        QCOMPARE(statusMarks(), (QStringList{u"-"_s, u"pending"_s, u"sent"_s, u"delivered"_s, u"read"_s, u"failed"_s,
                                             u"-"_s, u"-"_s, u"-"_s, u"-"_s, u"-"_s}));
        // The first dated message, the next one after an undated one, and a new day.
        QCOMPARE(shownAll(u"socialDay"_s).size(), 2 + 1);
        const QList<QWidget *> bubbles = shownAll(u"socialBubble"_s);
        QVERIFY(bubbles.at(7)->findChild<QWidget *>(u"socialPicture"_s));
        QCOMPARE(bubbles.at(8)->findChild<QWidget *>(u"socialAttachment"_s)->property("icon").toString(), u"videocam"_s);
        QCOMPARE(bubbles.at(8)->findChild<QLabel *>(u"socialBubbleText"_s)->text(), u"Look"_s);
        QVERIFY(!bubbles.at(9)->findChild<QWidget *>(u"socialAttachment"_s));
        QCOMPARE(bubbles.at(10)->findChild<QLabel *>(u"socialBubbleText"_s)->text(), u"—"_s);
        QVERIFY(!bubbles.at(2)->findChild<QLabel *>(u"socialBubbleTime"_s));
    }

    void statusMarkTable_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("icon");
        QTest::newRow("pending") << u"pending"_s << u"schedule"_s;
        QTest::newRow("sent") << u"sent"_s << u"check"_s;
        QTest::newRow("delivered") << u"delivered"_s << u"done_all"_s;
        QTest::newRow("read") << u"read"_s << u"done_all"_s;
        QTest::newRow("failed") << u"failed"_s << u"error"_s;
        QTest::newRow("other") << u"queued"_s << QString();
    }

    void statusMarkTable()
    {
        QFETCH(QString, status);
        QFETCH(QString, icon);
        const auto mark = social_inbox::statusMark(status);
        QCOMPARE(mark ? mark->icon : QString(), icon);
        if (status == u"read" || status == u"delivered")
            QCOMPARE(mark->color.alphaF() == 1.0, status == u"read");
    }

    void sendPostsTheBodyAndReloads()
    {
        routes();
        server->onJson(GET, kOpen + u"fb-1"_s, test::envelope(Json::array()));
        server->onJson(POST, kSend, test::envelope(Json::object()));
        open();
        openFirst();
        auto *composer = waitFor<QLineEdit>(u"socialComposer"_s);
        composer->setText(u"   "_s);
        QTest::keyClick(composer, Qt::Key_Return);
        // A send would have gone out in the key.
        QCOMPARE(taken->sent(POST, kSend), 0);
        QCOMPARE(count(kSend, POST), 0);
        server->onJson(GET, kOpen + u"fb-1"_s,
                       test::envelope(test::j(R"([{"id": 40, "direction": "outbound", "content": "On its way", "status": "sent"}])")));
        composer->setText(u"  On its way  "_s);
        QTest::keyClick(composer, Qt::Key_Return);
        QTRY_COMPARE(count(kSend, POST), 1);
        QCOMPARE(test::dumped(lastBody(POST, kSend)),
                 test::dumped(test::j(R"({"social_account_id": 1, "conversation_id": "fb-1", "recipient_id": "9001",
                                          "platform": "facebook", "content": "On its way", "message_type": "text"})")));
        QTRY_COMPARE(count(kOpen + u"fb-1"_s), 2);
        QVERIFY(taken->waitFor(GET, kOpen + u"fb-1"_s, 2));   // the reload, not the message shown as sent
        QTRY_COMPARE(screen_->messages().size(), 1);
        QCOMPARE(screen_->messages().first()["id"], Json(40));
        QCOMPARE(composer->text(), QString());
    }

    void refusedSendKeepsOneFailedBubbleAndTheText_data()
    {
        QTest::addColumn<QString>("typedMeanwhile");
        QTest::addColumn<QString>("composerAfter");
        QTest::newRow("nothing typed: text back") << QString() << u"Price?"_s;
        QTest::newRow("typed meanwhile: kept") << u"next"_s << u"next"_s;
    }

    void refusedSendKeepsOneFailedBubbleAndTheText()
    {
        QFETCH(QString, typedMeanwhile);
        QFETCH(QString, composerAfter);
        routes();
        server->onJson(GET, kOpen + u"fb-1"_s, test::envelope(Json::array()));
        server->on(POST, kSend,
                   test::ScriptedReply::json(test::j(R"({"success": false, "error": "Window closed"})"), 422).delayed(200));
        open();
        openFirst();
        auto *composer = waitFor<QLineEdit>(u"socialComposer"_s);
        composer->setText(u"Price?"_s);
        QTest::keyClick(composer, Qt::Key_Return);
        QTRY_COMPARE(statusMarks(), QStringList{u"pending"_s});
        QCOMPARE(composer->text(), QString());
        composer->setText(typedMeanwhile);
        QTRY_COMPARE(statusMarks(), QStringList{u"failed"_s});
        QTRY_COMPARE(snack(), u"Window closed"_s);
        QCOMPARE(composer->text(), composerAfter);
        QCOMPARE(count(kOpen + u"fb-1"_s), 1);
    }

    void contactStripShowsTheLink_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("pill");
        QTest::addColumn<int>("details");
        QTest::newRow("not linked") << u"fb-1"_s << QString() << 0;
        QTest::newRow("linked") << u"a/b c"_s << text("social.linkedContact") + u": Gor Sargsyan"_s << 1;
    }

    void contactStripShowsTheLink()
    {
        QFETCH(QString, id);
        QFETCH(QString, pill);
        QFETCH(int, details);
        routes();
        server->onJson(GET, kOpen + id, test::envelope(Json::array()));
        open();
        tapRow(id);
        QTRY_VERIFY(shown(u"socialContactStrip"_s));
        QCOMPARE(bool(shown(u"socialLinkHint"_s)), pill.isEmpty());
        QCOMPARE(bool(shown(u"socialLinkContact"_s)), pill.isEmpty());
        QCOMPARE(bool(shown(u"socialUnlinkContact"_s)), !pill.isEmpty());
        if (!pill.isEmpty())
            QCOMPARE(shown(u"socialLinkedPill"_s)->accessibleName(), pill);
        QCOMPARE(shownAll(u"socialContactDetail"_s).size(), details);
        QWidget *tapped = nullptr;
        QTRY_VERIFY((tapped = row(id)));   // rebuilt rows show a moment after they are made
        QCOMPARE(bool(tapped->findChild<QWidget *>(u"socialLinkedMark"_s)), !pill.isEmpty());
    }

    void overlappingListLoadsKeepTheNewest()
    {
        routes();
        open();
        server->respond(GET, kConversations, [](const test::RecordedRequest &r) {
            const bool old = r.queryValue(u"account_id"_s) == u"1"_s;
            const Json rows = test::arrayOf({test::j(old ? R"({"conversation_id": "old", "sender_name": "Old"})"
                                                         : R"({"conversation_id": "new", "sender_name": "New"})")});
            const test::ScriptedReply reply = test::ScriptedReply::json(test::envelope(rows));
            return old ? reply.held() : reply;
        });
        screen_->setAccount(u"1"_s);
        QVERIFY(server->waitForHeld(1));
        screen_->setAccount(u"3"_s);
        // The older reply lands after the newer load was asked for: it is dropped.
        QVERIFY(server->release(GET, kConversations));
        QVERIFY(taken->waitFor(GET, kConversations, 2));
        QCOMPARE(screen_->conversations().size(), 2);
        QTRY_COMPARE(rowNames(), QStringList{u"New"_s});
        QVERIFY(taken->waitFor(GET, kConversations, 3));
        QCOMPARE(taken->sent(GET, kConversations), 3);
        QCOMPARE(rowNames(), QStringList{u"New"_s});
    }
};

KELO_TEST_MAIN(TestSocialInbox)
#include "test_social_inbox.moc"
