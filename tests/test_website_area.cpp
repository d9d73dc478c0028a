// The website areas without a window: the pages and address loaded together
// (a failed address never fails the load, a failed reload keeps the pages,
// the latest load wins), a draft published in place, a deletion, the address
// body, the template library with its category filter, one template's detail
// and import; and the pure readers: page addresses, slugs, localized names
// and colour texts.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"
#include "website_fixtures.h"

#include "api/api_client.h"
#include "areas/website/website_pages_area.h"
#include "areas/website/website_templates_area.h"
#include "models/website.h"

#include <memory>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::website;
using test::quoted;

namespace {

// Keeps the order of the list, so one comparison checks both which pages are held and how they are
// sorted.
QList<qint64> idsOf(const QList<WebsitePage> &pages)
{
    QList<qint64> ids;
    for (const WebsitePage &page : pages)
        ids.append(page.id);
    return ids;
}

QStringList keysOf(const QList<WebsiteTemplate> &rows)
{
    QStringList keys;
    for (const WebsiteTemplate &row : rows)
        keys.append(row.key);
    return keys;
}

// Returns an optional to match the "site" column of pageAddresses_data, where a row may also have
// no address record at all. The trailing false is the active flag, which pageAddresses() turns
// over for its second check.
std::optional<WebsiteAddress> address(const char *domain, const char *context)
{
    return WebsiteAddress{QString::fromUtf8(domain), QString::fromUtf8(context), false};
}

// Sets only the two fields that the address rows vary; the others keep their defaults.
WebsitePage page(bool home, const char *slug)
{
    WebsitePage row;
    row.isHome = home;
    row.slug = QString::fromUtf8(slug);
    return row;
}

} // namespace

// QTest::addColumn and QFETCH pass values through Qt's meta-type system, so the column types of
// pageAddresses_data are declared to it here, outside the unnamed namespace.
Q_DECLARE_METATYPE(WebsitePage)
Q_DECLARE_METATYPE(std::optional<WebsiteAddress>)

class TestWebsiteArea : public QObject, test::ScreenFixture
{
    Q_OBJECT

    std::unique_ptr<WebsitePagesArea> pages_;

    // Makes a fresh area for each call, so nothing of an earlier load carries over. The replies
    // for kPages and kDomain have to be scripted before the call, because the requests go out from
    // reload().
    void loadPages()
    {
        pages_ = std::make_unique<WebsitePagesArea>();
        pages_->reload();
        QTRY_VERIFY(!pages_->isLoading());
    }

private Q_SLOTS:
    // Fixes the language once for the whole run, as tests further down expect English names such
    // as "Business" and "Store".
    void initTestCase() { useEnglishLight(this); }

    void init()
    {
        startClient();
        QVERIFY(signIn(u"author"_s));
    }

    void cleanup()
    {
        // The area goes before the client is ended, so it does not outlive the session it was
        // loaded in.
        pages_.reset();
        endClient();
    }

    // ---- The pages and the address -------------------------------------------------

    void bothRequestsGoTogether()
    {
        // Holding both replies is what proves the requests are parallel: a load that asked for the
        // address only after the pages had arrived would never bring the server to two held
        // replies.
        server->on(GET, kPages, test::ScriptedReply::json(pagesReply()).held());
        server->on(GET, kDomain, test::ScriptedReply::json(contextAddress()).held());
        pages_ = std::make_unique<WebsitePagesArea>();
        QCOMPARE(asked(GET, kPages), 0);   // made, nothing loaded
        pages_->reload();
        // Both are out before either reply came.
        QVERIFY(server->waitForHeld(2));
        server->releaseAll();
        QTRY_VERIFY(!pages_->isLoading());
        // These are the fixture's pages in order. Later tests rely on page 7 standing at index 2.
        QCOMPARE(idsOf(pages_->pages()), (QList<qint64>{1, 2, 7}));
        QVERIFY(pages_->address());
        QCOMPARE(pages_->address()->contextName, u"shop"_s);
        QVERIFY(pages_->address()->isActive);
        const WebsitePage &about = pages_->pages().at(1);
        QVERIFY(about.isPublished);   // 1 reads as true
        QCOMPARE(about.shownDate(), about.createdAt);
    }

