#include "widgets/web_preview.h"

#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/progress_spinner.h"
#include "ui/file_dialogs.h"
#include "ui/snack_bar.h"

#include <QApplication>
#include <QChildEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHash>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QPluginLoader>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedLayout>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

Q_LOGGING_CATEGORY(lcWeb, "kelo.web", QtWarningMsg)

// Qt Gui's setter of the context every later context shares with: exported,
// but declared only in its private headers.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);

namespace {

using web_engine::NavigationKind;
using web_preview::NavigationVerdict;

const QString kFolderPrefix = QStringLiteral("kelo_preview");
const QString kFileName = QStringLiteral("preview.html");
const QString kLockName = QStringLiteral("owner.lock");
// The engine shows HTML as a data: address, and refuses addresses longer than this.
constexpr qsizetype kMaxPageAddress = 2 * 1024 * 1024;
// A page that clicks its own links (scripts can) opens at most one browser tab per second.
constexpr qint64 kLinkIntervalMs = 1000;
// How long a press of the user's lets the page it went to leave the preview.
constexpr qint64 kGestureMs = 1000;

bool isWebAddress(const QUrl &url)
{
    return url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https") && !url.host().isEmpty();
}

// An e-mail address or phone number for the mail or call handler.
bool isContactAddress(const QUrl &url)
{
    return url.isValid() && (url.scheme() == u"mailto" || url.scheme() == u"tel") && !url.path().isEmpty();
}

// The prefixes of the folders whose stale ones go after start-up.
QStringList &stalePrefixes()
{
    static QStringList prefixes{kFolderPrefix};
    return prefixes;
}

web_preview::UrlOpener &urlOpener()
{
    static web_preview::UrlOpener opener;
    return opener;
}

QString &engineModule()
{
    static QString path;
    return path;
}

// Whether `context` can be made current on this display.
bool drawsWith(QOpenGLContext &context)
{
    QOffscreenSurface surface;
    surface.create();
    if (!surface.isValid() || (!context.isValid() && !context.create()))
        return false;
    const bool current = context.makeCurrent(&surface);
    if (current)
        context.doneCurrent();
    return current;
}

// Said before the engine starts. It draws with OpenGL contexts shared with
// one of the application's, which Qt makes when the application starts, told
// so by prepareApplication() (an application made without it gets the context
// here). Without a GPU context the engine would try GL for every frame it
// draws and log each failure: it draws in software.
void chooseRenderPath()
{
    QOpenGLContext *shared = QOpenGLContext::globalShareContext();
    if (!shared) {
        // The engine reads the shared context even when it draws in software.
        shared = new QOpenGLContext(qApp);
        qt_gl_set_global_share_context(shared);
    }
    if (drawsWith(*shared))
        return;
    qCInfo(lcWeb) << "no OpenGL context: the web engine draws in software";
    qputenv("QT_QUICK_BACKEND", "software");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", web_preview::withoutGpu(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS")));
}

