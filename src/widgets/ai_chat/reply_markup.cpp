#include "widgets/ai_chat/reply_markup.h"

#include <QRegularExpression>
#include <algorithm>
#include <functional>

namespace ai_chat {

namespace {

const QRegularExpression &productMarker()
{
    static const QRegularExpression re(QStringLiteral(R"(\{\{\s*product\s*:\s*(\d+)\s*\}\})"));
    return re;
}

QRegularExpression caseless(const QString &pattern)
{
    return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption);
}

// Every match of `re` in `text` replaced by what `replace` makes of it.
QString replaceEach(const QString &text, const QRegularExpression &re,
                    const std::function<QString(const QRegularExpressionMatch &)> &replace)
{
    QString out;
    qsizetype last = 0;
    for (auto it = re.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += replace(m);
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

// Lists as lines: each item after a line break and its marker ("1. ", "• ").
QString flattenLists(const QString &text, const QString &tag, bool numbered)
{
    const QRegularExpression list = caseless(u'<' + tag + QStringLiteral(R"([^>]*>([\s\S]*?)</)") + tag + u'>');
    const QRegularExpression item = caseless(QStringLiteral(R"(<li[^>]*>([\s\S]*?)</li>)"));
    return replaceEach(text, list, [&item, numbered](const QRegularExpressionMatch &m) -> QString {
        int number = 0;
        const QString items = replaceEach(m.captured(1), item, [&number, numbered](const QRegularExpressionMatch &li) -> QString {
            ++number;
            const QString marker = numbered ? QString::number(number) + QStringLiteral(". ") : QStringLiteral("• ");
            return u'\n' + marker + li.captured(1);
        });
        return u'\n' + items + u'\n';
    });
}

} // namespace

QString withoutProductMarkers(const QString &text)
{
    QString out = text;
    return out.remove(productMarker());
}

QList<qint64> productIdsIn(const QString &text)
{
    QList<qint64> ids;
    for (auto it = productMarker().globalMatch(text); it.hasNext();) {
        bool ok = false;
        const qint64 id = it.next().captured(1).toLongLong(&ok);
        if (ok)
            ids.append(id);
    }
    return ids;
}

QString decodeEntities(const QString &text)
{
    QString out = text;
    out.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    out.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    out.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    out.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    out.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    out.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return out;
}

QString cleanTextBlock(const QString &text)
{
    QString out = withoutProductMarkers(text);
    out = flattenLists(out, QStringLiteral("ol"), true);
    out = flattenLists(out, QStringLiteral("ul"), false);
    out.replace(caseless(QStringLiteral(R"(<br\s*/?>)")), QStringLiteral("\n"));
    out.replace(caseless(QStringLiteral("</p>")), QStringLiteral("\n"));
    out.remove(caseless(QStringLiteral("<p[^>]*>")));
    out.remove(caseless(QStringLiteral(R"(<(?!/?(b|strong|em|i)\b)[^>]*>)")));
    out.replace(QRegularExpression(QStringLiteral(R"(\n{3,})")), QStringLiteral("\n\n"));
    return out.trimmed();
}

QList<TextRun> inlineRuns(const QString &cleaned)
{
    static const QRegularExpression tag = caseless(QStringLiteral(R"(</?(b|strong|em|i)\s*>)"));
    QList<TextRun> runs;
    int bold = 0;
    int italic = 0;
    const auto addRun = [&](QStringView piece) {
        if (!piece.isEmpty())
            runs.append({decodeEntities(piece.toString()), bold >= 1, italic >= 1});
    };
    qsizetype last = 0;
    for (auto it = tag.globalMatch(cleaned); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        addRun(QStringView(cleaned).mid(last, m.capturedStart() - last));
        const QString name = m.captured(1).toLower();
        const int step = m.captured().startsWith(QStringLiteral("</")) ? -1 : 1;
        (name == u"b" || name == u"strong" ? bold : italic) += step;
        last = m.capturedEnd();
    }
    addRun(QStringView(cleaned).mid(last));
    return runs;
}

ReplyTable parseTable(const QString &html)
{
    const QRegularExpression rowRe = caseless(QStringLiteral(R"(<tr[^>]*>([\s\S]*?)</tr>)"));
    const QRegularExpression cellRe = caseless(QStringLiteral(R"(<(th|td)[^>]*>([\s\S]*?)</\1>)"));
    const QRegularExpression anyTag(QStringLiteral("<[^>]+>"));
    struct Row {
        QStringList texts;
        bool header = false;
    };
    QList<Row> rows;
    for (auto it = rowRe.globalMatch(html); it.hasNext();) {
        const QString content = it.next().captured(1);
        Row row;
        for (auto cells = cellRe.globalMatch(content); cells.hasNext();) {
            const QRegularExpressionMatch cell = cells.next();
            row.header = row.header || cell.captured(1).compare(u"th", Qt::CaseInsensitive) == 0;
            row.texts << decodeEntities(cell.captured(2).remove(anyTag).trimmed());
        }
        if (!row.texts.isEmpty())
            rows.append(row);
    }
    ReplyTable table;
    table.hasHeader = !rows.isEmpty() && rows.first().header;
    qsizetype columns = 0;
    for (const Row &row : std::as_const(rows))
        columns = std::max(columns, row.texts.size());
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const bool headerRow = table.hasHeader && r == 0;
        QList<TableCell> cells;
        for (const QString &text : std::as_const(rows[r].texts)) {
            const QList<qint64> ids = productIdsIn(text);
            if (ids.isEmpty())
                cells.append({text, headerRow, std::nullopt});
            else
                cells.append({withoutProductMarkers(text).trimmed(), false, ids.first()});
        }
        cells.resize(columns);
        table.rows.append(cells);
    }
    return table;
}

QList<ReplyBlock> parseReply(const QString &reply)
{
    QList<ReplyBlock> blocks;
    if (reply.trimmed().isEmpty())
        return blocks;
    const auto addText = [&blocks](const QString &piece) {
        const QString cleaned = cleanTextBlock(piece);
        const QList<qint64> ids = productIdsIn(piece);
        if (!cleaned.isEmpty() || !ids.isEmpty())
            blocks.append({ReplyBlock::Kind::text, inlineRuns(cleaned), ids, {}});
    };
    const QRegularExpression tableRe = caseless(QStringLiteral(R"(<table[^>]*>([\s\S]*?)</table>)"));
    qsizetype last = 0;
    for (auto it = tableRe.globalMatch(reply); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.capturedStart() > last)
            addText(reply.mid(last, m.capturedStart() - last));
        blocks.append({ReplyBlock::Kind::table, {}, {}, parseTable(m.captured(1))});
        last = m.capturedEnd();
    }
    if (last < reply.size())
        addText(reply.mid(last));
    return blocks;
}

} // namespace ai_chat
