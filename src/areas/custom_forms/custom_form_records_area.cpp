/*
 * Loads one custom form's records a page at a time, with the map markers and related-form options
 * shown beside them. The ListLoader asks queryOf for its parameters and passes the reply to
 * readPage, which fills page_; loadMap then reads page_, so it has to run after readPage. Search,
 * filters and limit are plain state that queryOf reads when a request is built. Coroutines that
 * write to their object after an await hold a QPointer and check it before they write.
 * RelationSearch is a separate object for the picker that uses the same records path with
 * "forRelation".
 */
#include "areas/custom_forms/custom_form_records_area.h"

#include "api/api_client.h"
#include "api/typed_query.h"
#include "models/readers.h"
#include "utils/detached.h"

#include <QPointer>

using custom_form_records::RelationOption;

namespace {

const QString kFormsRoot = QStringLiteral("/custom-forms/");

QString recordsOf(qint64 formId) { return kFormsRoot + QString::number(formId) + QStringLiteral("/records"); }

const QList<int> kLimits = {10, 25, 50, 100};

} // namespace

// The loader's callback reads limit_, search_ and filters_, so records_ has to stay declared after
// them in the class: members are initialised in declaration order.
CustomFormRecordsArea::CustomFormRecordsArea(qint64 formId, QObject *parent)
    : QObject(parent), formId_(formId), records_(recordsOf(formId), [this](int page) { return queryOf(page); })
{
    records_.setPageSize(limit_);
    records_.wrongShapeIsError = true;
    records_.readBeside = [this](const Json &reply) { readPage(reply); };
    // The server nests rows and total inside "data". They are lifted into the form given to the
    // loader: {"data": {"records": [..], "total": 60}} becomes {"data": [..], "pagination":
    // {"total": 60}}.
    records_.pageShape = [](const Json &reply) {
        const Json &data = models::member(reply, "data");
        Json shaped = Json::object();
        shaped["data"] = models::member(data, "records").is_array() ? models::member(data, "records") : Json::array();
        shaped["pagination"] = Json::object({{"total", models::asInt(models::member(data, "total"))}});
        return shaped;
    };
    // The markers follow the page once it is in.
    records_.rowsTaken = [this](qsizetype) { loadMap(); };
    records_.changed = [this] { Q_EMIT changed(); };
}

QString CustomFormRecordsArea::recordsPath() const { return recordsOf(formId_); }

int CustomFormRecordsArea::activeFilterCount() const
{
    // Counted after activeFilters, not from filters_ itself, because setFilter also stores blank
    // values under their key. A range counts once, whether one or both bounds are set.
    return int(custom_form_records::activeFilters(filters_).size());
}

Query CustomFormRecordsArea::query() const { return queryOf(page()); }

Query CustomFormRecordsArea::queryOf(int page) const
{
    Query q = {{QStringLiteral("page"), QString::number(page)}, {QStringLiteral("limit"), QString::number(limit_)}};
    api::appendTyped(q, "search", search_);
    const Json active = custom_form_records::activeFilters(filters_);
    // The active filters travel as one JSON text in a single parameter, which is left out when
    // none is set.
    if (!active.empty())
        q.append({QStringLiteral("filters"), QString::fromUtf8(json::dump(active))});
    return q;
}

QList<RelationOption> CustomFormRecordsArea::relationOptions(std::optional<qint64> formId) const
{
    // A form that was never asked for, one still loading and one whose load failed all give the
    // same empty list.
    return formId ? relOptions_.value(*formId) : QList<RelationOption>();
}

QCoro::Task<> CustomFormRecordsArea::load() { return records_.load(page()); }

void CustomFormRecordsArea::refresh() { records_.start(page()); }

void CustomFormRecordsArea::reload() { records_.start(1); }

void CustomFormRecordsArea::setSearch(const QString &text)
{
    search_ = text.trimmed();
    reload();
}

void CustomFormRecordsArea::setFilter(const QString &key, Json value)
{
    // The new value is in filters_ at once, so activeFilterCount() and query() already include it
    // while the rows are still those of the earlier query. No load starts here; the caller has to
    // call reload().
    filters_[key.toStdString()] = std::move(value);
    Q_EMIT changed();
}

void CustomFormRecordsArea::clearFilters()
{
    filters_ = Json::object();
    reload();
}

void CustomFormRecordsArea::setLimit(int limit)
{
    // A size that is not offered falls back to the default: 50 is kept, 30 becomes 25. The loader
    // gets the same number, as its page count would otherwise not match the "limit" sent.
    limit_ = kLimits.contains(limit) ? limit : kDefaultLimit;
    records_.setPageSize(limit_);
    reload();
}

