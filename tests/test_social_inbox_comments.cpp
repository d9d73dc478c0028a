// The social inbox's comments tab and contact linking as they show: what the
// filters send, the card per status, replies (one at a time, kept on
// failure), marking as read, the sync's questions and its result, the contact
// search sheet and linking or unlinking a conversation or a comment.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "social_inbox_fixtures.h"
#include "test_main.h"

#include "i18n/i18n.h"
#include "screens/social_inbox/contact_search_sheet.h"
#include "screens/social_inbox/social_inbox_screen.h"
#include "ui/growing_text_edit.h"
#include "widgets/pill.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace test::verbs;

using namespace test::social;

namespace {

// The pause of the contact search, as the tests set it.
constexpr std::chrono::milliseconds kContactPause{300};

QString text(const char *key) { return i18n::tr(QString::fromLatin1(key)); }

} // namespace

// Every case follows one order: init() signs in and shows an empty window, the case sets its
// server routes, then open() builds the screen. Routes come first because the screen starts
// loading once it is placed. The screen's state is read through area(), its widgets through
// shown(), card() and inCard(), and dialogs and sheets through route(). A check of taken->sent()
// right after a click catches a request that would go in that click, before the server has counted
// it.
class TestSocialInboxComments : public QObject, test::ScreenFixture
{
    Q_OBJECT

    SocialMessagesScreen *screen_ = nullptr;

    // Goes through screen_, so it can be used only after open().
    SocialInboxArea *area() const { return screen_->area(); }

    // The usual two conversations and four comments; a case passes its own accounts when the
    // target of the sync matters. Opening fb-1 is answered with an empty array, which is enough
    // for the cases about linking.
    void routes(const QByteArray &accounts = kAccountRows)
    {
        inboxRoutes(*server, test::j(kConversationRows), accounts);
        server->onJson(GET, kOpen + u"fb-1"_s, test::envelope(Json::array()));
    }

    // Returns once the first loads are in, so a case can count requests from a known start: two
    // conversations, some accounts and, on the comments tab, four comments. Pass false to stay on
    // the conversations tab, where the comments are not waited for.
    void open(bool commentsTab = true)
    {
        // An hour between polls keeps the timed reload out of the exact request counts below.
        screen_ = place(new SocialMessagesScreen(window.get(), {.poll = std::chrono::hours(1),
                                                                .live = std::chrono::milliseconds(500),
                                                                .contactSearch = kContactPause}));
        QTRY_COMPARE(area()->conversations().size(), 2);
        QTRY_VERIFY(!area()->accounts().isEmpty());
        if (commentsTab) {
            screen_->setTab(1);
            QTRY_COMPARE(area()->comments()->comments().size(), 4);
        }
    }

    // The path comes first here, unlike in requests(), so that GET can be the default.
    int count(const QString &path, const QString &method = GET) const { return int(requests(method, path).size()); }

    // Finds a card by its commentId property among the cards on screen, or gives null. The cases
    // ask again after a reload instead of keeping the pointer.
    QWidget *card(qint64 id) const
    {
        for (QWidget *c : shownAll(u"socialComment"_s)) {
            if (c->property("commentId").toLongLong() == id)
                return c;
        }
        return nullptr;
    }

    // Null when the card or the child is missing, so its result also serves as a yes or no for
    // what a card shows. It does not tell the two apart: a check that something is absent needs
    // the card itself found first.
    template <typename W = QWidget>
    W *inCard(qint64 id, const QString &name) const
    {
        QWidget *c = card(id);
        return c ? c->findChild<W *>(name) : nullptr;
    }

    // Null for a card without a composer, such as the replied comment 2.
    GrowingTextEdit *replyBox(qint64 id) const { return inCard<GrowingTextEdit>(id, u"socialReplyBox"_s); }

