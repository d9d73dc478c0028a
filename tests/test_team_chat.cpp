// The team chat screen against the fake server and the socket.io peer (reached
// through the fake server's origin): what shows once loaded, paging as the
// reader scrolls, read marks, the poll, typing, sending and its variants, files
// and pasted pictures, the message menu, new groups, the two layouts, the info
// sheet and the share-contacts picker. The data rules without widgets are the
// area's tests.
#include "await.h"
#include "chat_peer.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "team_chat_fixtures.h"
#include "test_main.h"

#include "i18n/i18n.h"
#include "models/readers.h"
#include "screens/team_chat/chat_bubbles.h"
#include "ui/initials_avatar.h"
#include "widgets/chat_lists.h"
#include "screens/team_chat/chat_pane.h"
#include "screens/team_chat/share_contacts_modal.h"
#include "screens/team_chat/team_chat_screen.h"
#include "services/realtime.h"
#include "ui/file_dialogs.h"
#include "ui/hover_feedback.h"
#include "ui/modal_route.h"
#include "ui/segmented_control.h"

#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

using namespace Qt::Literals::StringLiterals;
using namespace test::verbs;
using test::dumped;
using test::j;
using namespace test::team_chat;

namespace {

// Shortened waits, so that tests which sit out a timer finish in a fraction of a second. Two tests
// depend on the sizes: pollsOnlyWithoutTheSocket waits three polls, 3 x 250 = 750 ms, and
// signalsOwnTyping allows 250 ms for a signal that must not come from the timer.
TeamChatTimings quickTimings()
{
    TeamChatTimings t;
    t.poll = std::chrono::milliseconds(250);
    t.listReload = std::chrono::milliseconds(400);
    t.typingExpiry = std::chrono::milliseconds(300);
    // Must stay above the 250 ms that signalsOwnTyping allows after Return. If it were shorter,
    // the timer's own "off" would arrive in time and pass for the one that sending causes.
    t.ownTypingOff = std::chrono::milliseconds(300);
    return t;
}

} // namespace

// Each test runs the same course: init() sets up a fresh store and signs in, the test may change
// the store, open() puts up the screen, openConversation() picks a conversation, and cleanup()
// takes it all down. The peer is shared by every test, so its reports are cleared in between.
// Checks work from both ends: the widgets shown in the window, and the requests and socket events
// that left the client.
class TestTeamChat : public QObject, test::ScreenFixture
{
    Q_OBJECT
    test::ChatPeer peer;
    // Shared with the server's fallback handler, which holds its own copy of the pointer. A test
    // can change the store before open() to shape the first load, or later on to alter the answers
    // that follow.
    std::shared_ptr<ChatStore> store;
    // Set by open() and reset in cleanup(). It is null until open() has run, so nothing that reads
    // screen may be called before that.
    TeamChatScreen *screen = nullptr;

    // One socket for the whole process, so it outlives each test's screen. That is why cleanup()
    // has to disconnect it explicitly.
    TeamChatSocket &socket() { return TeamChatSocket::instance(); }

    // Shows the screen and waits until the list and the people are in and, when live, the socket
    // is connected. With live false the peer accepts no token and the connection is not waited
    // for. It reports failure by its return value, since QVERIFY can't be used in a function that
    // returns bool; callers wrap it in QVERIFY.
    [[nodiscard]] bool open(int width = 1200, bool live = true)
    {
        // Set before the screen is made, because making it leads to the connection attempt that
        // needs this token.
        peer.accept(live ? QStringList{kToken} : QStringList{});
        if (!showWindow(QSize(width, 900)))
            return false;
        // Without margins the screen is exactly as wide as the window. The 919 and 920 rows of
        // showsOnePanelBelow920 test a border one pixel wide and would miss it otherwise.
        window->layout()->setContentsMargins(0, 0, 0, 0);
        screen = place(new TeamChatScreen(window.get(), quickTimings()));
        // Two loads are waited for: the conversation row shows that the list is drawn, the three
        // users that the people are in. Either may finish first.
        if (!QTest::qWaitFor([this] { return shown(u"teamChatConversation_3"_s) && screen->area()->users().size() == 3; }))
            return false;
        return !live || QTest::qWaitFor([this] { return socket().isConnected(); });
    }

    // What the server has recorded so far. Tests that must prove that nothing was asked for also
    // look at taken->sent(), which counts a request as soon as the client sends it, before it
    // reaches the server.
    QList<test::RecordedRequest> gets(const QString &path) const { return requests(GET, path); }

    // The poll may tick before the socket is up: its list load has come back.
    void listLoadsBack() { QTRY_COMPARE(taken->pending(GET, kConversations), 0); }

    // A failed QVERIFY leaves only this helper, not the test that called it. The test is marked as
    // failed but goes on with its next line.
    void tap(QWidget *row)
    {
        QVERIFY(row);
        HoverFeedback::of(row)->click();
    }

    // Clicks the conversation's row and waits for exactly this many messages, so the number has to
    // be the size of the first page: 50 for conversation 3, although it holds 120, then 1 for
    // conversation 4 and 0 for conversation 5. A wrong number ends in a timeout and false.
    [[nodiscard]] bool openConversation(qint64 id, int messages)
    {
        // The list's rows are made anew on every change, and shown a moment later.
        QWidget *row = nullptr;
        // The assignment inside the condition keeps the row from the last, successful look, so the
        // click below goes to the row that is on show now and not to one since replaced.
        if (!QTest::qWaitFor([&] { return (row = shown(u"teamChatConversation_"_s + QString::number(id))) != nullptr; }))
            return false;
        HoverFeedback::of(row)->click();
        return QTest::qWaitFor([&] {
            // selected() comes first because there may be no selection yet, and then there is no
            // id to compare.
            return screen->area()->selected() && screen->area()->selectedId() == id
                   && screen->area()->messages().size() == messages;
        });
    }

