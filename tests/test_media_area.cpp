// The media library's areas without a window: what a page asks for by kind
// and filter, the counters on the all-files page only, a filter chosen while
// a page loads running after it with the newest query, one file read again,
// its edits and deletion reloading the page (and the counters), AI pictures,
// downloads from our origin and from other hosts, upload batches, the
// categories; and the pure readers the screens show.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "media_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "api/api_client.h"
#include "areas/media/media_categories_area.h"
#include "areas/media/media_library_area.h"
#include "areas/media/media_upload_area.h"
#include "models/media.h"

#include <QTemporaryDir>
#include <QTemporaryFile>
#include <memory>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::media;
using test::quoted;

namespace {

// Runs the media areas, which load and change the library's data, against a fake server and with
// no window shown. A call that gives a result is awaited; a reload the area starts on its own is
// waited for with `idle()` and the area's loading flag. Results have two layers: `ok()` says that
// the awaited call completed, and the value inside is an optional text, empty on success and
// holding the refusal otherwise. The requests of the start are forgotten before those of a later
// step are counted. The readers at the end are plain functions fed with JSON and need no reply.
QList<qint64> idsOf(const QList<MediaFile> &rows)
{
    QList<qint64> ids;
    for (const MediaFile &row : rows)
        ids.append(row.id);
    return ids;
}

// Gives the states in the order of the files, so one comparison checks the whole batch and shows
// which file failed.
QList<UpState> statesOf(const MediaUploadArea &batch)
{
    QList<UpState> states;
    for (const UploadEntry &entry : batch.entries())
        states.append(entry.state);
    return states;
}

// A data row has to supply exactly the type its column was declared with, so a bare literal would
// not fit a column of optional strings.
std::optional<QString> text(const char *value) { return QString::fromUtf8(value); }

} // namespace

// Columns of test data are stored as meta types, so these three are declared for `addColumn` and
// `QFETCH`. The macro has to stand outside any namespace, hence its place after the anonymous one.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(MediaEdit)

class TestMediaArea : public QObject, test::ScreenFixture
{
    Q_OBJECT

    QTemporaryDir files_;

    // A file of that name in the test's folder, holding its own name.
    QString fileNamed(const QString &name)
    {
        // The folder is shared by the tests of the class, and a name always leads to the same
        // path. Opening for writing empties the file first, so asking for a name again rewrites it
        // with the same content.
        const QString path = files_.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(name.toUtf8());
        return path;
    }

    // Constructing the area sends nothing, so the start is a step of its own. The caller still has
    // to wait for the replies before it looks at the rows.
    std::unique_ptr<MediaLibraryArea> startedLibrary(std::optional<QString> mediaType)
    {
        auto area = std::make_unique<MediaLibraryArea>(std::move(mediaType));
        area->start();
        return area;
    }

    // Scripts the three reads a start can make. The counters are answered for pages that should
    // not ask for them too, so a test of such a page can go by the number of requests.
    void serveLibrary()
    {
        server->onJson(GET, kLibrary, libraryPage());
        server->onJson(GET, kStats, statsReply());
        server->onJson(GET, kCategories, categoriesReply());
    }

private Q_SLOTS:
    void initTestCase()
    {
        useEnglishLight(this);
        QVERIFY(files_.isValid());
    }

    void init()
    {
        startClient();
        // The sign-in is repeated for each run, as the client is ended after it; the download test
        // relies on it when it expects an authorization header.
        QVERIFY(signIn(u"author"_s));
    }

    void cleanup() { endClient(); }

    // ---- What a page asks for --------------------------------------------------

