// The ready-made website's readers, any bytes: the settings record as a
// reply's data read into the editor's inputs and written back (every key of
// its config kept), the site's public address, a typed domain normalised and
// tested against the service's own, a typed colour, and the preview's path.
#include "models/dynamic_website.h"
#include "models/readers.h"
#include "utils/json.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);

    const Json parsed = json::parse(bytes);
    const Json record = parsed.is_object() ? parsed : Json::object();
    Json config = models::member(record, "config").is_object() ? models::member(record, "config") : Json::object();
    const Json before = config;
    const QString lang = dynamic_website::startLanguage(config);
    if (!dynamic_website::siteLangs(config).contains(lang))
        __builtin_trap();
    const SiteForm form = dynamic_website::readForm(record, config, lang);
    if (!dynamic_website::widthChoices().contains(form.width))
        __builtin_trap();
    const Json body = dynamic_website::collect(config, form, dynamic_website::readChoices(record), lang);
    // Nothing the editor does not know is lost.
    for (auto it = before.begin(); it != before.end(); ++it) {
        if (!config.contains(it.key()))
            __builtin_trap();
    }
    if (body["config"] != config || !body["config"]["layout"].is_object())
        __builtin_trap();

    const QString url = dynamic_website::siteUrl(record, QStringLiteral("https://api.kelo.example"));
    if (!url.isEmpty() && !url.endsWith(u'/'))
        __builtin_trap();
    (void)dynamic_website::siteUrl(Json(text.toStdString()), QString());

    // A normal domain has no scheme, path, query or port left, and no capitals.
    const QString domain = dynamic_website::normalizeDomain(text);
    if (domain.contains(u'/') || domain.contains(u'?') || domain.contains(u':') || domain != domain.toLower())
        __builtin_trap();
    if (domain.isEmpty() && dynamic_website::isReservedDomain(text))
        __builtin_trap();
    SiteForm typed;
    typed.domain = text;
    typed.context = text;
    (void)dynamic_website::addressBody(typed);

    if (const std::optional<QString> colour = dynamic_website::colourText(text); colour && colour->size() != 7)
        __builtin_trap();
    (void)dynamic_website::wholeNumber(text);
    SiteChoices choices;
    choices.primaryColor = text;
    if (dynamic_website::previewPath(text, text, choices).contains(u'#'))
        __builtin_trap();
    return 0;
}