    // Picks the entry whose data is the value, or the first entry for an empty value. A value that
    // is not in the box gives index -1 and fails the case.
    void choose(const QString &name, const QString &value)
    {
        QTRY_VERIFY(shown<QComboBox>(name));
        auto *box = shown<QComboBox>(name);
        const int index = value.isEmpty() ? 0 : box->findData(value);
        QVERIFY(index >= 0);
        box->setCurrentIndex(index);
        // Setting the index from code does not emit activated(), which Qt keeps for a choice by
        // the user, so it is sent by hand.
        Q_EMIT box->activated(index);
    }

    // The dialog over the window: its message, then it is closed with that button.
    QString answerDialog(const QString &button)
    {
        // QTRY_VERIFY leaves its function with a bare return, which a function returning QString
        // cannot have; the lambda takes that return, and the check after it ends the call when no
        // dialog came.
        [&] { QTRY_VERIFY(route() && route()->findChild<QPushButton *>(button)); }();
        if (!route())
            return QString();
        // Read before the click, since the label goes away with its dialog.
        const QString message = route()->findChild<QLabel *>(u"appDialogMessage"_s)->text();
        route()->findChild<QPushButton *>(button)->click();
        // Waits for the dialog to go, so that the next route() lookup cannot find the old one.
        [&] { QTRY_VERIFY(!route()); }();
        return message;
    }

    // Waits for the first result row, then clicks the one whose accessible name matches. A missing
    // name fails the case with that name in the message.
    void pickContact(const QString &name)
    {
        [&] { QTRY_VERIFY(inRoute(u"socialContactResult"_s)); }();
        for (QWidget *row : route()->findChildren<QWidget *>(u"socialContactResult"_s)) {
            if (row->accessibleName() == name) {
                QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(20, 10));
                // Stop here: the click may close the sheet, and the remaining rows would go with
                // it.
                return;
            }
        }
        QFAIL(qPrintable(u"no contact "_s + name));
    }

