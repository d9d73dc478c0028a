#include "utils/csv_writer.h"

#include <algorithm>

namespace {

bool isNumberOrPhoneChar(QChar c)
{
    return (c >= u'0' && c <= u'9') || c == u' ' || c == u'.' || c == u'(' || c == u')' || c == u'-';
}

// A sign, then digits, blanks, dots, dashes and parentheses with at least one
// digit: read by one pass (a pattern with two runs around a digit backtracks
// over long cells).
bool isSignedNumberOrPhone(QStringView text)
{
    const QStringView rest = text.sliced(1);
    return std::all_of(rest.begin(), rest.end(), isNumberOrPhoneChar)
           && std::any_of(rest.begin(), rest.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool looksLikeFormula(const QString &text)
{
    if (text.isEmpty())
        return false;
    const QChar first = text.front();
    // A spreadsheet skips a leading tab or carriage return and runs what follows.
    if (first == u'=' || first == u'@' || first == u'\t' || first == u'\r')
        return true;
    if (first != u'+' && first != u'-')
        return false;
    return !isSignedNumberOrPhone(text);
}

} // namespace

namespace csv {

QString cell(const QString &text)
{
    QString value = text;
    if (looksLikeFormula(value))
        value.prepend(u'\'');
    value.replace(u'"', QStringLiteral("\"\""));
    return u'"' + value + u'"';
}

QString line(const QStringList &cells)
{
    QStringList quoted;
    quoted.reserve(cells.size());
    for (const QString &c : cells)
        quoted.append(cell(c));
    return quoted.join(u',');
}

QString document(const QStringList &lines, Bom bom)
{
    const QString text = lines.join(u'\n');
    return bom == Bom::with ? QChar(0xFEFF) + text : text;
}

} // namespace csv
