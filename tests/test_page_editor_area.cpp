// The page editor's data without a window: the start-up load (four requests
// together, the page's failure alone counting, the last version after the
// page), saves with their bodies and the id of a new page, the restore,
// publishing, the global style, the assistant's page and job with every way
// it ends; the picker's categories and files, the latest choice winning; and
// the pure readers: slugs, save checks, products settings, the preview
// document with the products script's pieces, and the page's plain text.
#include "await.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "local_zone.h"
#include "page_editor_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "api/api_client.h"
#include "areas/media/media_picker_area.h"
#include "areas/website/page_editor_area.h"
#include "i18n/i18n.h"
#include "models/page_editor.h"
#include "models/readers.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimer>
#include <memory>

using namespace Qt::StringLiterals;
using namespace test::verbs;
using namespace test::page_editor;
using test::quoted;

namespace {

// The plain text of a page as a chain of pattern replacements, step by step
// as the editor's rule reads: the output to keep.
QString stripByPatterns(QString html)
{
    using RE = QRegularExpression;
    // The lazy match ends at the first closing tag, so text between two style blocks survives.
    // There is no word boundary after the name, so a tag that only begins with style opens a block
    // too. An opening tag with no closing one matches nothing here and is left to the general tag
    // pattern.
    static const RE styles(u"<style[\\s\\S]*?</style>"_s, RE::CaseInsensitiveOption);
    static const RE scripts(u"<script[\\s\\S]*?</script>"_s, RE::CaseInsensitiveOption);
    // Matches a bare br tag or one closed with blanks and a slash. A br with attributes falls
    // through to the general tag pattern and leaves no line break.
    static const RE lineBreaks(u"<br\\s*/?>"_s, RE::CaseInsensitiveOption);
    // Only closing tags count, and only headings 1 to 6. A closing h7 is dropped later as an
    // ordinary tag, without a line break.
    static const RE blockEnds(u"</(p|div|h[1-6]|li|tr|section|header|footer)>"_s, RE::CaseInsensitiveOption);
    // Needs at least one character between the brackets, so an empty pair stays as text. The run
    // may hold line breaks and further opening brackets, so a stray opening bracket swallows
    // everything up to the next closing one.
    static const RE tags(u"<[^>]+>"_s);
    static const RE blankLines(u"\n{3,}"_s);
    // Each replacement works on the result of the one before, so the order is part of the rule.
    // Styles and scripts go while their tags still mark them; with the tags dropped first, their
    // contents would stay as text. Line breaks and block ends must likewise be turned into
    // newlines before the last pattern removes all tags. Taking a block out can also join the text
    // around it into a new tag, which the later patterns then see.
    html.replace(styles, QString())
        .replace(scripts, QString())
        .replace(lineBreaks, u"\n"_s)
        .replace(blockEnds, u"\n"_s)
        .replace(tags, QString());
    // Entities are decoded after the tags are gone, so an escaped bracket ends up as text and is
    // not taken for a tag. The ampersand comes before the brackets, so a doubly escaped lt is
    // decoded twice and ends as a bracket. A doubly escaped nbsp is decoded only once, since its
    // own step has already passed.
    html.replace(u"&nbsp;"_s, u" "_s).replace(u"&amp;"_s, u"&"_s).replace(u"&lt;"_s, u"<"_s).replace(u"&gt;"_s, u">"_s);
    // These follow the ampersand step as well, so doubly escaped quotes are decoded fully.
    html.replace(u"&quot;"_s, u"\""_s).replace(u"&#039;"_s, u"'"_s);
    // Runs last, because the block ends and the dropped tags are what create the long runs: three
    // closing divs in a row give three newlines, cut to two here. Lines holding blanks break a run
    // and are kept. The trim then takes the outer newlines and blanks.
    return html.replace(blankLines, u"\n\n"_s).trimmed();
}

// Joins random fragments into a page that need not be well formed. The generator is passed in by
// reference and moves on with each call, so a fixed seed gives a fixed series of pages.
QString randomPage(QRandomGenerator &random)
{
    // Fragments that change meaning by what follows them: an ampersand or its entity before "lt;"
    // gives a single or a double escape, the unclosed script and br pieces need a later bracket,
    // "styles" only begins like a style tag, and h7 lies outside the heading range. Mixed case and
    // a letter beyond ASCII are in the set too.
    static const QStringList pieces = {
        u"<style>"_s, u"</style>"_s, u"<STYLE>"_s, u"</Style>"_s, u"<script"_s, u"</script>"_s, u"<SCRIPT>"_s,
        u"</SCRIPT>"_s, u"<styles"_s, u"<"_s, u">"_s, u"</"_s, u"x"_s, u" "_s, u"\n"_s, u"<br"_s, u"/>"_s,
        u"</p>"_s, u"</DIV>"_s, u"</h2>"_s, u"</h7>"_s, u"</li>"_s, u"</section>"_s, u"&amp;"_s, u"&"_s, u"lt;"_s,
        u"quot;"_s, u"#039;"_s, u"nbsp;"_s, u"<b>"_s, u"Ա"_s};
    QString page;
    // The upper bound is exclusive, so a page has 1 to 17 pieces and is never made of none.
    for (int n = random.bounded(1, 18); n > 0; --n)
        page += pieces.at(random.bounded(int(pieces.size())));
    return page;
}

// A display that differs from the defaults only in being enabled. The expected bodies and the
// preview text below spell those defaults out (grid, 12, newest, price shown), so a changed
// default breaks these cases.
ProductsDisplay shownDisplay()
{
    ProductsDisplay display;
    display.enabled = true;
    return display;
}

// Fields not named here keep the defaults of PageInput. Without the last argument the HTML is
// empty, which makes an assistant's job one of mode "generate" and not "modify".
PageInput pageInput(const char *title, const char *slug, const char *html = "")
{
    PageInput input;
    input.title = QString::fromUtf8(title);
    input.slug = QString::fromUtf8(slug);
    input.htmlCode = QString::fromUtf8(html);
    return input;
}

// A gap of 1 ms lets a job with several states finish within a case. Cases that need another gap
// or number of polls copy this constant and change the copy.
const PageEditorArea::Timings kQuickPolls{std::chrono::milliseconds(1), std::chrono::milliseconds(600000), 300};

// The status and the elapsed seconds stand at the top level of the reply, beside the success flag.
// The editor reports the seconds through aiElapsed() while the job runs.
Json jobState(const char *status, int elapsed = 0)
{
    Json reply = quoted("{'success': true}");
    reply["status"] = status;
    reply["elapsed_seconds"] = elapsed;
    return reply;
}

// Only the finished state carries data. Its type is left open, so a case can put a plain string
// where the editor expects an object.
Json doneJob(const Json &data)
{
    Json reply = jobState("done");
    reply["data"] = data;
    return reply;
}

} // namespace

// The data tables use these types as columns, which Qt passes through its meta-type system. The
// macro specialises a template of the global namespace, so it has to stand outside the anonymous
// namespace above and outside the class.
Q_DECLARE_METATYPE(std::optional<ProductsDisplay>)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(ProductsDisplay)

class TestPageEditorArea : public QObject, test::ScreenFixture
{
    Q_OBJECT

    std::unique_ptr<PageEditorArea> editor_;

