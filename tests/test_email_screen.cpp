// The e-mail inbox over its area: the debounce of the search, the mailbox
// filter and the tiles it changes, the tile texts, the tiles a reload keeps,
// the two layouts and the thread page, compose without a sending mailbox, and
// a failed load.
#include "await.h"
#include "email_fixtures.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "i18n/i18n.h"
#include "screens/email/compose_sheet.h"
#include "screens/email/email_screen.h"
#include "screens/email/thread_tile.h"
#include "screens/email/thread_view.h"
#include "ui/elided_label.h"
#include "ui/hover_feedback.h"
#include "ui/initials_avatar.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::email;

namespace {

QString text(const char *key) { return i18n::tr(QString::fromLatin1(key)); }

// `count` threads whose subjects name the load that sent them.
QList<Json> numberedThreads(int count, int load)
{
    // The ids repeat from load to load while the subjects change: load 1 and load 2 both have an
    // id "0", titled "Load 1 thread 0" and "Load 2 thread 0". A refreshed tile can thus be told
    // from a stale one of the same thread.
    QList<Json> rows;
    for (int i = 0; i < count; ++i)
        rows << Json{{"thread_id", QString::number(i)}, {"subject", QStringLiteral("Load %1 thread %2").arg(load).arg(i)}};
    return rows;
}

} // namespace

// Most tests first script the server with routes(), then call open(), which leaves one load each
// of threads, counters and mailboxes behind. The counts checked afterwards build on that: a 2
// means one reload since. Replies scripted after open() miss the first loads.
class TestEmailScreen : public QObject, test::ScreenFixture
{
    Q_OBJECT

    EmailScreen *screen_ = nullptr;

    // The three loads and the stream; the thread list unless a test scripts its own.
    void routes(const std::optional<Json> &threads = test::j(kThreadRows), const Json &accounts = test::j(kAccountRows))
    {
        inboxRoutes(*server, threads, accounts);
    }

    // The inbox, shown and settled: its first loads answered and its stream open.
    void open(EmailTimings timings = {})
    {
        screen_ = place(new EmailScreen(window.get(), timings));
        QTRY_VERIFY(!screen_->isLoading());
        // An empty mailbox list looks the same before and after its reply, so for a test without
        // mailboxes the request itself is what is waited for.
        QTRY_VERIFY(!screen_->area()->accounts().isEmpty() || requests(GET, kAccounts).size() == 1);
        QTRY_COMPARE(requests(GET, kStats).size(), 1);
        // The live row sends its event through the first stream, which has to be open by then.
        QVERIFY(server->waitForStreams(1));
    }

    // Cast to int because QCOMPARE wants the same type on both sides and the tests compare with
    // plain numbers.
    int count(const QString &path) const { return int(requests(GET, path).size()); }

    QList<ThreadTile *> tiles() const { return shownAll<ThreadTile>(u"emailThreadTile"_s); }

    // Gives one entry per tile, in tile order. A line that is absent or hidden yields an empty
    // string instead of being left out, so positions still match the threads. Visibility is asked
    // relative to the tile, so a tile that is itself out of sight does not count against its
    // lines.
    QStringList tileTexts(const char *name) const
    {
        QStringList out;
        for (ThreadTile *tile : tiles()) {
            auto *line = tile->findChild<QWidget *>(QString::fromLatin1(name));
            // A name that is not on a QLabel is taken for an ElidedLabel without a check, so this
            // may be asked only for lines of these two types.
            out << (!line || !line->isVisibleTo(tile) ? QString()
                    : qobject_cast<QLabel *>(line) ? qobject_cast<QLabel *>(line)->text()
                                                   : static_cast<ElidedLabel *>(line)->text());
        }
        return out;
    }

    // Returns null when the filter button is not shown. popup() comes back at once, where exec()
    // would block the test until the menu closed; it takes global coordinates, hence the mapping
    // of the button's lower left corner.
    QMenu *filterMenu() const
    {
        auto *button = shown<QToolButton>(u"emailAccountFilter"_s);
        if (!button)
            return nullptr;
        button->menu()->popup(button->mapToGlobal(QPoint(0, button->height())));
        return button->menu();
    }