    void theQueryOfAPage_data()
    {
        QTest::addColumn<std::optional<QString>>("mediaType");
        QTest::addColumn<std::optional<qint64>>("category");
        QTest::addColumn<std::optional<QString>>("fileType");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("query");
        // The kind travels as `category` in its plural form, "image" as "images", while the chosen
        // category travels as `category_id`; the two must not be mixed up. The file type is
        // lowered and the search trimmed, so "PNG" goes out as "png" and " shoe " as "shoe".
        QTest::newRow("images, every filter") << text("image") << std::optional<qint64>(7) << text("PNG") << u" shoe "_s
                                              << QStringList{u"page=1"_s, u"limit=24"_s, u"category=images"_s,
                                                             u"category_id=7"_s, u"file_type=png"_s, u"search=shoe"_s};
        // A search of blanks alone is left out of the query, as are an unset kind, category and
        // type, so just the page and its size remain.
        QTest::newRow("all files, a blank search") << std::optional<QString>() << std::optional<qint64>() << std::optional<QString>()
                                                   << u"   "_s << QStringList{u"page=1"_s, u"limit=24"_s};
        QTest::newRow("videos") << text("video") << std::optional<qint64>() << std::optional<QString>() << QString()
                                << QStringList{u"page=1"_s, u"limit=24"_s, u"category=videos"_s};
        QTest::newRow("documents with a category") << text("document") << std::optional<qint64>(3) << std::optional<QString>()
                                                    << QString()
                                                    << QStringList{u"page=1"_s, u"limit=24"_s, u"category=documents"_s,
                                                                   u"category_id=3"_s};
        QTest::newRow("others, searched") << text("other") << std::optional<qint64>() << std::optional<QString>() << u"zip"_s
                                          << QStringList{u"page=1"_s, u"limit=24"_s, u"category=others"_s, u"search=zip"_s};
    }

    void theQueryOfAPage()
    {
        QFETCH(std::optional<QString>, mediaType);
        QFETCH(std::optional<qint64>, category);
        QFETCH(std::optional<QString>, fileType);
        QFETCH(QString, search);
        QFETCH(QStringList, query);
        serveLibrary();
        // The area is not started here: changing a filter loads by itself, and even the blank
        // search of the second row leads to a request.
        MediaLibraryArea area(mediaType);
        area.setSearch(search);
        if (category)
            area.setCategoryFilter(category);
        if (fileType)
            area.setFileTypeFilter(fileType);
        QTRY_VERIFY(idle());
        QTRY_VERIFY(!area.list().isLoading());
        // Several setters run one after another, and an earlier one may already have sent a query
        // with fewer filters, so the newest request is the one that counts.
        const std::optional<test::RecordedRequest> sent = lastRequest(GET, kLibrary);
        QVERIFY(sent);
        // The parameters are compared in the order sent, page and limit first and the search last,
        // with no sorting on either side.
        QCOMPARE(test::queryItemsOf(*sent), query);
    }

    // The counters are asked for on the all-files page only, and the
    // categories on every page; a reply without pagination is one page of
    // the rows it holds.
    void theStartOfAPage_data()
    {
        QTest::addColumn<std::optional<QString>>("mediaType");
        QTest::addColumn<int>("stats");
        QTest::newRow("all files") << std::optional<QString>() << 1;
        QTest::newRow("images") << text("image") << 0;
        QTest::newRow("others") << text("other") << 0;
    }

    void theStartOfAPage()
    {
        QFETCH(std::optional<QString>, mediaType);
        QFETCH(int, stats);
        server->onJson(GET, kLibrary, test::envelope(libraryRows()));
        server->onJson(GET, kStats, statsReply());
        server->onJson(GET, kCategories, categoriesReply());
        auto area = std::make_unique<MediaLibraryArea>(mediaType);
        QVERIFY(idle());
        QCOMPARE(asked(GET, kLibrary), 0);   // made, nothing loaded
        area->start();
        QTRY_VERIFY(idle());
        // A quiet client is not enough. The list and the categories must also have taken in their
        // replies, or the rows below could still be empty.
        QTRY_VERIFY(!area->list().isLoading() && area->categories()->isLoaded());
        QCOMPARE(asked(GET, kStats), stats);
        QCOMPARE(asked(GET, kCategories), 1);
        QCOMPARE(idsOf(area->rows()), (QList<qint64>{9, 10, 11, 12}));
        QCOMPARE(area->list().pages(), 1);
        QCOMPARE(area->list().total(), 4);
        QCOMPARE(area->stats().has_value(), stats == 1);
        if (stats)
            QCOMPARE(area->stats()->documents, 1);
        area->refreshAll();
        QTRY_VERIFY(idle());
        // The refresh asks for the counters a second time on the page that has them, giving 2 * 1
        // requests, and for none on the others, giving 2 * 0.
        QCOMPARE(asked(GET, kStats), 2 * stats);
    }

