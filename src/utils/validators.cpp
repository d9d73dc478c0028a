/*
 * Judges phone, mobile and e-mail text and filters what can be typed into number fields. The
 * validators go through check() or unless(), which turn a failed rule into a translated message
 * and a passed one into nothing. The formatters go through keep(), and FilterValidator wraps them
 * so that a line edit applies them while the user types or pastes.
 */
#include "utils/validators.h"

#include "i18n/i18n.h"
#include "utils/phone_rule.h"

#include <QRegularExpression>

namespace {

// Narrower than QChar::isDigit(), which also takes the digits of other scripts.
bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

std::optional<QString> check(const std::optional<QString> &value, const QRegularExpression &pattern,
                             const char *messageKey)
{
    const QString trimmed = value.value_or(QString()).trimmed();
    if (trimmed.isEmpty() || pattern.match(trimmed).hasMatch())
        return std::nullopt;
    return i18n::tr(QString::fromLatin1(messageKey));
}

std::optional<QString> unless(bool passes, const char *messageKey)
{
    return passes ? std::nullopt : std::optional<QString>(i18n::tr(QString::fromLatin1(messageKey)));
}

// Applies an edit filter in place, the way a line edit consults its validator.
class FilterValidator final : public QValidator
{
public:
    using Filter = validators::EditingValue (*)(const validators::EditingValue &);
    explicit FilterValidator(Filter filter) : filter_(filter) {}

    State validate(QString &input, int &pos) const override
    {
        const validators::EditingValue out = filter_({input, pos});
        input = out.text;
        pos = out.cursor;
        // Invalid would make the line edit refuse the whole edit, a paste included, instead of
        // taking the filtered text.
        return Acceptable;
    }

private:
    Filter filter_;
};

validators::EditingValue keep(const validators::EditingValue &value, bool plusFirst)
{
    QString result;
    result.reserve(value.text.size());
    for (qsizetype i = 0; i < value.text.size(); ++i) {
        const QChar c = value.text.at(i);
        if (isAsciiDigit(c) || (plusFirst && i == 0 && c == u'+'))
            result.append(c);
    }
    // Unchanged text keeps its caret, even in the middle; "+370 6-1" becomes "+37061" with the
    // caret at 6.
    if (result == value.text)
        return value;
    return {result, int(result.size())};
}

} // namespace

namespace validators {

std::optional<QString> validatePhone(const std::optional<QString> &value)
{
    return unless(phone_rule::isPhone(value.value_or(QString())), "validate.phone");
}

std::optional<QString> validateMobile(const std::optional<QString> &value)
{
    return unless(phone_rule::isMobile(value.value_or(QString())), "validate.mobile");
}

std::optional<QString> validateEmail(const std::optional<QString> &value)
{
    static const QRegularExpression re(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    return check(value, re, "validate.email");
}

EditingValue formatMobileEdit(const EditingValue &newValue) { return keep(newValue, true); }
EditingValue formatDigitsEdit(const EditingValue &newValue) { return keep(newValue, false); }

QValidator *digitsFormatter()
{
    static FilterValidator formatter(&formatDigitsEdit);
    return &formatter;
}

QValidator *mobileFormatter()
{
    static FilterValidator formatter(&formatMobileEdit);
    return &formatter;
}

} // namespace validators