void CustomFormRecordsArea::goToPage(int page)
{
    // page() is the page asked for last, so asking again for one still on its way does nothing.
    // Reading the same page again is refresh()'s part.
    if (page < 1 || page == this->page())
        return;
    records_.start(page);
}

void CustomFormRecordsArea::readPage(const Json &reply)
{
    CustomFormRecordsPage read = CustomFormRecordsPage::fromJson(models::member(reply, "data"));
    for (const CustomFormField &field : read.fields) {
        // Two fields pointing to form 7 cause one request, and so do later pages with the same
        // fields, since the id is already a key of relOptions_.
        if (field.fieldType != u"relation" || !field.relationFormId || relOptions_.contains(*field.relationFormId))
            continue;
        // Taken at once, so no later load asks again, even when this one fails.
        relOptions_.insert(*field.relationFormId, {});
        utils::detached(fetchRelationOptions(*field.relationFormId), "custom form relation options");
    }
    // Moved last, because the loop above still walks the fields of `read`.
    page_ = std::move(read);
}

QCoro::Task<> CustomFormRecordsArea::fetchRelationOptions(qint64 formId)
{
    QPointer self(this);
    QList<RelationOption> options;
    const Query asked = {{QStringLiteral("forRelation"), QStringLiteral("1")}};
    try {
        const Json reply = co_await ApiClient::instance().get(recordsOf(formId), asked);
        options = custom_form_records::relationOptionsOf(reply);
    } catch (const ApiException &) {
        co_return;
    }
    if (!self)
        co_return;
    relOptions_.insert(formId, options);
    Q_EMIT changed();
}

void CustomFormRecordsArea::loadMap()
{
    // Without a map there is nothing to ask for. The pending load is cancelled before the markers
    // are cleared, so that its reply does not bring them back; changed() is sent only if there
    // were markers to remove.
    if (!page_ || !page_->mapEnabled()) {
        mapLoads_.cancel();
        if (!mapPoints_.isEmpty()) {
            mapPoints_.clear();
            Q_EMIT changed();
        }
        return;
    }
    // Built now and copied into the task, so a search or filter set later does not alter this
    // request.
    Query asked = query();
    asked.append({QStringLiteral("forMap"), QStringLiteral("1")});
    mapLoads_.start([this, asked](utils::LatestLoad::Ticket ticket) { return fetchMap(std::move(ticket), asked); },
                    "custom form map points");
}

QCoro::Task<> CustomFormRecordsArea::fetchMap(utils::LatestLoad::Ticket ticket, Query asked)
{
    QPointer self(this);
    QList<CustomFormMapPoint> points;
    try {
        const Json reply = co_await ApiClient::instance().get(recordsPath(), asked);
        points = custom_form_records::mapPointsOf(reply);
    } catch (const std::exception &) {
        // The markers shown stay.
        co_return;
    }
    // A reply overtaken by a newer request is dropped here, or older markers could replace those
    // of the current query.
    if (!self || !ticket.current())
        co_return;
    mapPoints_ = points;
    Q_EMIT changed();
}

QCoro::Task<CustomFormRecordsArea::RecordDelete> CustomFormRecordsArea::deleteRecord(qint64 recordId, bool force)
{
    QPointer self(this);
    const QString path = recordsPath() + u'/' + QString::number(recordId);
    Query asked;
    if (force)
        asked.append({QStringLiteral("force"), QStringLiteral("1")});
    RecordDelete result;
    try {
        const QString method = QStringLiteral("DELETE");
        co_await ApiClient::instance().request(method, path, asked);
    } catch (const ApiException &e) {
        // Both the status and the code must match. A 409 with another code counts as refused and
        // shows the server's own text.
        const bool referenced = e.statusCode == 409 && e.code == u"RECORD_REFERENCED";
        result.outcome = referenced ? DeleteOutcome::referenced : DeleteOutcome::refused;
        result.text = referenced ? custom_form_records::referencedBy(e.body.value_or(Json::object())) : e.error;
        co_return result;
    }
    // The outcome starts as deleted, so success sets nothing. The caller gets its result even when
    // the area is gone; just the reload is skipped.
    if (self)
        refresh();
    co_return result;
}

