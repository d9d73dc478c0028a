#pragma once

#include <QWidget>

class AppState;
class L10n;

// The application frame: the frameless top-level window that follows the
// language and the partner name, with the root switcher inside it.
class KeloApp final : public QWidget
{
    Q_OBJECT
public:
    KeloApp(AppState &state, L10n &l10n, QWidget *parent = nullptr);

    // "CRM Desktop" in the partner flavor, "KELO" otherwise.
    static QString windowTitleText();
    // The partner's name once one is stored (partner flavor), else the window title.
    static QString applicationTitle(const AppState &state);

    // The screen the root shows now: a spinner, the access-key or login screen, or the shell.
    QWidget *currentScreen() const;

private:
    void followLanguage();
    void followState();

    AppState &state_;
    L10n &l10n_;
    class Root *root_;
};
