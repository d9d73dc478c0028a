#pragma once
// The shape of the built-in translation dictionaries.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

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
    // A built-in file: each of its languages is read the first time it is asked
    // for (the client starts with one language and English).
    std::shared_ptr<const DictionaryFile> file{};

    // The texts of one language; empty when the dictionary has none in it.
    const TextMap &part(const QString &lang) const;
    // The languages with at least one text (a built-in file reads them all).
    QStringList languages() const;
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
