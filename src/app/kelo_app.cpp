#include "app/kelo_app.h"

#include "config/flavor.h"
#include "i18n/i18n.h"
#include "screens/sign_in/access_key_screen.h"
#include "screens/sign_in/login_screen.h"
#include "screens/shell/shell.h"
#include "state/app_state.h"
#include "ui/frameless_resize.h"
#include "ui/progress_spinner.h"
#include "ui/tab_order.h"
#include "ui/window_fit.h"
#include "utils/startup_log.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QPointer>
#include <QVBoxLayout>

namespace {

enum class RootView { spinner, accessKey, login, shell };

RootView viewFor(const AppState &state)
{
    switch (state.status()) {
    case AuthStatus::unknown: return RootView::spinner;
    case AuthStatus::signedIn: return RootView::shell;
    case AuthStatus::signedOut: break;
    }
    return state.needsAccessKey() ? RootView::accessKey : RootView::login;
}

QWidget *spinnerPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("startupSpinner"));
    auto *layout = new QGridLayout(page);
    layout->addWidget(new ProgressSpinner(40), 0, 0, Qt::AlignCenter);
    return page;
}

QWidget *screenFor(RootView view)
{
    switch (view) {
    case RootView::spinner: return spinnerPage();
    case RootView::accessKey: return new AccessKeyScreen;
    case RootView::login: return new LoginScreen;
    case RootView::shell: return new AppShell;
    }
    return nullptr;
}

} // namespace

// Picks the first screen from the sign-in state and follows every change. A
// new screen is made only when the kind of screen changes, so a screen keeps
// its state across changes that do not concern it.
class Root final : public QWidget
{
public:
    explicit Root(AppState &state, QWidget *parent) : QWidget(parent), state_(state)
    {
        layout_ = new QVBoxLayout(this);
        layout_->setContentsMargins(0, 0, 0, 0);
        connect(&state_, &AppState::changed, this, &Root::follow);
        follow();
    }

    QWidget *screen() const { return screen_; }

private:
    void follow()
    {
        const RootView view = viewFor(state_);
        if (screen_ && view == shown_)
            return;
        shown_ = view;
        if (screen_) {
            layout_->removeWidget(screen_);
            screen_->hide();
            screen_->deleteLater();
        }
        screen_ = screenFor(view);
        startup_log::mark(view == RootView::spinner ? "spinner built" : "screen built");
        layout_->addWidget(screen_);
        screen_->show();   // added to a window that may be on screen already
        // A screen that focused its first field when shown keeps it there;
        // else the keyboard starts on its first control, not on the screen itself.
        if (!screen_->isAncestorOf(window()->focusWidget())) {
            const QList<QWidget *> stops = tab_order::stopsIn(screen_);
            (stops.isEmpty() ? screen_.data() : stops.first())->setFocus(Qt::OtherFocusReason);
        }
    }

    AppState &state_;
    QVBoxLayout *layout_;
    QPointer<QWidget> screen_;
    RootView shown_ = RootView::spinner;
};

KeloApp::KeloApp(AppState &state, L10n &l10n, QWidget *parent)
    : QWidget(parent), state_(state), l10n_(l10n)
{
    setObjectName(QStringLiteral("keloApp"));
    setWindowFlag(Qt::FramelessWindowHint);
    setWindowTitle(windowTitleText());
    setMinimumSize(360, 600);
    window_fit::place(this, QSize(1440, 880));
    FramelessResize::install(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    root_ = new Root(state_, this);
    layout->addWidget(root_);

    connect(&l10n_, &L10n::changed, this, &KeloApp::followLanguage);
    connect(&state_, &AppState::changed, this, &KeloApp::followState);
    followLanguage();
    followState();
}

QString KeloApp::windowTitleText()
{
    return FlavorConfig::isPartner() ? QStringLiteral("CRM Desktop") : QStringLiteral("KELO");
}

QString KeloApp::applicationTitle(const AppState &state)
{
    if (FlavorConfig::isPartner())
        return state.partnerName().value_or(windowTitleText());
    return windowTitleText();
}

QWidget *KeloApp::currentScreen() const { return root_->screen(); }

void KeloApp::followState()
{
    // The task switcher and the window manager show the application title.
    QGuiApplication::setApplicationDisplayName(applicationTitle(state_));
}

void KeloApp::followLanguage()
{
    // Standard controls (calendars, spin boxes, file dialogs) speak the UI
    // language; their own texts come with it (i18n::followToolkitLanguage).
    const QLocale locale(L10n::currentLang());
    QLocale::setDefault(locale);
    setLocale(locale);
}
