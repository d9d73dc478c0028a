// A business card's edited values written back into its code: 400 fields,
// every one changed, over code of a growing size (the three code texts, as
// one payload reads them).
#include "scale.h"

#include "models/card_fields.h"

#include <QString>
#include <memory>

namespace {

constexpr int kFields = 400;

// Markup of about `size` characters whose texts are 400 distinct values of many lengths.
QString cardHtml(int size)
{
    QString html;
    html.reserve(size + 200);
    for (int i = 0; html.size() < size; ++i) {
        const int field = i % kFields;
        html += QStringLiteral("<div class=\"row\"><p>Value number %1 %2</p></div>\n")
                    .arg(field)
                    .arg(QString(field % 37 + 1, u'x'));
    }
    return html;
}

const bool substitution = scale::addPath("business card substitution", 131072, [](int size) {
    card_fields::CardCode code{cardHtml(size), QStringLiteral(".row { color: red; }"), QStringLiteral("const a = 'Hello';")};
    auto fields = std::make_shared<QList<card_fields::Field>>(card_fields::Extractor::extractAll(code));
    for (card_fields::Field &field : *fields)
        field.value = field.initial + QStringLiteral(" & more");
    return [fields, code] {
        using namespace card_fields::Subst;
        (void)apply(*fields, code.html, kHtml);
        (void)apply(*fields, code.css, kCss);
        (void)apply(*fields, code.js, kJs);
    };
});

} // namespace
