/*
 * Turns the JSON of sales estimates into the structures for the list, the statistics, the view and
 * the editor, and holds the rules for their statuses. Two policies run side by side. Rows,
 * statistics and the view fill gaps with defaults and pass over list elements that are no objects,
 * since they only display. The editor's record throws a FormatError when its lines cannot all be
 * loaded, because what it holds may be saved back. Status, customer name and money go through
 * shared helpers, so the list and the view word them alike.
 */
#include "models/estimates.h"

#include "i18n/i18n.h"
#include "models/readers.h"
#include "models/suppliers.h"

using supplier_common::StatusTone;
using supplier_common::supPick;
using supplier_common::supStr;
using supplier_common::supToNum;
using models::member;

namespace {

// A null counter gives nullopt instead of 0, which lets listPage tell a counter that was not sent
// from one that is zero.
std::optional<qint64> counter(const Json &object, const char *key)
{
    const Json &value = member(object, key);
    return value.is_null() ? std::nullopt : std::optional<qint64>(models::asInt(value));
}

// The object elements of a list, at most `cap` of them, each read by `read`.
template <typename Read>
void eachObject(const Json &list, Read read)
{
    // Anything but a list counts as an empty one: `read` is never called and nothing is thrown.
    if (!list.is_array())
        return;
    int taken = 0;
    for (const Json &element : list) {
        if (taken >= estimates::kMaxRows)
            break;
        // Only objects count towards the cap, so a list of one null and 5000 objects still has all
        // 5000 objects read.
        if (element.is_object()) {
            read(element);
            ++taken;
        }
    }
}

// Tests for empty text, so a currency sent as "" also becomes "AMD".
QString currencyOf(const Json &record, const char *key)
{
    const QString currency = models::textAt(record, key);
    return currency.isEmpty() ? QStringLiteral("AMD") : currency;
}

} // namespace

namespace estimates {

QString statusOf(const Json &record) { return supStr(member(record, "status"), QStringLiteral("draft")); }

QString statusLabel(const QString &status)
{
    // Only these five build a translation key, "sent" giving "est.status.sent". Any other status
    // is returned as it came, so no key is made up from server text. A new status must be added
    // here as well as to statusTone and nextStatuses.
    for (const char *known : {"draft", "sent", "accepted", "rejected", "expired"}) {
        if (status == QLatin1String(known))
            return i18n::tr(QStringLiteral("est.status.") + status);
    }
    return status;
}

StatusTone statusTone(const QString &status)
{
    if (status == u"sent")
        return StatusTone::amber;
    if (status == u"accepted")
        return StatusTone::green;
    if (status == u"rejected")
        return StatusTone::red;
    if (status == u"expired")
        return StatusTone::violet;
    // Drafts and statuses not named above share the muted tone.
    return StatusTone::muted;
}

QStringList nextStatuses(const QString &status)
{
    if (status == u"draft")
        return {QStringLiteral("sent"), QStringLiteral("expired")};
    if (status == u"sent")
        return {QStringLiteral("rejected"), QStringLiteral("accepted"), QStringLiteral("expired")};
    // Accepted, rejected, expired and unknown statuses offer no change.
    return {};
}

QString customerName(const Json &estimate)
{
    // A name of blanks names nobody.
    const QString name = models::personName(models::textAt(estimate, "customer_first_name").trimmed(),
                                            models::textAt(estimate, "customer_last_name").trimmed());
    if (!name.isEmpty())
        return name;
    const QString company = models::textAt(estimate, "customer_company_name");
    return company.isEmpty() ? i18n::tr("est.noCustomer") : company;
}

QString money(const std::optional<double> &amount, const QString &currency)
{
    // A missing amount is handed over as a null Json, which leaves its wording to supMoney2 like
    // that of every other sum.
    return supplier_common::supMoney2(amount ? Json(*amount) : Json(), currency);
}

Json listPage(const Json &reply)
{
    const Json &pagination = member(reply, "pagination");
    // A null pagination is accepted and leads to an empty "pagination" object in the result. Only
    // a value of another kind, such as a list or a number, is refused.
    if (!pagination.is_null() && !pagination.is_object())
        throw models::FormatError("the pagination of the estimates is no object");
    Json shaped = Json::object();
    // The `rows` reference is used up before the next key is added to `shaped`. Keep that order,
    // as adding a key to an object may move its values in some JSON containers.
    Json &rows = shaped["data"] = Json::array();
    const QList<Json> records = supplier_common::supList(reply);
    // Rows past the cap are dropped while the counters stay as sent: 6000 records give 5000 rows,
    // and "total" may still say 6000.
    for (qsizetype i = 0; i < records.size() && i < kMaxRows; ++i)
        rows.push_back(records.at(i));
    Json &counters = shaped["pagination"] = Json::object();
    for (const char *key : {"page", "pages", "total"}) {
        // The condition tests whether a counter is there, not its value, so a "total" of 0 is kept
        // and a missing one leaves no key.
        if (const std::optional<qint64> value = counter(pagination, key))
            counters[key] = *value;
    }
    return shaped;
}

} // namespace estimates