    // A chip chosen while the first page loads: the page's reply never
    // shows, and the list then loads with the category, once.
    void aFilterChosenWhileLoadingRunsAfterIt()
    {
        int replies = 0;
        // The id tells which query a page answers: 20 without a category, 21 with one. Held
        // replies let the test choose the moment the first load ends, so the filter surely changes
        // while that load is under way.
        server->respond(GET, kLibrary, [&replies](const test::RecordedRequest &request) {
            ++replies;
            const Json rows = request.hasQuery(u"category_id"_s) ? quoted("[{'id': 21}]") : quoted("[{'id': 20}]");
            return test::ScriptedReply::json(test::envelope(rows)).held();
        });
        server->onJson(GET, kStats, statsReply());
        server->onJson(GET, kCategories, categoriesReply());
        auto area = startedLibrary(std::nullopt);
        QList<QList<qint64>> seen;
        // Notes the rows at each change. A look at the end alone would miss file 20 if it had been
        // shown for a moment and then replaced.
        connect(area.get(), &MediaLibraryArea::changed, this, [&area, &seen] { seen.append(idsOf(area->rows())); });
        QVERIFY(server->waitForHeld(1));
        area->setCategoryFilter(7);
        QCOMPARE(area->categoryFilter(), std::optional<qint64>(7));   // chosen at once
        QVERIFY(server->release(GET, kLibrary));
        // Once the first reply is let go, the area sends the second request by itself. Waiting
        // until that one is held makes sure the next release has something to let go.
        QVERIFY(server->waitForHeld(1));
        QVERIFY(server->release(GET, kLibrary));
        QTRY_VERIFY(!area->list().isLoading());
        QCOMPARE(replies, 2);
        QCOMPARE(idsOf(area->rows()), QList<qint64>{21});
        for (const QList<qint64> &ids : std::as_const(seen))
            QVERIFY2(!ids.contains(20), "the superseded page was shown");
        QVERIFY(requests(GET, kLibrary).last().hasQuery(u"category_id"_s));
    }

    // A failed counters request keeps what the cards had; a failed page
    // keeps the rows and their page, with the server's text.
    void failuresKeepWhatWasShown()
    {
        // The reply names page 2 of 3, and the list takes that number over although a start asks
        // for page 1. Finding 2 again at the end shows that a failed load does not reset it.
        server->onJson(GET, kLibrary, libraryPage(2, 3, 60));
        server->onJson(GET, kStats, statsReply());
        server->onJson(GET, kCategories, categoriesReply());
        auto area = startedLibrary(std::nullopt);
        QTRY_VERIFY(area->stats() && !area->list().isLoading());
        // The failures are scripted after the first load is in, because rows and counters must
        // exist before a failure can be seen to keep them.
        server->onJson(GET, kStats, test::failure("Down"), 500);
        server->onJson(GET, kLibrary, test::failure("Try later"), 503);
        area->refreshAll();
        QTRY_VERIFY(idle());
        QTRY_VERIFY(!area->list().isLoading());
        QVERIFY(area->stats());
        QCOMPARE(area->stats()->total, 4);
        QCOMPARE(area->list().error(), std::optional<QString>(u"Try later"_s));
        QCOMPARE(idsOf(area->rows()), (QList<qint64>{9, 10, 11, 12}));
        QCOMPARE(area->list().page(), 2);
    }

    // ---- One file ---------------------------------------------------------------

    void oneFileIsReadAgain_data()
    {
        QTest::addColumn<Json>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("alt");
        QTest::newRow("the server's record") << test::envelope(quoted("{'id': 9, 'alt_text': 'Newer'}")) << 200 << u"Newer"_s;
        // "A red shoe" is the alt text of file 9 in the listed rows, so seeing it means that the
        // listed record was kept and no empty one was shown in its place.
        QTest::newRow("a failure: the listed one") << test::failure("Boom") << 500 << u"A red shoe"_s;
        QTest::newRow("no data: the listed one") << quoted("{'success': true}") << 200 << u"A red shoe"_s;
    }