    // Looks only among the bubbles on show, so null can mean "not shown yet" as well as "no such
    // message". Bubbles are replaced when the rows are rebuilt: look one up again after each load
    // and do not keep the pointer.
    MessageBubble *bubble(qint64 id) const
    {
        for (MessageBubble *b : shownAll<MessageBubble>(u"teamChatBubble"_s)) {
            if (b->message().id == id)
                return b;
        }
        return nullptr;
    }

    // The route on top: a question asked from inside a sheet stands over it.
    ModalRoute *topRoute() const
    {
        // Goes on overwriting, so the last visible route among the window's children wins, which
        // is the one opened latest. Hidden routes are passed over. Null means that no route is
        // visible, which tests use as the sign that a menu or sheet has closed.
        ModalRoute *top = nullptr;
        for (ModalRoute *r : window->findChildren<ModalRoute *>()) {
            if (r->isVisible())
                top = r;
        }
        return top;
    }

    // Searches the top route alone. While a question stands over a sheet, the sheet's own widgets
    // are not found, so waiting for one of them also waits for the question to go.
    template <typename W = QWidget>
    W *inTop(const QString &name) const
    {
        ModalRoute *top = topRoute();
        return top ? top->findChild<W *>(name) : nullptr;
    }

    // Sends the bubble a right-click event directly, without moving the pointer. It does not check
    // that a menu opened: deletedMessagesOpenNoMenu needs it to return quietly, and the other
    // callers wait for the menu entry they want.
    void menuOf(qint64 messageId)
    {
        QTRY_VERIFY(bubble(messageId));   // rows are shown a moment after they are made
        MessageBubble *b = bubble(messageId);
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(4, 4), b->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(b, &event);
    }

    // Looked up on each call, and null as long as no composer is on show, so a conversation has to
    // be open first.
    QLineEdit *composer() const { return shown<QLineEdit>(u"teamChatComposer"_s); }

