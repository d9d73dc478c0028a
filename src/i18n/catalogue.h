#pragma once
// The built-in translation catalogue: one TSV file per dictionary, compiled in
// as a resource. A lookup reads the one text it asks for (the rows of a file
// are indexed by key at the first lookup); a whole language of a file is read
// only when asked for as a part.

#include "i18n/dictionary.h"

#include <QByteArray>

namespace i18n {

struct BuiltIn {
    Catalogue catalogue;      // the merged dictionaries, in merge order
    DictionaryPtr webpages;   // read only through its own lookup, never merged
};

const BuiltIn &builtIn();
// One built-in dictionary by its file name ("16_contacts2"); empty when unknown.
const Dictionary &builtInArea(const char *fileName);

// Reads a dictionary file: a header "key<TAB>hy<TAB>ru..." and one row per key;
// "\n" and "\\" inside a text are a line break and a backslash.
std::shared_ptr<Dictionary> parseDictionary(const QString &name, const QByteArray &tsv, bool englishFallback);

} // namespace i18n
