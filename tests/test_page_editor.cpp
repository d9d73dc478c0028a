// The page editor and its media picker as a person uses them, against the
// fake server: a stored page shown in its fields, tiles and preview (the web
// view's fallback here: the offscreen platform has no engine), the slug that
// follows the title until edited, the checks and the body of a save and what
// the editor closes with, a failed load that offers Retry and saves nothing,
// the restore, opening in the browser, the global style's save, the tabs, the
// assistant from a new page to its result, and the picker's tree, tiles,
// instructions and choose button.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "local_zone.h"
#include "page_editor_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"
#include "web_preview_fixture.h"

#include "areas/media/media_picker_area.h"
#include "areas/website/page_editor_area.h"
#include "areas/website/website_pages_area.h"
#include "i18n/i18n.h"
#include "screens/website/media_library_modal.h"
#include "screens/website/page_editor_parts.h"
#include "screens/website/page_editor_screen.h"
#include "screens/website/website_pages_screen.h"
#include "ui/busy_button.h"
#include "ui/elided_label.h"
#include "ui/expansion_tile.h"
#include "ui/hover_feedback.h"
#include "ui/modal_route.h"
#include "ui/responsive.h"
#include "ui/snack_bar.h"
#include "ui/switch_toggle.h"
#include "widgets/app_dialog.h"
#include "widgets/lazy_grid.h"
#include "widgets/web_preview.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::page_editor;
using test::quoted;

namespace {

// The default pace of openScreen. A case that needs the polling to run out copies these values and
// lowers maxPolls, as howAJobEndsOnScreen does with 2.
const PageEditorArea::Timings kQuickPolls{std::chrono::milliseconds(1), std::chrono::milliseconds(600000), 300};

// One answer of the job route, told apart by its status. The seconds are what the status line
// shows while a job runs: 7 gives " (7s)" after the working text. Callers add the data or the
// error on top.
Json jobReply(const char *status, int elapsed = 0)
{
    // Only the outer fields are set here, so a "done" reply without data has to be completed by
    // the caller, as aiResult does.
    Json reply = quoted("{'success': true}");
    reply["status"] = status;
    reply["elapsed_seconds"] = elapsed;
    return reply;
}

// A finished job with its page. Several cases compare the editor's code with these exact strings,
// so a change here has to be made there too. It carries no script on purpose of the check in
// theAssistantWritesANewPage that the script field stays empty.
Json aiResult()
{
    Json reply = jobReply("done");
    reply["data"] = quoted("{'html': '<h1>Fresh</h1><p>Made for you</p>', 'css': 'h1{}',"
                           " 'global_style': {'fonts_import': '', 'variables': ':root{}', 'css_code': 'main{}'}}");
    return reply;
}

} // namespace

// Each case runs against replies scripted anew by init. A case first overrides the replies it
// cares about, then opens the editor with openScreen or openEditor, acts on widgets found by
// object name and checks the requests that followed. The opening helpers forget the requests of
// the load, so asked() counts only what the case itself caused.
class TestPageEditor : public QObject, test::ScreenFixture
{
    Q_OBJECT
    std::optional<test::OfflinePreviews> previews_;
    // The route of an editor opened by openScreen. Its result is not looked at; the task is held
    // until cleanup drops it after the window.
    std::optional<QCoro::Task<std::optional<QVariant>>> route_;
    // The pending answer of page_editor::open. It is set only by openEditor and used up by
    // closedWith.
    std::optional<QCoro::Task<bool>> editorOpen_;
    // Queues of replies by "METHOD path". The handlers look their queue up at each request, so a
    // case can replace it in the middle and the next request gets the new answer.
    QHash<QString, QList<test::ScriptedReply>> replies_;

    // The reply of a route (the last one repeats), which a case may change before the request comes.
    void reply(const QString &method, const QString &path, QList<test::ScriptedReply> replies)
    {
        // The key is captured by value in the handler, which outlives this call. A reference into
        // the hash would not do, since inserting other routes can move its entries.
        const QString route = method + u' ' + path;
        // A handler is registered once per key. A later call for the same route only swaps the
        // queue the handler reads.
        if (!replies_.contains(route)) {
            server->respond(method, path, [this, route](const test::RecordedRequest &) {
                // With a failure and a page queued, the first request gets the failure, and the
                // second and all later ones get the page. The queue must not be empty, since
                // first() needs an entry.
                QList<test::ScriptedReply> &queue = replies_[route];
                return queue.size() > 1 ? queue.takeFirst() : queue.first();
            });
        }
        // Replaces the whole queue, including replies not yet given, so the next request starts at
        // the first of the new ones.
        replies_.insert(route, std::move(replies));
    }
    // The plain case of one JSON answer, which then serves every request of the route, since the
    // last reply stays in the queue.
    void reply(const QString &method, const QString &path, const Json &body, int status = 200)
    {
        reply(method, path, QList<test::ScriptedReply>{test::ScriptedReply::json(body, status)});
    }

    // A site where everything succeeds. A new page is given the id 5, so once made it is served by
    // the same page, restore and generate routes as the stored one.
    void scriptSite()
    {
        // The map decides whether a handler gets registered. A key left over from the case before
        // would count as registered, and the route would have no handler on this case's server.
        replies_.clear();
        reply(GET, kStyle, styleReply());
        reply(GET, kProductCategories, productCategoriesReply());
        reply(GET, kDomain, domainReply());
        reply(GET, kPage5, page5Reply());
        reply(GET, kHistory5, historyReply());
        reply(PUT, kPage5, test::envelope(Json::object()));
        reply(PUT, kStyle, test::envelope(Json::object()));
        reply(POST, kPages, quoted("{'success': true, 'id': 5}"));
        reply(POST, kRestore5, test::envelope(Json::object()));
        reply(POST, kGenerate5, quoted("{'success': true, 'job_id': 'job-1'}"));
        // The job is done at its first poll unless a case queues running states before it.
        reply(GET, kJob5, aiResult());
        reply(GET, kMediaCategories, mediaCategoriesReply());
        reply(GET, kMediaFiles, imageFilesReply());
        reply(GET, kPages, test::envelope(Json::array()));
    }

    // Null while no editor is shown, which is how the cases check that it has closed.
    PageEditorScreen *editor() const { return shown<PageEditorScreen>(); }