bool isTabKey(const QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    return (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
           && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

QString enginePath()
{
#ifdef Q_OS_WIN
    const QString suffix = QStringLiteral(".dll");
#else
    const QString suffix = QStringLiteral(".so");
#endif
    return engineModule().isEmpty()
               ? QCoreApplication::applicationDirPath() + QStringLiteral("/kelo_web_engine") + suffix
               : engineModule();
}

// A preview folder holding `html`, once its file was handed to the browser;
// the file runs no script and loads from the network only when `remote`.
std::unique_ptr<PreviewFolder> openInFolder(const QString &html, bool remote)
{
    auto folder = PreviewFolder::write(web_preview::withContentPolicy(html, remote));
    if (!folder || !web_preview::openExternalUrl(folder->filePath()))
        return nullptr;
    return folder;
}

QTextEdit *fallbackText(const QString &text)
{
    auto *edit = new QTextEdit;
    edit->setObjectName(QStringLiteral("webPreviewText"));
    edit->setAccessibleName(i18n::tr(QStringLiteral("common.preview")));
    edit->setReadOnly(true);
    edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    edit->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; border: none; padding: 4px; }"));
    edit->setFont(theme::font(13.5));
    edit->setPlainText(text.isEmpty() ? i18n::kDash : text);
    QTextCursor all(edit->document());
    all.select(QTextCursor::Document);
    QTextBlockFormat spacing;
    spacing.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
    all.mergeBlockFormat(spacing);
    return edit;
}

// A small wrapped note beside a preview's button.
QLabel *noteLabel(const QString &name, const QString &text, double pixels)
{
    auto *note = new QLabel(text);
    note->setObjectName(name);
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    note->setFont(theme::font(pixels));
    return note;
}

// A preview's small text button with an accent icon.
QPushButton *textButton(const QString &name, const QString &icon, const QString &label)
{
    QPushButton *button = ui::labelButton(name, label, icon,
                                          {.fill = ui::ButtonFill::text, .size = ui::ButtonSize::small,
                                           .iconSize = 14});
    button->setCursor(theme::clickCursor(true));
    return button;
}

// The bar over a preview whose remote content is held back: what happened
// and the button that loads it.
QFrame *remoteContentBar(QWidget *parent, std::function<void()> show)
{
    auto *bar = new QFrame(parent);
    bar->setObjectName(QStringLiteral("webPreviewRemoteBar"));
    bar->setStyleSheet(QStringLiteral("QFrame#webPreviewRemoteBar { background: %1; border-bottom: 1px solid %2; }")
                           .arg(theme::css(T::field), theme::css(T::border)));
    auto *row = ui::paddedRow(bar, {10, 4, 4, 4}, 8);
    auto *icon = new QLabel;
    icon->setPixmap(icons::icon(QStringLiteral("image_not_supported"), &T::muted).pixmap(16, 16));
    row->addWidget(icon);
    const QString text = i18n::tr(QStringLiteral("web.remoteBlocked"));
    row->addWidget(noteLabel(QStringLiteral("webPreviewRemoteNote"), text, 12), 1);
    QPushButton *button = textButton(QStringLiteral("webPreviewShowImages"), QStringLiteral("image"),
                                     i18n::tr(QStringLiteral("web.showImages")));
    QObject::connect(button, &QPushButton::clicked, bar, std::move(show));
    row->addWidget(button);
    bar->setAccessibleName(text);
    return bar;
}

} // namespace

// --- PreviewFolder ------------------------------------------------------------

PreviewFolder::PreviewFolder(const QString &prefix)
    : dir_(QDir::tempPath() + QLatin1Char('/') + prefix + QStringLiteral("_XXXXXX")),
      lock_(dir_.filePath(kLockName))
{
    lock_.setStaleLockTime(0);   // held only while its process runs
}

PreviewFolder::~PreviewFolder()
{
    lock_.unlock();   // before the folder goes with dir_
}

QString PreviewFolder::filePath() const { return dir_.filePath(kFileName); }

std::unique_ptr<PreviewFolder> PreviewFolder::create(const QString &prefix)
{
    std::unique_ptr<PreviewFolder> folder(new PreviewFolder(prefix));
    if (!folder->dir_.isValid() || !folder->lock_.tryLock(0))
        return nullptr;
    return folder;
}

std::unique_ptr<PreviewFolder> PreviewFolder::write(const QString &html)
{
    std::unique_ptr<PreviewFolder> folder = create(kFolderPrefix);
    if (!folder)
        return nullptr;
    // The byte-order mark makes every browser read the file as UTF-8, whatever the HTML declares.
    if (!file_dialogs::writeAll(folder->filePath(), QByteArray("\xEF\xBB\xBF") + html.toUtf8())) {
        qCWarning(lcWeb) << "could not write a preview file";
        return nullptr;
    }
    return folder;
}

// --- web_preview ----------------------------------------------------------------

