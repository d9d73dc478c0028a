// The demo server's media library, for trying the media pages by hand: files
// of every kind whose pictures load, categories counting the files they hold
// by kind, counters that add up, the pages' filters, the page editor's picker
// list, and uploads and AI pictures that add files.
#include "demo_fixture.h"
#include "test_main.h"

#include "models/media.h"
#include "models/readers.h"

#include <QBuffer>
#include <QImage>

using namespace Qt::StringLiterals;
using namespace models;

// Runs the demo server's media endpoints in process and checks that their answers agree with one
// another. The helpers files(), stats() and categories() ask the server afresh on each call and
// turn the reply into the client's own models, so a test reads the counters before a change and
// again after it. Uploads, AI pictures, edits and deletions go in as requests, and their effect is
// looked for in the lists, the counters and the bytes served. The tests share only the fixture,
// which is built anew for each of them.
class TestMediaDemo : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::DemoFixture> demo;

    // The query is glued to the path as it stands, so it has to bring its own "?". Left out, the
    // server's default page comes back, not the whole library.
    QList<MediaFile> files(const QString &query = QString())
    {
        const DemoReply reply = demo->api(u"GET"_s, u"/media"_s + query);
        QList<MediaFile> rows;
        for (const Json &row : optionalList(reply.body, "data"))
            rows.append(MediaFile::fromJson(row));
        return rows;
    }

    MediaStats stats() { return MediaStats::fromJson(demo->api(u"GET"_s, u"/media/stats"_s).body["data"]); }

    QList<MediaCategory> categories() { return media::readCategories(demo->api(u"GET"_s, u"/media/categories"_s).body); }

