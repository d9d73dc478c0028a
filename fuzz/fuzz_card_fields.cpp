// Business-card code, any bytes: the bytes split at NUL into the HTML, CSS and
// JS of a card; the values found in them; the code substituted with no value
// changed (byte-identical, or the fuzzer stops), then with every value
// changed; the references and escapes decoded; and the slug and picture rules.
#include "models/business_card.h"
#include "models/card_fields.h"

#include <QSet>
#include <cstddef>
#include <cstdint>

using namespace card_fields;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList parts = text.split(QChar(0));
    const CardCode code{parts.value(0), parts.value(1), parts.value(2)};

    QList<Field> fields = Extractor::extractAll(code);
    if (fields.size() > kMaxFields)
        __builtin_trap();
    for (const Field &field : fields) {
        if (!Extractor::isUseful(field.raw) || field.labels.isEmpty() || field.labels.size() > kMaxLabels
            || field.changed())
            __builtin_trap();
    }
    if (Subst::apply(fields, code.html, Subst::kHtml) != code.html || Subst::apply(fields, code.css, Subst::kCss) != code.css
        || Subst::apply(fields, code.js, Subst::kJs) != code.js)
        __builtin_trap();
    for (Field &field : fields)
        field.value += QStringLiteral("'\"<&`${\n");
    (void)Subst::apply(fields, code.html, Subst::kHtml);
    (void)Subst::apply(fields, code.css, Subst::kCss);
    (void)Subst::apply(fields, code.js, Subst::kJs);

    // Decoding never makes a text longer.
    if (Extractor::decodeEntities(text).size() > text.size() || Extractor::decodeJsEscapes(text).size() > text.size())
        __builtin_trap();
    (void)Extractor::looksLikeImage(text);

    const QString slug = business_cards::cleanSlug(text);
    if (business_cards::isValidSlug(slug) && (slug.contains(u'/') || slug.size() > business_cards::kMaxSlug))
        __builtin_trap();
    const QString free = business_cards::freeSlug(slug.left(200), QSet<QString>{slug.toLower()}, 0);
    if (free.toLower() == slug.toLower())
        __builtin_trap();
    qsizetype cursor = 0;
    const QString withPicture = business_cards::withImage(code.html, code.html.size() / 2, code.css, &cursor);
    if (cursor > withPicture.size() || withPicture.count(u'"') != code.html.count(u'"') + 4)
        __builtin_trap();
    return 0;
}
