#pragma once
// The shape of the built-in translation dictionaries: constant tables compiled
// into the program, one row per key with its text in each UI language.

#include <QList>
#include <span>

namespace i18n {

// One key with its UTF-8 texts; a null text means the dictionary has no part
// for that language.
struct DictEntry {
    const char *key;
    const char *hy;
    const char *ru;
    const char *en;
    const char *es;
    const char *fr;
};

struct Dictionary {
    const char *name;
    std::span<const DictEntry> entries;
    // Whether the English fallback of the lookup consults this dictionary.
    bool englishFallback = false;
};

// The dictionaries merged into the current language: the main dictionary first,
// then the area dictionaries in merge order (a later dictionary wins a key).
struct Catalogue {
    const Dictionary *main = nullptr;
    QList<const Dictionary *> areas;
};

// The catalogue built into the program.
Catalogue builtInCatalogue();

} // namespace i18n