    // The replies of the start-up and the last version, but for the routes a case scripts itself.
    void scriptStart(const QStringList &except = {})
    {
        // The last two routes are asked only for page 5; with a new page they stay scripted and
        // unasked.
        const QList<std::pair<QString, Json>> replies{{kStyle, styleReply()},
                                                      {kProductCategories, productCategoriesReply()},
                                                      {kDomain, domainReply()},
                                                      {kPage5, page5Reply()},
                                                      {kHistory5, historyReply()}};
        for (const auto &[path, reply] : replies) {
            // A route named in the exceptions gets no reply here, so the case must script it
            // before the editor starts. This keeps the case's own reply the first one on that
            // route.
            if (!except.contains(path))
                server->onJson(GET, path, reply);
        }
    }

    // Starts an editor and returns once its loading has ended, well or not. The reference points
    // into editor_ and dies with the next openEditor() or reset. The last version is asked for
    // after the page and may still be on its way, so cases that read the label wait for it
    // themselves.
    PageEditorArea &openEditor(std::optional<qint64> id, PageEditorArea::Timings timings = kQuickPolls)
    {
        editor_ = std::make_unique<PageEditorArea>(id, timings);
        editor_->start();
        // QTRY_VERIFY returns without a value when it fails, which does not compile in a function
        // that returns a reference; the lambda gives it a void function to leave. A timeout
        // therefore marks the case as failed but does not stop it, and the lines after this still
        // run.
        [&] { QTRY_VERIFY(!editor_->isLoading()); }();
        return *editor_;
    }

    // The assistant's job on page 5: its start and the states its queries answer, in order.
    void scriptJob(const QList<Json> &states)
    {
        // An empty list scripts only the start of the job, for cases that add the query replies
        // themselves with a status code or held back.
        server->onJson(POST, kGenerate5, quoted("{'success': true, 'job_id': 'job-1'}"));
        for (const Json &state : states)
            server->onJson(GET, kJob5, state);
    }

private Q_SLOTS:
    void initTestCase() { useEnglishLight(this); }

    void init()
    {
        // Qt Test runs this before each case and each row of a data table, so no replies or
        // recorded requests are shared between rows. The client has to exist before the sign-in
        // uses it.
        startClient();
        // If this check fails, Qt Test does not run the case at all.
        QVERIFY(signIn(u"author"_s, {}, quoted("{'company': {'company_name': 'Shop', 'company_slug': 'shop-am'}}")));
    }

    void cleanup()
    {
        // The editor goes while the client still exists, so that it is not left alive after the
        // client has ended. A case that has already dropped its editor does no harm, as resetting
        // an empty pointer does nothing.
        editor_.reset();
        endClient();
    }

    // ---- Start-up -------------------------------------------------------------------

    void theStartUpAsksAllTogetherThenTheVersion()
    {
        // The four routes are left out because the case holds their replies back; only the history
        // is answered at once.
        scriptStart({kStyle, kProductCategories, kDomain, kPage5});
        // The style's reply also stands in for the categories and the address, since this case
        // looks only at the order of requests and at the page.
        for (const QString &path : {kStyle, kProductCategories, kDomain, kPage5})
            server->on(GET, path, test::ScriptedReply::json(path == kPage5 ? page5Reply() : styleReply()).held());
        editor_ = std::make_unique<PageEditorArea>(5);
        // Building the editor must not send anything: only start() does.
        QCOMPARE(server->requests().size(), 0);   // made, nothing asked
        editor_->start();
        // Four replies held at the same time show that no request waits for another. An editor
        // that asked one after the other would stop at the first held reply and this wait would
        // fail.
        QVERIFY(server->waitForHeld(4));   // all out before any reply
        QCOMPARE(asked(GET, kHistory5), 0);
        server->releaseAll();
        // The label exists only once the history has been answered, so all requests are recorded
        // when the list is read.
        QTRY_VERIFY(editor_->versionLabel());
        QStringList paths;
        for (const test::RecordedRequest &request : server->requests())
            paths.append(request.path);
        // The first four arrive in no fixed order and are skipped. Comparing the whole rest with
        // one path also proves that nothing was asked twice.
        QCOMPARE(paths.mid(4), QStringList{kHistory5});
        QVERIFY(editor_->isReady());
        QCOMPARE(editor_->page()->title, u"About us"_s);
    }

    void whatTheStartUpReads()
    {
        scriptStart();
        // The label shows a local day, so the zone has to be in place before the version arrives.
        // Yerevan is four hours ahead of UTC: 21:30 there is 01:30 on the following day.
        const test::LocalZone yerevan("Asia/Yerevan");
        PageEditorArea &editor = openEditor(5);
        // openEditor() waits for the loading only, and the version comes after it.
        QTRY_VERIFY(editor.versionLabel());
        QCOMPARE(editor.style().fontsImport, u"@import url(/fonts/inter.css);"_s);
        QCOMPARE(editor.style().cssCode, u"body{margin:0}"_s);
        QCOMPARE(editor.productCategories().size(), 2);
        QCOMPARE(editor.productCategories().at(0).label, u"Drinks"_s);
        QCOMPARE(editor.productCategories().at(1).id, 4);
        QCOMPARE(editor.productCategories().at(1).label, u"Sweets"_s);
        QCOMPARE(editor.domain()->contextName, u"shop"_s);
        const PageDetail &page = *editor.page();
        QVERIFY(!page.isPublished);
        QVERIFY(page.products);
        QCOMPARE(page.products->layout, u"list"_s);
        QCOMPARE(page.products->categoryId, std::optional<qint64>(3));
        // The count stays text in the editor's data and becomes a number only when the body of a
        // save is built.
        QCOMPARE(page.products->count, u"6"_s);
        QVERIFY(!page.products->showPrice);
        // Saved at 21:30 UTC, the next day in Yerevan.
        QCOMPARE(*editor.versionLabel(), u"2025.03.02 Ann Bee"_s);
    }