    // The messages laid out past the point where older ones load, and the pane no
    // longer following the layout to the end: a scroll stays where the test puts it.
    void laidOut()
    {
        // More than 60 because the paging test puts the bar at 60, where nothing may load, and
        // then at 59, where the older page must. With a shorter range setValue() would clamp and
        // both steps would end at the same place.
        QTRY_VERIFY(scroller()->maximum() > 60 && !shown<ChatPane>(u"teamChatPane"_s)->isLayingOut());
    }
    QScrollBar *scroller() const { return shown<ChatPane>(u"teamChatPane"_s)->scrollBar(); }

private Q_SLOTS:
    // Runs once. The peer has to be listening before the first init(), which hands its port to the
    // server's tunnel.
    void initTestCase()
    {
        // Pings far apart: the screen's loads must not cost the connection on a busy machine.
        const QString error = peer.start(std::chrono::seconds(25), std::chrono::seconds(20));
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    // Runs before each test. The store and the tunnel are in place before signing in, so whatever
    // the client asks from then on finds an answer. The peer's reports are cleared last, so that a
    // test's counts and indexes start from zero.
    void init()
    {
        startClient();
        store = std::make_shared<ChatStore>();
        // Captures a copy of the shared pointer and not this, so the handler keeps its store alive
        // for as long as the server may call it.
        server->setFallback([store = store](const test::RecordedRequest &r) { return store->answer(r); });
        server->tunnel(u"/socket.io/"_s, peer.port());
        QVERIFY(signIn(u"manager"_s));
        peer.clearReports();
    }

    // Leaves nothing behind for the next test: the shared socket is closed, the file dialog hook
    // removed and the screen pointer dropped before the client ends.
    void cleanup()
    {
        socket().disconnectFromServer();
        // Waits until each connection reported has its disconnect too. A late one would otherwise
        // land among the next test's reports.
        QTRY_COMPARE(peer.reports("disconnect").size(), peer.reports("connection").size());
        // The hook is global, and the ones set here return paths in a temporary directory that is
        // deleted when the test ends. An empty function takes it away.
        file_dialogs::setOpenFilesDialog({});
        screen = nullptr;
        endClient();
    }

    void cleanupTestCase() { peer.stop(); }

    void startsWithConversationsAndUsers()
    {
        QVERIFY(open());
        QVERIFY(!gets(kConversations).isEmpty());   // the poll may tick before the socket is up
        QCOMPARE(gets(kRoot + u"/users"_s).size(), 1);
        // The list belongs to the path in kConversations; this one must not be asked as well.
        QVERIFY(server->requestsTo(GET, u"/api/v1/company/team-chat/conversations"_s).isEmpty());
        QCOMPARE(peer.reports("connection").size(), 1);
        QVERIFY(shown(u"teamChatNone"_s));
        QVERIFY(!shown(u"teamChatInfo"_s));
    }

    // Conversation 3 holds 120 messages and loads them in pages of 50, 50 and 20. The first
    // request has no before_id, the second has before_id=71, the oldest message held by then,
    // since 71 to 120 makes 50. After the third page there is nothing more to ask for.
    void pagesOlderMessagesKeepingTheViewStill()
    {
        QVERIFY(open());
        QVERIFY(openConversation(3, 50));
        QCOMPARE(gets(kMessages3).size(), 1);
        QVERIFY(!gets(kMessages3).constFirst().hasQuery(u"before_id"_s));
        QVERIFY(screen->area()->hasMore());
        QTRY_COMPARE(scroller()->value(), scroller()->maximum());
        laidOut();

        // 60 is the last position at which no older page is asked for. One pixel less, set further
        // down, triggers it.
        scroller()->setValue(60);
        QCOMPARE(taken->sent(GET, kMessages3), 1);   // an older page would be asked for in the scroll
        QCOMPARE(gets(kMessages3).size(), 1);
        // The message at the top stays where it was once the older page is in.
        QWidget *viewport = scroller()->parentWidget()->parentWidget();
        QTRY_VERIFY(bubble(71));   // rows are shown a moment after they are made
        scroller()->setValue(59);
        // Measured after the scroll has asked for the page but before the event loop can deliver
        // the reply, so this is the place the message must keep. The position is taken relative to
        // the scroll area and not the content, as the content grows above it.
        const int topAt = bubble(71)->mapTo(viewport, QPoint()).y();
        QTRY_COMPARE(screen->area()->messages().size(), 100);
        QCOMPARE(gets(kMessages3).size(), 2);
        QCOMPARE(gets(kMessages3).at(1).queryValue(u"before_id"_s), u"71"_s);
        // Its day line now stands above the older page: it moves by that line at most.
        QTRY_VERIFY(bubble(71) && std::abs(bubble(71)->mapTo(viewport, QPoint()).y() - topAt) < 40);

        scroller()->setValue(0);
        QTRY_COMPARE(screen->area()->messages().size(), 120);
        QVERIFY(!screen->area()->hasMore());
        // Setting the value it already has would emit no signal, so the bar is moved to 1 and back
        // to 0. That is a real arrival at the top, and it must not lead to a fourth request.
        scroller()->setValue(1);
        scroller()->setValue(0);
        QCOMPARE(taken->sent(GET, kMessages3), 3);
        QCOMPARE(gets(kMessages3).size(), 3);
    }

    // Conversation 3 is read up to 120, its newest message, so one request covers both unread
    // ones. Conversation 4 has nothing unread and must send no request at all.
    void marksReadOnlyWhatIsUnread_data()
    {
        QTest::addColumn<qint64>("conversation");
        QTest::addColumn<int>("messages");
        QTest::addColumn<QString>("body");   // empty: no read request
        QTest::newRow("two unread") << qint64(3) << 50 << uR"({"up_to_message_id":120})"_s;
        QTest::newRow("none unread") << qint64(4) << 1 << QString();
    }

    void marksReadOnlyWhatIsUnread()
    {
        QFETCH(qint64, conversation);
        QFETCH(int, messages);
        QFETCH(QString, body);
        QVERIFY(open());
        const QString path = kConversations + u'/' + QString::number(conversation) + u"/read"_s;
        // The badge has to be there at the start; otherwise its absence at the end would prove
        // nothing.
        QVERIFY(shown(u"teamChatConversation_3"_s)->findChild<QLabel *>(u"teamChatUnreadBadge"_s));
        listLoadsBack();   // a list that left before the mark would still count the messages unread
        const qsizetype lists = gets(kConversations).size();
        QVERIFY(openConversation(conversation, messages));
        // Marked as the messages come in.
        QCOMPARE(taken->sent(POST, path), body.isEmpty() ? 0 : 1);
        QTRY_COMPARE(requests(POST, path).size(), body.isEmpty() ? 0 : 1);
        if (body.isEmpty())
            return;
        QCOMPARE(dumped(*requests(POST, path).constFirst().json), body);
        // The badge goes without waiting for the list.
        QCOMPARE(gets(kConversations).size(), lists);
        // The row is checked as well as the badge: while the rows are being rebuilt there is no
        // row, and a missing row must not count as a missing badge.
        QTRY_VERIFY(shown(u"teamChatConversation_3"_s)
                    && !shown(u"teamChatConversation_3"_s)->findChild<QLabel *>(u"teamChatUnreadBadge"_s));
    }

    void pollsOnlyWithoutTheSocket_data()
    {
        QTest::addColumn<bool>("live");
        QTest::newRow("connected") << true;
        QTest::newRow("refused") << false;
    }

    // Opening a conversation loads its messages once, so more than one such request means that the
    // poll has refreshed the open conversation too. The refused case can wait for the requests to
    // appear; the connected one has to let time pass to show that none do.
    void pollsOnlyWithoutTheSocket()
    {
        QFETCH(bool, live);
        QVERIFY(open(1200, live));
        QVERIFY(openConversation(4, 1));
        const qsizetype lists = gets(kConversations).size();
        if (live)
            test::waitPast(3 * quickTimings().poll);   // three ticks of the poll
        else
            QTRY_VERIFY(gets(kConversations).size() > lists && gets(kConversations + u"/4/messages"_s).size() > 1);
        // One comparison covers both rows: the number must have grown when there is no socket and
        // must not have grown when there is one.
        QCOMPARE(gets(kConversations).size() > lists, !live);
        QCOMPARE(gets(kConversations + u"/4/messages"_s).size() > 1, !live);
    }

    // A direct conversation's avatar carries the colleague's initials, a group's its name's.
    void conversationAvatarsShowInitials_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("initials");
        QTest::newRow("a direct conversation") << u"teamChatConversation_3"_s << u"BC"_s;
        QTest::newRow("a group") << u"teamChatConversation_5"_s << u"O"_s;
    }

    void conversationAvatarsShowInitials()
    {
        QFETCH(QString, row);
        QFETCH(QString, initials);
        QVERIFY(open());
        // open() waits for conversation 3 only, so the group's row may still be about to show.
        QTRY_VERIFY(shown(row));
        const auto *avatar = shown(row)->findChild<InitialsAvatar *>();
        QVERIFY(avatar);
        QCOMPARE(avatar->shownInitials(), initials);
    }

    void followsNewConversationsAndPresence()
    {
        QVERIFY(open());
        // The event carries nothing but the id. The client answers with a subscribe for that
        // conversation and then loads the list again to get the rest.
        peer.emitEvent(u"conversation:created"_s, j(R"({"conversation_id": 9})"));
        QVERIFY(peer.waitFor("subscribe", 1));
        QCOMPARE(QString::fromUtf8(json::dump(models::member(peer.reports("subscribe").constFirst(), "args"))),
                 uR"([{"conversation_id":9}])"_s);
        QTRY_COMPARE(gets(kConversations).size(), 2);

        screen->findChild<SegmentedControl *>(u"teamChatTabs"_s)->button(u"1"_s)->click();
        QTRY_VERIFY(shown(u"teamChatPerson_8"_s));
        // The rows are made anew on every change, and shown a moment later.
        const auto dot = [this] {
            // Finds the row anew on each try and gives an empty string when there is none, so the
            // waits below simply try again instead of following a null pointer.
            const QWidget *row = shown(u"teamChatPerson_8"_s);
            const PresenceAvatar *avatar = row ? row->findChild<PresenceAvatar *>() : nullptr;
            return avatar ? avatar->status() : QString();
        };
        QTRY_COMPARE(dot(), u"online"_s);
        peer.emitEvent(u"presence"_s, j(R"({"user_id": 8, "status": "away"})"));
        QTRY_COMPARE(dot(), u"away"_s);
        QCOMPARE(PresenceAvatar::dotColor(u"away"_s), QColor::fromRgb(0xF59E0B));
    }

