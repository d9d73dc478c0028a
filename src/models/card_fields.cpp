/*
 * Finds the editable strings of a card's HTML, CSS and script, and writes changed values back into
 * such code. extractAll runs the passes over the three codes in turn; they report to one Ctx,
 * which keeps a single Field per distinct raw text, as written, beside its decoded value. apply
 * later searches a code for those raw texts with RawMatcher and puts in the new values, escaped
 * for the place where they stand. Both sides find a raw text by the same rule, freeAt, so
 * extractAll drops whatever does not stand free in the code.
 */
#include "models/card_fields.h"

#include "models/html_scan.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace card_fields {

namespace {

using models::ForwardFinder;

// ---- Characters, with the script language's meaning ----------------------------

bool isWordChar(QChar c)
{
    // ASCII only, unlike QChar::isLetterOrNumber(): an accented or Cyrillic letter is no word
    // character, so it neither continues a tag name nor glues to a raw text beside it.
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
}

bool isLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

bool isDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return isDigit(c) || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

// White space and line terminators as a script's \s and trim() know them.
bool isSpace(QChar c)
{
    // QChar::isSpace() is no substitute: it accepts U+0085, which a script does not count as
    // space, and refuses U+FEFF, which a script does.
    switch (c.unicode()) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0xA0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000: case 0xFEFF:
        return true;
    default:
        return c.unicode() >= 0x2000 && c.unicode() <= 0x200A;
    }
}

// A letter, digit, "_" or "-": a raw text that begins or ends with one does
// not count where the code goes on with one more ("card" in "vcard").
bool isGlue(QChar c) { return isWordChar(c) || c == u'-'; }

bool isNameStart(QChar c) { return isLetter(c) || c == u'_' || c == u'$'; }
bool isNameChar(QChar c) { return isWordChar(c) || c == u'$'; }

// Trims by isSpace above, whose set differs from that of QString::trimmed(). Text made of spaces
// alone gives an empty string, as the second loop stops where the first one did.
QString trimmed(QStringView text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isSpace(text[from]))
        ++from;
    while (to > from && isSpace(text[to - 1]))
        --to;
    return text.mid(from, to - from).toString();
}

bool startsWithCi(QStringView text, QLatin1StringView prefix) { return text.startsWith(prefix, Qt::CaseInsensitive); }

bool containsCi(QStringView text, QLatin1StringView part) { return text.contains(part, Qt::CaseInsensitive); }

// Whether the raw text at `at` in `code` stands free of glue on the sides where it has some.
bool freeAt(QStringView code, qsizetype at, QStringView raw)
{
    // Needs a raw text of at least one character, since front() and back() are read. "12" is not
    // free in "12px", because "2" and "p" are both glue; a raw text that begins with "#" or "/" is
    // free on that side whatever stands before it.
    if (isGlue(raw.front()) && at > 0 && isGlue(code[at - 1]))
        return false;
    const qsizetype end = at + raw.size();
    return !(isGlue(raw.back()) && end < code.size() && isGlue(code[end]));
}

bool occursIn(const QString &code, const QString &raw)
{
    // A place that is not free moves the search on by one character only, so an overlapping later
    // place is still tried.
    for (qsizetype at = code.indexOf(raw); at >= 0; at = code.indexOf(raw, at + 1)) {
        if (freeAt(code, at, raw))
            return true;
    }
    return false;
}

// ---- Blocks of markup -----------------------------------------------------------

// The next `<tag\b…>…</tag>` (any case) at or after `from`, for calls whose
// `from` never decreases.
class BlockFinder
{
public:
    struct Block {
        qsizetype start;        // the "<"
        qsizetype attrsFrom;    // after the tag's name
        qsizetype contentFrom;  // after the ">"
        qsizetype contentTo;    // the closing tag's "<"
        qsizetype end;          // after the closing tag
    };

    // Keeps a reference to the text, which must outlive the finder. The tag is given bare, without
    // its angle bracket.
    BlockFinder(const QString &text, const QString &tag)
        : text_(text), tag_(tag), open_(text, QString(u'<' + tag), Qt::CaseInsensitive),
          close_(text, QString(QStringLiteral("</") + tag + u'>'), Qt::CaseInsensitive), gt_(text, QStringLiteral(">"))
    {
    }

    std::optional<Block> next(qsizetype from)
    {
        while (true) {
            const qsizetype start = open_.at(from);
            if (start < 0)
                return std::nullopt;
            // The name must end here: looking for "script", a tag called "scripts" is passed over
            // and the search goes on one character after its start.
            const qsizetype afterName = start + 1 + tag_.size();
            if (afterName < text_.size() && isWordChar(text_[afterName])) {
                from = start + 1;
                continue;
            }
            const qsizetype gt = gt_.at(afterName);
            if (gt < 0)
                return std::nullopt;
            // If no closing tag follows this place, none follows a later opening tag either, so
            // the search ends here instead of trying the next one.
            const qsizetype close = close_.at(gt + 1);
            if (close < 0)
                return std::nullopt;
            return Block{start, afterName, gt + 1, close, close + close_.length()};
        }
    }

private:
    const QString &text_;
    QString tag_;
    ForwardFinder open_;
    ForwardFinder close_;
    ForwardFinder gt_;
};

// Every whole block of one of the tags replaced by one space.
QString withoutBlocks(const QString &text, const QStringList &tags)
{
    // One finder per tag, as each keeps its own place in the text. All of them refer to the
    // caller's text, which stays untouched while the result is built apart.
    std::vector<BlockFinder> finders;
    for (const QString &tag : tags)
        finders.emplace_back(text, tag);
    QString out;
    qsizetype from = 0;
    while (true) {
        std::optional<BlockFinder::Block> first;
        // Each finder is asked for its next block from the same place and the earliest one is cut.
        // A block nested in it goes with it, because the next round starts after the end of the
        // outer one.
        for (BlockFinder &finder : finders) {
            const std::optional<BlockFinder::Block> block = finder.next(from);
            if (block && (!first || block->start < first->start))
                first = block;
        }
        if (!first)
            break;
        out += QStringView(text).mid(from, first->start - from);
        // The space keeps the text on both sides apart: "a", a block and "b" become "a b" and not
        // "ab".
        out += u' ';
        from = first->end;
    }
    // A block's end is greater than 0, so 0 here means that nothing was cut.
    if (from == 0)
        return text;
    out += QStringView(text).mid(from);
    return out;
}

