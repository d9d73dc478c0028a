#pragma once
// Shared checks and input filters for phone numbers, mobile numbers and e-mail
// addresses. A validator returns nothing when the text is valid, else the
// translated message the field shows; a formatter filters every edit.

#include <QString>
#include <QValidator>
#include <optional>

namespace validators {

// The phone and mobile rules of utils/phone_rule.h, with their messages.
std::optional<QString> validatePhone(const std::optional<QString> &value);
std::optional<QString> validateMobile(const std::optional<QString> &value);
std::optional<QString> validateEmail(const std::optional<QString> &value);

// A text with its caret, as a line edit holds it.
struct EditingValue {
    QString text;
    int cursor = 0;
    bool operator==(const EditingValue &) const = default;
};

// Keeps a leading "+" and ASCII digits (a phone or mobile field); the caret
// moves to the end only when the edit was changed.
EditingValue formatMobileEdit(const EditingValue &newValue);
// Keeps ASCII digits only.
EditingValue formatDigitsEdit(const EditingValue &newValue);

// The formatters as line-edit validators that rewrite the text as it is typed
// or pasted; one shared instance each, never owned by a field.
QValidator *digitsFormatter();
QValidator *mobileFormatter();

} // namespace validators