    void oneFileIsReadAgain()
    {
        QFETCH(Json, reply);
        QFETCH(int, status);
        QFETCH(QString, alt);
        server->onJson(GET, fileAt(9), reply, status);
        MediaLibraryArea area(std::nullopt);
        // The listed record is handed in as the fallback. A failure resolves to that record
        // instead of an error, so `ok()` holds for all three data rows and there is always
        // something to show.
        const auto shown = test::await(area.fetchItem(MediaFile::fromJson(libraryRows().at(0))));
        QVERIFY2(shown.ok(), qPrintable(shown.failure()));
        QCOMPARE(shown.value->altText, alt);
        QCOMPARE(asked(GET, fileAt(9)), 1);
    }

    void theEditsSent_data()
    {
        QTest::addColumn<MediaEdit>("edit");
        QTest::addColumn<QString>("body");
        QTest::newRow("trimmed, a category") << MediaEdit{u"  Red shoe "_s, u"Spring"_s, 3}
                                             << uR"({"alt_text":"Red shoe","description":"Spring","category_id":3})"_s;
        // The keys are sent even when the user emptied the fields, with empty texts and a null, so
        // the body states the cleared values and does not leave them out.
        QTest::newRow("blanks are empty texts, no category is null")
            << MediaEdit{u"   "_s, QString(), std::nullopt} << uR"({"alt_text":"","description":"","category_id":null})"_s;
        // Category 99 goes out unchanged: the id is not checked against the loaded categories, so
        // a save cannot lose a category the page does not know.
        QTest::newRow("a category not loaded is kept") << MediaEdit{u"x"_s, u"y"_s, 99}
                                                       << uR"({"alt_text":"x","description":"y","category_id":99})"_s;
    }

    // A save sends the body and reads the page (and the counters) again.
    void theEditsSent()
    {
        QFETCH(MediaEdit, edit);
        QFETCH(QString, body);
        serveLibrary();
        server->onJson(PUT, fileAt(9), test::envelope(Json::object()));
        auto area = startedLibrary(std::nullopt);
        QTRY_VERIFY(idle());
        // Drops the requests of the start, so the counts of 1 below belong to the reload after the
        // save.
        forgetRequests();
        const auto refusal = test::await(area->saveItem(9, edit));
        QVERIFY2(refusal.ok(), qPrintable(refusal.failure()));
        QVERIFY(!*refusal.value);
        // The comparison is made on the text of the body, so the order of the three keys is fixed
        // too.
        QCOMPARE(test::dumped(lastBody(PUT, fileAt(9))), body);
        QTRY_VERIFY(idle());
        QCOMPARE(asked(GET, kLibrary), 1);
        QCOMPARE(asked(GET, kStats), 1);
    }

    // A deletion reads the page and the counters again; a refusal is its
    // text and reloads nothing.
    void deletingAFile()
    {
        serveLibrary();
        server->onJson(DELETE, fileAt(9), test::envelope(nullptr));
        server->onJson(DELETE, fileAt(10), test::failure("The file is used on a page"), 409);
        auto area = startedLibrary(std::nullopt);
        QTRY_VERIFY(idle());
        forgetRequests();
        const auto refused = test::await(area->removeItem(10));
        QVERIFY(refused.ok());
        QCOMPARE(*refused.value, std::optional<QString>(u"The file is used on a page"_s));
        // Zero requests mean something only after the client has gone quiet; a reload begun late
        // would otherwise be missed.
        QTRY_VERIFY(idle());
        QCOMPARE(asked(GET, kLibrary), 0);
        const auto removed = test::await(area->removeItem(9));
        QVERIFY(removed.ok());
        QVERIFY(!*removed.value);
        QTRY_VERIFY(idle());
        // The log was not cleared after the refusal, so the single load seen here covers both
        // calls and belongs to the deletion that succeeded.
        QCOMPARE(asked(GET, kLibrary), 1);
        QCOMPARE(asked(GET, kStats), 1);
    }