QString withoutComments(const QString &html)
{
    ForwardFinder open(html, QStringLiteral("<!--"));
    ForwardFinder close(html, QStringLiteral("-->"));
    QString out;
    qsizetype from = 0;
    while (true) {
        const qsizetype start = open.at(from);
        // The 4 and the 3 are the lengths of the comment's opening and closing marks. In "a", a
        // comment holding "b", then "c", the comment starts at 1, its closing mark is looked for
        // from 5 and found at 6, and copying goes on at 9. A comment that is never closed stays in
        // the text.
        const qsizetype end = start < 0 ? -1 : close.at(start + 4);
        if (end < 0)
            break;
        out += QStringView(html).mid(from, start - from);
        out += u' ';
        from = end + 3;
    }
    if (from == 0)
        return html;
    out += QStringView(html).mid(from);
    return out;
}

// Where the contents of script blocks stand in a text of markup, in order.
QList<std::pair<qsizetype, qsizetype>> scriptRanges(const QString &html)
{
    // Half-open ranges from the content's first character up to the closing tag. They come out
    // ascending and without overlap, which the binary search in Subst::apply depends on.
    QList<std::pair<qsizetype, qsizetype>> ranges;
    BlockFinder scripts(html, QStringLiteral("script"));
    for (auto block = scripts.next(0); block; block = scripts.next(block->end))
        ranges.append({block->contentFrom, block->contentTo});
    return ranges;
}

// ---- What was found -------------------------------------------------------------

class Ctx
{
public:
    // The first find of a raw text settles its group, its decoder and its place in the order;
    // later finds add their label, and may turn the kind into image but never back. Raw texts that
    // isUseful refuses leave no trace.
    void add(const QString &raw, const QString &label, FieldKind kind, FieldGroup group, bool script = false)
    {
        if (!Extractor::isUseful(raw))
            return;
        const auto known = byRaw_.constFind(raw);
        if (known == byRaw_.constEnd()) {
            // At the limit new raw texts are dropped, while those already known still gain labels.
            if (fields_.size() >= kMaxFields)
                return;
            Field field;
            field.index = int(fields_.size());
            field.raw = raw;
            // The raw text stays as written because it is what gets searched for later; only the
            // value shown is decoded. Script strings use backslash escapes and markup uses
            // entities, hence the two decoders.
            field.initial = script ? Extractor::decodeJsEscapes(raw) : Extractor::decodeEntities(raw);
            field.value = field.initial;
            field.labels = {label};
            field.kind = kind;
            field.group = group;
            field.script = script;
            // Stores the position the field is about to get, so this must come before the append,
            // which raises the size by one.
            byRaw_.insert(raw, fields_.size());
            fields_.append(field);
            return;
        }
        Field &field = fields_[*known];
        if (!field.labels.contains(label) && field.labels.size() < kMaxLabels)
            field.labels.append(label);
        if (kind == FieldKind::image)
            field.kind = FieldKind::image;
    }

    // To be called last: the list is moved out while byRaw_ keeps its positions, so a later add()
    // of a known raw text would index into a list that is gone.
    QList<Field> take() { return std::move(fields_); }

private:
    QList<Field> fields_;
    QHash<QString, qsizetype> byRaw_;
};

// ---- Tags -----------------------------------------------------------------------

// Name (lower case) to value of every quoted attribute; a later one of a name wins.
QHash<QString, QString> attrs(QStringView text)
{
    // Takes the part of a tag between its name and the closing bracket. For href="a" the name ends
    // at 4, the opening quote is at 5 and the closing one at 7, so "a" is stored and reading goes
    // on at 8. Inside a value nothing is read as a name, since the place jumps past its closing
    // quote.
    QHash<QString, QString> out;
    const qsizetype n = text.size();
    qsizetype at = 0;
    qsizetype nextQuote[2] = {-1, -1};   // the last places found of " and ', reused while ahead
    auto quoteAfter = [&](int which, QChar quote, qsizetype from) {
        qsizetype &found = nextQuote[which];
        // Without the -2 mark, a tag with many opened but unclosed quotes would be read to its end
        // again for each of them.
        if (found < from && found != -2) {
            found = text.indexOf(quote, from);
            if (found < 0)
                found = -2;   // none further on: never searched again
        }
        return found == -2 ? qsizetype(-1) : found;
    };
    while (at < n) {
        const QChar c = text[at];
        if (!(isWordChar(c) || c == u':' || c == u'-')) {
            ++at;
            continue;
        }
        qsizetype nameEnd = at;
        while (nameEnd < n && (isWordChar(text[nameEnd]) || text[nameEnd] == u':' || text[nameEnd] == u'-'))
            ++nameEnd;
        qsizetype p = nameEnd;
        while (p < n && isSpace(text[p]))
            ++p;
        if (p < n && text[p] == u'=') {
            ++p;
            while (p < n && isSpace(text[p]))
                ++p;
            if (p < n && (text[p] == u'"' || text[p] == u'\'')) {
                const int which = text[p] == u'"' ? 0 : 1;
                const qsizetype close = quoteAfter(which, text[p], p + 1);
                if (close >= 0) {
                    out.insert(text.mid(at, nameEnd - at).toString().toLower(), text.mid(p + 1, close - p - 1).toString());
                    at = close + 1;
                    continue;
                }
            }
        }
        // Reached when no closed quoted value follows. For width=10 the name is stepped over, then
        // "10" is taken as a name of its own and dropped in the same way.
        at = nameEnd;
    }
    return out;
}

// An id wins over a class, and of several classes the first one counts: a div with id "top" gives
// "div#top", one with class " btn big " gives "div.btn", one with neither gives "div".
QString nodeLabel(const QString &tag, const QHash<QString, QString> &attributes)
{
    const QString id = attributes.value(QStringLiteral("id"));
    if (!id.isEmpty())
        return tag + u'#' + id;
    const QString cls = trimmed(attributes.value(QStringLiteral("class")));
    if (!cls.isEmpty()) {
        qsizetype end = 0;
        while (end < cls.size() && !isSpace(cls[end]))
            ++end;
        return tag + u'.' + cls.left(end);
    }
    return tag;
}