    // The rows tell three cases apart: an address that could not be had is tolerated, data that is
    // missing counts as empty, and data of the wrong kind fails the load. Where a row expects an
    // error on this first load, neither pages nor address are kept, even if one of the two replies
    // was good.
    void whatTheRepliesGive_data()
    {
        QTest::addColumn<Json>("pagesReply");
        QTest::addColumn<int>("pagesStatus");
        QTest::addColumn<Json>("domainReply");
        QTest::addColumn<int>("domainStatus");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addColumn<bool>("hasAddress");
        QTest::addColumn<QString>("error");
        // An envelope without any "data" entry. The row with null address data covers the other
        // form, where the entry is there but holds null; both read as no address.
        const Json noData = quoted("{'success': true}");
        QTest::newRow("the address failed: none, no error")
            << pagesReply() << 200 << test::failure("Domain service down") << 500 << QList<qint64>{1, 2, 7} << false
            << QString();
        QTest::newRow("no address data") << pagesReply() << 200 << noData << 200 << QList<qint64>{1, 2, 7} << false
                                         << QString();
        QTest::newRow("null address data") << pagesReply() << 200 << test::envelope(Json()) << 200
                                           << QList<qint64>{1, 2, 7} << false << QString();
        // Missing page data is an empty site and not an error, so the address from the other reply
        // is still shown.
        QTest::newRow("no page data") << noData << 200 << contextAddress() << 200 << QList<qint64>{} << true << QString();
        // Of the four entries 5, the object with id 3, 'x' and null, only the object becomes a
        // page. One bad entry costs neither its neighbours nor the load.
        QTest::newRow("entries that are no objects are left out")
            << test::envelope(quoted("[5, {'id': 3, 'title': 'Team'}, 'x', null]")) << 200 << contextAddress() << 200
            << QList<qint64>{3} << true << QString();
        // The address reply is good here, yet none is expected: the result is taken as a whole,
        // and the pages decide whether there is one.
        QTest::newRow("the pages refused") << test::failure("No website for this plan") << 403 << contextAddress() << 200
                                           << QList<qint64>{} << false << u"No website for this plan"_s;
        // An object in place of the list is an error, unlike the missing data two rows up, which
        // gives an empty list.
        QTest::newRow("page data of another kind") << test::envelope(quoted("{'id': 1}")) << 200 << contextAddress()
                                                   << 200 << QList<qint64>{} << false << u"\"data\" is not a list"_s;
        // The counterpart to the first row: a 500 for the address is passed over, but a 200 whose
        // data is a text fails the whole load and drops the good pages too.
        QTest::newRow("address data of another kind") << pagesReply() << 200 << test::envelope(Json("shop")) << 200
                                                      << QList<qint64>{} << false << u"the address is not an object"_s;
    }

    void whatTheRepliesGive()
    {
        QFETCH(Json, pagesReply);
        QFETCH(int, pagesStatus);
        QFETCH(Json, domainReply);
        QFETCH(int, domainStatus);
        QFETCH(QList<qint64>, ids);
        QFETCH(bool, hasAddress);
        QFETCH(QString, error);
        server->onJson(GET, kPages, pagesReply, pagesStatus);
        server->onJson(GET, kDomain, domainReply, domainStatus);
        loadPages();
        QCOMPARE(idsOf(pages_->pages()), ids);
        QCOMPARE(pages_->address().has_value(), hasAddress);
        // An expected empty text stands for no error, so the optional is flattened before
        // comparing.
        QCOMPARE(pages_->error().value_or(QString()), error);
    }