    // Triggers the first entry with exactly this text. trigger() does not close an open menu, so
    // it is hidden by hand. A text that is not found fails the test, but ends only this method,
    // and the caller goes on.
    void choose(QMenu *menu, const QString &entry)
    {
        for (QAction *action : menu->actions()) {
            if (action->text() == entry) {
                action->trigger();
                menu->hide();
                return;
            }
        }
        QFAIL(qPrintable(u"no menu entry "_s + entry));
    }

private Q_SLOTS:
    void init()
    {
        startClient();
        QVERIFY(signIn(u"staff"_s, {u"email.view"_s}));
        // 1200 is over the 920 at which the layout turns wide, so tests that do not resize the
        // window get the list and the detail side by side.
        QVERIFY(showWindow(QSize(1200, 800)));
    }

    void cleanup()
    {
        // The screen belongs to the test that opened it, and the next open() builds a new one, so
        // the pointer is not carried over.
        screen_ = nullptr;
        endClient();
    }

    void searchSendsTrimmedTextAfterThePause()
    {
        routes();
        open();
        auto *search = shown<QLineEdit>(u"emailSearch"_s);
        QTest::keyClicks(search, u"  oak "_s);
        // Started after the last key, so the figure covers the pause that follows the typing. The
        // first thread load came from open(), and the second is the search.
        QElapsedTimer sinceLastKey;
        sinceLastKey.start();
        QTRY_COMPARE(count(kThreads), 2);
        QVERIFY2(sinceLastKey.elapsed() >= 350, qPrintable(QString::number(sinceLastKey.elapsed())));
        QCOMPARE(lastRequest(GET, kThreads)->queryValue(u"search"_s), u"oak"_s);
        // A search concerns the list alone; the counters stay at the one load of open().
        QCOMPARE(taken->sent(GET, kStats), 1);
        // One load for the whole text: another pause brings none.
        test::waitPast(EmailTimings().search);
        QCOMPARE(count(kThreads), 2);
        QCOMPARE(count(kStats), 1);
    }

    void filterMenuChoosesAMailboxAndLeavesTheCounters()
    {
        routes();
        open();
        // A tile names its mailbox by the label, or by the address when there is none, as long as
        // several mailboxes are mixed in the list.
        QTRY_COMPARE(tileTexts("emailTileAccount"), (QStringList{u"Sales"_s, u"info@sevan.am"_s}));
        QMenu *menu = filterMenu();
        QVERIFY(menu);
        QStringList entries;
        for (QAction *action : menu->actions()) {
            entries << action->text();
            QVERIFY2(!action->isChecked(), "no entry is marked without a filter");
        }
        QCOMPARE(entries, (QStringList{text("email.allAccounts"), u"Sales (sales@sevan.am)"_s, u"info@sevan.am"_s}));
        choose(menu, u"info@sevan.am"_s);
        QTRY_COMPARE(count(kThreads), 2);
        QCOMPARE(lastRequest(GET, kThreads)->queryValue(u"account_id"_s), u"2"_s);
        QCOMPARE(screen_->area()->accountFilter(), std::optional<qint64>(2));
        // With one mailbox chosen its name would say the same on each tile, so the line is empty.
        // Both tiles remain because the scripted reply is the same whatever the query asks.
        QTRY_COMPARE(tileTexts("emailTileAccount"), (QStringList{QString(), QString()}));

        menu = filterMenu();
        QVERIFY(menu->actions().at(2)->isChecked());
        choose(menu, text("email.allAccounts"));
        QTRY_COMPARE(count(kThreads), 3);
        // Going back to all accounts drops the parameter altogether; an empty account_id would be
        // a different request.
        QVERIFY(!lastRequest(GET, kThreads)->hasQuery(u"account_id"_s));
        QCOMPARE(screen_->area()->accountFilter(), std::nullopt);
        QTRY_COMPARE(tileTexts("emailTileAccount"), (QStringList{u"Sales"_s, u"info@sevan.am"_s}));
        // A counter load would go with the list's.
        QCOMPARE(taken->sent(GET, kStats), 1);
        QCOMPARE(count(kStats), 1);
    }