// The first test that fits decides, so the order matters: a "mailto:" address that contains
// "viber" is still "mail". The result serves only as the beginning of a link's label.
QString linkType(const QString &href)
{
    if (startsWithCi(href, "tel:"_L1))
        return QStringLiteral("tel");
    if (startsWithCi(href, "mailto:"_L1))
        return QStringLiteral("mail");
    if (containsCi(href, "wa.me"_L1) || containsCi(href, "whatsapp"_L1))
        return QStringLiteral("whatsapp");
    if (containsCi(href, "t.me"_L1) || containsCi(href, "telegram"_L1))
        return QStringLiteral("telegram");
    if (containsCi(href, "viber"_L1))
        return QStringLiteral("viber");
    if (containsCi(href, "instagram"_L1))
        return QStringLiteral("instagram");
    if (containsCi(href, "facebook"_L1) || containsCi(href, "fb.com"_L1) || containsCi(href, "fb.me"_L1))
        return QStringLiteral("facebook");
    if (containsCi(href, "linkedin"_L1))
        return QStringLiteral("linkedin");
    return QStringLiteral("link");
}

// Handles one opening tag together with the text up to the next angle bracket. A single tag can
// give several fields: a link gives its address and also its text.
void addTag(Ctx &ctx, const QString &tag, const QHash<QString, QString> &a, const QString &after)
{
    const QString text = trimmed(after);
    if (tag == u"meta") {
        // The property attribute counts only where there is no name attribute. The words are
        // looked for anywhere in it, so "og:title" and "twitter:image" qualify while "viewport"
        // does not.
        const QString name = a.value(QStringLiteral("name"), a.value(QStringLiteral("property")));
        const QString content = a.value(QStringLiteral("content"));
        static const QRegularExpression kMetaWords(QStringLiteral("title|description|image|author|keywords"),
                                                   QRegularExpression::CaseInsensitiveOption);
        if (!content.isEmpty() && name.contains(kMetaWords)) {
            const bool image = Extractor::looksLikeImage(content);
            ctx.add(content, QStringLiteral("meta ") + name, image ? FieldKind::image : FieldKind::text,
                    image ? FieldGroup::images : FieldGroup::texts);
        }
    }
    // Stays unset for tags that carry no picture address, and is empty where the tag could carry
    // one but lacks the attribute; both cases are passed over below.
    std::optional<QString> source;
    if (tag == u"img" || tag == u"source")
        source = a.value(QStringLiteral("src"));
    else if (tag == u"video")
        source = a.value(QStringLiteral("poster"));
    else if (tag == u"link" && containsCi(a.value(QStringLiteral("rel")), "icon"_L1))
        source = a.value(QStringLiteral("href"));
    if (source && !source->isEmpty() && Extractor::looksLikeImage(*source)) {
        const QString alt = trimmed(a.value(QStringLiteral("alt")));
        const QString label = nodeLabel(tag, a);
        // An img with id "logo" and alt "Our logo" is labelled "img#logo (Our logo)".
        ctx.add(*source, alt.isEmpty() ? label : label + QStringLiteral(" (") + alt + u')', FieldKind::image,
                FieldGroup::images);
    }
    if (tag == u"a") {
        // Trimming only cuts the ends, so the address is still a piece of the code as written and
        // can be found there again.
        const QString href = trimmed(a.value(QStringLiteral("href")));
        if (!href.isEmpty() && href != u"#" && !startsWithCi(href, "javascript:"_L1)) {
            const QString type = linkType(href);
            ctx.add(href, text.isEmpty() ? type : type + QStringLiteral(" (") + text.left(30) + u')', FieldKind::link,
                    FieldGroup::links);
        }
    }
    // A title is left out because extractHtml reports it itself, under a label of its own.
    if (!text.isEmpty() && tag != u"title" && tag != u"meta")
        ctx.add(text, nodeLabel(tag, a), FieldKind::text, FieldGroup::texts);
}

// ---- The passes -----------------------------------------------------------------

// Every url(…) of the code whose address is an image.
void extractUrls(Ctx &ctx, const QString &code, const QString &word)
{
    // The word names the code being read, so labels become "html url()" or "css url()".
    const QString label = word + QStringLiteral(" url()");
    ForwardFinder opens(code, QStringLiteral("url("), Qt::CaseInsensitive);
    qsizetype stop = -1;   // the next ' " or ) at or after the content, reused while ahead
    auto stopAt = [&](qsizetype from) {
        // The place asked for only grows from one url( to the next, so a stop that is not behind
        // it is still the first one ahead. This keeps the whole pass to one reading of the code.
        if (stop < from && stop != -2) {
            stop = -2;
            for (qsizetype i = from; i < code.size(); ++i) {
                const QChar c = code[i];
                if (c == u'\'' || c == u'"' || c == u')') {
                    stop = i;
                    break;
                }
            }
        }
        return stop == -2 ? qsizetype(-1) : stop;
    };
    for (qsizetype open = opens.at(0); open >= 0; open = opens.at(open + 1)) {
        qsizetype p = open + 4;
        while (p < code.size() && isSpace(code[p]))
            ++p;
        QChar quote;
        if (p < code.size() && (code[p] == u'\'' || code[p] == u'"'))
            quote = code[p++];
        // For url( "/a.png" ) the content starts at 6 and the next stop is the closing quote at
        // 12; skipping the space after it leads to the bracket at 14, and the address is the six
        // characters between. With no stop ahead, no later url( can be complete either, hence the
        // return.
        const qsizetype end = stopAt(p);
        if (end < 0)
            return;
        if (end == p)
            continue;
        qsizetype q = end;
        if (!quote.isNull()) {
            // Quoted content must end at its own kind of quote: an address in double quotes that
            // holds a single quote stops there and is skipped.
            if (code[q] != quote)
                continue;
            ++q;
            while (q < code.size() && isSpace(code[q]))
                ++q;
        }
        if (q >= code.size() || code[q] != u')')
            continue;
        const QString address = trimmed(QStringView(code).mid(p, end - p));
        if (Extractor::looksLikeImage(address))
            ctx.add(address, label, FieldKind::image, FieldGroup::images);
    }
}