    // A reload that fails shows its text and keeps the pages (and the
    // address) of the load before; the next one that works clears the text.
    void aFailedReloadKeepsThePages()
    {
        server->onJson(GET, kPages, pagesReply());
        server->onJson(GET, kDomain, contextAddress());
        loadPages();
        // Scripting a route again replaces its earlier reply, so the same area now meets a failing
        // server.
        server->onJson(GET, kPages, test::failure("Try again later"), 503);
        // Both requests fail with different texts, so the check on error() also shows that the
        // text of the pages is the one reported.
        server->onJson(GET, kDomain, test::failure("Down"), 503);
        pages_->reload();
        QTRY_VERIFY(!pages_->isLoading());
        QCOMPARE(pages_->error(), std::optional<QString>(u"Try again later"_s));
        QCOMPARE(idsOf(pages_->pages()), (QList<qint64>{1, 2, 7}));
        QVERIFY(pages_->address());
        // A single page with a new id shows that a working reload replaces the kept list and does
        // not add to it: 1, 2, 7 become just 9.
        server->onJson(GET, kPages, test::envelope(quoted("[{'id': 9}]")));
        server->onJson(GET, kDomain, contextAddress());
        pages_->reload();
        QTRY_VERIFY(!pages_->isLoading());
        QVERIFY(!pages_->error());
        QCOMPARE(idsOf(pages_->pages()), (QList<qint64>{9}));
    }

    // Two loads in a row: the reply of the first lands after the second was
    // asked for and is never shown.
    void theLatestLoadWins()
    {
        int replies = 0;
        // The first request is answered with page 1 and the second with page 2, so the ids tell
        // which load is shown. Both replies are held to let the test choose when each one lands.
        server->respond(GET, kPages, [&replies](const test::RecordedRequest &) {
            ++replies;
            const Json rows = replies == 1 ? quoted("[{'id': 1}]") : quoted("[{'id': 2}]");
            return test::ScriptedReply::json(test::envelope(rows)).held();
        });
        // The address is answered at once, so only the pages reply keeps a load open.
        server->onJson(GET, kDomain, contextAddress());
        pages_ = std::make_unique<WebsitePagesArea>();
        QList<QList<qint64>> seen;
        // Records the pages at every change signal. Looking only at the end would miss old pages
        // that were shown briefly and then overwritten.
        connect(pages_.get(), &WebsitePagesArea::changed, this, [this, &seen] { seen.append(idsOf(pages_->pages())); });
        pages_->reload();
        // The first request has to reach the server before the second reload starts, or the
        // counter could not tie page 1 to the first load.
        QVERIFY(server->waitForHeld(1));
        pages_->reload();
        QVERIFY(server->release(GET, kPages));
        // The checks below mean something only once the first reply has come through; without this
        // wait they could pass before it arrived.
        QVERIFY(taken->waitFor(GET, kPages, 1));
        // One reply is held again: the first was let go, so this is the second, which must be
        // there before it can be released.
        QVERIFY(server->waitForHeld(1));
        // The old reply must not end the loading state, which now belongs to the second load.
        QVERIFY(pages_->isLoading());
        // Signals sent while the list is still empty are fine; a list with an entry could only
        // have come from the first load.
        for (const QList<qint64> &ids : std::as_const(seen))
            QVERIFY2(ids.isEmpty(), "the pages of a superseded load were shown");
        QVERIFY(server->release(GET, kPages));
        QTRY_VERIFY(!pages_->isLoading());
        QCOMPARE(idsOf(pages_->pages()), (QList<qint64>{2}));
    }