    // Only a real JSON true counts as typing; the text "true" does not. The line also stays empty
    // for the user's own events, which have id 7 here, and for a conversation other than the open
    // one.
    void showsWhoIsTyping_data()
    {
        QTest::addColumn<QByteArray>("event");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Bob types") << QByteArray(R"({"conversation_id": 3, "user_id": 8, "first_name": "Bob",
                                                    "is_typing": true})")
                                   << u"Bob "_s + i18n::tr("chat.isTyping");
        QTest::newRow("true as text") << QByteArray(R"({"conversation_id": 3, "user_id": 8, "first_name": "Bob",
                                                       "is_typing": "true"})")
                                      << QString();
        QTest::newRow("the signed-in user") << QByteArray(R"({"conversation_id": 3, "user_id": 7, "first_name": "Ann",
                                                             "is_typing": true})")
                                            << QString();
        QTest::newRow("another conversation") << QByteArray(R"({"conversation_id": 4, "user_id": 8,
                                                               "first_name": "Bob", "is_typing": true})")
                                              << QString();
    }

    // The fetched column is named shown and hides the fixture's function of that name, hence
    // this->shown in the body.
    void showsWhoIsTyping()
    {
        QFETCH(QByteArray, event);
        QFETCH(QString, shown);
        QVERIFY(open());
        QVERIFY(openConversation(3, 50));
        // Listens before the event is sent, so the arrival can't be missed. In the rows where
        // nothing may show, it proves that the event did come in and that the empty line is not
        // just an early look.
        QSignalSpy received(&socket(), &TeamChatSocket::eventReceived);
        peer.emitEvent(u"typing"_s, j(event));
        if (shown.isEmpty()) {
            // Taken in, and a turn for a line to show.
            QTRY_COMPARE(received.size(), 1);
            QVERIFY(test::nextTurn());
            QVERIFY(!this->shown<QLabel>(u"teamChatTyping"_s));
            return;
        }
        QTRY_VERIFY(this->shown<QLabel>(u"teamChatTyping"_s));
        QCOMPARE(this->shown<QLabel>(u"teamChatTyping"_s)->text(), shown);
        // The shared expiry empties it.
        QTRY_VERIFY(!this->shown<QLabel>(u"teamChatTyping"_s));
    }

    // Three quick keys make one "on", followed by one "off" once typing has paused for 300 ms:
    // reports 0 and 1. The next key makes report 2, and Return makes report 3 straight away,
    // without waiting for the pause.
    void signalsOwnTyping()
    {
        QVERIFY(open());
        QVERIFY(openConversation(4, 1));
        QTest::keyClicks(composer(), u"abc"_s);
        QVERIFY(peer.waitFor("typing", 2));
        const auto args = [this](int i) {
            return QString::fromUtf8(json::dump(models::member(peer.reports("typing").at(i), "args")));
        };
        QCOMPARE(args(0), uR"([{"conversation_id":4,"is_typing":true}])"_s);
        QCOMPARE(args(1), uR"([{"conversation_id":4,"is_typing":false}])"_s);
        QTest::keyClicks(composer(), u"d"_s);
        QVERIFY(peer.waitFor("typing", 3));
        QTest::keyClick(composer(), Qt::Key_Return);
        QVERIFY(peer.waitFor("typing", 4, 250));   // at once, not 300 ms later
        QCOMPARE(args(3), uR"([{"conversation_id":4,"is_typing":false}])"_s);
    }

    // Parts that are absent are left out of the request, apart from body, which is sent as an
    // empty string when there are only files or contacts. An empty expected body means that
    // nothing may be sent.
    void sendsWhatIsPresent_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("body");
        QTest::newRow("text") << u"text"_s << uR"({"body":"Hello"})"_s;
        QTest::newRow("blanks only: nothing") << u"blanks"_s << QString();
        QTest::newRow("reply") << u"reply"_s << uR"({"body":"Hello","reply_to_id":1001})"_s;
        QTest::newRow("a file only") << u"file"_s << uR"({"body":"","attachments":[{"name":"a.txt","kind":"file"}]})"_s;
        QTest::newRow("contacts only") << u"contacts"_s << uR"({"body":"","contact_ids":[31,32]})"_s;
    }

    // The how column decides what is prepared; sending and the checks after it are the same for
    // every row.
    void sendsWhatIsPresent()
    {
        QFETCH(QString, how);
        QFETCH(QString, body);
        QVERIFY(open());
        QVERIFY(openConversation(4, 1));
        QTemporaryDir dir;
        // The blanks around the word are there to be trimmed: the request must carry "Hello".
        if (how == u"text" || how == u"reply")
            composer()->setText(u" Hello "_s);
        if (how == u"blanks")
            composer()->setText(u"   "_s);
        if (how == u"reply") {
            menuOf(1001);
            QTRY_VERIFY(inTop(u"teamChatMenuReply"_s));
            QVERIFY(!inTop(u"teamChatMenuEdit"_s));   // another's message
            tap(inTop(u"teamChatMenuReply"_s));
            QTRY_VERIFY(shown(u"teamChatBanner"_s));
        }
        if (how == u"file") {
            QVERIFY(file_dialogs::writeAll(dir.filePath(u"a.txt"_s), "A"));
            const QString path = dir.filePath(u"a.txt"_s);
            // Stands in for the system's file dialog, which a test can't operate. The path is
            // captured by value.
            file_dialogs::setOpenFilesDialog([path](QWidget *, const QString &, const QString &) { return QStringList{path}; });
            shown<QToolButton>(u"teamChatAttach"_s)->click();
            // The chip has to be there before Return is pressed, or the message would leave
            // without its file.
            QTRY_VERIFY(shown(u"teamChatPendingFile"_s));
        }
        if (how == u"contacts") {
            shown<QToolButton>(u"teamChatShare"_s)->click();
            QTRY_VERIFY(inTop(u"shareContactsRow_32"_s));
            // Tapped in the order 31, 32, which is the order expected in contact_ids.
            tap(inTop(u"shareContactsRow_31"_s));
            tap(inTop(u"shareContactsRow_32"_s));
            inTop<QPushButton>(u"shareContactsAdd"_s)->click();
            QTRY_COMPARE(shownAll(u"teamChatPendingContact"_s).size(), 2);
        }
        const QString path = kConversations + u"/4/messages"_s;
        // Counted before sending, so that the one extra load which follows a sent message can be
        // told from those that came before.
        const qsizetype reads = gets(path).size();
        QTest::keyClick(composer(), Qt::Key_Return);
        QTRY_COMPARE(requests(POST, path).size(), body.isEmpty() ? 0 : 1);
        // When nothing is expected, the wait above is satisfied at once and proves little. The
        // count of requests sent is what shows that the key press started none.
        QCOMPARE(taken->sent(POST, path), body.isEmpty() ? 0 : 1);
        if (body.isEmpty())
            return;
        QCOMPARE(dumped(*requests(POST, path).constFirst().json), body);
        QTRY_COMPARE(gets(path).size(), reads + 1);
        QCOMPARE(composer()->text(), QString());
        QVERIFY(!shown(u"teamChatBanner"_s) && !shown(u"teamChatPending"_s));
    }

    // Message 120 is the user's own, so its menu offers Edit. The composer then takes over the
    // message's text, and sending becomes a PUT on that message instead of a new POST. A blank
    // text is not sent and leaves the edit open; "Fixed " is trimmed to "Fixed".
    void editsOwnMessages()
    {
        QVERIFY(open());
        QVERIFY(openConversation(3, 50));
        menuOf(120);
        QTRY_VERIFY(inTop(u"teamChatMenuEdit"_s));
        tap(inTop(u"teamChatMenuEdit"_s));
        QTRY_COMPARE(composer()->text(), u"Message 120"_s);
        QVERIFY(shown<QToolButton>(u"teamChatSend"_s)->property("editing").toBool());
        // Files and contacts do not go with an edit.
        QVERIFY(!shown<QToolButton>(u"teamChatAttach"_s)->isEnabled());
        QVERIFY(!shown<QToolButton>(u"teamChatShare"_s)->isEnabled());
        composer()->setText(u"  "_s);
        QTest::keyClick(composer(), Qt::Key_Return);
        QCOMPARE(taken->sent(PUT, kRoot + u"/messages/120"_s), 0);   // it would go in the key
        QVERIFY(requests(PUT, kRoot + u"/messages/120"_s).isEmpty());
        composer()->setText(u"Fixed "_s);
        QTest::keyClick(composer(), Qt::Key_Return);
        QTRY_COMPARE(requests(PUT, kRoot + u"/messages/120"_s).size(), 1);
        QCOMPARE(dumped(*requests(PUT, kRoot + u"/messages/120"_s).constFirst().json), uR"({"body":"Fixed"})"_s);
        // Attaching works again only once the edit is over, so this shows that the composer has
        // left edit mode after the save.
        QTRY_VERIFY(shown<QToolButton>(u"teamChatAttach"_s)->isEnabled());
    }

    void reactsFromTheMenuAndTheChips()
    {
        // Replaced before open(), so the reaction is already in the first load and its chip is
        // there to click later.
        store->messages[4] = {j(R"({"id": 1001, "sender_id": 8, "body": "Hi",
                                    "reactions": [{"emoji": "🔥", "user_id": 8}]})")};
        QVERIFY(open());
        QVERIFY(openConversation(4, 1));
        menuOf(1001);
        QTRY_VERIFY(inTop(u"emojiPalette"_s));
        inTop(u"emojiPalette"_s)->findChildren<QToolButton *>().constFirst()->click();
        const QString path = kRoot + u"/messages/1001/react"_s;
        QTRY_COMPARE(requests(POST, path).size(), 1);
        QCOMPARE(dumped(*requests(POST, path).constFirst().json), uR"({"emoji":"👍"})"_s);
        // The menu has to be gone before the chip is clicked, as it stands over the pane.
        QTRY_VERIFY(!topRoute());
        // The chip sends its own emoji, the one user 8 gave, and not the one last picked from the
        // palette.
        shown<QToolButton>(u"teamChatReaction"_s)->click();
        QTRY_COMPARE(requests(POST, path).size(), 2);
        QCOMPARE(dumped(*requests(POST, path).at(1).json), uR"({"emoji":"🔥"})"_s);
    }

    void deletesOwnMessagesAfterAsking_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmed") << true;
        QTest::newRow("cancelled") << false;
    }

    void deletesOwnMessagesAfterAsking()
    {
        QFETCH(bool, confirm);
        QVERIFY(open());
        QVERIFY(openConversation(3, 50));
        menuOf(120);
        QTRY_VERIFY(inTop(u"teamChatMenuDelete"_s));
        tap(inTop(u"teamChatMenuDelete"_s));
        QTRY_VERIFY(inTop(u"appDialogConfirm"_s));
        QVERIFY(requests(DELETE, kRoot + u"/messages/120"_s).isEmpty());
        // A QPointer turns null when the route is deleted, which happens after the answer has been
        // handled. Waiting for that makes the zero in the cancelled row mean "not sent" and not
        // "not sent yet".
        const QPointer<ModalRoute> asking = topRoute();
        inTop<QPushButton>(confirm ? u"appDialogConfirm"_s : u"appDialogCancel"_s)->click();
        QTRY_VERIFY(!asking);   // deleted once the answer has been acted on
        QCOMPARE(taken->sent(DELETE, kRoot + u"/messages/120"_s), confirm ? 1 : 0);
        QTRY_COMPARE(requests(DELETE, kRoot + u"/messages/120"_s).size(), confirm ? 1 : 0);
    }

    void deletedMessagesOpenNoMenu()
    {
        // The message is the user's own, so its being deleted is what keeps the menu away and not
        // its sender.
        store->messages[4] = {j(R"({"id": 1001, "sender_id": 7, "is_deleted": true, "body": ""})")};
        QVERIFY(open());
        QVERIFY(openConversation(4, 1));
        menuOf(1001);
        // Gives a menu one turn of the event loop to show, so that the check below is not merely
        // too early.
        QVERIFY(test::nextTurn());
        QVERIFY(!topRoute());
    }

    // A picture on the clipboard is uploaded as a file and leaves the typed text alone; text goes
    // into the composer and uploads nothing. Ctrl+V and Meta+V are both tried, as either has to
    // paste.
    void pastesPicturesAsFilesAndTextAtTheCaret()
    {
        QVERIFY(open());
        QVERIFY(openConversation(4, 1));
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QGuiApplication::clipboard()->setImage(picture);
        composer()->setText(u"keep"_s);
        QTest::keyClick(composer(), Qt::Key_V, Qt::ControlModifier);
        QTRY_COMPARE(requests(POST, kUpload).size(), 1);
        const auto part = requests(POST, kUpload).constFirst().part(u"files"_s);
        QVERIFY(part && part->fileName);
        // A picture on the clipboard has no file name, so the composer makes one up. Its digits
        // differ from run to run and only their number is checked.
        QVERIFY2(QRegularExpression(u"^screenshot-\\d{13}\\.png$"_s).match(*part->fileName).hasMatch(),
                 qPrintable(*part->fileName));
        QCOMPARE(part->contentType.value_or(QString()), u"image/png"_s);
        QTRY_VERIFY(shown(u"teamChatPendingFile"_s));
        QCOMPARE(composer()->text(), u"keep"_s);

        QGuiApplication::clipboard()->setText(u"XY"_s);
        // Two characters from index 1 of "keep" are replaced by "XY", giving "kXYp" with the caret
        // after the inserted text, at 1 + 2 = 3.
        composer()->setSelection(1, 2);   // "ee"
        QTest::keyClick(composer(), Qt::Key_V, Qt::MetaModifier);
        QCOMPARE(composer()->text(), u"kXYp"_s);
        QCOMPARE(composer()->cursorPosition(), 3);
        QCOMPARE(requests(POST, kUpload).size(), 1);
    }

    // Files go up one after another in the order chosen. With the second refused, the first keeps
    // its chip, the third is never sent, and the server sees two uploads.
    void aFailedUploadKeepsTheEarlierAndSkipsTheRest()
    {
        QVERIFY(open());
        QVERIFY(openConversation(4, 1));
        QTemporaryDir dir;
        QStringList paths;
        for (const char *name : {"one.txt", "two.txt", "three.txt"}) {
            paths << dir.filePath(QString::fromLatin1(name));
            QVERIFY(file_dialogs::writeAll(paths.constLast(), QByteArray(name)));
        }
        store->failUpload = 2;
        file_dialogs::setOpenFilesDialog([paths](QWidget *, const QString &, const QString &) { return paths; });
        shown<QToolButton>(u"teamChatAttach"_s)->click();
        QTRY_COMPARE(snack(), u"Too big"_s);
        // The button comes back when the whole run is over. Only then is the number of uploads
        // final, and a third one can be ruled out.
        QTRY_VERIFY(shown<QToolButton>(u"teamChatAttach"_s)->isEnabled());
        QCOMPARE(requests(POST, kUpload).size(), 2);
        // The chips are drawn anew on every change and show a turn later.
        const auto chipNames = [this] {
            QStringList names;
            for (QWidget *chip : shownAll(u"teamChatPendingFile"_s)) {
                const auto *name = chip->findChild<QLabel *>();
                names << (name ? name->text() : QString());
            }
            return names;
        };
        QTRY_COMPARE(chipNames(), QStringList{u"one.txt"_s});
    }

    // A name alone does not enable Create; at least one user has to be ticked. User 9 is ticked
    // before user 8, and user_ids keeps that order: [9,8].
    void createsGroupsOnlyWithATickedUser()
    {
        QVERIFY(open());
        shown<QPushButton>(u"teamChatNewGroup"_s)->click();
        QTRY_VERIFY(inTop(u"teamChatGroupCreate"_s));
        auto *create = inTop<QPushButton>(u"teamChatGroupCreate"_s);
        inTop<QLineEdit>(u"teamChatGroupName"_s)->setText(u" Buyers "_s);
        QVERIFY(!create->isEnabled());
        inTop<QCheckBox>(u"teamChatGroupUser_9"_s)->click();
        inTop<QCheckBox>(u"teamChatGroupUser_8"_s)->click();
        QVERIFY(create->isEnabled());
        create->click();
        QTRY_COMPARE(requests(POST, kConversations).size(), 1);
        QCOMPARE(dumped(*requests(POST, kConversations).constFirst().json),
                 uR"({"type":"group","name":"Buyers","user_ids":[9,8]})"_s);
        // 12 is the id that the store gives a conversation it creates, so this shows that the new
        // one has been selected.
        QTRY_COMPARE(screen->area()->selectedId(), 12);
    }

    // Tapping a person creates a conversation of type "dm" with that one user and no name, then
    // opens it.
    void startsDirectConversationsFromPeople()
    {
        QVERIFY(open());
        screen->findChild<SegmentedControl *>(u"teamChatTabs"_s)->button(u"1"_s)->click();
        QTRY_VERIFY(shown(u"teamChatPerson_9"_s));
        tap(shown(u"teamChatPerson_9"_s));
        QTRY_COMPARE(requests(POST, kConversations).size(), 1);
        QCOMPARE(dumped(*requests(POST, kConversations).constFirst().json), uR"({"type":"dm","user_ids":[9]})"_s);
        QTRY_VERIFY(shown(u"teamChatConversation_12"_s));   // back on the chats tab
        QCOMPARE(screen->area()->selectedId(), 12);
    }

    void showsOnePanelBelow920_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("two");
        QTest::newRow("919") << 919 << false;
        QTest::newRow("920") << 920 << true;
    }

    // Below 920 the list and the chat take turns: the list until a conversation is opened, then
    // the chat with a title and a back button. From 920 up both are on show and the narrow title
    // is not.
    void showsOnePanelBelow920()
    {
        QFETCH(int, width);
        QFETCH(bool, two);
        QVERIFY(open(width));
        QCOMPARE(screen->isTwoPanes(), two);
        QVERIFY(shown(u"teamChatSide"_s));
        QCOMPARE(bool(shown(u"teamChatCard"_s)), two);
        QVERIFY(openConversation(4, 1));
        QCOMPARE(bool(shown(u"teamChatSide"_s)), two);
        QCOMPARE(bool(shown(u"teamChatNarrowTitle"_s)), !two);
        if (two)
            return;
        QCOMPARE(shown<QLabel>(u"teamChatNarrowTitle"_s)->text(), u"Sales"_s);
        shown<QToolButton>(u"teamChatBack"_s)->click();
        QTRY_VERIFY(shown(u"teamChatSide"_s));
        // Going back also drops the selection; it does not merely cover the chat with the list.
        QVERIFY(!screen->area()->selected());
    }

    // Conversation 4 is one where the user is a plain member and may change only their own
    // settings. In conversation 5 the user is an admin and gets the add button, and a remove
    // button on every member's row but their own.
    void infoSheetSettingsAndMembers_data()
    {
        QTest::addColumn<qint64>("conversation");
        QTest::addColumn<bool>("canAdd");
        QTest::addColumn<QStringList>("removable");   // the rows with a remove button
        QTest::newRow("a plain member") << qint64(4) << false << QStringList();
        QTest::newRow("an admin, not on the own row") << qint64(5) << true << QStringList{u"9"_s};
    }

    void infoSheetSettingsAndMembers()
    {
        QFETCH(qint64, conversation);
        QFETCH(bool, canAdd);
        QFETCH(QStringList, removable);
        QVERIFY(open());
        QVERIFY(openConversation(conversation, conversation == 4 ? 1 : 0));
        shown<QToolButton>(u"teamChatInfo"_s)->click();
        QTRY_VERIFY(inTop(u"conversationInfoSheet"_s));
        QCOMPARE(bool(inTop(u"conversationInfoAdd"_s)), canAdd);
        QStringList rows;
        // The remove buttons all share one name, so the member is read from the row around each:
        // "conversationInfoMember_9" gives "9" after the underscore.
        for (QToolButton *remove : topRoute()->findChildren<QToolButton *>(u"conversationInfoRemove"_s))
            rows << remove->parentWidget()->objectName().section(u'_', 1);
        QCOMPARE(rows, removable);

        const QString path = kConversations + u'/' + QString::number(conversation);
        inTop<QCheckBox>(u"conversationInfoMute"_s)->click();
        QTRY_COMPARE(requests(PUT, path).size(), 1);
        QCOMPARE(dumped(*requests(PUT, path).constFirst().json), uR"({"is_muted":true})"_s);
        // A refused change puts the switch back.
        store->refused << PUT + u' ' + path;
        // Sent while the store refuses this path. The switch moves with the click and has to
        // return when the refusal comes in.
        inTop<QCheckBox>(u"conversationInfoPin"_s)->click();
        QTRY_COMPARE(requests(PUT, path).size(), 2);
        QTRY_VERIFY(!inTop<QCheckBox>(u"conversationInfoPin"_s)->isChecked());
        // Only the refused switch goes back. The mute that was accepted before it stays on.
        QVERIFY(inTop<QCheckBox>(u"conversationInfoMute"_s)->isChecked());
    }

    // Users 7 and 9 are members already, so the picker offers 8 and leaves those two out. Adding
    // happens on the tap; removing asks first.
    void managersAddAndRemoveAfterAsking()
    {
        QVERIFY(open());
        QVERIFY(openConversation(5, 0));
        shown<QToolButton>(u"teamChatInfo"_s)->click();
        QTRY_VERIFY(inTop(u"conversationInfoAdd"_s));
        inTop<QPushButton>(u"conversationInfoAdd"_s)->click();
        QTRY_VERIFY(inTop(u"teamChatPickUser_8"_s));
        QVERIFY(!inTop(u"teamChatPickUser_9"_s) && !inTop(u"teamChatPickUser_7"_s));   // members already
        tap(inTop(u"teamChatPickUser_8"_s));
        const QString members = kConversations + u"/5/members"_s;
        QTRY_COMPARE(requests(POST, members).size(), 1);
        QCOMPARE(dumped(*requests(POST, members).constFirst().json), uR"({"user_ids":[8]})"_s);
        // Looked for in the top route, so it also shows that the picker has closed and the sheet
        // is on top again with the new member in it.
        QTRY_VERIFY(inTop(u"conversationInfoMember_8"_s));

        inTop(u"conversationInfoMember_9"_s)->findChild<QToolButton *>(u"conversationInfoRemove"_s)->click();
        QTRY_VERIFY(inTop(u"appDialogConfirm"_s));
        // Nothing may be deleted while the question is still open.
        QVERIFY(requests(DELETE, members + u"/9"_s).isEmpty());
        inTop<QPushButton>(u"appDialogConfirm"_s)->click();
        QTRY_COMPARE(requests(DELETE, members + u"/9"_s).size(), 1);
        QTRY_VERIFY(!inTop(u"conversationInfoMember_9"_s));
    }

    void leavingAsksThenClearsTheSelection()
    {
        QVERIFY(open());
        QVERIFY(openConversation(4, 1));
        shown<QToolButton>(u"teamChatInfo"_s)->click();
        QTRY_VERIFY(inTop(u"conversationInfoLeave"_s));
        inTop<QPushButton>(u"conversationInfoLeave"_s)->click();
        QTRY_VERIFY(inTop(u"appDialogCancel"_s));
        inTop<QPushButton>(u"appDialogCancel"_s)->click();
        // The button can be found again only when the question has gone and the sheet is the top
        // route, so the check for no request comes after the answer.
        QTRY_VERIFY(inTop(u"conversationInfoLeave"_s));
        QVERIFY(requests(DELETE, kConversations + u"/4"_s).isEmpty());
        inTop<QPushButton>(u"conversationInfoLeave"_s)->click();
        QTRY_VERIFY(inTop(u"appDialogConfirm"_s));
        inTop<QPushButton>(u"appDialogConfirm"_s)->click();
        QTRY_COMPARE(requests(DELETE, kConversations + u"/4"_s).size(), 1);
        // Leaving closes the question and the sheet together, and then the screen goes back to
        // having no conversation chosen.
        QTRY_VERIFY(!topRoute());
        QVERIFY(!screen->area()->selected());
        QVERIFY(shown(u"teamChatNone"_s));
    }

    // Two things are followed here: a late reply must not replace the result of a newer search,
    // and the ticked contacts must outlast a change of filter, a cancel and a second opening.
    void sharePickerSearchesAndKeepsTheChoice()
    {
        QVERIFY(open());
        QVERIFY(openConversation(4, 1));
        const QString contacts = kRoot + u"/contacts"_s;
        store->contactsHeld = true;
        shown<QToolButton>(u"teamChatShare"_s)->click();
        QTRY_COMPARE(requests(GET, contacts).size(), 1);
        QCOMPARE(test::queryItemsOf(requests(GET, contacts).constFirst()), QStringList{u"limit=200"_s});
        // The first reply has to be held at the server before typing starts, so that the search is
        // certain to overtake it.
        QVERIFY(server->waitForHeld(1));
        // Typed while the first load runs: one search after the pause; its reply is the one shown.
        auto *picker = inTop<ShareContactsModal>(u"shareContactsModal"_s);
        QVERIFY(picker);
        QTest::keyClicks(inTop(u"shareContactsSearch"_s), u"Mh"_s);
        // The two keys fall within one pause, so nothing has been sent for them yet: the only
        // request is still the first load.
        QCOMPARE(taken->sent(GET, contacts), 1);
        QTRY_VERIFY(!picker->searchPending());
        // The first reply lands after the search was asked for: it is dropped.
        QVERIFY(server->release(GET, contacts));
        // Waits until the client has taken in the first reply. Only after that does the missing
        // row 31 show that the reply was dropped and not merely late.
        QVERIFY(taken->waitFor(GET, contacts, 1));
        QVERIFY(!inTop(u"shareContactsRow_31"_s));
        QTRY_COMPARE(requests(GET, contacts).size(), 2);
        QCOMPARE(test::queryItemsOf(requests(GET, contacts).at(1)), (QStringList{u"search=Mh"_s, u"limit=200"_s}));
        QVERIFY(taken->waitFor(GET, contacts, 2));
        QTRY_VERIFY(inTop(u"shareContactsRow_32"_s));
        QVERIFY(inTop(u"shareContactsRow_32"_s) && !inTop(u"shareContactsRow_31"_s));
        tap(inTop(u"shareContactsRow_32"_s));
        QCOMPARE(inTop<QLabel>(u"shareContactsCount"_s)->text(), u"1 "_s + i18n::tr("chat.selected"));
        // The third filter button narrows the list to leads. The search text stays in force, so
        // both go into the next request.
        auto *leads = inTop(u"shareContactsFilter"_s)->findChildren<QAbstractButton *>().at(2);
        leads->click();
        QTRY_COMPARE(requests(GET, contacts).size(), 3);
        QCOMPARE(test::queryItemsOf(requests(GET, contacts).at(2)),
                 (QStringList{u"contact_type=lead"_s, u"search=Mh"_s, u"limit=200"_s}));
        // Contact 32 was ticked before the filter changed, and it must still be handed over.
        inTop<QPushButton>(u"shareContactsAdd"_s)->click();
        QTRY_COMPARE(shownAll(u"teamChatPendingContact"_s).size(), 1);

        // Opened again: the waiting contact starts ticked; cancel keeps it, add with none empties.
        store->contactsHeld = false;
        shown<QToolButton>(u"teamChatShare"_s)->click();
        QTRY_VERIFY(inTop(u"shareContactsRow_32"_s));
        QVERIFY(inTop(u"shareContactsRow_32"_s)->property("chosen").toBool());
        inTop<QPushButton>(u"shareContactsCancel"_s)->click();
        QTRY_VERIFY(!topRoute());
        QCOMPARE(shownAll(u"teamChatPendingContact"_s).size(), 1);
        shown<QToolButton>(u"teamChatShare"_s)->click();
        QTRY_VERIFY(inTop(u"shareContactsRow_32"_s));
        // The row starts ticked, so this tap unticks it. Adding with nothing ticked replaces the
        // waiting contacts with an empty choice and does not leave them as they were.
        tap(inTop(u"shareContactsRow_32"_s));
        inTop<QPushButton>(u"shareContactsAdd"_s)->click();
        QTRY_VERIFY(!topRoute());
        QTRY_VERIFY(shownAll(u"teamChatPendingContact"_s).isEmpty());
    }
};

// The moc output is included after this because the class with Q_OBJECT is declared in a source
// file and not in a header.
KELO_TEST_MAIN(TestTeamChat)
#include "test_team_chat.moc"
