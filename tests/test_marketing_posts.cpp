// The marketing posts page: its start and counters, the filters and a filter
// changed during a load, the search over loaded posts, the platform icons,
// the actions by status and right, publish, delete, the CSV, the post form
// with its body and checks, the detail sheet and the AI generation.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "marketing_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "i18n/i18n.h"
#include "screens/marketing/post_detail_sheet.h"
#include "screens/marketing/post_form.h"
#include "screens/marketing/post_rows.h"
#include "screens/marketing/posts_screen.h"
#include "ui/chips.h"
#include "ui/file_dialogs.h"
#include "utils/detached.h"
#include "widgets/endless_list.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace test::verbs;

namespace {

using namespace test::marketing;

// Places a MarketingScreen in a shown window, lets it talk to a scripted fake server and checks
// what it draws and which requests it sent. The page loads by itself once placed, so signing in
// and scripting the replies come first; `open` bundles these steps. List loads and counters use
// the same path and differ by `limit`, 25 for the list and 1 for a counter, and both the scripted
// server and the request filters rely on that. The server's request log is shared within a test,
// so it is cleared before a step whose requests are counted. Replies arrive through the event
// loop, hence the waiting macros; the CSV and hashtag tests call plain functions and need no page.
const QString kPost = u"/api/v1/marketing-posts/5"_s;
// The rights that switch the write actions on. None of them is named for publishing, yet a draft
// offers Publish when these are held, so that action follows from one of the three.
const QStringList kAll = {u"marketing_posts.create"_s, u"marketing_posts.edit"_s, u"marketing_posts.delete"_s};

// The record the server gives for post 5 when the form reads it before an edit. It is fuller than
// the row the list got, so a "reel" type or a "failed" status in the saved body proves that the
// form was filled from this reply and not from the row.
Json stored()
{
    // Hashtags as JSON text, one stored with its mark.
    Json post = test::j(R"({"id": 5, "title": "Lamps", "content": "New lamps", "post_type": "reel", "status": "failed",
        "scheduled_at": "2026-12-20T10:00:00Z", "link_url": "a.am", "link_title": "A", "link_description": "B"})");
    // The value is a string whose text is itself an array, so the reader has to parse it a second
    // time. The form then shows the entries as they are stored, "light, #home", with no mark added
    // or removed.
    post["hashtags"] = "[\"light\", \"#home\"]";
    return post;
}

} // namespace

// QObject has to stay the first base, as moc requires with several bases. Qt Test runs the private
// slots as tests; a slot with the same name plus `_data` supplies rows, and the test runs once for
// each row with `init` and `cleanup` around it, so nothing on the server carries over from one row
// to the next.
class TestMarketingPosts : public QObject, test::ScreenFixture
{
    Q_OBJECT
    MarketingScreen *page = nullptr;

    // The list answers `rows` by page; a count answers its status's length (9 for all), a failing one 500.
    void serve(const QList<Json> &rows, const QString &failingStatus = QString())
    {
        // The rows and the failing status are captured by copy, because the server calls this
        // handler after `serve` has returned.
        server->respond(GET, kPosts, [rows, failingStatus](const test::RecordedRequest &request) -> test::ScriptedReply {
            // A request with any other limit than 1 is taken for a list load and gets its slice of
            // the rows: of 30 posts, page 1 holds 25 and page 2 the other 5.
            if (request.queryValue(u"limit"_s) != u"1")
                return test::ScriptedReply::json(test::pageOf(rows, request));
            const QString status = request.queryValue(u"status"_s);
            // The first check matters: an unset `failingStatus` is empty, and so is the status of
            // the count over all posts, which would otherwise be answered with a failure in each
            // test.
            if (!failingStatus.isEmpty() && status == failingStatus)
                return test::ScriptedReply::json(test::failure("boom"), 500);
            // The number travels as the total of a page without rows. "published" and "scheduled"
            // have nine letters and "draft" has five, so the four cards read 9, 9, 9, 5 in the
            // order they are asked for.
            return test::ScriptedReply::json(test::pageReply(Json::array(), 1, 1, status.isEmpty() ? qint64(9) : qint64(status.size())));
        });
    }

    // Signs in, scripts the server and shows the window before it makes the page, since the first
    // requests leave as soon as the page is there. It returns false at the first step that fails,
    // so the caller has to check the result before touching `page`.
    [[nodiscard]] bool open(const QList<Json> &rows = postRows(3), const QStringList &permissions = kAll,
                            QSize size = QSize(1200, 800), const QString &failingStatus = QString())
    {
        if (!signIn(u"manager"_s, permissions))
            return false;
        serve(rows, failingStatus);
        if (!showWindow(size, test::Shown::active))
            return false;
        page = place(new MarketingScreen(nullptr, std::chrono::milliseconds(10)));
        // Either sign will do for each half. The fourth counter is the last one asked for, so its
        // value, or four recorded requests, means the round of counters was gone through; the list
        // is judged by its posts or by its one request, so an empty list does not wait until the
        // timeout.
        return QTest::qWaitFor([this] { return page->counters()[3].has_value() || countsAsked().size() == 4; })
               && QTest::qWaitFor([this] { return !page->posts().isEmpty() || listLoads().size() == 1; });
    }

