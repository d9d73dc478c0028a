// A supplier's prices as a person meets them: the price lists and share
// links tabs of the supplier's page (what each right shows, the locked tabs
// that ask nothing, the list form's bodies and paths, the link cards by
// status, renewing, revoking and deleting a link, a new link's sheet), a
// price list's page (its controls by right, a version's items read on first
// opening, publishing, the manual entry, the price item form's body and
// checks, every action off while its request runs) and the review page.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "supplier_fixtures.h"
#include "test_main.h"

#include "api/api_client.h"
#include "areas/suppliers/price_list_area.h"
#include "areas/suppliers/share_review_area.h"
#include "areas/suppliers/supplier_area.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "screens/suppliers/price_list_screen.h"
#include "screens/suppliers/share_screens.h"
#include "screens/suppliers/supplier_detail_screen.h"
#include "widgets/supplier_kit.h"
#include "ui/busy_button.h"
#include "ui/elided_label.h"
#include "ui/modal_route.h"
#include "ui/responsive.h"
#include "ui/snack_bar.h"
#include "widgets/form/date_input.h"
#include "widgets/pill.h"
#include "widgets/responsive_table.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::suppliers;
using models::textAt;

namespace {

// One compact line of text lets a test compare a whole body at once. An extra or missing key
// fails, and so does another number form, such as 520 where 520.0 is expected. Key order counts
// too: the expected texts put "name" before "currency", the order in which a form builds them, not
// the alphabet's.
QString dumpOf(const Json &value) { return QString::fromStdString(value.dump()); }

// Presses the control a screen reader knows by that name below `root` (a table's row action).
bool pressNamed(QWidget *root, const QString &name)
{
    // A breadth-first walk: nodes are taken from the front and their children join at the back, so
    // the match nearest the root wins.
    QList<QAccessibleInterface *> todo{QAccessible::queryAccessibleInterface(root)};
    while (!todo.isEmpty()) {
        QAccessibleInterface *node = todo.takeFirst();
        // An accessible interface can be null, for the root as well as for a child, so nulls are
        // dropped here and not before they enter the list.
        if (!node)
            continue;
        // The name must match exactly, and a node without actions is passed over, so a plain text
        // cell with the same name does not end the search.
        if (node->text(QAccessible::Name) == name && node->actionInterface()) {
            // True means the press was asked for, not that anything came of it; callers wait for
            // the form or the question themselves.
            node->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            return true;
        }
        for (int i = 0; i < node->childCount(); ++i)
            todo.append(node->child(i));
    }
    // Callers put this under QTRY_VERIFY, so false means "not there yet" and the search is run
    // again while the table fills.
    return false;
}

// Handed to the price list page as its source of catalog items, so no test has to script a reply
// for the catalog. Tests choose by these ids: 16 is the Bulb and 15 the Cable.
QCoro::Task<QList<CatalogItem>> twoItems()
{
    co_return QList<CatalogItem>{suppliers::readCatalogItem(test::j(R"({"id": 15, "item_name": "Cable", "supplier_sku": "NYM"})")),
                                 suppliers::readCatalogItem(test::j(R"({"id": 16, "item_name": "Bulb", "supplier_sku": "LED"})"))};
}

// Turns short words into the page's rights. An unknown or misspelt word is silently ignored, which
// leaves its right off.
PriceListRights allowed(const QStringList &rights)
{
    // Filled by position: edit, view, costs, publish. All four values are bools, so swapping two
    // would still compile and would quietly test the wrong right. For example, {"edit", "view"}
    // gives true, true, false, false.
    return PriceListRights{rights.contains(u"edit"_s), rights.contains(u"view"_s), rights.contains(u"costs"_s),
                           rights.contains(u"publish"_s)};
}

} // namespace

// The tests share one pattern: script the server's replies, open a screen, act on its widgets by
// object name, then check the requests that arrived and what is shown. Request counts add up over
// a test, so waiting for 2 reads of a list means the first load and one reload. QObject has to
// stay the first base, because moc requires it in multiple inheritance.
class TestSupplierPricesPages : public QObject, SupplierPagesFixture
{
    Q_OBJECT

    SupplierDetailScreen *openDetail(const QStringList &rights, const QByteArray &record = R"({"id": 7, "default_currency": "USD"})")
    {
        // The default record has id 7, which the paths of the tests repeat, and the currency USD,
        // which a new price list takes over. Callers check the pointer before they use it.
        return openSupplier(rights, test::j(record));
    }

    // Opens the page of price list 4 with the given rights. It returns once the versions have been
    // asked for, which can be before their cards stand on the page, so tests still wait for a card
    // or a button.
    SupPriceListDetailScreen *openPage(const PriceListRights &rights, const QByteArray &versions = kVersions)
    {
        // Both replies are scripted before the page is built, so that they are ready whenever it
        // asks.
        server->onJson(GET, priceListAt(4), test::envelope(test::j(kPriceList)));
        server->onJson(GET, versionsOf(4), test::envelope(test::j(versions)));
        auto *page = place(new SupPriceListDetailScreen(4, rights, &twoItems, window.get()));
        // QVERIFY cannot be used in a function that returns a value, since it leaves with a bare
        // return. The helper gives back null instead and the calling test does the QVERIFY.
        if (!taken->waitFor(GET, versionsOf(4), 1))
            return nullptr;
        return page;
    }

    // Opens the review of link 3 of supplier 7. The link's JSON must carry the id 3, because the
    // scripted paths are fixed to it; its status decides which answers the page offers.
    SupShareReviewScreen *openReview(const QByteArray &link, const Json &items, const Json &events = Json::array())
    {
        server->onJson(GET, shareOf(7, 3, u"/items"_s), test::envelope(items));
        server->onJson(GET, shareOf(7, 3, u"/events"_s), test::envelope(events));
        // The link is handed over ready-made through its own JSON reader, so a test can vary its
        // status without a reply for the link itself.
        auto *page = place(new SupShareReviewScreen(7, ShareLink::fromJson(test::j(link)), window.get()));
        if (!taken->waitFor(GET, shareOf(7, 3, u"/events"_s), 1))
            return nullptr;
        return page;
    }

    // The card of a version, once shown.
    QWidget *card(qint64 versionId) const
    {
        // Cards are found by the version id they carry as a property, not by their place, so a
        // test does not depend on the order of the cards.
        for (QWidget *c : shownAll(u"supVersionCard"_s)) {
            if (c->property("versionId").toLongLong() == versionId)
                return c;
        }
        // Null while the card is not there yet; tests poll for it with QTRY_VERIFY.
        return nullptr;
    }
    // Finds a shown child of a version's card by object name. The card is looked up anew at every
    // call, so the result belongs to the cards on the page now and not to ones from before a
    // reload. Null if the card or the child is missing.
    template <typename W = QWidget>
    W *inCard(qint64 versionId, const QString &name) const
    {
        QWidget *c = card(versionId);
        return c ? test::shownChild<W>(c, name) : nullptr;
    }

    // The items table of a version, opened from its card's items button.
    ResponsiveTable *openItems(qint64 versionId) const
    {
        // Precondition: the reply for the version's items is already scripted, because the click
        // below starts the request.
        QPushButton *items = nullptr;
        // The assignment inside the condition is intended: every try looks the button up again,
        // and the wait ends on the first pointer that is not null.
        if (!QTest::qWaitFor([&] { return (items = inCard<QPushButton>(versionId, u"supVersionItems"_s)) != nullptr; }))
            return nullptr;
        items->click();
        ResponsiveTable *table = nullptr;
        // The result of this wait is left unread on purpose. On a timeout the table is still null,
        // and the caller's check fails on that.
        QTest::qWaitFor([&] { return (table = inCard<ResponsiveTable>(versionId, u"supVersionItemsTable"_s)) != nullptr; });
        return table;
    }

    // Returns those of the given names that are shown, in the order of the given list and not of
    // the layout, so expected lists must use the same order. A name counts once however many
    // widgets bear it: two cards that both have supPriceListOpen give one entry.
    QStringList shownButtons(QWidget *root, const QStringList &names) const
    {
        QStringList seen;
        for (const QString &name : names) {
            if (test::shownChild(root, name))
                seen << name;
        }
        return seen;
    }

private Q_SLOTS:
    // Qt Test calls this once, before the first test, so language and theme are settled before any
    // window is built.
    void initTestCase() { useEnglishLight(this); }
    // Runs before every test and again before every data row, so each row starts with its own
    // client and window, and its request counts start from zero.
    void init()
    {
        startClient();
        // One fixed size for all tests, so a responsive layout does not vary with the machine. If
        // this check fails, Qt Test skips the test function.
        QVERIFY(showWindow(QSize(1200, 860)));
    }
    // Qt Test calls this even when a failed check has left the test early.
    void cleanup() { endClient(); }

