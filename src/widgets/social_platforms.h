#pragma once
// The social-network and messenger platforms an account can belong to: the
// label, whether the wizard asks a new account for its identity, the credential
// and extra fields, the set-up instructions, the brand colour and the icons.
// Labels, field labels and hints are shown as they stand; only the
// instructions are translated.


#include <QColor>
#include <QList>
#include <QString>
#include <optional>

// One input of the wizard. The key is what the server stores, whatever the label says.
struct PlatField {
    QString key;
    QString label;
    bool secret = false;     // masked, with a reveal button
    bool required = false;   // the label gets " *" and an empty value stops the save
    QString hint;
};

struct PlatConfig {
    QString key;
    QString label;
    bool autoIdentity = false;       // a new account is not asked for name, id, address, followers
    QList<PlatField> fields;         // credentials: top-level keys of the account body
    QList<PlatField> extra;          // extra settings (viber_business: inside "extra_config")
    std::optional<QString> instructions;
    QColor brand;
    QString gridIcon;                // Material icon names
    QString cardIcon;
};

namespace social_platforms {

// The fifteen platforms in the order of the wizard's grid ("facebook" first,
// "other" last), made anew at each call so the instructions follow the UI language.
QList<PlatConfig> platformConfig();
// The entry of a key, or none for a key the table does not list.
std::optional<PlatConfig> platformEntry(const QString &key);
// The entry of a key, or the one of "other" for a key the table does not list.
PlatConfig platformOrOther(const QString &key);
// The platform's label, or the key itself when the table does not list it.
QString platformLabel(const QString &key);

// The icon of an account card: "messenger" has the Facebook logo, unknown keys the globe.
QString cardIcon(const QString &key);
// The icon of the wizard's grid tile; unknown keys have the globe.
QString gridIcon(const QString &key);

} // namespace social_platforms
