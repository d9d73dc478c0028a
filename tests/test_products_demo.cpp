// The demo server's catalogue, for trying the product screens by hand: its
// filters, categories, pictures (seeded and uploaded, kept and served back
// whole), bulk delete and export.
#include "await.h"
#include "demo_fixture.h"
#include "test_main.h"

#include "demo_collection.h"
#include "demo_seed.h"

#include "models/readers.h"

#include <QCoroNetworkReply>
#include <QHttpMultiPart>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>

using namespace Qt::StringLiterals;
using namespace models;

// The tests talk to the demo server in two ways: most call it directly through call(), and the
// upload goes over HTTP, since splitting a multipart body is part of what is tested.
class TestProductsDemo : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::DemoFixture> demo;

    // Pictures are served from outside the API's root.
    DemoReply call(const QString &method, const QString &target, Json body = nullptr)
    {
        // A picture's address is used as the server gave it, while other targets go through api().
        // A test can so pass on an address from a reply unchanged.
        if (target.startsWith(u"/uploads/"))
            return demo->call(method, target, std::move(body));
        return demo->api(method, target, std::move(body));
    }
    static QList<qint64> ids(const DemoReply &reply)
    {
        QList<qint64> list;
        for (const Json &row : optionalList(reply.body, "data"))
            list.append(asInt(member(row, "id")));
        return list;
    }

    // An upload through the HTTP side, as the client sends it.
    static QCoro::Task<Json> upload(QUrl url, QString token, QByteArray bytes)
    {
        // The parameters are taken by value because a coroutine goes on after its caller's
        // expression has ended, and references could dangle by then. The manager is a local in the
        // coroutine, so it lives until the reply has been read.
        QNetworkAccessManager nam;
        auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader, u"form-data; name=\"files\"; filename=\"shot.png\""_s);
        part.setHeader(QNetworkRequest::ContentTypeHeader, u"image/png"_s);
        part.setBody(bytes);
        multipart->append(part);
        QNetworkRequest request(url);
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        QNetworkReply *sent = nam.post(request, multipart);
        // Qt needs the multipart body for as long as the request is being sent. Making the reply
        // its parent keeps it that long and deletes it along with the reply.
        multipart->setParent(sent);
        // The guarded pointer turns null if the reply is deleted during the wait; the answer is
        // then an empty Json.
        QPointer<QNetworkReply> reply = co_await sent;
        const Json answer = reply ? json::parse(reply->readAll()) : Json();
        if (reply)
            reply->deleteLater();
        co_return answer;
    }

private Q_SLOTS:
    void init()
    {
        // A new server for each test undoes what the last one did. Without it the bulk delete
        // would take away product 101, whose picture another test reads.
        demo = std::make_unique<test::DemoFixture>();
    }

    void filtersAndCategories()
    {
        // The filter value 0 asks for products without an assignee, which are stored with null and
        // not with 0. The list is checked for being empty first, as the loop would pass on no rows
        // at all.
        const QList<qint64> unassigned = ids(call(u"GET"_s, u"/products?assigned_to=0&limit=100"_s));
        QVERIFY(!unassigned.isEmpty());
        for (const qint64 id : unassigned)
            QVERIFY(member(*demo->server().findCollection(u"/products"_s)->find(id), "assigned_to").is_null());
        QCOMPARE(ids(call(u"GET"_s, u"/products?category_id=2&is_featured=false"_s)), (QList<qint64>{104, 105}));
        const DemoReply categories = call(u"GET"_s, u"/products/categories"_s);
        qint64 counted = 0;
        for (const Json &c : optionalList(categories.body, "data"))
            counted += asInt(member(c, "products_count"));
        QCOMPARE(counted, 12);
        QVERIFY(optionalList(demo->data().companySettings, "product_hidden_fields").size() > 0);
    }

    void seededPicturesAreServed()
    {
        const DemoReply product = call(u"GET"_s, u"/products/101"_s);
        const QString primary = textAt(member(product.body, "data"), "primary_image");
        QVERIFY(primary.startsWith(u"/uploads/products/"));
        const DemoReply picture = call(u"GET"_s, primary);
        QCOMPARE(picture.contentType, QByteArray("image/png"));
        QVERIFY(!QImage::fromData(picture.bytes).isNull());
        QCOMPARE(call(u"GET"_s, u"/uploads/products/nothing.png"_s).status, 404);
    }

    void uploadsAreKeptWhole()
    {
        // Port 0 lets the system choose a free port, and the one it chose is returned for the
        // address below.
        const quint16 port = demo->server().listen(0);
        QVERIFY(port > 0);
        // The body is 3000 filler bytes and a 20-byte tail that looks like the start of a
        // multipart boundary. A reader that cuts at any line beginning with two dashes would lose
        // the end, and the comparison of the bytes would show it.
        const QByteArray bytes = QByteArray(3000, '\x7f') + QByteArray("\r\n--not-a-boundary\r\n", 20);
        const auto outcome = test::await(upload(QUrl(u"http://127.0.0.1:%1/api/v1/products/upload-media"_s.arg(port)),
                                                demo->token(), bytes));
        QVERIFY(outcome.ok());
        const QString url = textAt(optionalList(*outcome.value, "data").at(0), "url");
        QVERIFY2(url.startsWith(u"/uploads/products/up-"), qPrintable(url));
        const DemoReply served = call(u"GET"_s, url);
        QCOMPARE(served.bytes, bytes);
        QCOMPARE(served.contentType, QByteArray("image/png"));
    }

    void bulkDeleteAndExport()
    {
        Json body = Json::object();
        body["ids"] = idsToDelete();
        const DemoReply deleted = call(u"POST"_s, u"/products/bulk-delete"_s, body);
        // Three ids are sent and two are counted: an id that matches no product is passed over and
        // does not make the request fail.
        QCOMPARE(asInt(member(deleted.body, "deleted")), 2);
        QCOMPARE(call(u"GET"_s, u"/products/101"_s).status, 404);
        const DemoReply csv = call(u"GET"_s, u"/products/export?search=vase"_s);
        QCOMPARE(csv.contentType, QByteArray("text/csv; charset=utf-8"));
        QCOMPARE(csv.bytes.count('\n'), 2);
        // The size is tested first, so first() is not reached on an empty list.
        QVERIFY(csv.headers.size() == 1 && csv.headers.first().second.contains("filename="));
    }

private:
    static Json idsToDelete()
    {
        Json list = Json::array();
        list.push_back(101);
        list.push_back(102);
        // This id is there to match no product, next to two that do.
        list.push_back(9999);
        return list;
    }
};

KELO_TEST_MAIN(TestProductsDemo)
#include "test_products_demo.moc"
