#pragma once
// AI translation as the tests meet it: the routes of the terms, a status, and
// a list of terms of every group in the server's order.

#include "json_fixtures.h"
#include "session_fixtures.h"

#include <QString>

namespace test::terms {

using test::quoted;

inline const QString kTerms = QStringLiteral("/api/v1/company/settings/autotranslate-terms");
inline const QString kTermsList = QStringLiteral("/api/v1/company/settings/autotranslate-terms/list");

// The list reply: hy and en, and five terms whose groups come out of order
// (one without a group, named by its field).
inline Json termsList()
{
    return envelope(quoted(R"({'langs': ['hy', 'en'], 'items': [
        {'entity_type': 'product_field', 'entity_id': '42', 'field': 'label', 'group': 'label',
         'source': 'Colour', 'values': {'hy': {'value': 'Գույն'}, 'en': {'value': 'Colour'}}},
        {'entity_type': 'category', 'entity_id': 7, 'field': 'name', 'group': 'category',
         'source': 'Chairs', 'values': {'en': {'value': null}}},
        {'entity_type': 'product_field', 'entity_id': 4.5, 'field': 'options', 'option_key': 'red', 'group': 'option',
         'field_label': 'Colour', 'source': 'Red', 'values': {'hy': {'value': 'Կարմիր'}}},
        {'entity_type': 'custom', 'entity_id': 3, 'field': 'name', 'source': 'Loose'},
        {'entity_type': 'category', 'entity_id': 8, 'field': 'name', 'group': 'category', 'source': 'Tables',
         'values': {'en': {'value': 'Tables'}}}
    ]})"));
}

} // namespace test::terms
