// Pictures from web addresses: the credential goes to the server origin only,
// the cache stays within its bound, and the widget shows placeholder and fallback.
#include "await.h"
#include "fake_server.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "api/api_client.h"
#include "theme.h"
#include "ui/initials_avatar.h"
#include "ui/network_image.h"

#include <QBuffer>
#include <QSignalSpy>

using test::ScriptedReply;

namespace {

// The client must present this value to its own server, and the redirect test searches the headers
// recorded by the other server for it.
const QString kToken = QStringLiteral("secret-token");

// A PNG of a size, so decoded pictures have a known memory cost.
QByteArray png(int side, QColor color)
{
    // ARGB32 takes four bytes a pixel, so a side of 50 decodes to 50 * 50 * 4 = 10000 bytes,
    // however small the PNG itself is.
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

ScriptedReply picture(int side = 50) { return ScriptedReply::raw(png(side, Qt::red), 200, "image/png"); }

QUrl at(const test::FakeServer &server, const QString &path) { return QUrl(server.origin() + path); }

// Loads one address and waits for its answer; true when it loaded.
bool loadAndWait(ImageCache &cache, const QUrl &url)
{
    // Both spies exist before load() is called, so an answer given during the call still counts.
    // They do not look at the address, so no other download should be under way in this cache.
    QSignalSpy loaded(&cache, &ImageCache::loaded);
    QSignalSpy failed(&cache, &ImageCache::failed);
    cache.load(url);
    // False means a reported failure or five seconds of silence. A test that needs the failure
    // reported has to count failed() itself.
    if (!QTest::qWaitFor([&] { return loaded.count() + failed.count() > 0; }, 5000))
        return false;
    return loaded.count() == 1;
}

} // namespace

class TestNetworkImage : public QObject
{
    Q_OBJECT
private:
    // Both servers live for the whole run. initTestCase() makes origin_ the client's base address,
    // so foreign_ stands for every other place.
    test::FakeServer origin_;
    test::FakeServer foreign_;

private Q_SLOTS:
    void initTestCase()
    {
        // The token has to be in the store before init(), since the client is expected to hold it
        // afterwards without a sign-in.
        QVERIFY(test::storeToken(kToken));
        QVERIFY(test::await(ApiClient::instance().init()).ok());
        ApiClient::instance().setBaseUrl(origin_.origin());
        QCOMPARE(ApiClient::instance().token(), std::optional<QString>(kToken));
        theme::applyToApp(theme::buildAppThemeNamed(QStringLiteral("light")));
    }

    void init()
    {
        // Routes and recorded requests outlast a test, and the tests count requests exactly, so
        // leftovers would upset those counts.
        origin_.clearRoutes();
        origin_.clearRequests();
        foreign_.clearRoutes();
        foreign_.clearRequests();
    }

    void originIsSchemeHostAndPort_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("same");
        const QUrl base(ApiClient::instance().baseUrl());
        // The port is known only at run time. The rows up to the look-alike change one part of the
        // address at most, so a failing row names the part that was ignored.
        const QString port = QString::number(base.port());
        QTest::newRow("same origin") << QStringLiteral("http://127.0.0.1:%1/a.png").arg(port) << true;
        QTest::newRow("other port") << QStringLiteral("http://127.0.0.1:%1/a.png").arg(base.port() + 1) << false;
        QTest::newRow("other scheme") << QStringLiteral("https://127.0.0.1:%1/a.png").arg(port) << false;
        QTest::newRow("other host") << QStringLiteral("http://127.0.0.2:%1/a.png").arg(port) << false;
        // This host begins with the whole real host, so comparing text prefixes would accept it.
        QTest::newRow("look-alike host") << QStringLiteral("http://127.0.0.1.evil.example:%1/").arg(port) << false;
    }

    void originIsSchemeHostAndPort()
    {
        QFETCH(QString, url);
        QFETCH(bool, same);
        QCOMPARE(ImageCache::isServerOrigin(QUrl(url)), same);
    }

