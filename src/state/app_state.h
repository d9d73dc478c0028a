#pragma once

#include "models/bootstrap.h"
#include "models/custom_form.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <optional>

enum class AuthStatus { unknown, signedOut, signedIn };

// What the application state needs from the widget side (theme, navigation
// icons, image cache); the start-up installs the real ones, tests a fake.
class AppStateServices
{
public:
    virtual ~AppStateServices() = default;
    // Normalises a theme name, applies it, and returns the name in force.
    virtual QString applyTheme(const QString &name) = 0;
    virtual void loadCachedNavIcons() = 0;
    // True when the icons changed.
    virtual QCoro::Task<bool> refreshNavIcons() = 0;
    virtual void clearNavIcons() = 0;
    virtual void evictImage(const QString &url) = 0;
};

// The partner (white-label) binding of the partner flavor.
struct PartnerBinding {
    std::optional<QString> id;
    std::optional<QString> name;
    std::optional<QString> logo;
    std::optional<QString> brandColor;
    std::optional<QString> supportEmail;
    std::optional<QString> supportPhone;
};

// The sign-in state, the signed-in company's bootstrap data and permissions,
// the partner binding, the theme and the custom-form menu. One instance.
class AppState final : public QObject
{
    Q_OBJECT
public:
    explicit AppState(AppStateServices *services = nullptr, QObject *parent = nullptr);
    ~AppState() override;
    static AppState *instance();
    // For screens: whether the signed-in user holds a permission, and the
    // company's users; no and none while there is no state or no bootstrap.
    static bool userCan(const QString &permission);
    static QList<User> companyUsers();

    AuthStatus status() const { return status_; }
    const std::optional<Bootstrap> &bootstrap() const { return bootstrap_; }
    const std::optional<QString> &error() const { return error_; }
    QString themeName() const { return themeName_; }
    const PartnerBinding &partner() const { return partner_; }
    std::optional<QString> partnerName() const { return partner_.name; }
    const std::optional<QString> &accessKey() const { return accessKey_; }
    const QList<CustomFormMenuItem> &customFormsMenu() const { return customFormsMenu_; }

    QCoro::Task<> init();
    QCoro::Task<> login(QString email, QString password);
    QCoro::Task<> logout();
    QCoro::Task<> refreshBootstrap();
    bool can(const QString &permission) const;
    bool needsAccessKey() const;
    QCoro::Task<> refreshCustomFormsMenu();
    QCoro::Task<> refreshNavIcons();
    QCoro::Task<> refreshAppTranslations();
    QCoro::Task<bool> resolveAccessKey(QString key);
    QCoro::Task<> savePartner(PartnerBinding binding, std::optional<QString> accessKey = std::nullopt);
    QCoro::Task<> loadPartner();
    QCoro::Task<> clearPartner();
    QCoro::Task<> refreshPartnerBranding();
    void setTheme(const QString &name);
    void setDarkTheme(bool dark);

    static QString themeNameKey();
    static QString darkKey();
    static QString customFormsNavKey();
    static QString accessKeyKey();

Q_SIGNALS:
    void changed();
    // The signed-in company's session ended: caches of company data drop it.
    void sessionCleared();

private:
    QCoro::Task<> loadBootstrap();
    void loadTheme();
    void loadCustomFormsMenuCached();
    void syncBrandOverride();
    void forgetCompanyData();

    AppStateServices *services_;
    AuthStatus status_ = AuthStatus::unknown;
    std::optional<Bootstrap> bootstrap_;
    std::optional<QString> error_;
    QString themeName_ = QStringLiteral("light");
    PartnerBinding partner_;
    std::optional<QString> accessKey_;
    QList<CustomFormMenuItem> customFormsMenu_;
};
