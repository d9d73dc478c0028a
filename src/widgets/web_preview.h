#pragma once
// A web page shown inside a screen (an address or a piece of HTML), in the web
// engine module that is loaded the first time a preview is shown. When the
// engine is missing or cannot start, a fallback shows the caller's text and a
// button that opens the page in the default browser. HTML from the server can
// be shown as a mail client shows a message: nothing from the network loads
// (no tracking pixel, no host on the user's network) until the user presses
// "Show images" on the bar over it. The same file opens addresses and HTML
// outside the client.

#include "web_engine/web_engine_api.h"

#include <QElapsedTimer>
#include <QLockFile>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QStackedLayout;

namespace web_preview {

// The user's own presses (a mouse button; Enter or Space) on a widget and on
// everything put inside it later: what lets a page that runs scripts leave
// the preview, which its scripts clicking its links do not.
class UserGestures final : public QObject
{
public:
    explicit UserGestures(QWidget *watched);
    // Whether the user pressed within the last second; each press counts once.
    bool take();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch(QObject *object);

    QElapsedTimer pressed_;
};

} // namespace web_preview

// A new folder "kelo_preview…" in the system's temporary directory holding
// "preview.html" (or, made by create(), an empty one of another prefix). It is
// removed with this object; while it lives, a lock file tells other instances
// of the client that the folder is in use.
class PreviewFolder
{
public:
    // None when the folder or the file cannot be written.
    static std::unique_ptr<PreviewFolder> write(const QString &html);
    static std::unique_ptr<PreviewFolder> create(const QString &prefix);
    ~PreviewFolder();

    QString path() const { return dir_.path(); }
    QString filePath() const;

private:
    explicit PreviewFolder(const QString &prefix);

    QTemporaryDir dir_;
    QLockFile lock_;
};

struct WebPreviewParams {
    QString html{};                  // shown when there is no address
    QString url{};                   // an http(s) address; when set it wins over `html`
    std::optional<double> zoom{};    // none keeps the engine's default (or the last one set)
    bool iconOnly = false;           // the fallback is only a badge icon (small thumbnails)
    QString fallbackText{};          // plain text of the fallback, "—" when empty
    QString fallbackNote{};          // small note beside the fallback's button, none when empty
    QString openLabel{};             // the fallback's button, "Open in browser" when empty
    // Read when the view starts; a preview that runs scripts gets a profile of
    // its own, in memory only.
    bool javaScript = false;
    // HTML only: the address its relative addresses ("/uploads/...") resolve
    // against, the server's origin; none when empty.
    QString baseUrl{};
    // HTML only: every resource from the network is blocked until the user
    // asks for it on the bar the preview then shows; new HTML blocks again.
    bool remoteOnRequest = false;
};

class WebPreview final : public QWidget
{
    Q_OBJECT
public:
    enum class Status { starting, ready, failed };
    Q_ENUM(Status)

    explicit WebPreview(WebPreviewParams params, QWidget *parent = nullptr);
    ~WebPreview() override;

    // The parent's new parameters: the running view loads only what changed.
    void setParams(WebPreviewParams params);
    const WebPreviewParams &params() const { return params_; }
    Status status() const { return status_; }
    // The page's text without markup; empty when no view runs.
    void readPageText(std::function<void(const QString &)> done);

Q_SIGNALS:
    void statusChanged(WebPreview::Status status);
    void pageLoaded(bool ok);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void start();
    // Tab and Backtab in `widget` and all it holds move the focus out of the
    // preview, and the focus it takes on its own goes back.
    void keepTabOut(QWidget *widget);
    void fail();
    void setStatus(Status status);
    bool load();   // false: the engine cannot show this content
    bool acceptNavigation(const QUrl &url, web_engine::NavigationKind kind, bool mainFrame);
    bool allowRequest(const QUrl &url);
    void showRemoteBar();
    void showRemoteContent();
    void rebuildFallback();
    void openInBrowser();

