/*
 * Translates between a change batch's JSON and what the chat shows, edits and sends back. An
 * inline edit goes through splitPrefix() and editStartText() to fill the editor, then through
 * storeEdit(), which writes the description and the matching parameters into the same item. Those
 * edited parameters are what paramsOverrides() collects for the run, and countResults() feeds the
 * two lines that sum it up. The functions keep no state between calls; the batch passed in is the
 * only thing they change.
 */
#include "widgets/ai_chat/change_batch.h"

#include "i18n/i18n.h"
#include "models/readers.h"
#include "utils/json_index.h"

#include <QRegularExpression>
#include <QStringList>

namespace ai_chat {

namespace {

bool hasKey(const Json &object, const char *key) { return object.is_object() && object.contains(key); }

// The first match of `re` in `work`, replaced there by a blank; empty when none.
QString takeFirst(QString &work, const QRegularExpression &re)
{
    const QRegularExpressionMatch m = re.match(work);
    if (!m.hasMatch())
        return QString();
    const QString found = m.captured();
    // A blank takes the match's place so that the words on either side of it don't run together
    // into one name.
    work.replace(work.indexOf(found), found.size(), u' ');
    return found;
}

} // namespace

qint64 itemIndex(const Json &item) { return models::asInt(models::member(item, "index")); }

// The pointer leads into `batch` itself, so it is good only while that object lives and its items
// are not replaced. Missing, non-array and empty items all give null, so callers need a single
// check.
const Json *batchItems(const Json &batch)
{
    const Json &items = models::member(batch, "items");
    return items.is_array() && !items.empty() ? &items : nullptr;
}

std::pair<QString, QString> splitPrefix(const QString &description)
{
    // The prefix ends at the first separator: "Product: Red wine: dry" splits into "Product: " and
    // "Red wine: dry". At least one character must come before the separator, so ": dry" has no
    // prefix and is edited whole.
    static const QRegularExpression re(QStringLiteral("^([^:\u055D]+[:\u055D]\\s*)(.*)\\z"));
    const QRegularExpressionMatch m = re.match(description);
    if (!m.hasMatch())
        return {QString(), description};
    return {m.captured(1), m.captured(2)};
}

// Builds the line in the order name, number, e-mail, separated by blanks, which parseCustomer()
// can take apart again. A phone is used only when there is no mobile, so at most one number
// appears.
QString customerEditValue(const Json &params)
{
    QStringList parts;
    QStringList names;
    for (const char *key : {"first_name", "last_name"}) {
        const QString name = models::textAt(params, key).trimmed();
        if (hasKey(params, key) && !name.isEmpty())
            names << name;
    }
    const QString name = names.join(u' ').trimmed();
    if (!name.isEmpty())
        parts << name;
    const QString mobile = models::textAt(params, "mobile");
    const QString phone = models::textAt(params, "phone");
    if (!mobile.isEmpty())
        parts << mobile;
    else if (!phone.isEmpty())
        parts << phone;
    const QString email = models::textAt(params, "email");
    if (!email.isEmpty())
        parts << email;
    return parts.join(u' ');
}

// One of the name keys must be present. An update_customer item that changes just the mobile gives
// false, and its description is edited as plain text.
bool editsCustomer(const Json &item)
{
    const QString action = models::textAt(item, "action");
    const Json &params = models::member(item, "params");
    return (action == u"create_customer" || action == u"update_customer") && params.is_object()
           && (params.contains("first_name") || params.contains("last_name"));
}

QString editStartText(const Json &item, const QString &rest)
{
    return editsCustomer(item) ? customerEditValue(models::member(item, "params")) : rest;
}

// For a create_product item, prefix "Product: " and text " Red wine " give the description
// "Product: Red wine" and the product_name "Red wine". An item whose parameters aren't an object
// still gets its new description and gives true, as does one with an action not handled here.
bool storeEdit(Json &item, const QString &prefix, const QString &text)
{
    const QString edit = text.trimmed();
    if (edit.isEmpty() || !item.is_object())
        return false;
    const bool customer = editsCustomer(item);
    item["description"] = QString(prefix + edit);
    Json &params = item["params"];
    if (!params.is_object())
        return true;
    const QString action = models::textAt(item, "action");
    if (customer)
        parseCustomer(params, edit);
    else if (action == u"create_product" || action == u"update_product")
        params["product_name"] = edit;
    else if (action == u"create_transaction" || action == u"update_transaction")
        params["description"] = edit;
    return true;
}

// Takes out what is easy to recognise first and treats the rest as the name. "Ani Petrosyan,
// mobile 091 23-45-67" gives mobile "091234567", first name "Ani" and last name "Petrosyan". A
// part that isn't found in the text leaves its old parameter as it was.
void parseCustomer(Json &params, const QString &text)
{
    static const QRegularExpression email(QStringLiteral(R"([^\s,;:]+@[^\s,;:]+\.[^\s,;:]+)"));
    // At least seven characters from first digit to last, separators included; a shorter run of
    // digits stays in the text and counts as part of the name.
    static const QRegularExpression phone(QStringLiteral(R"(\+?\d[\d\s\-()]{5,}\d)"));
    static const QRegularExpression phoneNoise(QStringLiteral(R"([\s\-()])"));
    static const QRegularExpression parenthesised(QStringLiteral(R"(\([^)]*\))"));
    // Whole words only: a name that holds the letters of a label keeps them.
    static const QRegularExpression labels(
        QStringLiteral("(?<![\\p{L}\\p{N}_])(?:մոբայլ|բջջային|բջջ|հեռախոսահամար|հեռախոս|հեռ|email|mobile|phone|tel|"
                       "անուն|ազգանուն)(?![\\p{L}\\p{N}_])"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression punctuation(QStringLiteral("[`,;:()]+"));
    static const QRegularExpression blanks(QStringLiteral(R"(\s{2,})"));
    static const QRegularExpression anyBlanks(QStringLiteral(R"(\s+)"));

    QString work = u' ' + text.trimmed() + u' ';
    // The e-mail goes before the phone, since digits inside an address could otherwise be taken
    // for a number. Both go before the clean-up below, which would remove an area code in
    // brackets.
    if (const QString found = takeFirst(work, email); !found.isEmpty())
        params["email"] = found;
    if (const QString found = takeFirst(work, phone); !found.isEmpty()) {
        const QString number = QString(found).remove(phoneNoise);
        // The number goes to "phone" only if the item has that key and no "mobile"; in the other
        // cases it goes to "mobile".
        params[hasKey(params, "phone") && !hasKey(params, "mobile") ? "phone" : "mobile"] = number;
    }
    work.replace(parenthesised, QStringLiteral(" "));
    work.replace(labels, QStringLiteral(" "));
    work.replace(punctuation, QStringLiteral(" "));
    work = work.replace(blanks, QStringLiteral(" ")).trimmed();
    const QStringList words = work.split(anyBlanks, Qt::SkipEmptyParts);
    if (words.isEmpty())
        return;
    // The first word is the first name and the others together are the last name: "Ani Van
    // Petrosyan" gives "Ani" and "Van Petrosyan". With one word an existing last name is blanked,
    // but the key is not added where it was absent.
    params["first_name"] = words.first();
    if (words.size() > 1)
        params["last_name"] = words.mid(1).join(u' ');
    else if (params.contains("last_name"))
        params["last_name"] = "";
}

// Selection plays no part here: unticked items are included too, and the separate list of selected
// indexes says which ones to run. An item with index 2 is stored under the key "2".
Json paramsOverrides(const Json &items)
{
    json::ObjectBuilder overrides;
    for (const Json &item : items) {
        const Json &params = models::member(item, "params");
        if (params.is_object() && !params.empty())
            overrides[std::to_string(itemIndex(item))] = params;
    }
    return overrides.take();
}

// A status other than these three is not counted, so the sum can be smaller than the number of
// results.
RunCounts countResults(const QList<ChangeBatchResult> &results)
{
    RunCounts counts;
    for (const ChangeBatchResult &result : results) {
        const QString &status = result.status;
        if (status == u"success")
            ++counts.success;
        else if (status == u"failed")
            ++counts.failed;
        else if (status == u"skipped")
            ++counts.skipped;
    }
    return counts;
}

// The success count is shown even when it is 0, while failed and skipped appear only above 0.
QString outcomeLine(const RunCounts &counts)
{
    QString line = i18n::tr("ai.execDoneHeader") + QStringLiteral(" (") + QString::number(counts.success) + u' '
                   + i18n::tr("ai.execSuccessN");
    if (counts.failed > 0)
        line += QStringLiteral(", ") + QString::number(counts.failed) + u' ' + i18n::tr("ai.execFailedN");
    if (counts.skipped > 0)
        line += QStringLiteral(", ") + QString::number(counts.skipped) + u' ' + i18n::tr("ai.execSkippedN");
    return line + u')';
}

// Skipped items show only through the total: four results with two successes, one failure and one
// skipped read "4 — 2 ✓  1 ✗".
QString summaryLine(int total, const RunCounts &counts)
{
    return QString::number(total) + QStringLiteral(" — ") + QString::number(counts.success) + QStringLiteral(" ✓  ")
           + QString::number(counts.failed) + QStringLiteral(" ✗");
}

} // namespace ai_chat