private Q_SLOTS:
    // A new server for each test keeps an upload or a deletion in one from shifting the counts
    // another compares.
    void init() { demo = std::make_unique<test::DemoFixture>(); }

    void everyKindWithItsPictures()
    {
        const QList<MediaFile> all = files(u"?limit=100"_s);
        const MediaStats counters = stats();
        // Total and list agree only while the whole library fits in the 100 asked for; a larger
        // seed needs a higher limit here and in the category counts.
        QCOMPARE(qint64(all.size()), counters.total);
        QVERIFY(counters.images >= 6 && counters.videos >= 2 && counters.documents >= 3);
        QStringList kinds;
        for (const MediaFile &file : all) {
            if (!kinds.contains(file.mediaType))
                kinds.append(file.mediaType);
            QVERIFY2(file.fileSize > 0, qPrintable(file.displayName()));
            // The address is called exactly as the record gives it, so a record pointing at
            // nothing fails on its status.
            const DemoReply bytes = demo->call(u"GET"_s, file.fileUrl);
            QCOMPARE(bytes.status, 200);
            if (file.isImage()) {
                QVERIFY(!QImage::fromData(demo->call(u"GET"_s, file.pictureAddress()).bytes).isNull());
                QVERIFY(!QImage::fromData(bytes.bytes).isNull());
            }
            if (file.fileType == u"pdf")
                QVERIFY(bytes.bytes.startsWith("%PDF"));
        }
        // Kinds are gathered in the order the files come, so they are sorted before the comparison
        // with a fixed list.
        kinds.sort();
        QCOMPARE(kinds, (QStringList{u"document"_s, u"image"_s, u"other"_s, u"video"_s}));
        // Newest first, 24 to a page.
        QVERIFY(files().size() <= 24);
        QVERIFY(*all.first().createdAt >= *all.last().createdAt);
    }

    // A category counts its files, in all and by kind, as the library lists them.
    void categoriesCountTheirFiles()
    {
        const QList<MediaCategory> seeded = categories();
        QVERIFY(seeded.size() >= 4);
        bool withoutColour = false;
        for (const MediaCategory &category : seeded) {
            const QString id = QString::number(category.id);
            // The server's own filter is the measure: a category said to hold 5 files has to list
            // 5, then the same again for images and for videos.
            QCOMPARE(qint64(files(u"?limit=100&category_id="_s + id).size()), category.mediaCount);
            QCOMPARE(qint64(files(u"?limit=100&category=images&category_id="_s + id).size()), category.countFor(media::kImage));
            QCOMPARE(qint64(files(u"?limit=100&category=videos&category_id="_s + id).size()), category.countFor(media::kVideo));
            withoutColour = withoutColour || !category.color;
        }
        // At least one seeded category has no colour, so the pages' fallback can be seen by hand.
        QVERIFY(withoutColour);
        // The picker's list of one kind of a category.
        const MediaCategory products = seeded.first();
        const Json picked = demo->api(u"GET"_s, u"/media/files?media_type=image&limit=100&category_id="_s
                                                    + QString::number(products.id)).body["data"];
        QCOMPARE(qint64(picked.size()), products.countFor(media::kImage));
    }

    void theFilters()
    {
        for (const MediaFile &file : files(u"?category=images&file_type=png"_s))
            QVERIFY(file.isImage() && file.fileType == u"png");
        const QList<MediaFile> found = files(u"?search=towels"_s);
        // Checked before the loop, which would pass over an empty list without comparing anything.
        QVERIFY(!found.isEmpty());
        for (const MediaFile &file : found)
            QVERIFY(file.displayName().contains(u"towels"_s) || file.altText.contains(u"towels"_s, Qt::CaseInsensitive));
    }

    // An upload stores the file with the batch's fields; the counters and
    // the category follow.
    void anUploadAddsAFile()
    {
        // Taken by position and read again by position at the end, so the upload must not change
        // the order of the categories.
        const MediaCategory store = categories().at(2);
        const MediaStats before = stats();
        QImage image(60, 40, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        // Built by hand because the upload carries a file part beside its fields; it therefore
        // needs the full path and the token set here.
        DemoRequest request;
        request.method = u"POST"_s;
        request.path = u"/api/v1/media/upload"_s;
        request.token = demo->token();
        request.body = Json::object();
        // Sent as text, like a form field; the stored record has to give it back as a number.
        request.body["category_id"] = QString::number(store.id).toStdString();
        request.body["alt_text"] = "The new shelf";
        request.files.append(DemoFile{u"file"_s, u"new-shelf.png"_s, "image/png", png});
        QCOMPARE(demo->server().answer(request).status, 200);
        QCOMPARE(stats().total, before.total + 1);
        QCOMPARE(stats().images, before.images + 1);
        // The newest file comes first, so the upload is the first row of the default page.
        const MediaFile added = files().first();
        QCOMPARE(added.displayName(), u"new-shelf.png"_s);
        QCOMPARE(added.altText, u"The new shelf"_s);
        QCOMPARE(added.categoryId, std::optional<qint64>(store.id));
        QCOMPARE(demo->call(u"GET"_s, added.fileUrl).bytes, png);
        QCOMPARE(categories().at(2).mediaCount, store.mediaCount + 1);
    }

    void anAiPictureIsAdded()
    {
        const MediaStats before = stats();
        Json body = Json::object();
        body["style"] = "natural";
        body["additionalPrompt"] = "apricots";
        QCOMPARE(demo->api(u"POST"_s, u"/media/generate-ai-image"_s, body).status, 200);
        QCOMPARE(stats().images, before.images + 1);
        const MediaFile made = files(u"?category=images"_s).first();
        QVERIFY(made.displayName().contains(u"natural"_s));
        QVERIFY(!QImage::fromData(demo->call(u"GET"_s, made.fileUrl).bytes).isNull());
        // An empty style is refused with 422, though the prompt is still filled in.
        body["style"] = "";
        QCOMPARE(demo->api(u"POST"_s, u"/media/generate-ai-image"_s, body).status, 422);
    }

    // Only what the detail edits changes; a deleted category leaves its files in none.
    void editsAndDeletions()
    {
        const MediaFile file = files().first();
        // Each key tries another case: a new text, an emptied text, null to take the file out of
        // its category, and an address the server has to ignore.
        Json edit = Json::object();
        edit["alt_text"] = "Shelf";
        edit["description"] = "";
        edit["category_id"] = nullptr;
        edit["file_url"] = "/elsewhere";
        QCOMPARE(demo->api(u"PUT"_s, u"/media/"_s + QString::number(file.id), edit).status, 200);
        const MediaFile changed = MediaFile::fromJson(demo->api(u"GET"_s, u"/media/"_s + QString::number(file.id)).body["data"]);
        QCOMPARE(changed.altText, u"Shelf"_s);
        QVERIFY(!changed.categoryId);
        QCOMPARE(changed.fileUrl, file.fileUrl);
        const MediaCategory products = categories().first();
        QCOMPARE(demo->api(u"DELETE"_s, u"/media/categories/"_s + QString::number(products.id)).status, 200);
        QCOMPARE(files(u"?category_id="_s + QString::number(products.id)).size(), 0);
        // Compared after the deletion: the category's files stay in the library and in the total.
        QCOMPARE(stats().total, qint64(files(u"?limit=100"_s).size()));
    }
};

KELO_TEST_MAIN(TestMediaDemo)
#include "test_media_demo.moc"