    // Picks the list's own requests out of the shared path by their page size, oldest first, so
    // `constLast()` is the newest query. After the log is cleared the count starts from zero
    // again.
    QList<test::RecordedRequest> listLoads() const
    {
        QList<test::RecordedRequest> out;
        for (const test::RecordedRequest &r : requests(GET, kPosts))
            if (r.queryValue(u"limit"_s) == u"25")
                out.append(r);
        return out;
    }

    // Gives the status of each counter request in the order sent. The count over all posts carries
    // no status and appears as an empty string, which the start test expects in first place.
    QStringList countsAsked() const
    {
        QStringList out;
        for (const test::RecordedRequest &r : requests(GET, kPosts))
            if (r.queryValue(u"limit"_s) == u"1")
                out.append(r.queryValue(u"status"_s));
        return out;
    }

    // The view has a widget for a row only once the row is laid out, and the result is null before
    // that, so tests wait for it. Ask again after a resize instead of keeping the pointer, because
    // a card then takes the row's place.
    QWidget *row(int index) const { return page->list()->view()->indexWidget(page->list()->model()->index(index, 0)); }

    // Looks through the whole tree of children below the window, so that a menu popup or a date
    // picker is found as well. Hidden widgets of the same name are passed over; null means that
    // none is visible at the moment, which lets a caller poll it.
    template <typename W>
    W *anywhere(const QString &name) const
    {
        for (W *w : window->findChildren<W *>(name))
            if (w->isVisible())
                return w;
        return nullptr;
    }

    // Lets the form's task run on its own and waits only until the title field is there. With a
    // post, the field appears after the record has been read, so the reply for that record must be
    // scripted before this call; without one, the form for a new post opens.
    [[nodiscard]] bool openForm(std::optional<MarketingPost> post)
    {
        utils::detached(page->openForm(std::move(post)), "test form");
        return QTest::qWaitFor([this] { return inRoute<QLineEdit>(u"postTitleInput"_s) != nullptr; });
    }

    // The same JSON serves as the only row of the list and as the record handed to the sheet. No
    // reply is scripted for the single post, as the sheet is filled from the record it is given.
    [[nodiscard]] bool openSheet(const Json &post, const QStringList &permissions)
    {
        if (!open({post}, permissions))
            return false;
        utils::detached(page->showDetail(MarketingPost::fromJson(post)), "test sheet");
        return QTest::qWaitFor([this] { return inRoute<QWidget>(u"postSheet"_s) != nullptr; });
    }

    // The titles come from the accessible names, in the order the sections are found, so comparing
    // the list checks the order of the sections as well as which of them are there.
    QStringList sectionTitles() const
    {
        QStringList out;
        for (QWidget *section : route()->findChildren<QWidget *>(u"postSection"_s))
            out.append(section->accessibleName());
        return out;
    }

private slots:
    void init() { startClient(); }
    void cleanup()
    {
        // The replacement is held by `file_dialogs` and not by the test, so one left in place
        // would answer the dialogs of the tests that follow with a path in a folder that is gone.
        file_dialogs::setSaveDialog({});
        endClient();
    }