namespace web_preview {

bool openExternalUrl(const QString &target)
{
    QUrl url(target.trimmed(), QUrl::StrictMode);
    if (isContactAddress(url)) {
        // The address alone: a query could attach files to the mail or fill it in.
        const QString scheme = url.scheme();
        const QString address = url.path(QUrl::FullyDecoded).section(QLatin1Char('?'), 0, 0);
        url = QUrl();
        url.setScheme(scheme);
        url.setPath(address);
        if (!isContactAddress(url))
            return false;
    } else if (!isWebAddress(url)) {
        const QFileInfo file(target);
        if (!file.isAbsolute() || !file.isFile() || file.isExecutable() || !file_dialogs::isOwnFile(target)) {
            qCWarning(lcWeb) << "refused to open a target that is neither a web address nor a document of ours";
            return false;
        }
        url = QUrl::fromLocalFile(file.absoluteFilePath());
    }
    const UrlOpener &opener = urlOpener();
    return opener ? opener(url) : QDesktopServices::openUrl(url);
}

bool isExternalAddress(const QString &target)
{
    const QUrl url(target.trimmed(), QUrl::StrictMode);
    return isWebAddress(url) || isContactAddress(url);
}

bool openHtmlExternally(const QString &html)
{
    static std::vector<std::unique_ptr<PreviewFolder>> kept;   // removed when the client ends
    auto folder = openInFolder(html, false);
    if (!folder)
        return false;
    kept.push_back(std::move(folder));
    return true;
}

int removeStalePreviewFolders()
{
    int removed = 0;
    for (const QString &prefix : std::as_const(stalePrefixes()))
        removed += removeStaleFolders(prefix);
    return removed;
}

void removeStaleLater(const QString &prefix)
{
    if (!stalePrefixes().contains(prefix))
        stalePrefixes().append(prefix);
}

int removeStaleFolders(const QString &prefix)
{
    int removed = 0;
    const QFileInfoList folders = QDir(QDir::tempPath())
                                      .entryInfoList({prefix + QLatin1Char('*')},
                                                     QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QFileInfo &folder : folders) {
#ifdef Q_OS_UNIX
        if (folder.ownerId() != ::getuid())
            continue;   // the temporary directory may be shared with other users
#endif
        QLockFile lock(folder.absoluteFilePath() + QLatin1Char('/') + kLockName);
        lock.setStaleLockTime(0);
        if (!lock.tryLock(0))
            continue;   // a running client still uses it
        lock.unlock();
        if (QDir(folder.absoluteFilePath()).removeRecursively())
            ++removed;
    }
    return removed;
}

void prepareApplication() { QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); }

void setUrlOpener(UrlOpener opener) { urlOpener() = std::move(opener); }

void setEngineModule(const QString &path) { engineModule() = path; }

QByteArray withoutGpu(const QByteArray &chromiumFlags)
{
    QByteArray flags = chromiumFlags.trimmed();
    const QList<QByteArray> given = flags.split(' ');
    for (const QByteArray &flag : {QByteArrayLiteral("--disable-gpu"), QByteArrayLiteral("--disable-gpu-compositing")}) {
        if (!given.contains(flag))
            flags += (flags.isEmpty() ? QByteArray() : QByteArrayLiteral(" ")) + flag;
    }
    return flags;
}

web_engine::Engine *engine()
{
    static QHash<QString, web_engine::Engine *> engines;
    const QString path = enginePath();
    auto found = engines.constFind(path);
    if (found != engines.constEnd())
        return *found;
    static const bool pathChosen = (chooseRenderPath(), true);
    Q_UNUSED(pathChosen);
    QPluginLoader loader(path);
    auto *loaded = qobject_cast<web_engine::Engine *>(loader.instance());
    if (!loaded)
        qCWarning(lcWeb) << "web engine not available:" << loader.errorString();
    engines.insert(path, loaded);
    return loaded;
}

NavigationVerdict judgeNavigation(const QUrl &url, NavigationKind kind, bool mainFrame, bool ownLoadPending,
                                  bool userPressed)
{
    switch (kind) {
    case NavigationKind::typed:    // only the preview itself loads pages this way
    case NavigationKind::reload:
        return NavigationVerdict::allow;
    case NavigationKind::linkClicked:
        return isWebAddress(url) && userPressed ? NavigationVerdict::openInBrowser : NavigationVerdict::refuse;
    case NavigationKind::formSubmitted:
        return NavigationVerdict::refuse;
    case NavigationKind::redirect:
        return !mainFrame || ownLoadPending ? NavigationVerdict::allow : NavigationVerdict::refuse;
    case NavigationKind::backForward:
    case NavigationKind::other:
        break;
    }
    // Frames fill themselves as the page loads; the page itself moves only when told.
    return mainFrame ? NavigationVerdict::refuse : NavigationVerdict::allow;
}

bool allowsRequest(const QUrl &url)
{
    return !url.isLocalFile() && url.scheme() != u"qrc";
}

bool isRemoteResource(const QUrl &url)
{
    const QString scheme = url.scheme();
    return scheme != u"data" && scheme != u"blob" && scheme != u"about";
}

bool fitsInPage(const QString &html)
{
    constexpr qsizetype prefix = sizeof("data:text/html;charset=UTF-8,") - 1;
    return prefix + html.toUtf8().toPercentEncoding().size() <= kMaxPageAddress;
}