QCoro::Task<Fetched<CustomFormRecord>> CustomFormRecordsArea::fetchRecord(qint64 recordId)
{
    QPointer self(this);
    Fetched<CustomFormRecord> fetched;
    Json data;
    try {
        const QString path = recordsPath() + u'/' + QString::number(recordId);
        const Json reply = co_await ApiClient::instance().get(path);
        // Copied out of `reply`, which ends with the try block.
        data = models::member(reply, "data");
    } catch (const ApiException &e) {
        fetched.failure = e.error;
        co_return fetched;
    }
    fetched.value = CustomFormRecord::fromJson(models::member(data, "record"));
    const Json &labels = models::member(data, "relation_labels");
    if (self && page_ && labels.is_object()) {
        // JSON object keys are texts while the labels are kept by number: {"12": "Blue"} is stored
        // under 12, replacing any label held for that id. The added labels last until readPage
        // replaces page_.
        for (auto it = labels.begin(); it != labels.end(); ++it)
            page_->relationLabels.insert(models::asInt(Json(it.key())), models::asString(it.value()));
    }
    co_return fetched;
}

QCoro::Task<std::optional<CustomFormRecordsArea::SaveRefusal>> CustomFormRecordsArea::saveRecord(std::optional<qint64> recordId,
                                                                                                 Json data)
{
    // An empty result means saved. Unlike deleteRecord, nothing is reloaded here, so the caller
    // has to refresh the list. No member is used after the await.
    Json body = Json::object();
    body["data"] = data.is_object() ? std::move(data) : Json::object();
    const QString path = recordId ? QString(recordsPath() + u'/' + QString::number(*recordId)) : recordsPath();
    try {
        co_await api::putOrPost(recordId.has_value(), path, std::move(body));
    } catch (const ApiException &e) {
        co_return SaveRefusal{e.error, models::asStringOrNull(models::member(e.body.value_or(Json()), "field"))};
    }
    co_return std::nullopt;
}

QCoro::Task<Fetched<Json>> CustomFormRecordsArea::upload(QString filePath)
{
    Fetched<Json> stored;
    const QList<UploadPart> files = {UploadPart{QStringLiteral("file"), filePath, std::nullopt}};
    try {
        const Json reply = co_await ApiClient::instance().postMultipart(QStringLiteral("/custom-forms/upload"), Query(), files);
        const Json &data = models::member(reply, "data");
        // A reply without an object still counts as a success and gives an empty object; `failure`
        // is set only by an exception.
        stored.value = data.is_object() ? data : Json::object();
    } catch (const std::exception &e) {
        stored.failure = api::failureText(e);
    }
    co_return stored;
}

QCoro::Task<Fetched<QByteArray>> CustomFormRecordsArea::download(QString url)
{
    Fetched<QByteArray> bytes;
    try {
        const RawDownload file = co_await ApiClient::instance().getPublicBytes(url);
        bytes.value = file.bytes;
    } catch (const std::exception &e) {
        bytes.failure = api::failureText(e);
    }
    co_return bytes;
}

QString CustomFormRecordsArea::publicUrl(const QString &url) { return ApiClient::instance().publicUrl(url); }

// ---- RelationSearch ---------------------------------------------------------------

RelationSearch::RelationSearch(qint64 formId, QList<qint64> exclude, QObject *parent)
    : QObject(parent), formId_(formId), exclude_(std::move(exclude)), loads_([this] {
          // fetch leaves loading_ alone on its early returns as well as at its end; it is lowered
          // here.
          loading_ = false;
          Q_EMIT changed();
      })
{
}

void RelationSearch::search(const QString &text)
{
    // Raised and announced before the request starts. The earlier items stay in place until a
    // current reply, or a failure, replaces them.
    loading_ = true;
    Q_EMIT changed();
    const QString trimmed = text.trimmed();
    loads_.start([this, trimmed](utils::LatestLoad::Ticket ticket) { return fetch(std::move(ticket), trimmed); },
                 "relation search");
}

QCoro::Task<> RelationSearch::fetch(utils::LatestLoad::Ticket ticket, QString text)
{
    QPointer self(this);
    Query asked = {{QStringLiteral("forRelation"), QStringLiteral("1")}};
    if (!text.isEmpty())
        asked.append({QStringLiteral("search"), text});
    QList<RelationOption> found;
    try {
        const Json reply = co_await ApiClient::instance().get(recordsOf(formId_), asked);
        for (const RelationOption &option : custom_form_records::relationOptionsOf(reply)) {
            if (!exclude_.contains(option.id))
                found.append(option);
        }
    } catch (const ApiException &) {
        // A failed search carries on with an empty list, so results of an earlier text are not
        // left under the new one. The map differs: its markers survive a failure.
        found.clear();
    }
    if (!self || !ticket.current())
        co_return;
    items_ = found;
    Q_EMIT changed();
}
