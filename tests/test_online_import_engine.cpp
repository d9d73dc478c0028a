// The listing import's two scripts in the real web engine, on pages served
// locally: every key the reading script gives, the location and code in their
// forms, a page that is no listing yet, pages kept apart from each other, and
// a picture copied through the page.
// Skipped when the client was built without the engine.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "test_main.h"

#include "screens/products/online_import_dialog.h"
#include "screens/products/online_import_scripts.h"
#include "services/olzar_import.h"
#include "widgets/web_preview.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>

using namespace Qt::StringLiterals;
using online_import::ListingPage;

namespace {

constexpr int kPageMs = 60000;

QString engineModule()
{
#ifdef KELO_WEB_ENGINE_MODULE
    return QStringLiteral(KELO_WEB_ENGINE_MODULE);
#else
    return QString();
#endif
}

QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(KELO_TEST_DATA_DIR) + u"/online_import/"_s + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray page(const QString &body, const QString &title = u"Olzar"_s)
{
    return (u"<!doctype html><html><head><meta charset=\"utf-8\"><title>"_s + title + u"</title></head><body>"_s + body
            + u"</body></html>"_s)
        .toUtf8();
}

} // namespace

class TestOnlineImportEngine : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::FakeServer> server;

    std::unique_ptr<ListingPage> openPage(const QString &path)
    {
        std::unique_ptr<ListingPage> opened = online_import::enginePage();
        if (opened && !opened->load(QUrl(server->origin() + path), ListingPage::Scripts::afterLoad))
            return nullptr;
        return opened;
    }

    // The first answer of `script` that `done` accepts; the last one when none did in time.
    // The page tells nobody when its scripts have run, so it is asked again
    // every 50 ms: a poll of the condition, bounded by the page's time.
    static QVariant runUntil(ListingPage &listing, const QString &script, const std::function<bool(const QVariant &)> &done)
    {
        QElapsedTimer waited;
        waited.start();
        QVariant value;
        while (waited.elapsed() < kPageMs) {
            const test::Outcome<QVariant> answer = test::await(listing.run(script), 5000);
            value = answer.value.value_or(QVariant());
            if (done(value))
                break;
            test::spin(50);
        }
        return value;
    }

    static Json reading(ListingPage &listing)
    {
        const QVariant value = runUntil(listing, online_import::extractionScript(OlzarImport::hosts().ads),
                                        [](const QVariant &v) { return v.isValid() && !v.toString().isEmpty(); });
        return OlzarImport::decodeScriptResult(Json(value.toString())).value_or(Json());
    }