    void withoutAccountsNoFilterAndNoCompose()
    {
        // The threads still load, so what changes here is due to the missing mailboxes alone.
        routes(test::j(kThreadRows), Json::array());
        open();
        QVERIFY(!shown<QToolButton>(u"emailAccountFilter"_s));
        // The compose button stays in place without mailboxes. Clicking it explains why in a snack
        // and opens no route.
        QTest::mouseClick(shown<QToolButton>(u"emailCompose"_s), Qt::LeftButton);
        QTRY_COMPARE(snack(), text("email.noAccounts"));
        QVERIFY(!route());
    }

    void sentComposeReloadsListAndCounters()
    {
        routes();
        server->onJson(POST, u"/api/v1/email/send"_s, test::envelope(nullptr));
        open();
        QTest::mouseClick(shown<QToolButton>(u"emailCompose"_s), Qt::LeftButton);
        QTRY_VERIFY(inRoute<ComposeSheet>(u"emailCompose"_s));
        // Only the mailbox that can send is offered.
        QCOMPARE(inRoute<QComboBox>(u"emailComposeAccount"_s)->count(), 1);
        QTest::keyClicks(inRoute<QLineEdit>(u"emailComposeTo"_s), u"ann@x.am"_s);
        QTest::keyClicks(inRoute<QLineEdit>(u"emailComposeSubject"_s), u"Hello"_s);
        QTest::mouseClick(inRoute<QPushButton>(u"emailComposeSend"_s), Qt::LeftButton);
        // The sheet closes first and the inbox reloads as a result, so the counts are polled after
        // this. The mailboxes are not part of that reload and stay at one request.
        QTRY_VERIFY(!route());
        QTRY_COMPARE(count(kThreads), 2);
        QTRY_COMPARE(count(kStats), 2);
        QCOMPARE(count(kAccounts), 1);
    }

    void cleanPreviewDropsAddressesAndBlanks_data()
    {
        QTest::addColumn<QString>("preview");
        QTest::addColumn<QString>("cleaned");
        // An address in brackets goes together with its brackets, a bare one goes up to the next
        // blank, and the runs of blanks and line breaks left over shrink to one blank: "Hi there
        // Bye".
        QTest::newRow("bracketed and bare") << u"Hi [https://a.b/x] there https://c.d\n\nBye"_s << u"Hi there Bye"_s;
        // The whole bracket goes, with the "b" behind the address. Treated as a bare address it
        // would end at the blank and leave "b ]" behind.
        QTest::newRow("bracket with blanks") << u"See [ http://x.am/a b ] now"_s << u"See now"_s;
        // Nothing but blanks is left, which comes back as an empty string; the tile then shows the
        // sender alone.
        QTest::newRow("only addresses") << u"https://a.am [http://b.am]"_s << QString();
        // The scheme is matched in lower case only, so this one passes through unchanged.
        QTest::newRow("scheme in capitals stays") << u"HTTPS://A.AM x"_s << u"HTTPS://A.AM x"_s;
        QTest::newRow("brackets without address") << u"[note] ok"_s << u"[note] ok"_s;
    }

    void cleanPreviewDropsAddressesAndBlanks()
    {
        QFETCH(QString, preview);
        QFETCH(QString, cleaned);
        QCOMPARE(email_screen::cleanPreview(preview), cleaned);
    }