bool isDeclaration(const QString &word)
{
    return word == u"var" || word == u"let" || word == u"const";
}

bool isScriptLink(const QString &value)
{
    static const QRegularExpression kLink(QStringLiteral("^(tel:|mailto:|https?://)"),
                                          QRegularExpression::CaseInsensitiveOption);
    return kLink.match(value).hasMatch();
}

bool beginsWithTag(const QString &value)
{
    qsizetype i = 0;
    while (i < value.size() && isSpace(value[i]))
        ++i;
    return i < value.size() && value[i] == u'<';
}

// Only the keys of this many outer frames make up a path.
constexpr int kKeyedDepth = 64;

// The strings of a script that are the value of a declaration, an object
// member or an array item, labelled by their key path.
void extractJs(Ctx &ctx, const QString &js)
{
    if (trimmed(js).isEmpty())
        return;
    // One frame for each open brace or bracket, with the key it is the value of, if any. Blocks of
    // plain code open frames too, without a key, so that every closing character has its frame to
    // remove.
    struct Frame {
        std::optional<QString> key;
        bool array = false;
    };
    QList<Frame> frames;
    // The key whose value is expected next. A string met while it is set is that key's value;
    // whatever shows that the value is something else must reset it, or a later string would get
    // the wrong label.
    std::optional<QString> pending;
    QString lastWord;
    // In const card = {phones: ["123"]} the brace takes the key "card" and the bracket takes
    // "phones". The string then has no key of its own, but stands in an array, so its label is
    // "card.phones".
    auto pathOf = [&frames](const QString &key) {
        QStringList parts;
        for (qsizetype i = 0; i < std::min<qsizetype>(frames.size(), kKeyedDepth); ++i) {
            if (frames[i].key && !frames[i].key->isEmpty())
                parts.append(*frames[i].key);
        }
        if (!key.isEmpty())
            parts.append(key);
        return parts.join(u'.');
    };
    const qsizetype n = js.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = js[i];
        const QChar next = i + 1 < n ? js[i + 1] : QChar();
        // Comments are skipped whole, so that an apostrophe in one does not open a string.
        // Addresses with two slashes are not mistaken for comments, because strings are consumed
        // in one go further down.
        if (c == u'/' && next == u'/') {
            const qsizetype lineBreak = js.indexOf(u'\n', i + 2);
            i = lineBreak < 0 ? n : lineBreak;
            continue;
        }
        if (c == u'/' && next == u'*') {
            const qsizetype close = js.indexOf(QStringLiteral("*/"), i + 2);
            i = close < 0 ? n : close + 2;
            continue;
        }
        if (c == u'"' || c == u'\'' || c == u'`') {
            qsizetype k = i + 1;
            qsizetype end = n;
            qsizetype resume = n;
            while (k < n) {
                const QChar ch = js[k];
                // An escape takes two characters, so an escaped quote does not end the string.
                if (ch == u'\\') {
                    k += 2;
                    continue;
                }
                // A line break also ends a string in single or double quotes, which limits the
                // harm of a stray apostrophe to its line; only backquoted strings run over several
                // lines.
                if (ch == c || (c != u'`' && ch == u'\n')) {
                    end = k;
                    resume = k + 1;
                    break;
                }
                ++k;
            }
            const QString content = js.mid(i + 1, std::min(end, n) - i - 1);
            qsizetype m = resume;
            while (m < n && isSpace(js[m]))
                ++m;
            // A string followed by a colon is a quoted member name, as in "name": "Ann", and
            // becomes the key for what follows instead of a field.
            if (m < n && js[m] == u':') {
                pending = content;
            } else {
                std::optional<QString> path;
                // Strings that are neither a key's value nor directly in an array, such as the
                // argument in alert("x"), get no path and so give no field.
                if (pending)
                    path = pathOf(*pending);
                else if (!frames.isEmpty() && frames.last().array)
                    path = pathOf(QString());
                // Strings with "${" in them, or whose first visible character opens a tag, are not
                // reported: they hold code or markup rather than a plain value.
                if (path && !content.contains(QStringLiteral("${")) && !beginsWithTag(content)) {
                    const bool image = Extractor::looksLikeImage(content);
                    const FieldKind kind = image ? FieldKind::image
                                                 : (isScriptLink(content) ? FieldKind::link : FieldKind::text);
                    // The content is passed on with its escapes, exactly as the script has it. An
                    // array item under no key at all has an empty path and is labelled "js".
                    ctx.add(content, path->isEmpty() ? QStringLiteral("js") : *path, kind,
                            image ? FieldGroup::images : FieldGroup::data, true);
                }
                pending.reset();
            }
            lastWord.clear();
            i = resume;
            continue;
        }
        if (c == u'{' || c == u'[') {
            // Beyond the depth limit a frame is still added, so that the closing characters keep
            // matching, but its key is not stored.
            frames.append(Frame{frames.size() < kKeyedDepth ? pending : std::nullopt, c == u'['});
            pending.reset();
            lastWord.clear();
            ++i;
            continue;
        }
        if (c == u'}' || c == u']') {
            // A closing character with nothing open is ignored.
            if (!frames.isEmpty())
                frames.removeLast();
            pending.reset();
            lastWord.clear();
            ++i;
            continue;
        }
        if (!isNameStart(c)) {
            // These characters end a value or begin a call, so in name: f("x") the string is not
            // taken for the value of name. An equals sign or a colon must leave the key in place,
            // as the value comes after it.
            if (c == u',' || c == u';' || c == u'(' || c == u')')
                pending.reset();
            // A space keeps the last word, since "const" and the name it declares are parted by
            // one.
            if (!isSpace(c))
                lastWord.clear();
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        // One step reads at most 200 characters of a word; what is left is read as a further word.
        const qsizetype limit = std::min(n, i + 200);
        while (j < limit && isNameChar(js[j]))
            ++j;
        const QString word = js.mid(i, j - i);
        i = j;
        qsizetype m = j;
        while (m < n && (js[m] == u' ' || js[m] == u'\t'))
            ++m;
        const QChar d = m < n ? js[m] : QChar();
        const QChar e = m + 1 < n ? js[m + 1] : QChar();
        // The second character looked at tells a key's colon from a double colon, and an
        // assignment from a comparison or an arrow. Any other word is part of a value: in name:
        // prefix + "x" the word prefix resets the key, so "x" is not reported as name. Before a
        // comma or a closing character no reset is needed, as that character does it on its own
        // turn.
        if (d == u':' && e != u':')
            pending = word;
        else if (d == u'=' && e != u'=' && e != u'>' && isDeclaration(lastWord))
            pending = word;
        else if (!(isDeclaration(word) || d == u',' || d == u'}' || d == u']'))
            pending.reset();
        lastWord = word;
    }
}