    // ---- The supplier's price lists tab -------------------------------------------------------

    void thePriceListsByRight_data()
    {
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<QStringList>("buttons");
        // Opening a list needs no more than the right to view; adding, editing and deleting come
        // with the edit right in the next row.
        QTest::newRow("view only: open") << QStringList{u"supplier_prices.view"_s} << QStringList{u"supPriceListOpen"_s};
        QTest::newRow("view and edit: all")
            << QStringList{u"supplier_prices.view"_s, u"supplier_prices.edit"_s}
            << QStringList{u"supPricesAdd"_s, u"supPriceListEdit"_s, u"supPriceListDelete"_s, u"supPriceListOpen"_s};
    }
    void thePriceListsByRight()
    {
        QFETCH(QStringList, rights);
        QFETCH(QStringList, buttons);
        SupplierDetailScreen *screen = openDetail(rights);
        QVERIFY(screen);
        // The two records differ on purpose. The first has its name under price_list_name and no
        // currency; the second uses name and has no versions_count. Both must still make a
        // complete card.
        server->onJson(GET, priceListsOf(7), test::envelope(test::j(R"([{"id": 4, "price_list_name": "Retail", "versions_count": 2},
            {"id": 5, "name": "Old", "currency": "EUR"}])")));
        // Choosing the tab is what starts the request, so the reply has to be scripted above this
        // line.
        screen->tabs()->setCurrentIndex(SupplierDetailScreen::prices);
        QVERIFY(taken->waitFor(GET, priceListsOf(7), 1));
        QTRY_COMPARE(shownAll(u"supPriceListCard"_s).size(), 2);
        // The missing currency falls back to AMD, not to the supplier's USD, and the missing count
        // reads as 0.
        QCOMPARE(textsOf(shownAll<QLabel>(u"supPriceListMeta"_s)),
                 (QStringList{u"AMD · "_s + i18n::trv(u"sup.versions_count_x"_s, {{u"count"_s, u"2"_s}}),
                              u"EUR · "_s + i18n::trv(u"sup.versions_count_x"_s, {{u"count"_s, u"0"_s}})}));
        QCOMPARE(shownButtons(window.get(), {u"supPricesAdd"_s, u"supPriceListEdit"_s, u"supPriceListDelete"_s, u"supPriceListOpen"_s}),
                 buttons);
        // The tab's count is a label set as the tab's right-hand button. The cast gives null if no
        // label is there, which the next check reports before the text is read.
        auto *count = qobject_cast<QLabel *>(screen->tabs()->tabButton(SupplierDetailScreen::prices, QTabBar::RightSide));
        QVERIFY(count);
        QCOMPARE(count->text(), u"2"_s);
    }

    void aLockedTabAsksNothing_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("locked");
        QTest::addColumn<QString>("path");
        // The int() gives the cell the type of its column; Qt Test refuses a cell whose type
        // differs from the one given to addColumn.
        QTest::newRow("price lists without the right to view") << int(SupplierDetailScreen::prices) << u"supPricesLocked"_s
                                                               << priceListsOf(7);
        QTest::newRow("share links without the right to manage") << int(SupplierDetailScreen::shares) << u"supSharesLocked"_s
                                                                 << sharesOf(7);
    }
    void aLockedTabAsksNothing()
    {
        QFETCH(int, tab);
        QFETCH(QString, locked);
        QFETCH(QString, path);
        // The only right held is one that opens neither tab, so the same sign-in serves both rows.
        SupplierDetailScreen *screen = openDetail({u"suppliers.edit"_s});
        QVERIFY(screen);
        // A locked tab is dimmed to less than half opacity, yet it can still be chosen; it then
        // shows its locked notice in place of the content.
        QVERIFY(screen->tabs()->tabTextColor(tab).alphaF() < 0.5);
        screen->tabs()->setCurrentIndex(tab);
        QTRY_VERIFY(shown(locked));
        // The zero below is worth something only after this: read right after the click, it would
        // hold even if a request were about to start.
        QVERIFY(idle());
        QCOMPARE(asked(GET, path), 0);
        // The tab has no count either, since nothing was read that could be counted.
        QVERIFY(!screen->tabs()->tabButton(tab, QTabBar::RightSide));
    }