QString withContentPolicy(const QString &html, bool remote)
{
    // http and https by name: "*" would also match the file: scheme of the written file.
    const QString sources = remote ? QStringLiteral(" http: https:") : QString();
    const QString policy = QStringLiteral("default-src 'none'; script-src 'none'; style-src 'unsafe-inline' data:")
                           + sources + QStringLiteral("; img-src data:") + sources + QStringLiteral("; font-src data:")
                           + sources + QStringLiteral("; media-src data:") + sources
                           + QStringLiteral("; form-action 'none'");
    const QString meta = QStringLiteral("<meta http-equiv=\"Content-Security-Policy\" content=\"") + policy
                         + QStringLiteral("\">");
    // Before anything the parser could read as markup (a <head> inside a
    // comment would hide a tag put after it): the parser makes the head for
    // it, so it stands first there. Only a leading doctype stays in front.
    static const QRegularExpression doctype(QStringLiteral("^\\s*<!doctype[^>]*>"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch found = doctype.match(html);
    return QString(html).insert(found.hasMatch() ? found.capturedEnd() : 0, meta);
}

QString withBase(const QString &html, const QString &baseUrl)
{
    if (baseUrl.isEmpty())
        return html;
    static const QRegularExpression head(QStringLiteral("<head(\\s[^>]*)?>"), QRegularExpression::CaseInsensitiveOption);
    const QString base = QStringLiteral("<base href=\"") + baseUrl.toHtmlEscaped() + QStringLiteral("\">");
    const QRegularExpressionMatch found = head.match(html);
    if (!found.hasMatch())
        return base + html;
    return QString(html).insert(found.capturedEnd(), base);
}

// Not a child of the watched widget: the preview owns it and ends it before the view.
UserGestures::UserGestures(QWidget *watched) { watch(watched); }

bool UserGestures::take()
{
    const bool fresh = pressed_.isValid() && pressed_.elapsed() < kGestureMs;
    pressed_.invalidate();
    return fresh;
}

void UserGestures::watch(QObject *object)
{
    object->installEventFilter(this);
    for (QObject *child : object->children())
        watch(child);
}

bool UserGestures::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        // The engine puts the widget that takes the input in later.
        watch(static_cast<QChildEvent *>(event)->child());
        break;
    case QEvent::MouseButtonPress:
        pressed_.start();
        break;
    case QEvent::KeyPress:
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            pressed_.start();
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
    return false;
}

} // namespace web_preview

// --- WebPreview -----------------------------------------------------------------

WebPreview::WebPreview(WebPreviewParams params, QWidget *parent) : QWidget(parent), params_(std::move(params))
{
    setAccessibleName(i18n::tr(QStringLiteral("common.preview")));
    auto *column = ui::bareColumn(this);
    remoteBar_ = remoteContentBar(this, [this] { showRemoteContent(); });
    remoteBar_->hide();
    column->addWidget(remoteBar_);
    auto *pages = new QWidget;
    stack_ = new QStackedLayout(pages);
    column->addWidget(pages, 1);
    auto *starting = new QWidget;
    auto *centre = new QVBoxLayout(starting);
    auto *spinner = new ProgressSpinner(36);
    spinner->setAccessibleName(i18n::tr(QStringLiteral("common.loading")));
    centre->addWidget(spinner, 0, Qt::AlignCenter);
    stack_->addWidget(starting);
}

WebPreview::~WebPreview()
{
    gestures_.reset();
    view_.reset();   // before anything its hooks reach goes
}

void WebPreview::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (started_)
        return;
    started_ = true;
    // Next turn, so the spinner is painted while the engine loads.
    QTimer::singleShot(0, this, &WebPreview::start);
}

