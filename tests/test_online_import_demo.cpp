// The demo server's side of the product pictures: the AI edit, which returns
// an edited copy for a quarter credit until the allowance is spent, and the
// stand-in marketplace listing with its three pictures (one WebP).
#include "demo_fixture.h"
#include "test_main.h"

#include "demo_seed.h"
#include "models/readers.h"
#include "services/olzar_import.h"

#include <QImage>

using namespace Qt::StringLiterals;
using namespace models;

class TestOnlineImportDemo : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::DemoFixture> demo;

    DemoReply call(const QString &method, const QString &path, Json body = nullptr)
    {
        return demo->call(method, path, std::move(body));
    }

private Q_SLOTS:
    void init()
    {
        demo = std::make_unique<test::DemoFixture>();
    }

    void editsUntilTheCreditsRunOut()
    {
        Json body = Json::object();
        body["image_url"] = "/uploads/products/missing.png";
        body["prompt"] = "Brighter";
        int edits = 0;
        DemoReply reply = call(u"POST"_s, u"/api/v1/products/image-edit"_s, body);
        while (reply.status == 200 && edits < 100) {
            ++edits;
            const Json &edited = member(reply.body, "data");
            QCOMPARE(asDouble(member(edited, "credits")), 0.25);
            const DemoReply copy = call(u"GET"_s, textAt(edited, "url"));
            QCOMPARE(copy.status, 200);
            QVERIFY(!QImage::fromData(copy.bytes).isNull());
            reply = call(u"POST"_s, u"/api/v1/products/image-edit"_s, body);
        }
        QVERIFY2(edits > 0 && edits < 20, qPrintable(QString::number(edits)));
        QCOMPARE(reply.status, 403);
        QCOMPARE(textAt(reply.body, "code"), u"NO_CREDITS"_s);
    }

    // The listing page carries what the import reads, and its pictures are
    // served under their own names only (the importer's other guesses miss).
    void listingAndItsPictures()
    {
        const DemoReply listing = call(u"GET"_s, u"/item/12345678"_s);
        QCOMPARE(listing.status, 200);
        QVERIFY(listing.contentType.startsWith("text/html"));
        for (const char *mark : {"itemprop=\"name\"", "itemprop=\"price\"", "class=\"loc\"", "class=\"at2\"",
                                 "listing-gallery-image-"})
            QVERIFY2(listing.bytes.contains(mark), mark);
        const QList<std::pair<QString, QByteArray>> pictures = {
            {u"/olzar/p/room-1.jpg"_s, "image/jpeg"}, {u"/olzar/p/room-2.webp"_s, "image/webp"}, {u"/olzar/p/room-3.png"_s, "image/png"}};
        for (const auto &[path, type] : pictures) {
            const DemoReply picture = call(u"GET"_s, path);
            QCOMPARE(picture.status, 200);
            QCOMPARE(picture.contentType, type);
            QVERIFY(picture.bytes.size() >= 1024);
            QVERIFY(!OlzarImport::toPng(picture.bytes).isEmpty());
        }
        QCOMPARE(call(u"GET"_s, u"/olzar/p/room-2.jpg"_s).status, 404);
    }

    // The demo run points the import at the demo server.
    void theDemoOriginStandsInForTheMarketplace()
    {
        qputenv("KELO_OLZAR_ORIGIN", "http://127.0.0.1:4567");
        const OlzarImport::Hosts hosts = OlzarImport::hosts();
        const std::optional<QString> item = OlzarImport::normalizeUrl(u"12345678"_s);
        const std::optional<QString> typed = OlzarImport::normalizeUrl(u"http://127.0.0.1:4567/item/99?x=1"_s);
        qunsetenv("KELO_OLZAR_ORIGIN");
        QCOMPARE(item.value_or(QString()), u"http://127.0.0.1:4567/item/12345678"_s);
        QCOMPARE(typed.value_or(QString()), u"http://127.0.0.1:4567/item/99"_s);
        QCOMPARE(hosts.staticImages, u"127.0.0.1:4567"_s);
        QCOMPARE(OlzarImport::homePage(), u"https://www.olzar.am/"_s);
    }
};

KELO_TEST_MAIN(TestOnlineImportDemo)
#include "test_online_import_demo.moc"
