// The demo server's ready-made website, for trying the editor by hand: the
// seeded settings read as the editor reads them (two languages, rows in every
// section, the address of the hand-built site), themes, free images that are
// real pictures, icons, a save that keeps what it does not know, the address
// refusals, and a rendered page for every page of the preview.
#include "demo_fixture.h"
#include "test_main.h"

#include "models/dynamic_website.h"
#include "models/readers.h"

#include <QImage>

using namespace Qt::StringLiterals;
using namespace models;

// Calls the demo server's API through a fixture and passes its replies to the dynamic_website
// functions the editor's model offers. Data goes round in a circle: settings are read into a
// SiteForm, edited, collected into a body, sent back and read again. This shows that both sides
// agree on the shape of the record. No area or screen takes part, so a failure points at the demo
// data, the demo server or the model functions.
class TestDynamicWebsiteDemo : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::DemoFixture> demo;

    // Asks the server on each call, so a call after a PUT shows what was really stored.
    Json settings() { return demo->api(u"GET"_s, u"/dynamic-website/settings"_s).body["data"]; }

private Q_SLOTS:
    // A new server for each slot and each data row: a domain saved by one row cannot make the next
    // one fail.
    void init() { demo = std::make_unique<test::DemoFixture>(); }

    void theSeededSite()
    {
        const Json record = settings();
        const Json &config = record["config"];
        QCOMPARE(dynamic_website::siteLangs(config), (QStringList{u"hy"_s, u"en"_s}));
        const SiteForm form = dynamic_website::readForm(record, config, u"en"_s);
        QCOMPARE(form.content.value(u"site_name"_s), u"Ararat Home Goods"_s);
        QCOMPARE(form.context, u"ararat-home"_s);   // the hand-built site's address
        QCOMPARE(asInt(record["classic_pages_count"]), 3);
        // An empty list would leave its section of the editor with nothing to try.
        for (const char *list : {"services", "stats", "gallery_images", "faqs", "links"})
            QVERIFY2(!config[list].empty(), list);
        QCOMPARE(dynamic_website::siteUrl(record, u"https://demo"_s), u"https://demo/ararat-home/"_s);

        const Json themes = demo->api(u"GET"_s, u"/dynamic-website/themes"_s).body["data"];
        QCOMPARE(themes.size(), std::size_t(4));
        QCOMPARE(SiteTheme::fromJson(themes[0]).displayName(u"hy"_s), u"Ավրորա"_s);
        QVERIFY(!demo->api(u"GET"_s, u"/dynamic-website/icons"_s).body["data"].empty());
        // Every free image, and every one the settings name, is a picture.
        const Json images = demo->api(u"GET"_s, u"/dynamic-website/images"_s).body["data"];
        QVERIFY(images.size() >= 4);
        QStringList paths;
        for (const Json &image : images)
            paths.append(textAt(image, "url"));
        // Gallery entries are plain address strings, while the free images above are objects with
        // a "url".
        for (const Json &image : config["gallery_images"])
            paths.append(QString::fromStdString(image.get<std::string>()));
        // A null image means that the bytes could not be decoded, so an error page sent in place
        // of a picture fails here, with its path as the message.
        for (const QString &path : paths)
            QVERIFY2(!QImage::fromData(demo->call(u"GET"_s, path).bytes).isNull(), qPrintable(path));
    }

    void aSaveKeepsWhatTheEditorDoesNotKnow()
    {
        Json record = settings();
        Json config = record["config"];
        // The key goes into the config before it is collected, as if the server had sent it.
        config["future_section"] = Json::object({{"kept", true}});
        SiteForm form = dynamic_website::readForm(record, config, u"en"_s);
        form.content[u"tagline"_s] = u"Rugs and more"_s;
        // Only the English texts are in the form. The Armenian ones reach the body because
        // collect() builds on the config it is given.
        const Json body = dynamic_website::collect(config, form, dynamic_website::readChoices(record), u"en"_s);
        QCOMPARE(demo->api(u"PUT"_s, u"/dynamic-website/settings"_s, body).status, 200);
        const Json saved = settings()["config"];
        QCOMPARE(saved["future_section"]["kept"], Json(true));
        QCOMPARE(saved["content"]["tagline"]["en"], Json("Rugs and more"));
        QCOMPARE(saved["content"]["tagline"]["hy"], config["content"]["tagline"]["hy"]);
    }

    void addressRefusals_data()
    {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::newRow("the service's own") << u"kelo.am"_s << 422 << u"DOMAIN_RESERVED"_s;
        QTest::newRow("under the other own one") << u"shop.kelo.example"_s << 422 << u"DOMAIN_RESERVED"_s;
        // A clash with another company is a 409, while names that are unusable in themselves give
        // 422.
        QTest::newRow("another company's") << u"shop.am"_s << 409 << u"DOMAIN_TAKEN"_s;
        QTest::newRow("not a domain") << u"my shop"_s << 422 << u"DOMAIN_INVALID"_s;
        QTest::newRow("free") << u"ararat-home.am"_s << 200 << QString();
    }

    void addressRefusals()
    {
        QFETCH(QString, domain);
        QFETCH(int, status);
        QFETCH(QString, code);
        SiteForm form;
        form.domain = domain;
        // The seeded context stays as it is, so the domain alone decides each outcome.
        form.context = u"ararat-home"_s;
        Json body = dynamic_website::addressBody(form);
        if (domain.contains(u' '))
            body["domain_name"] = domain;   // as a client that does not normalise would send it
        const DemoReply reply = demo->api(u"PUT"_s, u"/website/domain"_s, body);
        QCOMPARE(reply.status, status);
        // A successful reply has no code, which reads as an empty text and matches the last row.
        QCOMPARE(textAt(reply.body, "code"), code);
        if (status == 200)
            QCOMPARE(textAt(settings()["domain"], "domain_name"), domain);
    }

    void everyPreviewPageRenders()
    {
        // Walks the model's own list, so a page added there is tested without a change here.
        for (const QString &page : dynamic_website::previewPages()) {
            SiteChoices choices;
            choices.theme = u"noir"_s;
            choices.primaryColor = u"#2563eb"_s;
            const QString path = dynamic_website::previewPath(page, u"en"_s, choices);
            const DemoReply reply = demo->api(u"GET"_s, path);
            QCOMPARE(reply.status, 200);
            const QString html = textAt(reply.body, "html");
            QVERIFY2(html.contains(u"Ararat Home Goods"_s), qPrintable(page));
            // The colour was passed in the query and not saved, so finding it shows that the page
            // follows the request.
            QVERIFY2(html.contains(u"#2563eb"_s), qPrintable(page));
        }
    }
};

// The moc output of this class is included below, since Q_OBJECT is used in a .cpp.
KELO_TEST_MAIN(TestDynamicWebsiteDemo)
#include "test_dynamic_website_demo.moc"