void WebPreview::start()
{
    // The field being typed in while the engine starts keeps the keyboard.
    if (QWidget *focus = QApplication::focusWidget(); focus && !isAncestorOf(focus))
        keyboardBefore_ = focus;
    web_engine::Engine *engine = web_preview::engine();
    if (!engine)
        return fail();
    web_engine::PageHooks hooks;
    hooks.acceptNavigation = [this](const QUrl &url, NavigationKind kind, bool mainFrame) {
        return acceptNavigation(url, kind, mainFrame);
    };
    hooks.allowRequest = [this](const QUrl &url) { return allowRequest(url); };
    hooks.loadFinished = [this](bool ok) {
        ownLoadPending_ = false;
        Q_EMIT pageLoaded(ok);
    };
    // Not inside the engine's own signal: failing deletes the view.
    hooks.crashed = [this] { QTimer::singleShot(0, this, &WebPreview::fail); };
    try {
        view_ = engine->createView({params_.javaScript, params_.javaScript}, std::move(hooks));
    } catch (const std::exception &e) {
        qCWarning(lcWeb) << "web view did not start:" << e.what();
    }
    if (!view_)
        return fail();
    QWidget *page = view_->widget();
    page->setObjectName(QStringLiteral("webPreviewView"));
    gestures_ = std::make_unique<web_preview::UserGestures>(page);
    page->setAccessibleName(i18n::tr(QStringLiteral("common.preview")));
    // The page takes the keyboard only when clicked or tabbed into, and Tab
    // goes on past it: a preview is no browser to walk link by link.
    page->setFocusPolicy(Qt::StrongFocus);
    keepTabOut(page);
    stack_->addWidget(page);
    if (params_.zoom)
        view_->setZoom(*params_.zoom);
    if (!load())
        return fail();
    stack_->setCurrentWidget(page);
    setStatus(Status::ready);
}

bool WebPreview::load()
{
    if (!params_.url.isEmpty()) {
        const QUrl url(params_.url, QUrl::StrictMode);
        if (!isWebAddress(url))
            return false;
        loaded_ = params_.url;
        ownLoadPending_ = true;
        view_->loadUrl(url);
        return true;
    }
    if (!web_preview::fitsInPage(params_.html))
        return false;
    loaded_ = params_.html;
    ownLoadPending_ = true;
    view_->loadHtml(params_.html, QUrl(params_.baseUrl));
    return true;
}

void WebPreview::keepTabOut(QWidget *widget)
{
    widget->installEventFilter(this);
    for (QWidget *child : widget->findChildren<QWidget *>())
        child->installEventFilter(this);
}

bool WebPreview::eventFilter(QObject *watched, QEvent *event)
{
    // The engine makes the widget that takes its keys once the page is shown.
    if (event->type() == QEvent::ChildAdded) {
        if (QObject *child = static_cast<QChildEvent *>(event)->child(); child->isWidgetType())
            keepTabOut(static_cast<QWidget *>(child));
    } else if (isTabKey(event)) {
        focusNextPrevChild(static_cast<QKeyEvent *>(event)->key() == Qt::Key_Tab);
        return true;
    } else if (event->type() == QEvent::FocusIn) {
        if (static_cast<QFocusEvent *>(event)->reason() != Qt::OtherFocusReason) {
            keyboardBefore_ = nullptr;   // the user put it here (a click, Tab)
        } else if (keyboardBefore_) {
            // The engine took the keyboard itself (a load, its window made
            // anew): it goes back to the field it was taken from.
            QTimer::singleShot(0, this, [this] {
                if (keyboardBefore_ && keyboardBefore_->isVisible() && isAncestorOf(QApplication::focusWidget()))
                    keyboardBefore_->setFocus(Qt::OtherFocusReason);
            });
        }
    }
    return QWidget::eventFilter(watched, event);
}

void WebPreview::setParams(WebPreviewParams params)
{
    const std::optional<double> previousZoom = params_.zoom;
    params_ = std::move(params);
    if (status_ == Status::failed)
        return rebuildFallback();
    if (status_ != Status::ready)
        return;   // the start reads the parameters it finds
    if (params_.zoom && params_.zoom != previousZoom)
        view_->setZoom(*params_.zoom);
    const QString &wanted = params_.url.isEmpty() ? params_.html : params_.url;
    if (wanted == loaded_)
        return;
    // Other content: its remote parts wait for the user's say again.
    remoteAllowed_ = false;
    remoteBlocked_ = false;
    remoteBar_->hide();
    if (!load())
        fail();
}

void WebPreview::readPageText(std::function<void(const QString &)> done)
{
    if (!view_)
        return done(QString());
    view_->readText([self = QPointer(this), done = std::move(done)](const QString &text) {
        if (self)
            done(text);
    });
}

bool WebPreview::allowRequest(const QUrl &url)
{
    if (!web_preview::allowsRequest(url))
        return false;
    const bool held = params_.remoteOnRequest && params_.url.isEmpty() && !remoteAllowed_;
    if (!held || !web_preview::isRemoteResource(url))
        return true;
    if (!remoteBlocked_) {
        remoteBlocked_ = true;
        // Outside the engine's call, which waits for the answer.
        QMetaObject::invokeMethod(this, &WebPreview::showRemoteBar, Qt::QueuedConnection);
    }
    return false;
}

