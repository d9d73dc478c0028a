#pragma once

#include <QObject>
#include <functional>

class AppState;
class QWidget;

// Runs `then` once the shown `window` has painted the screen that follows the
// start-up spinner on screen, or kFirstScreenWaitMs after its first paint if
// that screen is still to come (a stored token is checked with the server
// first): until then the window's thread is left to the first screen (the
// credential store's answers come through its event loop). It belongs to the window.
class AfterFirstScreen final : public QObject
{
public:
    static constexpr int kFirstScreenWaitMs = 1000;

    AfterFirstScreen(QWidget *window, const AppState &state, std::function<void()> then);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void runOnce();

    QWidget *window_;
    const AppState &state_;
    std::function<void()> then_;
    bool waiting_ = false;
};
