// The social inbox's messages side as it shows: the live state, the counters
// and the badge, the filters of the list, the two layouts, opening a
// conversation, the bubbles, sending, the contact strip, and the lists
// keeping their rows and scroll place through the reloads nobody asked for.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "social_inbox_fixtures.h"
#include "test_main.h"

#include "i18n/i18n.h"
#include "screens/social_inbox/social_inbox_screen.h"
#include "screens/social_inbox/social_inbox_views.h"
#include "services/realtime.h"
#include "ui/elided_label.h"
#include "widgets/keyed_rows.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>
#include <memory>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::social;

namespace {

// The translation is made at the call, so a text taken in a _data function is in the language
// current while the rows are built, before the test body changes anything.
QString text(const char *key) { return i18n::tr(QString::fromLatin1(key)); }

} // namespace

// Drives the whole messages screen against a fake server and checks both what the widgets show and
// which requests the server got. A test first sets its routes, then makes the screen, since making
// it starts the loads and the live stream. Widgets are found by object name and by dynamic
// properties, so renaming either breaks tests here without a compile error. QObject has to stay
// the first base, as moc requires.
class TestSocialInbox : public QObject, test::ScreenFixture
{
    Q_OBJECT

    SocialMessagesScreen *screen_ = nullptr;

    // Usable once screen_ is set, by open() or by the test itself; before that the pointer is
    // null.
    SocialInboxArea *area() const { return screen_->area(); }

    // Needs the inbox routes in place first. It returns with the two conversations and two
    // accounts loaded, both counters asked for once and the stream live, which is where the tests'
    // request counts start from. A failed check in here leaves this helper, not the test that
    // called it.
    void open(SocialInboxTimings timings = {})
    {
        screen_ = place(new SocialMessagesScreen(window.get(), timings));
        QTRY_COMPARE(area()->conversations().size(), 2);
        QTRY_COMPARE(area()->accounts().size(), 2);
        QTRY_COMPARE(count(kCommentStats), 1);
        QTRY_COMPARE(count(kStats), 1);
        QVERIFY(server->waitForStreams(1));
        // Waiting for the live state matters for the counts: until the stream is up the poll loads
        // the lists too, and a later "still 1" would depend on timing.
        QTRY_VERIFY(area()->isLive());
    }

    int count(const QString &path, const QString &method = GET) const { return int(requests(method, path).size()); }

    // Gives null while no such row is shown. A row that changes may get a new widget, so callers
    // ask again by id rather than keep the pointer over a reload.
    QWidget *row(const QString &id) const
    {
        for (QWidget *r : shownAll(u"socialConversation"_s)) {
            if (r->property("conversationId").toString() == id)
                return r;
        }
        return nullptr;
    }

    // Names come in the order shownAll() finds the rows, so comparing with a list checks the order
    // as well as the choice. It relies on every shown row holding a name label.
    QStringList rowNames() const
    {
        QStringList out;
        for (QWidget *r : shownAll(u"socialConversation"_s))
            out << r->findChild<ElidedLabel *>(u"socialConversationName"_s)->text();
        return out;
    }

    // The row is looked up a second time for the click, after the wait has seen it exist.
    void tapRow(const QString &id)
    {
        QTRY_VERIFY(row(id));
        QTest::mouseClick(row(id), Qt::LeftButton, {}, QPoint(20, 10));
    }

    // Returns the widget once it is shown. After a timeout the test is already marked failed and
    // the result is whatever shown() finds then, which may be null.
    template <typename W = QWidget>
    W *waitFor(const QString &name)
    {
        // QTRY_VERIFY expands to a plain return on failure, which would not compile in a function
        // returning a pointer. The lambda, called on the spot, gives that return somewhere to go.
        [&] { QTRY_VERIFY(shown<W>(name)); }();
        return shown<W>(name);
    }

    // The test must have set a reply for the messages of "fb-1" beforehand. The check for exactly
    // one request also means this can serve just for the first opening in a test.
    void openFirst()
    {
        tapRow(u"fb-1"_s);
        QTRY_COMPARE(count(kOpen + u"fb-1"_s), 1);
        QTRY_VERIFY(shown(u"socialChat"_s));
        // Settled: the messages are in and the badge is gone.
        QTRY_COMPARE(area()->conversation()->conversation()->unreadCount, 0);
    }