    // The editor in a route of its own, quick to poll, once its load ended.
    PageEditorScreen *openScreen(std::optional<qint64> id, PageEditorArea::Timings timings = kQuickPolls)
    {
        // The id and the timings are copied into the builder, since it may run after the arguments
        // of this call are gone.
        const responsive::ContentBuilder build = [id, timings](QWidget *parent) -> QWidget * {
            return new PageEditorScreen(id, parent, timings);
        };
        route_.emplace(presentRoute(responsive::makePageRoute(window.get(), build)));
        return settled();
    }

    // The editor as the pages list opens it.
    PageEditorScreen *openEditor(std::optional<qint64> id)
    {
        // Goes through the public entry, so the editor runs with its own timings instead of
        // kQuickPolls, and closedWith can tell what it closed with.
        editorOpen_.emplace(page_editor::open(window.get(), id));
        return settled();
    }

    // Waits until the editor is up and its load has ended, well or badly, then drops the recorded
    // requests. The page's history is not part of this wait: cases that need the restore button
    // wait for it themselves.
    PageEditorScreen *settled()
    {
        PageEditorScreen *screen = nullptr;
        // The QTRY macros leave the enclosing function with a bare return, which a function giving
        // a pointer can't do, hence the void lambda. After a timeout the case is marked failed but
        // goes on, and the pointer may be null.
        [&] {
            QTRY_VERIFY((screen = editor()) != nullptr);
            QTRY_VERIFY(!screen->area()->isLoading());
        }();
        test::drainEvents();
        forgetRequests();
        return screen;
    }

    // What page_editor::open gave once the editor closed.
    std::optional<bool> closedWith()
    {
        // Nothing to wait for when the editor came from openScreen or when the answer was already
        // taken. Otherwise this waits for the editor to close, so the closing press has to come
        // first.
        if (!editorOpen_)
            return std::nullopt;
        // The task is moved out and awaited once. The reset after it makes a second call give
        // nullopt instead of awaiting a spent task.
        const test::Outcome<bool> outcome = test::await(std::move(*editorOpen_));
        editorOpen_.reset();
        return outcome.value;
    }

    // Finds a part among what is on show, so a null result is itself a check, as in the many
    // negated uses. Widgets that may be hidden, such as those in a folded tile, are looked up with
    // window->findChild instead.
    template <typename W = QWidget>
    W *part(const QString &name) const
    {
        return shown<W>(name);
    }

    // The text the preview shows without a web engine. The marker for a missing field makes a
    // failed comparison say what went wrong instead of comparing against an empty string.
    QString fallbackText() const
    {
        auto *text = window->findChild<QTextEdit *>(u"webPreviewText"_s);
        return text ? text->toPlainText() : u"(no fallback)"_s;
    }

    // Sends real key presses, so the field reacts as it does to a person. The text goes in after
    // what is there: " edited" turns "About us" into "About us edited". A missing field ends only
    // this helper, though the case is marked failed.
    void type(const QString &name, const QString &text)
    {
        auto *field = part<QLineEdit>(name);
        QVERIFY(field);
        field->setFocus();
        QTest::keyClicks(field, text);
    }

    // The picker's grid once it shows.
    LazyGrid *shownGrid() const
    {
        // The result of the wait is dropped because the pointer tells the same: it is null after a
        // timeout, and storeImages passes that on.
        LazyGrid *grid = nullptr;
        (void)QTest::qWaitFor([&] { return (grid = shown<LazyGrid>(u"mediaPickerGrid"_s)) != nullptr; });
        return grid;
    }

    // Presses the middle of a control with the mouse. QVERIFY returns from this helper only, so
    // with a null control the case is marked failed while the caller runs on.
    void clickControl(QWidget *control)
    {
        QVERIFY(control);
        QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(control->width() / 2, control->height() / 2));
    }

    // The media picker is shown with its categories in.
    [[nodiscard]] bool pickerReady() const
    {
        // The rows of the tree depend on the categories, so a case waits for this before it clicks
        // one. It gives false on a timeout instead of failing by itself, which is why the callers
        // wrap it in QVERIFY.
        return QTest::qWaitFor([this] {
            auto *picker = shown<MediaLibraryModal>();
            return picker && !picker->area()->isLoadingCategories();
        });
    }

    // The picker's grid of the images of category 12 (Store), once its three files are built; none otherwise.
    LazyGrid *storeImages()
    {
        // The kind comes first, since its category rows show only once it is open.
        clickControl(part(u"pickerType_image"_s));
        clickControl(part(u"pickerCategory_image_12"_s));
        LazyGrid *grid = shownGrid();
        // The tiles are built after the grid appears, and the cases take them by index from
        // built(). Waiting for all three keeps an index from meeting a missing tile.
        return grid && QTest::qWaitFor([grid] { return grid->built().size() == 3; }) ? grid : nullptr;
    }

