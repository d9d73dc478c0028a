#pragma once

#include "screens/sign_in/signed_out_page.h"

#include <QCoroTask>

class BusyButton;

// The partner build's first screen: it asks for the access key that binds the
// client to a partner. A resolved key stores the binding in AppState, and the
// root view then shows the sign-in screen with the partner's branding.
class AccessKeyScreen final : public signed_out::SignedOutPage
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
    signed_out::FormField *key_;
    signed_out::ErrorBox *error_;
    BusyButton *continue_;
    bool busy_ = false;
};