    // The style and the trimmed prompt (always sent), then page 1 again; a
    // refusal is its text and reloads nothing.
    void anAiPicture()
    {
        serveLibrary();
        server->onJson(POST, kAiImage, test::failure("No credits left"), 402);
        auto area = startedLibrary(media::kImage);
        QTRY_VERIFY(idle());
        forgetRequests();
        const auto refused = test::await(area->generateAiImage(u"bold"_s, u"a shoe"_s));
        QVERIFY(refused.ok());
        QCOMPARE(*refused.value, std::optional<QString>(u"No credits left"_s));
        QTRY_VERIFY(idle());
        QCOMPARE(asked(GET, kLibrary), 0);
        // Takes the place of the refusal scripted above, so the same call succeeds the second
        // time.
        server->onJson(POST, kAiImage, test::envelope(quoted("{'id': 30}")));
        const auto made = test::await(area->generateAiImage(u"minimal"_s, u"   "_s));
        QVERIFY(made.ok());
        QVERIFY(!*made.value);
        QCOMPARE(test::dumped(lastBody(POST, kAiImage)), uR"({"style":"minimal","additionalPrompt":""})"_s);
        QTRY_VERIFY(idle());
        QCOMPARE(asked(GET, kLibrary), 1);
        QCOMPARE(lastRequest(GET, kLibrary)->queryValue(u"page"_s), u"1"_s);
        QCOMPARE(asked(GET, kStats), 0);   // the images page has no counters
    }

    // A file of our origin is fetched by its path with our token; one of
    // another host as it is, without it.
    void downloadingAFile_data()
    {
        QTest::addColumn<bool>("foreign");
        QTest::addColumn<bool>("wholeAddress");
        QTest::newRow("a path") << false << false;
        QTest::newRow("our whole address") << false << true;
        QTest::newRow("another host") << true << true;
    }

    void downloadingAFile()
    {
        QFETCH(bool, foreign);
        QFETCH(bool, wholeAddress);
        // A second server stands for the other host. It has an origin of its own, which is what
        // decides whether the token is sent.
        test::FakeServer other;
        test::FakeServer &host = foreign ? other : *server;
        host.on(GET, u"/uploads/media/shoe.png"_s, test::ScriptedReply::raw("PNGBYTES", 200, "image/png"));
        // The bare path has no leading slash, yet the request must arrive at the path with one, so
        // the data row also checks that the slash is added.
        const QString address = wholeAddress ? host.origin() + u"/uploads/media/shoe.png"_s : u"uploads/media/shoe.png"_s;
        const auto file = test::await(MediaLibraryArea::fetchFile(address));
        QVERIFY2(file.ok(), qPrintable(file.failure()));
        QVERIFY(!file.value->failure);
        // The download was written into this file, so its position can be at the end; without
        // going back to the start the read could return nothing. The pointer is tested first, as
        // the seek needs a file.
        QVERIFY(file.value->value.file && file.value->value.file->seek(0));
        QCOMPARE(file.value->value.file->readAll(), QByteArray("PNGBYTES"));
        const QList<test::RecordedRequest> sent = host.requestsTo(GET, u"/uploads/media/shoe.png"_s);
        QCOMPARE(sent.size(), 1);
        // Our own server must get the token and the other host must not, since anyone holding it
        // could act as the signed-in user.
        QCOMPARE(sent.first().hasHeader(u"Authorization"_s), !foreign);
        // The path is the same on both servers, so this shows that a foreign address was not cut
        // down to its path and asked of ours.
        if (foreign)
            QCOMPARE(server->requestsTo(GET, u"/uploads/media/shoe.png"_s).size(), 0);
    }

    void aFailedDownloadIsItsText()
    {
        server->onJson(GET, u"/uploads/media/gone.png"_s, test::failure("Gone"), 404);
        const auto file = test::await(MediaLibraryArea::fetchFile(u"/uploads/media/gone.png"_s));
        QVERIFY(file.ok());
        QVERIFY(file.value->failure);
        // The await itself succeeds and the failure is a text inside the value. The status number
        // is looked for in it, not the server's own "Gone".
        QVERIFY2(file.value->failure->contains(u"404"_s), qPrintable(*file.value->failure));
    }

    // ---- Upload batches ----------------------------------------------------------

