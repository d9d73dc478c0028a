/*
 * Carries the application from start-up through sign-in and sign-out, and keeps the bootstrap
 * data, partner binding, theme and menu in step with local storage. init() first takes what is
 * stored locally, then asks the server, and then starts background refreshes that it does not wait
 * for. Views follow through changed(), which is emitted after members are updated. The methods are
 * coroutines on an object that may be destroyed while they are suspended, so those that touch
 * members afterwards hold a QPointer and check it first.
 */
#include "state/app_state.h"

#include "api/api_client.h"
#include "config/flavor.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "utils/credential_store.h"
#include "utils/key_value_store.h"
#include "utils/log_redaction.h"
#include "utils/startup_log.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcState, "kelo.state", QtWarningMsg)

namespace {

// Returns a reference to the pointer, so the constructor and destructor can assign the slot
// through it.
AppState *&instanceSlot()
{
    static AppState *state = nullptr;
    return state;
}

QString key(const char *name) { return FlavorConfig::storageKey(QString::fromLatin1(name)); }

// Saving, loading and clearing the binding all build their keys from here, so the three cannot
// drift apart. A new partner field needs a key here and a line in each of them.
struct PartnerKeys {
    QString id = key("kelo_partner_id");
    QString name = key("kelo_partner_name");
    QString logo = key("kelo_partner_logo");
    QString brandColor = key("kelo_partner_brand_color");
    QString supportEmail = key("kelo_partner_support_email");
    QString supportPhone = key("kelo_partner_support_phone");
};

// Empty text counts as absent: the key is removed, so an earlier value does not stay behind.
void setOrRemove(const QString &storeKey, const std::optional<QString> &value)
{
    auto &store = KeyValueStore::instance();
    if (value && !value->isEmpty())
        store.setString(storeKey, *value);
    else
        store.remove(storeKey);
}

// Null becomes nullopt. Any other value goes through textForm, so the result can still be empty or
// padded; trimmedOrNone deals with that where it matters.
std::optional<QString> optionalText(const Json &object, const char *name)
{
    const Json &value = models::member(object, name);
    if (value.is_null())
        return std::nullopt;
    return models::textForm(value);
}

std::optional<QString> trimmedOrNone(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString t = text->trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

// The encoded text is both what is stored and what refreshCustomFormsMenu compares to tell whether
// the menu changed.
QByteArray encodeMenu(const QList<CustomFormMenuItem> &menu)
{
    Json list = Json::array();
    for (const auto &item : menu)
        list.push_back(item.toJson());
    return json::dump(list);
}

// Used for the server's reply and for the stored copy. Anything but an array gives an empty menu,
// and elements that are not objects are skipped without losing the rest.
QList<CustomFormMenuItem> decodeMenu(const Json &list)
{
    QList<CustomFormMenuItem> menu;
    if (!list.is_array())
        return menu;
    for (const auto &element : list)
        if (element.is_object())
            menu.append(CustomFormMenuItem::fromJson(element));
    return menu;
}

// Reads the company's text overrides from the "data" of the translations reply.
LanguageTextMap overridesFrom(const Json &data)
{
    LanguageTextMap result;
    const Json &overrides = models::member(data, "overrides");
    if (!overrides.is_object())
        return result;
    for (const auto &[lang, texts] : overrides.items()) {
        // One malformed language is skipped and the others still apply.
        if (!texts.is_object())
            continue;
        TextMap map;
        for (const auto &[k, v] : texts.items())
            map.insert(QString::fromStdString(k), models::textForm(v));
        result.insert(QString::fromStdString(lang), map);
    }
    return result;
}

} // namespace

AppState::AppState(AppStateServices *services, QObject *parent) : QObject(parent), services_(services)
{
    instanceSlot() = this;
}

AppState::~AppState()
{
    // If a later instance has taken the slot, it must stay registered when this one goes.
    if (instanceSlot() == this)
        instanceSlot() = nullptr;
}

AppState *AppState::instance() { return instanceSlot(); }

QString AppState::themeNameKey() { return key("kelo_theme_name"); }
QString AppState::darkKey() { return key("kelo_dark_theme"); }
QString AppState::customFormsNavKey() { return key("kelo_custom_forms_nav"); }
QString AppState::accessKeyKey() { return key("kelo_access_key"); }

QCoro::Task<> AppState::init()
{
    QPointer self(this);
    // The theme, cached icons and cached menu are loaded before the first suspension, so they are
    // in place before any network reply.
    loadTheme();
    if (services_)
        services_->loadCachedNavIcons();
    loadCustomFormsMenuCached();
    // The partner comes first because loadPartner hands its id to ApiClient, which must have it
    // before the bootstrap request goes out.
    if (FlavorConfig::isPartner())
        co_await loadPartner();
    if (!self)
        co_return;
    co_await ApiClient::instance().init();
    if (!self)
        co_return;
    startup_log::mark("tokens read");

    bool loaded = false;
    // C++ does not allow co_await inside a catch handler, so the handler only records the result
    // and the session is cleared after it.
    bool unauthorised = false;
    if (ApiClient::instance().hasSession()) {
        try {
            co_await loadBootstrap();
            loaded = true;
        } catch (const ApiException &e) {
            unauthorised = e.statusCode == 401 || e.statusCode == 403;
            error_ = unauthorised ? std::nullopt : std::optional<QString>(e.error);
        } catch (const models::FormatError &) {
            // A reply of the wrong shape must not leave the start-up hanging.
            error_ = QStringLiteral("Invalid response from server");
        }
        if (!self)
            co_return;
        if (unauthorised)
            co_await ApiClient::instance().clearSession();
        if (!self)
            co_return;
        // Only a 401 or 403 signs the user out. With a 500, say, the stored session is kept: the
        // status is signedIn, error_ holds the message and bootstrap_ stays empty, so can()
        // answers no until a later load succeeds.
        status_ = unauthorised ? AuthStatus::signedOut : AuthStatus::signedIn;
    } else {
        status_ = AuthStatus::signedOut;
    }
    // status_ is already set here, which refreshCustomFormsMenu requires. The tasks are not
    // awaited, so changed() below does not wait for their replies.
    if (loaded) {
        // Background refreshes: each swallows its own failures.
        refreshNavIcons();
        refreshAppTranslations();
        refreshCustomFormsMenu();
    }
    Q_EMIT changed();
    // Runs even when signed out, since it needs the access key and not a session.
    if (FlavorConfig::isPartner())
        refreshPartnerBranding();
}

bool AppState::userCan(const QString &permission)
{
    const AppState *state = instance();
    return state && state->can(permission);
}

QList<User> AppState::companyUsers()
{
    const AppState *state = instance();
    return state && state->bootstrap() ? state->bootstrap()->users : QList<User>();
}

// Throws when the request fails or the data has the wrong shape. bootstrap_ is assigned only after
// parsing has succeeded, so a failed refresh leaves the previous data whole.
QCoro::Task<> AppState::loadBootstrap()
{
    QPointer self(this);
    const Json reply = co_await ApiClient::instance().get(QStringLiteral("/app/bootstrap"));
    const Json &data = models::member(reply, "data");
    if (!data.is_object())
        throw models::FormatError("bootstrap data is not an object");
    Bootstrap parsed = Bootstrap::fromJson(data);
    if (self)
        bootstrap_ = std::move(parsed);
}

// The arguments are taken by value because a coroutine may outlive the caller's strings.
QCoro::Task<> AppState::login(QString email, QString password)
{
    QPointer self(this);
    co_await ApiClient::instance().login(email, password);
    // The failure is carried out of the handlers, as co_await is not allowed in them, and rethrown
    // once the session is cleared. A FormatError is turned into an ApiException with a readable
    // message; other exceptions pass through unchanged.
    std::exception_ptr failure;
    try {
        co_await loadBootstrap();
    } catch (const models::FormatError &) {
        failure = std::make_exception_ptr(ApiException(QStringLiteral("Invalid response from server")));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Without the company's data the stored tokens would sign in silently
        // into a half-finished session at the next start.
        co_await ApiClient::instance().clearSession();
        // Comes before the self check: the caller must learn of the failure even if this object is
        // gone, and no member is touched.
        std::rethrow_exception(failure);
    }
    if (!self)
        co_return;
    status_ = AuthStatus::signedIn;
    error_.reset();
    Q_EMIT changed();
    refreshNavIcons();
    refreshAppTranslations();
    refreshCustomFormsMenu();
}

QCoro::Task<> AppState::logout()
{
    QPointer self(this);
    co_await ApiClient::instance().logout();
    if (!self)
        co_return;
    // sessionCleared() goes out from forgetCompanyData, so its listeners run before those of
    // changed() and find bootstrap_ already empty.
    bootstrap_.reset();
    forgetCompanyData();
    status_ = AuthStatus::signedOut;
    Q_EMIT changed();
}

void AppState::forgetCompanyData()
{
    // Nothing of one company may show to the next one that signs in here.
    customFormsMenu_.clear();
    KeyValueStore::instance().remove(customFormsNavKey());
    L10n::applyCompanyOverrides({});
    if (services_)
        services_->clearNavIcons();
    Q_EMIT sessionCleared();
}

// On failure nothing changes and no signal is sent. On success the menu is refreshed too, because
// the user's permissions may have changed with the new data.
QCoro::Task<> AppState::refreshBootstrap()
{
    QPointer self(this);
    try {
        co_await loadBootstrap();
    } catch (...) {
        co_return;
    }
    if (!self)
        co_return;
    Q_EMIT changed();
    refreshCustomFormsMenu();
}

bool AppState::can(const QString &permission) const
{
    if (!bootstrap_)
        return false;
    // The "author" role passes every check without its permissions being looked at.
    return bootstrap_->user.role == QStringLiteral("author") || bootstrap_->can(permission);
}

bool AppState::needsAccessKey() const
{
    // An empty id counts as no binding, because savePartner stores a missing id as an empty
    // string.
    return FlavorConfig::isPartner() && (!partner_.id || partner_.id->isEmpty());
}

QCoro::Task<> AppState::refreshCustomFormsMenu()
{
    // Callers must set status_ to signedIn first, as init and login do, or nothing is fetched.
    if (status_ != AuthStatus::signedIn)
        co_return;
    // Any one of the three permissions is enough. With none of them no request is made, and
    // changed() is emitted only if a menu was showing.
    if (!can(QStringLiteral("custom_forms.view")) && !can(QStringLiteral("custom_forms.data.manage"))
        && !can(QStringLiteral("custom_forms.manage"))) {
        if (!customFormsMenu_.isEmpty()) {
            customFormsMenu_.clear();
            Q_EMIT changed();
        }
        co_return;
    }
    QPointer self(this);
    try {
        const Json reply = co_await ApiClient::instance().get(QStringLiteral("/custom-forms/menu"));
        if (!self)
            co_return;
        const QList<CustomFormMenuItem> menu = decodeMenu(models::member(reply, "data"));
        const QByteArray encoded = encodeMenu(menu);
        // Comparing the encoded forms avoids a needless changed() when the server sends the same
        // menu again.
        if (encoded != encodeMenu(customFormsMenu_)) {
            customFormsMenu_ = menu;
            Q_EMIT changed();
        }
        KeyValueStore::instance().setString(customFormsNavKey(), QString::fromUtf8(encoded));
    } catch (...) {
        // A background refresh keeps what is shown.
    }
}

void AppState::loadCustomFormsMenuCached()
{
    const auto cached = KeyValueStore::instance().getString(customFormsNavKey());
    if (!cached)
        return;
    // A damaged stored copy gives an empty menu and does not stop the start-up.
    try {
        customFormsMenu_ = decodeMenu(json::parse(cached->toUtf8()));
    } catch (...) {
        customFormsMenu_.clear();
    }
}

QCoro::Task<> AppState::refreshNavIcons()
{
    if (!services_)
        co_return;
    QPointer self(this);
    try {
        const bool changedIcons = co_await services_->refreshNavIcons();
        if (self && changedIcons)
            Q_EMIT changed();
    } catch (...) {
    }
}

QCoro::Task<> AppState::refreshAppTranslations()
{
    // No QPointer is needed, since no member is used after the wait.
    try {
        const Json reply = co_await ApiClient::instance().get(QStringLiteral("/company/translations/runtime"));
        const Json &data = models::member(reply, "data");
        // Null data goes on to overridesFrom. Any other value that is not an object, such as an
        // array, stops here and leaves the current overrides in force.
        if (!data.is_null() && !data.is_object())
            co_return;
        L10n::applyCompanyOverrides(overridesFrom(data));
    } catch (...) {
    }
}

// Returns true once the server has accepted the key and the binding is saved. A blank key, a reply
// without a partner id and an ApiException each set error_, emit changed() and return false.
QCoro::Task<bool> AppState::resolveAccessKey(QString rawKey)
{
    QPointer self(this);
    const QString accessKey = rawKey.trimmed();
    if (accessKey.isEmpty()) {
        error_ = QStringLiteral("Access key is required");
        Q_EMIT changed();
        co_return false;
    }
    try {
        const Json reply = co_await ApiClient::instance().resolveKey(accessKey);
        if (!self)
            co_return false;
        const Json &partner = models::member(reply, "partner");
        if (partner.is_object() && !models::member(partner, "id").is_null()) {
            PartnerBinding binding;
            binding.id = models::textForm(models::member(partner, "id"));
            binding.name = optionalText(partner, "partner_name");
            binding.logo = optionalText(partner, "logo_url");
            binding.brandColor = optionalText(partner, "brand_primary_color");
            binding.supportEmail = optionalText(partner, "support_email");
            binding.supportPhone = optionalText(partner, "support_phone");
            // The trimmed key is saved, the same text the server has just resolved.
            co_await savePartner(binding, accessKey);
            if (self)
                error_.reset();
            co_return true;
        }
        error_ = QStringLiteral("Invalid response from server");
        Q_EMIT changed();
        co_return false;
    } catch (const ApiException &e) {
        if (!self)
            co_return false;
        error_ = e.error;
        Q_EMIT changed();
        co_return false;
    }
}

// Replaces the whole binding: a field that is empty in `binding` loses its stored value. The
// access key has three cases: nullopt leaves the present one alone, an empty string removes it
// from the credential store, and other text is written there.
QCoro::Task<> AppState::savePartner(PartnerBinding binding, std::optional<QString> accessKey)
{
    QPointer self(this);
    partner_ = binding;
    if (accessKey)
        accessKey_ = accessKey;
    const PartnerKeys keys;
    KeyValueStore::instance().setString(keys.id, binding.id.value_or(QString()));
    setOrRemove(keys.name, binding.name);
    setOrRemove(keys.logo, binding.logo);
    setOrRemove(keys.brandColor, binding.brandColor);
    setOrRemove(keys.supportEmail, binding.supportEmail);
    setOrRemove(keys.supportPhone, binding.supportPhone);
    if (accessKey) {
        auto &credentials = CredentialStore::instance();
        if (accessKey->isEmpty())
            co_await credentials.remove(accessKeyKey());
        else
            co_await credentials.write(accessKeyKey(), *accessKey);
        if (!self)
            co_return;
    }
    // Comes after the credential write, so requests carry the new partner id only once the key is
    // stored.
    ApiClient::instance().setPartnerId(binding.id);
    syncBrandOverride();
    Q_EMIT changed();
}

QCoro::Task<> AppState::loadPartner()
{
    QPointer self(this);
    const PartnerKeys keys;
    const auto &store = KeyValueStore::instance();
    // The values fill PartnerBinding by position, so their order must match the order of its
    // fields.
    partner_ = {store.getString(keys.id),           store.getString(keys.name),
                store.getString(keys.logo),         store.getString(keys.brandColor),
                store.getString(keys.supportEmail), store.getString(keys.supportPhone)};
    const auto stored = co_await CredentialStore::instance().read(accessKeyKey());
    if (!self)
        co_return;
    accessKey_ = stored.value;
    // Registered with the log redaction as soon as it is read, before refreshPartnerBranding sends
    // it.
    log_redaction::registerSecret(accessKey_);
    ApiClient::instance().setPartnerId(partner_.id);
    syncBrandOverride();
}

QCoro::Task<> AppState::clearPartner()
{
    QPointer self(this);
    // Memory and plain settings are cleared before the wait, so they are gone even if this object
    // is destroyed during it.
    partner_ = {};
    accessKey_.reset();
    const PartnerKeys keys;
    auto &store = KeyValueStore::instance();
    for (const QString &k : {keys.id, keys.name, keys.logo, keys.brandColor, keys.supportEmail, keys.supportPhone})
        store.remove(k);
    co_await CredentialStore::instance().remove(accessKeyKey());
    if (!self)
        co_return;
    ApiClient::instance().setPartnerId(std::nullopt);
    syncBrandOverride();
    Q_EMIT changed();
}

QCoro::Task<> AppState::refreshPartnerBranding()
{
    // Without an access key there is nothing to ask the server with, so the stored binding stays.
    if (!FlavorConfig::isPartner() || !accessKey_ || accessKey_->trimmed().isEmpty())
        co_return;
    QPointer self(this);
    bool revoked = false;
    try {
        const Json reply = co_await ApiClient::instance().partnerBranding(accessKey_->trimmed());
        if (!self)
            co_return;
        const Json &partner = models::member(reply, "partner");
        if (!partner.is_object() || models::member(partner, "id").is_null())
            co_return;
        PartnerBinding fresh;
        fresh.id = models::textForm(models::member(partner, "id"));
        fresh.name = trimmedOrNone(optionalText(partner, "partner_name"));
        fresh.logo = trimmedOrNone(optionalText(partner, "logo_url"));
        fresh.supportEmail = trimmedOrNone(optionalText(partner, "support_email"));
        fresh.supportPhone = trimmedOrNone(optionalText(partner, "support_phone"));
        // The colour is not taken from this reply. It is carried over because savePartner would
        // otherwise remove its stored value.
        fresh.brandColor = partner_.brandColor;
        // Stored values are trimmed for the comparison, so a stored " X " equals a fresh "X" and
        // causes no save or signal.
        if (fresh.id == partner_.id && fresh.name == trimmedOrNone(partner_.name)
            && fresh.logo == trimmedOrNone(partner_.logo)
            && fresh.supportEmail == trimmedOrNone(partner_.supportEmail)
            && fresh.supportPhone == trimmedOrNone(partner_.supportPhone))
            co_return;
        // Must come before savePartner, which overwrites the old logo address needed to evict the
        // image.
        if (partner_.logo && !partner_.logo->isEmpty() && partner_.logo != fresh.logo && services_)
            services_->evictImage(*partner_.logo);
        // No access key is passed, so the stored one is left as it is.
        co_await savePartner(fresh);
        qCDebug(lcState) << "[partner] branding refreshed from server";
    } catch (const ApiException &e) {
        // Only this code drops the binding. Other API errors, such as a failed connection, leave
        // it in place.
        revoked = e.code == QStringLiteral("invalid_access_key");
    } catch (...) {
        // Branding is cosmetic: keep the stored binding.
    }
    if (!self || !revoked)
        co_return;
    qCDebug(lcState) << "[partner] access key revoked — clearing binding";
    co_await ApiClient::instance().clearSession();
    if (!self)
        co_return;
    bootstrap_.reset();
    status_ = AuthStatus::signedOut;
    // Comes last because it emits changed(): listeners then see the signed-out status and the
    // empty binding together.
    co_await clearPartner();
}

// Must follow each change of partner_, as in savePartner, loadPartner and clearPartner. Outside
// the partner flavor the override is always nullopt.
void AppState::syncBrandOverride()
{
    i18n::setBrandOverride(FlavorConfig::isPartner() ? partner_.name : std::nullopt);
}

void AppState::loadTheme()
{
    const auto &store = KeyValueStore::instance();
    // A stored name wins over the dark flag. With no name, a flag of true gives "dark", and false
    // or no flag gives "light".
    QString name = store.getString(themeNameKey())
                       .value_or(store.getBool(darkKey()).value_or(false) ? QStringLiteral("dark")
                                                                          : QStringLiteral("light"));
    themeName_ = services_ ? services_->applyTheme(name) : name;
}

void AppState::setTheme(const QString &name)
{
    if (name == themeName_)
        return;
    themeName_ = services_ ? services_->applyTheme(name) : name;
    Q_EMIT changed();
    // Stores the name applyTheme returned, which may differ from the one asked for.
    KeyValueStore::instance().setString(themeNameKey(), themeName_);
}

void AppState::setDarkTheme(bool dark) { setTheme(dark ? QStringLiteral("dark") : QStringLiteral("light")); }
