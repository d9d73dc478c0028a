#pragma once
// The editable values of a business card's code, and writing edited values
// back. A card is hand-written HTML, CSS and JS; the fields dialog offers its
// texts, links, image addresses and script strings as plain inputs. Every
// value is kept exactly as written in the code, and an edit replaces that text
// where it stands: no document tree is built and no code is generated anew.
//
// Both directions read outside code: each scan moves only forward (linear in
// the length of the code), and the number of fields is capped.

#include <QList>
#include <QString>
#include <QStringList>

namespace card_fields {

// At most this many values of one card become fields.
inline constexpr int kMaxFields = 400;
// A value longer than this (before trimming) is never a field.
inline constexpr int kMaxValue = 3000;
// The most labels a field keeps.
inline constexpr int kMaxLabels = 4;

enum class FieldKind { text, image, link };
// The sections of the dialog, in the order they are shown.
enum class FieldGroup { images, texts, links, data };

// One editable value; all places with the same raw text share one field.
struct Field {
    int index = 0;          // how many fields existed when this one was made
    QString raw;            // as written in the code (references, escapes and all)
    QString initial;        // raw with its references (markup) or escapes (script) decoded
    QString value;          // being edited; starts as initial
    QStringList labels;     // where it was found, in order of discovery
    FieldKind kind = FieldKind::text;
    FieldGroup group = FieldGroup::texts;
    bool script = false;    // first found as a script string: its escapes are decoded

    bool changed() const { return value != initial; }
};

// The three code texts of a card.
struct CardCode {
    QString html;
    QString css;
    QString js;
};

namespace Extractor {

// The fields of a card, images first, then texts, links and data, each in the
// order found. Values whose raw text stands nowhere in the code (one read
// across a comment, say) are left out: editing them could change nothing.
QList<Field> extractAll(const CardCode &code);
// Whether a found value deserves a field.
bool isUseful(const QString &raw);
// Whether a value is an image address.
bool looksLikeImage(const QString &value);
// Decimal and hexadecimal references, then &nbsp; &quot; &#39; &apos; &lt;
// &gt; and last &amp;. A numeric reference that is no valid code point stays
// as written.
QString decodeEntities(const QString &text);
// A script string's backslash escapes decoded (\n, \', \u00e9, \x41, ...).
QString decodeJsEscapes(const QString &text);

} // namespace Extractor

namespace Subst {

// The kinds of code text.
inline const QString kHtml = QStringLiteral("html");
inline const QString kCss = QStringLiteral("css");
inline const QString kJs = QStringLiteral("js");

// `code` with the changed fields' new values written in at every place of
// their raw text, escaped for where the place stands (`kind`; in HTML, inside
// a script block counts as script). Without a changed field the code comes
// back as it was, byte for byte.
QString apply(const QList<Field> &fields, const QString &code, const QString &kind);
// A value for markup: < > and " as references; with `entities` (its raw text
// was written with &amp; &lt; &gt; or &quot;) also every bare &.
QString escHtml(const QString &text, bool entities);
// A value for a script string of any quote: backslash, both quotes, the
// backtick, "${" and line breaks escaped.
QString escJs(const QString &text);
// An address for a double-quoted attribute.
QString escAttr(const QString &text);

} // namespace Subst

} // namespace card_fields