    // A label that is not shown reads as an empty string, so a QTRY_COMPARE can keep asking while
    // the page is still being built.
    QString labelText(const QString &name) const
    {
        auto *label = shown<QLabel>(name);
        return label ? label->text() : QString();
    }

    // There is one entry per bubble, with "-" for a bubble that has no mark, so an index here is
    // the same index in the list of bubbles.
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
    // Qt Test calls this before every test function and again before every data row, so no row
    // sees the requests or widgets of the one before. The window is wide enough for the two-pane
    // layout, which the tests that read list rows beside an open chat rest on.
    void init()
    {
        startClient();
        QVERIFY(signIn(u"staff"_s, kViewer));
        QVERIFY(showWindow(QSize(1300, 850)));
    }

    // The screen was made with the window as its parent, so it is not deleted here. The pointer is
    // cleared first so that nothing can reach the screen through it once the client is taken down.
    void cleanup()
    {
        screen_ = nullptr;
        endClient();
    }

    void startShowsTheLiveStateTheCountersAndTheBadge()
    {
        inboxRoutes(*server);
        open();
        QTRY_COMPARE(labelText(u"socialLiveText"_s), text("rt.live"));
        // The fixture's comment counters hold 4 comments of which 1 is new, so "1" shows that the
        // badge does not carry the total.
        QTRY_COMPARE(labelText(u"socialCommentsBadge"_s), u"1"_s);
        QVERIFY(shown(u"socialStats"_s));
        QCOMPARE(rowNames(), (QStringList{u"Ani Petrosyan"_s, u"Gor Sargsyan"_s}));
    }