private Q_SLOTS:
    void initTestCase() { useEnglishLight(this); }

    void init()
    {
        startClient();
        scriptSite();
        previews_.emplace();
        QVERIFY(signIn(u"author"_s, {}, quoted("{'company': {'company_name': 'Shop', 'company_slug': 'shop-am'}}")));
        // The window has to be active, since the cases type into focused fields and one checks the
        // focus itself. At 1280 the editor lays its columns side by side.
        QVERIFY(showWindow(QSize(1280, 860), test::Shown::active));
    }

    // Runs after failed cases too, so each step has to cope with a case that stopped early. The
    // window goes before the tasks that wait on its routes, and the events it leaves behind are
    // handled while the tasks and the client still exist.
    void cleanup()
    {
        previews_.reset();
        // The opener is shared by the whole process. Without this, the one set by
        // aPageMadeForTheAssistantReloadsTheList would reach the cases after it.
        website_pages::setEditorOpener({});
        window.reset();
        test::drainEvents();
        route_.reset();
        editorOpen_.reset();
        endClient();
    }

    // ---- A stored page ----------------------------------------------------------------

    void aStoredPageInTheEditor()
    {
        // The time of a saved version is shown in the local zone, so the expected date in the
        // tooltip holds only with a fixed zone.
        const test::LocalZone yerevan("Asia/Yerevan");
        PageEditorScreen *screen = openScreen(5);
        // The version arrives apart from the page, so the button may still be missing when
        // openScreen returns.
        QTRY_VERIFY(part<QToolButton>(u"pageEditorRestore"_s));
        QCOMPARE(part<QLineEdit>(u"pageTitle"_s)->text(), u"About us"_s);
        QCOMPARE(part<QLineEdit>(u"pageSlug"_s)->text(), u"about-us"_s);
        QCOMPARE(part<ElidedLabel>(u"pageEditorTitle"_s)->text(), u"About us"_s);
        QCOMPARE(part<QLabel>(u"pageEditorSlug"_s)->text(), u"/about-us"_s);
        QVERIFY(part(u"pageEditorDraft"_s) && !part(u"pageEditorPublished"_s));
        QCOMPARE(part<QToolButton>(u"pageEditorRestore"_s)->toolTip(), u"Restore · 2025.03.02 Ann Bee"_s);
        QVERIFY(part<QPushButton>(u"pageOpenInTab"_s));
        // What a save would send, gathered from the fields. It shows that settings inside the
        // folded products tile were loaded too.
        const PageInput input = screen->input();
        QCOMPARE(input.metaDescription, u"Who we are"_s);
        QCOMPARE(input.cssCode, u"h1{color:red}"_s);
        QCOMPARE(input.products.layout, u"list"_s);
        QCOMPARE(input.products.categoryId, std::optional<qint64>(3));
        QCOMPARE(input.products.count, u"6"_s);
        QVERIFY(input.products.featuredOnly && !input.products.showPrice);
        QCOMPARE(screen->globalStyle().variables, u":root{--brand:#2563EB}"_s);
        // Looked up without regard to visibility, since the products tile has not been opened
        // here.
        auto *category = window->findChild<QComboBox *>(u"productsCategory"_s);
        QCOMPARE(category->currentText(), u"Drinks"_s);
        QCOMPARE(category->itemText(2), u"Sweets"_s);
        // Without a web engine: the page's own text, the note and the way to the browser.
        QCOMPARE(screen->tab(), int(page_editor::preview));
        // The fallback shows the page as plain text, with tags gone and entities decoded, and the
        // preview may fill it a little later than the load.
        QTRY_COMPARE(fallbackText(), u"About\nA & B"_s);
        QCOMPARE(window->findChild<QLabel *>(u"webPreviewNote"_s)->text(), i18n::tr("wp.webviewFallback"));
        // The parameters are what a real engine would be given, so the script, the base address
        // and the products config can be checked without one.
        const WebPreviewParams &params = window->findChild<WebPreview *>(u"pagePreview"_s)->params();
        QVERIFY(params.javaScript);
        QCOMPARE(params.baseUrl, server->origin());
        QVERIFY(params.html.contains(server->origin() + u"/widgets/products.js"_s));
        QVERIFY(params.html.contains(u"\"companySlug\":\"shop-am\""_s));
        QVERIFY(params.html.contains(u"(document.getElementById(\"products-grid\")||"_s));
        QVERIFY(part<QLineEdit>(u"pageTitle"_s)->hasFocus());
    }

    // The name of who saved the version comes from the server: the restore
    // button's tooltip shows it as written.
    void aSaverNamedWithMarkupStaysText()
    {
        // The first name is replaced by markup with an image in it, which would vanish or be
        // loaded if the tooltip took it as rich text.
        Json history = historyReply();
        history["data"]["saved_by_first_name"] = "<b>Ann</b> <img src=\"/dev/zero\">";
        reply(GET, kHistory5, history);
        openScreen(5);
        QToolButton *restore = nullptr;
        QTRY_VERIFY((restore = part<QToolButton>(u"pageEditorRestore"_s)));
        const QString tip = restore->toolTip();
        // Qt decides by mightBeRichText whether a tooltip is rendered as HTML, and this repeats
        // that choice to get the text a person sees. An unescaped name would be rendered as a bold
        // "Ann" without its tags, and the comparison would fail.
        QTextDocument shown;
        shown.setHtml(tip);
        const QString text = Qt::mightBeRichText(tip) ? shown.toPlainText() : tip;
        QVERIFY2(text.endsWith(u" <b>Ann</b> <img src=\"/dev/zero\"> Bee"_s), qPrintable(text));
    }

    // A missing history costs only the restore button; the rest of the editor works on.
    void aFailedVersionOffersNoRestore()
    {
        reply(GET, kHistory5, test::failure("No history"), 404);
        openScreen(5);
        // Absence proves something only after the failed reply has come back. Checked earlier, the
        // button would be missing simply because the answer was still under way.
        QVERIFY(taken->waitForIdle());
        QVERIFY(!part(u"pageEditorRestore"_s));
        QVERIFY(part(u"pageEditorSave"_s));
    }

    // The page route fails once and then answers, so Retry is the second request. While the load
    // has failed there are no fields and no save button, so empty fields can't overwrite the
    // stored page.
    void aFailedLoadOffersRetryAndSavesNothing()
    {
        reply(GET, kPage5, {test::ScriptedReply::json(test::failure("Page gone"), 500),
                            test::ScriptedReply::json(page5Reply())});
        openEditor(5);
        QCOMPARE(shownLabelText(u"pageEditorErrorText"_s), u"Page gone"_s);
        QVERIFY(!part(u"pageEditorSave"_s) && !part(u"pageTitle"_s));
        QVERIFY(press(u"pageEditorRetry"_s));
        QTRY_VERIFY(part(u"pageEditorSave"_s));
        QCOMPARE(part<QLineEdit>(u"pageTitle"_s)->text(), u"About us"_s);
        QVERIFY(press(u"pageEditorClose"_s));
        QCOMPARE(closedWith(), std::optional(false));
        QCOMPARE(asked(PUT, kPage5), 0);
    }

    // Fills the "confirm" column with the answers to the dialog.
    void theRestore_data() { test::confirmAnswerRows(); }

    void theRestore()
    {
        QFETCH(bool, confirm);
        const test::LocalZone yerevan("Asia/Yerevan");
        PageEditorScreen *screen = openScreen(5);
        QTRY_VERIFY(part(u"pageEditorRestore"_s));
        // The page route changes only after the editor has loaded, so the first load shows "About
        // us" and the one that follows the restore brings the older version.
        Json older = page5();
        older["title"] = "About (March)";
        older["html_code"] = "<p>Old</p>";
        older.erase("product_settings");
        reply(GET, kPage5, test::envelope(older));
        QVERIFY(press(u"pageEditorRestore"_s));
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->title, i18n::tr("wp.restoreQ"));
        QCOMPARE(dialog()->message, u"2025.03.02 Ann Bee"_s);
        QVERIFY(answerDialogAndWait(confirm));
        if (!confirm) {
            // Waiting until nothing is under way makes the count of zero mean that the request was
            // never sent, not that it was late.
            QVERIFY(idle());
            QCOMPARE(asked(POST, kRestore5), 0);
            return;
        }
        QTRY_COMPARE(snack(), i18n::tr("wp.restored"));
        // The route alone names what is restored; nothing is sent along.
        QVERIFY(lastRequest(POST, kRestore5)->body.isEmpty());
        QCOMPARE(part<QLineEdit>(u"pageTitle"_s)->text(), u"About (March)"_s);
        QCOMPARE(fallbackText(), u"Old"_s);
        // Without settings in the version, the display stays as shown.
        QCOMPARE(screen->input().products.layout, u"list"_s);
    }

    // ---- A new page -------------------------------------------------------------------

    void theSlugFollowsTheTitleUntilEdited()
    {
        // A page without an id has no address yet, so the button for the browser is missing.
        openScreen(std::nullopt);
        QCOMPARE(part<ElidedLabel>(u"pageEditorTitle"_s)->text(), i18n::tr("wp.newPage"));
        QVERIFY(!part(u"pageOpenInTab"_s));
        type(u"pageTitle"_s, u"Hello World"_s);
        QCOMPARE(part<QLineEdit>(u"pageSlug"_s)->text(), u"hello-world"_s);
        QCOMPARE(part<QLabel>(u"pageEditorSlug"_s)->text(), u"/hello-world"_s);
        // The first key typed into the slug ends its link to the title. Were the link still there,
        // typing " Again" would turn the slug into "hello-world-again" instead of leaving
        // "hello-world-2".
        type(u"pageSlug"_s, u"-2"_s);
        type(u"pageTitle"_s, u" Again"_s);
        QCOMPARE(part<QLineEdit>(u"pageSlug"_s)->text(), u"hello-world-2"_s);
        QCOMPARE(part<ElidedLabel>(u"pageEditorTitle"_s)->text(), u"Hello World Again"_s);
    }

    // Each row breaks one rule. Blanks alone count as a missing slug, while a blank between words
    // makes it an invalid one, so the two get different warnings.
    void theChecksOfASave_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QString>("warning");
        QTest::newRow("no title") << QString() << u"about"_s << i18n::tr("wp.titleRequired");
        QTest::newRow("a slug of blanks") << u"About"_s << u"   "_s << i18n::tr("wp.slugRequired");
        QTest::newRow("a blank in the slug") << u"About"_s << u"about us"_s << i18n::tr("wp.slugInvalid");
    }

    void theChecksOfASave()
    {
        QFETCH(QString, title);
        QFETCH(QString, slug);
        QFETCH(QString, warning);
        openScreen(std::nullopt);
        part<QLineEdit>(u"pageTitle"_s)->setText(title);
        // Set after the title, so whatever the title puts into the slug is replaced by the row's
        // value.
        part<QLineEdit>(u"pageSlug"_s)->setText(slug);
        QVERIFY(press(u"pageEditorSave"_s));
        QTRY_COMPARE(snack(), warning);
        QVERIFY(idle());
        QCOMPARE(asked(POST, kPages), 0);
    }

    // The editor stays behind the success message and closes once that is answered, so the answer
    // has to come before closedWith. The slug "team" is the one made from the title.
    void aSaveClosesWithTrue()
    {
        openEditor(std::nullopt);
        type(u"pageTitle"_s, u"Team"_s);
        QVERIFY(press(u"pageEditorSave"_s));
        QTRY_COMPARE(dialogMessage(), i18n::tr("wp.savedOk"));
        QCOMPARE(dialog()->title, i18n::tr("wp.savedOk"));
        QCOMPARE(lastBody(POST, kPages)["slug"], Json("team"));
        // The field is sent only after the assistant was used; theAssistantWritesANewPage checks
        // the other side.
        QVERIFY(!lastBody(POST, kPages).contains("ai_prompt"));
        QVERIFY(answerDialogAndWait(true));
        QCOMPARE(closedWith(), std::optional(true));
    }

    // After a refusal the server's own message shows and the save button works again, so the
    // person can correct the page and retry. Closing then reports false, since nothing was stored.
    void aRefusedSaveKeepsTheEditor()
    {
        reply(PUT, kPage5, test::failure("Slug taken"), 422);
        openEditor(5);
        QVERIFY(press(u"pageEditorSave"_s));
        QTRY_COMPARE(snack(), u"Slug taken"_s);
        QVERIFY(editor() && part<BusyButton>(u"pageEditorSave"_s)->isEnabled());
        QVERIFY(press(u"pageEditorClose"_s));
        QCOMPARE(closedWith(), std::optional(false));
    }

    // The close button closes an editor with nothing unsaved at once; with a
    // typed edit or the assistant's rewrite not saved it asks first, and
    // declining keeps the editor with the edits.
    void closingAsksWhileEditsAreUnsaved_data()
    {
        QTest::addColumn<QString>("edit");   // none, typed, assistant
        QTest::addColumn<bool>("discard");
        QTest::newRow("nothing changed") << u"none"_s << true;
        QTest::newRow("typed, kept") << u"typed"_s << false;
        QTest::newRow("typed, discarded") << u"typed"_s << true;
        QTest::newRow("the assistant's rewrite, kept") << u"assistant"_s << false;
        QTest::newRow("the assistant's rewrite, discarded") << u"assistant"_s << true;
    }
    void closingAsksWhileEditsAreUnsaved()
    {
        QFETCH(QString, edit);
        QFETCH(bool, discard);
        setDiscardQuestion(&app_dialog::confirmDiscard);
        // The question is shared by the whole process. The guard takes it back even when a failed
        // check leaves the case early.
        const auto unset = qScopeGuard([] { setDiscardQuestion({}); });
        PageEditorScreen *screen = openEditor(5);
        if (edit == u"typed") {
            type(u"pageTitle"_s, u" edited"_s);
        } else if (edit == u"assistant") {
            // The rewrite is in the fields but not on the server after the result dialog is
            // answered, which is the unsaved state this branch needs. Waiting for aiResultUnsaved
            // keeps the close from coming too soon.
            part<QPlainTextEdit>(u"pageAiPrompt"_s)->setPlainText(u"Shorter"_s);
            QVERIFY(press(u"pageAiGenerate"_s));
            QTRY_VERIFY(dialog());
            QVERIFY(answerDialogAndWait(true));
            QTRY_VERIFY(screen->area()->aiResultUnsaved());
        }
        QVERIFY(press(u"pageEditorClose"_s));
        if (edit == u"none") {
            QVERIFY(!dialog());
            QTRY_VERIFY(!editor());
            QCOMPARE(closedWith(), std::optional(false));
            return;
        }
        QTRY_VERIFY(dialog());
        // The dialog's answer is the row's discard value: true closes the editor, false returns to
        // it with the edits still in place.
        QVERIFY(answerDialogAndWait(discard));
        if (!discard) {
            QVERIFY(editor());
            if (edit == u"typed")
                QCOMPARE(part<QLineEdit>(u"pageTitle"_s)->text(), u"About us edited"_s);
            else
                QCOMPARE(screen->input().htmlCode, u"<h1>Fresh</h1><p>Made for you</p>"_s);
            return;
        }
        QTRY_VERIFY(!editor());
        QCOMPARE(closedWith(), std::optional(false));
        QCOMPARE(asked(PUT, kPage5), 0);
    }

    void withoutTheRightToEditNothingIsSaved()
    {
        // Signs in over the author from init, with rights to view and create but not to edit.
        QVERIFY(signIn(u"manager"_s, {u"pages.view"_s, u"pages.create"_s}));
        openScreen(5);
        QVERIFY(!part<BusyButton>(u"pageEditorSave"_s)->isEnabled());
        QVERIFY(!part<BusyButton>(u"pageAiGenerate"_s)->isEnabled());
        // The history route is scripted and would answer, so after the wait a missing restore
        // button is due to the right and not to timing.
        QVERIFY(taken->waitForIdle());
        QVERIFY(!part(u"pageEditorRestore"_s));
    }

    // ---- Tabs and preview ---------------------------------------------------------------

    void theCodeReachesThePreviewOnItsTab()
    {
        PageEditorScreen *screen = openScreen(5);
        // Kept as a pointer from the start, because the preview is out of sight while another tab
        // is open and its parameters are still read then.
        auto *preview = window->findChild<WebPreview *>(u"pagePreview"_s);
        QVERIFY(press(u"pageTab1"_s));
        QCOMPARE(screen->tab(), int(page_editor::html));
        QVERIFY(!part(u"pageLiveNote"_s));
        QCOMPARE(part<QStackedWidget>(u"pageEditorPanes"_s)->currentIndex(), 1);
        auto *html = part<QPlainTextEdit>(u"pageHtml"_s);
        html->setFocus();
        QTest::keyClicks(html, u"<p>New line</p>"_s);
        QVERIFY(!preview->params().html.contains(u"New line"_s));   // the code field tells nothing
        QVERIFY(press(u"pageTab0"_s));
        QVERIFY(part(u"pageLiveNote"_s));
        QVERIFY(preview->params().html.contains(u"<p>New line</p>"_s));
        // The ending holds only if the keys went in after the loaded code, so this also checks
        // where typing starts in the code field.
        QTRY_VERIFY(fallbackText().endsWith(u"New line"_s));
    }

    void theProductsTileSteersThePreview()
    {
        openScreen(5);
        auto *preview = window->findChild<WebPreview *>(u"pagePreview"_s);
        auto *tile = window->findChild<ProductsTile *>();
        // The choices are on show only in an open tile, and part() finds nothing that is hidden.
        tile->tile()->setExpanded(true);
        auto *count = part<QLineEdit>(u"productsCount"_s);
        count->setFocus();
        // Without the selection the keys would be added to the loaded 6 instead of replacing it.
        count->selectAll();
        QTest::keyClicks(count, u"30"_s);
        QVERIFY(preview->params().html.contains(u"\"limit\":6"_s));   // typing the count changes nothing yet
        // Flipping a switch passes all the settings to the preview, so the typed count of 30
        // arrives together with the search.
        clickControl(part<SwitchToggle>(u"productsSearch"_s));
        QVERIFY(preview->params().html.contains(u"\"limit\":30"_s));
        QVERIFY(preview->params().html.contains(u"\"showSearch\":true"_s));
        // Switching the products off hides their choices and takes the whole config out of the
        // page, not just its values.
        clickControl(part<SwitchToggle>(u"productsEnabled"_s));
        QVERIFY(!part(u"productsLayout"_s) && !part(u"productsOn"_s));
        QVERIFY(!preview->params().html.contains(u"MS_PRODUCTS_CONFIG"_s));
    }

    // Both widths run in both languages, since longer labels are what could push the fields past
    // the width of their column.
    void theLayoutByWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("sideBySide");
        QTest::newRow("wide") << 1280 << u"en"_s << true;
        QTest::newRow("narrow") << 820 << u"en"_s << false;
        QTest::newRow("wide, in Armenian") << 1280 << u"hy"_s << true;
        QTest::newRow("narrow, in Armenian") << 820 << u"hy"_s << false;
    }

    void theLayoutByWidth()
    {
        QFETCH(int, width);
        QFETCH(QString, language);
        QFETCH(bool, sideBySide);
        L10n::instance()->setLanguage(language);
        // The language belongs to the whole process, so it is set back even when a check fails;
        // the other cases expect English.
        const auto english = qScopeGuard([] { L10n::instance()->setLanguage(u"en"_s); });
        window->resize(width, 860);
        openScreen(5);
        auto *left = part<QScrollArea>(u"pageEditorLeft"_s);
        QWidget *panes = part(u"pageEditorPanes"_s);
        // The left column has a fixed width of 320 when the two stand side by side. Once the width
        // is as expected, the layout has settled and positions can be compared.
        QTRY_COMPARE(left->width() == 320, sideBySide);
        // Both corners are measured from the editor, since the two widgets have different parents.
        // Side by side, the panes start further right; stacked, they start below the last pixel
        // row of the left part.
        const QPoint panesAt = panes->mapTo(editor(), QPoint());
        const QPoint leftAt = left->mapTo(editor(), QPoint());
        QCOMPARE(panesAt.x() > leftAt.x(), sideBySide);
        QCOMPARE(panesAt.y() > leftAt.y() + left->height() - 1, !sideBySide);
        // The fields fit their column: it opens at its start and never scrolls
        // sideways, nor once the products tile shows its choices.
        const auto fits = [left] {
            return left->horizontalScrollBar()->value() == 0 && left->widget()->width() <= left->viewport()->width();
        };
        QVERIFY2(fits(), qPrintable(QString::number(left->widget()->width()) + u" > "_s + QString::number(left->viewport()->width())));
        window->findChild<ProductsTile *>()->tile()->setExpanded(true);
        // The opened tile changes the sizes only once its layout events are handled, so measuring
        // at once would see the old width.
        test::drainEvents();
        QVERIFY2(fits(), qPrintable(QString::number(left->widget()->width()) + u" > "_s + QString::number(left->viewport()->width())));
    }

    // ---- The browser and the global style -------------------------------------------------

    void openingInTheBrowser_data()
    {
        QTest::addColumn<bool>("mayEdit");
        QTest::addColumn<bool>("published");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("opens");
        QTest::newRow("a draft published first") << true << false << true << true;
        QTest::newRow("publishing declined") << true << false << false << false;
        QTest::newRow("published already") << true << true << false << true;
        QTest::newRow("without the right: as it is") << false << false << false << true;
    }

    void openingInTheBrowser()
    {
        QFETCH(bool, mayEdit);
        QFETCH(bool, published);
        QFETCH(bool, confirm);
        QFETCH(bool, opens);
        if (!mayEdit)
            QVERIFY(signIn(u"manager"_s, {u"pages.view"_s}));
        openScreen(5);
        // Flips the switch without saving. The editor then takes the page as published, asks
        // nothing and sends nothing.
        if (published)
            part<SwitchToggle>(u"pagePublished"_s)->setChecked(true);
        QVERIFY(press(u"pageOpenInTab"_s));
        const bool asks = mayEdit && !published;
        if (asks) {
            QTRY_COMPARE(dialogMessage(), i18n::tr("wp.publishNowQ"));
            QCOMPARE(dialog()->title, i18n::tr("wp.openInTab"));
            QVERIFY(answerDialogAndWait(confirm));
        }
        // Only an opening that should happen can be waited for. The full list is compared below,
        // once all is idle, so a second or unwanted opening is caught as well.
        if (opens)
            QTRY_COMPARE(previews_->opened().size(), 1);
        QVERIFY(idle());
        QVERIFY(!dialog());
        QCOMPARE(previews_->opened(), opens ? QList<QUrl>{QUrl(server->origin() + u"/shop/about-us"_s)} : QList<QUrl>{});
        // Publishing costs one request, sent only when the question came and was accepted. Its
        // body holds the published flag alone, so other edits in the fields are not saved along
        // with it.
        QCOMPARE(asked(PUT, kPage5), asks && confirm ? 1 : 0);
        if (asks && confirm) {
            QCOMPARE(test::dumped(lastBody(PUT, kPage5)), u"{\"is_published\":true}"_s);
            QVERIFY(part(u"pageEditorPublished"_s));
        }
    }

    // Without the site's address there is no link to build, so the person is told to set one up
    // first, and nothing is opened.
    void withoutAnAddressTheBrowserWaits()
    {
        reply(GET, kDomain, test::failure("No site"), 500);
        openScreen(5);
        QVERIFY(press(u"pageOpenInTab"_s));
        QTRY_COMPARE(dialogMessage(), i18n::tr("wp.needDomainFirst"));
        QCOMPARE(dialog()->title, i18n::tr("wp.openInTab"));
        QVERIFY(answerDialogAndWait(true));
        QVERIFY(previews_->opened().isEmpty());
    }

    void theGlobalStyleSavesOnItsOwn()
    {
        // The reply is held back so that the busy state of the button can be seen before the save
        // ends.
        reply(PUT, kStyle, {test::ScriptedReply::json(test::envelope(Json::object())).held()});
        openScreen(5);
        QVERIFY(press(u"pageTab4"_s));
        auto *css = part<QPlainTextEdit>(u"pageGlobalCss"_s);
        css->setFocus();
        QTest::keyClicks(css, u"a{}"_s);
        QVERIFY(press(u"pageSaveGlobal"_s));
        QVERIFY(server->waitForHeld(1));
        auto *save = part<BusyButton>(u"pageSaveGlobal"_s);
        QVERIFY(!save->isEnabled());   // no second call while this one runs
        server->releaseAll();
        QTRY_COMPARE(snack(), i18n::tr("wp.globalSaved"));
        QVERIFY(save->isEnabled());
        // The whole style goes out, not just the edited field: the typed "a{}" follows the loaded
        // "body{margin:0}", and the imports and variables travel unchanged. The page itself is not
        // saved.
        QCOMPARE(test::dumped(lastBody(PUT, kStyle)),
                 test::dumped(quoted("{'fonts_import': '@import url(/fonts/inter.css);', 'variables': ':root{--brand:#2563EB}',"
                                     " 'css_code': 'body{margin:0}a{}'}")));
        QCOMPARE(asked(PUT, kPage5), 0);
    }

    // ---- The assistant -----------------------------------------------------------------

    void aBlankInstructionWithoutMediaSendsNothing()
    {
        openScreen(5);
        // Blanks count as no instruction. With no media chosen either there is nothing to ask, so
        // the job is never started.
        part<QPlainTextEdit>(u"pageAiPrompt"_s)->setPlainText(u"   "_s);
        QVERIFY(press(u"pageAiGenerate"_s));
        QTRY_COMPARE(snack(), i18n::tr("wp.aiEmpty"));
        QVERIFY(idle());
        QCOMPARE(asked(POST, kGenerate5), 0);
    }

    void theAssistantWritesANewPage()
    {
        // Holding the answer to the new page's creation keeps the editor at the step before the
        // job, where the button's state and the filled-in title can be checked.
        reply(POST, kPages, {test::ScriptedReply::json(quoted("{'success': true, 'id': 5}")).held()});
        reply(GET, kJob5, {test::ScriptedReply::json(jobReply("running", 3)), test::ScriptedReply::json(aiResult())});
        PageEditorScreen *screen = openScreen(std::nullopt);
        part<QPlainTextEdit>(u"pageAiPrompt"_s)->setPlainText(u"A page for our bakery"_s);
        QVERIFY(press(u"pageAiGenerate"_s));
        QVERIFY(server->waitForHeld(1));
        // While the page is made the assistant cannot be asked twice.
        QVERIFY(!part<BusyButton>(u"pageAiGenerate"_s)->isEnabled());
        // The empty title and slug are filled before the page is made, since the request that
        // creates it already carries them.
        QCOMPARE(part<QLineEdit>(u"pageTitle"_s)->text(), u"AI Page"_s);
        QCOMPARE(part<QLineEdit>(u"pageSlug"_s)->text(), u"ai-page"_s);
        server->releaseAll();
        QTRY_COMPARE(dialogMessage(), i18n::tr("wp.pageCreatedSuccess"));
        QCOMPARE(dialog()->title, i18n::tr("wp.assistant"));
        // The assistant's route needs a page id, so an empty draft is stored first and written
        // afterwards.
        QCOMPARE(test::dumped(lastBody(POST, kPages)),
                 test::dumped(quoted("{'title': 'AI Page', 'slug': 'ai-page', 'html_code': '', 'css_code': '',"
                                     " 'js_code': '', 'is_published': false}")));
        // The mode follows the page: a new one without code is generated, while the stored one in
        // whileTheJobRunsItsSecondsShow is modified.
        QCOMPARE(lastBody(POST, kGenerate5)["mode"], Json("generate"));
        QCOMPARE(lastBody(POST, kGenerate5)["user_prompt"], Json("A page for our bakery"));
        QCOMPARE(screen->input().htmlCode, u"<h1>Fresh</h1><p>Made for you</p>"_s);
        QVERIFY(screen->input().jsCode.isEmpty());
        QCOMPARE(screen->globalStyle().cssCode, u"main{}"_s);
        QCOMPARE(screen->tab(), int(page_editor::preview));
        // The page now has an id, so the button that a new page lacks has appeared.
        QVERIFY(part(u"pageOpenInTab"_s));
        QVERIFY(answerDialogAndWait(true));
        QVERIFY(part<BusyButton>(u"pageAiGenerate"_s)->isEnabled());
        // The result only fills the fields; storing it takes a save by the person.
        QCOMPARE(asked(PUT, kPage5), 0);
        // Saved afterwards, the page carries what the assistant was told.
        QVERIFY(press(u"pageEditorSave"_s));
        QTRY_VERIFY(dialog());
        QCOMPARE(lastBody(PUT, kPage5)["ai_prompt"], Json("A page for our bakery"));
        QCOMPARE(lastBody(PUT, kPage5)["ai_media_summary"], Json(""));
    }

    void whileTheJobRunsItsSecondsShow()
    {
        // Each poll's answer is held until the case lets it go, so the status can be read before
        // the first answer, after it with its 7 seconds, and after the end, when it disappears.
        reply(GET, kJob5, {test::ScriptedReply::json(jobReply("running", 7)).held(), test::ScriptedReply::json(aiResult()).held()});
        openScreen(5);
        part<QPlainTextEdit>(u"pageAiPrompt"_s)->setPlainText(u"Shorter"_s);
        QVERIFY(press(u"pageAiGenerate"_s));
        QTRY_COMPARE(shownLabelText(u"pageAiStatus"_s), i18n::tr("wp.assistantWorking"));
        QVERIFY(server->waitForHeld(1));
        server->releaseAll();
        QTRY_COMPARE(shownLabelText(u"pageAiStatus"_s), i18n::tr("wp.assistantWorking") + u" (7s)"_s);
        QVERIFY(server->waitForHeld(1));
        server->releaseAll();
        QTRY_VERIFY(dialog());
        QCOMPARE(lastBody(POST, kGenerate5)["mode"], Json("modify"));
        QVERIFY(answerDialogAndWait(true));
        QVERIFY(!part(u"pageAiStatus"_s));
    }

    void howAJobEndsOnScreen_data()
    {
        QTest::addColumn<Json>("state");
        QTest::addColumn<QString>("message");
        Json failed = jobReply("error");
        failed["error"] = "Out of credits";
        QTest::newRow("an error") << failed << u"Out of credits"_s;
        // A single reply repeats, so every poll hears that the job is still running. It is the
        // number of polls that ends the wait here, not the 600 seconds in the reply.
        QTest::newRow("still running at the end") << jobReply("running", 600) << i18n::tr("wp.aiTimeout");
    }

    void howAJobEndsOnScreen()
    {
        QFETCH(Json, state);
        QFETCH(QString, message);
        reply(GET, kJob5, state);
        PageEditorArea::Timings timings = kQuickPolls;
        // Two polls are enough to reach the timeout quickly; the copy leaves the shared timings as
        // they are.
        timings.maxPolls = 2;
        PageEditorScreen *screen = openScreen(5, timings);
        // Remembered so that a failed job can be shown to leave the page's code untouched.
        const QString html = screen->input().htmlCode;
        part<QPlainTextEdit>(u"pageAiPrompt"_s)->setPlainText(u"Redo"_s);
        QVERIFY(press(u"pageAiGenerate"_s));
        QTRY_COMPARE(snack(), message);
        QCOMPARE(screen->input().htmlCode, html);
        QVERIFY(part<BusyButton>(u"pageAiGenerate"_s)->isEnabled());
    }

    // A page made for the assistant is on the server however the editor
    // closes: the pages list reloads.
    void aPageMadeForTheAssistantReloadsTheList()
    {
        reply(GET, kPages, test::envelope(Json::array()));
        // The job's answer is held, so the editor closes while the assistant is still at work and
        // no result can be the reason for the reload.
        reply(GET, kJob5, {test::ScriptedReply::json(jobReply("running")).held()});
        website_pages::setEditorOpener(page_editor::open);
        auto *pages = place(new WebsitePagesScreen(window.get()));
        QTRY_VERIFY(!pages->area()->isLoading());
        // Drops the list's own first load, so the request counted at the end can only be the
        // reload.
        forgetRequests();
        QVERIFY(press(u"websiteNewPageButton"_s));
        settled();
        part<QPlainTextEdit>(u"pageAiPrompt"_s)->setPlainText(u"Landing page"_s);
        QVERIFY(press(u"pageAiGenerate"_s));
        // The generate request goes out only after the page was created, so from here on the
        // server has a page that the list doesn't show yet.
        QTRY_COMPARE(requests(POST, kGenerate5).size(), 1);
        QVERIFY(press(u"pageEditorClose"_s));
        QTRY_VERIFY(!editor());
        QTRY_COMPARE(requests(GET, kPages).size(), 1);
    }

    // ---- The media picker ------------------------------------------------------------------

    void thePickersTreeByCounts()
    {
        // The picker writes into these two through pointers, so they have to live until it has
        // ended. That is why each picker case waits for the flag before returning.
        Json selected = Json::object();
        Json prompts = Json::object();
        const std::shared_ptr<const bool> ended = test::launch(media_library::open(window.get(), &selected, &prompts, {}));
        QVERIFY(pickerReady());
        QCOMPARE(shownLabelText(u"mediaPickerHint"_s), i18n::tr("wp.mlChooseCategory"));
        QVERIFY(!part<QPlainTextEdit>(u"mediaPickerPrompt"_s)->isEnabled());
        // Every kind is opened, so a category still missing afterwards has no row and is not just
        // folded away.
        for (const char *type : {"image", "video", "document", "other"})
            clickControl(part(u"pickerType_"_s + QString::fromLatin1(type)));
        QStringList rows;
        for (QWidget *row : window->findChildren<QWidget *>(QRegularExpression(u"^pickerCategory_"_s))) {
            if (row->isVisible())
                rows.append(row->objectName() + u'=' + row->accessibleName());
        }
        // A category has a row under each kind it holds files of: number 7 appears for images and
        // for documents. The kind "other" has none, and a category without a name shows a dash.
        QCOMPARE(rows, (QStringList{u"pickerCategory_image_12=Store"_s, u"pickerCategory_image_7=Papers"_s,
                                    u"pickerCategory_video_9=—"_s, u"pickerCategory_document_7=Papers"_s}));
        QVERIFY(press(u"mediaPickerClose"_s));
        QTRY_VERIFY(*ended);
    }

    void thePickersTilesAndInstructions()
    {
        // Starts with a document already chosen, to show that choices from other categories
        // survive what is done to the images.
        Json selected = quoted("{'31': {'id': 31, 'file_url': '/uploads/media/prices.pdf'}}");
        Json prompts = Json::object();
        int applied = 0;
        const std::shared_ptr<const bool> ended =
            test::launch(media_library::open(window.get(), &selected, &prompts, [&applied] { ++applied; }));
        QVERIFY(pickerReady());
        QCOMPARE(shownLabelText(u"mediaPickerCount"_s), u"1 "_s + i18n::tr("wp.mlSelected"));
        LazyGrid *grid = storeImages();
        QVERIFY(grid);
        QCOMPARE(test::queryItemsOf(*lastRequest(GET, kMediaFiles)),
                 (QStringList{u"media_type=image"_s, u"category_id=12"_s, u"limit=100"_s}));
        QCOMPARE(shownLabelText(u"mediaPickerFileCount"_s), u"3 "_s + i18n::tr("wp.all").toLower());
        // The file sent with the id "22" is the same key as 22.
        HoverFeedback::of(grid->built().value(1))->click();
        QVERIFY(selected.contains("22"));
        QCOMPARE(website::mediaKey(quoted("{'id': 22}")), u"22"_s);
        // Choosing all adds only what is missing. The keys keep the order in which they were
        // chosen, so 22, clicked before, stays ahead of 21 and 23.
        QVERIFY(press(u"mediaPickerAll"_s));
        QStringList keys;
        for (auto it = selected.begin(); it != selected.end(); ++it)
            keys.append(QString::fromStdString(it.key()));
        QCOMPARE(keys, (QStringList{u"31"_s, u"22"_s, u"21"_s, u"23"_s}));
        QCOMPARE(shownLabelText(u"mediaPickerCount"_s), u"4 "_s + i18n::tr("wp.mlSelected"));

        // One instruction per kind and category: typed for images of 12, there again after 7.
        auto *prompt = part<QPlainTextEdit>(u"mediaPickerPrompt"_s);
        QVERIFY(prompt->isEnabled());
        prompt->setFocus();
        QTest::keyClicks(prompt, u"Use the storefront"_s);
        // The route's files are switched before the category is clicked, since the click sends the
        // request.
        reply(GET, kMediaFiles, documentFilesReply());
        clickControl(part(u"pickerType_document"_s));
        clickControl(part(u"pickerCategory_document_7"_s));
        QTRY_COMPARE(shownLabelText(u"mediaPickerFileCount"_s), u"2 "_s + i18n::tr("wp.all").toLower());
        QVERIFY(prompt->toPlainText().isEmpty());
        // Four files were chosen and two documents are on screen, of which only 31 was among them,
        // so three images remain.
        QVERIFY(press(u"mediaPickerClear"_s));
        QCOMPARE(selected.size(), 3u);   // only the files on screen went
        reply(GET, kMediaFiles, imageFilesReply());
        clickControl(part(u"pickerCategory_image_12"_s));
        QTRY_COMPARE(prompt->toPlainText(), u"Use the storefront"_s);
        QVERIFY(press(u"mediaPickerChoose"_s));
        QTRY_VERIFY(*ended);
        QCOMPARE(applied, 1);
        // Only the category with a typed instruction has an entry; the documents of 7, visited
        // without typing, leave none.
        QCOMPARE(test::dumped(prompts), u"{\"image_12\":\"Use the storefront\"}"_s);
    }

    // Ticks are written to the caller's selection at once, so closing can't take them back. What
    // closing leaves out is the callback, which runs only for the choose button.
    void closingThePickerKeepsItsTicks()
    {
        Json selected = Json::object();
        Json prompts = Json::object();
        int applied = 0;
        const std::shared_ptr<const bool> ended =
            test::launch(media_library::open(window.get(), &selected, &prompts, [&applied] { ++applied; }));
        QVERIFY(pickerReady());
        LazyGrid *grid = storeImages();
        QVERIFY(grid);
        HoverFeedback::of(grid->built().value(0))->click();
        QVERIFY(press(u"mediaPickerClose"_s));
        QTRY_VERIFY(*ended);
        QCOMPARE(applied, 0);
        QCOMPARE(selected.size(), 1u);
        QVERIFY(selected.contains("21"));
    }

    void choosingRightAfterOpeningKeepsAnEmptyInstruction()
    {
        Json selected = Json::object();
        Json prompts = Json::object();
        const std::shared_ptr<const bool> ended = test::launch(media_library::open(window.get(), &selected, &prompts, [] {}));
        // Waits for the picker only and not for its categories, so the choice is made before any
        // category could be picked.
        QTRY_VERIFY(shown<MediaLibraryModal>());
        QVERIFY(press(u"mediaPickerChoose"_s));
        QTRY_VERIFY(*ended);
        // Choosing stores the instruction of the current place even when it is empty. Before any
        // category is picked that place is the images with category 0.
        QCOMPARE(test::dumped(prompts), u"{\"image_0\":\"\"}"_s);
    }

    void theEditorsMediaButtonShowsTheChoice()
    {
        PageEditorScreen *screen = openScreen(5);
        QVERIFY(!part(u"pageEditorMediaCount"_s));
        QVERIFY(press(u"pageEditorMedia"_s));
        QVERIFY(pickerReady());
        // Brings the three files on screen first, since the button for all takes the files that
        // are shown.
        QVERIFY(storeImages());
        QVERIFY(press(u"mediaPickerAll"_s));
        QVERIFY(press(u"mediaPickerChoose"_s));
        QTRY_VERIFY(!shown<MediaLibraryModal>());
        QCOMPARE(shownLabelText(u"pageEditorMediaCount"_s), u"3"_s);
        // The summary is what the assistant is told about the media: a heading, then one line per
        // file with its address and its name in brackets.
        QVERIFY(screen->area()->mediaSummary().startsWith(u"Media files:\n- /uploads/media/front.png (front.png)"_s));
    }
};

KELO_TEST_MAIN(TestPageEditor)
#include "test_page_editor.moc"
