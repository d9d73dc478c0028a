// Web preview: the engine loaded only when a preview is shown, the page or its
// fallback, what a shown page may do, opening things outside the client and
// the preview folders in the temporary directory.
#include "await.h"
#include "fake_server.h"
#include "test_main.h"

#include "i18n/i18n.h"
#include "theme.h"
#include "ui/file_dialogs.h"
#include "ui/snack_bar.h"
#include "widgets/web_preview.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;
using web_engine::NavigationKind;
using web_preview::NavigationVerdict;

namespace {

// An upper bound, not a delay: the waits that use it return as soon as their condition holds. It
// covers both the engine's first start and each page load, so a slow machine needs no change here.
constexpr int kEngineStartMs = 60000;
const QByteArray kBom("\xEF\xBB\xBF");

// The path is fixed at build time through the KELO_WEB_ENGINE_MODULE macro, and init() hands it to
// the preview code before each test. Tests that need the fallback replace it with a path that does
// not exist.
QString engineModule()
{
#ifdef KELO_WEB_ENGINE_MODULE
    return QStringLiteral(KELO_WEB_ENGINE_MODULE);
#else
    return QString();   // built without the engine: every preview falls back
#endif
}

// Linux lists each library mapped into a process in this file. The name is matched without a
// suffix, so the version in the file name does not matter. An unreadable list gives false, the
// same answer as an engine that was not loaded.
bool engineLibraryMapped()
{
    QFile maps(u"/proc/self/maps"_s);
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}

// A missing or unreadable file gives a null string. Comparing it with the expected content then
// fails as an ordinary check and does not crash the test.
QString readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QByteArray htmlPage(const QByteArray &body) { return "<html><body>" + body + "</body></html>"; }

// The policy a page opened in the browser starts with.
QString policyTag(bool remote)
{
    // With remote false this stays empty and the lists below end at "data:". With remote true the
    // picture list, for example, becomes "img-src data: http: https:". Scripts and forms stay at
    // 'none' in both cases. Tests compare whole strings with this text, so each space and
    // semicolon counts.
    const QString web = remote ? u" http: https:"_s : QString();
    return u"<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; script-src 'none'; "
           "style-src 'unsafe-inline' data:"_s
           + web + u"; img-src data:"_s + web + u"; font-src data:"_s + web + u"; media-src data:"_s + web
           + u"; form-action 'none'\">"_s;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with init() and cleanup() around
// each test and each data row. Most tests build a preview with shown(), attach a spy to
// pageLoaded, wait in started(), and then check either the page or, where no engine runs, the
// fallback. The fake server and the replaced URL opener are shared by all tests and record what a
// page fetched and what was sent outside.
class TestWebPreview : public QObject
{
    Q_OBJECT
    std::unique_ptr<test::FakeServer> server;
    // Addresses passed to the opener that init() installs, in the order they came. Nothing reaches
    // a real browser, and an empty list means that nothing was sent out.
    QList<QUrl> opened;
    // The answer the installed opener gives. It is read at each call, so a test can set it to
    // false after init() and before the click it wants to see fail.
    bool openerWorks = true;

    // The caller owns the preview, and resetting or leaving the pointer destroys it. The preview
    // gets a size before it is shown, so the page is laid out at 480 by 320 from the start. Tests
    // attach their pageLoaded spy right after this returns, before they run the event loop.
    std::unique_ptr<WebPreview> shown(WebPreviewParams params)
    {
        auto preview = std::make_unique<WebPreview>(std::move(params));
        preview->resize(480, 320);
        preview->show();
        return preview;
    }

    // True when the engine runs the preview; false when it shows its fallback.
    static bool started(WebPreview &preview)
    {
        (void)QTest::qWaitFor([&] { return preview.status() != WebPreview::Status::starting; }, kEngineStartMs);
        // A wait that timed out leaves the status at starting, which also gives false here. The
        // caller then goes to verifyFallback(), where the status comparison fails, so an engine
        // that hangs is not mistaken for a proper fallback.
        return preview.status() == WebPreview::Status::ready;
    }

    // The count is the total since the spy was made, not the number of new loads. A test that
    // reloads a page therefore asks for 2 and then 3. A load that finished before this call is
    // counted too.
    static bool loaded(QSignalSpy &loads, int count = 1)
    {
        return QTest::qWaitFor([&] { return loads.count() >= count; }, kEngineStartMs);
    }

    // The page answers through a callback, so this runs the event loop until the text arrives or
    // ten seconds pass. Some tests also use the call as a round trip, to be sure that earlier work
    // of the page has been dealt with.
    static QString pageText(WebPreview &preview)
    {
        // An optional keeps a page with no text, which is an answer, apart from a page that has
        // not answered yet.
        std::optional<QString> text;
        preview.readPageText([&](const QString &t) { text = t; });
        (void)QTest::qWaitFor([&] { return text.has_value(); }, 10000);
        // The placeholder matches no expected page text, so a missing answer shows up as a
        // readable comparison failure.
        return text.value_or(u"<no answer>"_s);
    }

    // A failed check returns from this helper only, not from the test that called it. Most callers
    // therefore leave the test with "return verifyFallback(...)", and those that go on still run
    // their later lines after a failure.
    static void verifyFallback(WebPreview &preview)
    {
        QCOMPARE(preview.status(), WebPreview::Status::failed);
        QVERIFY(preview.findChild<QWidget *>(u"webPreviewFallback"_s));
        QVERIFY(!preview.findChild<QWidget *>(u"webPreviewView"_s));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The theme is applied to the application before the first preview is built, so all tests
        // run with the same look whatever the desktop uses.
        theme::applyToApp(theme::buildAppThemeNamed(u"light"_s));
        server = std::make_unique<test::FakeServer>();
        // The routes are set once for all tests, while init() clears only the recorded requests.
        // The answer names its charset, so the page is decoded as UTF-8 without guessing.
        server->on(u"GET"_s, u"/page"_s,
                   test::ScriptedReply::raw(htmlPage("<p>Page from server</p>"), 200, "text/html; charset=utf-8"));
        // A permanent redirect with an absolute Location. It lets
        // addressWinsAndFollowsItsRedirect() see that the load goes from /old to /page.
        server->on(u"GET"_s, u"/old"_s,
                   test::ScriptedReply::raw({}, 301).withHeader("Location", (server->origin() + u"/page"_s).toUtf8()));
        // The picture comes from the client's own resources, so the server sends a real PNG and
        // the page can finish loading it. The tests look only at how often it was requested.
        QFile icon(u":/assets/icon/kelo_icon.png"_s);
        QVERIFY(icon.open(QIODevice::ReadOnly));
        server->on(u"GET"_s, u"/logo.png"_s, test::ScriptedReply::raw(icon.readAll(), 200, "image/png"));
    }

    void init()
    {
        // Set again before every test, because several tests point it at a module that does not
        // exist and would otherwise leave the next ones with the fallback.
        web_preview::setEngineModule(engineModule());
        opened.clear();
        openerWorks = true;
        // The opener captures this object and keeps what it was given. Its result stands for the
        // success of the opening, which lets a test act out a desktop that cannot open the
        // address.
        web_preview::setUrlOpener([this](const QUrl &url) {
            opened.append(url);
            return openerWorks;
        });
        // Request counts start from zero in each test, so a comparison with 1 speaks only of the
        // page that test loaded.
        server->clearRequests();
    }

    // Takes back the opener that refers to this object, so no such reference stays installed
    // between tests or after the last one.
    void cleanup() { web_preview::setUrlOpener({}); }

    // Runs first: nothing else may have loaded the engine into this process.
    void engineLoadsOnlyWhenShown()
    {
#ifndef Q_OS_LINUX
        QSKIP("reads the process's mapped libraries from /proc");
#endif
        // Built with content but never shown: having HTML to display must not be enough to load
        // the engine.
        WebPreview hidden({.html = u"<p>hidden</p>"_s});
        test::drainEvents();   // a start asked for would have run
        QVERIFY2(!engineLibraryMapped(), "the engine was loaded before any preview was shown");
        auto preview = shown({.html = u"<p>shown</p>"_s});
        if (started(*preview))
            QVERIFY(engineLibraryMapped());
        else
            verifyFallback(*preview);
    }

    void showsHtmlWithItsPictures()
    {
        // The Armenian words show that text beyond ASCII passes through the engine unharmed. The
        // picture has an absolute address, because this preview is given no base to resolve a
        // relative one.
        const QString html = QString::fromUtf8(htmlPage("<p>Բարև, preview</p><img src=\"" + server->origin().toUtf8()
                                                        + "/logo.png\">"));
        auto preview = shown({.html = html, .fallbackText = u"Բարև, preview"_s});
        QSignalSpy loads(preview.get(), &WebPreview::pageLoaded);
        if (!started(*preview))
            return verifyFallback(*preview);
        QVERIFY(loaded(loads));
        // The first argument of pageLoaded tells whether the load succeeded. Its arrival alone
        // would not prove that the page is there.
        QCOMPARE(loads.first().first().toBool(), true);
        QCOMPARE(pageText(*preview).trimmed(), u"Բարև, preview"_s);
        // Pictures of the page come from the web even though it has no local access.
        QCOMPARE(server->requestsTo(u"GET"_s, u"/logo.png"_s).size(), 1);
    }

    // A preview that goes takes the engine's view and page with it: nothing
    // of the engine keeps drawing for a closed dialog.
    void aClosedPreviewReleasesTheEnginesView()
    {
        auto preview = shown({.html = u"<p>closing</p>"_s});
        QSignalSpy loads(preview.get(), &WebPreview::pageLoaded);
        if (!started(*preview))
            return verifyFallback(*preview);
        QVERIFY(loaded(loads));
        // A QPointer turns null when its object is destroyed. After the reset below, it can tell
        // whether the view is gone without touching freed memory.
        const QPointer<QWidget> view = preview->findChild<QWidget *>(u"webPreviewView"_s);
        // The class is checked by name through Qt's meta-object data, so this test needs no engine
        // headers.
        QVERIFY(view && view->inherits("QWebEngineView"));
        QPointer<QObject> page;
        // The search goes through children at every depth, since the page need not be a direct
        // child of the view.
        for (QObject *child : view->findChildren<QObject *>()) {
            if (child->inherits("QWebEnginePage"))
                page = child;
        }
        QVERIFY(page);
        // No event loop runs between this and the checks below. View and page must therefore be
        // destroyed together with the preview, as a deletion put off with deleteLater() would
        // still be waiting.
        preview.reset();
        QVERIFY(!view);
        QVERIFY(!page);
        // Looks at every widget of the application, so a view that had been detached from the
        // preview and left without a parent would be found as well.
        const QList<QWidget *> widgets = QApplication::allWidgets();
        QVERIFY(std::none_of(widgets.cbegin(), widgets.cend(), [](const QWidget *w) { return w->inherits("QWebEngineView"); }));
    }

    // Server HTML as a mail client shows a message: nothing from the network
    // (here a picture and a frame) until the user asks on the bar over it;
    // then the page loads again with them, and new HTML holds them back again.
    void serverHtmlLoadsRemoteContentOnlyWhenAsked()
    {
        const QByteArray origin = server->origin().toUtf8();
        // A picture and a frame are two different kinds of request. Holding back only pictures
        // would let the frame reach the server and fail the check on /page.
        const QString html = QString::fromUtf8(htmlPage("<p>Run mail</p><img src=\"" + origin + "/logo.png\">"
                                                        "<iframe src=\"" + origin + "/page\"></iframe>"));
        auto preview = shown({.html = html, .remoteOnRequest = true});
        QSignalSpy loads(preview.get(), &WebPreview::pageLoaded);
        if (!started(*preview))
            return verifyFallback(*preview);
        QVERIFY(loaded(loads));
        QCOMPARE(pageText(*preview).trimmed(), u"Run mail"_s);
        auto *bar = preview->findChild<QWidget *>(u"webPreviewRemoteBar"_s);
        QVERIFY(bar);
        // The bar may appear a little after the load has ended, so its visibility is waited for
        // and not read once.
        QTRY_VERIFY(bar->isVisible());
        QVERIFY(server->requestsTo(u"GET"_s, u"/logo.png"_s).isEmpty());
        QVERIFY(server->requestsTo(u"GET"_s, u"/page"_s).isEmpty());
        auto *show = bar->findChild<QPushButton *>(u"webPreviewShowImages"_s);
        QVERIFY(show);
        QCOMPARE(show->accessibleName(), i18n::tr(QStringLiteral("web.showImages")));

        // The click loads the page again, this time with its remote content, which is why the next
        // wait asks for a total of two loads.
        show->click();
        QVERIFY(loaded(loads, 2));
        // The first load sent nothing, so the single request for each address belongs to the load
        // after the click.
        QCOMPARE(server->requestsTo(u"GET"_s, u"/logo.png"_s).size(), 1);
        QCOMPARE(server->requestsTo(u"GET"_s, u"/page"_s).size(), 1);
        QVERIFY(!bar->isVisible());
        QVERIFY(opened.isEmpty());

        // The added paragraph makes this different HTML, so the user's consent to the earlier page
        // no longer counts. The bar comes back, and the picture's request count stays at 1 from
        // the load before.
        preview->setParams({.html = html + u"<p>again</p>"_s, .remoteOnRequest = true});
        QVERIFY(loaded(loads, 3));
        QTRY_VERIFY(bar->isVisible());
        QCOMPARE(server->requestsTo(u"GET"_s, u"/logo.png"_s).size(), 1);
    }

    // Without anything remote to hold back, no bar stands over the page.
    void serverHtmlWithoutRemoteContentHasNoBar()
    {
        // The picture is carried inside the page as a data: address. That does not count as
        // remote, so there is nothing for the user to allow.
        auto preview = shown({.html = QString::fromUtf8(htmlPage("<p>Plain</p><img src=\"data:image/gif;base64,"
                                                                 "R0lGODlhAQABAAAAACw=\">")),
                              .remoteOnRequest = true});
        QSignalSpy loads(preview.get(), &WebPreview::pageLoaded);
        if (!started(*preview))
            return verifyFallback(*preview);
        QVERIFY(loaded(loads));
        QCOMPARE(pageText(*preview).trimmed(), u"Plain"_s);
        // In this mode the bar exists even when it is not needed, so it is found here and only its
        // visibility tells the two cases apart.
        QVERIFY(!preview->findChild<QWidget *>(u"webPreviewRemoteBar"_s)->isVisible());
    }

    void addressWinsAndFollowsItsRedirect()
    {
        // Both html and url are given, and the url must win. It also points at the redirect, so
        // the text of /page can appear only if the redirect was followed.
        auto preview = shown({.html = u"<p>not this</p>"_s, .url = server->origin() + u"/old"_s});
        QSignalSpy loads(preview.get(), &WebPreview::pageLoaded);
        if (!started(*preview))
            return verifyFallback(*preview);
        QVERIFY(loaded(loads));
        QCOMPARE(pageText(*preview).trimmed(), u"Page from server"_s);
        QCOMPARE(server->requestsTo(u"GET"_s, u"/page"_s).size(), 1);
        // A redirect of the preview's own load stays inside the preview and is not treated as a
        // link to be sent to the browser.
        QVERIFY(opened.isEmpty());
    }

    void scriptsRunOnlyWhenAsked_data()
    {
        QTest::addColumn<bool>("javaScript");
        QTest::addColumn<QString>("expected");
        QTest::newRow("off by default") << false << u"static"_s;
        QTest::newRow("on when asked") << true << u"scripted"_s;
    }
    void scriptsRunOnlyWhenAsked()
    {
        QFETCH(bool, javaScript);
        QFETCH(QString, expected);
        // The script replaces the paragraph's text, so the page itself reports whether it ran:
        // "static" means it did not, "scripted" means it did.
        const QString html = QString::fromUtf8(
            htmlPage("<p id=\"t\">static</p><script>document.getElementById('t').textContent = 'scripted';</script>"));
        auto preview = shown({.html = html, .javaScript = javaScript});
        QSignalSpy loads(preview.get(), &WebPreview::pageLoaded);
        if (!started(*preview))
            return verifyFallback(*preview);
        QVERIFY(loaded(loads));
        QCOMPARE(pageText(*preview).trimmed(), expected);
    }

    // The first preview of the process joins a window already on screen: the
    // window keeps its native window, the field being typed in keeps the
    // keyboard while the page loads, Tab enters the page and leaves it again
    // at once, and nothing of the start is warned about.
    void theKeyboardStaysWhereItWas()
    {
        // The message handler is a plain function pointer and cannot capture locals, so the list
        // has to be static. It is cleared first because a static keeps its content between runs.
        static QStringList warnings;
        warnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
            // The test platform's own limits (no window sizing hints) are no fault.
            if (type >= QtWarningMsg && !text.startsWith(u"This plugin does not support"_s))
                warnings.append(text);
        });
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *title = new QLineEdit;
        auto *slug = new QLineEdit;
        column->addWidget(title);
        column->addWidget(slug);
        window.resize(600, 500);
        window.show();
        // Only an active window gives one of its widgets the keyboard, so the focus checks below
        // would mean nothing before this.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The window's native handle from before the preview joins. Qt may recreate a window's
        // native counterpart when a child needs another kind of drawing surface, and the handle
        // would then differ from this one.
        const WId native = window.winId();
        title->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(title->hasFocus());

        // Created without a parent. Inserting it into the layout makes it a child of the window,
        // which then destroys it.
        auto *preview = new WebPreview({.html = u"<p>Page <a href='https://example.com'>with a link</a></p>"_s});
        QSignalSpy loads(preview, &WebPreview::pageLoaded);
        // Index 1 puts the preview between the two fields, and the stretch gives it the remaining
        // height.
        column->insertWidget(1, preview, 1);
        preview->show();
        const bool engine = started(*preview);
        if (engine)
            QVERIFY(loaded(loads));
        // Lets late focus changes and messages arrive, so the checks below see the settled state
        // and not a lucky moment.
        test::drainEvents();
        // The former handler goes back before the checks, because a failed check leaves the
        // function at once.
        qInstallMessageHandler(previous);
        QCOMPARE(window.winId(), native);
        QVERIFY(title->hasFocus());
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));
        if (!engine)
            QSKIP("no web engine: the fallback's text box follows the application's Tab rules");
        // Qt honours this attribute only when it is set before the application object exists, so
        // it has to come from the program's start and cannot be added when a preview is first
        // shown.
        QVERIFY(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));

        // Tabbed into, one Tab (or Backtab) takes the keyboard out again, links or not.
        auto *page = preview->findChild<QWidget *>(u"webPreviewView"_s);
        // The view must accept focus by Tab, or the loop below would test a page that the keyboard
        // cannot reach.
        QVERIFY(page && (page->focusPolicy() & Qt::TabFocus));
        for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
            page->setFocus(Qt::TabFocusReason);
            // The engine may pass the focus on to a widget inside the view. Any descendant of the
            // preview is therefore accepted, and the key is sent to whichever widget holds the
            // focus.
            QTRY_VERIFY(preview->isAncestorOf(QApplication::focusWidget()));
            QTest::keyClick(QApplication::focusWidget(), key);
            // Either field will do, since Tab and Backtab leave in different directions. What
            // counts is that one key press is enough, although the page holds a link that could
            // have taken the focus first.
            QTRY_VERIFY(QApplication::focusWidget() == title || QApplication::focusWidget() == slug);
        }
    }

    // A page whose script opens a pop-up and clicks a link away: no window
    // appears, the page stays, and no browser tab opens (only the user's own
    // click sends a link there).
    void staysOnItsPageAndItsScriptsOpenNothing()
    {
        const QByteArray origin = server->origin().toUtf8();
        // The script tries both ways out: a new window, and a link it clicks itself. The second
        // click catches a guard that would stop only the first attempt.
        const QString html = QString::fromUtf8(htmlPage(
            "<p>Stay here</p><a id=\"away\" href=\"" + origin + "/elsewhere\">away</a><script>window.open('" + origin
            + "/popup'); document.getElementById('away').click(); document.getElementById('away').click();</script>"));
        // Counted before the preview exists, so the comparison at the end allows exactly one new
        // top-level window.
        const int windows = int(QApplication::topLevelWidgets().size());
        auto preview = shown({.html = html, .javaScript = true});
        QSignalSpy loads(preview.get(), &WebPreview::pageLoaded);
        if (!started(*preview))
            return verifyFallback(*preview);
        QVERIFY(loaded(loads));
        // A round trip through the page: what its script asked for before has reached us.
        const QString text = pageText(*preview);
        // A containment check, because the page's text also includes the word of the link.
        QVERIFY(text.contains(u"Stay here"_s));
        QCoreApplication::processEvents();   // an opening is handed on a turn later
        QCOMPARE(opened, QList<QUrl>{});
        // Neither address was fetched, so the attempts were stopped before any request and not
        // merely kept out of sight.
        QVERIFY(server->requestsTo(u"GET"_s, u"/elsewhere"_s).isEmpty());
        QVERIFY(server->requestsTo(u"GET"_s, u"/popup"_s).isEmpty());
        QCOMPARE(int(QApplication::topLevelWidgets().size()), windows + 1);   // the preview itself
    }

    void updatesReloadOnlyWhatChanged()
    {
        auto preview = shown({.html = u"<p>first</p>"_s});
        QSignalSpy loads(preview.get(), &WebPreview::pageLoaded);
        if (!started(*preview))
            return verifyFallback(*preview);
        QVERIFY(loaded(loads));
        auto *view = preview->findChild<QWidget *>(u"webPreviewView"_s);
        QVERIFY(view);

        // The signal is named as a string because the view is known here only as a QWidget. From
        // this line on the local name hides the helper started(), so the helper cannot be called
        // further down.
        QSignalSpy started(view, SIGNAL(loadStarted()));
        // The HTML is the same and only the zoom differs. Such a change must be applied to the
        // page in place, without loading it again.
        preview->setParams({.html = u"<p>first</p>"_s, .zoom = 1.25});
        // A round trip through the page: a load the change began has started by its end.
        QCOMPARE(pageText(*preview).trimmed(), u"first"_s);
        QCOMPARE(started.count(), 0);
        QCOMPARE(loads.count(), 1);

        // New HTML does cause a load, the second in total, as the zoom change added none.
        preview->setParams({.html = u"<p>second</p>"_s});
        QVERIFY(loaded(loads, 2));
        QCOMPARE(pageText(*preview).trimmed(), u"second"_s);
        // The same view object is still in use: new content is loaded into it and the engine's
        // widget is not rebuilt.
        QCOMPARE(preview->findChild<QWidget *>(u"webPreviewView"_s), view);
    }

    // HTML up to the engine's limit is shown whole; beyond it the fallback
    // shows instead of a blank page.
    void htmlAtTheEnginesLimit()
    {
        // Two MiB are 2,097,152 characters. Taking off 200 and adding the 7 characters of the tags
        // gives 2,096,959, just below that mark. Each x is one byte in UTF-8, so characters and
        // bytes agree.
        const QString fits = u"<p>"_s + QString(2 * 1024 * 1024 - 200, u'x') + u"</p>"_s;
        QVERIFY(web_preview::fitsInPage(fits));
        auto preview = shown({.html = fits});
        QSignalSpy loads(preview.get(), &WebPreview::pageLoaded);
        if (started(*preview)) {
            QVERIFY(loaded(loads));
            QCOMPARE(loads.first().first().toBool(), true);
            // The 7 taken off are the tags, 3 for the opening and 4 for the closing one. The rest
            // must come back complete, which rules out a page that was cut short.
            QCOMPARE(pageText(*preview).trimmed().size(), fits.size() - 7);
        }
        // Another 200 characters give 2,097,159, which is 7 more than two MiB.
        const QString tooBig = fits + QString(200, u'x');
        QVERIFY(!web_preview::fitsInPage(tooBig));
        auto big = shown({.html = tooBig, .fallbackText = u"big"_s});
        // The result is not needed, because the fallback must show with or without the engine. The
        // call only waits until the status leaves starting.
        started(*big);
        verifyFallback(*big);
    }

    void fallbackWithoutEngine_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("fallbackText");
        QTest::addColumn<QString>("fallbackNote");
        QTest::addColumn<QString>("openLabel");
        QTest::addColumn<QString>("shownText");
        QTest::addColumn<QString>("shownLabel");
        // With no label given, the button takes the translated default. The empty note means that
        // no note text is expected.
        QTest::newRow("address wins over html")
            << u"https://kelo.example/site"_s << u"<p>page</p>"_s << u"Site text"_s << QString() << QString()
            << u"Site text"_s << i18n::tr(QStringLiteral("wp.openInBrowser"));
        // With no fallback text given, the text box shows a dash and not the HTML source. The note
        // and the button label are used as given.
        QTest::newRow("html with note and label")
            << QString() << u"<h1>Բարև</h1>"_s << QString() << u"Saved version"_s << u"Open"_s << u"—"_s << u"Open"_s;
    }
    void fallbackWithoutEngine()
    {
        QFETCH(QString, url);
        QFETCH(QString, html);
        QFETCH(QString, fallbackText);
        QFETCH(QString, fallbackNote);
        QFETCH(QString, openLabel);
        QFETCH(QString, shownText);
        QFETCH(QString, shownLabel);
        // A module that cannot be found forces the fallback even in a build that has the engine,
        // so these rows run the same everywhere.
        web_preview::setEngineModule(QDir::tempPath() + u"/no_such_module.so"_s);

        auto preview = shown({.html = html, .url = url, .fallbackText = fallbackText,
                              .fallbackNote = fallbackNote, .openLabel = openLabel});
        QTRY_COMPARE(preview->status(), WebPreview::Status::failed);
        verifyFallback(*preview);
        QCOMPARE(preview->findChild<QTextEdit *>(u"webPreviewText"_s)->toPlainText(), shownText);
        auto *note = preview->findChild<QLabel *>(u"webPreviewNote"_s);
        // A row without a note passes whether the label is absent or merely empty.
        QCOMPARE(note ? note->text() : QString(), fallbackNote);
        auto *open = preview->findChild<QPushButton *>(u"webPreviewOpen"_s);
        QVERIFY(open);
        QCOMPARE(open->text(), shownLabel);

        open->click();
        open->click();
        QCOMPARE(opened.size(), 2);
        if (!url.isEmpty()) {
            // An address is passed on as it is, once for each click, and no file is written for
            // it.
            QCOMPARE(opened, (QList<QUrl>{QUrl(url), QUrl(url)}));
            return;
        }
        // Each opening writes its own folder, which lasts as long as the preview.
        QVERIFY(opened[0].isLocalFile() && opened[1].isLocalFile());
        // The second click must not write over the file of the first, which a browser may still be
        // reading.
        QVERIFY(opened[0] != opened[1]);
        for (const QUrl &file : opened) {
            QCOMPARE(QFileInfo(file.toLocalFile()).fileName(), u"preview.html"_s);
            QVERIFY(QFileInfo(file.toLocalFile()).dir().dirName().startsWith(u"kelo_preview"_s));
            // This preview was not asked to hold remote content back, so the file gets the policy
            // that lets web pictures and styles through.
            QCOMPARE(readFile(file.toLocalFile()), QString::fromUtf8(kBom) + web_preview::withContentPolicy(html, true));
        }
        // The files belong to the preview. Once it is gone the folders themselves must be gone
        // too, not only the files in them.
        preview.reset();
        for (const QUrl &file : opened)
            QVERIFY(!QFileInfo::exists(QFileInfo(file.toLocalFile()).path()));
    }

    // Relative addresses of the HTML resolve against its base: the server's
    // origin, where the page's pictures are.
    void htmlResolvesAgainstItsBase()
    {
        // The picture's address has no host, so it can reach the server only if the page was given
        // the base.
        const QString html = QString::fromUtf8(htmlPage("<p>Based</p><img src=\"/logo.png\">"));
        auto preview = shown({.html = html, .baseUrl = server->origin()});
        QSignalSpy loads(preview.get(), &WebPreview::pageLoaded);
        if (!started(*preview))
            return verifyFallback(*preview);
        QVERIFY(loaded(loads));
        QCOMPARE(pageText(*preview).trimmed(), u"Based"_s);
        QTRY_COMPARE(server->requestsTo(u"GET"_s, u"/logo.png"_s).size(), 1);
    }

    // Opened in the browser from the fallback, the file keeps the base in its head.
    void theFallbacksFileKeepsTheBase()
    {
        web_preview::setEngineModule(QDir::tempPath() + u"/no_such_module.so"_s);
        const QString html = u"<!DOCTYPE html><html><head><meta charset=\"UTF-8\"></head><body><img src=\"/a.png\"></body></html>"_s;
        auto preview = shown({.html = html, .baseUrl = u"http://127.0.0.1:8080"_s});
        QTRY_COMPARE(preview->status(), WebPreview::Status::failed);
        preview->findChild<QPushButton *>(u"webPreviewOpen"_s)->click();
        QCOMPARE(opened.size(), 1);
        // The expected order is doctype, policy, html, head, base, and then the original meta tag.
        // The base comes first in the head so that it applies to every address after it.
        QCOMPARE(readFile(opened.first().toLocalFile()),
                 QString::fromUtf8(kBom) + u"<!DOCTYPE html>"_s + policyTag(true)
                     + u"<html><head><base href=\"http://127.0.0.1:8080\"><meta charset=\"UTF-8\">"
                       "</head><body><img src=\"/a.png\"></body></html>"_s);
    }

    // The file of a preview that holds remote content back keeps it held back
    // in the browser until the user chose "Show images"; no script runs there.
    void theFallbacksFileKeepsTheBlock()
    {
        web_preview::setEngineModule(QDir::tempPath() + u"/no_such_module.so"_s);
        // There is no doctype or head here, so the policy goes to the very front. The script stays
        // in the text, and the policy's script-src 'none' is what keeps it from running.
        const QString html = u"<p>Mail</p><img src=\"https://tracker.example/pixel.gif\"><script>x()</script>"_s;
        auto preview = shown({.html = html, .remoteOnRequest = true});
        QTRY_COMPARE(preview->status(), WebPreview::Status::failed);
        preview->findChild<QPushButton *>(u"webPreviewOpen"_s)->click();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(readFile(opened.first().toLocalFile()), QString::fromUtf8(kBom) + policyTag(false) + html);
    }

    // Where the policy goes and what it lets through: nothing from outside the
    // file, or the web's pictures, styles, fonts and media when asked; never a
    // script, a form or a local file.
    void contentPolicy_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<bool>("remote");
        QTest::addColumn<QString>("result");
        QTest::newRow("before everything") << u"<html><head><title>x</title></head>"_s << false
                                           << policyTag(false) + u"<html><head><title>x</title></head>"_s;
        // The doctype is recognised in lower case and after a space. The policy has to follow it,
        // because a tag in front of a doctype makes browsers ignore the doctype and use quirks
        // mode.
        QTest::newRow("after the doctype") << u" <!doctype html><p>x"_s << true
                                           << u" <!doctype html>"_s + policyTag(true) + u"<p>x"_s;
        // A plain search for "<head>" would put the policy inside the comment, where it has no
        // effect, and the script after it would run.
        QTest::newRow("a head in a comment hides nothing") << u"<!--<head>--><script>x()</script>"_s << false
                                                           << policyTag(false) + u"<!--<head>--><script>x()</script>"_s;
        // Only a doctype at the start counts. Placing the policy after this one would leave the
        // paragraph before it uncovered.
        QTest::newRow("a doctype later is text") << u"<p>a</p><!DOCTYPE html>"_s << false
                                                 << policyTag(false) + u"<p>a</p><!DOCTYPE html>"_s;
    }
    void contentPolicy()
    {
        QFETCH(QString, html);
        QFETCH(bool, remote);
        QFETCH(QString, result);
        QCOMPARE(web_preview::withContentPolicy(html, remote), result);
    }

    void whereTheBaseGoes_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("result");
        // The tag is matched in any letter case and with attributes, and the original text is kept
        // as written.
        QTest::newRow("first in the head") << u"<html><HEAD lang=\"hy\"><title>x</title></head>"_s << u"http://o"_s
                                           << u"<html><HEAD lang=\"hy\"><base href=\"http://o\"><title>x</title></head>"_s;
        // A tag name that only begins with "head" must not match. Without a real head the base
        // goes before everything.
        QTest::newRow("a header is no head") << u"<header>x</header>"_s << u"http://o"_s
                                             << u"<base href=\"http://o\"><header>x</header>"_s;
        // The quote, both angle brackets and what lies between them are turned into entities:
        // "><script> becomes &quot;&gt;&lt;script&gt;. The address therefore cannot end the
        // attribute and start a tag of its own.
        QTest::newRow("quotes in the address stay inside it") << u"<head>"_s << u"http://o/\"><script>"_s
                                                              << u"<head><base href=\"http://o/&quot;&gt;&lt;script&gt;\">"_s;
        QTest::newRow("no base: as it is") << u"<head></head>"_s << QString() << u"<head></head>"_s;
    }

    void whereTheBaseGoes()
    {
        QFETCH(QString, html);
        QFETCH(QString, base);
        QFETCH(QString, result);
        QCOMPARE(web_preview::withBase(html, base), result);
    }

    void iconOnlyFallbackHasNoButton()
    {
        web_preview::setEngineModule(QDir::tempPath() + u"/no_such_module.so"_s);
        // Fallback text is given on purpose: in this mode it must not bring the text box back, and
        // only the badge may show.
        auto preview = shown({.html = u"<p>card</p>"_s, .iconOnly = true, .fallbackText = u"card"_s});
        QTRY_COMPARE(preview->status(), WebPreview::Status::failed);
        QVERIFY(preview->findChild<QLabel *>(u"webPreviewBadge"_s));
        QVERIFY(!preview->findChild<QPushButton *>(u"webPreviewOpen"_s));
        QVERIFY(!preview->findChild<QTextEdit *>(u"webPreviewText"_s));
    }

    void failedOpeningIsReported()
    {
        web_preview::setEngineModule(QDir::tempPath() + u"/no_such_module.so"_s);
        // Makes the opener report failure, which the preview has to pass on to the user in a snack
        // bar.
        openerWorks = false;
        auto preview = shown({.url = u"https://kelo.example/site"_s});
        QTRY_COMPARE(preview->status(), WebPreview::Status::failed);
        preview->findChild<QPushButton *>(u"webPreviewOpen"_s)->click();
        QTRY_VERIFY(SnackBar::current(preview.get()));
        QCOMPARE(SnackBar::current(preview.get())->message(), i18n::tr(QStringLiteral("web.openFailed")));
    }

    void navigationVerdicts_data()
    {
        // The order of these columns is the order of the values in each row. The expected verdict
        // stands before userPressed here, while the call in navigationVerdicts() takes userPressed
        // as its last argument.
        QTest::addColumn<QString>("url");
        QTest::addColumn<NavigationKind>("kind");
        QTest::addColumn<bool>("mainFrame");
        QTest::addColumn<bool>("ownLoadPending");
        QTest::addColumn<NavigationVerdict>("verdict");
        QTest::addColumn<bool>("userPressed");
        const QString away = u"https://elsewhere.example/x"_s;
        QTest::newRow("own load") << u"data:text/html,x"_s << NavigationKind::typed << true << true
                                  << NavigationVerdict::allow << true;
        QTest::newRow("redirect of own load") << away << NavigationKind::redirect << true << true
                                              << NavigationVerdict::allow << true;
        // The same redirect as in the row above, but with no load of the preview's own under way.
        // That flag alone turns allow into refuse.
        QTest::newRow("redirect once shown") << away << NavigationKind::redirect << true << false
                                             << NavigationVerdict::refuse << true;
        QTest::newRow("clicked link") << away << NavigationKind::linkClicked << true << false
                                      << NavigationVerdict::openInBrowser << true;
        QTest::newRow("clicked link in a frame") << away << NavigationKind::linkClicked << false << false
                                                 << NavigationVerdict::openInBrowser << true;
        // A press of the user's is not enough: the scheme is judged as well, so links to local
        // files and javascript: addresses go nowhere.
        QTest::newRow("clicked link to a file") << u"file:///etc/passwd"_s << NavigationKind::linkClicked << true
                                                << false << NavigationVerdict::refuse << true;
        QTest::newRow("clicked javascript link") << u"javascript:alert(1)"_s << NavigationKind::linkClicked << true
                                                 << false << NavigationVerdict::refuse << true;
        QTest::newRow("form sent") << away << NavigationKind::formSubmitted << true << false
                                   << NavigationVerdict::refuse << true;
        // Refused even though an own load is pending, since a page may try to move away while it
        // is still loading. Only the typed load and its redirects profit from the pending flag.
        QTest::newRow("page moves itself") << away << NavigationKind::other << true << true
                                           << NavigationVerdict::refuse << true;
        QTest::newRow("back") << away << NavigationKind::backForward << true << false << NavigationVerdict::refuse << true;
        // In a frame the same kind of navigation is allowed, because frames fill themselves this
        // way. What a frame may fetch is a matter for the request filter.
        QTest::newRow("frame fills itself") << away << NavigationKind::other << false << false
                                            << NavigationVerdict::allow << true;
        // The rows above come right after a press of the user's; these without one.
        QTest::newRow("link clicked by a script") << away << NavigationKind::linkClicked << true << false
                                                  << NavigationVerdict::refuse << false;
        QTest::newRow("link clicked by a script in a frame") << away << NavigationKind::linkClicked << false << false
                                                             << NavigationVerdict::refuse << false;
        QTest::newRow("own load, no press needed") << u"data:text/html,x"_s << NavigationKind::typed << true << true
                                                   << NavigationVerdict::allow << false;
    }
    void navigationVerdicts()
    {
        QFETCH(QString, url);
        QFETCH(NavigationKind, kind);
        QFETCH(bool, mainFrame);
        QFETCH(bool, ownLoadPending);
        QFETCH(NavigationVerdict, verdict);
        QFETCH(bool, userPressed);
        QCOMPARE(web_preview::judgeNavigation(QUrl(url), kind, mainFrame, ownLoadPending, userPressed), verdict);
    }

    // Without a GPU context the engine is told to draw in software; flags
    // given by the user stay, and none comes twice.
    void softwarePathFlags_data()
    {
        QTest::addColumn<QByteArray>("given");
        QTest::addColumn<QByteArray>("used");
        QTest::newRow("none") << QByteArray() << QByteArray("--disable-gpu --disable-gpu-compositing");
        // Spaces around the given flags are trimmed, so the joined result has single spaces
        // throughout.
        QTest::newRow("the user's own") << QByteArray("  --lang=hy ")
                                        << QByteArray("--lang=hy --disable-gpu --disable-gpu-compositing");
        // The flag already present keeps its place, and only the missing one is added at the end.
        QTest::newRow("one already there") << QByteArray("--disable-gpu --lang=hy")
                                           << QByteArray("--disable-gpu --lang=hy --disable-gpu-compositing");
        // Flags are compared as whole words. A substring search would find "--disable-gpu" inside
        // "--disable-gpu-sandbox" and leave out the flag that is needed.
        QTest::newRow("a longer flag is not the same") << QByteArray("--disable-gpu-sandbox")
            << QByteArray("--disable-gpu-sandbox --disable-gpu --disable-gpu-compositing");
    }
    void softwarePathFlags()
    {
        QFETCH(QByteArray, given);
        QFETCH(QByteArray, used);
        QCOMPARE(web_preview::withoutGpu(given), used);
    }

    // What a preview may load, and what it holds back while the user has
    // not asked for remote content (local files are refused either way).
    void requestFilter_data()
    {
        // The two answers are independent: allowed says whether a request may ever be made, remote
        // whether it waits for the user's consent.
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<bool>("remote");
        QTest::newRow("web") << u"https://cdn.example/a.png"_s << true << true;
        QTest::newRow("plain http on the local network") << u"http://192.168.1.1/router.png"_s << true << true;
        QTest::newRow("socket") << u"wss://live.example/s"_s << true << true;
        // Content that is part of the page, or blank, never leaves the process, so it needs no
        // consent and does not call for the bar.
        QTest::newRow("inline data") << u"data:image/png;base64,AAAA"_s << true << false;
        QTest::newRow("blob of the page") << u"blob:null/1234"_s << true << false;
        QTest::newRow("blank frame") << u"about:blank"_s << true << false;
        // Here remote means anything from outside the page, which is why local files and resources
        // count as remote too. They are refused even after the user has asked for remote content.
        QTest::newRow("local file") << u"file:///etc/passwd"_s << false << true;
        QTest::newRow("client resources") << u"qrc:/assets/icon/kelo_icon.png"_s << false << true;
    }
    void requestFilter()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QFETCH(bool, remote);
        QCOMPARE(web_preview::allowsRequest(QUrl(url)), allowed);
        QCOMPARE(web_preview::isRemoteResource(QUrl(url)), remote);
    }

    void openExternalUrl_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("sent");   // empty: refused
        QTest::newRow("web address") << u"https://kelo.example/card/7"_s << u"https://kelo.example/card/7"_s;
        QTest::newRow("plain http") << u"http://kelo.example"_s << u"http://kelo.example"_s;
        QTest::newRow("mail address") << u"mailto:info@kelo.example"_s << u"mailto:info@kelo.example"_s;
        QTest::newRow("phone number") << u"tel:+37410555010"_s << u"tel:+37410555010"_s;
        // Everything after the address is cut off, so a link cannot add an attachment or a text to
        // the user's mail.
        QTest::newRow("a mail that attaches a file") << u"mailto:info@kelo.example?attach=/etc/passwd&body=x"_s
                                                     << u"mailto:info@kelo.example"_s;
        // %3F is an encoded question mark. It ends the address just as a plain one does, because a
        // mail program might decode it and read the rest as a query.
        QTest::newRow("an encoded query") << u"mailto:info@kelo.example%3Fattach=/etc/passwd"_s
                                          << u"mailto:info@kelo.example"_s;
        QTest::newRow("a number with a query") << u"tel:+37410555010?call=now#x"_s << u"tel:+37410555010"_s;
        // After the query is cut off no address is left, so the whole link is refused and no empty
        // mail is opened.
        QTest::newRow("a query and no address") << u"mailto:?to=a@kelo.example"_s << QString();
        QTest::newRow("empty mail address") << u"mailto:"_s << QString();
        QTest::newRow("script") << u"javascript:alert(1)"_s << QString();
        QTest::newRow("file address") << u"file:///etc/passwd"_s << QString();
        QTest::newRow("missing file") << QDir::tempPath() + u"/no_such_file.html"_s << QString();
        // Existing on the disk is not enough for a local path: it must also be a file the client
        // wrote or the user picked.
        QTest::newRow("a document of the system") << u"/etc/hostname"_s << QString();
        QTest::newRow("program") << u"/bin/sh"_s << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void openExternalUrl()
    {
        QFETCH(QString, target);
        QFETCH(QString, sent);
        // The function must return true exactly when a row expects something to be sent, and the
        // comparison below checks that the opener received that and nothing more.
        QCOMPARE(web_preview::openExternalUrl(target), !sent.isEmpty());
        QCOMPARE(opened, sent.isEmpty() ? QList<QUrl>{} : QList<QUrl>{QUrl(sent)});
    }

    // Local files open only when the client wrote them or the user chose them.
    void opensOnlyItsOwnFiles()
    {
        auto folder = PreviewFolder::write(u"<p>doc</p>"_s);
        QVERIFY(folder);
        const QString saved = folder->path() + u"/saved.pdf"_s;
        // Writing through file_dialogs is what marks this file as the client's own, so it may be
        // opened later.
        QVERIFY(file_dialogs::writeAll(saved, "%PDF"));
        const QString picked = folder->path() + u"/picked.pdf"_s;
        const QString stranger = folder->path() + u"/named_by_the_server.pdf"_s;
        // Both files are written with a plain QFile, past file_dialogs, so at this point neither
        // is known as written or chosen.
        for (const QString &path : {picked, stranger}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("%PDF") == 4);
        }
        // Stands in for the file dialog and answers at once with the picked path. Asking through
        // askOpenPath() is what makes that file one the user chose.
        file_dialogs::setOpenDialog([picked](QWidget *, const QString &, const QString &) { return picked; });
        const auto chosen = test::await(file_dialogs::askOpenPath(nullptr, u"Open"_s));
        file_dialogs::setOpenDialog({});
        QVERIFY(chosen.ok());

        QVERIFY(web_preview::openExternalUrl(folder->filePath()));
        QVERIFY(web_preview::openExternalUrl(saved));
        QVERIFY(web_preview::openExternalUrl(picked));
        // It has the same folder, type and content as the picked file. The only difference is that
        // nobody chose it, so the refusal depends on where the path came from.
        QVERIFY(!web_preview::openExternalUrl(stranger));
        QCOMPARE(opened, (QList<QUrl>{QUrl::fromLocalFile(folder->filePath()), QUrl::fromLocalFile(saved),
                                      QUrl::fromLocalFile(picked)}));
    }

    // A press of the user's on the view, or on what the engine put inside it
    // later, lets one link out; typing or nothing lets none.
    void userPressesCountOnce()
    {
        QWidget view;
        // Starts watching the view while it has no children, so the widgets added below test that
        // later ones are picked up as well.
        web_preview::UserGestures gestures(&view);
        QVERIFY(!gestures.take());
        auto *input = new QWidget(&view);   // as the engine adds the widget that takes the input
        auto *inner = new QWidget(input);
        QTest::mouseClick(inner, Qt::LeftButton);
        QVERIFY(gestures.take());
        // Taking a press uses it up, so one click cannot let a second link out.
        QVERIFY(!gestures.take());
        QTest::keyClick(input, Qt::Key_A);
        QVERIFY(!gestures.take());
        // Return counts as a press, unlike a letter, because it is the key that follows a focused
        // link.
        QTest::keyClick(input, Qt::Key_Return);
        QVERIFY(gestures.take());
        QTest::mouseClick(&view, Qt::LeftButton);
        QVERIFY(gestures.take());
    }

    // Folders held by a running client survive the start-up sweep; those of
    // a client that ended (its lock left behind) or never locked are removed.
    void staleFoldersRemovedAtStartUp()
    {
        // Opened without any preview, so the folders are held by the running process itself. Two
        // calls with the same HTML must still give two separate folders.
        QVERIFY(web_preview::openHtmlExternally(u"<p>one</p>"_s));
        QVERIFY(web_preview::openHtmlExternally(u"<p>one</p>"_s));
        QCOMPARE(opened.size(), 2);
        QVERIFY(opened[0] != opened[1]);
        const QString live = QFileInfo(opened[0].toLocalFile()).path();

        // The names begin with kelo_preview, as the folders of the client do, so the sweep takes
        // them for its own.
        QTemporaryDir crashed(QDir::tempPath() + u"/kelo_preview_test_XXXXXX"_s);
        QTemporaryDir unlocked(QDir::tempPath() + u"/kelo_preview_test_XXXXXX"_s);
        // Removing the folders is the job of the sweep under test. Automatic removal is switched
        // off so that nothing else can delete them.
        crashed.setAutoRemove(false);
        unlocked.setAutoRemove(false);
        QVERIFY(crashed.isValid() && unlocked.isValid());
        QVERIFY(QFile(crashed.filePath(u"preview.html"_s)).open(QIODevice::WriteOnly));
        // A lock as a client leaves it when it dies: taken, then owned by a process that is gone.
        QByteArray lockText;
        {
            // The lock is taken for real so that the file has the format QLockFile writes. It is
            // read before the block ends, because releasing the lock deletes the file.
            QLockFile lock(crashed.filePath(u"owner.lock"_s));
            QVERIFY(lock.tryLock(0));
            QFile file(crashed.filePath(u"owner.lock"_s));
            QVERIFY(file.open(QIODevice::ReadOnly));
            lockText = file.readAll();
        }
        // A short process supplies an id that really existed. The id must be read before the
        // process finishes, since QProcess no longer reports it afterwards.
        QProcess gone;
        gone.start(u"true"_s, {});
        QVERIFY(gone.waitForStarted());
        const qint64 deadPid = gone.processId();
        QVERIFY(gone.waitForFinished());
        QFile lockFile(crashed.filePath(u"owner.lock"_s));
        QVERIFY(lockFile.open(QIODevice::WriteOnly));
        // The first line of a lock file is the owner's process id. Only that line is replaced:
        // "4321" and the rest becomes the dead id followed by the same rest from the first line
        // break on. The host name stays valid, so QLockFile can look up the process and find it
        // gone.
        lockFile.write(QByteArray::number(deadPid) + lockText.mid(lockText.indexOf('\n')));
        lockFile.close();

        // At least two, not exactly two, since the shared temporary directory may also hold
        // folders left by earlier runs.
        QVERIFY(web_preview::removeStalePreviewFolders() >= 2);
        QVERIFY(!QFileInfo::exists(crashed.path()));
        QVERIFY(!QFileInfo::exists(unlocked.path()));
        QVERIFY(QFileInfo::exists(live + u"/preview.html"_s));
        // The folder in use is untouched down to its content. The policy in the file also shows
        // that openHtmlExternally() holds remote content back when nothing else is asked for.
        QCOMPARE(readFile(live + u"/preview.html"_s), QString::fromUtf8(kBom) + policyTag(false) + u"<p>one</p>"_s);
    }
};

KELO_TEST_MAIN_PREPARED(TestWebPreview, web_preview::prepareApplication)
#include "test_web_preview.moc"