private Q_SLOTS:
    // Runs before each case and each data row, so no request count carries over from one to the
    // next.
    void init()
    {
        startClient();
        QVERIFY(signIn(u"staff"_s, {u"social_messages.view"_s}));
        QVERIFY(showWindow(QSize(1300, 850)));
    }

    void cleanup()
    {
        // The screen was created with the window as its parent; this pointer owns nothing and is
        // only cleared.
        screen_ = nullptr;
        endClient();
    }

    // What the comments' search, status and account send (the search only on Return).
    void commentFiltersSendWhatIsChosen()
    {
        routes();
        open();
        // The one load made by opening the tab; the counts of 2, 3 and 4 below each stand for one
        // filter change.
        QCOMPARE(count(kComments), 1);
        auto *search = shown<QLineEdit>(u"socialCommentSearch"_s);
        // The spaces around the word are typed on purpose: the query must arrive as "oak".
        QTest::keyClicks(search, u" oak "_s);
        QCOMPARE(taken->sent(GET, kComments), 1);   // typing alone loads nothing
        QCOMPARE(count(kComments), 1);
        QTest::keyClick(search, Qt::Key_Return);
        QTRY_COMPARE(count(kComments), 2);
        QCOMPARE(lastRequest(GET, kComments)->queryValue(u"search"_s), u"oak"_s);
        choose(u"socialCommentStatus"_s, u"new"_s);
        QTRY_COMPARE(count(kComments), 3);
        QCOMPARE(lastRequest(GET, kComments)->queryValue(u"status"_s), u"new"_s);
        // Filters add up: the status change still sends the search entered before it.
        QCOMPARE(lastRequest(GET, kComments)->queryValue(u"search"_s), u"oak"_s);
        // Counted just before the account is chosen, so that only this choice's reload of the
        // counters is measured. The conversations stay at their single load throughout.
        const int stats = count(kCommentStats);
        choose(u"socialAccount"_s, u"3"_s);
        QTRY_COMPARE(count(kComments), 4);
        QCOMPARE(lastRequest(GET, kComments)->queryValue(u"account_id"_s), u"3"_s);
        QTRY_COMPARE(count(kCommentStats), stats + 1);
        QCOMPARE(count(kConversations), 1);
    }

    // Comments 1 to 4 of the fixture, one per status. Marking as read is offered unless the
    // comment is read, and the composer unless it is replied. New and read share one stripe
    // colour, so only the label and the button tell them apart.
    void cardsFollowTheirStatus_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("stripe");
        QTest::addColumn<bool>("newLabel");
        QTest::addColumn<bool>("markRead");
        QTest::addColumn<bool>("composer");
        QTest::addColumn<QString>("initial");
        QTest::newRow("no status: new") << qint64(1) << u"#f59e0b"_s << true << true << true << u"A"_s;
        QTest::newRow("replied") << qint64(2) << u"#22c55e"_s << false << true << false << u"?"_s;
        QTest::newRow("read") << qint64(3) << u"#f59e0b"_s << false << false << true << u"—"_s;
        QTest::newRow("hidden") << qint64(4) << T::muted.name() << false << true << true << u"S"_s;
    }

    void cardsFollowTheirStatus()
    {
        QFETCH(qint64, id);
        QFETCH(QString, stripe);
        QFETCH(bool, newLabel);
        QFETCH(bool, markRead);
        QFETCH(bool, composer);
        QFETCH(QString, initial);
        routes();
        open();
        QTRY_VERIFY(card(id));
        QCOMPARE(inCard(id, u"socialCommentStripe"_s)->property("color").toString(), stripe);
        // The lookup gives null for a missing widget, so the cast to bool compares presence with
        // the expected flag.
        QCOMPARE(bool(inCard(id, u"socialCommentNew"_s)), newLabel);
        QCOMPARE(bool(inCard(id, u"socialCommentMarkRead"_s)), markRead);
        QCOMPARE(bool(replyBox(id)), composer);
        // A card has either the composer or our reply, never both and never neither.
        QCOMPARE(bool(inCard(id, u"socialOurReply"_s)), !composer);
        QCOMPARE(inCard<QLabel>(id, u"socialCommentInitial"_s)->text(), initial);
    }

    void cardTextsAndTimes()
    {
        routes();
        open();
        QTRY_VERIFY(card(3));
        QCOMPARE(inCard<QLabel>(3, u"socialCommentAuthor"_s)->text(), u"—"_s);
        QCOMPARE(inCard<QLabel>(3, u"socialCommentContactText"_s)->text(), u"Gor"_s);
        QVERIFY(inCard(3, u"socialCommentTime"_s));
        // Without a time there is no label at all, not an empty one. The next check reads another
        // label of card 4, which shows that the card itself is there.
        QVERIFY(!inCard(4, u"socialCommentTime"_s));
        QCOMPARE(inCard<QLabel>(4, u"socialCommentPost"_s)->text(), text("social.comments.post") + u": —"_s);
        QCOMPARE(inCard<QLabel>(1, u"socialCommentPost"_s)->text(), text("social.comments.post") + u": p1"_s);
    }

    // Two composers are in play: comment 1 gets a held failure and comment 4 a success. Holding
    // the first answer keeps a reply under way for as long as the case needs to try the second
    // send.
    void replySendsOneAtATimeAndKeepsTextOnFailure()
    {
        routes();
        server->on(POST, u"/api/v1/social-accounts/comments/1/reply"_s,
                   test::ScriptedReply::json(test::j(R"({"success": false, "error": "Token expired"})"), 400).held());
        server->onJson(POST, u"/api/v1/social-accounts/comments/4/reply"_s, test::envelope(Json::object()));
        open();
        QTRY_VERIFY(replyBox(1));
        // Only spaces count as an empty reply: the click must post nothing.
        replyBox(1)->setPlainText(u"   "_s);
        inCard<QPushButton>(1, u"socialReplySend"_s)->click();
        QCOMPARE(taken->sent(POST, u"/api/v1/social-accounts/comments/1/reply"_s), 0);   // it would go in the click
        QCOMPARE(count(u"/api/v1/social-accounts/comments/1/reply"_s, POST), 0);
        replyBox(1)->setPlainText(u"  From 120 000 AMD  "_s);
        replyBox(4)->setPlainText(u"No"_s);
        inCard<QPushButton>(1, u"socialReplySend"_s)->click();
        QTRY_COMPARE(count(u"/api/v1/social-accounts/comments/1/reply"_s, POST), 1);
        // The message goes out trimmed, while the box keeps its outer spaces, as checked after the
        // failure.
        QCOMPARE(lastBody(POST, u"/api/v1/social-accounts/comments/1/reply"_s)["message"], Json("From 120 000 AMD"));
        QTRY_VERIFY(!inCard<QPushButton>(1, u"socialReplySend"_s)->isEnabled());
        // While the first reply is out, the second send does nothing.
        inCard<QPushButton>(4, u"socialReplySend"_s)->click();
        QCOMPARE(taken->sent(POST, u"/api/v1/social-accounts/comments/4/reply"_s), 0);
        // Lets the held 400 through; the server's own error text is then what the dialog shows.
        QVERIFY(server->release(POST, u"/api/v1/social-accounts/comments/1/reply"_s));
        QCOMPARE(answerDialog(u"appDialogConfirm"_s), u"Token expired"_s);
        // Asked again after the first reply has ended: the refused click was dropped, not queued
        // for later.
        QCOMPARE(count(u"/api/v1/social-accounts/comments/4/reply"_s, POST), 0);
        // The text is kept exactly as typed, not in the trimmed form that was sent.
        QCOMPARE(replyBox(1)->toPlainText(), u"  From 120 000 AMD  "_s);
        // A box keeps its text across reloads, and a reply that went through empties it.
        const int loads = count(kComments);
        // Taken before the send and from the same counter that waitFor() uses below, so the wait
        // is for the reload that this reply causes.
        const int statLoads = taken->count(GET, kCommentStats);
        // The other cards' buttons may come back a moment after the dialog closes; a click on a
        // disabled button would do nothing.
        QTRY_VERIFY(inCard<QPushButton>(4, u"socialReplySend"_s)->isEnabled());
        inCard<QPushButton>(4, u"socialReplySend"_s)->click();
        QTRY_COMPARE(count(kComments), loads + 1);
        QTRY_COMPARE(replyBox(4)->toPlainText(), QString());
        // The reload after the successful reply must not touch the failed text in the other card's
        // box.
        QCOMPARE(replyBox(1)->toPlainText(), u"  From 120 000 AMD  "_s);
        // The reply ends with the counters' reload: in before the screen goes.
        QVERIFY(taken->waitFor(GET, kCommentStats, statLoads + 1));
    }

    void emojiGoesToTheCaretOfItsBox()
    {
        routes();
        open();
        QTRY_VERIFY(replyBox(1));
        replyBox(1)->setPlainText(u"ok"_s);
        auto *button = inCard<QToolButton>(1, u"socialReplyEmoji"_s);
        // The tiles are reached through the button's menu without opening it.
        auto *tile = button->menu()->findChildren<QToolButton *>(u"emojiTile"_s).at(10);   // ✅, one unit
        tile->click();
        QCOMPARE(replyBox(1)->toPlainText(), u"ok\u2705"_s);
        // Two units for "ok" and one for the emoji put the caret at 3, right behind the insertion,
        // so typing goes on from there.
        QCOMPARE(replyBox(1)->textCursor().position(), 3);
    }

    // The answer to the status post is an empty object and the fixture's comment 1 has no status,
    // so neither that answer nor a reload of the list could make the card read as it must here.
    void markReadChangesTheCardInPlace()
    {
        routes();
        server->onJson(POST, u"/api/v1/social-accounts/comments/1/status"_s, test::envelope(Json::object()));
        open();
        QTRY_VERIFY(inCard(1, u"socialCommentMarkRead"_s));
        inCard<QPushButton>(1, u"socialCommentMarkRead"_s)->click();
        // The card is checked as well, because inCard() is also null when the whole card is gone.
        QTRY_VERIFY(card(1) && !inCard(1, u"socialCommentMarkRead"_s));
        QVERIFY(!inCard(1, u"socialCommentNew"_s));
        // Unchanged, since new and read comments have the same stripe colour.
        QCOMPARE(inCard(1, u"socialCommentStripe"_s)->property("color").toString(), u"#f59e0b"_s);
        QCOMPARE(card(1)->property("status").toString(), u"read"_s);
    }

    void syncPostsAndReportsTheResult_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("posts");
        QTest::newRow("counts") << QByteArray(R"({"success": true, "data": {"posts_scanned": 7, "comments_created": 3, "comments_updated": 1, "replies_matched": 2}})") << u"7"_s;
        // A success without data is still a result: its counts read as zero and the dialog appears
        // all the same.
        QTest::newRow("no data: zeros") << QByteArray(R"({"success": true})") << u"0"_s;
    }

    // No account is chosen in the filter, yet the sync goes to account 1 of the fixture. The
    // answer is held so that the button can be seen disabled while the sync runs.
    void syncPostsAndReportsTheResult()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, posts);
        routes();
        server->on(POST, u"/api/v1/social-accounts/1/facebook/sync-comments"_s, test::ScriptedReply::json(test::j(reply)).held());
        open();
        QTRY_VERIFY(shown(u"socialSync"_s));
        shown<QPushButton>(u"socialSync"_s)->click();
        // Once the server holds the request, the sync is surely under way and cannot end before
        // release().
        QVERIFY(server->waitForHeld(1));
        QVERIFY(!shown<QPushButton>(u"socialSync"_s)->isEnabled());
        QVERIFY(server->release(POST, u"/api/v1/social-accounts/1/facebook/sync-comments"_s));
        const QString message = answerDialog(u"appDialogConfirm"_s);
        QVERIFY2(message.contains(posts), qPrintable(message));
        // Usable again after the result was confirmed, so another sync can be started.
        QVERIFY(shown<QPushButton>(u"socialSync"_s)->isEnabled());
    }

    // With a Telegram account as the only one, the sync has no target: the click leads to the
    // request to pick an account and posts nothing.
    void syncWithoutTargetOnlyAsks()
    {
        routes(R"([{"id": 3, "platform": "telegram"}])");
        open();
        QTRY_VERIFY(shown(u"socialSync"_s));
        shown<QPushButton>(u"socialSync"_s)->click();
        QCOMPARE(answerDialog(u"appDialogConfirm"_s), text("social.comments.pickAccount"));
        QCOMPARE(taken->sent(POST, u"/api/v1/social-accounts/3/facebook/sync-comments"_s), 0);
        QVERIFY(lastRequest(POST, u"/api/v1/social-accounts/3/facebook/sync-comments"_s) == std::nullopt);
    }

    void contactSearchStartsAtOnceAndWaitsForPauses()
    {
        routes();
        open(false);
        screen_->openConversation(area()->conversations().first());
        QTRY_VERIFY(shown(u"socialLinkContact"_s));
        shown<QPushButton>(u"socialLinkContact"_s)->click();
        QTRY_COMPARE(count(kSearch), 1);
        // The sheet opens with the conversation's name already searched for, without waiting for
        // the pause.
        QCOMPARE(lastRequest(GET, kSearch)->queryValue(u"q"_s), u"Ani Petrosyan"_s);
        auto *box = inRoute<QLineEdit>(u"socialContactSearch"_s);
        box->clear();
        QTest::keyClicks(box, u"ab"_s);
        // Still only the opening search: clearing the box and typing two letters both wait for the
        // pause.
        QCOMPARE(taken->sent(GET, kSearch), 1);
        // The next key a third of the pause later restarts it: one search, once it is over.
        test::waitOut(kContactPause / 3);
        // Typed 100 ms into the 300 ms pause, so the search is due about 400 ms after the "b" and
        // not 300.
        QTest::keyClicks(box, u"c"_s);
        QTRY_COMPARE(count(kSearch), 2);
        // One more full pause, in which a search left over from "ab" would have shown up as a
        // third request.
        test::waitPast(kContactPause);
        QCOMPARE(count(kSearch), 2);
        QCOMPARE(lastRequest(GET, kSearch)->queryValue(u"q"_s), u"abc"_s);
        // "—" for a contact without a name; only the e-mail as its line.
        pickContact(u"—"_s);
        QTRY_COMPARE(count(kLink, POST), 1);
        // Id 56 is the contact without a name, so the pick went by the dash shown in its row.
        QCOMPARE(lastBody(POST, kLink), test::j(R"({"conversation_id": "fb-1", "contact_id": 56})"));
    }

    void overlappingSearchesShowTheNewest()
    {
        routes();
        // Each answer carries its own query as the first name, so a result shows which search it
        // came from. Only "slow" is held; the opening search and "slower" are answered at once.
        server->respond(GET, kSearch, [](const test::RecordedRequest &r) {
            const bool slow = r.queryValue(u"q"_s) == u"slow"_s;
            Json row = Json::object();
            row["id"] = slow ? 1 : 2;
            row["first_name"] = r.queryValue(u"q"_s).toStdString();
            const test::ScriptedReply reply = test::ScriptedReply::json(test::envelope(test::arrayOf({row})));
            return slow ? reply.held() : reply;
        });
        open(false);
        screen_->openConversation(area()->conversations().first());
        QTRY_VERIFY(shown(u"socialLinkContact"_s));
        shown<QPushButton>(u"socialLinkContact"_s)->click();
        QTRY_VERIFY(inRoute<ContactSearchSheet>(u"socialContactSheet"_s));
        auto *sheet = inRoute<ContactSearchSheet>(u"socialContactSheet"_s);
        // The opening search must be in, or the names noted below would not be the ones that the
        // late reply could replace.
        QTRY_VERIFY(!sheet->isLoading());
        auto *box = inRoute<QLineEdit>(u"socialContactSearch"_s);
        const auto names = [sheet] {
            QStringList shown;
            for (const SocialContact &contact : sheet->results())
                shown << contact.name();
            return shown;
        };
        const QStringList shownBefore = names();
        box->clear();
        QTest::keyClicks(box, u"slow"_s);
        // The four keys make one search, which goes out after the pause and is then held.
        QTRY_COMPARE(count(kSearch), 2);
        QVERIFY(server->waitForHeld(1));
        QTest::keyClicks(box, u"er"_s);
        // The pause is over, so the search for "slower" has been asked for and the one for "slow"
        // is outdated.
        QTRY_VERIFY(!sheet->searchPending());
        // The slow reply lands after the newer search was asked for: it is dropped.
        QVERIFY(server->release(GET, kSearch));
        // Without this wait the names could be compared before a reply had come in, and the check
        // would pass without showing anything.
        QVERIFY(taken->waitFor(GET, kSearch, 2));
        QCOMPARE(names(), shownBefore);
        QTRY_COMPARE(count(kSearch), 3);
        QTRY_VERIFY(!sheet->isLoading());
        QVERIFY(taken->waitFor(GET, kSearch, 3));
        // The opening search, "slow" and "slower": the dropped reply did not cause another one.
        QCOMPARE(taken->sent(GET, kSearch), 3);
        QCOMPARE(sheet->results().size(), 1);
        QCOMPARE(sheet->results().first().firstName, u"slower"_s);
    }

    void failedSearchReadsAsNoResults()
    {
        server->onJson(GET, kSearch, test::j(R"({"success": false, "error": "boom"})"), 422);   // the first reply
        routes();
        open(false);
        screen_->openConversation(area()->conversations().first());
        QTRY_VERIFY(shown(u"socialLinkContact"_s));
        shown<QPushButton>(u"socialLinkContact"_s)->click();
        // A 422 leaves the sheet open with its line for no results, not with an error dialog;
        // Escape then closes it without linking.
        QTRY_VERIFY(inRoute(u"socialContactNone"_s));
        QTest::keyClick(inRoute<QLineEdit>(u"socialContactSearch"_s), Qt::Key_Escape);
        QTRY_VERIFY(!route());
        QCOMPARE(count(kLink, POST), 0);
    }

    void linkUpdatesTheStripAtOnceAndUnlinkAsksFirst()
    {
        routes();
        server->on(POST, kLink, test::ScriptedReply::json(test::envelope(Json::object())));
        server->onJson(POST, kUnlink, test::envelope(Json::object()));
        open(false);
        screen_->openConversation(area()->conversations().first());
        QTRY_VERIFY(shown(u"socialLinkContact"_s));
        // The list reload after linking is held back: the strip changes without it.
        server->on(GET, kConversations, test::ScriptedReply::json(test::envelope(Json::array())).held());
        shown<QPushButton>(u"socialLinkContact"_s)->click();
        pickContact(u"Gor Sargsyan"_s);
        QTRY_VERIFY(shown<Pill>(u"socialLinkedPill"_s));
        QCOMPARE(shown<Pill>(u"socialLinkedPill"_s)->label(), text("social.linkedContact") + u": Gor Sargsyan"_s);
        QCOMPARE(shownAll(u"socialContactDetail"_s).size(), 2);
        QCOMPARE(lastBody(POST, kLink), test::j(R"({"conversation_id": "fb-1", "contact_id": 55})"));
        // The first load and the reload after linking, which was asked for although the strip did
        // not need it.
        QTRY_COMPARE(count(kConversations), 2);

        shown<QPushButton>(u"socialUnlinkContact"_s)->click();
        answerDialog(u"appDialogCancel"_s);
        // Cancelling posts nothing, neither in the click nor by the time the dialog is gone.
        QCOMPARE(taken->sent(POST, kUnlink), 0);
        QCOMPARE(count(kUnlink, POST), 0);
        shown<QPushButton>(u"socialUnlinkContact"_s)->click();
        answerDialog(u"appDialogConfirm"_s);
        QTRY_COMPARE(count(kUnlink, POST), 1);
        // The conversation alone is named: it has one linked contact, so no contact id is sent.
        QCOMPARE(lastBody(POST, kUnlink), test::j(R"({"conversation_id": "fb-1"})"));
        QTRY_VERIFY(shown(u"socialLinkHint"_s));
    }

    void commentLinkPostsThenReloadsSilently()
    {
        routes();
        server->onJson(POST, u"/api/v1/social-accounts/comments/1/link-contact"_s, test::envelope(Json::object()));
        open();
        const int loads = count(kComments);
        QTRY_VERIFY(inCard(1, u"socialCommentLink"_s));
        inCard<QPushButton>(1, u"socialCommentLink"_s)->click();
        QTRY_COMPARE(count(kSearch), 1);
        // The search starts with the comment's author, as it does with the name of a conversation.
        QCOMPARE(lastRequest(GET, kSearch)->queryValue(u"q"_s), u"Ani"_s);
        pickContact(u"Gor Sargsyan"_s);
        QTRY_COMPARE(count(u"/api/v1/social-accounts/comments/1/link-contact"_s, POST), 1);
        // Only the contact is in the body, since the comment's id is part of the path; linking a
        // conversation sends both ids in the body.
        QCOMPARE(lastBody(POST, u"/api/v1/social-accounts/comments/1/link-contact"_s), test::j(R"({"contact_id": 55})"));
        QTRY_COMPARE(count(kComments), loads + 1);
        // The reload after linking runs behind the cards, without the spinner.
        QVERIFY(!shown(u"socialCommentsSpinner"_s));
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// below, or its meta-object would be missing at link time.
KELO_TEST_MAIN(TestSocialInboxComments)
#include "test_social_inbox_comments.moc"
