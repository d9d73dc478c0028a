// The media screens against the fake server: what each page offers (the
// filters, counters, buttons by right, the pager only for more than a page),
// the search pause, tiles and rows, downloads (a cancelled save says nothing;
// only a video is opened after it), deletion, the detail dialog with its
// edits and rights, the upload dialog's run, the AI picture dialog, the
// picture viewer, and the categories page with its form and rights.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "media_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "areas/media/media_categories_area.h"
#include "areas/media/media_library_area.h"
#include "i18n/i18n.h"
#include "screens/media/image_viewer.h"
#include "screens/media/media_categories_screen.h"
#include "screens/media/media_items.h"
#include "screens/media/media_kit.h"
#include "screens/media/media_screen.h"
#include "ui/elided_label.h"
#include "ui/file_dialogs.h"
#include "utils/detached.h"
#include "widgets/ai_tile.h"
#include "widgets/lazy_grid.h"
#include "widgets/web_preview.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::media;
using test::quoted;

namespace {

// Drives the media pages and their dialogs as a user would, against a fake server with scripted
// replies, and checks both what is shown and which requests were sent. Before each test, init()
// starts a client, serves the standard library, signs in an author and shows a window; a test then
// adds its own routes, opens a page, forgets the requests made by opening it, acts, and counts
// what follows. The system's save, open and launch dialogs are replaced by hooks that answer from
// the class's fields, so those fields have to be set before the click that needs them.
QByteArray pngBytes()
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Gives the data rows the exact type of their column; a bare string literal would be streamed as
// another type and not match it.
std::optional<QString> kind(const char *value) { return QString::fromUtf8(value); }

} // namespace

// Lets Qt Test store an optional string in a data column and fetch it again. It has to stand at
// global scope, ahead of the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(std::optional<QString>)

class TestMediaScreens : public QObject, test::ScreenFixture
{
    Q_OBJECT
    QPointer<MediaScreen> screen;
    // Holds the files to upload and those saved by downloads; the folder is shared by all tests of
    // the run and removed with the object.
    QTemporaryDir files;
    // Local paths handed to the replaced opener, in order. Nothing is really launched.
    QStringList opened;
    // The name the page suggested to the save dialog; still empty means that the dialog was not
    // asked.
    QString proposedName;
    QString savePath;            // what the save dialog answers ("" cancels)
    QStringList picked;          // what the open dialog answers

    // Writes a small file whose content is its own name, so "a.png" holds five letters and no
    // picture. That is enough for uploads, where only the name and the part are looked at.
    QString fileNamed(const QString &name)
    {
        const QString path = files.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(name.toUtf8());
        return path;
    }

    // The library, its counters and categories, and the shoe's pictures; in
    // place of what was served before.
    void serveLibrary(const Json &page = libraryPage(), const Json &categories = categoriesReply())
    {
        // Drops every route, also those a test has added, so a test calls this before it sets up
        // its own replies. init() has already done so once.
        server->clearRoutes();
        server->onJson(GET, kLibrary, page);
        server->onJson(GET, kStats, statsReply());
        server->onJson(GET, kCategories, categories);
        server->on(GET, u"/uploads/media/shoe.png"_s, test::ScriptedReply::raw(pngBytes(), 200, "image/png"));
        server->on(GET, u"/uploads/media/shoe-thumb.png"_s, test::ScriptedReply::raw(pngBytes(), 200, "image/png"));
    }

    // Reads the counters through their accessible names, in the order they are shown; the tests
    // compare the whole list, so a missing or swapped counter fails.
    QStringList statValues() const
    {
        QStringList values;
        for (QWidget *value : shownAll<QWidget>(u"statValue"_s))
            values.append(value->accessibleName());
        return values;
    }

    // Opens a page and returns once it is at rest. The list and the categories load separately, so
    // both are waited for, then the remaining requests and events. Forgetting the requests last
    // makes every asked() count in a test start at 0, so a 1 means one load caused by the test
    // itself. Routes for the opening have to be in place before the call.
    void openScreen(std::optional<QString> mediaType)
    {
        screen = place(new MediaScreen(std::move(mediaType), window.get()));
        QTRY_VERIFY(!screen->area()->list().isLoading() && screen->area()->categories()->isLoaded());
        QTRY_VERIFY(idle());
        test::drainEvents();
        forgetRequests();
    }

    QWidget *tile(qint64 id) const { return shown<QWidget>(u"mediaTile_"_s + QString::number(id)); }

    // Null both for a tile that is not shown and for a button the tile lacks. A test that expects
    // no button therefore checks tile(id) first, or it would pass on an empty page.
    QToolButton *tileButton(qint64 id, const QString &name) const
    {
        QWidget *item = tile(id);
        return item ? item->findChild<QToolButton *>(name) : nullptr;
    }

    // Presses in the middle of the width but 8 pixels above the lower edge: on a tile 160 by 200
    // that is the point (80, 192). Without a point, mouseClick would press the centre.
    void click(QWidget *widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(widget->width() / 2, widget->height() - 8)); }

    // Waits for the alt text field, the sign that the dialog is built. Its request for the file is
    // sent after openScreen() has cleared the log, so it counts as 1 in the test.
    void openDetail(qint64 id)
    {
        QWidget *item = tile(id);
        QVERIFY(item);
        click(item);
        QTRY_VERIFY(inRoute<QWidget>(u"mediaAltText"_s));
    }

