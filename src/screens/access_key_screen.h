#pragma once

#include "screens/login_screen.h"

#include <QCoroTask>

// The partner build's first screen: it asks for the access key that binds the
// client to a partner. A resolved key stores the binding in AppState, and the
// root view then shows the sign-in screen with the partner's branding.
class AccessKeyScreen final : public login_screen::SignedOutPage
{
    Q_OBJECT
public:
    explicit AccessKeyScreen(QWidget *parent = nullptr);

    bool isBusy() const { return busy_; }
    // Validates the key and resolves it; ignored while a resolution runs.
    QCoro::Task<> submit();

private:
    void retranslate() override;
    void refreshBranding() override;
    void setBusy(bool busy);

    QLabel *title_;
    QLabel *subtitle_;
    login_screen::FormField *key_;
    login_screen::ErrorBox *error_;
    login_screen::BusyButton *continue_;
    bool busy_ = false;
};
