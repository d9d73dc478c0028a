/*
 * Holds an estimate form in memory from load to save. boot() fetches the reference data first and
 * then, for a stored estimate, the record, filling fields_, lines_ and lockVersion_ only when it
 * is a draft. Edits change these members directly, and nothing is sent until save() turns them
 * into one body. Once a load has filled the form, lines_ has at least one entry, and removeLine()
 * keeps it so. canSave() guards against saving too early, while readyToSave() judges the typed
 * content, which save() itself does not check.
 */
#include "areas/estimates/estimate_editor_area.h"

#include "api/api_exception.h"
#include "areas/estimates/estimates_area.h"
#include "areas/suppliers/supplier_requests.h"
#include "areas/suppliers/suppliers_area.h"
#include "i18n/i18n.h"
#include "models/estimates.h"
#include "models/readers.h"
#include "models/suppliers.h"
#include "utils/detached.h"

#include <QPointer>
#include <algorithm>

using namespace supplier_common;

namespace {

// The data object of a reply, which must be an object.
Json dataObject(const Json &reply, const char *what)
{
    const Json &data = supData(reply);
    // Throwing keeps boot() from filling the form from a reply whose data is missing or of another
    // kind.
    if (!data.is_object())
        throw models::FormatError(what);
    return data;
}

} // namespace

EstimateEditorArea::EstimateEditorArea(std::optional<qint64> id, QObject *parent) : QObject(parent), id_(id) {}

void EstimateEditorArea::start() { utils::detached(boot(), "estimate editor load"); }

QCoro::Task<> EstimateEditorArea::boot()
{
    QPointer self(this);
    loading_ = true;
    Q_EMIT changed();
    const std::optional<qint64> id = id_;
    std::optional<QString> failure;
    try {
        const Json refReply = co_await supGet(estimates::kRoot + QStringLiteral("/reference-data"));
        // The editor may be closed during the wait, so self is tested before a member is touched
        // again.
        if (!self)
            co_return;
        reference_ = EstimateReference::fromData(dataObject(refReply, "the reference data are no object"));
        if (!id) {
            if (lines_.isEmpty())
                lines_.append(EstimateLine::empty(fields_.baseCurrency));
        } else {
            const Json reply = co_await supGet(estimates::estimatePath(*id));
            if (!self)
                co_return;
            const EstimateRecord record = EstimateRecord::fromJson(dataObject(reply, "the estimate is no object"));
            // Tested before anything is copied: a non-draft leaves the form as it was and, on a
            // first load, lockVersion_ unset, so canSave() stays false.
            if (!estimates::isDraft(record.status)) {
                loading_ = false;
                Q_EMIT refusedEditing();
                co_return;
            }
            fields_ = record.fields;
            lines_ = record.lines;
            if (lines_.isEmpty())
                lines_.append(EstimateLine::empty(fields_.baseCurrency));
            lockVersion_ = record.lockVersion;
        }
    } catch (const std::exception &e) {
        failure = api::failureText(e);
    }
    if (!self)
        co_return;
    // Cleared before changed(), so a view that asks isLoading() or canSave() on that signal gets
    // the new state.
    loading_ = false;
    Q_EMIT changed();
    if (failure)
        Q_EMIT loadFailed(suppliers::withError("est.loadDataFailedX", *failure));
}

// Emits nothing, so whoever shows readyToSave() must ask again after a call.
void EstimateEditorArea::setText(EstimateField field, const QString &text) { fields_.text(field) = text; }

void EstimateEditorArea::setContact(const QString &id)
{
    fields_.contactId = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
}

void EstimateEditorArea::setCurrency(const QString &currency)
{
    fields_.baseCurrency = currency;
    Q_EMIT changed();
}

void EstimateEditorArea::addLine()
{
    lines_.append(EstimateLine::empty(fields_.baseCurrency));
    Q_EMIT changed();
}

