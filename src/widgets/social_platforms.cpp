/*
 * Holds the platform table as plain C-string seeds and turns seeds into the Qt values the callers
 * get. The table is built once and stays fixed, while the conversion runs anew per call, which is
 * where the instructions are translated. Lookups go through one search by key that yields a null
 * pointer for an unlisted key; the public functions differ in what they put in its place: no
 * entry, the "other" entry, the key itself or the globe icon.
 */
#include "widgets/social_platforms.h"

#include "i18n/i18n.h"

namespace {

// Filled by position in the table, so the order of members is part of the format: `secret` comes
// before `required`, and swapping the two would still compile. {"api_key", "App ID", false, true,
// ...} is thus an unmasked field that must be filled in.
struct FieldSeed {
    const char *key;
    const char *label;
    bool secret;
    bool required;
    const char *hint;
};

// The strings are literals that live as long as the program, so the raw pointers stay valid.
// `instructionsKey` is a translation key rather than text, which keeps the table free of any one
// UI language.
struct PlatformSeed {
    const char *key;
    const char *label;
    bool autoIdentity;
    QRgb brand;
    const char *gridIcon;
    const char *cardIcon;
    const char *instructionsKey;   // null: no instructions
    QList<FieldSeed> fields;
    QList<FieldSeed> extra;
};

const QString kGlobe = QStringLiteral("public");

// Keeps the order of the seeds, which makes the table's order the order of the resulting fields;
// an empty seed list gives an empty list. Keys are plain ASCII and read as Latin-1, while labels
// and hints are UTF-8 because some hold characters such as → or —.
QList<PlatField> fieldsOf(const QList<FieldSeed> &seeds)
{
    QList<PlatField> fields;
    for (const FieldSeed &s : seeds) {
        fields.append({QString::fromLatin1(s.key), QString::fromUtf8(s.label), s.secret, s.required,
                       QString::fromUtf8(s.hint)});
    }
    return fields;
}

const QList<PlatformSeed> &seeds()
{
    // Built at the first call and never changed, so pointers to its rows stay valid. A row's key
    // has to be unique, since the search stops at the first match, and the "other" row has to
    // stay, since platformOrOther() dereferences it unchecked. Field keys can differ from their
    // labels: under "viber_business" the key "access_token" carries the unmasked "Sender ID".
    static const QList<PlatformSeed> table = {
        {"facebook", "Facebook", true, 0x1877F2, "facebook", "facebook", "socacc.instr.facebook",
         {{"api_key", "App ID", false, true, "e.g. 1234567890123456"},
          {"api_secret", "App Secret", true, true, "From Settings → Basic"}},
         {{"webhook_secret", "Webhook Verify Token", true, true, "Any string you choose (e.g. ab_demo_sample_789)"}}},
        {"instagram", "Instagram", false, 0xE4405F, "photo_camera", "camera_alt", "socacc.instr.instagram",
         {{"api_key", "App ID", false, false, "Meta App ID"},
          {"api_secret", "App Secret", true, false, "Meta App Secret"},
          {"access_token", "Access Token", true, false, "Instagram Graph API token"}},
         {{"page_id", "Instagram Business Account ID", false, false, "IG Business Account ID"},
          {"business_account_id", "Facebook Page ID", false, false, "Connected FB Page ID"}}},
        {"twitter", "X (Twitter)", false, 0x111111, "alternate_email", "public", "socacc.instr.twitter",
         {{"api_key", "API Key", false, false, "Consumer API Key"},
          {"api_secret", "API Secret", true, false, "Consumer API Secret"},
          {"access_token", "Bearer Token", true, false, "Bearer token for API v2"},
          {"refresh_token", "Access Token (OAuth)", true, false, "OAuth 2.0 access token"}},
         {}},
        {"youtube", "YouTube", false, 0xFF0000, "play_circle", "play_circle", "socacc.instr.youtube",
         {{"api_key", "API Key", false, false, "Google Cloud API Key"},
          {"access_token", "OAuth Access Token", true, false, "OAuth 2.0 token"},
          {"refresh_token", "OAuth Refresh Token", true, false, "For auto-renewal"}},
         {{"page_id", "Channel ID", false, false, "UC..."}}},
        {"tiktok", "TikTok", true, 0x111111, "music_note", "public", "socacc.instr.tiktok",
         {{"api_key", "Client Key", false, true, "From TikTok Developer Portal"},
          {"api_secret", "Client Secret", true, true, "From TikTok Developer Portal"},
          {"access_token", "Access Token", true, false, "Obtained via OAuth flow"}},
         {}},
        {"pinterest", "Pinterest", false, 0xBD081C, "push_pin", "public", "socacc.instr.pinterest",
         {{"api_key", "App ID", false, false, "Pinterest App ID"},
          {"api_secret", "App Secret", true, false, "Pinterest App Secret"},
          {"access_token", "Access Token", true, false, "OAuth access token"}},
         {}},
        {"whatsapp", "WhatsApp Business", false, 0x25D366, "chat_bubble", "chat_bubble", nullptr,
         {{"access_token", "Access Token", true, false, "Permanent access token"}},
         {{"phone_number_id", "Phone Number ID", false, false, "e.g. 123456789012345"},
          {"business_account_id", "WhatsApp Business Account ID", false, false, "WABA ID"},
          {"webhook_url", "Webhook URL (auto — see Webhook info)", false, false,
           "Auto: /api/webhooks/whatsapp/<account-id>"},
          {"webhook_secret", "Webhook Verify Token", true, false, "Your verify token"}}},
        {"telegram", "Telegram", true, 0x0088CC, "send", "chat_bubble", "socacc.instr.telegram",
         {{"bot_token", "Bot Token", true, false, "e.g. 908172:QRS-TUV5678mnOpq-wbc93X4y8z765ab22"}},
         {}},
        {"viber", "Viber Bot", true, 0x7360F2, "phone_in_talk", "chat_bubble", "socacc.instr.viber",
         {{"bot_token", "Auth Token", true, false, "The bot's auth token from the Viber partners site"}},
         {}},
        {"viber_business", "Viber Business", true, 0x7360F2, "phone_in_talk", "chat_bubble",
         "socacc.instr.viberBusiness",
         {{"api_key", "BSP API Key", true, false, "API key from your BSP (Sinch / Infobip / ...)"},
          {"api_secret", "BSP API Secret", true, false, "API secret (if your BSP requires one)"},
          {"access_token", "Sender ID", false, true, "Verified Viber Business sender name / brand id"}},
         {{"base_url", "BSP API Endpoint URL", false, false, "e.g. https://api.your-bsp.com/viber/v1"}}},
        {"discord", "Discord", false, 0x5865F2, "headset_mic", "public", "socacc.instr.discord",
         {{"api_key", "Client ID", false, false, "Application Client ID"},
          {"api_secret", "Client Secret", true, false, "Application Client Secret"},
          {"bot_token", "Bot Token", true, false, "Bot token from Bot section"}},
         {}},
        {"threads", "Threads", false, 0x111111, "tag", "facebook", "socacc.instr.threads",
         {{"api_key", "App ID", false, false, "Meta App ID"},
          {"api_secret", "App Secret", true, false, "Meta App Secret"},
          {"access_token", "Access Token", true, false, "Threads API token"}},
         {}},
        {"linkedin", "LinkedIn", false, 0x0A66C2, "work", "public", "socacc.instr.linkedin",
         {{"api_key", "Client ID", false, false, "LinkedIn Client ID"},
          {"api_secret", "Client Secret", true, false, "LinkedIn Client Secret"},
          {"access_token", "Access Token", true, false, "OAuth 2.0 token"}},
         {}},
        {"snapchat", "Snapchat", false, 0xC7C400, "camera_alt", "public", "socacc.instr.snapchat",
         {{"api_key", "Client ID", false, false, "Snap Client ID"},
          {"api_secret", "Client Secret", true, false, "Snap Client Secret"},
          {"access_token", "Access Token", true, false, "OAuth token"}},
         {}},
        {"other", "Other", false, 0x6B7280, "public", "public", nullptr,
         {{"api_key", "API Key", false, false, "API Key or Client ID"},
          {"api_secret", "API Secret", true, false, "API Secret"},
          {"access_token", "Access Token", true, false, "Access token"}},
         {}},
    };
    return table;
}

PlatConfig configOf(const PlatformSeed &s)
{
    PlatConfig config;
    config.key = QString::fromLatin1(s.key);
    config.label = QString::fromUtf8(s.label);
    config.autoIdentity = s.autoIdentity;
    config.fields = fieldsOf(s.fields);
    config.extra = fieldsOf(s.extra);
    // Without a key the optional stays empty, as for "whatsapp" and "other", so a caller can tell
    // no instructions from an empty text.
    if (s.instructionsKey)
        config.instructions = i18n::tr(s.instructionsKey);
    // The seeds leave the alpha byte at zero; fromRgb() ignores it and gives an opaque colour:
    // 0x1877F2 becomes red 24, green 119, blue 242 with alpha 255.
    config.brand = QColor::fromRgb(s.brand);
    config.gridIcon = QString::fromLatin1(s.gridIcon);
    config.cardIcon = QString::fromLatin1(s.cardIcon);
    return config;
}

// The result points into the static table: the caller must not delete it and must test it for
// null. The match is exact and case-sensitive, so "Facebook" or an empty key finds nothing.
const PlatformSeed *seedOf(const QString &key)
{
    for (const PlatformSeed &s : seeds()) {
        if (key == QLatin1String(s.key))
            return &s;
    }
    return nullptr;
}

} // namespace

