#pragma once
// The assistant's replies come in a small subset of HTML. This reads them into
// plain blocks (text runs with bold and italic, tables of cell texts) without an
// HTML parser: a fixed order of rewrites, each as an expression would make it,
// in time linear in the reply. Nothing of the markup survives as markup; the
// views show the runs as text.

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

namespace ai_chat {

struct TextRun {
    QString text;
    bool bold = false;
    bool italic = false;

    bool operator==(const TextRun &) const = default;
};

struct TableCell {
    QString text;
    bool bold = false;   // a header-row cell without a product marker
    std::optional<qint64> productId{};   // of the cell's first product marker

    bool operator==(const TableCell &) const = default;
};

// Rows padded to the same number of cells; the first row is the header when
// `hasHeader`.
struct ReplyTable {
    QList<QList<TableCell>> rows;
    bool hasHeader = false;
};

struct ReplyBlock {
    enum class Kind { text, table };
    Kind kind = Kind::text;
    QList<TextRun> runs;          // a text block: none when it held only product markers
    QList<qint64> productIds{};   // a text block's product markers, in order, repeats kept
    ReplyTable table;             // a table block
};

// What one reply makes at most: the characters read, the table cells (padding
// included, over all its tables) and the blocks. Real replies stay far below;
// past a limit the rest is left out and a last text block "…" says so.
inline constexpr qsizetype kMaxReplyChars = 100000;
inline constexpr qsizetype kMaxReplyCells = 1000;
inline constexpr qsizetype kMaxReplyBlocks = 100;

// The blocks of a reply in reading order; none for a blank reply.
QList<ReplyBlock> parseReply(const QString &reply);

// A piece of reply without tables, lists flattened into lines and every tag but
// bare b, strong, em and i removed; empty when nothing is left.
QString cleanTextBlock(const QString &text);
// The bold and italic runs of a cleaned text, entities decoded.
QList<TextRun> inlineRuns(const QString &cleaned);
// The six known entities replaced, "&amp;" last, so an escaped one is decoded once.
QString decodeEntities(const QString &text);
// The rows of the HTML inside one table element, as many as fit in `maxCells`
// once padded.
ReplyTable parseTable(const QString &html, qsizetype maxCells = kMaxReplyCells);
// The text with every {{product:ID}} marker removed.
QString withoutProductMarkers(const QString &text);
// The IDs of the text's {{product:ID}} markers, in order, repeats kept.
QList<qint64> productIdsIn(const QString &text);

} // namespace ai_chat
