#pragma once
// The shape of the built-in translation dictionaries.

#include <QHash>
#include <QList>
#include <QString>
#include <memory>

using TextMap = QHash<QString, QString>;            // key -> text
using LanguageTextMap = QHash<QString, TextMap>;    // language code -> key -> text

namespace i18n {

struct Dictionary {
    QString name;
    // Whether the English fallback of the lookup consults this dictionary.
    bool englishFallback = false;
    // One part per language the dictionary has; a missing language has no part.
    LanguageTextMap parts;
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
