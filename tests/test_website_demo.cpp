// The demo server's website, for trying the pages list and the page editor by
// hand: the seeded pages and address, the site it serves at the path name
// (published pages only, drawn from their code with the products widget), the
// address check, the global style, a page's last version and its restore, the
// assistant's job, the widget's files, the template library with its
// pictures, and an import that makes pages and clears the old ones only for
// those who may.
#include "demo_fixture.h"
#include "test_main.h"

#include "models/page_editor.h"
#include "models/readers.h"
#include "models/website.h"

#include <QImage>

using namespace Qt::StringLiterals;
using namespace models;

// Qt Test calls init() before each test function and each data row, so every case gets a new
// DemoFixture, and the page counts expected here start again from the three seeded pages. Cases
// use api() where they read a JSON body and call() where the raw bytes, the content type or a
// plain address matter. Most JSON replies go through the models' own readers, so a field the
// server names differently from the reader fails here too.
class TestWebsiteDemo : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::DemoFixture> demo;

    // Asks the server anew on every call, so a case sees the list as it stands after its own
    // changes. The cases also rely on its order: index 1 is the about-us page and index 2 the
    // spring-sale draft.
    QList<WebsitePage> pages()
    {
        return parseObjects(optionalList(demo->api(u"GET"_s, u"/website/pages"_s).body, "data"), &WebsitePage::fromJson,
                            NonObjects::Skip);
    }