private Q_SLOTS:
    void initTestCase()
    {
        useEnglishLight(this);
        QVERIFY(files.isValid());
        // The hooks are set once for the run and read the fields at the moment they are called, so
        // each test can change the answer without setting a hook again.
        file_dialogs::setSaveDialog([this](QWidget *, const QString &, const QString &name, const QString &) {
            proposedName = name;
            return savePath;
        });
        file_dialogs::setOpenFilesDialog([this](QWidget *, const QString &, const QString &) { return picked; });
        web_preview::setUrlOpener([this](const QUrl &url) {
            opened.append(url.toLocalFile());
            return true;
        });
    }

    // The hooks hold a pointer to this object, so they are taken out before it goes away.
    void cleanupTestCase()
    {
        file_dialogs::setSaveDialog({});
        file_dialogs::setOpenFilesDialog({});
        web_preview::setUrlOpener({});
    }

    // The order matters: the routes need the server that startClient() brings up, and the pages
    // need the signed-in user's rights. The fields are cleared because the same object runs every
    // test, and a path left from the last one would answer the next dialog.
    void init()
    {
        startClient();
        opened.clear();
        proposedName.clear();
        savePath.clear();
        picked.clear();
        serveLibrary();
        QVERIFY(signIn(u"author"_s));
        QVERIFY(showWindow(QSize(1100, 860)));
    }

    // The page goes before the client it talks to. In tests that place a page of their own the
    // pointer is null, and deleting null does nothing.
    void cleanup()
    {
        delete screen;
        endClient();
    }

    // ---- What a page offers -------------------------------------------------------

    void whatAPageOffers_data()
    {
        QTest::addColumn<std::optional<QString>>("mediaType");
        QTest::addColumn<QString>("fileTypeCaption");   // "": no file-type filter
        QTest::addColumn<int>("fileTypes");
        QTest::addColumn<bool>("counters");
        QTest::addColumn<bool>("ai");
        // The number is that of the real file types; the drop-down has one entry more for "all",
        // so 6 here means 7 entries on the page.
        QTest::newRow("all files") << std::optional<QString>() << i18n::tr("m2.fileType") << 6 << true << false;
        QTest::newRow("images") << kind("image") << i18n::tr("m2.format") << 5 << false << true;
        QTest::newRow("videos") << kind("video") << QString() << 0 << false << false;
        QTest::newRow("documents") << kind("document") << QString() << 0 << false << false;
        QTest::newRow("others") << kind("other") << QString() << 0 << false << false;
    }

    void whatAPageOffers()
    {
        QFETCH(std::optional<QString>, mediaType);
        QFETCH(QString, fileTypeCaption);
        QFETCH(int, fileTypes);
        QFETCH(bool, counters);
        QFETCH(bool, ai);
        openScreen(mediaType);
        auto *fileType = shown<QComboBox>(u"mediaFileType"_s);
        // An empty caption in the row stands for no filter at all, so presence is compared first
        // and the entries are read only when there is a drop-down.
        QCOMPARE(fileType != nullptr, !fileTypeCaption.isEmpty());
        if (fileType) {
            QCOMPARE(fileType->count(), fileTypes + 1);
            QCOMPARE(fileType->itemText(0), i18n::tr("common.all"));
            QCOMPARE(fileType->accessibleName(), fileTypeCaption);
            // Entry 0 is "all", which puts PNG third. chipsAndTheFileTypeFilter() chooses by this
            // same index.
            QCOMPARE(fileType->itemText(2), u"PNG"_s);
        }
        QCOMPARE(shown(u"mediaStats"_s) != nullptr, counters);
        if (counters)
            QCOMPARE(statValues(), (QStringList{u"4"_s, u"1"_s, u"1"_s, u"1"_s}));
        QCOMPARE(shown(u"mediaAiButton"_s) != nullptr, ai);
        QVERIFY(shown(u"mediaUpload"_s));
        // The title's key depends on the kind of page, while the 4 after it is the total sent with
        // the list.
        QCOMPARE(shownLabelText(u"mediaTitle"_s), i18n::tr(MediaScreen::titleKey(mediaType)) + u"  ·  4"_s);
        // One chip for all, then the categories.
        QVERIFY(shown(u"mediaChipAll"_s) && shown(u"mediaChip_3"_s) && shown(u"mediaChip_7"_s));
        // The four files fit on one page, so there is nothing to turn.
        QVERIFY(!shown(u"mediaPager"_s));
    }

    void withoutTheRightToAdd()
    {
        // Signs in again over the author from init(), this time with the rights to view alone. It
        // has to come before the page is opened.
        QVERIFY(signIn(u"manager"_s, {u"media.view"_s, u"images.view"_s}));
        openScreen(media::kImage);
        QVERIFY(!shown(u"mediaUpload"_s));
        QVERIFY(!shown(u"mediaAiButton"_s));
        // The tile itself has to be there, since tileButton() also gives null when it is not.
        // Downloading needs no more than the right to view, so that button stays.
        QVERIFY(tile(9));
        QVERIFY(!tileButton(9, u"mediaDelete"_s));
        QVERIFY(tileButton(9, u"mediaDownload"_s));
    }

    void theTitleAndThePager()
    {
        // Of these numbers, 60 is the total the title shows and 3 is the page that the pager's
        // last button has to ask for.
        serveLibrary(libraryPage(2, 3, 60));
        openScreen(std::nullopt);
        QCOMPARE(shownLabelText(u"mediaTitle"_s), i18n::tr("nav.media.all") + u"  ·  60"_s);
        QVERIFY(shown(u"mediaPager"_s));
        QVERIFY(press(u"mediaPagerLast"_s));
        QTRY_VERIFY(idle());
        QCOMPARE(lastRequest(GET, kLibrary)->queryValue(u"page"_s), u"3"_s);
        // Replaces the reply for the same address, so the reload finds an empty library: the count
        // leaves the title, the pager goes and the empty note appears.
        server->onJson(GET, kLibrary, test::envelope(Json::array()));
        screen->area()->refreshAll();
        QTRY_VERIFY(!screen->area()->list().isLoading());
        QCOMPARE(shownLabelText(u"mediaTitle"_s), i18n::tr("nav.media.all"));
        QVERIFY(!shown(u"mediaPager"_s));
        QVERIFY(shown(u"mediaNone"_s));
    }

    // Typing loads once, after the pause; a search of blanks sends no key.
    void theSearchWaitsForAPause()
    {
        openScreen(std::nullopt);
        auto *search = shown<QLineEdit>(u"mediaSearch"_s);
        QVERIFY(search);
        QTest::keyClicks(search, u"sho"_s);
        // Three letters typed have sent nothing yet; they only started the timer. The fourth falls
        // within the 400 ms, so the one request that follows asks for "shoe" and not for "sho".
        QCOMPARE(asked(GET, kLibrary), 0);
        QVERIFY(screen->searchTimer().isActive());
        QCOMPARE(screen->searchTimer().interval(), 400);
        QTest::keyClicks(search, u"e"_s);
        QTRY_COMPARE(asked(GET, kLibrary), 1);
        QTRY_VERIFY(idle());
        // Counted again once all is quiet, to catch a second load arriving after the first.
        QCOMPARE(asked(GET, kLibrary), 1);
        QCOMPARE(lastRequest(GET, kLibrary)->queryValue(u"search"_s), u"shoe"_s);
        // Blanks are a change from "shoe", so the list loads again, but the key is left out rather
        // than sent empty.
        search->setText(u"   "_s);
        QTRY_COMPARE(asked(GET, kLibrary), 2);
        QVERIFY(!lastRequest(GET, kLibrary)->hasQuery(u"search"_s));
    }

    void chipsAndTheFileTypeFilter()
    {
        openScreen(media::kImage);
        QVERIFY(press(u"mediaChip_7"_s));
        QTRY_VERIFY(idle());
        QCOMPARE(lastRequest(GET, kLibrary)->queryValue(u"category_id"_s), u"7"_s);
        // The chips exclude one another: choosing a category has to release the chip for all.
        QVERIFY(shown<QAbstractButton>(u"mediaChip_7"_s)->isChecked());
        QVERIFY(!shown<QAbstractButton>(u"mediaChipAll"_s)->isChecked());
        choose(shown<QComboBox>(u"mediaFileType"_s), 2);
        QTRY_VERIFY(idle());
        // The whole query is compared, in order. The page's kind, the chip and the drop-down add
        // up instead of replacing each other, and the page starts at 1 again.
        QCOMPARE(test::queryItemsOf(*lastRequest(GET, kLibrary)),
                 (QStringList{u"page=1"_s, u"limit=24"_s, u"category=images"_s, u"category_id=7"_s, u"file_type=png"_s}));
        // The chosen chip again keeps it and loads again.
        QVERIFY(press(u"mediaChip_7"_s));
        // The third load: the first came from the chip, the second from the file type, this one
        // from the chip pressed again.
        QTRY_COMPARE(asked(GET, kLibrary), 3);
        QVERIFY(shown<QAbstractButton>(u"mediaChip_7"_s)->isChecked());
    }

    // Tiles at most 190 wide, as many to a row as fit.
    void tilesFitTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("one tile") << 190;
        QTest::newRow("narrow") << 420;
        QTest::newRow("wide") << 1300;
    }

    // Checks the column count from both sides. With it the tiles are no wider than the limit; with
    // one column fewer they would be wider, so no smaller count would do. At 190 there is one
    // column and no gap, and the tile is 190 wide, just at the limit. One column cannot be
    // reduced, so the second check is left out there.
    void tilesFitTheWidth()
    {
        QFETCH(int, width);
        const int columns = media_items::gridColumns(width);
        const int tileWidth = (width - (columns - 1) * media_items::kGap) / columns;
        QVERIFY2(tileWidth <= media_items::kMaxTileWidth, qPrintable(QString::number(tileWidth)));
        if (columns > 1) {
            const int fewer = (width - (columns - 2) * media_items::kGap) / (columns - 1);
            QVERIFY(fewer > media_items::kMaxTileWidth);
        }
    }

    void tilesAndRows()
    {
        openScreen(std::nullopt);
        // The picture only for an image (from its thumbnail); the kind's icon for the rest.
        QVERIFY(tile(9)->findChild<QWidget *>(u"mediaPicture"_s));
        QVERIFY(!tile(10)->findChild<QWidget *>(u"mediaPicture"_s));
        QCOMPARE(tile(11)->findChild<ElidedLabel *>(u"mediaTileName"_s)->text(), u"prices.pdf"_s);
        // 1023 still reads in bytes, so the step to KB does not come at 1000.
        QCOMPARE(tile(11)->findChild<ElidedLabel *>(u"mediaTileDetails"_s)->text(), u"PDF · 1023 B"_s);
        // A file without a name to show gets a dash, not an empty label.
        QCOMPARE(tile(12)->findChild<ElidedLabel *>(u"mediaTileName"_s)->text(), u"—"_s);
        QVERIFY(press(u"mediaViewToggle"_s));
        QVERIFY(!screen->isGridShown());
        QWidget *row = shown(u"mediaRow_10"_s);
        QVERIFY(row);
        QCOMPARE(row->findChild<ElidedLabel *>(u"mediaRowDetails"_s)->text(), u"video · 5.0 MB"_s);
        QCOMPARE(shown(u"mediaRow_9"_s)->findChild<ElidedLabel *>(u"mediaRowDetails"_s)->text(),
                 u"image · 2 KB · "_s + i18n::fmtShortDate(QDateTime::fromString(u"2026-03-02T10:00:00Z"_s, Qt::ISODate)));
        QCOMPARE(asked(GET, kLibrary), 0);   // the toggle loads nothing
        QCOMPARE(shown<QToolButton>(u"mediaViewToggle"_s)->toolTip(), i18n::tr("m2.viewGrid"));
    }

    void copyingTheAddress()
    {
        openScreen(std::nullopt);
        QVERIFY(tileButton(11, u"mediaCopy"_s));
        tileButton(11, u"mediaCopy"_s)->click();
        // The record holds only a path; what is copied has the server's origin in front, so that
        // it works outside the program.
        QCOMPARE(QApplication::clipboard()->text(), server->origin() + u"/uploads/media/prices.pdf"_s);
        QTRY_COMPARE(snack(), i18n::tr("common.copied"));
    }

    // ---- Downloads and deletion ---------------------------------------------------

    void downloading_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("saved") << false;
        QTest::newRow("cancelled") << true;
    }

    void downloading()
    {
        QFETCH(bool, cancel);
        // An empty path is how the replaced dialog says "cancelled".
        savePath = cancel ? QString() : files.filePath(u"saved.png"_s);
        openScreen(std::nullopt);
        tileButton(9, u"mediaDownload"_s)->click();
        QTRY_COMPARE(proposedName, u"shoe.png"_s);
        QTRY_VERIFY(idle());
        // The file is fetched with the user's sign-in, and in both rows: the download comes before
        // the question where to save, so cancelling does not spare the request.
        QCOMPARE(lastRequest(GET, u"/uploads/media/shoe.png"_s)->hasHeader(u"Authorization"_s), true);
        if (cancel) {
            // Lets a message that is still on its way appear, as otherwise its absence would prove
            // nothing.
            test::drainEvents();
            QCOMPARE(snack(), QString());
            return;
        }
        QTRY_COMPARE(snack(), i18n::tr("common.done"));
        QFile saved(savePath);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), pngBytes());
        // The tile's button only saves; opening has to be asked for.
        QVERIFY(opened.isEmpty());
    }

    // "Download & open" opens what was saved only when it is a video by the
    // name it was saved under, as the system's handler tells it: the server's
    // word "video" does not get a program or a launcher run, and a document
    // asked to open after saving is only saved.
    void onlyAVideoIsOpenedAfterSaving_data()
    {
        // An index into libraryRows(), not an id: 1 is the video with id 10, 2 the PDF with id 11.
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("savedAs");
        QTest::addColumn<bool>("opens");
        QTest::newRow("the video") << 1 << u"tour.mp4"_s << true;
        QTest::newRow("the video, its name in capitals") << 1 << u"TOUR.MP4"_s << true;
        QTest::newRow("the video as another video") << 1 << u"tour.webm"_s << true;
        QTest::newRow("the video as a launcher") << 1 << u"tour.desktop"_s << false;
        QTest::newRow("the video as a script") << 1 << u"tour.sh"_s << false;
        QTest::newRow("the video as a program") << 1 << u"tour.mp4.exe"_s << false;
        QTest::newRow("the video with no extension") << 1 << u"tour"_s << false;
        QTest::newRow("a document") << 2 << u"prices.pdf"_s << false;
        QTest::newRow("a document named as a video") << 2 << u"prices.mp4"_s << false;
    }

    void onlyAVideoIsOpenedAfterSaving()
    {
        QFETCH(int, row);
        QFETCH(QString, savedAs);
        QFETCH(bool, opens);
        savePath = files.filePath(savedAs);
        server->on(GET, u"/uploads/media/tour.mp4"_s, test::ScriptedReply::raw("MP4", 200, "video/mp4"));
        server->on(GET, u"/uploads/media/prices.pdf"_s, test::ScriptedReply::raw("PDF", 200, "application/pdf"));
        openScreen(std::nullopt);
        const MediaFile file = MediaFile::fromJson(libraryRows().at(row));
        // Called directly with the opening asked for in every row, so that the document rows show
        // it being refused for a document too. Each row expects the file to be saved, whether or
        // not it is opened.
        const auto done = test::await(media_ui::downloadMedia(screen, file, true));
        QVERIFY(done.ok());
        QVERIFY(QFile::exists(savePath));
        QCOMPARE(opened, opens ? QStringList{savePath} : QStringList());
    }

    void aFailedDownloadSaysWhy()
    {
        server->onJson(GET, u"/uploads/media/prices.pdf"_s, test::failure("Gone"), 404);
        openScreen(std::nullopt);
        tileButton(11, u"mediaDownload"_s)->click();
        QTRY_VERIFY(snack().contains(u"404"_s));
        // The fetch failed before the save dialog was reached, so no name was proposed and no
        // empty file is left behind.
        QVERIFY(proposedName.isEmpty());
    }

    void deletingFromATile()
    {
        server->onJson(DELETE, fileAt(11), test::envelope(nullptr));
        openScreen(std::nullopt);
        tileButton(11, u"mediaDelete"_s)->click();
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->message, u"prices.pdf"_s);
        QCOMPARE(dialog()->title, i18n::tr("common.delete") + u'?');
        QVERIFY(answerDialogAndWait(true));
        // One deletion reloads both the list and the counters, each once; openScreen() had cleared
        // the loads from the opening.
        QTRY_COMPARE(asked(GET, kLibrary), 1);
        QTRY_COMPARE(asked(GET, kStats), 1);
        QCOMPARE(asked(DELETE, fileAt(11)), 1);
    }

    // ---- The detail dialog -------------------------------------------------------

    void theDetailReadsTheFileAgain_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("alt");
        QTest::newRow("the server's record") << 200 << u"Newer alt"_s;
        QTest::newRow("the list's on a failure") << 500 << u"A red shoe"_s;
    }

    void theDetailReadsTheFileAgain()
    {
        QFETCH(int, status);
        QFETCH(QString, alt);
        // The 200 row sends another alt text than the list holds, so the field tells which record
        // was used: "Newer alt" from the server, "A red shoe" from the list when the request
        // fails.
        server->onJson(GET, fileAt(9),
                       status == 200 ? test::envelope(quoted("{'id': 9, 'media_type': 'image', 'alt_text': 'Newer alt',"
                                                             " 'original_name': 'shoe.png', 'file_url': '/uploads/media/shoe.png'}"))
                                     : test::failure("Boom"),
                       status);
        openScreen(std::nullopt);
        openDetail(9);
        QCOMPARE(asked(GET, fileAt(9)), 1);
        QCOMPARE(inRoute<QLineEdit>(u"mediaAltText"_s)->text(), alt);
        // Even with the list's record the dialog stays fully usable: fields, saving, deletion and
        // preview.
        QVERIFY(inRoute<QLineEdit>(u"mediaAltText"_s)->isEnabled());
        QVERIFY(inRoute<QWidget>(u"mediaDetailSave"_s));
        QVERIFY(inRoute<QWidget>(u"mediaDetailDelete"_s));
        QVERIFY(inRoute<QWidget>(u"mediaPreviewImage"_s));
    }

    // The edits as typed, a category that is not loaded kept as it is; the
    // dialog closes once saved and the page and counters load again.
    void savingTheEdits_data()
    {
        QTest::addColumn<Json>("record");
        // The index in the drop-down, where 0 is no category. Leaving it alone and choosing 0 are
        // different things: the first sends the file's category back, the second sends null.
        QTest::addColumn<int>("chosen");   // -1: the drop-down left alone
        QTest::addColumn<QString>("body");
        QTest::newRow("untouched") << libraryRows().at(0) << -1
                                   << uR"({"alt_text":"Red","description":"Spring","category_id":3})"_s;
        QTest::newRow("no category chosen") << libraryRows().at(0) << 0
                                            << uR"({"alt_text":"Red","description":"Spring","category_id":null})"_s;
        QTest::newRow("an unknown category kept")
            << quoted("{'id': 9, 'media_type': 'image', 'file_url': '/uploads/media/shoe.png', 'category_id': 99}") << -1
            << uR"({"alt_text":"Red","description":"","category_id":99})"_s;
    }

    void savingTheEdits()
    {
        QFETCH(Json, record);
        QFETCH(int, chosen);
        QFETCH(QString, body);
        server->onJson(GET, fileAt(9), test::envelope(record));
        server->onJson(PUT, fileAt(9), test::envelope(Json::object()));
        openScreen(std::nullopt);
        openDetail(9);
        auto *category = inRoute<QComboBox>(u"mediaCategory"_s);
        // Category 99 is not among those loaded, so the drop-down can only show entry 0. Saved
        // untouched, the body still has to say 99, or editing the alt text would silently take the
        // file out of its category.
        if (record.contains("category_id") && record["category_id"] == 99)
            QCOMPARE(category->currentIndex(), 0);   // shown as none, kept as it is
        if (chosen >= 0)
            choose(category, chosen);
        // The blanks around it are expected to be trimmed: the body holds "Red".
        inRoute<QLineEdit>(u"mediaAltText"_s)->setText(u"  Red "_s);
        QVERIFY(press(u"mediaDetailSave"_s));
        QTRY_VERIFY(!route());
        // Compared as text, so an extra key, a missing one or a null in place of an empty string
        // fails.
        QCOMPARE(test::dumped(lastBody(PUT, fileAt(9))), body);
        QCOMPARE(snack(), i18n::tr("m2.saved"));
        QTRY_COMPARE(asked(GET, kLibrary), 1);
        QTRY_COMPARE(asked(GET, kStats), 1);
    }

    void aRefusedSaveKeepsTheDialog()
    {
        server->onJson(GET, fileAt(9), test::envelope(libraryRows().at(0)));
        server->onJson(PUT, fileAt(9), test::failure("Alt text too long"), 422);
        openScreen(std::nullopt);
        openDetail(9);
        inRoute<QLineEdit>(u"mediaAltText"_s)->setText(u"Long"_s);
        QVERIFY(press(u"mediaDetailSave"_s));
        QTRY_COMPARE(snack(), u"Alt text too long"_s);
        QVERIFY(route());
        QCOMPARE(inRoute<QLineEdit>(u"mediaAltText"_s)->text(), u"Long"_s);
        // Save is available again after the refusal, so the text can be corrected and sent once
        // more. Nothing was stored, hence no reload.
        QTRY_VERIFY(inRoute<QWidget>(u"mediaDetailSave"_s)->isEnabled());
        QCOMPARE(asked(GET, kLibrary), 0);
    }

    void theDetailWithoutRights()
    {
        // The right to view alone: the dialog opens with its fields shown but disabled, and the
        // buttons to save and delete are not built at all.
        QVERIFY(signIn(u"manager"_s, {u"media.view"_s}));
        server->onJson(GET, fileAt(10), test::envelope(libraryRows().at(1)));
        openScreen(std::nullopt);
        openDetail(10);
        QVERIFY(!inRoute<QLineEdit>(u"mediaAltText"_s)->isEnabled());
        QVERIFY(!inRoute<QPlainTextEdit>(u"mediaDescription"_s)->isEnabled());
        QVERIFY(!inRoute<QComboBox>(u"mediaCategory"_s)->isEnabled());
        QVERIFY(!inRoute<QWidget>(u"mediaDetailSave"_s));
        QVERIFY(!inRoute<QWidget>(u"mediaDetailDelete"_s));
        // A video offers to be opened; its details read as sent.
        auto *open = inRoute<QPushButton>(u"mediaOpenExternal"_s);
        QVERIFY(open);
        QCOMPARE(open->accessibleName(), u"Download & open"_s);
        QCOMPARE(open->text(), u"Download && open"_s);   // shown with its "&", not as a shortcut
        QStringList values;
        for (QLabel *label : route()->findChildren<QLabel *>(u"mediaInfoValue"_s))
            values << label->text();
        // The dash stands for a detail the record does not have.
        QCOMPARE(values, (QStringList{u"tour.mp4"_s, u"video/mp4"_s, u"5.0 MB"_s, u"—"_s}));
        QVERIFY(press(u"mediaDetailClose"_s));
        QTRY_VERIFY(!route());
        test::drainEvents();
        // Closing without a change must not load the page again; the events are drained first so
        // that a late request would be counted.
        QCOMPARE(asked(GET, kLibrary), 0);
    }

    void aDocumentOffersNoOpening()
    {
        server->onJson(GET, fileAt(11), test::envelope(libraryRows().at(2)));
        openScreen(std::nullopt);
        openDetail(11);
        // Only the opening is missing for a document, and with no picture there is no preview
        // either.
        QVERIFY(!inRoute<QWidget>(u"mediaOpenExternal"_s));
        QVERIFY(!inRoute<QWidget>(u"mediaPreviewImage"_s));
    }

    void deletingFromTheDetail()
    {
        server->onJson(GET, fileAt(9), test::envelope(libraryRows().at(0)));
        server->onJson(DELETE, fileAt(9), test::envelope(nullptr));
        openScreen(std::nullopt);
        openDetail(9);
        QVERIFY(press(u"mediaDetailDelete"_s));
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->message, u"shoe.png"_s);
        QVERIFY(answerDialogAndWait(true));
        // Deleting closes the detail as well, since the file it showed is gone, and the list loads
        // once.
        QTRY_VERIFY(!route());
        QTRY_COMPARE(asked(GET, kLibrary), 1);
        QCOMPARE(asked(DELETE, fileAt(9)), 1);
    }

    // The viewer fits the picture, zooms up to six times, and a click closes it.
    void thePictureViewer()
    {
        openScreen(std::nullopt);
        media_viewer::openFullscreenImage(screen, QUrl(server->origin() + u"/uploads/media/shoe.png"_s));
        QTRY_VERIFY(inRoute<ImageViewer>(u"imageViewer"_s));
        auto *viewer = inRoute<ImageViewer>(u"imageViewer"_s);
        // The picture arrives after the viewer is shown, so the zoom is tried only once it is
        // there.
        QTRY_VERIFY(viewer->hasPicture());
        viewer->setZoom(10);
        // Values outside the range are held at its ends: 10 becomes the maximum, and 0.2 becomes
        // 1.0, the fitted size, below which the picture does not shrink.
        QCOMPARE(viewer->zoom(), ImageViewer::kMaxZoom);
        viewer->setZoom(0.2);
        QCOMPARE(viewer->zoom(), 1.0);
        // The click goes to the viewport, the child through which a scrolling view receives its
        // mouse events.
        QTest::mouseClick(viewer->viewport(), Qt::LeftButton);
        QTRY_VERIFY(!route());
    }

    // ---- Uploads -------------------------------------------------------------------

    // Three files, the second refused: done, error, done, "Uploaded: 2/3";
    // Close then reloads page 1 and the counters.
    void anUploadRun()
    {
        // Set before Upload is pressed, because the dialog's list is filled from what the open
        // dialog answers.
        picked = {fileNamed(u"a.png"_s), fileNamed(u"b.pdf"_s), fileNamed(u"c.mp4"_s)};
        // The reply is chosen by the file's name and not by the count of requests, so "b.pdf" is
        // the one refused whatever the order of sending.
        server->respond(POST, kUpload, [](const test::RecordedRequest &request) {
            if (request.part(u"file"_s)->fileName == u"b.pdf"_s)
                return test::ScriptedReply::json(test::failure("Too large"), 500);
            return test::ScriptedReply::json(test::envelope(Json::object()));
        });
        openScreen(std::nullopt);
        QVERIFY(press(u"mediaChip_7"_s));   // the chip chosen becomes the batch's category
        QTRY_VERIFY(idle());
        // Choosing the chip loaded the list; that load is dropped here so the counts below belong
        // to the upload alone.
        forgetRequests();
        QVERIFY(press(u"mediaUpload"_s));
        QTRY_VERIFY(inRoute<QComboBox>(u"uploadCategory"_s));
        QCOMPARE(inRoute<QComboBox>(u"uploadCategory"_s)->currentText(), u"Docs"_s);
        QCOMPARE(route()->findChildren<ElidedLabel *>(u"uploadEntryName"_s).size(), 3);
        QVERIFY(press(u"uploadStart"_s));
        // The summary appears when the run is over, so waiting for it waits for all three files.
        // 2/3 leaves out the refused one, which does not stop the one after it.
        QTRY_VERIFY(inRoute<QLabel>(u"uploadSummary"_s) && inRoute<QLabel>(u"uploadSummary"_s)->isVisible());
        QCOMPARE(inRoute<QLabel>(u"uploadSummary"_s)->text(), i18n::tr("media.uploaded") + u": 2/3"_s);
        QVERIFY(inRoute<QWidget>(u"uploadMarkError"_s));
        QCOMPARE(route()->findChildren<QLabel *>(u"uploadMarkDone"_s).size(), 2);
        // A finished run cannot be started again or extended; closing is what remains.
        QVERIFY(!inRoute<QWidget>(u"uploadStart"_s)->isVisible());
        QVERIFY(!inRoute<QWidget>(u"uploadAddFiles"_s)->isVisible());
        QCOMPARE(requests(POST, kUpload).first().part(u"category_id"_s)->body, QByteArray("7"));
        // The files are stored by now, but the page behind waits until the dialog is closed. Two
        // successes then give one reload, not two.
        QCOMPARE(asked(GET, kLibrary), 0);
        QVERIFY(press(u"uploadClose"_s));
        QTRY_VERIFY(!route());
        QTRY_COMPARE(asked(GET, kLibrary), 1);
        QCOMPARE(lastRequest(GET, kLibrary)->queryValue(u"page"_s), u"1"_s);
        QTRY_COMPARE(asked(GET, kStats), 1);
    }

    void anUploadThatAllFailsReloadsNothing()
    {
        picked = {fileNamed(u"a.png"_s)};
        server->onJson(POST, kUpload, test::failure("Storage full"), 507);
        openScreen(std::nullopt);
        QVERIFY(press(u"mediaUpload"_s));
        QTRY_VERIFY(inRoute<QWidget>(u"uploadStart"_s));
        QVERIFY(press(u"uploadStart"_s));
        QTRY_VERIFY(inRoute<QWidget>(u"uploadMarkError"_s));
        // The error mark can show before the run has wound up, so the test also waits for Close to
        // be enabled.
        QTRY_VERIFY(inRoute<QWidget>(u"uploadClose"_s)->isEnabled());
        QVERIFY(press(u"uploadClose"_s));
        QTRY_VERIFY(!route());
        test::drainEvents();
        QTRY_VERIFY(idle());
        // No file was stored, so closing leaves the list as it is. Pending work is finished first,
        // so a reload would have been seen.
        QCOMPARE(asked(GET, kLibrary), 0);
    }

    // Files picked twice are listed once; removing them all leaves Upload off;
    // with no categories there is no category field.
    void theFilesOfTheDialog()
    {
        serveLibrary(libraryPage(), test::envelope(Json::array()));
        picked = {fileNamed(u"a.png"_s), fileNamed(u"b.png"_s)};
        openScreen(std::nullopt);
        // Without categories the row of chips goes too, even the one for all.
        QVERIFY(!shown(u"mediaChipAll"_s));
        QVERIFY(press(u"mediaUpload"_s));
        QTRY_VERIFY(inRoute<QWidget>(u"uploadAddFiles"_s));
        QVERIFY(!inRoute<QWidget>(u"uploadCategory"_s));
        // The open dialog answers with the same two paths a second time, and the list stays at 2
        // rather than growing to 4.
        QVERIFY(press(u"uploadAddFiles"_s));
        QTRY_VERIFY(idle());
        test::drainEvents();
        QCOMPARE(route()->findChildren<ElidedLabel *>(u"uploadEntryName"_s).size(), 2);
        // Looks the button up again in each round, as every removal takes its row away. Draining
        // the events lets that row go before the next search; the loop ends when no button is
        // found.
        while (auto *remove = inRoute<QToolButton>(u"uploadEntryRemove"_s)) {
            remove->click();
            test::drainEvents();
        }
        QVERIFY(!inRoute<QWidget>(u"uploadStart"_s)->isEnabled());
        QVERIFY(press(u"uploadClose"_s));
        QTRY_VERIFY(!route());
        QCOMPARE(asked(POST, kUpload), 0);
    }

    // ---- AI pictures --------------------------------------------------------------

    void anAiPicture()
    {
        server->onJson(POST, kAiImage, test::failure("No credits left"), 402);
        openScreen(media::kImage);
        QVERIFY(press(u"mediaAiButton"_s));
        QTRY_VERIFY(inRoute<QWidget>(u"aiImageGenerate"_s));
        // There is no style chosen at first, and the prompt alone does not stand in for one, so
        // Generate is off until a tile is clicked.
        QVERIFY(!inRoute<QWidget>(u"aiImageGenerate"_s)->isEnabled());
        QCOMPARE(route()->findChildren<AiTile *>().size(), 8);
        inRoute<AiTile>(u"aiStyle_minimal"_s)->click();
        QVERIFY(inRoute<QWidget>(u"aiImageGenerate"_s)->isEnabled());
        inRoute<QPlainTextEdit>(u"aiImagePrompt"_s)->setPlainText(u"  on white  "_s);
        QVERIFY(press(u"aiImageGenerate"_s));
        QTRY_COMPARE(snack(), u"No credits left"_s);
        // A refusal keeps the dialog with the style and the prompt, both usable again, so the
        // second press below sends the same request without anything being entered anew.
        QVERIFY(route());
        QTRY_VERIFY(inRoute<QWidget>(u"aiImageGenerate"_s)->isEnabled());
        QVERIFY(inRoute<AiTile>(u"aiStyle_minimal"_s)->isChecked());
        QVERIFY(inRoute<QWidget>(u"aiImagePrompt"_s)->isEnabled());
        QCOMPARE(asked(GET, kLibrary), 0);
        // Replaces the refusal from above, so the same button now succeeds.
        server->onJson(POST, kAiImage, test::envelope(quoted("{'id': 30}")));
        QVERIFY(press(u"aiImageGenerate"_s));
        QTRY_VERIFY(!route());
        // The prompt typed as "  on white  " goes out trimmed.
        QCOMPARE(test::dumped(lastBody(POST, kAiImage)), uR"({"style":"minimal","additionalPrompt":"on white"})"_s);
        QTRY_COMPARE(snack(), i18n::tr("m2.generated"));
        QTRY_COMPARE(asked(GET, kLibrary), 1);
        // The reload asks for page 1, where a new picture appears, as the newest files come first.
        QCOMPARE(lastRequest(GET, kLibrary)->queryValue(u"page"_s), u"1"_s);
    }

    void cancellingTheAiDialog()
    {
        openScreen(media::kImage);
        QVERIFY(press(u"mediaAiButton"_s));
        QTRY_VERIFY(inRoute<QWidget>(u"aiImageCancel"_s));
        QVERIFY(press(u"aiImageCancel"_s));
        QTRY_VERIFY(!route());
        test::drainEvents();
        QCOMPARE(snack(), QString());
        // Cancelling is silent: no message, no request for a picture and no reload.
        QCOMPARE(asked(POST, kAiImage), 0);
        QCOMPARE(asked(GET, kLibrary), 0);
    }

    // ---- Categories ------------------------------------------------------------------

    void categoryColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("700") << 700 << 2;
        QTest::newRow("1300") << 1300 << 4;
        QTest::newRow("250") << 250 << 1;
        QTest::newRow("2000: four at most") << 2000 << 4;
    }

    void categoryColumns()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        // Wider pages get more columns up to the cap: 1300 already has four, and 2000 stays there.
        // A narrow 250 still gets one, never none.
        QCOMPARE(media_categories::gridColumns(width), columns);
    }

    void theCategoryCards()
    {
        // The categories tests hold their page in a local variable, so cleanup() does not know it;
        // each deletes it at its end, before the client stops.
        auto *page = place(new MediaCategoriesScreen(window.get()));
        QTRY_VERIFY(page->area()->isLoaded() && !page->area()->isLoading());
        QWidget *products = shown(u"mediaCategoryCard_3"_s);
        QVERIFY(products);
        QCOMPARE(products->findChild<ElidedLabel *>(u"mediaCategoryName"_s)->text(), u"Products"_s);
        QCOMPARE(products->findChild<QLabel *>(u"mediaCategoryCount"_s)->text(), u"5"_s);
        QWidget *store = shown(u"mediaCategoryCard_4"_s);
        QCOMPARE(store->findChild<QLabel *>(u"mediaCategoryCount"_s)->text(), u"0"_s);
        // This category comes without a colour, so the swatch falls back to the theme's accent.
        // Its missing description leaves no empty label behind.
        QCOMPARE(store->findChild<QWidget *>(u"mediaCategorySwatch"_s)->property("color").value<QColor>(), T::accent);
        QVERIFY(!store->findChild<QWidget *>(u"mediaCategoryDescription"_s));
        delete page;
    }

    // A new category with no colour chosen sends the default one; a blank
    // name is refused at the field and keeps the dialog.
    void addingACategory()
    {
        server->onJson(POST, kCategories, test::envelope(quoted("{'id': 8}")));
        auto *page = place(new MediaCategoriesScreen(window.get()));
        QTRY_VERIFY(page->area()->isLoaded());
        // Drops the load from opening the page, so the single GET expected at the end is the
        // reload after saving.
        forgetRequests();
        QVERIFY(press(u"mediaCategoryAdd"_s));
        QTRY_VERIFY(inRoute<QLineEdit>(u"categoryName"_s));
        auto *name = inRoute<QLineEdit>(u"categoryName"_s);
        // The name field takes the focus by itself, so typing can start at once.
        QTRY_VERIFY(name->hasFocus());
        name->setText(u"   "_s);
        inRoute<QLineEdit>(u"categoryDescription"_s)->setText(u" Summer "_s);
        QVERIFY(press(u"categorySave"_s));
        QTRY_COMPARE(faultShown(name), i18n::tr("common.required"));
        QVERIFY(route());
        QCOMPARE(inRoute<QLineEdit>(u"categoryDescription"_s)->text(), u" Summer "_s);
        // The blank name is caught before anything is sent, and the description typed beside it
        // keeps even its blanks.
        QCOMPARE(asked(POST, kCategories), 0);
        name->setText(u" Shoes "_s);
        QVERIFY(press(u"categorySave"_s));
        QTRY_VERIFY(!route());
        // Blanks are trimmed only in what is sent: " Shoes " goes out as "Shoes" and " Summer " as
        // "Summer".
        QCOMPARE(test::dumped(lastBody(POST, kCategories)), uR"({"name":"Shoes","description":"Summer","color":"#6366f1"})"_s);
        QTRY_COMPARE(asked(GET, kCategories), 1);
        delete page;
    }

    // The name shown is category_name and goes back as name; a category
    // without a colour is sent with the default one.
    void editingACategory_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("body");
        // Nothing is edited before saving, so the body shows what the form was filled with. The
        // colour goes back in the letters it came in, and a missing description goes back as an
        // empty string.
        QTest::newRow("both names") << 3 << uR"({"name":"Products","description":"Goods","color":"#F59E0B"})"_s;
        QTest::newRow("no colour") << 4 << uR"({"name":"Store","description":"","color":"#6366f1"})"_s;
    }

    void editingACategory()
    {
        QFETCH(int, id);
        QFETCH(QString, body);
        server->onJson(PUT, categoryAt(id), test::envelope(Json::object()));
        auto *page = place(new MediaCategoriesScreen(window.get()));
        QTRY_VERIFY(page->area()->isLoaded());
        QWidget *card = shown(u"mediaCategoryCard_"_s + QString::number(id));
        card->findChild<QToolButton *>(u"mediaCategoryEdit"_s)->click();
        QTRY_VERIFY(inRoute<QLineEdit>(u"categoryName"_s));
        QVERIFY(press(u"categorySave"_s));
        QTRY_VERIFY(!route());
        QCOMPARE(test::dumped(lastBody(PUT, categoryAt(id))), body);
        delete page;
    }

    void deletingACategory()
    {
        // The server refuses with 409: its words are shown, the card stays, and with nothing
        // changed the list is not loaded again.
        server->onJson(DELETE, categoryAt(7), test::failure("The category holds files"), 409);
        auto *page = place(new MediaCategoriesScreen(window.get()));
        QTRY_VERIFY(page->area()->isLoaded());
        forgetRequests();
        shown(u"mediaCategoryCard_7"_s)->findChild<QToolButton *>(u"mediaCategoryDelete"_s)->click();
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->message, u"Docs"_s);
        QVERIFY(answerDialogAndWait(true));
        QTRY_COMPARE(snack(), u"The category holds files"_s);
        QVERIFY(shown(u"mediaCategoryCard_7"_s));
        QCOMPARE(asked(GET, kCategories), 0);
        delete page;
    }

    void categoryRights_data()
    {
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<bool>("add");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("remove");
        QTest::newRow("view only") << QStringList{u"media_categories.view"_s} << false << false << false;
        // Each row grants only the rights it names, so a button that follows another button's
        // right would show up in the wrong row.
        QTest::newRow("create") << QStringList{u"media_categories.create"_s} << true << false << false;
        QTest::newRow("edit and delete") << QStringList{u"media_categories.edit"_s, u"media_categories.delete"_s} << false
                                         << true << true;
    }

    void categoryRights()
    {
        QFETCH(QStringList, permissions);
        QFETCH(bool, add);
        QFETCH(bool, edit);
        QFETCH(bool, remove);
        // Replaces the author signed in by init(), whose rights would otherwise decide which
        // buttons are built.
        QVERIFY(signIn(u"manager"_s, permissions));
        auto *page = place(new MediaCategoriesScreen(window.get()));
        QTRY_VERIFY(page->area()->isLoaded());
        QCOMPARE(shown(u"mediaCategoryAdd"_s) != nullptr, add);
        QWidget *card = shown(u"mediaCategoryCard_3"_s);
        QCOMPARE(card->findChild<QWidget *>(u"mediaCategoryEdit"_s) != nullptr, edit);
        QCOMPARE(card->findChild<QWidget *>(u"mediaCategoryDelete"_s) != nullptr, remove);
        delete page;
        // The empty page offers the first category only with the right to add.
        serveLibrary(libraryPage(), test::envelope(Json::array()));
        // The first page was deleted before this one is placed, so the lookups by name can find
        // only the widgets of the empty page.
        page = place(new MediaCategoriesScreen(window.get()));
        QTRY_VERIFY(page->area()->isLoaded());
        QVERIFY(shown(u"mediaCategoriesNone"_s));
        QCOMPARE(shown(u"mediaCategoryAddFirst"_s) != nullptr, add);
        delete page;
    }
};

KELO_TEST_MAIN(TestMediaScreens)
#include "test_media_screens.moc"
