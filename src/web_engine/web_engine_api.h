#pragma once
// The boundary between the client and the web engine module. The module is a
// separate shared object, loaded the first time a web preview is shown, so that
// the client starts without the engine. Only this header is shared: the module
// does not link the client's libraries, and every decision about what a page
// may do is made by the client through the hooks.

#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtPlugin>
#include <functional>
#include <memory>

class QWidget;

namespace web_engine {

enum class NavigationKind { linkClicked, typed, formSubmitted, backForward, reload, redirect, other };

struct PageHooks {
    // Asked before every navigation of the page or of one of its frames; false refuses it.
    std::function<bool(const QUrl &url, NavigationKind kind, bool mainFrame)> acceptNavigation;
    // Asked for every resource the page requests; false blocks it.
    std::function<bool(const QUrl &url)> allowRequest;
    std::function<void(bool ok)> loadFinished;
    // The page's renderer ended: the view shows nothing any more.
    std::function<void()> crashed;
};

struct PageOptions {
    bool javaScript = false;
    // A profile of the view's own, kept in memory only (no cookies, cache or
    // storage shared with other views or left on disk).
    bool ownProfile = false;
};

class PageView
{
public:
    virtual ~PageView() = default;
    // The widget to place; it belongs to this object.
    virtual QWidget *widget() = 0;
    virtual void loadUrl(const QUrl &url) = 0;
    // Relative addresses of the HTML resolve against `baseUrl` (none when empty).
    virtual void loadHtml(const QString &html, const QUrl &baseUrl) = 0;
    virtual void setZoom(double factor) = 0;
    // Hands the page's text, without markup, to `done` once it is read.
    virtual void readText(std::function<void(const QString &)> done) = 0;
    // Runs `script` in the page, apart from the page's own scripts, and hands
    // its value to `done` (a string, number, boolean, list or map; invalid
    // when the script failed or the page went first).
    virtual void runScript(const QString &script, std::function<void(const QVariant &)> done) = 0;
};

class Engine
{
public:
    virtual ~Engine() = default;
    // A view with a white page background, pop-up windows denied, no access to
    // local files and scripts only when the options ask for them.
    virtual std::unique_ptr<PageView> createView(PageOptions options, PageHooks hooks) = 0;
};

} // namespace web_engine

#define KELO_WEB_ENGINE_IID "am.kelo.WebEngine/3"
Q_DECLARE_INTERFACE(web_engine::Engine, KELO_WEB_ENGINE_IID)