    // Typing and choosing pick among the rows shown; nothing loads again.
    void searchAndPlatformChoiceFilterTheRows_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("all") << QString() << QString() << QStringList{u"Ani Petrosyan"_s, u"Gor Sargsyan"_s};
        // Spaces around the typed text and its case are ignored: "  GOR " finds Gor Sargsyan.
        QTest::newRow("typed") << u"  GOR "_s << QString() << QStringList{u"Gor Sargsyan"_s};
        QTest::newRow("platform") << QString() << u"telegram"_s << QStringList{u"Gor Sargsyan"_s};
        // Each filter alone would leave one row: "oak" finds Ani by her last message, "telegram"
        // leaves Gor. Together they leave none, so the filters are joined by "and".
        QTest::newRow("both, none pass") << u"oak"_s << u"telegram"_s << QStringList{};
    }
    void searchAndPlatformChoiceFilterTheRows()
    {
        QFETCH(QString, search);
        QFETCH(QString, platform);
        QFETCH(QStringList, names);
        inboxRoutes(*server);
        open();
        waitFor<QLineEdit>(u"socialSearch"_s)->setText(search);
        auto *choice = waitFor<QComboBox>(u"socialPlatform"_s);
        QCOMPARE(choice->count(), 12);
        // Entry 0 is the one that filters nothing, so a data row with no platform picks it. The
        // others are found by the platform kept as item data, not by the text shown.
        const int index = platform.isEmpty() ? 0 : choice->findData(platform);
        choice->setCurrentIndex(index);
        // QComboBox emits activated() when a user chooses, not when code sets the index, so the
        // test emits it by hand to stand in for the user.
        Q_EMIT choice->activated(index);
        QTRY_COMPARE(rowNames(), names);
        // The empty notice has to be there exactly when no row passes.
        QCOMPARE(bool(shown(u"teamChatListEmpty"_s)), names.isEmpty());
        // The one load is that of open(); filtering added none.
        QCOMPARE(count(kConversations), 1);
    }

    void accountChoiceReloadsWithItsId()
    {
        inboxRoutes(*server);
        open();
        auto *choice = waitFor<QComboBox>(u"socialAccount"_s);
        // The accounts start at entry 1, so entry 2 is the second account, "Bot" with id 3. The id
        // is kept as text in the item data.
        QCOMPARE(choice->itemText(2), u"Bot"_s);
        QCOMPARE(choice->itemData(2).toString(), u"3"_s);
        choice->setCurrentIndex(2);
        Q_EMIT choice->activated(2);
        QTRY_COMPARE(count(kConversations), 2);
        QCOMPARE(lastRequest(GET, kConversations)->queryValue(u"account_id"_s), u"3"_s);
        // The comments tab has not been visited, so the choice loads no comments, and the message
        // counters are not asked for again either.
        QCOMPARE(count(kComments), 0);
        QCOMPARE(count(kStats), 1);
        // The page built again keeps the choice.
        screen_->setTab(1);
        QTRY_COMPARE(waitFor<QComboBox>(u"socialAccount"_s)->currentData().toString(), u"3"_s);
    }

    // The two rows stand on either side of the limit: 899 is still narrow, 900 is already wide.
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
        inboxRoutes(*server);
        // openFirst() below needs a reply for this conversation; an empty list will do, as the
        // test looks at the layout and not at the bubbles.
        server->onJson(GET, kOpen + u"fb-1"_s, test::envelope(Json::array()));
        open();
        // The window is wider than the page: the page's own width decides.
        screen_->setFixedWidth(width);
        QTRY_COMPARE(screen_->isWide(), wide);
        QTRY_COMPARE(waitFor(u"socialFilters"_s)->property("stacked").toBool(), wide);
        // The prompt to select a conversation belongs to the wide layout, where the chat's pane is
        // there before anything is open.
        QCOMPARE(bool(shown(u"socialSelectConversation"_s)), wide);
        openFirst();
        // With a conversation open, the narrow layout gives the page to the chat: the tabs go and
        // a back button appears. The wide one keeps the tabs and has no back button.
        QCOMPARE(shown(u"socialChat"_s)->property("narrow").toBool(), !wide);
        QCOMPARE(bool(shown(u"socialTabs"_s)), wide);
        QCOMPARE(bool(shown(u"socialChatBack"_s)), !wide);
        // Back has to close the conversation in the area, not just switch the view, and closing
        // reads the list again: one load from open() and one from here make 2.
        if (!wide) {
            shown<QToolButton>(u"socialChatBack"_s)->click();
            QTRY_VERIFY(shown(u"socialTabs"_s));
            QVERIFY(!area()->conversation()->conversation());
            QTRY_COMPARE(count(kConversations), 2);
        }
    }

    void openingShowsTheChatAndTheBadgeGoesAfterTheLoad()
    {
        inboxRoutes(*server);
        // The held reply keeps the load unfinished until release(), so the state between the tap
        // and the arrival of the messages can be checked without a race.
        server->on(GET, kOpen + u"fb-1"_s, test::ScriptedReply::json(test::envelope(Json::array())).held());
        open();
        QTRY_VERIFY(row(u"fb-1"_s));
        QVERIFY(row(u"fb-1"_s)->findChild<QLabel *>(u"socialUnreadBadge"_s));
        tapRow(u"fb-1"_s);
        QVERIFY(server->waitForHeld(1));
        QTRY_VERIFY(shown(u"socialChat"_s));
        QCOMPARE(shown<ElidedLabel>(u"socialChatTitle"_s)->text(), u"Ani Petrosyan"_s);
        QCOMPARE(shown<QLabel>(u"socialChatSubtitle"_s)->text(), u"Facebook · Ararat Home"_s);
        // The selection shows as soon as the row is tapped, before the messages are in, and on the
        // tapped row alone.
        QCOMPARE(row(u"fb-1"_s)->property("selected").toBool(), true);
        QCOMPARE(row(u"a/b c"_s)->property("selected").toBool(), false);
        // While the messages load the badge stays.
        QVERIFY(row(u"fb-1"_s)->findChild<QLabel *>(u"socialUnreadBadge"_s));
        QVERIFY(server->release(GET, kOpen + u"fb-1"_s));
        // The row is asked for anew at every try, because losing the badge changes the row and may
        // replace its widget.
        QTRY_VERIFY(!row(u"fb-1"_s)->findChild<QLabel *>(u"socialUnreadBadge"_s));
        QCOMPARE(row(u"fb-1"_s)->property("selected").toBool(), true);
    }

    // One list of eleven messages covers the marks, the day labels, the attachments and the
    // missing fields. Bubbles are checked by index, which is the message id minus one, so a
    // message added in the middle shifts the checks after it.
    void bubblesShowMarksDaysAndContent()
    {
        inboxRoutes(*server);
        // Day labels, traced by id: 1 is the first dated message and gets one; 2 is on the same
        // day; 3 has no date; 4 is on the 14th again but follows an undated one, so it gets
        // another; 5 starts the 15th; 6 to 8 share it; 9 to 11 have no date and get none. That
        // makes three.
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
        // Inbound messages carry no mark, even message 1, whose status is "read". Message 7 is
        // outbound but its status "queued" is not a known one, so it has no mark either.
        QCOMPARE(statusMarks(), (QStringList{u"-"_s, u"pending"_s, u"sent"_s, u"delivered"_s, u"read"_s, u"failed"_s,
                                             u"-"_s, u"-"_s, u"-"_s, u"-"_s, u"-"_s}));
        // The first dated message, the next one after an undated one, and a new day.
        QCOMPARE(shownAll(u"socialDay"_s).size(), 2 + 1);
        const QList<QWidget *> bubbles = shownAll(u"socialBubble"_s);
        // The type "photo" with an address makes a picture. Message 9 has a null message_type, so
        // its kind comes from media_type, and its text is shown along with the attachment.
        QVERIFY(bubbles.at(7)->findChild<QWidget *>(u"socialPicture"_s));
        QCOMPARE(bubbles.at(8)->findChild<QWidget *>(u"socialAttachment"_s)->property("icon").toString(), u"videocam"_s);
        QCOMPARE(bubbles.at(8)->findChild<QLabel *>(u"socialBubbleText"_s)->text(), u"Look"_s);
        // An image type without an address gives no attachment; message 11, with neither text nor
        // media, shows a dash instead of an empty bubble.
        QVERIFY(!bubbles.at(9)->findChild<QWidget *>(u"socialAttachment"_s));
        QCOMPARE(bubbles.at(10)->findChild<QLabel *>(u"socialBubbleText"_s)->text(), u"—"_s);
        // Message 3 has no created_at, so its bubble has no time label at all. Its text came under
        // message_text, not content.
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
        // A status the table does not know gives no mark, which the test reads as an empty icon
        // name.
        QTest::newRow("other") << u"queued"_s << QString();
    }
    void statusMarkTable()
    {
        QFETCH(QString, status);
        QFETCH(QString, icon);
        const auto mark = social_inbox::statusMark(status);
        QCOMPARE(mark ? mark->icon : QString(), icon);
        // "delivered" and "read" share one icon, so the colour has to tell them apart: fully
        // opaque for read, partly transparent for delivered.
        if (status == u"read" || status == u"delivered")
            QCOMPARE(mark->color.alphaF() == 1.0, status == u"read");
    }

    void returnSendsTheTrimmedTextAndEmptiesTheComposer()
    {
        inboxRoutes(*server);
        server->onJson(GET, kOpen + u"fb-1"_s, test::envelope(Json::array()));
        // Holding the reply keeps the send running, so the pending bubble and the disabled button
        // can be seen.
        server->on(POST, kSend, test::ScriptedReply::json(test::envelope(Json::object())).held());
        open();
        openFirst();
        auto *composer = waitFor<QLineEdit>(u"socialComposer"_s);
        composer->setText(u"   "_s);
        QTest::keyClick(composer, Qt::Key_Return);
        // A send would have gone out in the key.
        QCOMPARE(taken->sent(POST, kSend), 0);
        // Set after the first load took the empty list, so this reply goes to the reload that
        // follows the send.
        server->onJson(GET, kOpen + u"fb-1"_s,
                       test::envelope(test::j(R"([{"id": 40, "direction": "outbound", "content": "On its way", "status": "sent"}])")));
        composer->setText(u"  On its way  "_s);
        QTest::keyClick(composer, Qt::Key_Return);
        // Compared without waiting: the composer is emptied while the key is handled, long before
        // the server answers.
        QCOMPARE(composer->text(), QString());
        QTRY_COMPARE(statusMarks(), QStringList{u"pending"_s});
        QVERIFY(!shown<QPushButton>(u"socialSend"_s)->isEnabled());
        QVERIFY(server->waitForHeld(1));
        QCOMPARE(lastBody(POST, kSend)["content"], Json("On its way"));
        QVERIFY(server->release(POST, kSend));
        QVERIFY(taken->waitFor(GET, kOpen + u"fb-1"_s, 2));   // the reload, not the message shown as sent
        // "sent" can come only from the server's message in the reload; the bubble put up by the
        // send itself was "pending".
        QTRY_COMPARE(statusMarks(), QStringList{u"sent"_s});
        QTRY_VERIFY(shown<QPushButton>(u"socialSend"_s)->isEnabled());
        QCOMPARE(composer->text(), QString());
    }

    void refusedSendKeepsOneFailedBubbleAndTheText_data()
    {
        QTest::addColumn<QString>("typedMeanwhile");
        QTest::addColumn<QString>("composerAfter");
        // The refused text goes back into the composer only when that is empty, so what the user
        // typed in the meantime is not overwritten.
        QTest::newRow("nothing typed: text back") << QString() << u"Price?"_s;
        QTest::newRow("typed meanwhile: kept") << u"next"_s << u"next"_s;
    }
    void refusedSendKeepsOneFailedBubbleAndTheText()
    {
        QFETCH(QString, typedMeanwhile);
        QFETCH(QString, composerAfter);
        inboxRoutes(*server);
        server->onJson(GET, kOpen + u"fb-1"_s, test::envelope(Json::array()));
        server->on(POST, kSend, test::ScriptedReply::json(test::j(R"({"success": false, "error": "Window closed"})"), 422).held());
        open();
        openFirst();
        auto *composer = waitFor<QLineEdit>(u"socialComposer"_s);
        composer->setText(u"Price?"_s);
        QTest::keyClick(composer, Qt::Key_Return);
        QTRY_COMPARE(statusMarks(), QStringList{u"pending"_s});
        QCOMPARE(composer->text(), QString());
        // Typed while the reply is still held, so it is in the composer before the refusal
        // arrives. In the first row this sets an empty text and changes nothing.
        composer->setText(typedMeanwhile);
        QVERIFY(server->waitForHeld(1));
        QVERIFY(server->release(POST, kSend));
        QTRY_COMPARE(statusMarks(), QStringList{u"failed"_s});
        QTRY_COMPARE(snack(), u"Window closed"_s);
        QCOMPARE(composer->text(), composerAfter);
        // A refused send does not load the messages again; the count is still that of the opening.
        QCOMPARE(count(kOpen + u"fb-1"_s), 1);
    }

    void contactStripShowsTheLink_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("pill");
        QTest::addColumn<int>("details");
        QTest::addColumn<QString>("lang");
        QTest::newRow("not linked") << u"fb-1"_s << QString() << 0 << u"en"_s;
        QTest::newRow("not linked, in Armenian") << u"fb-1"_s << QString() << 0 << u"hy"_s;
        // The id holds a slash and a space, so this row also goes through the encoding of the id
        // in the request's path. Its conversation has one contact detail to show.
        QTest::newRow("linked") << u"a/b c"_s << text("social.linkedContact") + u": Gor Sargsyan"_s << 1 << u"en"_s;
    }
    void contactStripShowsTheLink()
    {
        QFETCH(QString, id);
        QFETCH(QString, pill);
        QFETCH(int, details);
        QFETCH(QString, lang);
        L10n languages;
        // The language is shared by the whole program, and a failed check returns early, so a
        // guard puts it back on every way out. It is declared after the L10n object and therefore
        // runs before that object is destroyed. The old language is read here, before the next
        // line changes it.
        const auto back = qScopeGuard([&languages, before = L10n::currentLang()] { languages.setLanguage(before); });
        languages.setLanguage(lang);
        inboxRoutes(*server);
        server->onJson(GET, kOpen + id, test::envelope(Json::array()));
        open();
        tapRow(id);
        QTRY_VERIFY(shown(u"socialContactStrip"_s));
        // The strip has two states that exclude each other: hint and link button without a
        // contact, pill and unlink button with one. An empty expected pill stands for the first.
        QCOMPARE(bool(shown(u"socialLinkHint"_s)), pill.isEmpty());
        QCOMPARE(bool(shown(u"socialLinkContact"_s)), pill.isEmpty());
        QCOMPARE(bool(shown(u"socialUnlinkContact"_s)), !pill.isEmpty());
        // The hint tells the state; the button beside it, not the hint, offers the link.
        if (pill.isEmpty())
            QVERIFY(shown<QLabel>(u"socialLinkHint"_s)->text() != shown<QPushButton>(u"socialLinkContact"_s)->text());
        if (!pill.isEmpty())
            QCOMPARE(shown(u"socialLinkedPill"_s)->accessibleName(), pill);
        QCOMPARE(shownAll(u"socialContactDetail"_s).size(), details);
        QWidget *tapped = nullptr;
        QTRY_VERIFY((tapped = row(id)));
        // The list tells the same state as the strip: the row is marked when a contact is linked.
        QCOMPARE(bool(tapped->findChild<QWidget *>(u"socialLinkedMark"_s)), !pill.isEmpty());
    }

    // What nobody asked for (a live event, the poll while the stream is down,
    // the counters) never scrolls a list: it keeps its scroll place, and the
    // rows that did not change keep their widgets.
    void reloadsKeepTheRowsAndTheScrollPlace_data()
    {
        QTest::addColumn<QString>("list");      // the rows' column
        QTest::addColumn<QString>("trigger");   // "live", "offline" or "counters"
        QTest::newRow("conversations, live event") << u"socialConversations"_s << u"live"_s;
        QTest::newRow("conversations, poll while offline") << u"socialConversations"_s << u"offline"_s;
        QTest::newRow("conversations, counters") << u"socialConversations"_s << u"counters"_s;
        QTest::newRow("messages, live event") << u"socialMessages"_s << u"live"_s;
        QTest::newRow("messages, poll while offline") << u"socialMessages"_s << u"offline"_s;
        QTest::newRow("comments, live event") << u"socialComments"_s << u"live"_s;
        QTest::newRow("comments, counters") << u"socialComments"_s << u"counters"_s;
    }
    // Takes a picture of the list's widgets and scroll place, pulls one trigger, and compares.
    // open() is not used because it waits for the fixture's two conversations, while this needs
    // lists long enough to scroll.
    void reloadsKeepTheRowsAndTheScrollPlace()
    {
        QFETCH(QString, list);
        QFETCH(QString, trigger);
        constexpr int kRows = 40;
        constexpr int kChanged = 5;
        // The list watched comes again with one row changed.
        const bool conversations = list == u"socialConversations", messages = list == u"socialMessages";
        // The route whose reply changes once the trigger is pulled; the other two go on giving the
        // same rows.
        const QString path = conversations ? kConversations : messages ? kOpen + u"c1"_s : kComments;
        // The watched list comes with one row changed once the trigger is pulled, not on its
        // second load: until the stream is live, polls load it too (often, on a busy machine).
        const auto pulled = std::make_shared<bool>(false);
        // The flag is shared by value with the handlers the server keeps, so it stays valid for
        // them even if a failed check ends the test early.
        for (const QString &route : QStringList{kConversations, kOpen + u"c1"_s, kComments}) {
            server->respond(GET, route, [pulled, route, path](const test::RecordedRequest &) {
                // 0 stands for no changed row. After the pull only the watched route passes 5, so
                // any other widget that changes was rebuilt for nothing.
                const int changed = *pulled && route == path ? kChanged : 0;
                const Json rows = route == kConversations ? conversationRows(kRows, changed)
                                  : route == kComments    ? commentRows(kRows, changed)
                                                          : messageRows(kRows, changed);
                return test::ScriptedReply::json(test::envelope(rows));
            });
        }
        server->onJson(GET, kStats, test::envelope(test::j(R"({"total_messages": 9})")));
        server->onJson(GET, kAccounts, test::envelope(test::j(kAccountRows)));
        server->onJson(GET, kCommentStats, test::envelope(test::j(R"({"total_comments": 40})")));
        server->onStream(GET, kStream);
        // The periods are short so that a poll or a live reload comes soon after its trigger.
        const SocialInboxTimings timings{.poll = std::chrono::milliseconds(100), .live = std::chrono::milliseconds(50)};
        screen_ = place(new SocialMessagesScreen(window.get(), timings));
        QVERIFY(server->waitForStreams(1));
        QTRY_VERIFY(area()->isLive());
        QTRY_COMPARE(area()->conversations().size(), kRows);
        if (messages) {
            screen_->openConversation(area()->conversations().first());
        } else if (list == u"socialComments") {
            screen_->setTab(1);
        }
        KeyedColumn *rows = nullptr;
        QTRY_VERIFY((rows = shown<KeyedColumn>(list)));
        QTRY_COMPARE(rows->keys().size(), kRows);
        // Without something to scroll, the place would be 0 before and after, and the comparison
        // would prove nothing.
        QTRY_VERIFY(rows->verticalScrollBar()->maximum() > 0);
        // The first loads must have landed before the widgets are noted, or one of them could
        // still change the rows afterwards.
        QVERIFY(taken->waitForIdle());
        QScrollBar *bar = rows->verticalScrollBar();
        // The middle is neither end, so a jump to the top and a jump to the bottom both show.
        const int place = bar->maximum() / 2;
        bar->setValue(place);
        // A QPointer turns null when its widget is deleted, so a new widget that happens to get
        // the same address is not taken for the old one.
        QHash<QString, QPointer<QWidget>> before;
        for (const QString &key : rows->keys())
            before.insert(key, rows->rowWidget(key));
        QPointer<QWidget> page = shown(u"socialMessagesTab"_s) ? shown(u"socialMessagesTab"_s) : shown(u"socialCommentsTab"_s);
        QVERIFY(page);

        *pulled = true;
        const int loads = taken->count(GET, path);
        if (trigger == u"live") {
            server->streams().first()->sendEvent(u"new_message"_s, "{}");
            QVERIFY(taken->waitFor(GET, path, loads + 1));
        } else if (trigger == u"offline") {
            // With an hour before the next try the stream stays down, and the polls go on for the
            // rest of the test.
            area()->stream()->setRetryWait([](std::chrono::seconds) { return std::chrono::hours(1); });
            server->dropConnections();
            QTRY_COMPARE(labelText(u"socialLiveText"_s), text("rt.offline"));
            // A poll asked before the pull brings the old rows: the changed
            // row comes with a later one.
            const QString changedKey = (conversations ? u"c%1"_s : u"%1"_s).arg(kChanged);
            // Waiting for the widget to differ from the noted one waits for the reply with the
            // changed row, however many polls came before it.
            QTRY_VERIFY(rows->rowWidget(changedKey) != before.value(changedKey));
        } else {
            // The counters of the watched list's side are loaded directly, without its rows.
            const QString counters = list == u"socialComments" ? kCommentStats : kStats;
            const int counted = taken->count(GET, counters);
            if (list == u"socialComments")
                area()->comments()->loadStats();
            else
                area()->loadStats();
            QVERIFY(taken->waitFor(GET, counters, counted + 1));
        }
        // Offline, the polls go on every period: there is no idle to wait for,
        // and each brings the changed rows again.
        if (trigger != u"offline")
            QVERIFY(taken->waitForIdle());
        // Lets what is still queued in the event loop reach the views before they are compared.
        test::drainEvents();

        QCOMPARE(shown<KeyedColumn>(list), rows);
        QVERIFY2(page && page->isVisible(), "the page was built again");
        QCOMPARE(bar->value(), place);
        // The counters bring no rows, so after that trigger not even row 5 may have a new widget.
        const bool reloaded = trigger != u"counters";
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            const bool changed = reloaded && it.key() == (conversations ? u"c%1"_s : u"%1"_s).arg(kChanged);
            QVERIFY2(rows->rowWidget(it.key()), qPrintable(it.key()));
            // True when exactly one holds: the row was changed, or its widget is the one noted. So
            // for conversations "c5" must have a new widget after a reload, and "c4" must have
            // kept its own.
            QVERIFY2(changed != (rows->rowWidget(it.key()) == it.value()), qPrintable(u"row "_s + it.key()));
        }
    }
};

// The class with Q_OBJECT is declared in this source file, so the moc output has to be included
// after it.
KELO_TEST_MAIN(TestSocialInbox)
#include "test_social_inbox.moc"
