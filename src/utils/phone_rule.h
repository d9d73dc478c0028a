#pragma once
// The one rule a contact's phone and mobile numbers follow, wherever they are
// taken (the contact form, the contacts import): a phone is a local number,
// 0 and eight digits, or one with its country code, "+" and eleven digits
// (+374 and eight); a mobile is the second form. An empty text passes.

#include <QRegularExpression>
#include <QString>

namespace phone_rule {

inline bool isPhone(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^(0[0-9]{8}|\\+[0-9]{11})$"));
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() || re.match(trimmed).hasMatch();
}

inline bool isMobile(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^\\+[0-9]{11}$"));
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() || re.match(trimmed).hasMatch();
}

} // namespace phone_rule