void EstimateEditorArea::removeLine(int index)
{
    if (!lineAt(index))
        return;
    lines_.removeAt(index);
    if (lines_.isEmpty())
        lines_.append(EstimateLine::empty(fields_.baseCurrency));
    Q_EMIT changed();
}

void EstimateEditorArea::setLineText(int index, LineField field, const QString &text)
{
    if (EstimateLine *line = lineAt(index)) {
        line->text(field) = text;
        Q_EMIT amountsChanged();
    }
}

void EstimateEditorArea::chooseSupplier(int index, const QString &id)
{
    if (EstimateLine *line = lineAt(index)) {
        reference_.chooseSupplier(*line, id);
        Q_EMIT changed();
    }
}

void EstimateEditorArea::chooseCatalogItem(int index, const QString &id)
{
    if (EstimateLine *line = lineAt(index)) {
        reference_.chooseCatalogItem(*line, id);
        Q_EMIT changed();
    }
}

void EstimateEditorArea::choosePrice(int index, const QString &id)
{
    if (EstimateLine *line = lineAt(index)) {
        reference_.choosePrice(*line, id, fields_.baseCurrency);
        Q_EMIT changed();
    }
}

EstimateTotals EstimateEditorArea::lineTotals(int index) const
{
    // An index outside the list gives default totals, so a view may ask for a row just removed.
    return index >= 0 && index < lines_.size() ? lines_.at(index).compute() : EstimateTotals();
}

EstimateTotals EstimateEditorArea::totals() const { return estimate_lines::totalsOf(lines_); }

bool EstimateEditorArea::readyToSave() const
{
    // The empty list is refused here because std::all_of is true for one.
    if (fields_.title.trimmed().isEmpty() || lines_.isEmpty())
        return false;
    // Only blank text fails: a quantity of "abc" passes, since its value is not read here.
    return std::all_of(lines_.begin(), lines_.end(), [](const EstimateLine &line) {
        return !line.description.trimmed().isEmpty() && !line.quantity.trimmed().isEmpty();
    });
}

Json EstimateEditorArea::body() const
{
    Json body = Json::object();
    body["contact_id"] = models::orNull(fields_.contactId);
    body["title"] = fields_.title.trimmed();
    body["project_name"] = models::trimmedOrNull(fields_.projectName);
    body["project_address"] = models::trimmedOrNull(fields_.projectAddress);
    body["base_currency"] = fields_.baseCurrency;
    body["valid_until"] = models::trimmedOrNull(fields_.validUntil);
    body["notes"] = models::trimmedOrNull(fields_.notes);
    body["customer_notes"] = models::trimmedOrNull(fields_.customerNotes);
    // Set only by loading a stored estimate, so the body of a new one carries no lock_version.
    if (lockVersion_)
        body["lock_version"] = *lockVersion_;
    Json items = Json::array();
    for (const EstimateLine &line : lines_)
        items.push_back(line.toJson());
    body["items"] = items;
    return body;
}

QCoro::Task<std::optional<QString>> EstimateEditorArea::save()
{
    // Never a form over an estimate that did not load: it would replace the stored one.
    if (!canSave())
        co_return suppliers::withError("est.saveFailedX", i18n::tr("est.loadOneFailed"));
    const std::optional<qint64> id = id_;
    // Built before the wait: typing during the save does not reach the request, and the coroutine
    // needs nothing of the editor afterwards.
    const Json body = this->body();
    try {
        if (id)
            co_await supPut(estimates::estimatePath(*id), body);
        else
            co_await supPost(estimates::kRoot, body);
    } catch (const std::exception &e) {
        co_return suppliers::withError("est.saveFailedX", api::failureText(e));
    }
    co_return std::nullopt;
}

EstimateLine *EstimateEditorArea::lineAt(int index)
{
    // Points into lines_, so it holds only until a line is added or removed; the non-const []
    // detaches a shared QList first, which leaves copies held elsewhere unchanged.
    return index >= 0 && index < lines_.size() ? &lines_[index] : nullptr;
}
