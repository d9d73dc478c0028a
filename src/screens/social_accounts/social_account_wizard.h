#pragma once
// The dialog in which a user adds a social-network or messenger account or
// edits one. A new account goes through three steps: the platform, how the
// account behaves, then connecting it, by typing the platform's credentials
// or, for Facebook, Instagram and WhatsApp, through a flow in the user's web
// browser; while such a flow runs the dialog polls the server until a new
// account of the platform shows up and then closes by itself. An existing
// account is edited on one page.
//
// The dialog saves the account itself and closes only once the server took
// it; a refusal shows in the dialog with everything entered still there.

#include "models/social_account.h"
#include "widgets/social_platforms.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <chrono>
#include <optional>
#include <utility>

class FormSave;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace social_account_wizard {

struct Result {
    enum class Kind { none, saved, connected };
    Kind kind = Kind::none;
    QString platform;   // the connected platform
};

// Opens the wizard for a new account (none) or for the given one.
QCoro::Task<Result> open(QWidget *context, std::optional<SocialAccountDetail> account);

// The period of the connect poll (4 s; tests shorten it).
void setPollInterval(std::chrono::milliseconds interval);
inline constexpr int kMaxPollTicks = 90;

} // namespace social_account_wizard

class AccountFormDialog final : public QWidget
{
    Q_OBJECT
public:
    explicit AccountFormDialog(std::optional<SocialAccountDetail> account, QWidget *parent = nullptr);
    ~AccountFormDialog() override;

    int step() const { return step_; }
    QString platform() const { return platform_; }
    bool fbCentralAccount() const;
    bool isPolling() const;
    int pollTicks() const { return ticks_; }
    // What "common.save" sends: identity, settings, credentials and extras,
    // also of fields not on screen.
    SocialAccountInput input() const;

private:
    using Controllers = QList<std::pair<QString, QLineEdit *>>;

    bool isEdit() const { return account_.has_value(); }
    PlatConfig config() const;
    bool hidesIdentity() const;
    bool showsCredentials() const;

    QCoro::Task<> checkFbCentral();
    QCoro::Task<> checkWaEsConfig();
    QCoro::Task<> checkIgLoginConfig();
    QCoro::Task<> loadCredentials();
    void rebuildFieldControllers();
    // Every field of the platform with its input, credentials first.
    QList<std::pair<PlatField, QLineEdit *>> fieldInputs() const;
    void guardSecrets() const;
    QWidget *secretField(const PlatField &field, QLineEdit *edit);

    QWidget *buildStepRow();
    QWidget *buildPlatformGrid();
    QWidget *buildSettings();
    QWidget *buildWhatsAppBox();
    QWidget *buildFacebookBox();
    QWidget *buildInstagramBox();
    QWidget *buildInstructions();
    QWidget *buildIdentity();
    QWidget *buildActions();
    void choosePlatform(const QString &key);
    void goToStep(int step);
    void refresh();
    void paintSteps();

    bool readyToSave();
    QCoro::Task<> startFacebookOAuthInBrowser(QString platform);
    void openWaConnect(const QString &mode);
    void openSocialAccountsInBrowser();
    void openInBrowser(const QString &address);
    void startConnectPolling(QString platform);
    void pollTick();
    QCoro::Task<> checkConnected(utils::LatestLoad::Ticket ticket);

    std::optional<SocialAccountDetail> account_;
    QString platform_;
    SocialCredentials creds_;
    Controllers credCtrls_;
    Controllers extraCtrls_;
    QStringList revealed_;
    bool loadingCreds_ = false;
    bool showInstructions_ = false;
    bool fbCentralEnabled_ = false;
    std::optional<QString> fbAppId_;
    bool igLoginAvailable_ = false;
    bool igManual_ = false;
    bool waCoexistence_ = false;
    int step_ = 1;
    bool oauthBusy_ = false;

    // The connect poll: the platform's account ids when it started (none
    // until one count has worked); a new id among them is the new account.
    QTimer *pollTimer_;
    QString pollPlatform_;
    std::optional<QList<qint64>> baseline_;
    int ticks_ = 0;
    utils::LatestLoad polls_;

    FormSave *save_;

    QLineEdit *name_ = nullptr;
    QLineEdit *accountId_ = nullptr;
    QLineEdit *profileUrl_ = nullptr;
    QLineEdit *followers_ = nullptr;
    QComboBox *ownerType_ = nullptr;
    QCheckBox *aiEnabled_ = nullptr;
    QPlainTextEdit *aiPrompt_ = nullptr;
    QWidget *aiPromptBox_ = nullptr;
    QCheckBox *autoLead_ = nullptr;
    QCheckBox *isActive_ = nullptr;

    QWidget *stepRow_ = nullptr;
    QList<QToolButton *> stepDots_;
    QList<QLabel *> stepLabels_;
    QWidget *grid_ = nullptr;
    QList<QFrame *> tiles_;
    QWidget *settings_ = nullptr;
    QWidget *ownerBox_ = nullptr;
    QWidget *connect_ = nullptr;
    QWidget *waBox_ = nullptr;
    QWidget *waCoexPart_ = nullptr;
    QWidget *fbBox_ = nullptr;
    QWidget *igBox_ = nullptr;
    QPushButton *igLogin_ = nullptr;
    QPushButton *igManualToggle_ = nullptr;
    QList<QPushButton *> connectButtons_;
    QWidget *instructions_ = nullptr;
    QLabel *instructionsArrow_ = nullptr;
    QLabel *instructionsText_ = nullptr;
    QWidget *identity_ = nullptr;
    QWidget *credsSpinner_ = nullptr;
    QVBoxLayout *credsSlot_ = nullptr;
    QWidget *credsBox_ = nullptr;
    QLabel *error_ = nullptr;
    QPushButton *back_ = nullptr;
    QPushButton *continue_ = nullptr;
    QPushButton *saveButton_ = nullptr;
    QPushButton *cancel_ = nullptr;
};
