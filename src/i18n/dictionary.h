#pragma once
// The shape of the built-in translation dictionaries.

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

using TextMap = QHash<QString, QString>;            // key -> text
using LanguageTextMap = QHash<QString, TextMap>;    // language code -> key -> text

namespace i18n {

class DictionaryFile;

struct Dictionary {
    QString name;
    // Whether the English fallback of the lookup consults this dictionary.
    bool englishFallback = false;
    // Languages given whole; a missing language has no part.
    LanguageTextMap parts;
    // A built-in file: read a text at a time, or a language at a time as a part.
    std::shared_ptr<const DictionaryFile> file{};

    // The texts of one language; empty when the dictionary has none in it.
    const TextMap &part(const QString &lang) const;
    // One text of one language (`key` in UTF-8), read on its own; none when
    // the dictionary lacks it.
    std::optional<QString> text(const QString &lang, QByteArrayView key) const;
    // The languages with at least one text (a built-in file reads them all).
    QStringList languages() const;
    // The languages of a built-in file from which anything was read so far.
    QStringList languagesRead() const;
};

using DictionaryPtr = std::shared_ptr<const Dictionary>;

// The dictionaries merged into the current language: the main dictionary first,
// then the area dictionaries in merge order (a later dictionary wins a key).
struct Catalogue {
    DictionaryPtr main;
    QList<DictionaryPtr> areas;
};

// The catalogue built into the program.
Catalogue builtInCatalogue();

} // namespace i18n
