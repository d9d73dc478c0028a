#pragma once
// The interface texts the tests of the company's own wording edit: a small
// catalogue in place of the built-in one (so the keys and their defaults are
// known), the routes of the overrides, and the replies of a load.

#include "fake_server.h"
#include "json_fixtures.h"
#include "session_fixtures.h"

#include "i18n/dictionary.h"
#include "i18n/i18n.h"

#include <QString>
#include <memory>

namespace test::texts {

using test::quoted;

inline const QString kTranslations = QStringLiteral("/api/v1/company/translations");
inline const QString kRuntime = QStringLiteral("/api/v1/company/translations/runtime");
// The right to edit the texts.
inline const QString kManage = QStringLiteral("translations.manage");

// The English texts of the catalogue: the named keys, and `generated` more
// keys "gen.k000", "gen.k001", ... with the text "Generated 0", ...
inline TextMap englishTexts(int generated)
{
    TextMap texts{{QStringLiteral("nav.team"), QStringLiteral("Team")},
                  {QStringLiteral("pages.users.add_team"), QStringLiteral("Add team")},
                  {QStringLiteral("pages.usersx.title"), QStringLiteral("Users X")},
                  {QStringLiteral("pages.home"), QStringLiteral("Homepage")},
                  {QStringLiteral("title"), QStringLiteral("Title")},
                  {QStringLiteral("common.save"), QStringLiteral("Save")}};
    for (int i = 0; i < generated; ++i)
        texts.insert(QStringLiteral("gen.k%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Generated %1").arg(i));
    return texts;
}

// Puts the small catalogue in force: the English texts, and "hy" with the
// same keys and "hy " before each text.
inline void useCatalogue(int generated = 0)
{
    LanguageTextMap parts;
    parts.insert(QStringLiteral("en"), englishTexts(generated));
    TextMap armenian;
    for (auto it = parts[QStringLiteral("en")].cbegin(); it != parts[QStringLiteral("en")].cend(); ++it)
        armenian.insert(it.key(), QStringLiteral("hy ") + it.value());
    parts.insert(QStringLiteral("hy"), armenian);
    auto main = std::make_shared<const i18n::Dictionary>(i18n::Dictionary{QStringLiteral("test"), true, parts});
    L10n::setCatalogue({main, {}});
}

inline void useBuiltInCatalogue() { L10n::setCatalogue(i18n::builtInCatalogue()); }

// A load reply for `lang` with these overrides and counts.
inline Json overridesReply(const char *lang, const Json &overrides, const Json &counts = Json::object())
{
    Json data = Json::object();
    data["lang"] = lang;
    data["overrides"] = overrides;
    data["override_counts"] = counts;
    return envelope(data);
}

// The server's replies to a load for "en": these overrides and counts, and no
// overrides in force yet.
inline void serveLoad(FakeServer &server, const Json &overrides, const Json &counts = Json::object())
{
    server.onJson(QStringLiteral("GET"), kTranslations, overridesReply("en", overrides, counts));
    server.onJson(QStringLiteral("GET"), kRuntime, envelope(quoted("{'overrides': {}}")));
}

} // namespace test::texts
