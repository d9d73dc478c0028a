// The website screens against the fake server: the hub's cards by
// permission, their widths and hover, and a click that asks the shell for a
// page; the pages list with its cards, previews (publishing a draft first),
// the address dialog, deletion and what each right offers; the template
// library with its categories, preview and import.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "local_zone.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"
#include "website_fixtures.h"

#include "areas/website/website_pages_area.h"
#include "areas/website/website_templates_area.h"
#include "i18n/i18n.h"
#include "screens/website/templates_browser.h"
#include "screens/website/website_controls.h"
#include "screens/website/website_hub_screen.h"
#include "screens/website/website_pages_screen.h"
#include "services/desktop_events.h"
#include "ui/accessible_control.h"
#include "ui/expansion_tile.h"
#include "ui/network_image.h"
#include "ui/switch_toggle.h"
#include "utils/detached.h"
#include "widgets/pill.h"
#include "widgets/web_preview.h"

#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTextBlock>
#include <QTextDocument>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::website;
using test::quoted;

namespace {

// The order counts: the hub is expected to show its cards in it, a case takes the page builder as
// index 1, and hubColumns() takes its cards from the front, which limits it to three.
const QList<WebTool> kAllTools{WebTool::dynamicWebsite, WebTool::pageBuilder, WebTool::businessCards};

// Keeps the order of the cards, so one comparison checks both which tools are offered and in what
// order.
QStringList pagesOf(const QList<HubCard *> &cards)
{
    QStringList pages;
    for (const HubCard *card : cards)
        pages.append(website_hub::pageOf(card->tool()));
    return pages;
}

} // namespace

// The cases drive the real screens in a window and look at what is shown, at the requests the fake
// server recorded, and at what left the screen through the URL opener or DesktopEvents. init()
// scripts a working site and signs in as the owner; a case that needs another reply or other
// rights sets them before it opens the screen. openPages() forgets the requests of the first load,
// so a later GET of the pages list is a reload caused by the case itself. cleanup() takes back the
// hooks that live outside the fixture.
class TestWebsiteScreens : public QObject, test::ScreenFixture
{
    Q_OBJECT
    QPointer<WebsitePagesScreen> screen;
    // The addresses handed to the URL opener, in order. Cases compare the whole list, so a page
    // opened twice fails as well as a wrong address.
    QStringList opened;
    // The reply of each route, which a case may change before the request comes.
    QHash<QString, std::pair<Json, int>> replies;

    // Registers a route with the server once and after that only changes the table entry. The
    // handler looks its entry up when a request arrives, so a reply set again later in a case also
    // takes effect.
    void reply(const QString &method, const QString &path, const Json &body, int status = 200)
    {
        // The method is part of the key because one path can have several replies: the page with
        // id 7 is scripted for both PUT and DELETE.
        const QString route = method + u' ' + path;
        if (!replies.contains(route)) {
            // The route is captured by value, since the handler runs long after this call has
            // returned.
            server->respond(method, path, [this, route](const test::RecordedRequest &) {
                const auto [body, status] = replies.value(route);
                return test::ScriptedReply::json(body, status);
            });
        }
        replies.insert(route, {body, status});
    }

    void scriptSite()
    {
        // reply() registers only the routes missing from the table, so the table must be empty
        // here for every route to be registered again for this case.
        replies.clear();
        reply(GET, kPages, pagesReply());
        reply(GET, kDomain, contextAddress());
        reply(PUT, kPage7, test::envelope(quoted("{'id': 7}")));
        reply(DELETE, kPage7, test::envelope(Json()));
        reply(PUT, kDomain, test::envelope(Json::object()));
        reply(GET, kCategories, categoriesReply());
        reply(GET, kTemplates, templatesReply());
        reply(GET, kShopDetail, storeDetail());
        reply(POST, kShopImport, test::envelope(quoted("{'imported': 2}")));
    }

    // Waits until the first load is over and the pending events are handled, and only then forgets
    // the requests. In the other order a late loading request could be counted as a reload.
    void openPages()
    {
        screen = place(new WebsitePagesScreen(window.get()));
        QTRY_VERIFY(!screen->area()->isLoading());
        test::drainEvents();
        forgetRequests();
    }

    // The page id ends the object name, so the page with id 7 is found as websitePageCard_7.
    QWidget *pageCard(int id) const { return shown<QWidget>(u"websitePageCard_"_s + QString::number(id)); }

    // Gives null both when the card is not shown and when the card has no such button; the cases
    // on rights use the second to tell a missing button from a disabled one.
    QPushButton *cardButton(int id, const QString &name) const
    {
        QWidget *card = pageCard(id);
        return card ? card->findChild<QPushButton *>(name) : nullptr;
    }

    // The card must be shown when this is called. A card without a state badge gives an empty
    // string, which fails the comparison with either label.
    QString badgeOf(int id) const
    {
        const auto *badge = pageCard(id)->findChild<Pill *>(u"pageStateBadge"_s);
        return badge ? badge->label() : QString();
    }

    void previewPage(int id)
    {
        QPushButton *preview = cardButton(id, u"pagePreview"_s);
        QVERIFY(preview);
        QTest::mouseClick(preview, Qt::LeftButton);
    }

