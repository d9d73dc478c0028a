#include "app/after_first_screen.h"

#include "state/app_state.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <utility>

AfterFirstScreen::AfterFirstScreen(QWidget *window, const AppState &state, std::function<void()> then)
    : QObject(window), window_(window), state_(state), then_(std::move(then))
{
    window->installEventFilter(this);
    if (QWindow *handle = window->windowHandle())
        handle->installEventFilter(this);
}

bool AfterFirstScreen::eventFilter(QObject *, QEvent *event)
{
    // The window paints while it handles an expose or an update request, once
    // it is on screen: an update asked for before the window is exposed paints
    // nothing, and what waits would then hold the first paint back.
    const QWindow *handle = window_->windowHandle();
    const bool paints = (event->type() == QEvent::Expose || event->type() == QEvent::UpdateRequest)
                        && handle && handle->isExposed();
    if (paints && then_) {
        // Queued: it runs once the paint is done.
        if (state_.status() != AuthStatus::unknown)
            QTimer::singleShot(0, this, [this] { runOnce(); });
        else if (!waiting_) {
            waiting_ = true;
            QTimer::singleShot(kFirstScreenWaitMs, this, [this] { runOnce(); });
        }
    }
    return false;
}

void AfterFirstScreen::runOnce()
{
    if (const std::function<void()> then = std::exchange(then_, nullptr))
        then();
}