    WebPreviewParams params_;
    Status status_ = Status::starting;
    bool started_ = false;
    QString loaded_;                  // the address or the HTML last loaded
    bool ownLoadPending_ = false;     // our load has not finished yet (its redirects are fine)
    QElapsedTimer lastLinkOpened_;
    bool remoteAllowed_ = false;      // the user asked for the remote content of this HTML
    bool remoteBlocked_ = false;      // some of it was held back
    QWidget *remoteBar_ = nullptr;
    QStackedLayout *stack_ = nullptr;
    QWidget *fallback_ = nullptr;
    QPointer<QWidget> keyboardBefore_;   // where the focus was when the engine started
    std::unique_ptr<web_engine::PageView> view_;
    std::unique_ptr<web_preview::UserGestures> gestures_;   // on the view, while it runs
    std::vector<std::unique_ptr<PreviewFolder>> openedFolders_;   // opened in the browser from the fallback
};

namespace web_preview {

// Hands an http(s) address, a mailto: or tel: address (the address alone,
// without query), or the path of a local file that is not a program and that
// the client saved or the user chose (file_dialogs::isOwnFile), to the
// system's default handler (never a shell command line). False when the
// target is refused or no handler took it.
bool openExternalUrl(const QString &target);
// An http(s), mailto: or tel: address (a local path is none).
bool isExternalAddress(const QString &target);
// Writes `html` into a new preview folder and opens its "preview.html". The
// folder stays until the client ends, so the browser can read it later.
bool openHtmlExternally(const QString &html);
// Removes the preview folders that no running client holds (left by an earlier
// run), and those of the prefixes given to removeStaleLater(). Called once,
// after the first screen; returns how many were removed.
int removeStalePreviewFolders();
// Has removeStalePreviewFolders() remove the stale folders of `prefix` too.
void removeStaleLater(const QString &prefix);
// The same for the locked folders of another prefix (see PreviewFolder::create).
int removeStaleFolders(const QString &prefix);

// What the engine needs of the application, said before the application
// object exists (Qt reads it only then): the OpenGL context its views share.
void prepareApplication();

// What the default handler receives; tests install a recorder. An empty
// opener restores the system's.
using UrlOpener = std::function<bool(const QUrl &)>;
void setUrlOpener(UrlOpener opener);
// The web engine module to load (by default the one beside the executable).
void setEngineModule(const QString &path);
// The engine of that module, loaded the first time it is asked for (and kept
// for the life of the process); none when the module does not load. Where no
// OpenGL context can be made, the engine is loaded on its software path.
web_engine::Engine *engine();
// The engine's Chromium flags with its GPU use turned off, the flags already
// given kept (and none twice).
QByteArray withoutGpu(const QByteArray &chromiumFlags);

enum class NavigationVerdict { allow, openInBrowser, refuse };
// A page may move only through the loads it was given (with their redirects)
// and inside its frames; a link clicked by the user (`userPressed`) goes to
// the browser instead, one clicked by a script nowhere.
NavigationVerdict judgeNavigation(const QUrl &url, web_engine::NavigationKind kind, bool mainFrame,
                                  bool ownLoadPending, bool userPressed);
// No resource of a preview comes from local files or the client's resources.
bool allowsRequest(const QUrl &url);
// A resource from the network, which a preview of server HTML holds back
// until asked: anything but the page's own inline data (data:, blob:, about:).
bool isRemoteResource(const QUrl &url);
// Whether the engine can show this HTML as a page (it has a size limit).
bool fitsInPage(const QString &html);
// The HTML with a content-security-policy first in its head that lets no
// script run and nothing load from outside the file, but pictures, styles,
// fonts and media from the web when `remote`: what a browser is given.
QString withContentPolicy(const QString &html, bool remote);
// The HTML with a <base> of `baseUrl` first in its head (first of all
// without one), so that a browser resolves its relative addresses as the
// preview did; unchanged when `baseUrl` is empty.
QString withBase(const QString &html, const QString &baseUrl);

} // namespace web_preview