EstimateRow EstimateRow::fromJson(const Json &record)
{
    EstimateRow row;
    row.id = models::asInt(member(record, "id"));
    row.status = estimates::statusOf(record);
    row.number = supStr(member(record, "estimate_number"), supplier_common::kNone);
    row.customer = estimates::customerName(record);
    row.project = supStr(supPick(record, {"project_name", "title"}), supplier_common::kNone);
    row.itemsCount = models::asInt(member(record, "items_count"));
    // Stays empty when there is no amount; the default of 0 is applied by estimates::money when
    // the sum is shown.
    row.total = supToNum(member(record, "total_amount"));
    row.currency = supStr(member(record, "base_currency"), QStringLiteral("AMD"));
    row.validUntil = models::textOrNone(member(record, "valid_until"));
    return row;
}

EstimateStats EstimateStats::fromData(const Json &data)
{
    EstimateStats stats;
    stats.total = models::asInt(member(data, "total"));
    stats.draft = models::asInt(member(data, "draft"));
    stats.sent = models::asInt(member(data, "sent"));
    stats.accepted = models::asInt(member(data, "accepted"));
    // Entries are kept in the order sent and are not merged, so two entries with the same currency
    // remain two sums.
    eachObject(member(data, "accepted_totals"), [&stats](const Json &sum) {
        stats.acceptedTotals.append({supToNum(member(sum, "total_amount")), currencyOf(sum, "currency")});
    });
    return stats;
}

QString EstimateStats::acceptedValue() const
{
    QStringList sums;
    for (const AcceptedTotal &sum : acceptedTotals)
        sums << estimates::money(sum.amount, sum.currency);
    // Several sums each keep their figure and currency together: a card too narrow wraps between them.
    if (sums.size() > 1) {
        // Runs before the join, so the spaces around the separator stay ordinary and are the
        // places where the text can wrap. A single sum skips this and keeps its plain spaces.
        for (QString &sum : sums)
            sum.replace(u' ', QChar::Nbsp);
    }
    return sums.isEmpty() ? QStringLiteral("0") : sums.join(QStringLiteral(" \u00B7 "));
}