    void tileFallbacks_data()
    {
        QTest::addColumn<QByteArray>("thread");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("preview");
        QTest::addColumn<QString>("letter");
        QTest::addColumn<QString>("unread");
        // An empty subject becomes a dash. Without a name, an address or a preview, both the
        // second line and the avatar show a question mark, and the missing unread count leaves its
        // badge out.
        QTest::newRow("nothing known") << QByteArray(R"({"thread_id": "a", "subject": ""})") << u"—"_s << u"?"_s
                                       << u"?"_s << QString();
        // The preview is an address and cleans to nothing, so the line holds just the sender, with
        // no dash after it. The avatar takes the first letter of the address, in upper case.
        QTest::newRow("preview of addresses only")
            << QByteArray("{\"thread_id\": \"b\", \"subject\": \"Hi\", \"last_from_address\": \"ann@x.am\", "
                          "\"preview\": \"https://x.am\", \"unread_count\": 3}")
            << u"Hi"_s << u"ann@x.am"_s << u"A"_s << u"3"_s;
        // The name wins over the address and is joined to the preview by a dash. The tags stay in
        // the text as they came, and the avatar shows a single letter, "T" for "tigran Mets".
        QTest::newRow("name before address")
            << QByteArray(R"({"thread_id": "c", "subject": "Hi", "last_from_name": "tigran Mets", "last_from_address": "t@x.am", "preview": "Hello <b>there</b>"})")
            << u"Hi"_s << u"tigran Mets — Hello <b>there</b>"_s << u"T"_s << QString();
    }

    void tileFallbacks()
    {
        QFETCH(QByteArray, thread);
        QFETCH(QString, subject);
        QFETCH(QString, preview);
        QFETCH(QString, letter);
        QFETCH(QString, unread);
        routes(test::arrayOf({test::j(thread)}));
        open();
        QTRY_COMPARE(tiles().size(), 1);
        QCOMPARE(tileTexts("emailTileSubject"), QStringList{subject});
        QCOMPARE(tileTexts("emailTilePreview"), QStringList{preview});
        QCOMPARE(tiles().first()->findChild<InitialsAvatar *>()->shownInitials(), letter);
        QCOMPARE(tileTexts("emailTileUnread"), QStringList{unread});
    }

    void longListGrowsAsItScrolls()
    {
        QList<Json> rows;
        // 70 threads make two full batches of 30 and a last one of 10, so the tiles go 30, 60, 70.
        for (int i = 0; i < 70; ++i)
            rows << Json{{"thread_id", QString::number(i)}, {"subject", QStringLiteral("Thread %1").arg(i)}};
        routes(test::arrayOf(rows));
        open();
        QTRY_COMPARE(tiles().size(), 30);
        QScrollBar *bar = shown<QScrollArea>(u"emailThreadList"_s)->verticalScrollBar();
        // Scrolling to the end only counts once the layout has made room for the tiles added last.
        QTRY_VERIFY(bar->maximum() > 0);
        for (const int expected : {60, 70}) {
            const int before = bar->maximum();
            bar->setValue(before);
            QTRY_COMPARE(tiles().size(), expected);
            // The next round needs a longer range: setting the bar to the value it already has
            // emits no signal, and no further batch would be added.
            QTRY_VERIFY(bar->maximum() > before);
        }
        QCOMPARE(tileTexts("emailTileSubject").last(), u"Thread 69"_s);
    }

    // A reload of the list refreshes every tile the user has scrolled to, where
    // they were; a new search is a new list and starts with one batch.
    void aReloadKeepsTheTilesScrolledTo_data()
    {
        QTest::addColumn<QString>("reload");
        QTest::addColumn<int>("kept");
        QTest::newRow("refresh button") << u"refresh"_s << 60;
        QTest::newRow("live event") << u"live"_s << 60;
        QTest::newRow("a new search") << u"search"_s << EmailScreen::kTileBatch;
    }