    void publishingSendsOnlyTheFlag()
    {
        server->onJson(GET, kPages, pagesReply());
        server->onJson(GET, kDomain, contextAddress());
        // The reply carries only the id, so the page can turn to published only by the area
        // changing its own row, not by reading the reply.
        server->onJson(PUT, kPage7, test::envelope(quoted("{'id': 7}")));
        loadPages();
        // Drops the requests of the first load, so the count of zero at the end speaks of
        // publishing alone.
        forgetRequests();
        const auto published = test::await(pages_->publish(7));
        // There are two results in one: ok() tells that the task finished in time, and the value
        // inside is the refusal text, with nullopt for success.
        QVERIFY(published.ok());
        QCOMPARE(*published.value, std::nullopt);
        // Compares the whole body, so any further page field sent along would fail the test.
        QCOMPARE(test::dumped(lastBody(PUT, kPage7)), uR"({"is_published":true})"_s);
        QVERIFY(pages_->pages().at(2).isPublished);
        QCOMPARE(asked(GET, kPages), 0);   // shown at once, without a reload
    }

    void changesEndInTheirRefusal_data()
    {
        // The method is a column of its own because publishing and deleting share the path kPage7.
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::newRow("publish") << PUT << kPage7;
        QTest::newRow("delete") << DELETE << kPage7;
        QTest::newRow("address") << PUT << kDomain;
    }

    // A refusal is handed back as the server's text, and nothing reloads or turns.
    void changesEndInTheirRefusal()
    {
        QFETCH(QString, method);
        QFETCH(QString, path);
        server->onJson(GET, kPages, pagesReply());
        server->onJson(GET, kDomain, contextAddress());
        // Replies are scripted per method and path, so the refused PUT on kDomain leaves the GET
        // that loadPages() needs untouched.
        server->onJson(method, path, test::failure("bad"), 422);
        loadPages();
        forgetRequests();
        // Deletion is recognised by its method and the address by its path; what remains is
        // publishing. An empty DomainInput will do, since the scripted server refuses whatever it
        // is sent.
        QCoro::Task<std::optional<QString>> change = method == DELETE ? pages_->remove(7)
                                                     : path == kDomain ? pages_->saveDomain(DomainInput{})
                                                                       : pages_->publish(7);
        const auto refusal = test::await(std::move(change));
        QVERIFY(refusal.ok());
        QCOMPARE(*refusal.value, std::optional<QString>(u"bad"_s));
        // A reload might start a moment after the refusal is handed back. Counting requests before
        // things are quiet would miss it.
        QVERIFY(idle());
        QCOMPARE(asked(GET, kPages), 0);
        // Page 7 is unpublished in the fixture, so this catches a publish that turned the row
        // before the server had agreed.
        QVERIFY(!pages_->pages().at(2).isPublished);
    }

    void aDeletionReloads()
    {
        server->onJson(GET, kPages, pagesReply());
        server->onJson(GET, kDomain, contextAddress());
        // Null data in a successful envelope is enough for a deletion to count as done.
        server->onJson(DELETE, kPage7, test::envelope(Json()));
        loadPages();
        forgetRequests();
        const auto deleted = test::await(pages_->remove(7));
        QVERIFY(deleted.ok() && !*deleted.value);
        // Waits for the new page request first: isLoading() alone could be false simply because
        // the reload had not begun. The scripted list still contains page 7, so the test checks
        // that the list is asked for again, not that the row is gone.
        QVERIFY(taken->waitFor(GET, kPages, 1));
        QTRY_VERIFY(!pages_->isLoading());
        QCOMPARE(requests(DELETE, kPage7).size(), 1);
    }

    void theAddressBodyIsTrimmed()
    {
        const Json body = WebsitePagesArea::domainBody({u"  www.shop.am "_s, u" my-site "_s, false});
        QCOMPARE(test::dumped(body), uR"({"domain_name":"www.shop.am","context_name":"my-site","is_active":false})"_s);
        // Empty texts go as they are: the server decides.
        QCOMPARE(test::dumped(WebsitePagesArea::domainBody({u" "_s, QString(), true})),
                 uR"({"domain_name":"","context_name":"","is_active":true})"_s);
    }

    // ---- Page addresses and slugs --------------------------------------------------

