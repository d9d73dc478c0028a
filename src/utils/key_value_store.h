#pragma once

#include <QSettings>
#include <QString>
#include <optional>

// The local key-value store of user preferences and small caches: an INI file in
// the per-user config folder. Never holds credentials (see CredentialStore).
class KeyValueStore final
{
public:
    static KeyValueStore &instance();

    std::optional<QString> getString(const QString &key) const;
    std::optional<bool> getBool(const QString &key) const;
    std::optional<qint64> getInt(const QString &key) const;
    void setString(const QString &key, const QString &value);
    void setBool(const QString &key, bool value);
    void setInt(const QString &key, qint64 value);
    void remove(const QString &key);
    bool contains(const QString &key) const;
    QStringList allKeys() const { return settings_.allKeys(); }
    void sync();

    // Where the file lives; tests point the config folder elsewhere first.
    QString fileName() const { return settings_.fileName(); }

private:
    KeyValueStore();
    QSettings settings_;
};
