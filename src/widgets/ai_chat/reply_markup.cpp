#include "widgets/ai_chat/reply_markup.h"

#include <QRegularExpression>
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <optional>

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

// One element "<name ...>content</name>" of the text, as the expression
// "<name[^>]*>([\s\S]*?)</name>" finds it without regard to case.
struct Element {
    qsizetype start = 0;          // of its "<"
    qsizetype contentStart = 0;
    qsizetype contentEnd = 0;     // of its closing "</"
    qsizetype end = 0;            // after its closing ">"
    int name = 0;                 // into the names looked for
};

// The elements of some names, left to right without overlap, as the global
// match of that expression gives them (with a back-reference for several
// names) but in one pass over the text. The expression lets every opening tag
// left open search to the end of the text for its closing one, quadratic in an
// answer of unclosed cells; here the next ">" and the next closing tag of each
// name are remembered, and the text is never read twice.
class ElementScan
{
public:
    ElementScan(QStringView text, std::initializer_list<const char *> names) : text_(text)
    {
        for (const char *name : names) {
            names_.append(QLatin1StringView(name));
            closings_.append(QStringLiteral("</") + QLatin1StringView(name) + u'>');
            nextClosing_.append(kUnknown);
        }
    }

    std::optional<Element> next()
    {
        for (;;) {
            const qsizetype open = text_.indexOf(u'<', from_);
            if (open < 0)
                return std::nullopt;
            from_ = open + 1;
            const QStringView after = text_.sliced(open + 1);
            // The names are no ">" themselves, so any tag's ">" is the first one after its "<".
            std::optional<qsizetype> gt;
            for (int n = 0; n < names_.size(); ++n) {
                if (!after.startsWith(names_[n], Qt::CaseInsensitive))
                    continue;
                if (!gt)
                    gt = nextGt(open + 1);
                if (*gt < 0)
                    return std::nullopt;   // no tag closes any more
                const qsizetype closing = nextClosing(n, *gt + 1);
                if (closing < 0)
                    continue;   // the next name may still open here and close later
                const Element element{open, *gt + 1, closing, closing + closings_[n].size(), n};
                from_ = element.end;
                return element;
            }
        }
    }

private:
    static constexpr qsizetype kUnknown = -2;

    // The first ">" at or after `at`, or -1; `at` never decreases between calls.
    qsizetype nextGt(qsizetype at)
    {
        if (gt_ == kUnknown || (gt_ >= 0 && gt_ < at))
            gt_ = text_.indexOf(u'>', at);
        return gt_;
    }

    // The first closing tag of a name at or after `at`, or -1; likewise.
    qsizetype nextClosing(int name, qsizetype at)
    {
        qsizetype &found = nextClosing_[name];
        if (found == kUnknown || (found >= 0 && found < at))
            found = text_.indexOf(closings_[name], at, Qt::CaseInsensitive);
        return found;
    }

    QStringView text_;
    QList<QLatin1StringView> names_;
    QStringList closings_;
    QList<qsizetype> nextClosing_;
    qsizetype gt_ = kUnknown;
    qsizetype from_ = 0;
};

// Every element of the names replaced by what `replace` makes of it; the text
// between elements stays.
QString replaceElements(const QString &text, std::initializer_list<const char *> names,
                        const std::function<QString(QStringView content, int name)> &replace)
{
    QString out;
    qsizetype last = 0;
    ElementScan scan(text, names);
    while (const std::optional<Element> e = scan.next()) {
        out += QStringView(text).mid(last, e->start - last);
        out += replace(QStringView(text).mid(e->contentStart, e->contentEnd - e->contentStart), e->name);
        last = e->end;
    }
    out += QStringView(text).mid(last);
    return out;
}

// Lists as lines: each item after a line break and its marker ("1. ", "• ").
QString flattenLists(const QString &text, const char *tag, bool numbered)
{
    return replaceElements(text, {tag}, [numbered](QStringView list, int) -> QString {
        int number = 0;
        const QString items = replaceElements(list.toString(), {"li"}, [&number, numbered](QStringView item, int) -> QString {
            ++number;
            const QString marker = numbered ? QString::number(number) + QStringLiteral(". ") : QStringLiteral("• ");
            return u'\n' + marker + item;
        });
        return u'\n' + items + u'\n';
    });
}

ReplyBlock textBlock(QList<TextRun> runs, QList<qint64> ids = {})
{
    return {ReplyBlock::Kind::text, std::move(runs), std::move(ids), {}};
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
    out = flattenLists(out, "ol", true);
    out = flattenLists(out, "ul", false);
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

ReplyTable parseTable(const QString &html, qsizetype maxCells)
{
    static const QRegularExpression anyTag(QStringLiteral("<[^>]+>"));
    struct Row {
        QStringList texts;
        bool header = false;
    };
    QList<Row> rows;
    qsizetype columns = 0;
    ElementScan rowScan(html, {"tr"});
    while (const std::optional<Element> tr = rowScan.next()) {
        const QStringView content = QStringView(html).mid(tr->contentStart, tr->contentEnd - tr->contentStart);
        Row row;
        ElementScan cellScan(content, {"th", "td"});
        while (const std::optional<Element> cell = cellScan.next()) {
            row.header = row.header || cell->name == 0;
            const QStringView text = content.mid(cell->contentStart, cell->contentEnd - cell->contentStart);
            row.texts << decodeEntities(text.toString().remove(anyTag).trimmed());
        }
        if (row.texts.isEmpty())
            continue;
        // Rows are kept while the grid, padded, stays within the cells allowed.
        const qsizetype wider = std::max(columns, row.texts.size());
        if ((rows.size() + 1) * wider > maxCells)
            break;
        columns = wider;
        rows.append(row);
    }
    ReplyTable table;
    table.hasHeader = !rows.isEmpty() && rows.first().header;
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

QList<ReplyBlock> parseReply(const QString &whole)
{
    QList<ReplyBlock> blocks;
    if (whole.trimmed().isEmpty())
        return blocks;
    const bool cut = whole.size() > kMaxReplyChars;
    const QString reply = cut ? whole.left(kMaxReplyChars) : whole;
    bool full = false;
    qsizetype cellsLeft = kMaxReplyCells;
    const auto addText = [&blocks](const QString &piece) {
        const QString cleaned = cleanTextBlock(piece);
        const QList<qint64> ids = productIdsIn(piece);
        if (!cleaned.isEmpty() || !ids.isEmpty())
            blocks.append(textBlock(inlineRuns(cleaned), ids));
    };
    qsizetype last = 0;
    ElementScan tables(reply, {"table"});
    while (const std::optional<Element> t = tables.next()) {
        if (blocks.size() + 2 > kMaxReplyBlocks) {
            full = true;
            break;
        }
        if (t->start > last)
            addText(reply.mid(last, t->start - last));
        ReplyTable table = parseTable(reply.mid(t->contentStart, t->contentEnd - t->contentStart), cellsLeft);
        for (const QList<TableCell> &row : std::as_const(table.rows))
            cellsLeft -= row.size();
        blocks.append({ReplyBlock::Kind::table, {}, {}, std::move(table)});
        last = t->end;
    }
    if (!full && last < reply.size())
        addText(reply.mid(last));
    if (cut || full)
        blocks.append(textBlock({TextRun{QStringLiteral("…")}}));
    return blocks;
}

} // namespace ai_chat