    void credentialGoesToTheOriginOnly()
    {
        origin_.on(QStringLiteral("GET"), QStringLiteral("/media/own.png"), picture());
        foreign_.on(QStringLiteral("GET"), QStringLiteral("/pic.png"), picture());
        // A picture on the server that moved to an outside host.
        origin_.on(QStringLiteral("GET"), QStringLiteral("/media/moved.png"),
                   ScriptedReply::raw({}, 302).withHeader("Location", at(foreign_, QStringLiteral("/moved.png")).toEncoded()));
        foreign_.on(QStringLiteral("GET"), QStringLiteral("/moved.png"), picture());

        ImageCache cache;
        QVERIFY(loadAndWait(cache, at(origin_, QStringLiteral("/media/own.png"))));
        QVERIFY(loadAndWait(cache, at(foreign_, QStringLiteral("/pic.png"))));
        // The server answers 302 and foreign_ serves the picture. Leaving the origin is allowed,
        // so the load succeeds, but the second hop must drop the credential.
        QVERIFY(loadAndWait(cache, at(origin_, QStringLiteral("/media/moved.png"))));

        const auto own = origin_.requestsTo(QStringLiteral("GET"), QStringLiteral("/media/own.png"));
        // A failed comparison returns from the test, so front() is not reached on an empty list.
        QCOMPARE(own.size(), 1);
        QCOMPARE(own.front().header(QStringLiteral("Authorization")), QStringLiteral("Bearer ") + kToken);
        // One request is the direct /pic.png, the other is /moved.png reached through the
        // redirect.
        QCOMPARE(foreign_.requests().size(), 2);
        for (const test::RecordedRequest &request : foreign_.requests()) {
            QVERIFY2(!request.hasHeader(QStringLiteral("Authorization")), qPrintable(request.path));
            // Searching the values of all headers also catches the token sent under another header
            // name.
            for (const QString &value : request.headers)
                QVERIFY(!value.contains(kToken));
        }
    }

    // A picture elsewhere cannot send the loader back to the server, where the
    // hop would carry the credential.
    void outsideRedirectToTheServerIsRefused()
    {
        // The target does exist, so following the redirect would load a picture and the test would
        // fail; a missing route would hide that.
        origin_.on(QStringLiteral("GET"), QStringLiteral("/media/own.png"), picture());
        foreign_.on(QStringLiteral("GET"), QStringLiteral("/back.png"),
                    ScriptedReply::raw({}, 302).withHeader("Location", at(origin_, QStringLiteral("/media/own.png")).toEncoded()));
        ImageCache cache;
        QVERIFY(!loadAndWait(cache, at(foreign_, QStringLiteral("/back.png"))));
        QCOMPARE(foreign_.requests().size(), 1);
        // Zero requests here shows that the hop was stopped before it was sent, not merely that
        // its answer was dropped.
        QCOMPARE(origin_.requests().size(), 0);
    }

    void cacheKeepsWithinItsBound()
    {
        for (const QString &path : {QStringLiteral("/a.png"), QStringLiteral("/b.png")})
            foreign_.on(QStringLiteral("GET"), path, picture(50));
        const QUrl a = at(foreign_, QStringLiteral("/a.png"));
        const QUrl b = at(foreign_, QStringLiteral("/b.png"));
        ImageCache cache;
        // The bound is 10000 * 3 / 2 = 15000 bytes. One picture of 10000 fits, two need 20000, so
        // loading b has to push a out.
        cache.setMaxBytes(50 * 50 * 4 * 3 / 2);   // room for one picture

        QVERIFY(loadAndWait(cache, a));
        QVERIFY(cache.cached(a));
        QVERIFY(loadAndWait(cache, b));
        QVERIFY(!cache.cached(a));
        QVERIFY(cache.cached(b));
        QVERIFY(cache.usedBytes() <= cache.maxBytes());

        // A cached picture is not fetched again; an evicted one is.
        cache.load(b);
        // A download would still be open right after load(), so this tells a cache hit from a new
        // fetch.
        QVERIFY(!cache.isLoading(b));
        QVERIFY(loadAndWait(cache, a));
        // a was fetched at first and again after its eviction; b only once, as its second load
        // came from the cache.
        QCOMPARE(foreign_.requestsTo(QStringLiteral("GET"), QStringLiteral("/a.png")).size(), 2);
        QCOMPARE(foreign_.requestsTo(QStringLiteral("GET"), QStringLiteral("/b.png")).size(), 1);

        cache.evict(a);
        QVERIFY(!cache.cached(a));
    }

