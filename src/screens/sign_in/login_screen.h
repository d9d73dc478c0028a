#pragma once
// The sign-in screen with its sign-up and password-reset dialogs.

#include "screens/sign_in/signed_out_page.h"

#include <QCoroTask>
#include <QString>

class BusyButton;
class QAction;
class QLabel;
class QPushButton;

// The sign-in screen. A successful sign-in goes through AppState::login; the root
// view then replaces this screen, which never navigates itself.
class LoginScreen final : public signed_out::SignedOutPage
{
    Q_OBJECT
public:
    explicit LoginScreen(QWidget *parent = nullptr);

    bool isBusy() const { return busy_; }

    // Validates the form and signs in; ignored while a sign-in runs.
    QCoro::Task<> submit();
    // The sign-up dialog; completes when it has closed (and its sign-in ended).
    QCoro::Task<> registerAccount();
    // The password-reset dialog; completes when it has closed.
    QCoro::Task<> forgotPassword();

private:
    void retranslate() override;
    void refreshBranding() override;
    void setBusy(bool busy);
    void setError(const QString &error);

    signed_out::PartnerLogo *partnerLogo_ = nullptr;
    QLabel *headerName_ = nullptr;
    QLabel *subtitle_;
    signed_out::FormField *email_;
    signed_out::FormField *password_;
    QAction *passwordToggle_;
    signed_out::ErrorBox *error_;
    BusyButton *signIn_;
    QPushButton *register_ = nullptr;
    QPushButton *forgot_;
    bool busy_ = false;
    bool passwordVisible_ = false;
};
