// Qt WebEngine behind the interface of web_engine_api.h. Loaded on demand by
// the web preview; nothing else in the client links the engine.

#include "web_engine/web_engine_api.h"

#include <QObject>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineQuotaRequest>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <list>
#include <memory>
#include <utility>

namespace {

using web_engine::NavigationKind;

// The switch has no default label, so a compiler can warn about an unhandled type; a value outside
// the cases still ends as `other`.
NavigationKind kindOf(QWebEnginePage::NavigationType type)
{
    switch (type) {
    case QWebEnginePage::NavigationTypeLinkClicked: return NavigationKind::linkClicked;
    case QWebEnginePage::NavigationTypeTyped: return NavigationKind::typed;
    case QWebEnginePage::NavigationTypeFormSubmitted: return NavigationKind::formSubmitted;
    case QWebEnginePage::NavigationTypeBackForward: return NavigationKind::backForward;
    case QWebEnginePage::NavigationTypeReload: return NavigationKind::reload;
    case QWebEnginePage::NavigationTypeRedirect: return NavigationKind::redirect;
    case QWebEnginePage::NavigationTypeOther: break;
    }
    return NavigationKind::other;
}

// Puts the client's allowRequest hook in front of the page's resource requests. The hook is called
// without a check for an empty function, so it must be set.
class RequestFilter final : public QWebEngineUrlRequestInterceptor
{
public:
    RequestFilter(std::function<bool(const QUrl &)> allow, QObject *parent)
        : QWebEngineUrlRequestInterceptor(parent), allow_(std::move(allow))
    {
    }

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        // A refused request is blocked here; one that is allowed goes on unchanged.
        if (!allow_(info.requestUrl()))
            info.block(true);
    }

private:
    std::function<bool(const QUrl &)> allow_;
};

// Carries the client's hooks into Qt WebEngine and turns down what a preview does not offer. All
// four hooks are called unchecked, and calling an empty std::function throws, so createView()
// needs each of them filled in.
class Page final : public QWebEnginePage
{
public:
    Page(web_engine::PageOptions options, web_engine::PageHooks hooks, QWebEngineProfile *profile, QObject *parent)
        : QWebEnginePage(profile, parent), hooks_(std::move(hooks))
    {
        setBackgroundColor(Qt::white);
        // Copies the hook from hooks_, because the parameter `hooks` was moved from in the
        // initialiser list. The filter is a child of the page and goes with it.
        setUrlRequestInterceptor(new RequestFilter(hooks_.allowRequest, this));
        QWebEngineSettings *s = settings();
        // These are the page's own settings, not the profile's, so a view with scripts does not
        // switch them on for another view sharing the profile.
        s->setAttribute(QWebEngineSettings::JavascriptEnabled, options.javaScript);
        s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        // A file dropped on the view would otherwise be opened in it.
        s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
        s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        // A load never takes the keyboard from the field being typed in.
        s->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);

        // Requests such as camera, microphone or location are answered at once with a denial, so
        // no question reaches the user.
        connect(this, &QWebEnginePage::featurePermissionRequested, this,
                [this](const QUrl &origin, Feature feature) {
                    setFeaturePermission(origin, feature, PermissionDeniedByUser);
                });
        connect(this, &QWebEnginePage::quotaRequested, this, [](QWebEngineQuotaRequest r) { r.reject(); });
        connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
                [](QWebEngineRegisterProtocolHandlerRequest r) { r.reject(); });
        connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
                [](QWebEngineFileSystemAccessRequest r) { r.reject(); });
        connect(this, &QWebEnginePage::fullScreenRequested, this, [](QWebEngineFullScreenRequest r) { r.reject(); });
        connect(this, &QWebEnginePage::loadFinished, this, [this](bool ok) { hooks_.loadFinished(ok); });
        connect(this, &QWebEnginePage::renderProcessTerminated, this, [this] { hooks_.crashed(); });
    }

protected:
    // Runs before the navigation starts; false from the hook leaves the page where it is.
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        return hooks_.acceptNavigation(url, kindOf(type), isMainFrame);
    }
    // Without a page to load into, a pop-up or a link asking for a new window opens nothing.
    QWebEnginePage *createWindow(WebWindowType) override { return nullptr; }
    // An empty list is what a cancelled file dialog gives, so an upload field stays empty.
    QStringList chooseFiles(FileSelectionMode, const QStringList &, const QStringList &) override { return {}; }
    // A preview never opens dialogs of its own (they would also block the window).
    void javaScriptAlert(const QUrl &, const QString &) override {}
    // Scripts get the answer of a pressed Cancel and go on without waiting.
    bool javaScriptConfirm(const QUrl &, const QString &) override { return false; }
    bool javaScriptPrompt(const QUrl &, const QString &, const QString &, QString *) override { return false; }
    // The page's console output is dropped instead of reaching the client's log.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int, const QString &) override {}