    void oneFetchForConcurrentAsks()
    {
        // The delay keeps the first download open while loadAndWait() asks for the same address
        // again.
        foreign_.on(QStringLiteral("GET"), QStringLiteral("/slow.png"), picture().delayed(100));
        const QUrl url = at(foreign_, QStringLiteral("/slow.png"));
        ImageCache cache;
        cache.load(url);
        QVERIFY(loadAndWait(cache, url));
        QCOMPARE(foreign_.requests().size(), 1);
    }

    // A cache that goes while a picture is on its way ends that download, and
    // says nothing of it (a download left waiting is a leak under ASan).
    void aCacheGoneMidDownloadEndsIt()
    {
        // The reply is not released in this test, so the download is still open when the cache is
        // destroyed.
        foreign_.on(QStringLiteral("GET"), QStringLiteral("/held.png"), picture().held());
        int answers = 0;
        {
            ImageCache cache;
            connect(&cache, &ImageCache::loaded, this, [&answers] { ++answers; });
            connect(&cache, &ImageCache::failed, this, [&answers] { ++answers; });
            cache.load(at(foreign_, QStringLiteral("/held.png")));
            // Waiting until the server holds the request makes sure the cache goes in
            // mid-download, not before the request was sent.
            QVERIFY(foreign_.waitForHeld(1));
            QVERIFY(cache.isLoading(at(foreign_, QStringLiteral("/held.png"))));
        }
        QCOMPARE(answers, 0);
    }

    void failuresAreReported_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("not found") << QStringLiteral("/missing.png");
        QTest::newRow("not a picture") << QStringLiteral("/text.png");
        QTest::newRow("local file") << QStringLiteral("file:///etc/hostname");
        QTest::newRow("redirect loop") << QStringLiteral("/loop.png");
    }

    void failuresAreReported()
    {
        QFETCH(QString, url);
        foreign_.on(QStringLiteral("GET"), QStringLiteral("/text.png"), ScriptedReply::raw("hello"));
        // The relative Location resolves to the same address, so each hop leads back to itself.
        foreign_.on(QStringLiteral("GET"), QStringLiteral("/loop.png"),
                    ScriptedReply::raw({}, 302).withHeader("Location", "/loop.png"));
        // Rows starting with a slash are paths on foreign_; the file address is used as it stands.
        const QUrl address = url.startsWith(u'/') ? at(foreign_, url) : QUrl(url);
        ImageCache cache;
        QSignalSpy failed(&cache, &ImageCache::failed);
        QVERIFY(!loadAndWait(cache, address));
        QCOMPARE(failed.count(), 1);
        QVERIFY(!cache.cached(address));
        // Six allows the first request and five redirects.
        QVERIFY(foreign_.requests().size() <= 6);   // the redirect loop gives up
    }

    void widgetShowsPlaceholderThenPictureOrFallback()
    {
        // The delay leaves time to see the loading state before the picture arrives.
        foreign_.on(QStringLiteral("GET"), QStringLiteral("/face.png"), picture(80).delayed(150));
        NetworkImage image(at(foreign_, QStringLiteral("/face.png")), QSize(48, 48),
                           {.circle = true, .description = QStringLiteral("Photo of Ana")});
        QCOMPARE(image.state(), NetworkImage::State::loading);
        QCOMPARE(image.accessibleName(), QStringLiteral("Photo of Ana"));
        QTRY_COMPARE(image.state(), NetworkImage::State::loaded);

        NetworkImage broken(at(foreign_, QStringLiteral("/gone.png")), QSize(48, 48));
        auto *avatar = new InitialsAvatar(QStringLiteral("Ana Petrova"), 48);
        broken.setFallback(avatar);
        // isVisible() is true only when the parents are shown too, so the widget must be shown
        // before the avatar is checked.
        broken.show();
        QTRY_COMPARE(broken.state(), NetworkImage::State::failed);
        QVERIFY(avatar->isVisible());

        NetworkImage empty(QUrl(), QSize(48, 48));
        // An empty address fails already in the constructor, so the state is compared at once,
        // without waiting.
        QCOMPARE(empty.state(), NetworkImage::State::failed);
    }
};

KELO_TEST_MAIN(TestNetworkImage)
#include "test_network_image.moc"
