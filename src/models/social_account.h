#pragma once
// The company's social-network and messenger accounts as their page lists them.

#include "utils/json.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

struct SocialAccountRow {
    qint64 id = 0;
    QString platform;
    QString accountName;
    QString ownerType;
    QString connectionStatus;   // as sent; empty when none
    bool isActive = false;
    qint64 followers = 0;
    qint64 following = 0;
    qint64 posts = 0;
    QString lastErrorMessage;
    std::optional<QDateTime> lastSyncAt;   // "last_sync_at", else "last_synced_at"
    // What the wizard edits when the stored account cannot be read: it sends
    // back fields the card does not show.
    Json raw;

    // The account's name, else its platform key.
    QString nameOrKey() const { return accountName.isEmpty() ? platform : accountName; }
    static SocialAccountRow fromJson(const Json &object);
};

struct SocialAccountTotals {
    int total = 0;
    int connected = 0;
    qint64 followers = 0;
    qint64 posts = 0;

    static SocialAccountTotals of(const QList<SocialAccountRow> &accounts);
};

// What the webhook dialog shows of one account.
struct SocialWebhookInfo {
    QString address;
    QString token;
};

// The labelled numbers of a Facebook comment sync, with its errors as "⚠ a, b".
QString socialCommentSyncText(const Json &data);
// The lines of a full Facebook sync: its message, the page, the counts and errors.
QString socialFullSyncText(const Json &reply);

// One AI reply rule of an account.
struct SocialRule {
    qint64 id = 0;
    QString name;
    std::optional<QString> description;   // none when null; the editor keeps it as it is
    QString instructions;
    bool isActive = false;

    static SocialRule fromJson(const Json &object);
};

// The members of an object that are there and not null, each as text, by key:
// the platforms' own fields are named by keys only their settings know.
class PresentTexts
{
public:
    static PresentTexts of(const Json &object);
    // The text under the key; none when missing or null.
    std::optional<QString> find(const QString &key) const;

private:
    QHash<QString, QString> texts_;
};

// A stored account as the wizard edits it; `texts` also holds the
// platform's own settings.
struct SocialAccountDetail {
    qint64 id = 0;
    QString platform;
    QString accountName;
    QString accountId;
    QString profileUrl;
    qint64 followers = 0;
    QString ownerType;
    bool aiEnabled = false;
    QString aiPrompt;
    bool autoCreateLead = false;
    bool isActive = false;
    PresentTexts texts;

    static SocialAccountDetail fromJson(const Json &object);
};

// The stored credentials of an account: its keys, and the settings kept
// under "extra_config" (an object, or a text holding one; else none).
struct SocialCredentials {
    PresentTexts texts;
    PresentTexts extraConfig;

    static SocialCredentials fromJson(const Json &object);
};

// What the server offers for connecting an account in the browser, each flag
// on only for the JSON value true: its own Facebook app ("enabled", "app_id"),
// WhatsApp's sign-up with coexistence ("enabled" and "coexistence_enabled")
// and Instagram's login ("available").
struct SocialConnectOffer {
    bool enabled = false;
    QString appId;

    static SocialConnectOffer facebook(const Json &object);
    static SocialConnectOffer whatsAppCoexistence(const Json &object);
    static SocialConnectOffer instagramLogin(const Json &object);
};

// An account as the wizard fills it: texts as typed, and the platform's own
// credential and setting fields by their keys.
struct SocialAccountInput {
    QString platform;
    QString name;
    QString profileUrl;
    QString accountId;
    QString followers;       // as typed; what is no whole number counts as 0
    QString ownerType;       // "company" or "user"
    bool aiEnabled = false;
    QString aiPrompt;
    bool autoCreateLead = false;
    bool active = true;
    QList<std::pair<QString, QString>> credentials;   // key, text
    QList<std::pair<QString, QString>> settings;      // key, text; Viber Business keeps them under "extra_config"
};
