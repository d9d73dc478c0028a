/*
 * Keeps preferences in one INI file behind a process-wide store, opened on the first instance()
 * call. The typed getters turn an absent key into an empty optional, so callers choose their own
 * defaults. Setters change what QSettings holds in memory; Qt writes the file out later, or at
 * once on sync().
 */
#include "utils/key_value_store.h"

#include <QDir>
#include <QStandardPaths>

namespace {
QString storePath()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                        + QStringLiteral("/kelo");
    QDir().mkpath(dir);
    return dir + QStringLiteral("/kelo.ini");
}
} // namespace

KeyValueStore &KeyValueStore::instance()
{
    static KeyValueStore store;
    return store;
}

KeyValueStore::KeyValueStore() : settings_(storePath(), QSettings::IniFormat) {}

std::optional<QString> KeyValueStore::getString(const QString &key) const
{
    const QVariant v = settings_.value(key);
    if (!v.isValid())
        return std::nullopt;
    return v.toString();
}

std::optional<bool> KeyValueStore::getBool(const QString &key) const
{
    const QVariant v = settings_.value(key);
    if (!v.isValid())
        return std::nullopt;
    // A value read back from the file is text: empty, "0" and "false" give false, other text true.
    return v.toBool();
}

std::optional<qint64> KeyValueStore::getInt(const QString &key) const
{
    const QVariant v = settings_.value(key);
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    // Text that is no whole number counts as absent too, so "abc" gives none instead of 0.
    if (!v.isValid() || !ok)
        return std::nullopt;
    return n;
}

void KeyValueStore::setString(const QString &key, const QString &value) { settings_.setValue(key, value); }
void KeyValueStore::setBool(const QString &key, bool value) { settings_.setValue(key, value); }
void KeyValueStore::setInt(const QString &key, qint64 value) { settings_.setValue(key, value); }
void KeyValueStore::remove(const QString &key) { settings_.remove(key); }
bool KeyValueStore::contains(const QString &key) const { return settings_.contains(key); }
void KeyValueStore::sync() { settings_.sync(); }