private:
    web_engine::PageHooks hooks_;
};

// A memory-only profile that takes no downloads.
QWebEngineProfile *ownProfile()
{
    auto *profile = new QWebEngineProfile;   // no storage name: off the record
    profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    profile->setSpellCheckEnabled(false);
    QObject::connect(profile, &QWebEngineProfile::downloadRequested, profile,
                     [](QWebEngineDownloadRequest *download) { download->cancel(); });
    // Still has no parent: the View constructor must adopt it, and only after the page exists.
    return profile;
}

using ScriptDone = std::function<void(const QVariant &)>;
// The scripts of a view still waiting for their value.
using PendingScripts = std::list<std::shared_ptr<ScriptDone>>;

// The widget and the PageView are one object, so destroying the PageView destroys the widget, its
// page and, if it has one, its own profile.
class View final : public QWebEngineView, public web_engine::PageView
{
public:
    View(web_engine::PageOptions options, web_engine::PageHooks hooks)
    {
        setContextMenuPolicy(Qt::NoContextMenu);
        // The default profile is shared and belongs to Qt, which is why only an own profile is
        // given this view as parent below.
        QWebEngineProfile *profile = options.ownProfile ? ownProfile() : QWebEngineProfile::defaultProfile();
        // Qt WebEngine needs a profile to outlive its pages. QObject deletes children in the order
        // they were added, so the page must become a child first.
        auto *page = new Page(options, std::move(hooks), profile, this);
        // Children go in the order they came: the page before its profile.
        if (options.ownProfile)
            profile->setParent(this);
        setPage(page);
    }

    ~View() override
    {
        // Scripts never answered get no value; the engine's late answers find nobody.
        const PendingScripts pending = std::exchange(*pending_, {});
        // Walks a list already taken out of pending_, so a callback cannot change it during the
        // loop. Each entry is emptied before its call, which keeps it from being answered a second
        // time.
        for (const auto &done : pending) {
            if (ScriptDone call = std::exchange(*done, nullptr))
                call(QVariant());
        }
    }

    QWidget *widget() override { return this; }
    void loadUrl(const QUrl &url) override { load(url); }
    void loadHtml(const QString &html, const QUrl &baseUrl) override { setHtml(html, baseUrl); }
    void setZoom(double factor) override { setZoomFactor(factor); }
    // Returns before the text is read; the lambda holds `done` and no pointer to the view.
    void readText(std::function<void(const QString &)> done) override
    {
        page()->toPlainText([done = std::move(done)](const QString &text) { done(text); });
    }
    // The callback is shared between pending_ and the engine's lambda. Whichever gets there first,
    // the answer or the destructor, takes the function out and leaves null, so `done` runs once.
    void runScript(const QString &script, ScriptDone done) override
    {
        auto call = std::make_shared<ScriptDone>(std::move(done));
        pending_->push_back(call);
        // Weak, because the engine may answer after the view is gone; lock() then gives null and
        // the list is left alone.
        const std::weak_ptr<PendingScripts> pending = pending_;
        // ApplicationWorld sees the same document as the page's scripts but not their variables,
        // and they do not see its own.
        page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [call, pending](const QVariant &value) {
            ScriptDone answer = std::exchange(*call, nullptr);
            if (!answer)
                return;
            if (const auto list = pending.lock())
                list->remove(call);
            // Comes last: the entry has left the list by now, and the lambda touches nothing of
            // the view after this call.
            answer(value);
        });
    }

private:
    // Shared only so that the lambdas of runScript() can watch it weakly; it ends with the view.
    std::shared_ptr<PendingScripts> pending_ = std::make_shared<PendingScripts>();
};

} // namespace

// The plugin's root object. The cast to Engine compares the text of KELO_WEB_ENGINE_IID, so client
// and module must be built with the same one. It keeps no state between views.
class WebEngineModule final : public QObject, public web_engine::Engine
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KELO_WEB_ENGINE_IID)
    Q_INTERFACES(web_engine::Engine)

public:
    // The caller owns the view; deleting it through PageView works because that destructor is
    // virtual.
    std::unique_ptr<web_engine::PageView> createView(web_engine::PageOptions options,
                                                     web_engine::PageHooks hooks) override
    {
        return std::make_unique<View>(options, std::move(hooks));
    }
};

#include "web_engine_module.moc"