    // Three files, the second refused: done, error (with the server's text),
    // done; every file with the same fields, each only when set.
    void aBatchGoesOnPastAFailure()
    {
        const QStringList paths{fileNamed(u"a.png"_s), fileNamed(u"b.pdf"_s), fileNamed(u"c.mp4"_s)};
        // The server tells the files apart by the name in the multipart body, so the refusal meets
        // b.pdf whatever its place in the batch.
        server->respond(POST, kUpload, [](const test::RecordedRequest &request) {
            const std::optional<test::MultipartPart> file = request.part(u"file"_s);
            if (file && file->fileName == u"b.pdf"_s)
                return test::ScriptedReply::json(test::failure("Too large"), 500);
            return test::ScriptedReply::json(test::envelope(Json::object()));
        });
        MediaUploadArea batch(paths);
        QCOMPARE(batch.entries().at(1).name(), u"b.pdf"_s);
        // " Front " is trimmed and the blank description is left out of the form. An edit differs
        // here: it sends a blank text as an empty one.
        const auto run = test::await(batch.start(UploadFields{7, u" Front "_s, u"  "_s}));
        QVERIFY2(run.ok(), qPrintable(run.failure()));
        QCOMPARE(statesOf(batch), (QList<UpState>{UpState::done, UpState::error, UpState::done}));
        QCOMPARE(batch.entries().at(1).error, std::optional<QString>(u"Too large"_s));
        QCOMPARE(batch.doneCount(), 2);
        // A batch counts as finished once each file has had its turn, and a file that failed does
        // not hold that back.
        QVERIFY(batch.isFinished() && !batch.isUploading());
        const QList<test::RecordedRequest> sent = requests(POST, kUpload);
        QCOMPARE(sent.size(), 3);
        for (const test::RecordedRequest &request : sent) {
            QCOMPARE(request.part(u"category_id"_s)->body, QByteArray("7"));
            QCOMPARE(request.part(u"alt_text"_s)->body, QByteArray("Front"));
            QVERIFY(!request.part(u"description"_s));
        }
        // A finished batch takes no more files and sends nothing again.
        batch.addPaths({fileNamed(u"d.png"_s)});
        QCOMPARE(batch.entries().size(), 3);
        // Starting a finished batch again completes normally and does nothing, as the count of 3
        // in the next check shows; the refused file is not retried either.
        QVERIFY(test::await(batch.start(UploadFields{})).ok());
        QCOMPARE(requests(POST, kUpload).size(), 3);
    }

    void aBatchThatAllFails()
    {
        server->onJson(POST, kUpload, test::failure("Storage full"), 507);
        MediaUploadArea batch({fileNamed(u"a.png"_s), fileNamed(u"b.png"_s)});
        QVERIFY(test::await(batch.start(UploadFields{})).ok());
        // Both files are tried: the first failure does not end the batch, even when the second
        // fails for the same reason.
        QCOMPARE(statesOf(batch), (QList<UpState>{UpState::error, UpState::error}));
        QCOMPARE(batch.doneCount(), 0);
        const test::RecordedRequest sent = requests(POST, kUpload).first();
        QVERIFY(!sent.part(u"category_id"_s) && !sent.part(u"alt_text"_s) && !sent.part(u"description"_s));
    }

    // A path already in the batch is not added again; a waiting file can be
    // taken out; a file that cannot be read fails alone.
    void theFilesOfABatch()
    {
        const QString a = fileNamed(u"a.png"_s);
        const QString b = fileNamed(u"b.png"_s);
        // The list names `a` twice, which leaves two entries. Adding b again with a new c below
        // gives three, as only c is new.
        MediaUploadArea batch({a, b, a});
        QCOMPARE(batch.entries().size(), 2);
        batch.addPaths({b, fileNamed(u"c.png"_s)});
        QCOMPARE(batch.entries().size(), 3);
        batch.removeAt(0);
        QCOMPARE(batch.entries().first().path, b);
        // The path is taken into the batch although no such file exists; the fault shows up when
        // the file's turn to be sent comes.
        batch.addPaths({files_.filePath(u"missing.png"_s)});
        server->onJson(POST, kUpload, test::envelope(Json::object()));
        QVERIFY(test::await(batch.start(UploadFields{})).ok());
        QCOMPARE(statesOf(batch), (QList<UpState>{UpState::done, UpState::done, UpState::error}));
        // The batch now holds b, c and the missing file. The last one fails before anything is
        // sent, so three entries lead to two requests.
        QCOMPARE(requests(POST, kUpload).size(), 2);
    }