    void pageAddresses_data()
    {
        QTest::addColumn<WebsitePage>("row");
        QTest::addColumn<std::optional<WebsiteAddress>>("site");
        QTest::addColumn<QString>("url");   // empty: none
        const std::optional<WebsiteAddress> none;
        QTest::newRow("home on the context") << page(true, "home") << address("", "shop") << u"https://crm.am/shop"_s;
        QTest::newRow("slug on the context") << page(false, "about") << address("", "shop") << u"https://crm.am/shop/about"_s;
        QTest::newRow("slug on the domain") << page(false, "about") << address("shop.am", "") << u"http://shop.am/about"_s;
        QTest::newRow("home on the domain") << page(true, "home") << address("shop.am", "") << u"http://shop.am"_s;
        QTest::newRow("both: the context wins") << page(false, "about") << address("shop.am", "shop")
                                                << u"https://crm.am/shop/about"_s;
        // A page that is not the home page gets its slash even when the slug after it is empty,
        // which sets it apart from the home row, where the address ends at the domain.
        QTest::newRow("no slug: a bare slash") << page(false, "") << address("shop.am", "") << u"http://shop.am/"_s;
        // An address record with no usable name gives no address, just as a missing record does.
        QTest::newRow("both names empty") << page(false, "about") << address("", "") << QString();
        QTest::newRow("no address record") << page(true, "home") << none << QString();
    }

    void pageAddresses()
    {
        QFETCH(WebsitePage, row);
        QFETCH(std::optional<WebsiteAddress>, site);
        QFETCH(QString, url);
        QCOMPARE(website::buildPageUrl(row, site, u"https://crm.am"_s).value_or(QString()), url);
        // Whether the site is served plays no part.
        if (site) {
            site->isActive = !site->isActive;
            QCOMPARE(website::buildPageUrl(row, site, u"https://crm.am"_s).value_or(QString()), url);
        }
    }