namespace social_platforms {

QList<PlatConfig> platformConfig()
{
    QList<PlatConfig> table;
    for (const PlatformSeed &s : seeds())
        table.append(configOf(s));
    return table;
}

std::optional<PlatConfig> platformEntry(const QString &key)
{
    const PlatformSeed *seed = seedOf(key);
    return seed ? std::optional<PlatConfig>(configOf(*seed)) : std::nullopt;
}

PlatConfig platformOrOther(const QString &key)
{
    const PlatformSeed *seed = seedOf(key);
    return configOf(seed ? *seed : *seedOf(QStringLiteral("other")));
}

QString platformLabel(const QString &key)
{
    const PlatformSeed *seed = seedOf(key);
    return seed ? QString::fromUtf8(seed->label) : key;
}

QString cardIcon(const QString &key)
{
    // Checked before the search because "messenger" has no row of its own; without this it would
    // get the globe, as it does in gridIcon().
    if (key == u"messenger")
        return QStringLiteral("facebook");
    const PlatformSeed *seed = seedOf(key);
    return seed ? QString::fromLatin1(seed->cardIcon) : kGlobe;
}

QString gridIcon(const QString &key)
{
    const PlatformSeed *seed = seedOf(key);
    return seed ? QString::fromLatin1(seed->gridIcon) : kGlobe;
}

} // namespace social_platforms
