// The demo server's website, for trying the pages list by hand: the seeded
// pages and address, the site it serves at the path name (published pages
// only), the address check, the template library with its pictures, and an
// import that makes pages and clears the old ones only for those who may.
#include "demo_fixture.h"
#include "test_main.h"

#include "models/readers.h"
#include "models/website.h"

#include <QImage>

using namespace Qt::StringLiterals;
using namespace models;

class TestWebsiteDemo : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::DemoFixture> demo;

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
        QCOMPARE(std::count_if(seeded.begin(), seeded.end(), [](const WebsitePage &p) { return p.isHome; }), 1);
        QVERIFY(std::any_of(seeded.begin(), seeded.end(), [](const WebsitePage &p) { return !p.isPublished; }));
        for (const WebsitePage &page : seeded)
            QVERIFY2(website::isValidSlug(page.slug), qPrintable(page.slug));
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
        const WebsitePage draft = pages().at(2);
        Json publish = Json::object();
        publish["is_published"] = true;
        QCOMPARE(demo->api(u"PUT"_s, u"/website/pages/"_s + QString::number(draft.id), publish).status, 200);
        QCOMPARE(demo->call(u"GET"_s, u"/ararat-home/spring-sale"_s).status, 200);
        QCOMPARE(demo->call(u"GET"_s, u"/elsewhere/about-us"_s).status, 404);
    }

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
        for (const TemplateCategory &category : categories)
            QVERIFY(!website::templatesIn(templates, category.key).isEmpty());
        for (const WebsiteTemplate &row : templates) {
            const TemplateDetail detail = website::readTemplateDetail(
                demo->api(u"GET"_s, u"/website/templates/"_s + row.category + u'/' + row.key).body, lang);
            QCOMPARE(detail.pages.size(), row.pageCount);
            const DemoReply picture =
                demo->call(u"GET"_s, website::screenshotPath(row.category, row.key, row.previewImage));
            QCOMPARE(picture.contentType, QByteArray("image/jpeg"));
            QVERIFY(!QImage::fromData(picture.bytes).isNull());
        }
        QVERIFY(std::any_of(templates.begin(), templates.end(), [](const WebsiteTemplate &t) { return t.previewImage.isEmpty(); }));
    }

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
        QCOMPARE(std::count_if(after.begin(), after.end(), [](const WebsitePage &p) { return p.isHome; }), 1);
        QSet<QString> slugs;
        for (const WebsitePage &page : after)
            slugs.insert(page.slug);
        QCOMPARE(slugs.size(), after.size());   // a slug taken already gets the template's name
    }
};

KELO_TEST_MAIN(TestWebsiteDemo)
#include "test_website_demo.moc"