private Q_SLOTS:
    void initTestCase()
    {
        web_preview::setEngineModule(engineModule());
        if (engineModule().isEmpty() || !web_preview::engine())
            QSKIP("built without the web engine");
        server = std::make_unique<test::FakeServer>();
        const QByteArray listing = fixture(u"listing.html"_s).replace("{origin}", server->origin().toUtf8());
        QVERIFY(!listing.isEmpty());
        server->on(u"GET"_s, u"/item/1"_s, test::ScriptedReply::raw(listing, 200, "text/html; charset=utf-8"));
    }

    // Every key of a listing, the pictures taken from the three sources in
    // order, each once and without what is no listing picture.
    void readsEveryKeyOfAListing()
    {
        std::unique_ptr<ListingPage> listing = openPage(u"/item/1"_s);
        QVERIFY(listing);
        const Json read = reading(*listing);
        const Json expected = test::j(fixture(u"listing.json"_s).replace("{origin}", server->origin().toUtf8()));
        QCOMPARE(test::dumped(read), test::dumped(expected));
        // And the listing reads from it as the dialog reads it.
        const std::optional<OnlineListing> parsed = OlzarImport::listingFromMap(read);
        QVERIFY(parsed);
        QCOMPARE(parsed->price, std::optional<double>(85000));
        QCOMPARE(parsed->images.size(), 4);
    }

    void locationAndCode_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("code");
        const QString heading = u"<h1 itemprop=\"name\">Room</h1>"_s;
        QTest::newRow("place without coordinates, Russian code")
            << heading + u"<div class=\"loc\">Gyumri, Shirak</div><p>Код: 55ab</p>"_s << u"Gyumri, Shirak"_s << u"55ab"_s;
        QTest::newRow("English code") << heading + u"<p>Listing Code 9-9x</p>"_s << QString() << u"9-9x"_s;
        QTest::newRow("Armenian capitals, negative coordinates")
            << heading + u"<div class=\"loc\"><a>-40.5, -44.25 , Dilijan</a></div><p>ԿՈԴ: X1</p>"_s << u"Dilijan"_s
            << u"X1"_s;
        QTest::newRow("no code") << heading + u"<p>Nothing here</p>"_s << QString() << QString();
    }
    void locationAndCode()
    {
        QFETCH(QString, body);
        QFETCH(QString, location);
        QFETCH(QString, code);
        server->on(u"GET"_s, u"/item/2"_s, test::ScriptedReply::raw(page(body), 200, "text/html; charset=utf-8"));
        std::unique_ptr<ListingPage> listing = openPage(u"/item/2"_s);
        QVERIFY(listing);
        const Json read = reading(*listing);
        QCOMPARE(test::dumped(read["ready"]), u"true"_s);
        QCOMPARE(QString::fromStdString(read.value("location", std::string())), location);
        QCOMPARE(QString::fromStdString(read.value("code", std::string())), code);
    }

    // Before the listing (a bot check, say) only the document's title comes back.
    void pageThatIsNoListingYet()
    {
        server->on(u"GET"_s, u"/item/3"_s,
                   test::ScriptedReply::raw(page(u"<p>Checking your browser</p>"_s, u"Just a moment..."_s), 200,
                                            "text/html; charset=utf-8"));
        std::unique_ptr<ListingPage> listing = openPage(u"/item/3"_s);
        QVERIFY(listing);
        QCOMPARE(test::dumped(reading(*listing)), u"{\"ready\":false,\"title\":\"Just a moment...\"}"_s);
    }

    // Each page keeps its cookies to itself (a profile of its own, in memory)
    // and opens no windows.
    void pagesAreKeptApart()
    {
        server->on(u"GET"_s, u"/kept"_s, test::ScriptedReply::raw(page(u"<p>Kept</p>"_s), 200, "text/html"));
        const auto answered = [](const QVariant &v) { return v.isValid(); };
        std::unique_ptr<ListingPage> first = openPage(u"/kept"_s);
        QVERIFY(first);
        QCOMPARE(runUntil(*first, u"document.cookie = 'seen=1; path=/'; document.cookie"_s, answered).toString(), u"seen=1"_s);
        std::unique_ptr<ListingPage> second = openPage(u"/kept"_s);
        QVERIFY(second);
        QCOMPARE(runUntil(*second, u"document.cookie"_s, answered).toString(), QString());
        QCOMPARE(runUntil(*first, u"String(window.open('/kept'))"_s, answered).toString(), u"null"_s);
        QVERIFY(!first->load(QUrl(u"file:///etc/hostname"_s), ListingPage::Scripts::afterLoad));
    }

    // The canvas script copies a picture the page shows, and says "" while there is none.
    void copiesThePictureShown()
    {
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        server->on(u"GET"_s, u"/pic/one.png"_s, test::ScriptedReply::raw(png, 200, "image/png"));
        server->on(u"GET"_s, u"/plain"_s, test::ScriptedReply::raw(page(u"<p>No picture</p>"_s), 200, "text/html"));

        std::unique_ptr<ListingPage> plain = openPage(u"/plain"_s);
        QVERIFY(plain);
        const QVariant none = runUntil(*plain, online_import::canvasScript(), [](const QVariant &v) { return v.isValid(); });
        QCOMPARE(none, QVariant(QString()));

        std::unique_ptr<ListingPage> shown = openPage(u"/pic/one.png"_s);
        QVERIFY(shown);
        const QString copy = runUntil(*shown, online_import::canvasScript(), [](const QVariant &v) {
                                 return v.toString().startsWith(u"data:"_s);
                             }).toString();
        QVERIFY2(copy.startsWith(u"data:image/jpeg;base64,"_s), qPrintable(copy.left(40)));
        const QImage copied = QImage::fromData(QByteArray::fromBase64(copy.section(u',', 1).toLatin1()), "JPEG");
        QCOMPARE(copied.size(), picture.size());
    }
};

KELO_TEST_MAIN(TestOnlineImportEngine)
#include "test_online_import_engine.moc"