void WebPreview::showRemoteBar()
{
    if (view_ && remoteBlocked_ && !remoteAllowed_)
        remoteBar_->show();
}

void WebPreview::showRemoteContent()
{
    remoteAllowed_ = true;
    remoteBar_->hide();
    if (!view_)
        return;
    ownLoadPending_ = true;
    view_->loadHtml(params_.html, QUrl(params_.baseUrl));
}

void WebPreview::fail()
{
    remoteBar_->hide();
    gestures_.reset();
    view_.reset();
    rebuildFallback();
    setStatus(Status::failed);
}

void WebPreview::setStatus(Status status)
{
    if (status_ == status)
        return;
    status_ = status;
    Q_EMIT statusChanged(status);
}

bool WebPreview::acceptNavigation(const QUrl &url, NavigationKind kind, bool mainFrame)
{
    // Without scripts only the user clicks a link; with them, a click counts
    // only right after a press of the user's.
    const bool userPressed = kind != NavigationKind::linkClicked || !params_.javaScript || (gestures_ && gestures_->take());
    const NavigationVerdict verdict =
        web_preview::judgeNavigation(url, kind, mainFrame, ownLoadPending_, userPressed);
    if (verdict == NavigationVerdict::openInBrowser
        && (!lastLinkOpened_.isValid() || lastLinkOpened_.elapsed() >= kLinkIntervalMs)) {
        lastLinkOpened_.start();
        // Outside the engine's call, which waits for the answer.
        QTimer::singleShot(0, this, [this, url] {
            if (!web_preview::openExternalUrl(url.toString(QUrl::FullyEncoded)))
                SnackBar::enqueue(this, i18n::tr(QStringLiteral("web.openFailed")));
        });
    }
    return verdict == NavigationVerdict::allow;
}

void WebPreview::rebuildFallback()
{
    delete fallback_;
    fallback_ = new QWidget;
    fallback_->setObjectName(QStringLiteral("webPreviewFallback"));
    auto *column = new QVBoxLayout(fallback_);
    column->setContentsMargins(0, 0, 0, 0);
    if (params_.iconOnly) {
        auto *badge = new QLabel;
        badge->setObjectName(QStringLiteral("webPreviewBadge"));
        badge->setAccessibleName(i18n::tr(QStringLiteral("common.preview")));
        badge->setPixmap(icons::icon(QStringLiteral("badge"), T::border).pixmap(42, 42));
        column->addWidget(badge, 0, Qt::AlignCenter);
    } else {
        column->setSpacing(0);
        column->addWidget(fallbackText(params_.fallbackText), 1);
        auto *divider = new QFrame;
        divider->setProperty("kind", QStringLiteral("divider"));
        divider->setFixedHeight(1);
        column->addWidget(divider);

        auto *row = ui::rowIn(column);
        row->setContentsMargins(10, 4, 4, 4);
        if (params_.fallbackNote.isEmpty()) {
            row->addStretch(1);
        } else {
            QLabel *note = noteLabel(QStringLiteral("webPreviewNote"), params_.fallbackNote, 11);
            note->setProperty("kind", QStringLiteral("muted"));
            row->addWidget(note, 1);
        }
        const QString label =
            params_.openLabel.isEmpty() ? i18n::tr(QStringLiteral("wp.openInBrowser")) : params_.openLabel;
        QPushButton *open = textButton(QStringLiteral("webPreviewOpen"), QStringLiteral("open_in_new"), label);
        connect(open, &QPushButton::clicked, this, &WebPreview::openInBrowser);
        row->addWidget(open);
    }
    stack_->addWidget(fallback_);
    stack_->setCurrentWidget(fallback_);
}

void WebPreview::openInBrowser()
{
    bool opened = false;
    if (!params_.url.isEmpty()) {
        opened = web_preview::openExternalUrl(params_.url);
    } else if (auto folder = openInFolder(web_preview::withBase(params_.html, params_.baseUrl),
                                          !params_.remoteOnRequest || remoteAllowed_)) {
        openedFolders_.push_back(std::move(folder));
        opened = true;
    }
    if (!opened)
        SnackBar::enqueue(this, i18n::tr(QStringLiteral("web.openFailed")));
}
