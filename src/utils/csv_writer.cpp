#include "utils/csv_writer.h"

#include <QRegularExpression>

namespace {

bool looksLikeFormula(const QString &text)
{
    if (text.isEmpty())
        return false;
    const QChar first = text.front();
    if (first == u'=' || first == u'@')
        return true;
    if (first != u'+' && first != u'-')
        return false;
    static const QRegularExpression numberOrPhone(QStringLiteral("^[+-][0-9 .()\\-]*[0-9][0-9 .()\\-]*$"));
    return !numberOrPhone.match(text).hasMatch();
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