    void aReloadKeepsTheTilesScrolledTo()
    {
        QFETCH(QString, reload);
        QFETCH(int, kept);
        int loads = 0;
        // The replies are numbered as they are asked for, so open() receives load 1 and the reload
        // under test load 2.
        server->respond(GET, kThreads, [&loads](const test::RecordedRequest &) {
            return test::ScriptedReply::json(test::envelope(test::arrayOf(numberedThreads(70, ++loads))));
        });
        // No thread list is passed, which leaves the numbered replies above in force.
        routes(std::nullopt);
        // Shortened pauses, 20 ms for the search and 50 ms for a live event, keep the rows quick.
        open({.search = std::chrono::milliseconds(20), .live = std::chrono::milliseconds(50)});
        QTRY_COMPARE(tiles().size(), EmailScreen::kTileBatch);
        QScrollBar *bar = shown<QScrollArea>(u"emailThreadList"_s)->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        QTRY_COMPARE(tiles().size(), 60);
        // Once the second batch is laid out, the old end lies in the middle of a longer range. The
        // position noted next is therefore one that a reload could lose, and not the end, where
        // more tiles would be added.
        QTRY_VERIFY(bar->maximum() > bar->value());
        const int place = bar->value();
        if (reload == u"refresh")
            shown<QToolButton>(u"emailRefresh"_s)->click();
        else if (reload == u"live")
            server->streams().first()->sendEvent(u"new_message"_s, "{}");
        else
            QTest::keyClicks(shown<QLineEdit>(u"emailSearch"_s), u"oak"_s);
        QVERIFY(taken->waitFor(GET, kThreads, 2));
        // value(0) gives an empty string while there are no tiles, where first() would assert. As
        // soon as the new subject shows, the reload has been drawn and the plain comparisons below
        // can follow.
        QTRY_COMPARE(tileTexts("emailTileSubject").value(0), u"Load 2 thread 0"_s);
        QCOMPARE(tiles().size(), kept);
        QCOMPARE(tileTexts("emailTileSubject").last(), u"Load 2 thread "_s + QString::number(kept - 1));
        // A new search starts a new list, so there is no former position to hold it to.
        if (kept > EmailScreen::kTileBatch)
            QTRY_COMPARE(bar->value(), place);
    }

    void emptyListStillSearches()
    {
        routes(Json::array());
        open();
        // An empty list is not an error: it has its own text, and the search stays so that the
        // user can look for something else.
        QVERIFY(shown<QLabel>(u"emailNoThreads"_s));
        QCOMPARE(shown<QLabel>(u"emailNoThreads"_s)->text(), text("email.noThreads"));
        QVERIFY(shown<QLineEdit>(u"emailSearch"_s));
    }

    void layoutFollowsTheWindowWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        // The two widths sit on either side of the switch: 919 is still narrow, 920 already wide.
        QTest::newRow("919") << 919 << false;
        QTest::newRow("920") << 920 << true;
    }

    void layoutFollowsTheWindowWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        // Resized before the screen is built, so the check concerns the layout it starts with.
        window->resize(width, 800);
        routes();
        server->onJson(GET, kThreadOne, test::envelope(Json::array()));
        open();
        QCOMPARE(screen_->isWide(), wide);
        // The placeholder for the detail belongs to the wide layout, where its side is there
        // before a thread is chosen.
        QCOMPARE(bool(shown(u"emailEmptyDetail"_s)), wide);
        QTRY_COMPARE(tiles().size(), 2);
        // Opening a thread can reload the list and replace its tiles, so the tile is held by a
        // QPointer, which turns null if it is deleted. The wide branch asks for the tiles afresh
        // for the same reason.
        QPointer<ThreadTile> first = tiles().first();
        HoverFeedback::of(first)->click();
        if (wide) {
            QTRY_VERIFY(screen_->threadView());
            QCOMPARE(screen_->selectedId(), std::optional<QString>(u"<t1@hotel.am>"_s));
            QTRY_VERIFY(!tiles().isEmpty() && tiles().first()->isSelected());
            QVERIFY(!route());
        } else {
            QTRY_VERIFY(route());
            QVERIFY(route()->findChild<ThreadScreen *>());
            QVERIFY(!screen_->threadView());
            // The list is out of sight under the pushed page, unselected.
            QVERIFY(first && !first->isSelected() && !first->isVisible());
        }
        // Either layout must ask for the thread once, not a second time for the page or the
        // selection.
        QTRY_COMPARE(server->requestsTo(GET, kThreadOne).size(), 1);
    }

    void closedThreadPageReloadsListAndCountersOnce()
    {
        // 700 is below the switch at 920, so the thread opens as a page of its own.
        window->resize(700, 800);
        routes();
        server->onJson(GET, kThreadOne, test::envelope(Json::array()));
        open();
        QTRY_COMPARE(tiles().size(), 2);
        HoverFeedback::of(tiles().first())->click();
        QTRY_VERIFY(route());
        QTRY_COMPARE(server->requestsTo(GET, kThreadOne).size(), 1);
        QVERIFY(taken->waitFor(GET, kThreadOne, 1));
        // Inside the page the thread tells nobody of its loads.
        QCOMPARE(taken->sent(GET, kThreads), 1);
        QCOMPARE(count(kThreads), 1);
        QTest::mouseClick(route()->findChild<QToolButton *>(u"pageBack"_s), Qt::LeftButton);
        QTRY_VERIFY(!route());
        // Leaving the page is what brings the reload, for reading may have changed both the list
        // and the unread counter. Each goes from 1 to 2.
        QTRY_COMPARE(count(kThreads), 2);
        QTRY_COMPARE(count(kStats), 2);
        // A reload asked for twice would go once the first has its reply.
        QVERIFY(taken->waitFor(GET, kThreads, 2));
        QVERIFY(taken->waitFor(GET, kStats, 2));
        QCOMPARE(taken->sent(GET, kThreads), 2);
        QCOMPARE(taken->sent(GET, kStats), 2);
        QCOMPARE(count(kThreads), 2);
        QCOMPARE(count(kStats), 2);
    }

    void selectedThreadViewSurvivesReloads()
    {
        routes();
        server->onJson(GET, kThreadOne, test::envelope(Json::array()));
        open();
        QTRY_COMPARE(tiles().size(), 2);
        HoverFeedback::of(tiles().first())->click();
        QTRY_VERIFY(screen_->threadView());
        // Kept to compare identities after the reload; it is not dereferenced, so a replaced view
        // would fail the comparison and do no harm.
        ThreadView *view = screen_->threadView();
        // The view's load reports a change: the inbox reloads, and keeps the same view.
        QTRY_COMPARE(count(kThreads), 2);
        QVERIFY(taken->waitFor(GET, kThreads, 2));
        QTRY_VERIFY(!screen_->isLoading());
        // One more turn of the event loop, so that a view replaced just after the load would be
        // noticed.
        QVERIFY(test::nextTurn());
        QCOMPARE(screen_->threadView(), view);
        // The inbox reload must not make the thread load again. Otherwise that load would report a
        // change in its turn, and the two would keep each other going.
        QCOMPARE(taken->sent(GET, kThreadOne), 1);
        QCOMPARE(server->requestsTo(GET, kThreadOne).size(), 1);
    }

    void failedLoadShowsRetry()
    {
        server->onJson(GET, kThreads, test::failure("Mail server is down"), 503);
        // Passing no list keeps the failure scripted above. The mailboxes, counters and stream are
        // still answered, so open() gets through, and a failed load also ends isLoading().
        routes(std::nullopt);
        open();
        // The label does not exist until the failure has been shown, so each attempt checks for
        // null before reading its text.
        QTRY_COMPARE(shown<QLabel>(u"emailErrorText"_s) ? shown<QLabel>(u"emailErrorText"_s)->text() : QString(),
                     u"Mail server is down"_s);
        // Takes the place of the failure before the click, so the retry is the first load to see
        // the good list.
        server->onJson(GET, kThreads, test::envelope(test::j(kThreadRows)));
        QTest::mouseClick(shown<QPushButton>(u"emailRetry"_s), Qt::LeftButton);
        QTRY_COMPARE(tiles().size(), 2);
    }
};

KELO_TEST_MAIN(TestEmailScreen)
#include "test_email_screen.moc"