    void startLoadsThePageThenFourCountsInTurn_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("all answer") << QString() << QStringList{u"9"_s, u"9"_s, u"9"_s, u"5"_s};
        // A count that fails leaves its card at "…" and does not break the chain: "draft" is asked
        // for after "scheduled" and still shows its 5.
        QTest::newRow("a failed count") << u"scheduled"_s << QStringList{u"9"_s, u"9"_s, u"…"_s, u"5"_s};
    }

    void startLoadsThePageThenFourCountsInTurn()
    {
        QFETCH(QString, failing);
        QFETCH(QStringList, shown);
        QVERIFY(open(postRows(3), kAll, QSize(1200, 800), failing));
        // The page and the counters start together, so their requests may arrive in either order.
        QCOMPARE(listLoads().size(), 1);
        QCOMPARE(test::queryItemsOf(listLoads().first()), (QStringList{u"page=1"_s, u"limit=25"_s}));
        QCOMPARE(countsAsked(), (QStringList{QString(), u"published"_s, u"scheduled"_s, u"draft"_s}));
        QStringList values;
        // The cards fill one after another, so the whole set is read again in each round until it
        // matches. The list is emptied first, or the values of earlier rounds would pile up in it
        // and it could never match.
        QVERIFY(QTest::qWaitFor([&] {
            values.clear();
            for (QWidget *value : shownAll(u"statValue"_s))
                values.append(value->accessibleName());
            return values == shown;
        }));
        QCOMPARE(page->posts().size(), 3);
    }

    void chipsAndTypeMenuMakeTheQuery_data()
    {
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("query");
        QTest::newRow("status chip") << u"published"_s << QString() << QStringList{u"limit=25"_s, u"page=1"_s, u"status=published"_s};
        QTest::newRow("type menu") << QString() << u"video"_s << QStringList{u"limit=25"_s, u"page=1"_s, u"post_type=video"_s};
        QTest::newRow("both") << u"failed"_s << u"link"_s
                              << QStringList{u"limit=25"_s, u"page=1"_s, u"post_type=link"_s, u"status=failed"_s};
        // Choosing "all" has to drop the parameter, not send it as a value. Both controls load the
        // list even though "all" was in force already, so this row also ends with three loads.
        QTest::newRow("all again") << u"all"_s << u"all"_s << QStringList{u"limit=25"_s, u"page=1"_s};
    }

    void chipsAndTypeMenuMakeTheQuery()
    {
        QFETCH(QString, chip);
        QFETCH(QString, type);
        QFETCH(QStringList, query);
        QVERIFY(open());
        if (!chip.isEmpty()) {
            shown<Chip>(u"postsStatus_"_s + chip)->click();
            QTRY_VERIFY(!page->posts().isEmpty());
        }
        if (!type.isEmpty()) {
            shown<QToolButton>(u"postsTypeMenu"_s)->click();
            QMenu *menu = nullptr;
            QTRY_VERIFY((menu = anywhere<QMenu>(u"postsTypeMenuPopup"_s)));
            menu->findChild<QAction *>(u"postsType_"_s + type)->trigger();
            // Triggering an action from code runs it but leaves the popup open, unlike a click by
            // the user, so the menu is closed by hand.
            menu->close();
        }
        // One load belongs to the start and one to each control used: 1 + 1 + 0 for a single
        // filter, 1 + 1 + 1 for "both".
        QTRY_COMPARE(listLoads().size(), 1 + int(!chip.isEmpty()) + int(!type.isEmpty()));
        QStringList sent = test::queryItemsOf(listLoads().constLast());
        // The expected queries are written in alphabetical order to match this sort, so the test
        // fixes which parameters are sent and not their order.
        sent.sort();
        QCOMPARE(sent, query);
        // The wait comes before the count, because a counter request that was still on its way
        // would otherwise go unnoticed.
        QVERIFY(taken->waitForIdle());
        QCOMPARE(countsAsked().size(), 4);   // filters do not count again
    }

    void theSearchFiltersLoadedPostsAndStopsPaging_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<qint64>>("ids");
        // The search drops the blanks around the text and ignores its case, so "  LAMP " still
        // finds the title "New lamps".
        QTest::newRow("title, any case") << u"  LAMP "_s << QList<qint64>{2};
        QTest::newRow("content") << u"sofa"_s << QList<qint64>{3};
        QTest::newRow("nothing") << u"zebra"_s << QList<qint64>{};
    }

    void theSearchFiltersLoadedPostsAndStopsPaging()
    {
        QFETCH(QString, text);
        QFETCH(QList<qint64>, ids);
        // Thirty posts make a second page of five, so the list has more to fetch when the search
        // begins and could ask for it by mistake.
        QList<Json> rows = postRows(30);
        // Indexes and ids differ by one: `rows[1]` is post 2 and `rows[2]` is post 3, the ids
        // named in the data rows.
        rows[1]["title"] = "New lamps";
        rows[2]["content"] = "A sofa sale";
        QVERIFY(open(rows));
        QTRY_COMPARE(page->list()->model()->tail(), EndlessList::Tail::more);
        server->clearRequests();
        page->findChild<QLineEdit *>(u"postsSearch"_s)->setText(text);
        QTRY_COMPARE(page->visiblePosts().size(), ids.size());
        QList<qint64> found;
        for (const MarketingPost &post : page->visiblePosts())
            found.append(post.id);
        QCOMPARE(found, ids);
        // A filtered list is short and its end is in view at once. Without this change of the tail
        // it would fetch page after page while the user searches; the empty log checked below
        // shows that it does not.
        QCOMPARE(page->list()->model()->tail(), EndlessList::Tail::none);
        QCOMPARE(shown<QLabel>(u"postsNone"_s) != nullptr, ids.isEmpty());
        QVERIFY(taken->waitForIdle());
        QVERIFY(listLoads().isEmpty());

        page->findChild<QLineEdit *>(u"postsSearch"_s)->clear();
        // Emptying the field acts within the call, so the 25 posts and the open tail are compared
        // without a waiting macro.
        QCOMPARE(page->visiblePosts().size(), 25);
        QCOMPARE(page->list()->model()->tail(), EndlessList::Tail::more);
        // Down to the end, again as the rows shown anew are laid out: the end
        // of the list asks for page 2 again.
        const auto scrolledToTheEnd = [this] {
            page->list()->view()->scrollToBottom();
            return page->posts().size();
        };
        // The macro calls the lambda again in each round, so the view is scrolled anew until the
        // five posts of page 2 have joined the 25.
        QTRY_COMPARE(scrolledToTheEnd(), 30);
        QCOMPARE(listLoads().constLast().queryValue(u"page"_s), u"2"_s);
    }

    void aFailedNextPageShowsARetryRow()
    {
        const QList<Json> rows = postRows(30);
        // Allows one failure. The first request for page 2 finds 1 > 0 and gets the 503; the
        // counter is then 0, so the request made by the retry button gets its rows.
        int failures = 1;
        QVERIFY(signIn(u"manager"_s, kAll));
        server->respond(GET, kPosts, [rows, &failures](const test::RecordedRequest &r) {
            // The page is tested first, so a request for page 1 does not use up the failure.
            // Counter requests get a plain page here too, since this test does not look at the
            // cards.
            if (r.queryValue(u"page"_s) == u"2"_s && failures-- > 0)
                return test::ScriptedReply::json(test::failure("Busy"), 503);
            return test::ScriptedReply::json(test::pageOf(rows, r));
        });
        // The window is so tall that the end of the list comes into view by itself, and page 2 is
        // asked for without any scrolling.
        QVERIFY(showWindow(QSize(1200, 2400)));
        page = place(new MarketingScreen);
        QTRY_COMPARE(page->list()->model()->tail(), EndlessList::Tail::failed);
        QPushButton *retry = nullptr;
        QTRY_VERIFY(retry = shown<QPushButton>(u"postsListRetry"_s));
        QVERIFY(taken->waitForIdle());
        QCOMPARE(listLoads().size(), 2);   // shown again, the row asks nothing
        QCOMPARE(page->posts().size(), 25);
        retry->click();
        QTRY_COMPARE(page->posts().size(), 30);
        QCOMPARE(page->list()->model()->tail(), EndlessList::Tail::none);
    }

    void platformIcons_data()
    {
        QTest::addColumn<QByteArray>("platforms");
        QTest::addColumn<QStringList>("icons");
        // Names are matched without regard to case, so "Instagram" gets its icon, and a platform
        // the page does not know falls back to "public" instead of being left out.
        QTest::newRow("list") << QByteArray(R"(["Instagram", "tiktok", "myspace"])")
                              << QStringList{u"photo_camera"_s, u"music_note"_s, u"public"_s};
        QTest::newRow("JSON text") << QByteArray("\"[\\\"facebook\\\"]\"") << QStringList{u"facebook"_s};
        // Text that does not parse as an array gives no icons, and the row is still drawn.
        QTest::newRow("malformed text") << QByteArray("\"[facebook\"") << QStringList{};
        // Six platforms are stored; the first five keep their order and the sixth, "pinterest", is
        // dropped.
        QTest::newRow("at most five")
            << QByteArray(R"(["facebook", "instagram", "twitter", "linkedin", "youtube", "pinterest"])")
            << QStringList{u"facebook"_s, u"photo_camera"_s, u"alternate_email"_s, u"work"_s, u"play_circle_outline"_s};
    }

    void platformIcons()
    {
        QFETCH(QByteArray, platforms);
        QFETCH(QStringList, icons);
        Json post = postRow(1, "Lamps");
        post["target_platforms"] = test::j(platforms);
        QVERIFY(open({post}));
        QTRY_VERIFY(row(0));
        QStringList drawn;
        for (QLabel *icon : row(0)->findChildren<QLabel *>(u"postPlatform"_s))
            drawn.append(icon->property("icon").toString());
        QCOMPARE(drawn, icons);
    }

    void actionsFollowStatusAndRights_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<QStringList>("buttons");   // of the wide row
        QTest::addColumn<QStringList>("menu");      // of the narrow card
        QTest::newRow("draft, every right") << u"draft"_s << kAll
                                            << QStringList{u"postView"_s, u"postEdit"_s, u"postPublish"_s, u"postDelete"_s}
                                            << QStringList{u"edit"_s, u"publish"_s, u"delete"_s};
        // A published post has no Publish in either layout. Edit differs between them: the wide
        // row keeps it, while the card's menu offers deletion alone.
        QTest::newRow("published, every right") << u"published"_s << kAll
                                                << QStringList{u"postView"_s, u"postEdit"_s, u"postDelete"_s}
                                                << QStringList{u"delete"_s};
        // Viewing is tied to no right, so it is the one button left. The card's menu has no entry
        // for it and comes out empty.
        QTest::newRow("no right") << u"draft"_s << QStringList{} << QStringList{u"postView"_s} << QStringList{};
    }

    void actionsFollowStatusAndRights()
    {
        QFETCH(QString, status);
        QFETCH(QStringList, permissions);
        QFETCH(QStringList, buttons);
        QFETCH(QStringList, menu);
        // The temporary byte array lives until the end of the whole expression, which is long
        // enough for `postRow` to read the pointer. Keeping that pointer in a variable of its own
        // would leave it dangling.
        QVERIFY(open({postRow(1, "Lamps", status.toLatin1().constData())}, permissions));
        QTRY_VERIFY(row(0));
        QStringList names;
        for (QAbstractButton *button : row(0)->findChildren<QAbstractButton *>())
            names.append(button->objectName());
        QCOMPARE(names, buttons);
        // The data rows hold either the full set of rights or none, so a list that is not empty
        // stands for the right to create.
        QCOMPARE(shown<QPushButton>(u"postsCreate"_s) != nullptr, !permissions.isEmpty());
        QCOMPARE(shown<QPushButton>(u"postsAi"_s) != nullptr, !permissions.isEmpty());

        // At this width the list changes from wide rows to cards, which move their actions into a
        // popup menu. The wait is for the card's name, as the wide row can still be in place just
        // after the resize.
        window->resize(600, 800);
        QTRY_VERIFY(row(0) && row(0)->objectName() == u"postCard"_s);
        QMenu *popup = nullptr;
        QVERIFY(popup = row(0)->findChild<QMenu *>(u"postMenuPopup"_s));
        QStringList entries;
        for (QAction *action : popup->actions())
            entries.append(action->objectName());
        QCOMPARE(entries, menu);
    }

    void publishSendsTheTickedAccountsInOrder_data()
    {
        QTest::addColumn<QByteArray>("accounts");
        QTest::addColumn<bool>("offered");
        QTest::newRow("none active") << QByteArray(R"([{"id": 1, "account_name": "Old", "platform": "tiktok", "is_active": 0}])") << false;
        // The flag and the id come in several shapes. Both 1 and "true" count as active while
        // false does not, and the id "3" stored as text is sent back as the number 3.
        QTest::newRow("two active") << QByteArray(R"([{"id": 1, "account_name": "Page", "platform": "facebook", "is_active": 1},
            {"id": 2, "account_name": "Old", "platform": "tiktok", "is_active": false},
            {"id": "3", "account_name": "Shop", "platform": "instagram", "is_active": "true"}])") << true;
    }

    void publishSendsTheTickedAccountsInOrder()
    {
        QFETCH(QByteArray, accounts);
        QFETCH(bool, offered);
        QVERIFY(open());
        server->onJson(GET, kAccounts, test::envelope(test::j(accounts)));
        server->onJson(POST, u"/api/v1/marketing-posts/1/publish"_s, test::envelope(Json::object()));
        // The load made by `open` is dropped from the log here, so the single load awaited at the
        // end can only be the one that follows the publish.
        server->clearRequests();
        // The call waits for the user's choice in the chooser. Awaiting it here would hang, as the
        // clicks that make the choice come later in this same test.
        utils::detached(page->publish(page->posts().first()), "test publish");
        // With no active account there is nothing to tick, so the page shows a short notice and
        // opens no chooser.
        if (!offered) {
            QTRY_COMPARE(snack(), i18n::tr("common.noData"));
            QVERIFY(!route());
            return;
        }
        QTRY_VERIFY(inRoute<QWidget>(u"postPublishChooser"_s));
        const QList<QCheckBox *> ticks = route()->findChildren<QCheckBox *>(u"postPublishAccount"_s);
        QCOMPARE(ticks.size(), 2);
        auto *confirm = inRoute<QPushButton>(u"postPublishConfirm"_s);
        QVERIFY(!confirm->isEnabled());
        // The second box is ticked before the first, so the body must read [3,1]: the ids go out
        // in the order of the clicks and not in that of the list.
        ticks[1]->click();
        ticks[0]->click();
        QVERIFY(confirm->isEnabled());
        confirm->click();
        QTRY_COMPARE(listLoads().size(), 1);   // reloaded after the publish
        QCOMPARE(test::dumped(lastBody(POST, u"/api/v1/marketing-posts/1/publish"_s)), u"{\"social_account_ids\":[3,1]}"_s);
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("cancelled") << false;
        QTest::newRow("confirmed") << true;
    }

    void deleteAsksFirst()
    {
        QFETCH(bool, confirm);
        QVERIFY(open({postRow(5, "Lamps")}));
        server->onJson(DELETE, kPost, test::envelope(Json::object()));
        server->clearRequests();
        utils::detached(page->remove(page->posts().first()), "test delete");
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->title, i18n::tr("common.delete") + u'?');
        QCOMPARE(dialog()->message, u"Lamps"_s);
        answerDialog(confirm);
        QTRY_VERIFY(!route());   // the answer has been acted on
        QVERIFY(taken->waitForIdle());
        // `int(confirm)` is 0 or 1, so a cancelled dialog must cause neither a DELETE nor a
        // reload, and a confirmed one exactly one of each.
        QCOMPARE(requests(DELETE, kPost).size(), int(confirm));
        QTRY_COMPARE(listLoads().size(), int(confirm));
    }

    void csvOfThePosts_data()
    {
        QTest::addColumn<QByteArray>("posts");
        QTest::addColumn<QByteArray>("csv");
        // No line break follows the last line, so without posts the file ends right after the
        // header. The header's names stand without quotes, unlike the fields of the posts.
        QTest::newRow("none: the header alone") << QByteArray("[]") << QByteArray("title,type,status,scheduled_at,created_at");
        // Quotes inside a field are doubled. A time with an offset is turned into UTC, 08:30+02:00
        // becoming 06:30Z, while one without an offset is written as it stands and gets no Z.
        // "=SUM(A1)" gets a leading apostrophe, which makes a spreadsheet take it for text; "-5"
        // is a plain number and keeps its form. A missing status reads as "draft".
        QTest::newRow("quotes, formulas and dates")
            << QByteArray("[{\"title\": \"Say \\\"hi\\\"\", \"post_type\": \"text\", \"status\": \"draft\","
                          " \"created_at\": \"2026-03-05T08:30:00+02:00\"},"
                          "{\"title\": \"=SUM(A1)\", \"post_type\": \"link\", \"status\": \"scheduled\","
                          " \"scheduled_at\": \"2026-03-06T10:00:00\"},"
                          "{\"title\": \"-5\", \"post_type\": \"text\"}]")
            << QByteArray("title,type,status,scheduled_at,created_at\n"
                          "\"Say \"\"hi\"\"\",\"text\",\"draft\",\"\",\"2026-03-05T06:30:00.000Z\"\n"
                          "\"'=SUM(A1)\",\"link\",\"scheduled\",\"2026-03-06T10:00:00.000\",\"\"\n"
                          "\"-5\",\"text\",\"draft\",\"\",\"\"");
    }

    void csvOfThePosts()
    {
        QFETCH(QByteArray, posts);
        QFETCH(QByteArray, csv);
        QList<MarketingPost> list;
        for (const Json &post : test::j(posts))
            list.append(MarketingPost::fromJson(post));
        QCOMPARE(marketing_posts::csvBytes(list), csv);
    }

    void exportWritesTheLoadedPostsUnderTodaysName()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"out.csv"_s);
        // A static needs no capture, so the handler, which stays set until `cleanup`, does not
        // hold a reference to a local of a finished function.
        static QString proposed;
        // Stands in for the user: it notes the name the page proposes and answers with the file in
        // the temporary folder.
        file_dialogs::setSaveDialog([path](QWidget *, const QString &, const QString &name, const QString &) {
            proposed = name;
            return path;
        });
        QCOMPARE(marketing_posts::exportName(QDate(2026, 3, 5)), u"posts-2026-03-05.csv"_s);
        QVERIFY(open({postRow(1, "Lamps")}));
        page->findChild<QLineEdit *>(u"postsSearch"_s)->setText(u"zebra"_s);   // the search does not narrow the file
        shown<QPushButton>(u"postsExport"_s)->click();
        QTRY_COMPARE(snack(), i18n::tr("act.done"));
        QCOMPARE(proposed, marketing_posts::exportName(QDate::currentDate()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The format itself is checked in `csvOfThePosts`; comparing with the same function here
        // shows that the loaded posts were written, and not the empty result of the search.
        QCOMPARE(file.readAll(), marketing_posts::csvBytes(page->posts()));
        QCOMPARE(page->posts().size(), 1);
    }

    void hashtagsAsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("sent");
        // The text is split at commas, blanks and marks are taken off both ends, and what is left
        // empty is dropped: "#c#" becomes "c", and the gap in ",," gives nothing.
        QTest::newRow("marks, blanks and empties") << u"#a, b ,, #c#"_s << QStringList{u"a"_s, u"b"_s, u"c"_s};
        // The blank stands behind the mark, so trimming once before the mark is removed would
        // leave " tag".
        QTest::newRow("a mark before a blank") << u"# tag"_s << QStringList{u"tag"_s};
        QTest::newRow("only marks") << u"#, ##"_s << QStringList{};
    }

    void hashtagsAsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, sent);
        QCOMPARE(post_form::hashtags(typed), sent);
    }

    void formSendsTheBodyInOrder_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QByteArray>("body");
        // The title is trimmed, the content is sent with its blanks as typed. Fields left empty
        // are sent as well, the time as null and the links as empty texts.
        QTest::newRow("new")
            << false
            << QByteArray(R"({"title":"Hello","content":" x ","post_type":"text","status":"draft","scheduled_at":null,)"
                          R"("hashtags":["a","b","c"],"link_url":"","link_title":"","link_description":""})");
        // The stored "failed" stays shown and sent; a stored time goes back in UTC.
        QTest::newRow("edit")
            << true
            << QByteArray(R"({"title":"Hello","content":" x ","post_type":"reel","status":"failed",)"
                          R"("scheduled_at":"2026-12-20T10:00:00.000Z","hashtags":["a","b","c"],"link_url":"a.am",)"
                          R"("link_title":"A","link_description":"B"})");
    }

    void formSendsTheBodyInOrder()
    {
        QFETCH(bool, edit);
        QFETCH(QByteArray, body);
        QVERIFY(open({test::j(R"({"id": 5, "title": "Lamps"})")}));
        server->onJson(GET, kPost, test::envelope(stored()));
        server->onJson(POST, kPosts, test::envelope(Json::object()));
        server->onJson(PUT, kPost, test::envelope(Json::object()));
        QVERIFY(openForm(edit ? std::optional<MarketingPost>(page->posts().first()) : std::nullopt));
        if (edit) {
            QCOMPARE(inRoute<QLineEdit>(u"postHashtags"_s)->text(), u"light, #home"_s);
            QCOMPARE(inRoute<QComboBox>(u"postStatusInput"_s)->currentData().toString(), u"failed"_s);
        }
        inRoute<QLineEdit>(u"postTitleInput"_s)->setText(u" Hello "_s);
        inRoute<QPlainTextEdit>(u"postContent"_s)->setPlainText(u" x "_s);
        inRoute<QLineEdit>(u"postHashtags"_s)->setText(u"#a, b ,, #c#"_s);
        server->clearRequests();
        inRoute<QPushButton>(u"postSave"_s)->click();
        const QString method = edit ? PUT : POST;
        const QString path = edit ? kPost : kPosts;
        // The request alone is not enough: the form closes after the reply has been handled, and
        // both have to happen for the save to count as done.
        QTRY_VERIFY(lastRequest(method, path).has_value() && !route());
        // The bodies are compared as text, so the order of the keys is checked along with the
        // values.
        QCOMPARE(test::dumped(lastBody(method, path)), QString::fromUtf8(body));
        QTRY_COMPARE(listLoads().size(), 1);
    }

    void aCancelledTimePickerSchedulesMidnight()
    {
        QVERIFY(open());
        server->onJson(POST, kPosts, test::envelope(Json::object()));
        QVERIFY(openForm(std::nullopt));
        inRoute<QLineEdit>(u"postTitleInput"_s)->setText(u"Hello"_s);
        inRoute<QPushButton>(u"postSchedule"_s)->click();
        QCalendarWidget *calendar = nullptr;
        QTRY_VERIFY((calendar = anywhere<QCalendarWidget>(u"datePickerCalendar"_s)));
        const QDate today = QDate::currentDate();
        // The calendar reaches from yesterday to the first of January three years on, so on any
        // day of 2026 the last date is 2029-01-01.
        QCOMPARE(calendar->minimumDate(), today.addDays(-1));
        QCOMPARE(calendar->maximumDate(), QDate(today.year() + 3, 1, 1));
        calendar->setSelectedDate(today.addDays(2));
        anywhere<QPushButton>(u"pickerOk"_s)->click();
        QTRY_VERIFY(anywhere<QTimeEdit>(u"timePickerEdit"_s));
        // Cancelling the second step does not undo the first: the chosen day stays and its time
        // becomes 00:00.
        anywhere<QPushButton>(u"pickerCancel"_s)->click();
        // The caption changes from the prompt once a time is set. It is the sign that the pickers
        // are done, and a save clicked before it could go out without a time.
        QTRY_VERIFY(inRoute<QPushButton>(u"postSchedule"_s)->text() != i18n::tr("post.scheduleAt"));
        inRoute<QPushButton>(u"postSave"_s)->click();
        QTRY_VERIFY(lastRequest(POST, kPosts).has_value());
        // A time picked in the form is sent without Z and without conversion, unlike a stored
        // time, which an edit sends back in UTC. The quotes belong to the dumped JSON string.
        QCOMPARE(test::dumped(lastBody(POST, kPosts)["scheduled_at"]), u'"' +
                 today.addDays(2).toString(u"yyyy-MM-dd"_s) + u"T00:00:00.000\""_s);
    }

    void aBlankTitleIsRefusedAtTheField()
    {
        QVERIFY(open());
        QVERIFY(openForm(std::nullopt));
        inRoute<QLineEdit>(u"postTitleInput"_s)->setText(u"   "_s);
        inRoute<QPushButton>(u"postSave"_s)->click();
        // The title is checked within the click and before any request, so the message is read
        // without waiting.
        QCOMPARE(faultShown(inRoute<QLineEdit>(u"postTitleInput"_s)), i18n::tr("common.required"));
        QVERIFY(taken->waitForIdle());
        QVERIFY(requests(POST, kPosts).isEmpty());
        QVERIFY(route());
    }

    void aRefusedSaveKeepsTheFormAndItsInput()
    {
        QVERIFY(open());
        server->onJson(POST, kPosts, test::failure("Title taken"), 422);
        QVERIFY(openForm(std::nullopt));
        inRoute<QLineEdit>(u"postTitleInput"_s)->setText(u"Hello"_s);
        inRoute<QPushButton>(u"postSave"_s)->click();
        QTRY_COMPARE(snack(), u"Title taken"_s);
        QVERIFY(route());
        QCOMPARE(inRoute<QLineEdit>(u"postTitleInput"_s)->text(), u"Hello"_s);
        // The button must be usable again after the refusal, or the user could not correct the
        // title and send the form once more.
        QVERIFY(inRoute<QPushButton>(u"postSave"_s)->isEnabled());
    }

    void aPostWhoseDetailFailedIsNotEdited()
    {
        QVERIFY(open({postRow(5, "Lamps")}));
        server->onJson(GET, kPost, test::failure("Gone"), 404);
        // Called directly because the `openForm` helper waits for the title field, which must not
        // appear here.
        utils::detached(page->openForm(page->posts().first()), "test form");
        QTRY_COMPARE(snack(), u"Gone"_s);
        QVERIFY(!route());
    }

    void detailSheet_data()
    {
        QTest::addColumn<QByteArray>("post");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QStringList>("sections");
        QTest::addColumn<QStringList>("chips");
        // The two missing times show as "—" and "N/A", and missing counters as 0. The 2 is
        // `publications_count` and the 1200 is `total_reach`, written without grouping.
        QTest::newRow("no times, no content, no hashtags")
            << QByteArray(R"({"id": 5, "title": "Lamps", "post_type": "reel", "total_reach": 1200, "publications_count": 2})")
            << QStringList{u"Lamps"_s, i18n::tr("post.type.reel"), i18n::tr("post.draft"), u"—"_s, u"N/A"_s, u"2"_s, u"1200"_s, u"0"_s, u"0"_s}
            << QStringList{i18n::tr("mkt2.postInfo"), i18n::tr("mkt2.performance")} << QStringList{};
        // The content and the hashtags each add a section when they hold something. A missing type
        // reads as text and a missing status as draft, and a chip shows one mark whether its
        // hashtag was stored with it or not.
        QTest::newRow("content and hashtags")
            << QByteArray("{\"id\": 5, \"title\": \"Lamps\", \"content\": \"Warm\", \"hashtags\": [\"a\", \"#b\"]}")
            << QStringList{u"Lamps"_s, i18n::tr("post.type.text"), i18n::tr("post.draft"), u"—"_s, u"N/A"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s}
            << QStringList{i18n::tr("mkt2.postInfo"), i18n::tr("mkt2.performance"), i18n::tr("mkt2.content"), i18n::tr("mkt2.hashtags")}
            << QStringList{u"#a"_s, u"#b"_s};
    }

    void detailSheet()
    {
        QFETCH(QByteArray, post);
        QFETCH(QStringList, values);
        QFETCH(QStringList, sections);
        QFETCH(QStringList, chips);
        QVERIFY(openSheet(test::j(post), kAll));
        QStringList shownValues;
        for (QLabel *value : route()->findChildren<QLabel *>(u"postSectionValue"_s))
            shownValues.append(value->text());
        QCOMPARE(shownValues, values);
        QCOMPARE(sectionTitles(), sections);
        QStringList shownChips;
        for (QLabel *chip : route()->findChildren<QLabel *>(u"postHashtag"_s))
            shownChips.append(chip->text());
        QCOMPARE(shownChips, chips);
    }

    void theSheetEditsWithTheRight_data()
    {
        QTest::addColumn<QStringList>("permissions");
        QTest::newRow("may edit") << kAll;
        QTest::newRow("may not") << QStringList{};
    }

    void theSheetEditsWithTheRight()
    {
        QFETCH(QStringList, permissions);
        QVERIFY(openSheet(postRow(5, "Lamps", "published"), permissions));
        auto *edit = inRoute<QPushButton>(u"postSheetEdit"_s);
        QCOMPARE(edit != nullptr, !permissions.isEmpty());
        if (!edit)
            return;
        // The button leads to the same form as an edit from the list, which reads the record
        // first, so the reply has to be in place before the click.
        server->onJson(GET, kPost, test::envelope(stored()));
        edit->click();
        QTRY_VERIFY(inRoute<QLineEdit>(u"postTitleInput"_s));
        QCOMPARE(inRoute<QLineEdit>(u"postTitleInput"_s)->text(), u"Lamps"_s);
    }

    void aiGenerationOpensTheNewPostInTheForm()
    {
        const QString generate = u"/api/v1/marketing-posts/generate-ai"_s;
        QVERIFY(open());
        server->onJson(POST, generate, test::failure("Not enough AI credits"), 402);
        server->onJson(GET, u"/api/v1/marketing-posts/44"_s, test::envelope(test::j(R"({"id": 44, "title": "Our poll post"})")));
        server->clearRequests();
        shown<QPushButton>(u"postsAi"_s)->click();
        QTRY_VERIFY(inRoute<QAbstractButton>(u"aiTile_poll"_s));
        auto *generateButton = inRoute<QPushButton>(u"aiGenerate"_s);
        QVERIFY(!generateButton->isEnabled());
        QCOMPARE(inRoute<QAbstractButton>(u"aiTile_poll"_s)->accessibleName(), i18n::tr("mkt2.pcat.poll"));
        inRoute<QAbstractButton>(u"aiTile_poll"_s)->click();
        generateButton->click();
        // The label is looked up before its visibility is asked, since the lookup gives null as
        // long as there is no such label.
        QTRY_VERIFY(inRoute<QLabel>(u"aiError"_s) && inRoute<QLabel>(u"aiError"_s)->isVisible());
        QCOMPARE(inRoute<QLabel>(u"aiError"_s)->text(), u"Not enough AI credits"_s);

        // Replaces the refusal scripted above. The sheet stays open after the error with its tile
        // still chosen, so a second click on the same button is enough.
        server->onJson(POST, generate, test::envelope(test::j(R"({"id": 44})")));
        generateButton->click();
        QTRY_VERIFY(inRoute<QLineEdit>(u"postTitleInput"_s));
        // The generation answered with an id alone, so this title can only come from the record of
        // post 44, read before the form was filled.
        QCOMPARE(inRoute<QLineEdit>(u"postTitleInput"_s)->text(), u"Our poll post"_s);
        QCOMPARE(QString::fromStdString(lastBody(POST, generate).dump()), u"{\"category\":\"poll\",\"additionalInfo\":\"\"}"_s);
        QCOMPARE(requests(GET, u"/api/v1/marketing-posts/44"_s).size(), 1);
        QTRY_COMPARE(countsAsked().size(), 4);   // the list and the counters reload
        QCOMPARE(listLoads().size(), 1);
    }
};

// A class with Q_OBJECT that is defined in a .cpp needs its moc output included after the class,
// which the next line does.
KELO_TEST_MAIN(TestMarketingPosts)
#include "test_marketing_posts.moc"