    // Opens the template library from the pages list and waits for its lists.
    void openLibrary()
    {
        // The task is detached and not awaited, because the test has to go on clicking while the
        // library is open.
        utils::detached(screen->openTemplates(), "test templates");
        QTRY_VERIFY(shown<TemplatesBrowserScreen>());
        // Loading can be asked about only after the screen exists, since its area is reached
        // through it; hence two waits in this order.
        QTRY_VERIFY(!shown<TemplatesBrowserScreen>()->area()->isLoading());
        test::drainEvents();
    }

    void openStorePreview()
    {
        openLibrary();
        QWidget *store = nullptr;
        // The card is picked by its accessible name, so the case does not depend on the order in
        // which the templates are shown.
        for (QWidget *card : shownAll<QWidget>(u"templateCard"_s)) {
            if (card->accessibleName() == u"Store")
                store = card;
        }
        QVERIFY(store);
        QTest::mouseClick(store, Qt::LeftButton);
        QTRY_VERIFY(shown<TemplatePreviewScreen>());
        QTRY_VERIFY(!shown<TemplatePreviewScreen>()->area()->isLoading());
        test::drainEvents();
    }

private Q_SLOTS:
    void initTestCase() { useEnglishLight(this); }

    // startClient() comes before scriptSite(), because reply() needs a server to register its
    // routes with. The owner signed in here is replaced when a case signs in again with narrower
    // rights.
    void init()
    {
        startClient();
        scriptSite();
        opened.clear();
        // The opener stands in for the system's browser: it records the address and answers true,
        // as if the page had been opened.
        web_preview::setUrlOpener([this](const QUrl &url) {
            opened.append(url.toString());
            return true;
        });
        QVERIFY(signIn(u"author"_s));
        // Wide enough for the pages bar to stay on one line and for the library to show its
        // categories; the cases on narrow windows shrink it from here.
        QVERIFY(showWindow(QSize(1100, 900)));
    }

    // The openers and DesktopEvents outlive a case. The URL opener holds this object and an editor
    // opener may hold a local list by reference, so both are emptied, and the reset keeps a page
    // requested in one case from being seen in the next.
    void cleanup()
    {
        web_preview::setUrlOpener({});
        website_pages::setEditorOpener({});
        DesktopEvents::instance().reset();
        endClient();
    }

    // ---- The hub ----------------------------------------------------------------------