private Q_SLOTS:
    void init() { demo = std::make_unique<test::DemoFixture>(); }

    void aHomeAPublishedAndADraftPage()
    {
        const QList<WebsitePage> seeded = pages();
        QCOMPARE(seeded.size(), 3);
        // Exactly one home page, but at least one draft: the import case below counts home pages
        // again and expects the same single one.
        QCOMPARE(std::count_if(seeded.begin(), seeded.end(), [](const WebsitePage &p) { return p.isHome; }), 1);
        QVERIFY(std::any_of(seeded.begin(), seeded.end(), [](const WebsitePage &p) { return !p.isPublished; }));
        for (const WebsitePage &page : seeded)
            QVERIFY2(website::isValidSlug(page.slug), qPrintable(page.slug));
        // The path name read here is the first segment of the site's addresses in the other cases,
        // as in /ararat-home/about-us.
        const WebsiteAddress address = WebsiteAddress::fromJson(demo->api(u"GET"_s, u"/website/domain"_s).body["data"]);
        QCOMPARE(address.contextName, u"ararat-home"_s);
        QVERIFY(address.isActive);
    }

    // The site answers its published pages at the path name; a draft once published.
    void theSiteServesPublishedPages()
    {
        QCOMPARE(demo->call(u"GET"_s, u"/ararat-home"_s).status, 200);
        QVERIFY(demo->call(u"GET"_s, u"/ararat-home/about-us"_s).bytes.contains("About us"));
        QCOMPARE(demo->call(u"GET"_s, u"/ararat-home/spring-sale"_s).status, 404);
        // The draft is the page with the slug spring-sale, which is why the same address answers
        // 404 before the PUT and 200 after it.
        const WebsitePage draft = pages().at(2);
        // The body holds nothing but the flag, so the server has to accept a partial update that
        // leaves out the title, the slug and the code.
        Json publish = Json::object();
        publish["is_published"] = true;
        QCOMPARE(demo->api(u"PUT"_s, u"/website/pages/"_s + QString::number(draft.id), publish).status, 200);
        QCOMPARE(demo->call(u"GET"_s, u"/ararat-home/spring-sale"_s).status, 200);
        // The slug about-us exists and is published, so this 404 comes from the unknown path name
        // alone.
        QCOMPARE(demo->call(u"GET"_s, u"/elsewhere/about-us"_s).status, 404);
    }

    // Every seeded page opens in the editor with its code, and its last version can come back.
    void theEditorsPages()
    {
        const QList<WebsitePage> seeded = pages();
        for (const WebsitePage &row : seeded) {
            const QString path = u"/website/pages/"_s + QString::number(row.id);
            const PageDetail page = PageDetail::fromJson(demo->api(u"GET"_s, path).body["data"]);
            QVERIFY2(page.htmlCode.contains(u"/uploads/media/"_s), qPrintable(page.title));   // a picture of the library
            // No page has been saved yet at this point, so the seed itself must supply a history
            // entry from which a label can be made.
            QVERIFY(website::versionLabel(demo->api(u"GET"_s, path + u"/history"_s).body["data"]));
        }
        const PageDetail home = PageDetail::fromJson(demo->api(u"GET"_s, u"/website/pages/"_s + QString::number(seeded.first().id)).body["data"]);
        QVERIFY(home.products && home.products->enabled);
        // A save keeps the version it replaced, which a restore brings back.
        Json body = website::pageBody(
            PageInput{.title = u"About"_s, .slug = u"about-us"_s, .htmlCode = u"<p>New</p>"_s, .isPublished = true}, std::nullopt);
        // The saved body keeps the slug about-us, so the page is still found at the same site
        // address after the save.
        const QString about = u"/website/pages/"_s + QString::number(seeded.at(1).id);
        QCOMPARE(demo->api(u"PUT"_s, about, body).status, 200);
        QVERIFY(demo->call(u"GET"_s, u"/ararat-home/about-us"_s).bytes.contains("<p>New</p>"));
        QCOMPARE(demo->api(u"POST"_s, about + u"/history/restore"_s).status, 200);
        // The title went from "About us" to "About" with the save, so reading "About us" again
        // shows that the replaced version came back.
        QCOMPARE(PageDetail::fromJson(demo->api(u"GET"_s, about).body["data"]).title, u"About us"_s);
    }

    void aNewPagesIdAtTheTop()
    {
        Json body = website::aiPageBody(PageInput{.title = u"AI Page"_s, .slug = u"ai-page"_s});
        const DemoReply made = demo->api(u"POST"_s, u"/website/pages"_s, body);
        QCOMPARE(made.status, 200);
        // The new id is read from the top level of the reply, not from under "data" as in the page
        // and style replies.
        QVERIFY(models::asInt(made.body["id"]) > 0);
        // Posting the same body twice makes the second request collide with the page just made,
        // whose slug is already ai-page.
        QCOMPARE(demo->api(u"POST"_s, u"/website/pages"_s, body).body["code"], Json("SLUG_TAKEN"));
    }

    void theGlobalStyleKeepsWhatIsSaved()
    {
        QVERIFY(GlobalStyle::fromJson(demo->api(u"GET"_s, u"/website/style"_s).body["data"]).variables.contains(u"--brand"_s));
        // A round trip: toJson() writes the style and fromJson() reads it back, so a cssCode lost
        // on either side shows in the last comparison.
        const GlobalStyle saved{QString(), u":root{}"_s, u"body{color:red}"_s};
        QCOMPARE(demo->api(u"PUT"_s, u"/website/style"_s, saved.toJson()).status, 200);
        QCOMPARE(GlobalStyle::fromJson(demo->api(u"GET"_s, u"/website/style"_s).body["data"]).cssCode, u"body{color:red}"_s);
    }

    // The assistant runs a while, then writes a page of the instruction and the chosen pictures.
    void theAssistantsJob()
    {
        const QString page = u"/website/pages/"_s + QString::number(pages().at(2).id);
        // The chosen picture travels as a line of this text, and the finished page must contain
        // the same path, so the path has to survive from the request to the result.
        const Json start = website::aiJobBody(u"A bakery page"_s, u"Media files:\n- /uploads/media/f2.jpg (lavash.jpg)"_s, PageInput());
        const QString job = models::textAt(demo->api(u"POST"_s, page + u"/ai-generate"_s, start).body, "job_id");
        QVERIFY(!job.isEmpty());
        QList<AiJobState> states;
        // The loop does not wait between requests, so the demo job has to move on with each poll:
        // running at the first, 4 seconds elapsed at the second, done at the third.
        for (int poll = 0; poll < 3; ++poll)
            states.append(AiJobState::fromReply(demo->api(u"GET"_s, page + u"/ai-generate/"_s + job).body));
        QCOMPARE(states.at(0).status, u"running"_s);
        QCOMPARE(states.at(1).elapsedSeconds, 4);
        QVERIFY(states.at(2).isDone());
        const AiResult result = AiResult::fromJson(states.at(2).data);
        QVERIFY(result.html.contains(u"A bakery page"_s) && result.html.contains(u"/uploads/media/f2.jpg"_s));
        QVERIFY(result.globalStyle);
    }

    // The pages' products widget: its stylesheet and a script that holds the catalogue.
    void theProductsWidget()
    {
        const DemoReply css = demo->call(u"GET"_s, u"/widgets/products.css"_s);
        QVERIFY(css.contentType.startsWith("text/css"));
        const DemoReply js = demo->call(u"GET"_s, u"/widgets/products.js"_s);
        QVERIFY(js.contentType.startsWith("text/javascript"));
        QVERIFY(js.bytes.contains("MS_PRODUCTS_CONFIG"));
        QVERIFY(js.bytes.contains("Copper jazve set, 3 pieces"));
        const QByteArray home = demo->call(u"GET"_s, u"/ararat-home"_s).bytes;
        // The served page has to load the script and also carry the site's path name as
        // companySlug. The script alone would not say whose products to show.
        QVERIFY(home.contains("/widgets/products.js") && home.contains("\"companySlug\":\"ararat-home\""));
    }

    // Each row fills one of the two names and leaves the other empty, so the status depends on the
    // filled one. The two rows with 200 also show that an empty name beside a good one is
    // accepted.
    void theAddressIsChecked_data()
    {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("context");
        QTest::addColumn<int>("status");
        QTest::newRow("a domain") << u"www.ararat-home.am"_s << QString() << 200;
        QTest::newRow("a path name") << QString() << u"ararat"_s << 200;
        QTest::newRow("a blank in the domain") << u"ararat home.am"_s << QString() << 422;
        QTest::newRow("a slash in the path name") << QString() << u"a/b"_s << 422;
    }

    void theAddressIsChecked()
    {
        QFETCH(QString, domain);
        QFETCH(QString, context);
        QFETCH(int, status);
        Json body = Json::object();
        body["domain_name"] = domain;
        body["context_name"] = context;
        body["is_active"] = true;
        QCOMPARE(demo->api(u"PUT"_s, u"/website/domain"_s, body).status, status);
    }

    void theLibraryHasItsPictures()
    {
        const QString lang = u"en"_s;
        const QList<TemplateCategory> categories =
            website::readCategories(demo->api(u"GET"_s, u"/website/templates/categories"_s).body, lang);
        QCOMPARE(categories.size(), 2);
        const QList<WebsiteTemplate> templates =
            website::readTemplates(demo->api(u"GET"_s, u"/website/templates"_s).body, lang);
        // A category with no template would open an empty list in the library, so the seed must
        // give each one at least one.
        for (const TemplateCategory &category : categories)
            QVERIFY(!website::templatesIn(templates, category.key).isEmpty());
        for (const WebsiteTemplate &row : templates) {
            const TemplateDetail detail = website::readTemplateDetail(
                demo->api(u"GET"_s, u"/website/templates/"_s + row.category + u'/' + row.key).body, lang);
            // The page count in the list and the pages in the detail come from two different
            // replies, and they must agree for each template.
            QCOMPARE(detail.pages.size(), row.pageCount);
            // At least one template has an empty previewImage, as the last check makes sure, so
            // the path built from category and key must lead to a picture for that one too.
            const DemoReply picture =
                demo->call(u"GET"_s, website::screenshotPath(row.category, row.key, row.previewImage));
            QCOMPARE(picture.contentType, QByteArray("image/jpeg"));
            // The content type is only a header; decoding the bytes shows that a real picture was
            // sent.
            QVERIFY(!QImage::fromData(picture.bytes).isNull());
        }
        QVERIFY(std::any_of(templates.begin(), templates.end(), [](const WebsiteTemplate &t) { return t.previewImage.isEmpty(); }));
    }

    // The template brings five pages: beside the three seeded ones that makes 8, and in place of
    // them 5.
    void anImportMakesPages_data()
    {
        QTest::addColumn<bool>("clear");
        QTest::addColumn<int>("pagesAfter");
        QTest::newRow("beside the old ones") << false << 3 + 5;
        QTest::newRow("in place of them") << true << 5;
    }

    void anImportMakesPages()
    {
        QFETCH(bool, clear);
        QFETCH(int, pagesAfter);
        Json body = Json::object();
        body["clear_existing"] = clear;
        QCOMPARE(demo->api(u"POST"_s, u"/website/templates/shop/home-goods/import"_s, body).status, 200);
        const QList<WebsitePage> after = pages();
        QCOMPARE(after.size(), pagesAfter);
        // Holds for both rows: an import beside the old pages must not add a second home page, and
        // one that clears them must bring its own.
        QCOMPARE(std::count_if(after.begin(), after.end(), [](const WebsitePage &p) { return p.isHome; }), 1);
        QSet<QString> slugs;
        for (const WebsitePage &page : after)
            slugs.insert(page.slug);
        QCOMPARE(slugs.size(), after.size());   // a slug taken already gets the template's name
    }
};

// The Q_OBJECT class is defined in this source file and not in a header, so moc's output has to be
// included here, after the class.
KELO_TEST_MAIN(TestWebsiteDemo)
#include "test_website_demo.moc"