    void thePriceListForm_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        // Nothing but the name is typed here. The currency comes from the supplier's record, the
        // empty notes go out as null and not as empty text, and the status starts as active.
        QTest::newRow("a new list in the supplier's currency")
            << false << priceListsOf(7) << u"{\"name\":\"Spring\",\"currency\":\"USD\",\"notes\":null,\"status\":\"active\"}"_s;
        // Typing goes to the end of the stored name, so "Retail" and "Spring" make "RetailSpring".
        // The list keeps its own CNY although the supplier's currency is USD.
        QTest::newRow("a stored list, its description kept as notes, without the supplier's id")
            << true << priceListAt(4)
            << u"{\"name\":\"RetailSpring\",\"currency\":\"CNY\",\"notes\":\"Old terms\",\"status\":\"inactive\"}"_s;
    }
    void thePriceListForm()
    {
        QFETCH(bool, edit);
        QFETCH(QString, path);
        QFETCH(QString, body);
        SupplierDetailScreen *screen = openDetail({u"supplier_prices.view"_s, u"supplier_prices.edit"_s});
        QVERIFY(screen);
        // One stored list serves both rows: the edit row needs its card for the edit button, and
        // the row for a new list simply ignores it.
        server->onJson(GET, priceListsOf(7), test::envelope(test::j(R"([{"id": 4, "name": "Retail", "currency": "CNY",
            "description": "Old terms", "status": "inactive"}])")));
        // A held reply lets the request arrive but leaves it unanswered until releaseAll(), which
        // gives the test time to look at the form while it waits.
        server->on(edit ? PUT : POST, path, test::ScriptedReply::json(test::envelope(nullptr)).held());
        screen->tabs()->setCurrentIndex(SupplierDetailScreen::prices);
        QVERIFY(press(edit ? u"supPriceListEdit"_s : u"supPricesAdd"_s));
        QLineEdit *name = nullptr;
        // The form opens a little after the press, so the pointer is looked up and assigned anew
        // at every try.
        QTRY_VERIFY(name = inRoute<QLineEdit>(u"supPlNameInput"_s));
        QTest::keyClicks(name, u"Spring"_s);
        QPushButton *save = inRoute<QPushButton>(u"supPlSave"_s);
        save->click();
        // The request has to have arrived before its body can be read on the next line.
        QVERIFY(server->waitForHeld(1));
        QCOMPARE(dumpOf(lastBody(edit ? PUT : POST, path)), body);
        // The form waits for the server's answer with its Save off.
        QVERIFY(route());
        QVERIFY(!save->isEnabled());
        server->releaseAll();
        // The form closes on the server's answer, not on the click: it was still open while the
        // reply was held.
        QTRY_VERIFY(!route());
        // The first read came with choosing the tab, the second is the reload after the save.
        QVERIFY(taken->waitFor(GET, priceListsOf(7), 2));
    }

    // Two refusals in turn. The first is the form's own, as the name is empty; the second is the
    // server's, with status 422, once a name is typed.
    void aRefusedListKeepsItsForm()
    {
        SupplierDetailScreen *screen = openDetail({u"supplier_prices.view"_s, u"supplier_prices.edit"_s});
        QVERIFY(screen);
        server->onJson(GET, priceListsOf(7), test::envelope(Json::array()));
        server->onJson(POST, priceListsOf(7), test::failure("The price list needs a currency"), 422);
        screen->tabs()->setCurrentIndex(SupplierDetailScreen::prices);
        QVERIFY(press(u"supPricesAdd"_s));
        QLineEdit *name = nullptr;
        QTRY_VERIFY(name = inRoute<QLineEdit>(u"supPlNameInput"_s));
        inRoute<QPushButton>(u"supPlSave"_s)->click();
        // The fault is shown at the name field itself, whereas the server's refusal further down
        // appears in the snack bar.
        QTRY_COMPARE(faultShown(name), i18n::tr("sup.req_name"));
        QCOMPARE(asked(POST, priceListsOf(7)), 0);
        QTest::keyClicks(name, u"Spring"_s);
        inRoute<QPushButton>(u"supPlSave"_s)->click();
        // The server's own text is set into the form's message, so the reader learns the reason as
        // well as the failure.
        QTRY_COMPARE(snack(), i18n::trv(u"sup.price_list_save_failed_x"_s, {{u"e"_s, u"The price list needs a currency"_s}}));
        QVERIFY(route());
        // What was typed survives the refusal, so the save can be tried again without typing it
        // anew.
        QCOMPARE(name->text(), u"Spring"_s);
    }

    void aListIsDeletedAfterTheQuestion()
    {
        SupplierDetailScreen *screen = openDetail({u"supplier_prices.view"_s, u"supplier_prices.edit"_s});
        QVERIFY(screen);
        server->onJson(GET, priceListsOf(7), test::envelope(test::j(R"([{"id": 4, "name": "Retail"}])")));
        server->onJson(DELETE, priceListAt(4), test::envelope(nullptr));
        screen->tabs()->setCurrentIndex(SupplierDetailScreen::prices);
        QVERIFY(press(u"supPriceListDelete"_s));
        QTRY_COMPARE(dialogMessage(), i18n::tr("sup.price_list_delete_confirm"));
        // True confirms the question and false cancels it; the DELETE is looked for only after the
        // dialog has been answered.
        QVERIFY(answerDialogAndWait(true));
        QVERIFY(taken->waitFor(DELETE, priceListAt(4), 1));
        // The second read is the reload after the deletion; without it the deleted list would stay
        // on the tab.
        QVERIFY(taken->waitFor(GET, priceListsOf(7), 2));
    }

    void anOpenedListReloadsTheTabWhenItCloses()
    {
        SupplierDetailScreen *screen = openDetail({u"supplier_prices.view"_s});
        QVERIFY(screen);
        server->onJson(GET, priceListsOf(7), test::envelope(test::j(R"([{"id": 4, "name": "Retail"}])")));
        // These two replies are for the page that the Open button brings up. They are scripted
        // before the press because that page asks for them as it opens.
        server->onJson(GET, priceListAt(4), test::envelope(test::j(kPriceList)));
        server->onJson(GET, versionsOf(4), test::envelope(test::j(kVersions)));
        screen->tabs()->setCurrentIndex(SupplierDetailScreen::prices);
        QVERIFY(press(u"supPriceListOpen"_s));
        // The first half guards the second: route() is null until the page has been pushed, and
        // findChild must not be called on null.
        QTRY_VERIFY(route() && route()->findChild<SupPriceListDetailScreen *>());
        QVERIFY(taken->waitFor(GET, versionsOf(4), 1));
        // Closes the page without accepting anything. The tab has to reload all the same, because
        // versions may have changed while the page was open.
        route()->reject();
        QVERIFY(taken->waitFor(GET, priceListsOf(7), 2));
    }

    // ---- The share links tab ------------------------------------------------------------------

    void theLinkCards_data()
    {
        QTest::addColumn<QByteArray>("link");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QStringList>("buttons");
        // The full set of buttons. Of the rows below only the submitted link has all five, since
        // sending back applies to what was submitted.
        const QStringList all{u"supShareView"_s, u"supShareRotate"_s, u"supShareReturn"_s, u"supShareRevoke"_s, u"supShareDelete"_s};
        // The stored status wins over the date: the day is long past, but the badge still says
        // accepted and not expired.
        QTest::newRow("accepted, past its day: review and delete only")
            << QByteArray(R"({"id": 3, "status": "accepted", "expires_at": "2020-01-01"})") << i18n::tr("sup.share_st_accepted")
            << QStringList{u"supShareView"_s, u"supShareDelete"_s};
        // The status is matched whatever its capitals, and expires_at may hold a full time as well
        // as a bare date. Expiry changes the badge here but takes no button away.
        QTest::newRow("open but expired: still renewed and revoked")
            << QByteArray(R"({"id": 3, "status": "Active", "expires_at": "2020-01-01T10:00:00Z"})") << i18n::tr("sup.share_st_expired")
            << QStringList{u"supShareView"_s, u"supShareRotate"_s, u"supShareRevoke"_s, u"supShareDelete"_s};
        // With no status key, workflow_status is read in its place. There is no expires_at either,
        // and the link does not count as expired for that.
        QTest::newRow("submitted under the alias key: sent back too")
            << QByteArray(R"({"id": 3, "workflow_status": "submitted"})") << i18n::tr("sup.share_st_submitted") << all;
        // A revoked link can be neither renewed nor revoked again; it can still be looked at and
        // deleted.
        QTest::newRow("revoked") << QByteArray(R"({"id": 3, "status": "revoked"})") << i18n::tr("sup.share_st_revoked")
                                 << QStringList{u"supShareView"_s, u"supShareDelete"_s};
        // A status the client does not know is shown as it came, and the link is treated like an
        // open one: renewing and revoking are offered, sending back is not.
        QTest::newRow("a status of the server's own") << QByteArray(R"({"id": 3, "status": "paused"})") << u"paused"_s
                                                      << QStringList{u"supShareView"_s, u"supShareRotate"_s, u"supShareRevoke"_s,
                                                                     u"supShareDelete"_s};
    }
    void theLinkCards()
    {
        QFETCH(QByteArray, link);
        QFETCH(QString, badge);
        QFETCH(QStringList, buttons);
        SupplierDetailScreen *screen = openDetail({u"supplier_shares.manage"_s});
        QVERIFY(screen);
        server->onJson(GET, sharesOf(7), test::envelope(Json::array({test::j(link)})));
        screen->tabs()->setCurrentIndex(SupplierDetailScreen::shares);
        QVERIFY(taken->waitFor(GET, sharesOf(7), 1));
        Pill *status = nullptr;
        QTRY_VERIFY(status = shown<Pill>(u"supShareStatus"_s));
        QCOMPARE(status->label(), badge);
        QCOMPARE(shownButtons(window.get(), {u"supShareView"_s, u"supShareRotate"_s, u"supShareReturn"_s, u"supShareRevoke"_s,
                                             u"supShareDelete"_s}),
                 buttons);
        // None of the records has a label, so the title falls back to the default text.
        QCOMPARE(shownLabelText(u"supShareTitle"_s), i18n::tr("sup.share_default_label"));
        QVERIFY(shown(u"supShareBanner"_s));
    }

    void aRenewedKeyShowsItsAddress()
    {
        SupplierDetailScreen *screen = openDetail({u"supplier_shares.manage"_s});
        QVERIFY(screen);
        server->onJson(GET, sharesOf(7), test::envelope(test::j(R"([{"id": 3, "status": "active"}])")));
        // The reply carries only the token. The address is put together on the client from the
        // API's base URL, the form's page and the key.
        server->onJson(POST, shareOf(7, 3, u"/rotate"_s), test::envelope(test::j(R"({"token": "k"})")));
        screen->tabs()->setCurrentIndex(SupplierDetailScreen::shares);
        QVERIFY(press(u"supShareRotate"_s));
        QTRY_COMPARE(dialogMessage(), i18n::tr("sup.share_rotate_confirm"));
        QVERIFY(answerDialogAndWait(true));
        QVERIFY(taken->waitFor(POST, shareOf(7, 3, u"/rotate"_s), 1));
        // The request sends an empty object, not an empty body and not null.
        QCOMPARE(dumpOf(lastBody(POST, shareOf(7, 3, u"/rotate"_s))), u"{}"_s);
        ElidedLabel *address = nullptr;
        QTRY_VERIFY(address = inRoute<ElidedLabel>(u"supShareAddress"_s));
        // The key stands behind the '#'. A browser keeps that part to itself and does not send it
        // with the page request; the form's page has to read it there.
        QCOMPARE(address->text(), ApiClient::instance().baseUrl() + u"/supplier-form.html#key=k"_s);
        // The list reloads behind the address.
        QVERIFY(taken->waitFor(GET, sharesOf(7), 2));
        inRoute<QPushButton>(u"supShareCopy"_s)->click();
        // The label may draw the address shortened, so this compares the clipboard with its whole
        // text, which was checked above.
        QCOMPARE(QGuiApplication::clipboard()->text(), address->text());
        QTRY_COMPARE(snack(), i18n::tr("sup.share_copied"));
    }

    void aLinkIsRevokedThenDeletedForGood()
    {
        SupplierDetailScreen *screen = openDetail({u"supplier_shares.manage"_s});
        QVERIFY(screen);
        // This reply stays the same for every reload, so link 3 still reads as active after it was
        // revoked and deleted. That leaves a Revoke button to press for the last part of the test.
        server->onJson(GET, sharesOf(7), test::envelope(test::j(R"([{"id": 3, "status": "active"}])")));
        // Two different deletions: DELETE on the link itself revokes it, and the path ending in
        // /permanent removes it for good. Mixing them up would turn a revoke into a loss of the
        // record.
        server->onJson(DELETE, shareOf(7, 3), test::envelope(nullptr));
        server->onJson(DELETE, shareOf(7, 3, u"/permanent"_s), test::envelope(nullptr));
        screen->tabs()->setCurrentIndex(SupplierDetailScreen::shares);
        QVERIFY(press(u"supShareRevoke"_s));
        QTRY_COMPARE(dialogMessage(), i18n::tr("sup.share_revoke_confirm"));
        QVERIFY(answerDialogAndWait(true));
        QVERIFY(taken->waitFor(DELETE, shareOf(7, 3), 1));
        // The next press waits for the reload, so it falls on the list as it was read again.
        QVERIFY(taken->waitFor(GET, sharesOf(7), 2));
        QVERIFY(press(u"supShareDelete"_s));
        QTRY_COMPARE(dialogMessage(), i18n::tr("sup.share.delete_confirm"));
        QVERIFY(answerDialogAndWait(true));
        QVERIFY(taken->waitFor(DELETE, shareOf(7, 3, u"/permanent"_s), 1));
        QTRY_COMPARE(snack(), i18n::tr("sup.share.deleted"));
        // A cancelled question sends nothing.
        QVERIFY(taken->waitFor(GET, sharesOf(7), 3));
        QVERIFY(press(u"supShareRevoke"_s));
        QTRY_VERIFY(dialog());
        QVERIFY(answerDialogAndWait(false));
        QVERIFY(idle());
        // Still 1, from the revoke at the start. The path is matched whole, so the DELETE to
        // /permanent does not count here.
        QCOMPARE(asked(DELETE, shareOf(7, 3)), 1);
    }

    void aNewLinksSheet()
    {
        // Who manages links but may not see prices still gets the lists to choose from.
        SupplierDetailScreen *screen = openDetail({u"supplier_shares.manage"_s});
        QVERIFY(screen);
        server->onJson(GET, sharesOf(7), test::envelope(Json::array()));
        // The lists are asked for when the sheet opens, not with the tab, which is why their
        // request is awaited after the press.
        server->onJson(GET, priceListsOf(7), test::envelope(test::j(R"([{"id": 11, "name": "Retail", "currency": "EUR"}])")));
        server->on(POST, sharesOf(7), test::ScriptedReply::json(test::envelope(test::j(R"({"id": 9, "token": "fresh"})"))).held());
        screen->tabs()->setCurrentIndex(SupplierDetailScreen::shares);
        QVERIFY(press(u"supSharesAdd"_s));
        QVERIFY(taken->waitFor(GET, priceListsOf(7), 1));
        SupDropdown *list = nullptr;
        QTRY_VERIFY(list = inRoute<SupDropdown>(u"supShareList"_s));
        // Two entries: the placeholder at index 0 and the one list at index 1.
        QCOMPARE(list->combo()->count(), 2);
        QCOMPARE(list->combo()->itemText(1), u"Retail · EUR"_s);
        // The default expiry is 30 days ahead, counted in seconds: 30 * 24 * 3600 = 2,592,000.
        // Counting by seconds can differ from counting by days when the clocks change: from 23:30,
        // with an hour skipped on the way, it lands at 00:30 one date later. The expected value
        // therefore uses seconds as well.
        QCOMPARE(inRoute<DateInput>(u"supShareExpires"_s)->text(),
                 QDateTime::currentDateTime().addSecs(30 * 24 * 3600).date().toString(u"yyyy-MM-dd"_s));
        // Today is the first day on offer, so a new link cannot be given a day that has already
        // passed.
        QCOMPARE(inRoute<DateInput>(u"supShareExpires"_s)->options().first, QDate::currentDate());
        // Without a list nothing is sent.
        auto *create = inRoute<BusyButton>(u"supShareCreate"_s);
        // The placeholder is still chosen at this click, so the sheet answers with a message and
        // sends nothing.
        create->click();
        QTRY_COMPARE(snack(), i18n::tr("sup.choose_price_list"));
        QCOMPARE(asked(POST, sharesOf(7)), 0);
        // Entries are chosen by the text of their data, here "11"; the body below must still carry
        // the id as the number 11.
        chooseData(list->combo(), u"11"_s);
        create->click();
        QVERIFY(server->waitForHeld(1));
        // The button stays off while the reply is held, so a second click cannot make a second
        // link.
        QVERIFY(!create->isEnabled());
        // Apart from the list, these are the sheet's defaults: the supplier may add, edit and
        // import but not delete, and the language is hy. The date is taken from the field itself,
        // so the check holds on any day.
        QCOMPARE(dumpOf(lastBody(POST, sharesOf(7))),
                 u"{\"price_list_id\":11,\"expires_at\":\""_s + inRoute<DateInput>(u"supShareExpires"_s)->text()
                     + u"\",\"language\":\"hy\",\"allow_add\":true,\"allow_edit\":true,\"allow_delete\":false,\"allow_import\":true}"_s);
        server->releaseAll();
        ElidedLabel *address = nullptr;
        QTRY_VERIFY(address = inRoute<ElidedLabel>(u"supShareAddress"_s));
        QCOMPARE(address->text(), ApiClient::instance().baseUrl() + u"/supplier-form.html#key=fresh"_s);
        inRoute<QPushButton>(u"supShareClose"_s)->click();
        QTRY_VERIFY(!route());
        // The first read came with choosing the tab; this one brings the new link into the list.
        QVERIFY(taken->waitFor(GET, sharesOf(7), 2));
    }

    void aNewLinkWithoutAnAddressIsAFailure()
    {
        SupplierDetailScreen *screen = openDetail({u"supplier_shares.manage"_s, u"supplier_prices.view"_s});
        QVERIFY(screen);
        server->onJson(GET, sharesOf(7), test::envelope(Json::array()));
        server->onJson(GET, priceListsOf(7), test::envelope(test::j(R"([{"id": 11, "name": "Retail"}])")));
        // The server reports success but sends no token. No address can be made without one, so
        // the sheet must treat the answer as a failure.
        server->onJson(POST, sharesOf(7), test::envelope(test::j(R"({"id": 9})")));
        screen->tabs()->setCurrentIndex(SupplierDetailScreen::shares);
        QVERIFY(press(u"supSharesAdd"_s));
        SupDropdown *list = nullptr;
        QTRY_VERIFY(list = inRoute<SupDropdown>(u"supShareList"_s));
        chooseData(list->combo(), u"11"_s);
        inRoute<BusyButton>(u"supShareCreate"_s)->click();
        QTRY_COMPARE(snack(), i18n::trv(u"sup.share_create_failed_x"_s, {{u"e"_s, i18n::tr("sup.share_no_address")}}));
        QVERIFY(!inRoute(u"supShareAddress"_s));
        // The button is on again after the failure, so the user can make another attempt from the
        // same sheet.
        QVERIFY(inRoute<BusyButton>(u"supShareCreate"_s)->isEnabled());
    }

    // ---- A price list's page ------------------------------------------------------------------

    void theControlsByRight_data()
    {
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<QStringList>("page");
        // The last column is what the card of version 9 shows. It is the draft in these tests,
        // while version 8 is already published.
        QTest::addColumn<QStringList>("draft");
        QTest::newRow("everything") << QStringList{u"edit"_s, u"view"_s, u"costs"_s, u"publish"_s}
                                    << QStringList{u"supPlManualEntry"_s, u"supPlAddVersion"_s}
                                    << QStringList{u"supVersionItems"_s, u"supVersionPublish"_s};
        // The right to publish is held but gives no button without the costs: whoever cannot see
        // the prices cannot publish them either.
        QTest::newRow("no costs: no items, no publishing, no manual entry")
            << QStringList{u"edit"_s, u"view"_s, u"publish"_s} << QStringList{u"supPlAddVersion"_s} << QStringList{};
        QTest::newRow("prices and costs, nothing to change") << QStringList{u"view"_s, u"costs"_s} << QStringList{}
                                                             << QStringList{u"supVersionItems"_s};
    }
    void theControlsByRight()
    {
        QFETCH(QStringList, rights);
        QFETCH(QStringList, page);
        QFETCH(QStringList, draft);
        // Signed in with no rights at all. The page goes by the rights handed to its constructor,
        // so the rows alone decide what is shown.
        QVERIFY(signIn(u"staff"_s, {}));
        QVERIFY(openPage(allowed(rights)));
        // The page was returned when its versions were asked for; the card appears only after the
        // answer has been read.
        QTRY_VERIFY(card(9));
        QCOMPARE(shownButtons(window.get(), {u"supPlManualEntry"_s, u"supPlAddVersion"_s}), page);
        QCOMPARE(shownButtons(card(9), {u"supVersionItems"_s, u"supVersionPublish"_s}), draft);
        // A published version is never published again.
        QVERIFY(!inCard(8, u"supVersionPublish"_s));
    }

    void itemsAreReadOnTheFirstOpening()
    {
        QVERIFY(signIn(u"staff"_s, {}));
        SupPriceListDetailScreen *page = openPage(allowed({u"edit"_s, u"view"_s, u"costs"_s}));
        QVERIFY(page);
        // Scripted after the page is open, because the items are not asked for until the button is
        // clicked.
        server->onJson(GET, versionAt(9, u"/items"_s), test::envelope(test::j(kPriceItems)));
        QPushButton *items = nullptr;
        QTRY_VERIFY(items = inCard<QPushButton>(9, u"supVersionItems"_s));
        // The 12 is what the version's record says, before any item was read. The list has two
        // rows, and the button is corrected to 2 once they arrive.
        QCOMPARE(items->text(), i18n::trv(u"sup.items_with_count"_s, {{u"count"_s, u"12"_s}}));
        items->click();
        QVERIFY(taken->waitFor(GET, versionAt(9, u"/items"_s), 1));
        QTRY_VERIFY(inCard<QLabel>(9, u"supVersionItemsCount"_s));
        QCOMPARE(inCard<QLabel>(9, u"supVersionItemsCount"_s)->text(), i18n::trv(u"sup.items_count_x"_s, {{u"count"_s, u"2"_s}}));
        // The count of the button follows what was read.
        QTRY_COMPARE(inCard<QPushButton>(9, u"supVersionItems"_s)->text(), i18n::trv(u"sup.items_with_count"_s, {{u"count"_s, u"2"_s}}));
        auto *table = inCard<ResponsiveTable>(9, u"supVersionItemsTable"_s);
        QVERIFY(table);
        // Row 1 is the second item. Column 0 holds the name and column 1 the price with its
        // currency.
        const QStringList second = test::rowTexts(table->middlePart()->model(), 1);
        QCOMPARE(second.at(0), u"Bulb"_s);
        // No currency of its own: the list's; a price as text is read as a number.
        QCOMPARE(second.at(1), u"85.5 USD"_s);
        // Closed and opened once more: the block has to return from what was read before, so the
        // count of requests below stays at 1.
        inCard<QPushButton>(9, u"supVersionItems"_s)->click();
        QTRY_VERIFY(!inCard(9, u"supVersionItemsBlock"_s));
        inCard<QPushButton>(9, u"supVersionItems"_s)->click();
        QTRY_VERIFY(inCard(9, u"supVersionItemsBlock"_s));
        QVERIFY(idle());
        QCOMPARE(asked(GET, versionAt(9, u"/items"_s)), 1);
        // The page keeps the ids of the opened versions, and version 9 is in the list once even
        // after being closed and reopened.
        QCOMPARE(page->expanded(), QList<qint64>{9});
    }

    void aSavedItemIsReadAgain()
    {
        QVERIFY(signIn(u"staff"_s, {}));
        QVERIFY(openPage(allowed({u"edit"_s, u"view"_s, u"costs"_s})));
        // The record carries two awkward values: a unit with spaces and a capital, and an
        // availability the form does not offer. Saving without touching anything shows what
        // becomes of them.
        server->onJson(GET, versionAt(9, u"/items"_s), test::envelope(test::j(R"([{"id": 51, "item_name": "Cable",
            "catalog_item_id": 15, "unit": " Bundle ", "unit_price": 520, "tax_rate": 20, "availability": "available"}])")));
        server->onJson(PUT, versionAt(9, u"/items/51"_s), test::envelope(nullptr));
        ResponsiveTable *table = openItems(9);
        QVERIFY(table);
        // The row's edit action opens its form.
        QTRY_VERIFY(pressNamed(table, i18n::tr("sup.c_edit") + u" Cable"_s));
        SupDropdown *unit = nullptr;
        QTRY_VERIFY(unit = inRoute<SupDropdown>(u"supItemUnit"_s));
        // A unit of the server's own is offered and kept; an availability outside the list shows no choice.
        QCOMPARE(unit->value(), std::optional<QString>(u"bundle"_s));
        // Index -1 is how a QComboBox says that nothing is chosen. The stored value is not lost:
        // the body below still sends "available".
        QCOMPARE(inRoute<SupDropdown>(u"supItemAvailability"_s)->combo()->currentIndex(), -1);
        inRoute<QPushButton>(u"supPriceItemSave"_s)->click();
        QVERIFY(taken->waitFor(PUT, versionAt(9, u"/items/51"_s), 1));
        // The catalog id goes out as text although it came as a number, and the amounts go out as
        // decimals. Fields the record lacks are sent as null, not left out. tax_included is 1 with
        // a rate of 20; in aNewItemWaitsForTheServer it is 0 with a rate of 0.
        QCOMPARE(dumpOf(lastBody(PUT, versionAt(9, u"/items/51"_s))),
                 u"{\"catalog_item_id\":\"15\",\"unit\":\"bundle\",\"unit_price\":520.0,\"discount_percent\":null,"
                 "\"tax_rate\":20.0,\"tax_included\":1,\"availability\":\"available\",\"shipping_cost_per_unit\":null,"
                 "\"effective_from\":null,\"effective_to\":null}"_s);
        QTRY_VERIFY(!route());
        // The first read opened the table, the second follows the save.
        QVERIFY(taken->waitFor(GET, versionAt(9, u"/items"_s), 2));
    }

    void thePriceItemFormsChecks_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("number");   // the discount, tax or shipping box typed into
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("fault");
        const QString discount = u"supItemDiscountInput"_s;
        // The price is checked with the other box left empty: an empty text types nothing, so the
        // price is the only thing at fault.
        QTest::newRow("no price") << QString() << discount << QString() << u"supItemPriceInput"_s << i18n::tr("sup.req_price");
        // A price that cannot be read gets the same message as a missing one, while the other
        // boxes have a message of their own for a bad number. Only a point is taken as the decimal
        // sign.
        QTest::newRow("a decimal comma") << u"12,5"_s << discount << QString() << u"supItemPriceInput"_s << i18n::tr("sup.req_price");
        QTest::newRow("a word") << u"abc"_s << discount << QString() << u"supItemPriceInput"_s << i18n::tr("sup.req_price");
        // From here on the price is valid, so the fault can only come from the second box. A
        // number with its percent sign is refused, not cut down to 5.
        QTest::newRow("a discount that is no number") << u"12.5"_s << discount << u"5%"_s << discount
                                                      << i18n::tr("validate.number");
        QTest::newRow("a tax rate that is no number") << u"12.5"_s << u"supItemTaxInput"_s << u"20%"_s
                                                      << u"supItemTaxInput"_s << i18n::tr("validate.number");
        QTest::newRow("a shipping cost with a decimal comma") << u"12.5"_s << u"supItemShippingInput"_s << u"1,5"_s
                                                              << u"supItemShippingInput"_s << i18n::tr("validate.number");
    }
    void thePriceItemFormsChecks()
    {
        QFETCH(QString, price);
        QFETCH(QString, number);
        QFETCH(QString, typed);
        QFETCH(QString, field);
        QFETCH(QString, fault);
        QVERIFY(signIn(u"staff"_s, {}));
        QVERIFY(openPage(allowed({u"edit"_s, u"view"_s, u"costs"_s})));
        QVERIFY(press(u"supPlManualEntry"_s));
        SupDropdown *catalog = nullptr;
        QTRY_VERIFY(catalog = inRoute<SupDropdown>(u"supItemCatalog"_s));
        // A new item starts on the placeholder, which is refused.
        QCOMPARE(catalog->combo()->currentText(), i18n::tr("sup.choose_catalog_item"));
        // The first save comes before anything is chosen, to see the placeholder refused at the
        // list itself.
        inRoute<QPushButton>(u"supPriceItemSave"_s)->click();
        QTRY_COMPARE(faultShown(catalog->combo()), i18n::tr("sup.choose_catalog_item"));
        // With a real item chosen, the next save gets as far as the number that the row is about.
        chooseData(catalog->combo(), u"16"_s);
        QTest::keyClicks(inRoute<QLineEdit>(u"supItemPriceInput"_s), price);
        QTest::keyClicks(inRoute<QLineEdit>(number), typed);
        inRoute<QPushButton>(u"supPriceItemSave"_s)->click();
        QTRY_COMPARE(faultShown(inRoute<QLineEdit>(field)), fault);
        // Gives a wrongly sent request its chance to show before the zero is read.
        QVERIFY(idle());
        QCOMPARE(asked(POST, versionAt(9, u"/items"_s)), 0);
        QVERIFY(route());
    }

    void aNewItemWaitsForTheServer()
    {
        QVERIFY(signIn(u"staff"_s, {}));
        SupPriceListDetailScreen *page = openPage(allowed({u"edit"_s, u"view"_s, u"costs"_s}));
        QVERIFY(page);
        server->on(POST, versionAt(9, u"/items"_s), test::ScriptedReply::json(test::envelope(nullptr)).held());
        // The items of version 9 are not opened in this test, so the one read awaited at the end
        // can only come from the save.
        server->onJson(GET, versionAt(9, u"/items"_s), test::envelope(Json::array()));
        QVERIFY(press(u"supPlManualEntry"_s));
        SupDropdown *catalog = nullptr;
        QTRY_VERIFY(catalog = inRoute<SupDropdown>(u"supItemCatalog"_s));
        chooseData(catalog->combo(), u"15"_s);
        QTest::keyClicks(inRoute<QLineEdit>(u"supItemPriceInput"_s), u"910"_s);
        // A rate of 0 is a typed value and not an empty box; the body must then say that no tax is
        // included.
        QTest::keyClicks(inRoute<QLineEdit>(u"supItemTaxInput"_s), u"0"_s);
        QPushButton *save = inRoute<QPushButton>(u"supPriceItemSave"_s);
        save->click();
        QVERIFY(server->waitForHeld(1));
        const Json body = lastBody(POST, versionAt(9, u"/items"_s));
        QCOMPARE(textAt(body, "catalog_item_id"), u"15"_s);
        // The type is checked apart from the text: the id has to go out as "15" and not as 15.
        QVERIFY(body.at("catalog_item_id").is_string());
        // The unit and the availability were not touched, so pcs and in_stock are the defaults of
        // a new item.
        QCOMPARE(textAt(body, "unit"), u"pcs"_s);
        QCOMPARE(body.at("tax_included").get<int>(), 0);
        QCOMPARE(textAt(body, "availability"), u"in_stock"_s);
        // The form and every action of the page wait for the server.
        QVERIFY(route() && !save->isEnabled());
        QVERIFY(!shown<QPushButton>(u"supPlManualEntry"_s)->isEnabled());
        // Holds in two cases: the card has no publish button, which fits rights without publish,
        // or it has one and it is off.
        QVERIFY(!inCard<QPushButton>(9, u"supVersionPublish"_s) || !inCard<QPushButton>(9, u"supVersionPublish"_s)->isEnabled());
        server->releaseAll();
        QTRY_VERIFY(!route());
        QVERIFY(taken->waitFor(GET, versionAt(9, u"/items"_s), 1));
        // The page's buttons come back on after the work is finished, so the test waits for this
        // instead of checking at once.
        QTRY_VERIFY(shown<QPushButton>(u"supPlManualEntry"_s)->isEnabled());
    }

    // Both forms offer the days of 2015 to 2100; a date set is replaced, never emptied.
    void theFormsDatesRunFrom2015To2100_data()
    {
        QTest::addColumn<QString>("open");
        QTest::addColumn<QStringList>("dates");
        QTest::newRow("a new version") << u"supPlAddVersion"_s << QStringList{u"supVersionFrom"_s, u"supVersionTo"_s};
        QTest::newRow("a price item") << u"supPlManualEntry"_s << QStringList{u"supItemFrom"_s, u"supItemTo"_s};
    }
    void theFormsDatesRunFrom2015To2100()
    {
        QFETCH(QString, open);
        QFETCH(QStringList, dates);
        QVERIFY(signIn(u"staff"_s, {}));
        QVERIFY(openPage(allowed({u"edit"_s, u"view"_s, u"costs"_s})));
        QVERIFY(press(open));
        for (const QString &name : dates) {
            DateInput *date = nullptr;
            QTRY_VERIFY(date = inRoute<DateInput>(name));
            QCOMPARE(date->options().first, QDate(2015, 1, 1));
            QCOMPARE(date->options().last, QDate(2100, 1, 1));
            QVERIFY(!date->options().clearable);
        }
    }

    void anItemIsDeletedAfterTheQuestion_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<int>("status");
        QTest::newRow("deleted, then read again") << true << 200;
        QTest::newRow("refused: the server's text alone") << true << 409;
        // The status is not used in this row, as no request is sent that could be answered.
        QTest::newRow("not confirmed: nothing sent") << false << 200;
    }
    void anItemIsDeletedAfterTheQuestion()
    {
        QFETCH(bool, confirm);
        QFETCH(int, status);
        QVERIFY(signIn(u"staff"_s, {}));
        QVERIFY(openPage(allowed({u"edit"_s, u"view"_s, u"costs"_s})));
        server->onJson(GET, versionAt(9, u"/items"_s), test::envelope(test::j(kPriceItems)));
        // The 409 row answers with a failure whose text the user should see; the other rows answer
        // with an empty success.
        server->onJson(DELETE, versionAt(9, u"/items/51"_s),
                       status == 200 ? test::envelope(nullptr) : test::failure("Published versions cannot be changed"), status);
        ResponsiveTable *table = openItems(9);
        QVERIFY(table);
        // A row's action is named after what it does and the item it belongs to, here the word for
        // delete and "Cable". That tells it apart from the same action in the row of the Bulb.
        QTRY_VERIFY(pressNamed(table, i18n::tr("sup.c_delete") + u" Cable"_s));
        QTRY_COMPARE(dialogMessage(), i18n::tr("sup.price_item_delete_confirm"));
        QVERIFY(answerDialogAndWait(confirm));
        // When the question is cancelled, the test ends here: nothing may be sent, and there is no
        // reply to follow up.
        if (!confirm) {
            QVERIFY(idle());
            QCOMPARE(asked(DELETE, versionAt(9, u"/items/51"_s)), 0);
            return;
        }
        QVERIFY(taken->waitFor(DELETE, versionAt(9, u"/items/51"_s), 1));
        if (status == 200) {
            // The table is read a second time, so the deleted row disappears.
            QVERIFY(taken->waitFor(GET, versionAt(9, u"/items"_s), 2));
        } else {
            // The server's sentence stands alone here, without the lead-in that a failed save of a
            // list gets.
            QTRY_COMPARE(snack(), u"Published versions cannot be changed"_s);
            // A refusal changed nothing, so the items are not read again; the one read is from
            // opening the table.
            QCOMPARE(asked(GET, versionAt(9, u"/items"_s)), 1);
        }
    }

    void publishingAsksThenSendsAndReloads()
    {
        QVERIFY(signIn(u"staff"_s, {}));
        QVERIFY(openPage(allowed({u"edit"_s, u"view"_s, u"costs"_s, u"publish"_s})));
        // Held, so the buttons can be checked between the confirmation and the answer.
        server->on(POST, versionAt(9, u"/publish"_s), test::ScriptedReply::json(test::envelope(nullptr)).held());
        QPushButton *publish = nullptr;
        QTRY_VERIFY(publish = inCard<QPushButton>(9, u"supVersionPublish"_s));
        publish->click();
        QTRY_COMPARE(dialogMessage(), i18n::tr("sup.publish_confirm"));
        QVERIFY(answerDialogAndWait(true));
        QVERIFY(server->waitForHeld(1));
        // Publishing has nothing to say beyond its path, yet the body is an empty object and not
        // missing.
        QCOMPARE(dumpOf(lastBody(POST, versionAt(9, u"/publish"_s))), u"{}"_s);
        // No second start while it runs: its button spins, the others are off.
        QTRY_VERIFY(inCard<BusyButton>(9, u"supVersionPublish"_s)->isBusy());
        QVERIFY(!shown<QPushButton>(u"supPlManualEntry"_s)->isEnabled());
        QVERIFY(!shown<QPushButton>(u"supPlAddVersion"_s)->isEnabled());
        server->releaseAll();
        // The versions are read again, since publishing changes a version's status and with it the
        // buttons of its card.
        QVERIFY(taken->waitFor(GET, versionsOf(4), 2));
        QTRY_VERIFY(shown<QPushButton>(u"supPlAddVersion"_s)->isEnabled());
    }

    void theManualEntry_data()
    {
        QTest::addColumn<QByteArray>("versions");
        QTest::addColumn<int>("posts");
        // The number of POSTs doubles as the switch for the checks that concern the newly made
        // draft.
        QTest::newRow("no versions: a draft is made first") << QByteArray("[]") << 1;
        QTest::newRow("a draft: straight to its form") << QByteArray(kVersions) << 0;
    }
    void theManualEntry()
    {
        QFETCH(QByteArray, versions);
        QFETCH(int, posts);
        QVERIFY(signIn(u"staff"_s, {}));
        QVERIFY(openPage(allowed({u"edit"_s, u"view"_s, u"costs"_s}), versions));
        // Waits until the page has read its empty list. Pressing earlier would meet a page that
        // does not know yet whether there is a draft.
        if (posts)
            QTRY_VERIFY(shown(u"supPriceListNone"_s));
        server->onJson(POST, versionsOf(4), test::envelope(Json::object({{"id", 21}})));
        // Takes over from the reply that openPage scripted for the same path, so the read after
        // the POST finds version 21 as a draft to put the item into. This is why it stands after
        // openPage.
        server->onJson(GET, versionsOf(4), test::envelope(test::j(R"([{"id": 21, "status": "draft"}])")));
        QVERIFY(press(u"supPlManualEntry"_s));
        QTRY_VERIFY(inRoute(u"supPriceItemForm"_s));
        // Counted once the form is open, when the step of making a draft is already behind. With a
        // draft at hand the count must be 0.
        QCOMPARE(asked(POST, versionsOf(4)), posts);
        if (posts) {
            // The draft is made from a label alone. Both sides go through the same dump, so the
            // translated text is escaped alike.
            QCOMPARE(dumpOf(lastBody(POST, versionsOf(4))),
                     dumpOf(Json::object({{"label", i18n::tr("sup.manual_update_label")}})));
            // One read when the page opened and one after the draft was made.
            QCOMPARE(asked(GET, versionsOf(4)), 2);
        }
    }

    void aNewVersionsForm()
    {
        QVERIFY(signIn(u"staff"_s, {}));
        // The edit right is enough for this form; neither the costs nor the publish right is
        // needed to make a version.
        QVERIFY(openPage(allowed({u"edit"_s})));
        server->onJson(POST, versionsOf(4), test::envelope(nullptr));
        QVERIFY(press(u"supPlAddVersion"_s));
        SupCheckLine *clone = nullptr;
        QTRY_VERIFY(clone = inRoute<SupCheckLine>(u"supVersionClone"_s));
        // Copying from an earlier version is on unless the user turns it off, so the id of the
        // source appears in the body below.
        QVERIFY(clone->box()->isChecked());
        QCOMPARE(inRoute<QPushButton>(u"supVersionSave"_s)->text(), i18n::tr("sup.create_draft"));
        // The spaces around the label are typed on purpose; the body must carry "Q3" without them.
        QTest::keyClicks(inRoute<QLineEdit>(u"supVersionLabelInput"_s), u" Q3 "_s);
        inRoute<QPushButton>(u"supVersionSave"_s)->click();
        QVERIFY(taken->waitFor(POST, versionsOf(4), 1));
        // The source is version 8, the published one, and not the draft 9. The dates and notes
        // left empty are sent as null.
        QCOMPARE(dumpOf(lastBody(POST, versionsOf(4))),
                 u"{\"label\":\"Q3\",\"effective_from\":null,\"effective_to\":null,\"notes\":null,\"clone_from_version_id\":8}"_s);
        QTRY_VERIFY(!route());
    }

    // The version form waits for the server; a refusal keeps it open with
    // what was typed and says why.
    void aNewVersionWaitsAndARefusalKeepsTheForm()
    {
        QVERIFY(signIn(u"staff"_s, {}));
        QVERIFY(openPage(allowed({u"edit"_s})));
        server->on(POST, versionsOf(4), test::ScriptedReply::json(test::failure("Price list is inactive"), 422).held());
        QVERIFY(press(u"supPlAddVersion"_s));
        QLineEdit *label = nullptr;
        QTRY_VERIFY(label = inRoute<QLineEdit>(u"supVersionLabelInput"_s));
        QTest::keyClicks(label, u"Q3"_s);
        QPushButton *save = inRoute<QPushButton>(u"supVersionSave"_s);
        save->click();
        QVERIFY(server->waitForHeld(1));
        QVERIFY(route() && !save->isEnabled());
        QVERIFY(!shown<QPushButton>(u"supPlAddVersion"_s)->isEnabled());
        // A click on a disabled button does nothing, which the single POST counted at the end
        // confirms.
        save->click();
        server->releaseAll();
        QTRY_COMPARE(snack(), i18n::trv(u"sup.version_save_failed_x"_s, {{u"e"_s, u"Price list is inactive"_s}}));
        // Save is on again after the refusal, so the same form can be sent once more.
        QTRY_VERIFY(save->isEnabled());
        QVERIFY(route());
        QCOMPARE(label->text(), u"Q3"_s);
        QCOMPARE(asked(POST, versionsOf(4)), 1);
        // Nothing was created, so the versions are not read again; the one read is from opening
        // the page.
        QCOMPARE(asked(GET, versionsOf(4)), 1);
    }

    // ---- The review page ----------------------------------------------------------------------

    void theReviewShowsRowsAndTheFirst50Events()
    {
        // The review page is not handed its rights as the price list page is, so this sign-in
        // carries the right to manage links.
        QVERIFY(signIn(u"staff"_s, {u"supplier_shares.manage"_s}));
        Json events = Json::array();
        // 55 events, five more than the page shows. The first has a known type, the second an
        // empty one and the rest a type the client does not know, so the first three labels cover
        // all three cases.
        for (int i = 0; i < 55; ++i)
            events.push_back(Json::object({{"event_type", i == 0 ? "share_created" : i == 1 ? "" : "mystery"}, {"created_at", nullptr}}));
        QVERIFY(openReview(R"({"id": 3, "status": "submitted"})", test::j(R"([
            {"row_state": "added", "item_name": "Bulb", "unit_price": 1150},
            {"row_state": "deleted", "item_name": "Board", "supplier_sku": "GYP", "unit_price": 3900, "currency": "EUR"},
            {"row_state": "odd"}])"), events));
        ResponsiveTable *table = nullptr;
        QTRY_VERIFY(table = shown<ResponsiveTable>(u"supShareItems"_s));
        const QAbstractItemModel *model = table->middlePart()->model();
        // The columns are name, state and price. The first row has no currency and falls back to
        // AMD, and its price is grouped by thousands: 1150 becomes 1,150.
        QCOMPARE(test::rowTexts(model, 0).mid(0, 3), (QStringList{u"Bulb"_s, i18n::tr("sup.x_sort_newest"), u"1,150 AMD"_s}));
        QCOMPARE(test::rowTexts(model, 1).mid(1, 2), (QStringList{i18n::tr("sup.share_row_deleted"), u"3,900 EUR"_s}));
        // A missing name becomes a dash, and an unknown row state is shown as it came.
        QCOMPARE(test::rowTexts(model, 2).mid(0, 2), (QStringList{u"—"_s, u"odd"_s}));
        const QStringList labels = textsOf(shownAll<QLabel>(u"supShareEvent"_s));
        QCOMPARE(labels.size(), 50);
        // An empty event type gets a general word in place of a blank line; an unknown one is
        // shown by its own name.
        QCOMPARE(labels.mid(0, 3), (QStringList{i18n::tr("sup.share_ev_created"), i18n::tr("sup.x_col_action"), u"mystery"_s}));
        QVERIFY(shown(u"supShareReviewActions"_s));
        // The added and deleted rows together leave something to accept, so the button is on.
        QVERIFY(shown<QPushButton>(u"supShareAccept"_s)->isEnabled());
    }

    void theAnswersFollowTheLink_data()
    {
        QTest::addColumn<QByteArray>("link");
        QTest::addColumn<QByteArray>("rows");
        QTest::addColumn<bool>("answers");
        QTest::addColumn<bool>("accept");
        // The last value of this row is not read, because without answers there is no accept
        // button to look at.
        QTest::newRow("accepted: no answers") << QByteArray(R"({"id": 3, "status": "accepted"})")
                                              << QByteArray(R"([{"row_state": "added"}])") << false << false;
        // Deleted rows alone leave nothing to take over, so accepting is off while sending back
        // stays possible.
        QTest::newRow("submitted, only new rows deleted again: sent back only")
            << QByteArray(R"({"id": 3, "status": "submitted"})") << QByteArray(R"([{"row_state": "deleted"}])") << true << false;
        QTest::newRow("submitted with nothing: sent back only") << QByteArray(R"({"id": 3, "status": "submitted"})")
                                                                << QByteArray("[]") << true << false;
    }
    void theAnswersFollowTheLink()
    {
        QFETCH(QByteArray, link);
        QFETCH(QByteArray, rows);
        QFETCH(bool, answers);
        QFETCH(bool, accept);
        QVERIFY(signIn(u"staff"_s, {u"supplier_shares.manage"_s}));
        QVERIFY(openReview(link, test::j(rows)));
        // Either the notice or the table means that the rows have been read. Only then does the
        // accept button have its final state.
        QTRY_VERIFY(shown(u"supShareNoItems"_s) || shown(u"supShareItems"_s));
        // The cast turns the pointer into yes or no, so it can be compared with the column's bool.
        QCOMPARE(bool(shown(u"supShareReviewActions"_s)), answers);
        if (answers) {
            QCOMPARE(shown<QPushButton>(u"supShareAccept"_s)->isEnabled(), accept);
            QVERIFY(shown<QPushButton>(u"supShareReturn"_s)->isEnabled());
        }
    }

    void anAcceptWithNothingSaysSo()
    {
        QVERIFY(signIn(u"staff"_s, {u"supplier_shares.manage"_s}));
        // The review is pushed as a route here and not placed in the window as openReview does,
        // because accepting it has to close it.
        const responsive::ContentBuilder page = [](QWidget *parent) -> QWidget * {
            return new SupShareReviewScreen(7, ShareLink::fromJson(test::j(R"({"id": 3, "status": "submitted"})")), parent);
        };
        server->onJson(GET, shareOf(7, 3, u"/items"_s), test::envelope(test::j(R"([{"row_state": "updated"}])")));
        server->onJson(GET, shareOf(7, 3, u"/events"_s), test::envelope(Json::array()));
        // A success that took over no items. The message must follow item_count and not merely the
        // success of the request.
        server->on(POST, shareOf(7, 3, u"/accept"_s), test::ScriptedReply::json(test::envelope(Json::object({{"item_count", 0}}))).held());
        // The task ends when the page closes, so it is kept and awaited at the end. Its name hides
        // the fixture's shown() in this function, which is why the lookups below go through
        // test::shownChild.
        QCoro::Task<> shown = responsive::pushPage(window.get(), page);
        QPushButton *accept = nullptr;
        // Waits for three things in order: the route, its button, and the button being on, which
        // happens only after the rows have been read.
        QTRY_VERIFY(route() && (accept = test::shownChild<QPushButton>(route(), u"supShareAccept"_s)) && accept->isEnabled());
        accept->click();
        QTRY_COMPARE(dialogMessage(), i18n::tr("sup.share_accept_confirm"));
        QVERIFY(answerDialogAndWait(true));
        QVERIFY(server->waitForHeld(1));
        // Neither answer can start again meanwhile.
        QVERIFY(!accept->isEnabled());
        QVERIFY(!test::shownChild<QPushButton>(route(), u"supShareReturn"_s)->isEnabled());
        server->releaseAll();
        QTRY_VERIFY(!route());
        QTRY_COMPARE(snack(), i18n::tr("sup.share_accepted_empty2"));
        // Awaiting the task ends the page's coroutine inside the test and shows that it finished
        // without an error.
        QVERIFY(test::await(std::move(shown)).ok());
    }

    void anAcceptedShareSaysSoOverThePageBeneath()
    {
        // As in the app: the review is pushed over the supplier's own page, which shows again when it closes.
        QVERIFY(signIn(u"staff"_s, {u"supplier_shares.manage"_s}));
        // A plain label is enough for the page beneath, since all that matters is that it is shown
        // again.
        const responsive::ContentBuilder beneath = [](QWidget *parent) -> QWidget * { return new QLabel(u"Supplier"_s, parent); };
        QCoro::Task<> under = responsive::pushPage(window.get(), beneath);
        QTRY_VERIFY(route());
        // Kept from now on, because route() cannot tell the two pages apart once the review lies
        // over this one. A QPointer turns null if the route is destroyed.
        QPointer<ModalRoute> supplierPage = route();
        const responsive::ContentBuilder page = [](QWidget *parent) -> QWidget * {
            return new SupShareReviewScreen(7, ShareLink::fromJson(test::j(R"({"id": 3, "status": "submitted"})")), parent);
        };
        server->onJson(GET, shareOf(7, 3, u"/items"_s), test::envelope(test::j(R"([{"row_state": "updated"}])")));
        server->onJson(GET, shareOf(7, 3, u"/events"_s), test::envelope(Json::array()));
        // Four items here against 0 in anAcceptWithNothingSaysSo; this number is what selects the
        // other message.
        server->onJson(POST, shareOf(7, 3, u"/accept"_s), test::envelope(Json::object({{"item_count", 4}})));
        QCoro::Task<> shown = responsive::pushPage(supplierPage, page);
        // Both routes sit below the same window, so the review is the visible one that is not the
        // supplier's page. It gives null until the review is shown.
        const auto reviewRoute = [this, supplierPage]() -> ModalRoute * {
            for (ModalRoute *r : window->findChildren<ModalRoute *>()) {
                if (r != supplierPage && r->isVisible())
                    return r;
            }
            return nullptr;
        };
        QPointer<ModalRoute> review;
        QTRY_VERIFY((review = reviewRoute()));
        QPushButton *accept = nullptr;
        QTRY_VERIFY((accept = test::shownChild<QPushButton>(review, u"supShareAccept"_s)) && accept->isEnabled());
        accept->click();
        QTRY_COMPARE(dialogMessage(), i18n::tr("sup.share_accept_confirm"));
        QVERIFY(answerDialogAndWait(true));
        QVERIFY(test::await(std::move(shown)).ok());
        // A closed route may be hidden already or destroyed already; the QPointer makes both cases
        // readable without touching a deleted object.
        QTRY_VERIFY(!review || !review->isVisible());
        QTRY_VERIFY(supplierPage->isVisible());
        QTRY_COMPARE(snack(), i18n::tr("sup.share_accepted_ok2"));
        // The message stands over the page shown again, not under it.
        SnackBar *bar = SnackBar::current(window.get());
        // childAt gives the topmost visible widget at a point. If the page lay over the message,
        // this would be a widget of the page.
        QWidget *top = window->childAt(bar->geometry().center());
        // The hit may be the bar itself or something inside it, such as its text, so both are
        // accepted.
        QVERIFY(top == bar || bar->isAncestorOf(top));
        // The lower page is closed too, so that its task can end and be awaited before the test
        // leaves.
        responsive::maybePop(supplierPage);
        QVERIFY(test::await(std::move(under)).ok());
    }

    void aBlankChangeRequestSendsNull()
    {
        QVERIFY(signIn(u"staff"_s, {u"supplier_shares.manage"_s}));
        QVERIFY(openReview(R"({"id": 3, "status": "submitted"})", test::j(R"([{"row_state": "updated"}])")));
        // Scripted after the page is open, since the request goes out only when the message is
        // sent.
        server->onJson(POST, shareOf(7, 3, u"/request-changes"_s), test::envelope(nullptr));
        QVERIFY(press(u"supShareReturn"_s));
        QPlainTextEdit *message = nullptr;
        QTRY_VERIFY(message = inRoute<QPlainTextEdit>(u"supShareMessage"_s));
        // Three spaces count as no message: the body below sends null, neither the spaces nor an
        // empty text.
        QTest::keyClicks(message, u"   "_s);
        inRoute<QPushButton>(u"supShareMessageSend"_s)->click();
        QVERIFY(taken->waitFor(POST, shareOf(7, 3, u"/request-changes"_s), 1));
        QCOMPARE(dumpOf(lastBody(POST, shareOf(7, 3, u"/request-changes"_s))), u"{\"message\":null}"_s);
        QTRY_COMPARE(snack(), i18n::tr("sup.share_returned"));
    }
};

// The .moc file is included after the class because the meta-object code in it needs the full
// class definition, and the class is declared in this .cpp and not in a header.
KELO_TEST_MAIN(TestSupplierPricesPages)
#include "test_supplier_prices_pages.moc"