    // ---- Categories ----------------------------------------------------------------

    void categoriesSaved_data()
    {
        QTest::addColumn<std::optional<qint64>>("id");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        // The id decides how a category is saved: without one it is posted to the list's address,
        // with one it is put to the address of that category.
        QTest::newRow("a new one") << std::optional<qint64>() << POST << kCategories;
        QTest::newRow("a stored one") << std::optional<qint64>(4) << PUT << categoryAt(4);
    }

    void categoriesSaved()
    {
        QFETCH(std::optional<qint64>, id);
        QFETCH(QString, method);
        QFETCH(QString, path);
        server->onJson(GET, kCategories, categoriesReply());
        server->onJson(method, path, test::envelope(quoted("{'id': 4}")));
        MediaCategoriesArea area;
        const auto saved = test::await(area.save(MediaCategoryInput{u" Shoes "_s, u" Red ones "_s, u"#6366f1"_s}, id));
        QVERIFY2(saved.ok(), qPrintable(saved.failure()));
        QVERIFY(!*saved.value);
        QCOMPARE(test::dumped(lastBody(method, path)), uR"({"name":"Shoes","description":"Red ones","color":"#6366f1"})"_s);
        // The test never calls for a load. The area reads the categories again by itself after a
        // successful save, which is where the three rows come from.
        QTRY_VERIFY(area.isLoaded() && !area.isLoading());
        QCOMPARE(area.rows().size(), 3);
    }

    void aRefusedCategoryChangeKeepsTheList()
    {
        server->onJson(GET, kCategories, categoriesReply());
        server->onJson(DELETE, categoryAt(3), test::failure("Not allowed"), 403);
        MediaCategoriesArea area;
        QVERIFY(test::await(area.load()).ok());
        // The first load is dropped from the log, so a count of zero after the refusal means that
        // the list was not read again.
        forgetRequests();
        const auto refused = test::await(area.remove(3));
        QVERIFY(refused.ok());
        QCOMPARE(*refused.value, std::optional<QString>(u"Not allowed"_s));
        QTRY_VERIFY(idle());
        QCOMPARE(asked(GET, kCategories), 0);
        QCOMPARE(area.rows().size(), 3);
        server->onJson(GET, kCategories, test::failure("Down"), 500);
        area.reload();
        // A failed reload sets the error and leaves the three rows in place, so the screen can
        // show the text without losing the list.
        QTRY_VERIFY(!area.isLoading());
        QCOMPARE(area.error(), std::optional<QString>(u"Down"_s));
        QCOMPARE(area.rows().size(), 3);
    }

    // ---- Readers ---------------------------------------------------------------

    void sizes_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none") << qint64(0) << u"—"_s;
        // A size of zero and one below it both show as a dash, so a broken number never appears as
        // a negative size.
        QTest::newRow("below none") << qint64(-5) << u"—"_s;
        QTest::newRow("1023") << qint64(1023) << u"1023 B"_s;
        QTest::newRow("1024") << qint64(1024) << u"1 KB"_s;
        // The unit is chosen by the bytes before rounding. 1,048,575 / 1024 is 1023.999, which is
        // rounded to a whole 1024, but the count is still below 1,048,576 and so stays in KB.
        QTest::newRow("1,048,575 stays KB") << qint64(1048575) << u"1024 KB"_s;
        QTest::newRow("1,048,576") << qint64(1048576) << u"1.0 MB"_s;
        QTest::newRow("1.5 MB") << qint64(1572864) << u"1.5 MB"_s;
        // The product is 5,242,880,000, more than 32 bits hold, so the first factor is made a
        // qint64 before multiplying. The result also shows that MB is the largest unit used here.
        QTest::newRow("no grouping") << qint64(5000) * 1048576 << u"5000.0 MB"_s;
    }