    void slugs_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<bool>("valid");
        QTest::newRow("lower case") << u"about-us"_s << true;
        QTest::newRow("upper case") << u"About-Us"_s << true;
        QTest::newRow("digits") << u"2025"_s << true;
        QTest::newRow("a blank") << u"about us"_s << false;
        QTest::newRow("empty") << QString() << false;
        // In many regular expressions "$" also matches before a final line break, so a pattern
        // anchored that way would let this slug through. The whole text has to match.
        QTest::newRow("a trailing line break") << u"about\n"_s << false;
        QTest::newRow("a slash") << u"a/b"_s << false;
        // A check built on Unicode letter classes would accept this one; only the plain Latin
        // letters count.
        QTest::newRow("a letter outside a to z") << u"über"_s << false;
    }

    void slugs()
    {
        QFETCH(QString, slug);
        QFETCH(bool, valid);
        QCOMPARE(website::isValidSlug(slug), valid);
    }

    void openableAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("openable");
        QTest::newRow("https") << u"https://crm.am/shop/about"_s << true;
        QTest::newRow("http") << u"http://shop.am"_s << true;
        // This is what building an address with an empty origin yields: nothing, then "/shop",
        // then "/about". Without scheme and host it cannot be opened.
        QTest::newRow("a path before the client knows its origin") << u"/shop/about"_s << false;
        QTest::newRow("a blank in the slug") << u"http://shop.am/a b"_s << false;
        // A well-formed address is not enough: the scheme has to be one for the web.
        QTest::newRow("another scheme") << u"file:///etc/passwd"_s << false;
    }

    void openableAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, openable);
        QCOMPARE(website::isOpenableAddress(address), openable);
    }

    // ---- Names and colours ----------------------------------------------------------

    void localizedNames_data()
    {
        QTest::addColumn<Json>("record");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("name");
        QTest::newRow("its own language") << quoted("{'name_en': 'Shop', 'name_hy': 'Khanut'}") << u"en"_s << u"Shop"_s;
        // When the record lacks the wanted language, Armenian is tried before English, so "Khanut"
        // wins although "Shop" is there.
        QTest::newRow("es without Spanish: Armenian") << quoted("{'name_en': 'Shop', 'name_hy': 'Khanut'}") << u"es"_s
                                                      << u"Khanut"_s;
        // An Armenian entry that is present ends the search even when it is empty, so the English
        // name is not reached. The row below shows that an empty text in the wanted language is
        // passed over instead.
        QTest::newRow("ru, an empty Armenian one wins") << quoted("{'name_hy': '', 'name_en': 'Shop'}") << u"ru"_s
                                                        << QString();
        // The empty French text is skipped, there is no Armenian entry, and so English is next.
        QTest::newRow("an empty own text falls back") << quoted("{'name_fr': '', 'name_en': 'Shop'}") << u"fr"_s
                                                      << u"Shop"_s;
        QTest::newRow("Russian last") << quoted("{'name_ru': 'Magazin'}") << u"es"_s << u"Magazin"_s;
        QTest::newRow("the bare field is never read") << quoted("{'name': 'Shop'}") << u"en"_s << QString();
        // A value that is not a text is turned into one, so 12 reads as "12" and does not count as
        // missing.
        QTest::newRow("a number") << quoted("{'name_hy': 12}") << u"fr"_s << u"12"_s;
    }

    void localizedNames()
    {
        QFETCH(Json, record);
        QFETCH(QString, lang);
        QFETCH(QString, name);
        // The caller passes the stem "name"; the language is joined to it, as in "name_en".
        QCOMPARE(website::localized(record, "name", lang), name);
    }

    void colourTexts_data()
    {
        QTest::addColumn<QString>("text");
        // QRgb holds its parts as 0xAARRGGBB, so a text without alpha is expected with FF in
        // front.
        QTest::addColumn<QRgb>("argb");
        QTest::newRow("#RRGGBB") << u"#10B981"_s << QRgb(0xFF10B981);
        QTest::newRow("RRGGBB") << u"10B981"_s << QRgb(0xFF10B981);
        QTest::newRow("AARRGGBB") << u"FF10B981"_s << QRgb(0xFF10B981);
        // Eight digits are read in one order, with or without the "#": here 10 is the alpha, B9
        // the red, 81 the green and 80 the blue. Web style sheets would take the last pair as
        // alpha.
        QTest::newRow("#RRGGBBAA reads alpha first") << u"#10B98180"_s << QRgb(0x10B98180);
        // 0xFF2563EB is the colour given for any text in this table that cannot be read.
        QTest::newRow("not hexadecimal") << u"zz"_s << QRgb(0xFF2563EB);
        QTest::newRow("empty") << QString() << QRgb(0xFF2563EB);
        QTest::newRow("three digits stand for six") << u"#FFF"_s << QRgb(0xFFFFFFFF);
        // After trimming, each digit is doubled: 1, a, 2 become 11, AA, 22.
        QTest::newRow("three digits, blanks around") << u" #1a2 "_s << QRgb(0xFF11AA22);
        // Number parsers commonly accept a sign, so it must be turned away separately for the text
        // to count as unreadable.
        QTest::newRow("a sign") << u"-1"_s << QRgb(0xFF2563EB);
        // All forty digits are valid hexadecimal, so it is the length that has to rule this text
        // out.
        QTest::newRow("longer than any colour") << QString(40, u'F') << QRgb(0xFF2563EB);
    }

    void colourTexts()
    {
        QFETCH(QString, text);
        QFETCH(QRgb, argb);
        QCOMPARE(website::hexColor(text).rgba(), argb);
    }

    // ---- The template library -------------------------------------------------------

    void theLibraryLoadsBothListsTogether()
    {
        server->on(GET, kCategories, test::ScriptedReply::json(categoriesReply()).held());
        server->on(GET, kTemplates, test::ScriptedReply::json(templatesReply()).held());
        WebsiteTemplatesArea library;
        // A QCoro task starts running when it is called, so the requests go out before anything
        // awaits it. The task is kept in a variable to be awaited after the replies are released.
        QCoro::Task<> load = library.load();
        QVERIFY(server->waitForHeld(2));
        server->releaseAll();
        QVERIFY(test::await(std::move(load)).ok());
        QCOMPARE(library.categories().size(), 2);
        QCOMPARE(library.categories().at(0).name, u"Business"_s);
        QCOMPARE(library.categories().at(1).key, u"shop"_s);
        QCOMPARE(keysOf(library.shown()), (QStringList{u"consult"_s, u"store"_s}));
        // The filter narrows what shown() gives, not what the library holds: choosing all
        // templates further down brings both back without another load.
        library.setCategory(u"shop"_s);
        QCOMPARE(keysOf(library.shown()), QStringList{u"store"_s});
        // A category that matches nothing gives an empty list and does not fall back to showing
        // everything.
        library.setCategory(u"nothing-here"_s);
        QVERIFY(library.shown().isEmpty());
        library.setCategory(website::kAllTemplates);
        QCOMPARE(library.shown().size(), 2);
        QCOMPARE(WebsiteTemplatesArea::pictureUrl(library.templates().at(0)),
                 std::optional<QString>(server->origin() + u"/pictures/consult.jpg"_s));
        // A template without a picture gives no address at all, not the bare origin.
        QCOMPARE(WebsiteTemplatesArea::pictureUrl(library.templates().at(1)), std::nullopt);
    }

    void aFailedLibraryLeavesBothEmpty_data()
    {
        // One list fails while the other arrives intact, once each way round, so the good list has
        // to be dropped whichever it is.
        QTest::addColumn<bool>("categoriesFail");
        QTest::newRow("categories") << true;
        QTest::newRow("templates") << false;
    }

    void aFailedLibraryLeavesBothEmpty()
    {
        QFETCH(bool, categoriesFail);
        server->onJson(GET, kCategories, categoriesFail ? test::failure("Library offline") : categoriesReply(),
                       categoriesFail ? 503 : 200);
        server->onJson(GET, kTemplates, categoriesFail ? templatesReply() : test::failure("Library offline"),
                       categoriesFail ? 200 : 503);
        WebsiteTemplatesArea library;
        // The task itself ends well even when the server refuses; the failure is found in error().
        QVERIFY(test::await(library.load()).ok());
        QCOMPARE(library.error(), std::optional<QString>(u"Library offline"_s));
        QVERIFY(library.categories().isEmpty());
        QVERIFY(library.templates().isEmpty());
    }

    void theLibraryIsReadUpToItsCap()
    {
        Json rows = Json::array();
        // Five rows more than the cap: the surplus is cut off, and the rows before it are still
        // read. An id alone is enough for a row to count.
        for (int i = 0; i < website::kMaxTemplates + 5; ++i)
            rows.push_back(Json::object({{"id", i}}));
        QCOMPARE(website::readTemplates(test::envelope(rows), u"en"_s).size(), website::kMaxTemplates);
    }

    void oneTemplate()
    {
        server->onJson(GET, kShopDetail, storeDetail());
        // The third argument is a picture address of the template's own. It is empty here, so the
        // screenshot address is built from the origin, the category and the key.
        WebsiteTemplateArea store(u"shop"_s, u"store"_s, QString());
        QVERIFY(test::await(store.load()).ok());
        QCOMPARE(store.detail().name, u"Store"_s);
        QCOMPARE(store.detail().pages.size(), 2);   // the text entry is no page
        // The home page is highlighted first, wherever it stands.
        QCOMPARE(store.selectedSlug(), std::optional<QString>(u"home"_s));
        QCOMPARE(store.screenshotUrl(), server->origin() + u"/website-templates/shop/store/preview.jpg"_s);
        // This one is never loaded: a picture address that was passed in is used unchanged and
        // needs no detail from the server.
        WebsiteTemplateArea own(u"biz"_s, u"consult"_s, u"https://cdn.example.com/consult.jpg"_s);
        QCOMPARE(own.screenshotUrl(), u"https://cdn.example.com/consult.jpg"_s);
    }

    void theFirstSlug_data()
    {
        QTest::addColumn<Json>("detail");
        QTest::addColumn<QString>("slug");   // "-": none
        // Neither page is called "home", so the first in the list, "a", is taken.
        QTest::newRow("no home: the first page") << quoted("{'pages': [{'slug': 'a'}, {'slug': 'b'}]}") << u"a"_s;
        QTest::newRow("no pages: none") << quoted("{'pages': []}") << u"-"_s;
        QTest::newRow("no page list") << quoted("{'name_en': 'X'}") << u"-"_s;
    }

    void theFirstSlug()
    {
        QFETCH(Json, detail);
        QFETCH(QString, slug);
        const std::optional<QString> first = TemplateDetail::fromJson(detail, u"en"_s).firstSlug();
        QCOMPARE(first.value_or(u"-"_s), slug);
    }

    void keysStayInTheirSegment()
    {
        // Answers any path, so a wrongly built one would still finish the load and then fail at
        // the comparison, where it can be seen.
        server->setFallback([](const test::RecordedRequest &) { return test::ScriptedReply::json(storeDetail()); });
        // Sent unescaped, the slashes would add path segments, ".." could climb out of the
        // category, and "?" would start a query.
        WebsiteTemplateArea odd(u"a/../b"_s, u"x?y"_s, QString());
        QVERIFY(test::await(odd.load()).ok());
        const test::RecordedRequest &sent = server->requests().last();
        // The raw path is compared because decoding would hide the escapes. Each key stays one
        // segment: "/" becomes %2F and "?" becomes %3F, while the dots may stay as they are.
        QCOMPARE(sent.rawPath, u"/api/v1/website/templates/a%2F..%2Fb/x%3Fy"_s);
    }

    void importSendsTheChoice_data()
    {
        QTest::addColumn<bool>("clear");
        QTest::addColumn<QString>("body");
        // The choice is sent explicitly in both cases; keeping the pages is not expressed by
        // leaving the field out.
        QTest::newRow("keep the pages") << false << uR"({"clear_existing":false})"_s;
        QTest::newRow("clear them") << true << uR"({"clear_existing":true})"_s;
    }

    void importSendsTheChoice()
    {
        QFETCH(bool, clear);
        QFETCH(QString, body);
        server->onJson(POST, kShopImport, test::envelope(quoted("{'imported': 2}")));
        // Importing needs only the category and the key, so the detail is not loaded first.
        WebsiteTemplateArea store(u"shop"_s, u"store"_s, QString());
        const auto imported = test::await(store.importTemplate(clear));
        QVERIFY(imported.ok() && !*imported.value);
        QCOMPARE(test::dumped(lastBody(POST, kShopImport)), body);
        QVERIFY(store.isImporting());   // the preview closes now
    }

    void aRefusedImportEndsImporting()
    {
        server->onJson(POST, kShopImport, test::failure("Template is being updated"), 409);
        WebsiteTemplateArea store(u"shop"_s, u"store"_s, QString());
        const auto imported = test::await(store.importTemplate(false));
        QVERIFY(imported.ok());
        QCOMPARE(*imported.value, std::optional<QString>(u"Template is being updated"_s));
        // Unlike after a success, the flag has to fall here, or the preview would stay stuck in
        // its importing state.
        QVERIFY(!store.isImporting());
    }
};

// The class has Q_OBJECT and lives in a source file, so its generated moc code has to be included
// after it.
KELO_TEST_MAIN(TestWebsiteArea)
#include "test_website_area.moc"