// Reads for display: missing texts such as the title become a dash here, which is why the editor
// has its own reader, EstimateRecord::fromJson.
EstimateDetail EstimateDetail::fromJson(const Json &estimate)
{
    EstimateDetail d;
    d.number = models::textAt(estimate, "estimate_number");
    d.status = estimates::statusOf(estimate);
    d.currency = supStr(member(estimate, "base_currency"), QStringLiteral("AMD"));
    d.title = supStr(member(estimate, "title"), supplier_common::kNone);
    d.customer = estimates::customerName(estimate);
    d.projectName = models::textAt(estimate, "project_name");
    d.validUntil = models::textOrNone(member(estimate, "valid_until"));
    // Elements that are no objects and lines past kMaxRows are left out silently, where
    // EstimateRecord::fromJson would throw.
    eachObject(member(estimate, "items"), [&d](const Json &item) {
        EstimateViewLine line;
        line.description = supStr(member(item, "description"), supplier_common::kNone);
        line.supplierName = models::textAt(item, "supplier_name_snapshot");
        line.supplierSku = models::textAt(item, "supplier_sku_snapshot");
        line.quantity = supToNum(member(item, "quantity"));
        line.unit = models::textAt(item, "unit_snapshot");
        line.saleTotal = supToNum(member(item, "sale_total"));
        d.lines.append(line);
    });
    // The totals are taken as sent and not summed from the lines, so a line left out above does
    // not change them.
    d.materialTotal = supToNum(member(estimate, "material_cost_total"));
    d.overheadTotal = supToNum(member(estimate, "overhead_total"));
    d.markupTotal = supToNum(member(estimate, "markup_total"));
    d.taxTotal = supToNum(member(estimate, "tax_total"));
    d.totalAmount = supToNum(member(estimate, "total_amount"));
    d.customerNotes = models::textAt(estimate, "customer_notes");
    return d;
}

// Gives a reference to the member itself, so assigning to the result edits these fields. It must
// not outlive the EstimateFields object.
QString &EstimateFields::text(EstimateField field)
{
    switch (field) {
    case EstimateField::title: return title;
    case EstimateField::projectName: return projectName;
    case EstimateField::projectAddress: return projectAddress;
    case EstimateField::notes: return notes;
    case EstimateField::customerNotes: return customerNotes;
    // Leaves the switch for the return below, which gives the function a result on every path.
    // With no default case, compilers can warn when a new field is not handled here.
    case EstimateField::validUntil: break;
    }
    return validUntil;
}

EstimateRecord EstimateRecord::fromJson(const Json &estimate)
{
    EstimateRecord r;
    r.status = estimates::statusOf(estimate);
    // These texts get no dash for a missing value, unlike in EstimateDetail: a placeholder would
    // end up in the input and be saved as real text.
    r.fields.title = models::textAt(estimate, "title");
    r.fields.projectName = models::textAt(estimate, "project_name");
    r.fields.projectAddress = models::textAt(estimate, "project_address");
    r.fields.notes = models::textAt(estimate, "notes");
    r.fields.customerNotes = models::textAt(estimate, "customer_notes");
    r.fields.validUntil = supplier_common::supIso(member(estimate, "valid_until"));
    // Must be set before the lines are read, as each EstimateLine::fromJson call below is given
    // this currency.
    r.fields.baseCurrency = supStr(member(estimate, "base_currency"), QStringLiteral("AMD"));
    const QString contact = models::textAt(estimate, "contact_id");
    // An empty contact text leaves contactId without a value, so "no contact" has one form only.
    if (!contact.isEmpty())
        r.fields.contactId = contact;
    r.lockVersion = models::asInt(member(estimate, "lock_version"));
    const Json &items = member(estimate, "items");
    if (!items.is_null() && !items.is_array())
        throw models::FormatError("the lines of the estimate are no list");
    // Only null gets this far without being a list: an estimate with no "items" is valid and has
    // no lines.
    if (!items.is_array())
        return r;
    for (const Json &item : items) {
        if (!item.is_object())
            throw models::FormatError("a line of the estimate is no object");
        // Checked before the append, so exactly kMaxLines lines load and one more throws. Cutting
        // the list instead would lose the remaining lines on the next save.
        if (r.lines.size() >= estimate_lines::kMaxLines)
            throw models::FormatError("the estimate has more lines than the editor holds");
        r.lines.append(EstimateLine::fromJson(item, r.fields.baseCurrency));
    }
    return r;
}