    void sizes()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, shown);
        QCOMPARE(media::fmtSize(bytes), shown);
    }

    void addresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("full");
        QTest::addColumn<QString>("fetched");
        const QString origin = u"https://crm.am"_s;
        QTest::newRow("a path") << u"/uploads/a.png"_s << u"https://crm.am/uploads/a.png"_s << u"/uploads/a.png"_s;
        // The full address gets the missing slash, while the path for a download is handed on as
        // it came.
        QTest::newRow("a path without a slash") << u"uploads/a.png"_s << u"https://crm.am/uploads/a.png"_s
                                                << u"uploads/a.png"_s;
        QTest::newRow("our whole address") << u"https://crm.am/uploads/a.png"_s << u"https://crm.am/uploads/a.png"_s
                                           << u"/uploads/a.png"_s;
        QTest::newRow("another host") << u"https://cdn.example/a.png"_s << u"https://cdn.example/a.png"_s
                                      << u"https://cdn.example/a.png"_s;
        // The address begins with all the letters of our origin, so a plain comparison of
        // beginnings would take it for ours, and the request would go to the wrong server. It has
        // to come back unchanged from both functions.
        QTest::newRow("a host that starts like ours") << u"https://crm.am.example/a.png"_s
                                                      << u"https://crm.am.example/a.png"_s << u"https://crm.am.example/a.png"_s;
    }

    void addresses()
    {
        QFETCH(QString, address);
        QFETCH(QString, full);
        QFETCH(QString, fetched);
        QCOMPARE(media::fullUrl(address, u"https://crm.am"_s), full);
        QCOMPARE(media::downloadPath(address, u"https://crm.am"_s), fetched);
    }

    void theRecordsRead()
    {
        const Json rows = libraryRows();
        const MediaFile shoe = MediaFile::fromJson(rows.at(0));
        // The record has a thumbnail, and that is the picture shown for it.
        QCOMPARE(shoe.pictureAddress(), u"/uploads/media/shoe-thumb.png"_s);
        QCOMPARE(shoe.categoryId, std::optional<qint64>(3));
        const MediaFile prices = MediaFile::fromJson(rows.at(2));
        QCOMPARE(prices.displayName(), u"prices.pdf"_s);   // a null original name counts as missing
        QCOMPARE(prices.typeShown(), u"pdf"_s);
        const MediaFile raw = MediaFile::fromJson(rows.at(3));
        // A file without a name is treated in three ways: a dash where it is displayed, an empty
        // text where the caller wants to know that there is none, and "file" where a name for
        // saving is needed.
        QCOMPARE(raw.displayName(), u"—"_s);
        QCOMPARE(raw.nameOrEmpty(), QString());
        QCOMPARE(raw.proposedFileName(), u"file"_s);
        QCOMPARE(raw.typeShown(), u"—"_s);
        QCOMPARE(MediaFile::fromJson(quoted("{'id': 1}")).mediaType, u"other"_s);
        // An id may arrive as text and is still read as a number.
        QCOMPARE(MediaFile::fromJson(quoted("{'id': '12'}")).id, 12);

        // Of the four entries the 5 is not an object and is skipped, which leaves three. Where
        // both names are present `category_name` wins, so the first reads "Products" and not
        // "old"; an entry with no name at all is kept with its name unset.
        const QList<MediaCategory> categories = media::readCategories(test::envelope(
            quoted("[{'id': 3, 'category_name': 'Products', 'name': 'old'}, 5, {'id': 4, 'name': 'Store'}, {'id': 8}]")));
        QCOMPARE(categories.size(), 3);
        QCOMPARE(categories.at(0).label(), u"Products"_s);
        QCOMPARE(categories.at(1).label(), u"Store"_s);
        QCOMPARE(categories.at(1).mediaCount, 0);
        QVERIFY(!categories.at(2).name);
        const MediaCategory products = MediaCategory::fromJson(categoryRows().at(0));
        QCOMPARE(products.countFor(u"video"_s), 1);
        // A kind the record has no number for counts as 0, so callers need no check of their own.
        QCOMPARE(products.countFor(u"audio"_s), 0);
        // A counter is never below none.
        QCOMPARE(MediaStats::fromJson(quoted("{'total': -3, 'images': '2'}")).total, 0);
        // The counter arrives as the text '2' and is read as a number, while the negative total
        // beside it is raised to 0.
        QCOMPARE(MediaStats::fromJson(quoted("{'total': -3, 'images': '2'}")).images, 2);
    }
};


KELO_TEST_MAIN(TestMediaArea)
#include "test_media_area.moc"