// The order of the passes matters when a raw text occurs more than once, because Ctx keeps the
// group and the decoder of the first find: title first, then inline scripts, tags, text after
// closing tags, and last the url() addresses.
void extractHtml(Ctx &ctx, const QString &html)
{
    if (trimmed(html).isEmpty())
        return;
    ForwardFinder titleOpen(html, QStringLiteral("<title"), Qt::CaseInsensitive);
    ForwardFinder titleClose(html, QStringLiteral("</title>"), Qt::CaseInsensitive);
    if (const qsizetype open = titleOpen.at(0); open >= 0) {
        const qsizetype gt = html.indexOf(u'>', open);
        const qsizetype close = gt < 0 ? -1 : titleClose.at(gt + 1);
        if (close >= 0) {
            const QString title = trimmed(QStringView(html).mid(gt + 1, close - gt - 1));
            if (!title.isEmpty())
                ctx.add(title, QStringLiteral("title"), FieldKind::text, FieldGroup::texts);
        }
    }
    BlockFinder scripts(html, QStringLiteral("script"));
    for (auto block = scripts.next(0); block; block = scripts.next(block->end)) {
        // A script element with a src attribute runs that file and ignores its own content, so
        // there is nothing to edit in it. The part handed to attrs stops just before the closing
        // bracket.
        if (!attrs(QStringView(html).mid(block->attrsFrom, block->contentFrom - 1 - block->attrsFrom))
                 .contains(QStringLiteral("src")))
            extractJs(ctx, html.mid(block->contentFrom, block->contentTo - block->contentFrom));
    }

    // From here on the work is on a copy without the parts that are not visible text. Scripts go
    // before styles, so that a style tag written inside a script string is not taken for the start
    // of a block.
    QString clean = withoutComments(html);
    clean = withoutBlocks(clean, {QStringLiteral("script")});
    clean = withoutBlocks(clean, {QStringLiteral("style")});
    clean = withoutBlocks(clean, {QStringLiteral("noscript"), QStringLiteral("template")});

    const qsizetype n = clean.size();
    ForwardFinder lt(clean, QStringLiteral("<"));
    ForwardFinder gt(clean, QStringLiteral(">"));
    for (qsizetype at = lt.at(0); at >= 0;) {
        // Closing tags, declarations and a bare "less than" sign have no letter here and are
        // passed over.
        if (at + 1 >= n || !isLetter(clean[at + 1])) {
            at = lt.at(at + 1);
            continue;
        }
        qsizetype nameEnd = at + 2;
        while (nameEnd < n && (isWordChar(clean[nameEnd]) || clean[nameEnd] == u'-'))
            ++nameEnd;
        // A name may hold hyphens, as in "my-card", but not end in one. The loop stops at the
        // latest on the tag's first letter.
        while (!isWordChar(clean[nameEnd - 1]))   // the name ends where a word does
            --nameEnd;
        const qsizetype close = gt.at(nameEnd);
        if (close < 0)
            break;
        // For a link with the text "Call" this is where its closing tag begins, and "Call" is
        // handed to addTag. When no further tag follows, the text runs to the end and the -1 put
        // into the loop's variable ends it.
        const qsizetype textEnd = lt.at(close + 1);
        const qsizetype to = textEnd < 0 ? n : textEnd;
        addTag(ctx, clean.mid(at + 1, nameEnd - at - 1).toLower(),
               attrs(QStringView(clean).mid(nameEnd, close - nameEnd)), clean.mid(close + 1, to - close - 1));
        at = textEnd;
    }
    // The loop above sees only text right after an opening tag. This one takes the text after
    // closing tags: "there" in a line where a bold "Hi" is followed by " there".
    for (qsizetype at = clean.indexOf(QStringLiteral("</")); at >= 0; at = clean.indexOf(QStringLiteral("</"), at + 2)) {
        if (at + 2 >= n || !isLetter(clean[at + 2]))
            continue;
        qsizetype nameEnd = at + 3;
        while (nameEnd < n && (isWordChar(clean[nameEnd]) || clean[nameEnd] == u'-'))
            ++nameEnd;
        if (nameEnd >= n || clean[nameEnd] != u'>')
            continue;
        qsizetype textEnd = clean.indexOf(u'<', nameEnd + 1);
        if (textEnd < 0)
            textEnd = n;
        const QString text = trimmed(QStringView(clean).mid(nameEnd + 1, textEnd - nameEnd - 1));
        if (!text.isEmpty())
            ctx.add(text, QStringLiteral("text"), FieldKind::text, FieldGroup::texts);
        if (textEnd == n)
            break;
        // The loop's step adds 2 again, so the search goes on exactly at the bracket that ended
        // this text.
        at = textEnd - 2;
    }
    // Reads the whole html and not the cleaned copy, which has lost its style blocks.
    extractUrls(ctx, html, QStringLiteral("html"));
}