    void hubCardsByPermission_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<QStringList>("pages");
        QTest::newRow("pages.view alone: the builder") << u"manager"_s << QStringList{u"pages.view"_s}
                                                       << QStringList{u"website-pages"_s};
        // One right of a tool is enough, whichever it is: edit for one card and view for the
        // other. The page builder is missing because no pages right is given.
        QTest::newRow("any right of a tool") << u"manager"_s
                                             << QStringList{u"dynamic_website.edit"_s, u"business_cards.view"_s}
                                             << QStringList{u"dynamic-website"_s, u"employee-cards"_s};
        QTest::newRow("no right: title alone") << u"manager"_s << QStringList{u"contacts.view"_s} << QStringList();
        // The owner's list of permissions is empty, so all three cards come from the role alone.
        QTest::newRow("the owner: all, in order") << u"author"_s << QStringList()
                                                  << QStringList{u"dynamic-website"_s, u"website-pages"_s,
                                                                 u"employee-cards"_s};
    }

    void hubCardsByPermission()
    {
        QFETCH(QString, role);
        QFETCH(QStringList, permissions);
        QFETCH(QStringList, pages);
        QVERIFY(signIn(role, permissions));
        auto *hub = place(new WebsiteHubScreen(kAllTools, window.get()));
        QCOMPARE(pagesOf(hub->cards()), pages);
        QCOMPARE(shownLabelText(u"websiteHubTitle"_s), i18n::tr("pages.website_hub.title"));
        for (const HubCard *card : hub->cards())
            QVERIFY(card->width() <= 460);
    }

    // The hub offers every tool whose page is built.
    void theBuiltHubOffersTheBuiltTools()
    {
        auto *hub = place(new WebsiteHubScreen(website_hub::builtTools(), window.get()));
        // The expected list is written out, so a tool added to or taken from builtTools() has to
        // be changed here as well.
        QCOMPARE(pagesOf(hub->cards()), (QStringList{u"dynamic-website"_s, u"website-pages"_s, u"employee-cards"_s}));
    }

    // The cards share the width left after gaps of 22 px, up to 460 px each. At 1,100 px three
    // cards get (1100 - 44) / 3 = 352, and at 700 px two columns get (700 - 22) / 2 = 339. At 600
    // px a second column would leave 289 px a card, so there is one, held at 460; at 300 px the
    // card takes the whole width.
    void hubColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("cards");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("cardWidth");
        QTest::newRow("1,100 px, three cards") << 1100 << 3 << 3 << 352;
        QTest::newRow("700 px") << 700 << 3 << 2 << 339;
        QTest::newRow("600 px: one column at most 460") << 600 << 3 << 1 << 460;
        QTest::newRow("one card on 1,100 px") << 1100 << 1 << 1 << 460;
        QTest::newRow("narrower than a card") << 300 << 3 << 1 << 300;
        QTest::newRow("two cards never spread wider") << 2000 << 2 << 2 << 460;
    }

    void hubColumns()
    {
        QFETCH(int, width);
        QFETCH(int, cards);
        QFETCH(int, columns);
        QFETCH(int, cardWidth);
        const website_hub::CardsGeometry geometry = website_hub::cardsGeometry(width, cards);
        QCOMPARE(geometry.columns, columns);
        QCOMPARE(geometry.cardWidth, cardWidth);
        // The grid places them so: rows centred in the width.
        HubCardGrid grid;
        QList<HubCard *> made;
        for (int i = 0; i < cards; ++i)
            made.append(new HubCard(kAllTools.at(i)));
        grid.setCards(made);
        // The grid keeps room for the shadow on both sides, so it is shown wider by twice that
        // room, and the width left for the cards is exactly the row's.
        QVERIFY(test::showAt(&grid, QSize(width + 2 * HubCardGrid::kShadowRoom, 1200)));
        QCOMPARE(grid.availableWidth(), width);
        // Cards in one row share their top, so the number of different tops is the number of rows.
        QSet<int> tops;
        for (const HubCard *card : grid.cards()) {
            QCOMPARE(card->width(), cardWidth);
            tops.insert(card->y());
        }
        // Division rounded up: three cards in two columns give (3 + 2 - 1) / 2 = 2 rows, and in
        // three columns (3 + 3 - 1) / 3 = 1.
        QCOMPARE(int(tops.size()), (cards + columns - 1) / columns);
        // The width of a full row, with one gap fewer than cards. Two cards of 460 px take 942 px,
        // so at a width of 2,000 the first one starts 529 px after the shadow room. Three cards of
        // 352 px fill 1,100 px exactly and start right at it.
        const int row = qMin(cards, columns) * cardWidth + (qMin(cards, columns) - 1) * 22;
        QCOMPARE(grid.cards().first()->x(), HubCardGrid::kShadowRoom + qMax(0, (width - row) / 2));
    }

    void aCardAsksTheShellForItsPage()
    {
        auto *hub = place(new WebsiteHubScreen(kAllTools, window.get()));
        // Whatever signing in and opening the hub have asked is forgotten, so the empty list at
        // the end speaks of the click alone.
        forgetRequests();
        HubCard *builder = hub->cards().at(1);
        QTest::mouseClick(builder, Qt::LeftButton, {}, QPoint(40, 40));
        QCOMPARE(DesktopEvents::instance().requestedPage(), std::optional<QString>(u"website-pages"_s));
        // That nothing was sent can be told only after the work in progress has settled, so this
        // wait comes before the check.
        QVERIFY(idle());
        QVERIFY(server->requests().isEmpty());
    }

    // Over a card it lifts and its hover look comes in; away again it settles back.
    void hoverComesAndGoes()
    {
        auto *hub = place(new WebsiteHubScreen(kAllTools, window.get()));
        HubCard *card = hub->cards().first();
        // The resting place is read after the card is visible; a top read before the layout had
        // placed it would make both comparisons below meaningless.
        QTRY_VERIFY(card->isVisible());
        const int restingTop = card->y();
        // The enter and leave events are sent straight to the card, so the result does not depend
        // on where the real pointer is.
        QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), card->mapToGlobal(QPointF(10, 10)));
        QCoreApplication::sendEvent(card, &enter);
        // The hover value moves between 0 and 1 over time, so the test waits for the end value
        // before it compares the top, which is 4 px higher only at full hover.
        QTRY_COMPARE(card->hover(), 1.0);
        QCOMPARE(card->y(), restingTop - 4);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(card, &leave);
        QTRY_COMPARE(card->hover(), 0.0);
        QCOMPARE(card->y(), restingTop);
    }

    // ---- The pages list --------------------------------------------------------------

    void cardsShowThePages()
    {
        openPages();
        QVERIFY(pageCard(1) && pageCard(2) && pageCard(7));
        QVERIFY(pageCard(1)->findChild<Pill *>(u"pageHomeBadge"_s));
        QVERIFY(!pageCard(2)->findChild<Pill *>(u"pageHomeBadge"_s));
        // The badges show their text in capitals, so the translated label is raised the same way
        // before the comparison.
        QCOMPARE(badgeOf(1), i18n::tr("wp.published").toUpper());
        QCOMPARE(badgeOf(7), i18n::tr("wp.draft").toUpper());
        QCOMPARE(pageCard(2)->findChild<QLabel *>(u"pageSlug"_s)->text(), u"/about"_s);
        QVERIFY(pageCard(1)->findChild<QLabel *>(u"pageDate"_s));
        QVERIFY(!pageCard(7)->findChild<QLabel *>(u"pageDate"_s));   // no dates: no date row
        // With a path name alone the line shows it with a leading slash, followed by the state of
        // the site.
        QCOMPARE(shownLabelText(u"websiteAddressLine"_s), u"/shop · "_s + i18n::tr("wp.published"));
    }

    // Card dates are the day in the user's own time zone.
    void cardDaysAreLocal_data()
    {
        QTest::addColumn<QString>("moment");
        QTest::addColumn<QString>("day");
        // Yerevan is four hours ahead of UTC, so 22:30 on 31 March is 02:30 on 1 April there, and
        // the month changes with the day.
        QTest::newRow("late in the UTC evening: the next day in Yerevan") << u"2025-03-31T22:30:00Z"_s << u"2025.04.01"_s;
        QTest::newRow("the same day") << u"2025-12-05T08:00:00Z"_s << u"2025.12.05"_s;
        // 23:00 at five hours behind UTC is 04:00 UTC on 1 March, which is 08:00 in Yerevan. 2024
        // is a leap year, so the day before is 29 February.
        QTest::newRow("an offset of its own") << u"2024-02-29T23:00:00-05:00"_s << u"2024.03.01"_s;
    }

    void cardDaysAreLocal()
    {
        QFETCH(QString, moment);
        QFETCH(QString, day);
        // Sets the zone before the moment is turned into a day, so the expected dates hold
        // whatever zone the machine uses.
        const test::LocalZone yerevan("Asia/Yerevan");
        QCOMPARE(website_pages::cardDay(QDateTime::fromString(moment, Qt::ISODate)), day);
    }

    // The domain wins over the path name and stands without a slash. Without either a dash takes
    // its place, while an empty reply from the server leaves the loading text. The translated
    // texts can be built here because Qt Test runs initTestCase(), which sets the language, before
    // the data functions.
    void anAddressLine_data()
    {
        QTest::addColumn<Json>("domain");
        QTest::addColumn<QString>("line");
        QTest::newRow("the domain first") << test::envelope(quoted("{'domain_name': 'shop.am', 'context_name': 'shop', 'is_active': false}"))
                                          << u"shop.am · "_s + i18n::tr("wp.draft");
        QTest::newRow("no names") << test::envelope(quoted("{'is_active': true}")) << u"— · "_s + i18n::tr("wp.published");
        QTest::newRow("none from the server") << test::envelope(Json()) << i18n::tr("wp.loading");
    }

    void anAddressLine()
    {
        QFETCH(Json, domain);
        QFETCH(QString, line);
        // Has to be set before the screen opens, because the address is asked for while it loads.
        reply(GET, kDomain, domain);
        openPages();
        QCOMPARE(shownLabelText(u"websiteAddressLine"_s), line);
    }

    void noPages()
    {
        reply(GET, kPages, test::envelope(Json::array()));
        openPages();
        QVERIFY(shown<QWidget>(u"websitePagesEmpty"_s));
        QCOMPARE(shownLabelText(u"websitePagesNone"_s), i18n::tr("wp.noPages"));
        QCOMPARE(shownLabelText(u"websitePagesNoneHint"_s), i18n::tr("wp.noPagesHint"));
    }

    void gridColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("1,000 px") << 1000 << 3;
        // Even a very narrow window must give one column, never none.
        QTest::newRow("250 px") << 250 << 1;
        QTest::newRow("2,000 px") << 2000 << 5;
    }

    void gridColumns()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QCOMPARE(website_pages::gridColumns(width), columns);
    }

    void previewAPublishedPage()
    {
        openPages();
        previewPage(1);
        // The home page opens at the path name itself, without a slug, whereas the page with id 7
        // opens at /shop/sale in the cases below.
        QTRY_COMPARE(opened, QStringList{server->origin() + u"/shop"_s});
        QVERIFY(!dialog());
        QCOMPARE(asked(PUT, kPage7), 0);
    }

    void previewADraft_data()
    {
        QTest::addColumn<bool>("publish");
        QTest::newRow("cancel: nothing sent, nothing opened") << false;
        QTest::newRow("publish, then open") << true;
    }

    void previewADraft()
    {
        QFETCH(bool, publish);
        openPages();
        previewPage(7);
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->title, i18n::tr("wp.preview"));
        QCOMPARE(dialog()->message, i18n::tr("wp.publishNowQ"));
        QVERIFY(answerDialogAndWait(publish));
        if (!publish) {
            // After a cancel there is no event to wait for, so the test lets things settle before
            // it checks that nothing was sent or opened.
            QVERIFY(idle());
            QCOMPARE(asked(PUT, kPage7), 0);
            QVERIFY(opened.isEmpty());
            return;
        }
        QTRY_COMPARE(opened, QStringList{server->origin() + u"/shop/sale"_s});
        // Publishing sends the flag alone, so the page's other fields are not written again from
        // the list's copy of them.
        QCOMPARE(test::dumped(lastBody(PUT, kPage7)), uR"({"is_published":true})"_s);
        // The badge changes although the list is not asked for again: the card is brought up to
        // date from the successful publish and not by a reload.
        QCOMPARE(badgeOf(7), i18n::tr("wp.published").toUpper());
        QVERIFY(idle());
        QCOMPARE(asked(GET, kPages), 0);
    }

    // Only a user who may edit pages publishes a draft; anyone else has it opened as it is.
    void previewADraftWithoutTheRightToEdit()
    {
        QVERIFY(signIn(u"manager"_s, {u"pages.view"_s}));
        openPages();
        previewPage(7);
        QTRY_COMPARE(opened, QStringList{server->origin() + u"/shop/sale"_s});
        QVERIFY(!dialog());
        QVERIFY(idle());
        QCOMPARE(asked(PUT, kPage7), 0);
    }

    // A failed address and one with two empty names come to the same: there is nothing from which
    // the page's address could be made.
    void previewWithoutAnAddress_data()
    {
        QTest::addColumn<Json>("domain");
        QTest::addColumn<int>("status");
        QTest::newRow("the address failed") << test::failure("down") << 500;
        QTest::newRow("both names empty") << test::envelope(quoted("{'domain_name': '', 'context_name': '', 'is_active': true}"))
                                          << 200;
    }

    void previewWithoutAnAddress()
    {
        QFETCH(Json, domain);
        QFETCH(int, status);
        reply(GET, kDomain, domain, status);
        openPages();
        // The page with id 7 is a draft, so this also fixes the order of the checks: the missing
        // address is reported before the question about publishing is asked.
        previewPage(7);
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->message, i18n::tr("wp.needDomainFirst"));
        QCOMPARE(dialog()->title, i18n::tr("wp.preview"));
        QVERIFY(answerDialogAndWait(true));
        QVERIFY(opened.isEmpty());
        QCOMPARE(asked(PUT, kPage7), 0);
    }

    void aRefusedPublishOpensNothing()
    {
        reply(PUT, kPage7, test::failure("Page has errors"), 422);
        openPages();
        previewPage(7);
        QTRY_VERIFY(dialog());
        QVERIFY(answerDialogAndWait(true));
        // The server's own message is shown, in a second dialog that follows the answered
        // question. The page stays a draft on its card, since its state changes only after the
        // server has agreed.
        QTRY_COMPARE(dialogMessage(), u"Page has errors"_s);
        QCOMPARE(dialog()->title, i18n::tr("common.error"));
        QVERIFY(opened.isEmpty());
        QCOMPARE(badgeOf(7), i18n::tr("wp.draft").toUpper());
    }

    void theAddressDialogSaves()
    {
        openPages();
        utils::detached(screen->openDomain(), "test address");
        QTRY_VERIFY(inRoute<QLineEdit>(u"domainName"_s));
        auto *domain = inRoute<QLineEdit>(u"domainName"_s);
        auto *context = inRoute<QLineEdit>(u"domainContext"_s);
        auto *active = inRoute<SwitchToggle>(u"domainActive"_s);
        // The fields start from the address the screen has loaded, so a user who changes one of
        // them sends the others as they were.
        QCOMPARE(context->text(), u"shop"_s);
        QVERIFY(active->isChecked());
        // The blanks around both names are there on purpose: the body checked below must hold them
        // trimmed.
        domain->setText(u"  www.shop.am "_s);
        context->setText(u" my-shop "_s);
        QTest::mouseClick(active, Qt::LeftButton, {}, QPoint(active->width() - 4, active->height() / 2));   // on the label
        QVERIFY(!active->isChecked());
        QVERIFY(press(u"domainSave"_s));
        QTRY_VERIFY(!route());
        QCOMPARE(test::dumped(lastBody(PUT, kDomain)),
                 uR"({"domain_name":"www.shop.am","context_name":"my-shop","is_active":false})"_s);
        QCOMPARE(snack(), i18n::tr("wp.domainSaved"));
        // openPages() forgot the first load, so this one request is the reload that follows a
        // saved address.
        QTRY_COMPARE(requests(GET, kPages).size(), 1);
    }

    void aRefusedAddressKeepsTheDialog()
    {
        reply(PUT, kDomain, test::failure("bad"), 422);
        openPages();
        utils::detached(screen->openDomain(), "test address");
        QTRY_VERIFY(inRoute<QLineEdit>(u"domainName"_s));
        inRoute<QLineEdit>(u"domainName"_s)->setText(u"shop am"_s);
        QVERIFY(press(u"domainSave"_s));
        QTRY_COMPARE(snack(), u"bad"_s);
        // After a refusal the dialog stays with the text as it was typed and the save button works
        // again, so the user can correct the name. The list is not reloaded, since nothing was
        // saved.
        QVERIFY(route());
        QCOMPARE(inRoute<QLineEdit>(u"domainName"_s)->text(), u"shop am"_s);
        QVERIFY(inRoute<QPushButton>(u"domainSave"_s)->isEnabled());
        QCOMPARE(asked(GET, kPages), 0);
    }

    void withoutAnAddressTheSiteIsServed()
    {
        reply(GET, kDomain, test::failure("down"), 500);
        openPages();
        utils::detached(screen->openDomain(), "test address");
        QTRY_VERIFY(inRoute<SwitchToggle>(u"domainActive"_s));
        // With no address loaded the switch starts switched on, so saving a first address puts the
        // site online unless the user switches it off.
        QVERIFY(inRoute<SwitchToggle>(u"domainActive"_s)->isChecked());
        QVERIFY(inRoute<QLineEdit>(u"domainName"_s)->text().isEmpty());
    }

    void deleteAPage()
    {
        openPages();
        QTest::mouseClick(cardButton(7, u"pageDelete"_s), Qt::LeftButton);
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->title, i18n::tr("wp.deletePageQ"));
        // The question names the page by its title, so the user can see which one is about to go.
        QCOMPARE(dialog()->message, u"Sale"_s);
        QVERIFY(answerDialogAndWait(true));
        // The reload is waited for after the DELETE; openPages() has forgotten the first load, so
        // the single GET comes from the deletion.
        QTRY_COMPARE(requests(DELETE, kPage7).size(), 1);
        QTRY_COMPARE(requests(GET, kPages).size(), 1);
    }

    // Each row gives one right alone, which shows that none of them brings another: the address
    // goes with edit, the templates with create and the deletion with delete.
    void whatEachRightOffers_data()
    {
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<bool>("address");
        QTest::addColumn<bool>("templates");
        QTest::addColumn<bool>("remove");
        QTest::newRow("view") << QStringList{u"pages.view"_s} << false << false << false;
        QTest::newRow("edit") << QStringList{u"pages.edit"_s} << true << false << false;
        QTest::newRow("create") << QStringList{u"pages.create"_s} << false << true << false;
        QTest::newRow("delete") << QStringList{u"pages.delete"_s} << false << false << true;
    }

    void whatEachRightOffers()
    {
        QFETCH(QStringList, permissions);
        QFETCH(bool, address);
        QFETCH(bool, templates);
        QFETCH(bool, remove);
        QVERIFY(signIn(u"manager"_s, permissions));
        openPages();
        QCOMPARE(shown<QPushButton>(u"websiteDomainButton"_s) != nullptr, address);
        QCOMPARE(shown<QPushButton>(u"websiteTemplatesButton"_s) != nullptr, templates);
        // No editor yet: neither a new page nor an edit.
        QVERIFY(!shown<QPushButton>(u"websiteNewPageButton"_s));
        // An edit button that cannot work yet is missing altogether, while a delete button the
        // user may not use stays on the card, disabled. Hence the null check here and isEnabled()
        // below.
        QVERIFY(!cardButton(7, u"pageEdit"_s));
        QVERIFY(cardButton(7, u"pagePreview"_s)->isEnabled());
        QCOMPARE(cardButton(7, u"pageDelete"_s)->isEnabled(), remove);
        if (!remove) {
            // A click on the disabled button must not lead to the question either.
            QTest::mouseClick(cardButton(7, u"pageDelete"_s), Qt::LeftButton);
            QVERIFY(!dialog());
        }
    }

    // Once the editor is there it is offered by the rights, and a save reloads the list.
    void theEditorWhenThereIsOne_data()
    {
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<bool>("newPage");
        QTest::addColumn<bool>("edit");
        QTest::newRow("create") << QStringList{u"pages.create"_s} << true << false;
        QTest::newRow("edit") << QStringList{u"pages.edit"_s} << false << true;
    }

    void theEditorWhenThereIsOne()
    {
        QFETCH(QStringList, permissions);
        QFETCH(bool, newPage);
        QFETCH(bool, edit);
        QList<std::optional<qint64>> asks;
        // Installed before the screen is opened, since the new-page and edit buttons are offered
        // only when there is an opener. It records the id it was given and answers true, which the
        // screen takes as a save and follows with a reload.
        website_pages::setEditorOpener([&asks](QWidget *, std::optional<qint64> id) -> QCoro::Task<bool> {
            asks.append(id);
            co_return true;
        });
        QVERIFY(signIn(u"manager"_s, permissions));
        openPages();
        QCOMPARE(shown<QPushButton>(u"websiteNewPageButton"_s) != nullptr, newPage);
        // With an opener in place each card has its edit button, and the right decides only
        // whether it is enabled.
        QCOMPARE(cardButton(7, u"pageEdit"_s)->isEnabled(), edit);
        if (edit)
            QTest::mouseClick(cardButton(7, u"pageEdit"_s), Qt::LeftButton);
        else
            QVERIFY(press(u"websiteNewPageButton"_s));
        QTRY_COMPARE(asks.size(), 1);
        // An edit hands the opener the page's id, and a new page hands it no id at all.
        QCOMPARE(asks.first(), edit ? std::optional<qint64>(7) : std::nullopt);
        QTRY_COMPARE(requests(GET, kPages).size(), 1);
    }

    void theBarWrapsOnNarrowWindows()
    {
        openPages();
        auto *title = shown<QLabel>(u"websiteAddressLine"_s);
        auto *domain = shown<QPushButton>(u"websiteDomainButton"_s);
        // Both places are mapped to the screen because the button and the title need not share a
        // parent. On one line the button starts above the bottom of the title; once wrapped it
        // starts at or below it.
        QVERIFY(domain->mapTo(screen, QPoint()).y() < title->mapTo(screen, QPoint(0, title->height())).y());
        window->resize(480, 900);
        QTRY_VERIFY(domain->mapTo(screen, QPoint()).y() >= title->mapTo(screen, QPoint(0, title->height())).y());
        // On two lines the bar is as tall as they are: nothing of the title is cut.
        auto *bar = shown<QWidget>(u"websitePagesBar"_s);
        // The bar gets its new height from a later layout pass, so this is waited for and not
        // checked at once.
        QTRY_VERIFY(bar->height() >= bar->sizeHint().height());
        QVERIFY(title->mapTo(bar, QPoint()).y() > 0);
        QWidget *block = title->parentWidget();
        QVERIFY(block->height() >= block->sizeHint().height());
    }

    // ---- The template library --------------------------------------------------------

    void theLibrary()
    {
        openPages();
        openLibrary();
        QCOMPARE(requests(GET, kCategories).size(), 1);
        QCOMPARE(requests(GET, kTemplates).size(), 1);
        QStringList categories;
        for (QWidget *row : shownAll<QWidget>(u"templateCategory"_s))
            categories.append(row->accessibleName());
        // The row for all templates comes first, ahead of the server's categories, so the category
        // cases find their first own category at index 1.
        QCOMPARE(categories, (QStringList{i18n::tr("wp.allTemplates"), u"Business"_s, u"Shop"_s}));
        QCOMPARE(shownAll<QWidget>(u"templateCard"_s).size(), 2);
        // Its own picture comes from the server's origin; without one the card shows its colour.
        auto *picture = shown<NetworkImage>(u"templatePicture"_s);
        QVERIFY(picture);
        // The picture's path in the reply is relative, and it must be completed with the server's
        // origin.
        QCOMPARE(picture->url().toString(), server->origin() + u"/pictures/consult.jpg"_s);
        QCOMPARE(shownAll<NetworkImage>(u"templatePicture"_s).size(), 1);

        // Held in a QPointer so that a rebuilt list would show: if choosing a category made the
        // rows anew, this one would be gone and the keyboard focus with it.
        const QPointer<QWidget> shop = shownAll<QWidget>(u"templateCategory"_s).at(2);
        QTest::mouseClick(shop, Qt::LeftButton);
        QTRY_COMPARE(shownAll<QWidget>(u"templateCard"_s).size(), 1);
        QCOMPARE(shownAll<QWidget>(u"templateCard"_s).first()->accessibleName(), u"Store"_s);
        // The chosen row stays where the keyboard is, and says it is chosen.
        QVERIFY(shop);
        QVERIFY(AccessibleControl::of(shop)->isOn());
        QVERIFY(!AccessibleControl::of(shownAll<QWidget>(u"templateCategory"_s).at(0))->isOn());
        QTest::mouseClick(shownAll<QWidget>(u"templateCategory"_s).at(0), Qt::LeftButton);
        QTRY_COMPARE(shownAll<QWidget>(u"templateCard"_s).size(), 2);
    }

    void aCategoryWithoutTemplates()
    {
        // Neither of the scripted templates belongs to this category, so choosing it leaves the
        // list empty while the library itself has loaded.
        reply(GET, kCategories,
                       test::envelope(quoted("[{'id': 'empty', 'name_en': 'Empty'}]")));
        openPages();
        openLibrary();
        QTest::mouseClick(shownAll<QWidget>(u"templateCategory"_s).at(1), Qt::LeftButton);
        QTRY_VERIFY(shown<QLabel>(u"templatesNone"_s));
        // The empty list shows the same text as the row for all templates.
        QCOMPARE(shownLabelText(u"templatesNone"_s), i18n::tr("wp.allTemplates"));
    }

    void theCategoriesGoOnNarrowWindows()
    {
        openPages();
        openLibrary();
        QVERIFY(shown<QScrollArea>(u"templateCategories"_s));
        window->resize(700, 900);
        QTRY_VERIFY(!shown<QScrollArea>(u"templateCategories"_s));
    }

    void aFailedLibraryIsReported()
    {
        reply(GET, kTemplates, test::failure("Library offline"), 503);
        openPages();
        utils::detached(screen->openTemplates(), "test templates");
        QTRY_COMPARE(dialogMessage(), u"Library offline"_s);
        QCOMPARE(dialog()->title, i18n::tr("common.error"));
        QVERIFY(answerDialogAndWait(true));
        // The categories were answered well, yet the row for all templates is the only one left:
        // when one of the two requests fails, neither list is filled.
        QCOMPARE(shownAll<QWidget>(u"templateCategory"_s).size(), 1);
        QVERIFY(shown<QLabel>(u"templatesNone"_s));
    }

    void aTemplatesPreview()
    {
        openPages();
        openStorePreview();
        QCOMPARE(requests(GET, kShopDetail).size(), 1);
        QStringList pages;
        for (QWidget *row : shownAll<QWidget>(u"templatePage"_s))
            pages.append(row->accessibleName());
        QCOMPARE(pages, (QStringList{u"Catalog"_s, u"Home"_s}));
        auto *area = shown<TemplatePreviewScreen>()->area();
        // The home page is chosen at first although it stands second in the list, so the selection
        // does not simply follow the order.
        QCOMPARE(area->selectedSlug(), std::optional<QString>(u"home"_s));
        // The picture's address is made of the template's category, its key and the name of the
        // file, below the server's origin.
        QCOMPARE(shown<NetworkImage>(u"templateShot"_s)->url().toString(),
                 server->origin() + u"/website-templates/shop/store/preview.jpg"_s);
        QTest::mouseClick(shownAll<QWidget>(u"templatePage"_s).at(0), Qt::LeftButton);
        QTRY_COMPARE(area->selectedSlug(), std::optional<QString>(u"catalog"_s));
    }

    // Both users may import, but clearing the old pages needs the right to delete them as well.
    // The body always carries the flag, as false when the user was never offered the switch.
    void importATemplate_data()
    {
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<bool>("clear");
        QTest::addColumn<QString>("body");
        QTest::newRow("without pages.delete: no switch") << QStringList{u"pages.create"_s} << false
                                                         << uR"({"clear_existing":false})"_s;
        QTest::newRow("with it, switched on") << QStringList{u"pages.create"_s, u"pages.delete"_s} << true
                                              << uR"({"clear_existing":true})"_s;
    }

    void importATemplate()
    {
        QFETCH(QStringList, permissions);
        QFETCH(bool, clear);
        QFETCH(QString, body);
        QVERIFY(signIn(u"manager"_s, permissions));
        openPages();
        openStorePreview();
        QVERIFY(press(u"templateImport"_s));
        QTRY_VERIFY(shown<QWidget>(u"templateImportDialog"_s));
        auto *question = shown<QWidget>(u"templateImportDialog"_s);
        auto *toggle = question->findChild<SwitchToggle *>(u"templateClearExisting"_s);
        QCOMPARE(toggle != nullptr, permissions.contains(u"pages.delete"_s));
        // The switch is null in the row without the right to delete. That row has clear set to
        // false, so the pointer is not used there.
        if (clear)
            toggle->click();
        QTest::mouseClick(question->findChild<QPushButton *>(u"templateImportConfirm"_s), Qt::LeftButton);
        QTRY_COMPARE(dialogMessage(), i18n::tr("wp.tplImported"));
        QCOMPARE(dialog()->title, i18n::tr("common.success"));   // not the message a second time
        QCOMPARE(test::dumped(lastBody(POST, kShopImport)), body);
        QVERIFY(answerDialogAndWait(true));
        // The preview and the library close, and the list loads again.
        QTRY_VERIFY(!shown<TemplatesBrowserScreen>());
        QTRY_COMPARE(requests(GET, kPages).size(), 1);
    }

    void cancellingTheImportSendsNothing()
    {
        openPages();
        openStorePreview();
        QVERIFY(press(u"templateImport"_s));
        QTRY_VERIFY(shown<QWidget>(u"templateImportDialog"_s));
        QVERIFY(press(u"templateImportCancel"_s));
        QTRY_VERIFY(!shown<QWidget>(u"templateImportDialog"_s));
        // The dialog is already gone here; the wait gives a request sent by mistake the time to
        // arrive before the count is taken.
        QVERIFY(idle());
        QCOMPARE(asked(POST, kShopImport), 0);
        QVERIFY(shown<TemplatePreviewScreen>());
    }

    void aFailedImportKeepsThePreview()
    {
        reply(POST, kShopImport, test::failure("Template is being updated"), 409);
        openPages();
        openStorePreview();
        QVERIFY(press(u"templateImport"_s));
        QTRY_VERIFY(shown<QWidget>(u"templateImportDialog"_s));
        QVERIFY(press(u"templateImportConfirm"_s));
        QTRY_COMPARE(dialogMessage(), u"Template is being updated"_s);
        QCOMPARE(dialog()->title, i18n::tr("common.error"));
        QVERIFY(answerDialogAndWait(true));
        // A refused import closes nothing: the preview stays with its button enabled for another
        // try, and the pages list is not asked for again because no page has changed.
        QVERIFY(shown<TemplatePreviewScreen>());
        QVERIFY(shown<QPushButton>(u"templateImport"_s)->isEnabled());
        QCOMPARE(asked(GET, kPages), 0);
    }

    // ---- The small controls -----------------------------------------------------------

    void theSmallControls()
    {
        auto *content = new QLabel(u"Inside"_s);
        ExpansionTile *box = website_ui::collapsible(u"code"_s, u"Custom code"_s, content);
        place(box);
        QVERIFY(!content->isVisible());   // closed when made
        QTest::mouseClick(box->header(), Qt::LeftButton);
        QVERIFY(content->isVisible());
        SwitchToggle *toggle = place(website_ui::toggle(u"t"_s, u"Show products"_s, false));
        // The click lands 3 px from the right edge, on the label and not on the switch itself, so
        // the whole width of the control has to react.
        QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(toggle->width() - 3, toggle->height() / 2));
        QVERIFY(toggle->isChecked());
        QLineEdit *slug = place(website_ui::lineField(u"s"_s, u"about"_s, u"slug"_s, u"/"_s));
        // The slash is drawn inside the field as a prefix, so the typed text needs a left margin
        // to start after it.
        QVERIFY(slug->textMargins().left() > 0);
        QPlainTextEdit *code = place(website_ui::codeField(u"css"_s, u"/* CSS */"_s));
        website_ui::setCode(code, u"a{}\nb{}"_s);
        QCOMPARE(code->toPlainText(), u"a{}\nb{}"_s);
        // The last block is checked because the line height is a format of each block: one set on
        // the first line alone would leave the second line of this code as it was.
        QCOMPARE(code->document()->lastBlock().blockFormat().lineHeight(), 160.0);
        QPushButton *tab = place(website_ui::tabButton(u"tab"_s, u"code"_s, u"HTML"_s));
        QVERIFY(tab->isCheckable());
        QCOMPARE(website_ui::stateBadge(website_ui::PageState::home)->label(), i18n::tr("wp.home").toUpper());
    }
};

// As the test class is declared in a source file, moc's output is included below it; without that
// include its signals and slots code would be missing at link time.
KELO_TEST_MAIN(TestWebsiteScreens)
#include "test_website_screens.moc"