    void failuresAtStartUp_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<bool>("ready");
        QTest::newRow("the style: none") << kStyle << true;
        QTest::newRow("the categories: none") << kProductCategories << true;
        QTest::newRow("the address: none") << kDomain << true;
        QTest::newRow("the page: nothing may be saved") << kPage5 << false;
    }

    void failuresAtStartUp()
    {
        QFETCH(QString, failing);
        QFETCH(bool, ready);
        // The failing route is left out of the normal replies, so that its error is the first and
        // only answer.
        scriptStart({failing});
        server->onJson(GET, failing, test::failure("Service down"), 500);
        PageEditorArea &editor = openEditor(5);
        QCOMPARE(editor.isReady(), ready);
        // A failure that the editor tolerates leaves no error at all, not even as a note; only
        // that of the page is kept, in the server's words.
        QCOMPARE(editor.loadError(), ready ? std::nullopt : std::optional<QString>(u"Service down"_s));
        if (failing == kStyle)
            QVERIFY(editor.style().cssCode.isEmpty());
        if (failing == kProductCategories)
            QVERIFY(editor.productCategories().isEmpty());
        // Without the address there is nothing to build a link from, so pageUrl() gives no value
        // instead of a partial link.
        if (failing == kDomain)
            QVERIFY(!editor.domain() && !editor.pageUrl(false, u"about-us"_s));
        if (ready)
            return;
        // A failed page leaves the style and lists unread too, asks for no version, and saves nothing.
        QVERIFY(editor.style().cssCode.isEmpty());
        // Waits for the traffic to end before counting, so that a version asked for too late would
        // still be seen.
        QVERIFY(idle());
        QCOMPARE(asked(GET, kHistory5), 0);
        // The result of a save is an optional text: no value means success, a text is the reason
        // for the failure. Here it is the load error, handed back without a request, so an editor
        // that never read the page cannot overwrite it with blanks.
        const test::Outcome<std::optional<QString>> saved = test::await(editor.save(pageInput("About", "about")));
        QCOMPARE(*saved.value, std::optional<QString>(u"Service down"_s));
        QCOMPARE(asked(PUT, kPage5), 0);
    }

    void aPageThatIsNoObjectFailsTheLoad()
    {
        scriptStart({kPage5});
        // The reply itself succeeds; its data is a list. The load must fail on the shape of the
        // data and not only on a refused request.
        server->onJson(GET, kPage5, test::envelope(Json::array()));
        QVERIFY(!openEditor(5).isReady());
        QCOMPARE(*editor_->loadError(), u"the page is not an object"_s);
    }

    void aRetryAfterAFailureLoadsThePage()
    {
        scriptStart({kPage5});
        // Replies on one route are used in the order they are scripted: the first start gets the
        // 504, the second the page.
        server->on(GET, kPage5, test::ScriptedReply::json(test::failure("Timeout"), 504));
        server->onJson(GET, kPage5, page5Reply());
        PageEditorArea &editor = openEditor(5);
        QVERIFY(editor.loadError());
        // start() may be called again on the same editor. The retry has to clear the earlier
        // error, or the editor would be ready and failed at once.
        editor.start();
        QTRY_VERIFY(editor.isReady());
        QVERIFY(!editor.loadError());
        QCOMPARE(editor.page()->slug, u"about-us"_s);
    }

    void theLastVersion_data()
    {
        // The label tells two cases apart: no value when no version could be read, and an empty
        // text when there is a version with neither date nor name.
        QTest::addColumn<Json>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<std::optional<QString>>("label");
        QTest::newRow("refused: none") << test::failure("No history") << 404 << std::optional<QString>();
        QTest::newRow("no data: none") << test::envelope(Json()) << 200 << std::optional<QString>();
        QTest::newRow("no date: the name") << test::envelope(quoted("{'saved_by_first_name': 'Ann'}")) << 200
                                           << std::optional<QString>(u"Ann"_s);
        QTest::newRow("no name: the day") << test::envelope(quoted("{'saved_at': '2025-06-09T08:00:00Z'}")) << 200
                                          << std::optional<QString>(u"2025.06.09"_s);
        QTest::newRow("neither: an empty label") << test::envelope(Json::object()) << 200 << std::optional<QString>(QString());
    }

    void theLastVersion()
    {
        QFETCH(Json, reply);
        QFETCH(int, status);
        QFETCH(std::optional<QString>, label);
        // A fixed zone keeps the expected day independent of the machine: 08:00 UTC on 9 June is
        // still 8 June ten hours to the west.
        const test::LocalZone utc("UTC");
        scriptStart({kHistory5});
        server->onJson(GET, kHistory5, reply, status);
        PageEditorArea &editor = openEditor(5);
        // Two rows expect no label, so the label cannot show that the reply has come; the wait
        // goes by the request instead.
        QVERIFY(taken->waitFor(GET, kHistory5, 1));
        QCOMPARE(editor.versionLabel(), label);
    }

    void aNewPageAsksForNoPage()
    {
        scriptStart();
        PageEditorArea &editor = openEditor(std::nullopt);
        QVERIFY(editor.isReady() && !editor.page());
        QVERIFY(idle());
        // The three are the style, the categories and the address. With no page there is no page
        // request and so no version request.
        QCOMPARE(server->requests().size(), 3);
    }

    // ---- Saving ----------------------------------------------------------------------

    void aNewPageReadsItsIdAtTheTop()
    {
        scriptStart();
        // The id inside data is a decoy: reading it would send the second save to page 1 instead
        // of 42.
        server->onJson(POST, kPages, quoted("{'success': true, 'id': 42, 'data': {'id': 1}}"));
        server->onJson(PUT, kPages + u"/42"_s, test::envelope(Json::object()));
        PageEditorArea &editor = openEditor(std::nullopt);
        PageInput input = pageInput(" Team ", " team ");
        QVERIFY(!test::await(editor.save(input)).value->has_value());
        QCOMPARE(editor.pageId(), std::optional<qint64>(42));
        QCOMPARE(lastBody(POST, kPages)["title"], Json("Team"));
        // The same input again: the first save has set the id, so this one must update page 42 and
        // not create a second page.
        QVERIFY(!test::await(editor.save(input)).value->has_value());
        QCOMPARE(requests(PUT, kPages + u"/42"_s).size(), 1);
    }

    // A create whose reply names no page id failed: the editor stays without
    // an id, so nothing is ever sent to page 0, and the next save creates again.
    void aCreateWithoutAnIdFails_data()
    {
        // Rows differ in how the id is unusable and in which way the page is made: by an ordinary
        // save or by createPage(). Only a number above 0 at the top level counts as an id.
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("forTheAssistant");
        QTest::newRow("no id") << u"{'success': true}"_s << false;
        QTest::newRow("the id only inside data") << u"{'success': true, 'data': {'id': 7}}"_s << false;
        QTest::newRow("id 0") << u"{'success': true, 'id': 0}"_s << false;
        QTest::newRow("no number") << u"{'success': true, 'id': 'new'}"_s << false;
        QTest::newRow("the assistant's page, no id") << u"{'success': true}"_s << true;
        QTest::newRow("the assistant's page, id below 0") << u"{'success': true, 'id': -3}"_s << true;
    }
    void aCreateWithoutAnIdFails()
    {
        QFETCH(QString, reply);
        QFETCH(bool, forTheAssistant);
        scriptStart();
        // The first create gets the reply without a usable id, the second a proper one, so the
        // same editor can show that it recovers.
        server->onJson(POST, kPages, quoted(reply.toUtf8().constData()));
        server->onJson(POST, kPages, quoted("{'success': true, 'id': 42}"));
        PageEditorArea &editor = openEditor(std::nullopt);
        const PageInput input = pageInput("Team", "team");
        const test::Outcome<std::optional<QString>> created = test::await(forTheAssistant ? editor.createPage(input) : editor.save(input));
        QCOMPARE(*created.value, std::optional<QString>(i18n::tr("wp.createdNoId")));
        QVERIFY(!editor.pageId());
        QVERIFY(!editor.madePage());
        QVERIFY(!editor.isSaving() && !editor.isCreating());
        // Without a page id the assistant must not start: this gives no result, and the counts
        // below show that it neither asked for page 0 nor created a page on its own.
        QVERIFY(!test::await(editor.generate(u"Shop page"_s, input)).value->result);
        QVERIFY(!test::await(editor.save(input)).value->has_value());
        QCOMPARE(editor.pageId(), std::optional<qint64>(42));
        // One create that failed and one from the save that followed. A third would mean that
        // generate() had made a page.
        QCOMPARE(asked(POST, kPages), 2);
        QCOMPARE(asked(POST, kPages + u"/0/ai-generate"_s), 0);
        QCOMPARE(asked(PUT, kPages + u"/0"_s), 0);
    }

    void theBodyOfASave()
    {
        scriptStart();
        server->onJson(PUT, kPage5, test::envelope(Json::object()));
        PageEditorArea &editor = openEditor(5);
        PageInput input = pageInput(" About ", " About-Us ", "<p>x</p>");
        input.metaDescription = u" Who "_s;
        input.metaKeywords = u"a, b"_s;
        input.cssCode = u"p{}"_s;
        input.jsCode = u"go()"_s;
        input.isPublished = true;
        // The prompt is sent only with the first save after an assistant's result. There has been
        // none here, so the body below has no such key.
        input.aiPrompt = u"ignored without a result"_s;
        QVERIFY(!test::await(editor.save(input)).value->has_value());
        // The whole body is compared, so a missing or an extra key fails. The title and slug are
        // trimmed and the slug keeps its capitals, while the meta description keeps its blanks. A
        // page without a display sends null for the product settings.
        QCOMPARE(test::dumped(lastBody(PUT, kPage5)),
                 test::dumped(quoted("{'title': 'About', 'slug': 'About-Us', 'meta_description': ' Who ',"
                                     " 'meta_keywords': 'a, b', 'html_code': '<p>x</p>', 'css_code': 'p{}',"
                                     " 'js_code': 'go()', 'is_home': false, 'is_published': true,"
                                     " 'product_settings': null}")));
        input.products = shownDisplay();
        // Not a number, so the body falls back to a limit of 12. The other settings come from the
        // defaults of shownDisplay().
        input.products.count = u"abc"_s;
        input.products.categoryId = 3;
        QVERIFY(!test::await(editor.save(input)).value->has_value());
        QCOMPARE(test::dumped(lastBody(PUT, kPage5)["product_settings"]),
                 test::dumped(quoted("{'enabled': true, 'layout': 'grid', 'category_id': 3, 'limit': 12,"
                                     " 'sort': 'newest', 'featured_only': false, 'show_search': false,"
                                     " 'show_price': true}")));
    }

    void aRefusedSaveSaysWhy()
    {
        scriptStart();
        server->onJson(PUT, kPage5, test::failure("Slug taken"), 422);
        PageEditorArea &editor = openEditor(5);
        const test::Outcome<std::optional<QString>> saved = test::await(editor.save(pageInput("About", "about")));
        QCOMPARE(*saved.value, std::optional<QString>(u"Slug taken"_s));
        QVERIFY(!editor.isSaving());
    }

    void theGlobalStyleHasItsOwnSave()
    {
        scriptStart();
        // The reply is held so that the flag can be read while the save is still under way.
        server->on(PUT, kStyle, test::ScriptedReply::json(test::envelope(Json::object())).held());
        PageEditorArea &editor = openEditor(5);
        GlobalStyle style{u"@import x;"_s, u":root{}"_s, u"body{}"_s};
        // A QCoro task runs from the moment it is called up to its first suspension, so the
        // request goes out without being awaited. The task is kept to collect its result later.
        QCoro::Task<std::optional<QString>> saving = editor.saveStyle(style);
        QVERIFY(server->waitForHeld(1));
        QVERIFY(editor.isSavingStyle());
        server->releaseAll();
        // A task can be moved but not copied, hence the move into the wait.
        QVERIFY(!test::await(std::move(saving)).value->has_value());
        QVERIFY(!editor.isSavingStyle());
        QCOMPARE(test::dumped(lastBody(PUT, kStyle)),
                 test::dumped(quoted("{'fonts_import': '@import x;', 'variables': ':root{}', 'css_code': 'body{}'}")));
    }

    void theRestoreSendsNoBodyAndReadsThePageAgain()
    {
        scriptStart();
        server->onJson(POST, kRestore5, test::envelope(Json::object()));
        PageEditorArea &editor = openEditor(5);
        Json older = page5();
        older["title"] = "About (March)";
        // The older page has no settings key at all, so reading it must give no display, even
        // though the page loaded before had one.
        older.erase("product_settings");
        // Scripted only after the start-up has taken its page reply, so the older version is what
        // the editor gets when it reads the page again after the restore.
        server->onJson(GET, kPage5, test::envelope(older));
        QVERIFY(!test::await(editor.restore()).value->has_value());
        QVERIFY(lastRequest(POST, kRestore5)->body.isEmpty());
        QCOMPARE(editor.page()->title, u"About (March)"_s);
        QVERIFY(!editor.page()->products);   // the display stays as shown
    }

    void publishingSendsOnlyTheFlag()
    {
        scriptStart();
        server->onJson(PUT, kPage5, test::envelope(Json::object()));
        PageEditorArea &editor = openEditor(5);
        QVERIFY(!test::await(editor.publish()).value->has_value());
        // An exact match: a title, a slug or code sent along here would store edits that the user
        // has not saved.
        QCOMPARE(test::dumped(lastBody(PUT, kPage5)), u"{\"is_published\":true}"_s);
        // The middle part of the link is the context name from the address reply, "shop", and not
        // the company slug "shop-am" from the sign-in.
        QCOMPARE(*editor.pageUrl(false, u"about-us"_s), server->origin() + u"/shop/about-us"_s);
    }

    // ---- The assistant ---------------------------------------------------------------

    void theAssistantsPageAndJob()
    {
        scriptStart();
        // The new page gets id 5, so the job routes of page 5 apply to an editor that started
        // without a page.
        server->onJson(POST, kPages, quoted("{'success': true, 'id': 5}"));
        scriptJob({jobState("running", 2), jobState("queued", 4),
                   doneJob(quoted("{'html': '<h1>New</h1>', 'css': 'h1{}', 'global_style': {'css_code': 'x'}}"))});
        PageEditorArea &editor = openEditor(std::nullopt);
        QList<std::optional<qint64>> elapsed;
        connect(&editor, &PageEditorArea::changed, this, [&] {
            // The signal may come several times with the same value, so only changes are noted.
            // The list then shows the course of the job: no value, 2, 4, and no value again once
            // it has ended.
            if (elapsed.isEmpty() || elapsed.last() != editor.aiElapsed())
                elapsed.append(editor.aiElapsed());
        });
        // The HTML is two blanks: blank enough for mode "generate" further down, yet sent to the
        // server exactly as it is.
        const PageInput input = pageInput("AI Page", "ai-page", "  ");
        QVERIFY(!test::await(editor.createPage(input)).value->has_value());
        QVERIFY(editor.madePage());
        // Creating a page for the assistant sends a shorter body than a save: no meta fields, no
        // home flag and no product settings, and the page is unpublished.
        QCOMPARE(test::dumped(lastBody(POST, kPages)),
                 test::dumped(quoted("{'title': 'AI Page', 'slug': 'ai-page', 'html_code': '  ', 'css_code': '',"
                                     " 'js_code': '', 'is_published': false}")));
        // The key is the media type and the category id, the same form as the picker's
        // promptKey(). The job's body turns it into an instruction line of the media summary.
        editor.mediaPrompts()["image_12"] = "Use the storefront";
        const test::Outcome<PageEditorArea::AiOutcome> outcome = test::await(editor.generate(u"  Shop page  "_s, input));
        QVERIFY(outcome.ok());
        QVERIFY(outcome.value->result);
        QCOMPARE(outcome.value->result->html, u"<h1>New</h1>"_s);
        QVERIFY(outcome.value->result->js.isEmpty());
        QCOMPARE(outcome.value->result->globalStyle->cssCode, u"x"_s);
        QCOMPARE(test::dumped(lastBody(POST, kGenerate5)),
                 test::dumped(quoted("{'user_prompt': 'Shop page', 'media_summary': 'Instruction [image_12]: Use the storefront',"
                                     " 'mode': 'generate', 'current_code': {'html': '  ', 'css': '', 'js': ''}}")));
        // Running, queued and done take one query each. Queued counts as still going, and no query
        // follows the finished state.
        QCOMPARE(requests(GET, kJob5).size(), 3);
        QCOMPARE(elapsed, (QList<std::optional<qint64>>{std::nullopt, 2, 4, std::nullopt}));
        QVERIFY(editor.aiResultUnsaved() && !editor.isGenerating());
        QCOMPARE(asked(PUT, kPage5), 0);   // a result is not stored until saved

        // The next save carries the prompt and the media summary once.
        server->onJson(PUT, kPage5, test::envelope(Json::object()));
        PageInput saved = pageInput("AI Page", "ai-page", "<h1>New</h1>");
        saved.aiPrompt = u" Shop page "_s;
        QVERIFY(!test::await(editor.save(saved)).value->has_value());
        QCOMPARE(lastBody(PUT, kPage5)["ai_prompt"], Json("Shop page"));
        QCOMPARE(lastBody(PUT, kPage5)["ai_media_summary"], Json("Instruction [image_12]: Use the storefront"));
        // The same input, prompt included. The first save has settled the result, so the editor
        // itself has to leave the prompt out this time.
        QVERIFY(!test::await(editor.save(saved)).value->has_value());
        QVERIFY(!lastBody(PUT, kPage5).contains("ai_prompt"));
    }

    void howAJobEnds_data()
    {
        QTest::addColumn<QList<Json>>("states");
        QTest::addColumn<int>("maxPolls");
        QTest::addColumn<std::optional<QString>>("failure");
        QTest::addColumn<bool>("timedOut");
        // The lambda is called on the spot, to build a state that has both the status "error" and
        // a text.
        QTest::newRow("an error with its text") << QList<Json>{jobState("running"), [] {
            Json state = jobState("error");
            state["error"] = "Out of credits";
            return state;
        }()} << 300 << std::optional<QString>(u"Out of credits"_s) << false;
        QTest::newRow("an error without one") << QList<Json>{jobState("error")} << 300
                                              << std::optional<QString>(u"AI error"_s) << false;
        QTest::newRow("a result that is no object") << QList<Json>{doneJob(Json("html"))} << 300
                                                    << std::optional<QString>(u"the result is not an object"_s) << false;
        // Here the query itself is refused, so there is an error text but no job status. The case
        // sends it with status 404.
        QTest::newRow("a refused query") << QList<Json>{test::failure("Job not found")} << 300
                                         << std::optional<QString>(u"Job not found"_s) << false;
        // Two states for a limit of two polls. The job ends as timed out with no failure text, so
        // a caller has to look at both fields.
        QTest::newRow("still running when the polls run out")
            << QList<Json>{jobState("running", 598), jobState("running", 600)} << 2 << std::optional<QString>() << true;
    }

    void howAJobEnds()
    {
        QFETCH(QList<Json>, states);
        QFETCH(int, maxPolls);
        QFETCH(std::optional<QString>, failure);
        QFETCH(bool, timedOut);
        scriptStart();
        scriptJob({});
        // An error text without a status marks a refused query and goes out as 404. A job that
        // failed has both keys, and its query is an ordinary 200: "Out of credits" takes that way,
        // "Job not found" the other.
        for (const Json &state : states)
            server->onJson(GET, kJob5, state, state.contains("error") && !state.contains("status") ? 404 : 200);
        PageEditorArea::Timings timings = kQuickPolls;
        timings.maxPolls = maxPolls;
        PageEditorArea &editor = openEditor(5, timings);
        // Every bad end comes back inside the outcome; generate() does not throw for them.
        const test::Outcome<PageEditorArea::AiOutcome> outcome = test::await(editor.generate(u"x"_s, pageInput("A", "a")));
        QVERIFY(outcome.ok());
        QVERIFY(!outcome.value->result);
        QCOMPARE(outcome.value->failure, failure);
        QCOMPARE(outcome.value->timedOut, timedOut);
        // As many queries as states: polling stops at the final state, or at the limit in the
        // timeout row.
        QCOMPARE(requests(GET, kJob5).size(), int(states.size()));
        QVERIFY(!editor.isGenerating() && !editor.aiResultUnsaved());
    }

    void aJobIsNotAskedAfterOnceTheEditorWent_data()
    {
        QTest::addColumn<bool>("duringQuery");
        QTest::newRow("gone during a query") << true;
        QTest::newRow("gone during the pause") << false;
    }

    void aJobIsNotAskedAfterOnceTheEditorWent()
    {
        QFETCH(bool, duringQuery);
        scriptStart();
        PageEditorArea::Timings timings = kQuickPolls;
        timings.pollGap = std::chrono::milliseconds(0);
        scriptJob({});
        // Held, the reply keeps the editor in its query until it is gone. Sent at once, it brings
        // the editor to the pause before the second query.
        server->on(GET, kJob5, duringQuery ? test::ScriptedReply::json(jobState("running", 2)).held()
                                           : test::ScriptedReply::json(jobState("running", 2)));
        PageEditorArea &editor = openEditor(5, timings);
        if (!duringQuery) {
            // Once the first state is in, the editor goes before the next pause ends.
            connect(&editor, &PageEditorArea::changed, this, [this] {
                // The editor is dropped by a timer and not here, since this runs inside a signal
                // of that same editor and deleting a sender while it emits is undefined behaviour.
                // The pointer is checked first because it may already be empty, and a second timer
                // only resets an empty pointer.
                if (editor_ && editor_->aiElapsed())
                    QTimer::singleShot(0, this, [this] { editor_.reset(); });
            });
        }
        // The lambda captures nothing: parameters are copied into the coroutine's frame, while
        // captures would die with the lambda object at the end of this statement. The prompt and
        // the input are locals for the same reason, so they last until generate() has ended.
        const std::shared_ptr<const bool> ended = test::launch([](PageEditorArea *area) -> QCoro::Task<> {
            const QString prompt = QStringLiteral("x");
            const PageInput input;
            co_await area->generate(prompt, input);
        }(&editor));
        if (duringQuery) {
            QVERIFY(server->waitForHeld(1));
            // The editor goes before the reply is let out, so the reply reaches a job whose editor
            // no longer exists.
            editor_.reset();
            server->releaseAll();
        }
        // The waiting coroutine has to end although its editor is gone, and not hang on a job that
        // nobody follows any more.
        QTRY_VERIFY(*ended);
        QVERIFY(taken->waitForIdle());
        // One more turn of the event loop, so that a query set off by the last reply or by the
        // pause would be out before the count.
        QVERIFY(test::nextTurn());
        QCOMPARE(requests(GET, kJob5).size(), 1);
    }

    // ---- The picker ------------------------------------------------------------------

    void thePickersFilesOfTheLatestChoice()
    {
        server->onJson(GET, kMediaCategories, mediaCategoriesReply());
        // Two held replies on one route, used in order: the images answer the first choice and the
        // documents the second.
        server->on(GET, kMediaFiles, test::ScriptedReply::json(imageFilesReply()).held());
        server->on(GET, kMediaFiles, test::ScriptedReply::json(documentFilesReply()).held());
        MediaPickerArea picker;
        // The picker counts as loading before it is started, so a view can't mistake the empty
        // list for a result.
        QVERIFY(picker.isLoadingCategories());
        picker.start();
        QTRY_VERIFY(!picker.isLoadingCategories());
        QCOMPARE(picker.categories().size(), 3);
        QCOMPARE(picker.categories().at(1).countFor(u"image"_s), 1);
        picker.choose(u"image"_s, 12);
        QVERIFY(server->waitForHeld(1));
        // The second choice is made while the first is unanswered. From here on only the documents
        // of category 7 may fill the list.
        picker.choose(u"document"_s, 7);
        QCOMPARE(picker.promptKey(), u"document_7"_s);
        server->release(GET, kMediaFiles);   // the reply for category 12 lands late
        QVERIFY(server->waitForHeld(1));
        // The late reply held image files. The list must stay empty, or the view would show images
        // under the choice of documents.
        QVERIFY(picker.files().isEmpty());
        server->release(GET, kMediaFiles);
        QTRY_VERIFY(!picker.isLoadingFiles());
        QCOMPARE(picker.files().size(), 2);
        QCOMPARE(picker.files().first().originalName, u"prices.pdf"_s);
        // The chosen ones go to the assistant as the server sent them.
        QCOMPARE(picker.files().first().raw, documentFilesReply()["data"][0]);
        const QList<test::RecordedRequest> asks = requests(GET, kMediaFiles);
        // Query items are compared in order, with the limit last.
        QCOMPARE(test::queryItemsOf(asks.at(0)), (QStringList{u"media_type=image"_s, u"category_id=12"_s, u"limit=100"_s}));
        QCOMPARE(test::queryItemsOf(asks.at(1)).first(), u"media_type=document"_s);
    }

    void thePickersFailuresShowNothing()
    {
        server->onJson(GET, kMediaCategories, test::failure("No media"), 500);
        server->onJson(GET, kMediaFiles, test::failure("No media"), 500);
        MediaPickerArea picker;
        picker.start();
        QTRY_VERIFY(!picker.isLoadingCategories());
        QVERIFY(picker.categories().isEmpty());
        // No category: the key uses 0 in its place, and the query leaves the category out instead
        // of sending 0.
        picker.choose(u"video"_s, std::nullopt);
        QTRY_VERIFY(!picker.isLoadingFiles());
        // A failed load empties the list but keeps the choice, so the prompt key below can still
        // be read.
        QVERIFY(picker.files().isEmpty() && picker.hasChoice());
        QCOMPARE(picker.promptKey(), u"video_0"_s);
        QCOMPARE(test::queryItemsOf(*lastRequest(GET, kMediaFiles)), (QStringList{u"media_type=video"_s, u"limit=100"_s}));
    }

    void aTilesPicture_data()
    {
        QTest::addColumn<Json>("file");
        QTest::addColumn<QString>("picture");
        QTest::newRow("the thumbnail") << quoted("{'thumbnail_url': '/t.png', 'file_url': '/f.png'}") << u"/t.png"_s;
        QTest::newRow("a null thumbnail: the file") << quoted("{'thumbnail_url': null, 'file_url': '/f.png'}") << u"/f.png"_s;
        QTest::newRow("another host as it is") << quoted("{'file_url': 'https://cdn.example.com/f.png'}")
                                               << u"https://cdn.example.com/f.png"_s;
    }

    void aTilesPicture()
    {
        QFETCH(Json, file);
        QFETCH(QString, picture);
        // A path from the server's root gets the server's origin in front; a full address is left
        // alone.
        const QString expected = picture.startsWith(u"http"_s) ? picture : server->origin() + picture;
        QCOMPARE(MediaPickerArea::pictureUrl(MediaFile::fromJson(file)), expected);
    }

    void thePickersFilesRead_data()
    {
        QTest::addColumn<Json>("reply");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("refused");
        QTest::newRow("no data") << quoted("{}") << QStringList{} << false;
        QTest::newRow("null data") << quoted("{'data': null}") << QStringList{} << false;
        QTest::newRow("data that is no list") << quoted("{'data': {'id': 1}}") << QStringList{} << true;
        // Entries that are no objects are skipped without failing the list. The text '3' is read
        // as the number 3, and the second file lacks an original name, so its file name is shown.
        QTest::newRow("objects only, in order")
            << quoted("{'data': [{'id': 2, 'original_name': 'a.png', 'thumbnail_url': '/t.png', 'file_url': '/a.png'},"
                      " 'junk', null, 4, {'id': '3', 'file_name': 'b.pdf', 'file_url': '/b.pdf', 'thumbnail_url': null}]}")
            << QStringList{u"2 a.png /t.png"_s, u"3 b.pdf /b.pdf"_s} << false;
        // The id falls back to 0, the name to a dash and the address to nothing, which is why the
        // expected text ends in a blank.
        QTest::newRow("nulls count as missing")
            << quoted("{'data': [{'id': null, 'original_name': null, 'file_name': null, 'file_url': null}]}")
            << QStringList{u"0 — "_s} << false;
        // An id that is no number becomes 0, while numbers are accepted as texts. The empty
        // thumbnail counts as missing, so the file's own address, 7, is used.
        QTest::newRow("values of other kinds")
            << quoted("{'data': [{'id': 'x', 'original_name': 5, 'file_url': 7, 'thumbnail_url': ''}]}")
            << QStringList{u"0 5 7"_s} << false;
    }

    void thePickersFilesRead()
    {
        QFETCH(Json, reply);
        QFETCH(QStringList, files);
        QFETCH(bool, refused);
        QStringList read;
        try {
            for (const MediaFile &file : media::readFiles(reply, MediaPickerArea::kMaxFiles)) {
                read.append(website::mediaKey(file) + u' ' + file.displayName() + u' ' + file.pictureAddress());
                // The key taken from the raw JSON has to match that of the read file, because the
                // chosen files are passed on in raw form.
                QCOMPARE(website::mediaKey(file), website::mediaKey(file.raw));
            }
            // Reached only when nothing was thrown, so a row that should be refused fails here.
            QVERIFY(!refused);
        } catch (const models::FormatError &) {
            QVERIFY(refused);
        }
        QCOMPARE(read, files);
    }

    void thePickerReadsAHundredFilesAtMost()
    {
        Json rows = Json::array();
        // The ids count up from 1, so the last id kept shows that the surplus is cut from the end
        // and not from the beginning.
        for (int id = 1; id <= MediaPickerArea::kMaxFiles + 5; ++id)
            rows.push_back(Json{{"id", id}});
        const QList<MediaFile> files = media::readFiles(test::envelope(rows), MediaPickerArea::kMaxFiles);
        QCOMPARE(files.size(), MediaPickerArea::kMaxFiles);
        QCOMPARE(files.last().id, MediaPickerArea::kMaxFiles);
    }

    // ---- Readers ---------------------------------------------------------------------

    void slugs_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("slug");
        QTest::newRow("words") << u"Hello World"_s << u"hello-world"_s;
        QTest::newRow("a run of blanks, a sign dropped") << u"Our  Services!"_s << u"our-services"_s;
        QTest::newRow("a run of dashes") << u"New -- Page"_s << u"new-page"_s;
        // Dropping the sign leaves a blank on either side of it; together they must give one dash,
        // not two.
        QTest::newRow("blanks around a dropped sign") << u"Tea & Cake"_s << u"tea-cake"_s;
        QTest::newRow("outer dashes stay, outer blanks go") << u"  -Sale- "_s << u"-sale-"_s;
        QTest::newRow("tabs and line breaks") << u"Tab\tand\nline"_s << u"tab-and-line"_s;
        QTest::newRow("one word of another script") << u"Բարև"_s << QString();
        // The letters are dropped and only the blank between the words is left, as a dash. With a
        // single word nothing is left at all.
        QTest::newRow("words of another script") << u"Բարև Ձեզ"_s << u"-"_s;
        QTest::newRow("letters with marks go") << u"Café 2"_s << u"caf-2"_s;
    }

    void slugs()
    {
        QFETCH(QString, title);
        QFETCH(QString, slug);
        QCOMPARE(website::slugify(title), slug);
    }

    void theChecksOfASave_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("slug");
        // The problem is a translation key, not a text for the user, and no value means that the
        // page may be saved.
        QTest::addColumn<std::optional<QString>>("problem");
        // Title and slug are both missing here, and only the title is reported.
        QTest::newRow("no title comes first") << u"  "_s << QString() << std::optional<QString>(u"wp.titleRequired"_s);
        QTest::newRow("a slug of blanks") << u"About"_s << u"   "_s << std::optional<QString>(u"wp.slugRequired"_s);
        QTest::newRow("a blank inside") << u"About"_s << u"about us"_s << std::optional<QString>(u"wp.slugInvalid"_s);
        // Slugs typed by hand may have capitals, although slugify() itself only makes small
        // letters. The outer blanks don't count, as a save trims them.
        QTest::newRow("capitals pass") << u"About"_s << u" About-Us "_s << std::optional<QString>();
        // The slug that slugify() makes of this title has to pass the check, or such a page could
        // not be saved with its own suggestion.
        QTest::newRow("a lone dash passes") << u"Բարև Ձեզ"_s << u"-"_s << std::optional<QString>();
    }

    void theChecksOfASave()
    {
        QFETCH(QString, title);
        QFETCH(QString, slug);
        QFETCH(std::optional<QString>, problem);
        QCOMPARE(website::pageProblem(title, slug), problem);
    }

    void theAssistantsPageNames_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QString>("madeTitle");
        QTest::addColumn<QString>("madeSlug");
        QTest::newRow("both blank") << u" "_s << QString() << u"AI Page"_s << u"ai-page"_s;
        QTest::newRow("a title, no slug") << u"Spring Sale"_s << QString() << u"Spring Sale"_s << u"spring-sale"_s;
        // slugify() gives nothing for this title, so only the slug falls back to the fixed one;
        // the title stays as typed.
        QTest::newRow("a title whose slug is empty") << u"Բարև"_s << QString() << u"Բարև"_s << u"ai-page"_s;
        QTest::newRow("both kept") << u"Sale"_s << u"my-sale"_s << u"Sale"_s << u"my-sale"_s;
    }

    void theAssistantsPageNames()
    {
        QFETCH(QString, title);
        QFETCH(QString, slug);
        QFETCH(QString, madeTitle);
        QFETCH(QString, madeSlug);
        QCOMPARE(website::aiPageNames(title, slug), std::pair(madeTitle, madeSlug));
    }

    void productSettings_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<std::optional<ProductsDisplay>>("display");
        // The expected value of two rows that write it differently: flags as 1, true or the text
        // 'true', the category as a number or a text, and the limit likewise.
        ProductsDisplay full{true, u"carousel"_s, 7, u"24"_s, u"price_asc"_s, true, true, false};
        QTest::newRow("an object") << quoted("{'enabled': 1, 'layout': 'carousel', 'category_id': '7', 'limit': 24,"
                                             " 'sort': 'price_asc', 'featured_only': true, 'show_search': 'true',"
                                             " 'show_price': false}")
                                   << std::optional(full);
        // The settings may also arrive as a text that holds JSON. It is parsed first and then read
        // like an object.
        QTest::newRow("a JSON text of one") << Json(R"({"enabled": 1, "layout": "carousel", "category_id": 7, "limit": "24",
            "sort": "price_asc", "featured_only": true, "show_search": true, "show_price": false})")
                                            << std::optional(full);
        ProductsDisplay defaults;
        QTest::newRow("an empty object: the defaults, the price shown") << Json::object() << std::optional(defaults);
        ProductsDisplay nullPrice;
        nullPrice.showPrice = false;
        // The price alone treats a missing key and a null differently: missing means shown, null
        // means hidden.
        QTest::newRow("a price key of null hides it") << quoted("{'show_price': null, 'category_id': null}")
                                                      << std::optional(nullPrice);
        // What can't be read as an object gives no value, which differs from the empty object
        // above, whose result is a display with the defaults.
        QTest::newRow("junk") << Json("{enabled: yes") << std::optional<ProductsDisplay>();
        QTest::newRow("a blank text") << Json("  ") << std::optional<ProductsDisplay>();
        QTest::newRow("a text of a list") << Json("[1]") << std::optional<ProductsDisplay>();
        QTest::newRow("null") << Json() << std::optional<ProductsDisplay>();
        QTest::newRow("a number") << Json(3) << std::optional<ProductsDisplay>();
    }

    void productSettings()
    {
        QFETCH(Json, value);
        QFETCH(std::optional<ProductsDisplay>, display);
        QCOMPARE(website::readProductSettings(value), display);
    }

    void theProductCount_data()
    {
        QTest::addColumn<QString>("count");
        QTest::addColumn<qint64>("limit");
        QTest::newRow("letters") << u"abc"_s << qint64(12);
        QTest::newRow("empty") << QString() << qint64(12);
        QTest::newRow("trimmed") << u" 24 "_s << qint64(24);
        QTest::newRow("a fraction") << u"12.5"_s << qint64(12);
        // A whole number is passed on as it is: nothing raises a negative count to zero or to the
        // default.
        QTest::newRow("no bounds") << u"-3"_s << qint64(-3);
    }

    void theProductCount()
    {
        QFETCH(QString, count);
        QFETCH(qint64, limit);
        QCOMPARE(website::productLimit(count), limit);
    }

    void thePreviewDocument()
    {
        website::PreviewParts parts;
        parts.style = {u"@import x;"_s, u":root{}"_s, u"body{}"_s};
        parts.css = u"h1{}"_s;
        parts.html = u"<div id=\"products-section\"></div>"_s;
        parts.js = u"document.getElementById('products-grid').remove();"_s;
        parts.productSettings = website::productSettingsBody(shownDisplay());
        parts.companySlug = u"ararat"_s;
        parts.origin = u"http://o"_s;
        QCOMPARE(website::buildPreviewDoc(parts),
                 u"<!DOCTYPE html><html><head><meta charset=\"UTF-8\">\n<style>@import x;</style>\n<style>:root{}\nbody{}</style>\n"
                 "<style>h1{}</style>\n<link rel=\"stylesheet\" href=\"http://o/widgets/products.css\">\n</head><body>"
                 "<div id=\"products-section\"></div><script>(document.getElementById(\"products-grid\")||{innerHTML:\"\","
                 "remove:function(){}}).remove();</script>\n<script>window.MS_PRODUCTS_CONFIG = {\"companySlug\":\"ararat\","
                 "\"target\":\"#products-section\",\"layout\":\"grid\",\"limit\":12,\"categoryId\":null,\"sort\":\"newest\","
                 "\"featuredOnly\":false,\"showSearch\":false,\"showPrice\":true};</script><script src=\"http://o/widgets/"
                 "products.js\" defer></script>\n</body></html>"_s);
    }

    void thePreviewWithoutProducts_data()
    {
        QTest::addColumn<bool>("display");
        QTest::addColumn<QString>("companySlug");
        QTest::newRow("the display off") << false << u"ararat"_s;
        QTest::newRow("a company without a slug") << true << QString();
    }

    void thePreviewWithoutProducts()
    {
        QFETCH(bool, display);
        QFETCH(QString, companySlug);
        website::PreviewParts parts;
        parts.style.fontsImport = u"  \n"_s;
        parts.js = u"document.getElementById('products-grid').remove();"_s;
        // The two rows switch the products off in different ways, by missing settings and by a
        // missing company slug, and must give the same document.
        parts.productSettings = display ? website::productSettingsBody(shownDisplay()) : std::nullopt;
        parts.companySlug = companySlug;
        parts.origin = u"http://o"_s;
        const QString doc = website::buildPreviewDoc(parts);
        QVERIFY(!doc.contains(u"products.css"_s) && !doc.contains(u"MS_PRODUCTS_CONFIG"_s) && !doc.contains(u"products.js"_s));
        // Without the products pieces the page's script is left exactly as written; the lookups
        // are rewritten only together with them.
        QVERIFY(doc.contains(u"<script>document.getElementById('products-grid').remove();</script>"_s));
        // Blank fonts add no style block; the variables' block is there, empty.
        QCOMPARE(doc.count(u"<style>"_s), 2);
        // The variables and the global style are joined by a newline, which is all that remains
        // when both are empty.
        QVERIFY(doc.contains(u"\n<style>\n</style>\n"_s));
    }

    void noValueEndsTheConfigurationsScript()
    {
        Json settings = *website::productSettingsBody(shownDisplay());
        // An HTML parser ends a script at the first closing script tag, even inside a quoted
        // JavaScript string. Put in unescaped, this value would close the configuration early and
        // start a script of its own.
        settings["layout"] = "</script><script>alert(1)</script>";
        // The company slug goes into the same script, and tag names match in any case, hence the
        // capitals.
        const QString config = website::productsConfig(settings, u"a</SCRIPT"_s);
        QVERIFY(!config.contains(u"</"_s));
        // The escaping has to remain valid JSON and read back as the same value, so the setting is
        // neither cut nor changed.
        QCOMPARE(json::parse(config.toUtf8())["layout"], settings["layout"]);
        website::PreviewParts parts;
        parts.productSettings = settings;
        parts.companySlug = u"shop"_s;
        // One closing tag each for the page's script, which is there even when empty, the
        // configuration and the products script. A fourth would come from the setting.
        QCOMPARE(website::buildPreviewDoc(parts).count(u"</script>"_s), 3);
    }

    void theProductsScriptsLookups_data()
    {
        QTest::addColumn<QString>("js");
        QTest::addColumn<QString>("rewritten");
        const QString byId = u"(document.getElementById(\"products-grid\")||{innerHTML:\"\",remove:function(){}})"_s;
        const QString bySelector = u"(document.querySelector(\"#products-grid\")||{innerHTML:\"\",remove:function(){}})"_s;
        // The whole call is replaced, so the quotes come out double and the blanks inside the
        // brackets are gone, whatever the script had.
        QTest::newRow("single quotes and blanks") << u"document.getElementById( 'products-grid' ).innerHTML='';"_s
                                                 << byId + u".innerHTML='';"_s;
        QTest::newRow("a selector, every one") << u"document.querySelector(\"#products-grid\");document.querySelector('#products-grid')"_s
                                               << bySelector + u";"_s + bySelector;
        // The id has to match to its end: a different element whose id merely begins the same must
        // keep its own lookup.
        QTest::newRow("an id that only begins so") << u"document.getElementById('products-grid-2')"_s
                                                   << u"document.getElementById('products-grid-2')"_s;
        // JavaScript names depend on case, so this is another object and is left alone.
        QTest::newRow("letters in another case") << u"Document.getElementById('products-grid')"_s
                                                 << u"Document.getElementById('products-grid')"_s;
    }

    void theProductsScriptsLookups()
    {
        QFETCH(QString, js);
        QFETCH(QString, rewritten);
        QCOMPARE(website::sanitizeProductsJs(js), rewritten);
    }

    void plainText_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");
        // The style block goes with its contents, and each closing p gives a newline; the one at
        // the end is trimmed, which leaves one between the paragraphs.
        QTest::newRow("two paragraphs") << u"<style>x</style><p>A &amp; B</p><p>C</p>"_s << u"A & B\nC"_s;
        QTest::newRow("blocks in any case, scripts too") << u"<STYLE>a</Style><h2>T</h2><Script>x()</SCRIPT>ok"_s
                                                          << u"T\nok"_s;
        // Three closing divs give three newlines, cut to two. Both spellings of br count.
        QTest::newRow("line breaks, at most two in a row") << u"a<br>b<BR />c</div></div></div>d"_s << u"a\nb\nc\n\nd"_s;
        // The first entity is a doubly escaped bracket: the ampersand is decoded first, and the lt
        // it leaves is decoded after it. The no-break space becomes an ordinary blank.
        QTest::newRow("entities in order") << u"&amp;lt; &quot;q&quot; &#039;s&#039;&nbsp;."_s << u"< \"q\" 's' ."_s;
        // With no closing tag there is no block to remove, so only the tag itself is dropped.
        QTest::newRow("an unclosed style block stays text") << u"<style>body{}"_s << u"body{}"_s;
    }

    void plainText()
    {
        QFETCH(QString, html);
        QFETCH(QString, text);
        QCOMPARE(website::stripHtmlToText(html), text);
    }

    // Linear, and the same text as the pattern chain for any page.
    void plainTextKeepsItsRule()
    {
        // The fixed seed gives the same pages on every run, so a page that fails once fails again.
        QRandomGenerator random(20260314);
        for (int i = 0; i < 20000; ++i) {
            const QString page = randomPage(random);
            // The page is put into the message because the two texts alone would not show which
            // input made them differ.
            QVERIFY2(website::stripHtmlToText(page) == stripByPatterns(page), qPrintable(u"page: "_s + page));
        }
    }

    void theMediaSummary_data()
    {
        QTest::addColumn<Json>("selected");
        QTest::addColumn<Json>("prompts");
        QTest::addColumn<QString>("summary");
        QTest::newRow("nothing") << Json::object() << Json::object() << QString();
        // The key 22 stays before 5, as in the object, and is not sorted as a number. A file
        // without a name gets empty brackets, and the instruction made of blanks gets no line.
        QTest::newRow("files in the order chosen, blank instructions left out")
            << quoted("{'22': {'file_url': '/b.png', 'original_name': 'b.png'}, '5': {'file_url': '/a.png'}}")
            << quoted("{'image_12': '  ', 'video_0': 'Loop it'}")
            << u"Media files:\n- /b.png (b.png)\n- /a.png ()\nInstruction [video_0]: Loop it"_s;
        // The instruction goes in untrimmed, so its own leading blank follows the one after the
        // colon; the blank at the very end is gone.
        QTest::newRow("an instruction without files") << Json::object() << quoted("{'image_0': ' Bright '}")
                                                      << u"Instruction [image_0]:  Bright"_s;
    }

    void theMediaSummary()
    {
        QFETCH(Json, selected);
        QFETCH(Json, prompts);
        QFETCH(QString, summary);
        QCOMPARE(website::mediaSummary(selected, prompts), summary);
    }

    void aJobsMode_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("mode");
        // Tabs and line breaks count as blank too, so a page with nothing but those is generated
        // anew and not modified.
        QTest::newRow("blank HTML") << u" \n\t"_s << u"generate"_s;
        QTest::newRow("any HTML") << u"<p></p>"_s << u"modify"_s;
    }

    void aJobsMode()
    {
        QFETCH(QString, html);
        QFETCH(QString, mode);
        PageInput input;
        input.htmlCode = html;
        QCOMPARE(website::aiJobBody(QString(), QString(), input)["mode"], Json(mode));
    }
};

// The test class with its Q_OBJECT macro is defined in this source file and not in a header, so
// the generated moc code has to be included here, after the class.
KELO_TEST_MAIN(TestPageEditorArea)
#include "test_page_editor_area.moc"