// The character of a numeric reference, or none when the number is no
// character (above 10FFFF, a surrogate, or too long to read).
std::optional<QString> characterOf(QStringView digits, int base)
{
    // Eight digits fit into 32 bits in either base, so the conversion below has room for whatever
    // passes here.
    if (digits.size() > 8)
        return std::nullopt;
    bool ok = false;
    const uint code = digits.toUInt(&ok, base);
    if (!ok || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return std::nullopt;
    const char32_t c = char32_t(code);
    // A character above FFFF becomes two QChars: 128512 gives the surrogate pair of U+1F600.
    return QString::fromUcs4(&c, 1);
}

// Every "&#" + (x when `hex`) + digits + ";" that names a character, decoded.
QString decodeNumeric(const QString &s, bool hex)
{
    // The decimal pass leaves "&#x41;" alone, as "x" is no digit, and the hexadecimal pass takes
    // it up afterwards.
    const QString lead = hex ? QStringLiteral("&#x") : QStringLiteral("&#");
    QString out;
    qsizetype from = 0;
    qsizetype at = s.indexOf(lead);
    while (at >= 0) {
        qsizetype end = at + lead.size();
        while (end < s.size() && (hex ? isHexDigit(s[end]) : isDigit(s[end])))
            ++end;
        const qsizetype digits = end - at - lead.size();
        // In "a&#65;b" the reference starts at 1 and its semicolon is at 5: "a" and "A" are put
        // out, and copying goes on from 6, giving "aAb". If the number names no character, the
        // copy position stays put, so the reference is later copied as written.
        if (digits > 0 && end < s.size() && s[end] == u';') {
            if (const std::optional<QString> c = characterOf(QStringView(s).mid(at + lead.size(), digits), hex ? 16 : 10)) {
                out += QStringView(s).mid(from, at - from);
                out += *c;
                from = end + 1;
            }
            at = s.indexOf(lead, end + 1);
        } else {
            at = s.indexOf(lead, std::max(end, at + 1));
        }
    }
    if (from == 0)
        return s;
    out += QStringView(s).mid(from);
    return out;
}

// The order of the enumerators in FieldGroup is thus the order of the groups in the list that
// extractAll returns.
int rankOf(FieldGroup group) { return int(group); }

bool endsInImageExtension(QStringView path)
{
    for (const char *ext : {".png", ".jpg", ".jpeg", ".gif", ".webp", ".svg", ".avif", ".ico", ".bmp"}) {
        if (path.endsWith(QLatin1StringView(ext), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

// ---- Extraction -----------------------------------------------------------------

namespace Extractor {

QList<Field> extractAll(const CardCode &code)
{
    Ctx ctx;
    extractHtml(ctx, code.html);
    extractUrls(ctx, code.css, QStringLiteral("css"));
    extractJs(ctx, code.js);
    QList<Field> fields = ctx.take();
    // A raw text may come from the cleaned copy and not exist in the code: "a", a comment and "b"
    // read as "a b", which the html does not contain. Such a field could never be put back, so it
    // is dropped.
    fields.removeIf([&code](const Field &field) {
        return !occursIn(code.html, field.raw) && !occursIn(code.css, field.raw) && !occursIn(code.js, field.raw);
    });
    // No two fields share an index, so the order is fully settled, and within a group the fields
    // stand as they were found.
    std::sort(fields.begin(), fields.end(), [](const Field &a, const Field &b) {
        return std::pair(rankOf(a.group), a.index) < std::pair(rankOf(b.group), b.index);
    });
    return fields;
}

bool isUseful(const QString &raw)
{
    const QString t = trimmed(raw);
    if (t.isEmpty())
        return false;
    // A single character counts only as a digit: "5" may be a value, while "|" or "x" is refused.
    if (t.size() == 1)
        return isDigit(t[0]);
    if (raw.size() > kMaxValue)
        return false;
    const QChar first = t.front();
    const QChar last = t.back();
    // Text enclosed in brackets on both sides is taken for code or markup: "{{name}}" is refused,
    // "[new] offer" is kept.
    const bool opens = first == u'[' || first == u'{' || first == u'<';
    const bool closes = last == u']' || last == u'}' || last == u'>';
    return !(opens && closes);
}

bool looksLikeImage(const QString &value)
{
    const QString v = trimmed(value);
    if (v.isEmpty() || v.size() > kMaxValue)
        return false;
    if (startsWithCi(v, "data:image/"_L1))
        return true;
    static const QRegularExpression kDocument(QStringLiteral("\\.(pdf|docx?|xlsx?|zip|mp4|mp3)(\\?|$)"),
                                              QRegularExpression::CaseInsensitiveOption);
    // Under this folder an address counts as an image without a picture's extension, so
    // "/uploads/17" passes. "/uploads/menu.pdf?v=2" does not, and fails the extension tests below
    // as well.
    if (startsWithCi(v, "/uploads/"_L1) && !kDocument.match(v).hasMatch())
        return true;
    // The part before the first "?" ends in a picture's extension, perhaps
    // followed by a "#" part free of quotes and spaces.
    const qsizetype query = v.indexOf(u'?');
    // "/img/a.png?v=2" is judged as "/img/a.png". For "sprite.svg#home" the first test fails, and
    // the loop below then walks back to the "#" and tests "sprite.svg".
    const QStringView path = QStringView(v).left(query < 0 ? v.size() : query);
    if (endsInImageExtension(path))
        return true;
    for (qsizetype i = path.size() - 1; i >= 0 && path[i] != u'\'' && path[i] != u'"' && !isSpace(path[i]); --i) {
        if (path[i] == u'#' && endsInImageExtension(path.left(i)))
            return true;
    }
    return false;
}

QString decodeEntities(const QString &text)
{
    if (!text.contains(u'&'))
        return text;
    QString s = decodeNumeric(decodeNumeric(text, false), true);
    s.replace(QStringLiteral("&nbsp;"), QString(QChar(0xA0)));
    s.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    s.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    s.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    s.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    s.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    // Must stay the last replacement: "&amp;lt;" stands for the text "&lt;", and decoding the
    // ampersand earlier would let the "&lt;" step turn it into a bracket.
    s.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return s;
}

QString decodeJsEscapes(const QString &text)
{
    if (!text.contains(u'\\'))
        return text;
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A backslash that is the very last character has nothing to escape and is kept.
        if (text[i] != u'\\' || i + 1 >= n) {
            out += text[i];
            continue;
        }
        const QChar c = text[++i];
        // Reads exactly count hexadecimal digits, or gives none when the text is too short,
        // another character is among them or the number is no character. The cases below then put
        // the backslash and letter back, and the loop copies the rest unchanged.
        auto hexRun = [&](qsizetype from, qsizetype count) -> std::optional<QString> {
            if (from + count > n)
                return std::nullopt;
            for (qsizetype k = from; k < from + count; ++k) {
                if (!isHexDigit(text[k]))
                    return std::nullopt;
            }
            return characterOf(QStringView(text).mid(from, count), 16);
        };
        switch (c.unicode()) {
        case u'n': out += u'\n'; break;
        case u'r': out += u'\r'; break;
        case u't': out += u'\t'; break;
        case u'b': out += u'\b'; break;
        case u'f': out += u'\f'; break;
        case u'v': out += u'\v'; break;
        // Before another digit, "\0" would be the start of an octal escape and not a null
        // character, so "\01" is left as written.
        case u'0': out += isDigit(i + 1 < n ? text[i + 1] : QChar()) ? QStringLiteral("\\0") : QString(QChar(0)); break;
        case u'\n': break;   // a line continued
        case u'x':
            if (const auto ch = hexRun(i + 1, 2)) {
                out += *ch;
                i += 2;
            } else {
                out += QStringLiteral("\\x");
            }
            break;
        case u'u': {
            if (i + 1 < n && text[i + 1] == u'{') {
                const qsizetype close = text.indexOf(u'}', i + 2);
                const auto ch = close > i + 2 && close - i - 2 <= 6 ? hexRun(i + 2, close - i - 2) : std::nullopt;
                if (ch) {
                    out += *ch;
                    i = close;
                    break;
                }
            } else if (const auto ch = hexRun(i + 1, 4)) {
                out += *ch;
                i += 4;
                break;
            }
            out += QStringLiteral("\\u");
            break;
        }
        default:
            out += c;   // \' \" \\ \` \$ and any other escaped character
        }
    }
    return out;
}

} // namespace Extractor

// ---- Substitution ---------------------------------------------------------------

namespace Subst {

namespace {

// The longest raw text that stands at a place of the code, free of glue. One
// automaton over the raw texts written backwards reads the code once from its
// end: the state it is in at a place names every raw text that starts there,
// longest first, so a place costs nothing where none starts.
class RawMatcher
{
public:
    // Neither the fields nor the code are copied, so both must outlive the matcher. Every raw text
    // must be non-empty, which apply sees to.
    RawMatcher(const QList<const Field *> &fields, QStringView code) : code_(code)
    {
        nodes_.push_back(Node{});
        for (const Field *field : fields) {
            int node = 0;
            // Each raw text becomes a path from the root, last character first, and texts with a
            // common ending share the beginning of their path.
            for (qsizetype i = field->raw.size() - 1; i >= 0; --i) {
                const quint64 key = edgeKey(node, field->raw[i]);
                auto next = edges_.constFind(key);
                if (next == edges_.constEnd()) {
                    nodes_.push_back(Node{});
                    next = edges_.insert(key, int(nodes_.size() - 1));
                }
                node = next.value();
            }
            // Of fields with one raw text the last one counts.
            nodes_[size_t(node)].field = field;
        }
        link();
        // Read from the end, a match begins at a raw text's last character: elsewhere the root stays, no lookup.
        std::vector<bool> starts(0x10000, false);
        for (const Field *field : fields)
            starts[field->raw.back().unicode()] = true;
        // One state for each character of the code, so at() needs no search of its own. The links
        // must be complete before this, because step() follows them.
        stateAt_.resize(size_t(code.size()));
        int state = 0;
        for (qsizetype at = code.size() - 1; at >= 0; --at) {
            state = state == 0 && !starts[code[at].unicode()] ? 0 : step(state, code[at]);
            stateAt_[size_t(at)] = state;
        }
    }

    // The field whose raw text stands at `at` and ends by `end`, the longest one.
    const Field *at(qsizetype at, qsizetype end) const
    {
        const int state = stateAt_[size_t(at)];
        // Goes from the longest raw text at this place to shorter ones until one fits. With "12"
        // and "12 5" in the code "12 59", the longer one is refused because "9" follows its "5",
        // and the output link leads on to "12", which stands free before the space. Node 0 is the
        // root and ends no raw text, so it serves as the end of the chain.
        for (int node = nodes_[size_t(state)].field ? state : nodes_[size_t(state)].output; node > 0;
             node = nodes_[size_t(node)].output) {
            const Field *field = nodes_[size_t(node)].field;
            if (at + field->raw.size() <= end && freeAt(code_, at, field->raw))
                return field;
        }
        return nullptr;
    }

private:
    struct Node {
        // The node for the longest shorter ending of this node's path that is itself a path from
        // the root; reading goes on there when no edge fits.
        int fail = 0;
        int output = 0;   // the nearest node on the fail chain that ends a raw text, 0 for none
        const Field *field = nullptr;
    };

    // Node number above, UTF-16 unit in the low 16 bits: node 3 with "a" (0x61) gives 0x30061.
    // link() takes the key apart in the same way.
    static quint64 edgeKey(int node, QChar c) { return (quint64(node) << 16) | c.unicode(); }

    int child(int node, QChar c) const { return edges_.value(edgeKey(node, c), -1); }

    int step(int state, QChar c) const
    {
        // Each fail link leads to a shorter path, so the loop ends at the root at the latest,
        // which keeps its state for a character that begins nothing.
        for (;;) {
            if (const int next = child(state, c); next >= 0)
                return next;
            if (state == 0)
                return 0;
            state = nodes_[size_t(state)].fail;
        }
    }

    // The fail and output links, breadth first so a node's fail is linked before it.
    void link()
    {
        // The hash has no useful order, so the edges are first grouped by parent for the walk by
        // depth. Nodes right under the root keep the fail link 0 they were created with.
        std::vector<std::vector<std::pair<QChar, int>>> children(nodes_.size());
        for (auto it = edges_.constBegin(); it != edges_.constEnd(); ++it)
            children[size_t(it.key() >> 16)].emplace_back(QChar(char16_t(it.key() & 0xffff)), it.value());
        std::vector<int> queue;
        for (const auto &[c, first] : children[0])
            queue.push_back(first);
        for (size_t head = 0; head < queue.size(); ++head) {
            const int node = queue[head];
            Node &own = nodes_[size_t(node)];
            const Node &fail = nodes_[size_t(own.fail)];
            own.output = fail.field ? own.fail : fail.output;
            for (const auto &[c, next] : children[size_t(node)]) {
                // The search starts from the parent's fail link and not from the parent, whose
                // edge would lead straight back to this same node.
                nodes_[size_t(next)].fail = step(own.fail, c);
                queue.push_back(next);
            }
        }
    }

    QStringView code_;
    std::vector<Node> nodes_;
    QHash<quint64, int> edges_;
    std::vector<int> stateAt_;
};

bool entityWritten(const QString &raw)
{
    // Tells whether the raw text was written with entities; escHtml then treats bare ampersands in
    // the new value the same way.
    static const QRegularExpression kEntity(QStringLiteral("&(amp|lt|gt|quot);"));
    return raw.contains(kEntity);
}

} // namespace

// Returns the code with the changed fields' raw texts replaced, or the code itself when it is
// empty, nothing changed or nothing was found. The matchers hold pointers into the list of fields,
// which must stay as it is during the call.
QString apply(const QList<Field> &fields, const QString &code, const QString &kind)
{
    if (code.isEmpty())
        return code;
    QList<const Field *> all;
    QList<const Field *> changed;
    for (const Field &field : fields) {
        if (field.raw.isEmpty())
            continue;
        all.append(&field);
        if (field.changed())
            changed.append(&field);
    }
    if (changed.isEmpty())
        return code;
    // Unchanged fields are matched too, because the longest raw text claims its stretch of the
    // code. With "ab cd" unchanged and "cd ef" changed, the code "ab cd ef" stays as it is: the
    // second text would cross the end of the first.
    const RawMatcher allRaws(all, code);
    const RawMatcher changedRaws(changed, code);
    const QList<std::pair<qsizetype, qsizetype>> scripts = kind == kHtml ? scriptRanges(code) : decltype(scripts)();
    auto inScript = [&scripts](qsizetype at) {
        // Finds the first range that starts after the place, so only the one before it can hold
        // the place. With ranges 10 to 20 and 40 to 50, place 45 is tested against 50 and is
        // inside, place 30 against 20 and is outside.
        const auto after = std::upper_bound(scripts.begin(), scripts.end(), at,
                                            [](qsizetype p, const auto &range) { return p < range.first; });
        return after != scripts.begin() && at < std::prev(after)->second;
    };
    auto newText = [&](const Field &field, qsizetype at) {
        // Decided for each place and not for each field: the value It's is written with a
        // backslash inside a script block and without one in the markup of the same html. For a
        // kind other than html and script the value goes in as it stands.
        if (kind == kJs || (kind == kHtml && inScript(at)))
            return escJs(field.value);
        if (kind == kHtml)
            return escHtml(field.value, entityWritten(field.raw));
        return field.value;
    };
    QString out;
    const qsizetype n = code.size();
    // Everything before this position has been put out already; the pieces between matches are
    // copied only when the next match is reached.
    qsizetype copied = 0;
    for (qsizetype at = 0; at < n;) {
        const Field *field = allRaws.at(at, n);
        if (!field) {
            ++at;
            continue;
        }
        const qsizetype end = at + field->raw.size();
        out += QStringView(code).mid(copied, at - copied);
        if (field->changed()) {
            out += newText(*field, at);
        } else {
            // A changed value inside a longer unchanged one is still replaced there.
            qsizetype innerCopied = at;
            for (qsizetype p = at; p < end;) {
                // Bounded by the end of the outer text. With "Call 555" unchanged and "555"
                // changed to "777", the inner match at the sixth character gives "Call 777".
                const Field *inner = changedRaws.at(p, end);
                if (!inner) {
                    ++p;
                    continue;
                }
                out += QStringView(code).mid(innerCopied, p - innerCopied);
                out += newText(*inner, p);
                p += inner->raw.size();
                innerCopied = p;
            }
            out += QStringView(code).mid(innerCopied, end - innerCopied);
        }
        copied = end;
        // Matching runs on the old code and goes on behind the raw text, so new values are never
        // searched: two fields can swap their texts without one undoing the other.
        at = end;
    }
    if (copied == 0)
        return code;
    out += QStringView(code).mid(copied);
    return out;
}

QString escHtml(const QString &text, bool entities)
{
    QString s = text;
    s.replace(u'<', QStringLiteral("&lt;"));
    s.replace(u'>', QStringLiteral("&gt;"));
    if (entities) {
        // Ampersands that already begin one of these entities stay, including those from the two
        // steps above: "A & B &lt; C" becomes "A &amp; B &lt; C". When the raw text had no
        // entities this step is skipped, and an address such as "?a=1&b=2" keeps its plain
        // ampersand.
        static const QRegularExpression kBareAmp(QStringLiteral("&(?!(amp|lt|gt|quot|#\\d+);)"));
        s.replace(kBareAmp, QStringLiteral("&amp;"));
    }
    s.replace(u'"', QStringLiteral("&quot;"));
    return s;
}

QString escJs(const QString &text)
{
    QString s = text;
    // Must come first, or the backslashes added by the later steps would be doubled.
    s.replace(u'\\', QStringLiteral("\\\\"));
    // All three kinds of quote are escaped, since the kind that encloses the string is not known
    // here.
    s.replace(u'\'', QStringLiteral("\\'"));
    s.replace(u'"', QStringLiteral("\\\""));
    // Before the single characters, so that a Windows line end becomes one "\n" and not "\r\n".
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
    s.replace(u'\n', QStringLiteral("\\n"));
    s.replace(u'\r', QStringLiteral("\\r"));
    s.replace(u'`', QStringLiteral("\\`"));
    s.replace(QStringLiteral("${"), QStringLiteral("\\${"));
    return s;
}

QString escAttr(const QString &text)
{
    QString s = text;
    // The ampersand goes first; otherwise the "&lt;" made from a bracket would turn into
    // "&amp;lt;". Unlike escHtml, this escapes every ampersand, so a text that holds "&lt;" is
    // shown as exactly that.
    s.replace(u'&', QStringLiteral("&amp;"));
    s.replace(u'<', QStringLiteral("&lt;"));
    s.replace(u'>', QStringLiteral("&gt;"));
    s.replace(u'"', QStringLiteral("&quot;"));
    return s;
}

} // namespace Subst

} // namespace card_fields
