/*
 * Keeps the rows of one resource in a JSON array and answers list, get, create, update and delete
 * requests on them. serve() registers the routes; a request then passes the verb's right, the row
 * lookup where an id is given, the access and refusal hooks, and last the change or the reply.
 * Rows live in rows_ and ids come from nextId_, which add() keeps ahead of the stored ids. Lookups
 * go through isLive(), so softly deleted rows stay stored yet unseen until restore().
 */
#include "demo_collection.h"
#include "demo_seed.h"

#include "models/readers.h"

#include <algorithm>

using namespace models;

namespace {

QString actionOf(DemoVerb verb)
{
    switch (verb) {
    case DemoVerb::List:
    case DemoVerb::Get: return QStringLiteral("view");
    case DemoVerb::Create: return QStringLiteral("create");
    case DemoVerb::Update: return QStringLiteral("edit");
    case DemoVerb::Delete: return QStringLiteral("delete");
    }
    return QString();
}

} // namespace

// label is declared before path_ in the class, so it is initialised while path still holds its
// text. A path "/company/custom-fields" gives the label "custom fields".
DemoCollection::DemoCollection(QString path, QString rightPrefix, QString noun)
    : label(path.section(u'/', -1).replace(u'-', u' ')), path_(std::move(path)),
      rightPrefix_(std::move(rightPrefix)), noun_(std::move(noun))
{
}

// Without softDelete, "deleted_at" is ordinary data and every row counts as live.
bool DemoCollection::isLive(const Json &row) const
{
    return !softDelete || member(row, "deleted_at").is_null();
}

// The pointer leads into rows_, so don't hold it across an add or a removal, which may move the
// rows.
Json *DemoCollection::find(qint64 id)
{
    Json *row = rowById(rows_, id);
    return row && isLive(*row) ? row : nullptr;
}

Json &DemoCollection::add(Json row)
{
    // With nextId_ at 3, a row without an id gets 3, a row with id 7 moves the counter to 8, and
    // one with id 2 leaves it at 3.
    if (member(row, "id").is_null())
        row["id"] = nextId_++;
    else
        nextId_ = std::max(nextId_, asInt(member(row, "id")) + 1);
    if (addsToFront)
        return *rows_.insert(rows_.begin(), std::move(row));
    rows_.push_back(std::move(row));
    return rows_.back();
}

void DemoCollection::changeEach(const std::function<void(Json &)> &change)
{
    for (Json &row : rows_) {
        if (isLive(row))
            change(row);
    }
}

DemoCollection::Rows DemoCollection::where(const std::function<bool(const Json &)> &test) const
{
    Rows out;
    for (const Json &row : rows_) {
        if (isLive(row) && test(row))
            out.append(row);
    }
    return out;
}

DemoCollection::Rows DemoCollection::kept(const DemoRequest &request) const
{
    Rows out = where([&](const Json &row) { return !keep || keep(row, request); });
    if (order)
        order(out, request);
    return out;
}

DemoCollection::Rows DemoCollection::deleted(const std::function<bool(const Json &)> &test) const
{
    Rows out;
    for (const Json &row : rows_) {
        if (!isLive(row) && test(row))
            out.append(row);
    }
    return out;
}

bool DemoCollection::restore(qint64 id)
{
    Json *row = rowById(rows_, id);
    // A row that is already live also gives false, so without softDelete nothing can be restored.
    if (!row || isLive(*row))
        return false;
    (*row)["deleted_at"] = nullptr;
    return true;
}

// Numbers compare as numbers only when both values are; the number 10 and the text "9" compare as
// text, which puts 10 first when ascending. Rows that compare equal keep their earlier order in
// both directions.
void DemoCollection::sortRows(Rows &rows, const QString &key, bool ascending)
{
    const QByteArray name = key.toUtf8();
    std::stable_sort(rows.begin(), rows.end(), [&](const Json &a, const Json &b) {
        const Json &x = member(a, name.constData());
        const Json &y = member(b, name.constData());
        const bool numbers = x.is_number() && y.is_number();
        const bool less = numbers ? asDouble(x) < asDouble(y)
                                  : textForm(x).compare(textForm(y), Qt::CaseInsensitive) < 0;
        const bool greater = numbers ? asDouble(y) < asDouble(x)
                                     : textForm(y).compare(textForm(x), Qt::CaseInsensitive) < 0;
        // Descending needs its own strict comparison: negating less would put two equal rows each
        // before the other, which std::stable_sort doesn't allow.
        return ascending ? less : greater;
    });
}

void DemoCollection::sortByQuery(Rows &rows, const DemoRequest &request, const QString &fallbackKey)
{
    const QString asked = request.queryText("sort");
    sortRows(rows, asked.isEmpty() ? fallbackKey : asked, request.queryText("order") == u"asc");
}

QString DemoCollection::rightOf(DemoVerb verb) const
{
    const auto it = rights.constFind(verb);
    // The test is for an entry, not for a filled one, so an empty right set here lifts the
    // prefix's right. With no entry, the prefix "tasks" and Update give "tasks.edit".
    if (it != rights.constEnd())
        return *it;
    return rightPrefix_.isEmpty() ? QString() : rightPrefix_ + u'.' + actionOf(verb);
}

DemoReply DemoCollection::denied(DemoVerb verb) const
{
    return DemoReply::fail(403, QStringLiteral("You do not have permission to ") + actionOf(verb) + u' ' + label);
}

// Creates and updates meet the refusal hook in store(), after the row's access.
std::optional<DemoReply> DemoCollection::refusal(const DemoRequest &request, DemoVerb verb, const Json *row) const
{
    if (mayAccess && !mayAccess(request, verb, row))
        return denied(verb);
    // store() can also be called directly, so it runs the hook itself for these two verbs; running
    // it here as well would call it twice per request.
    if (refuse && verb != DemoVerb::Create && verb != DemoVerb::Update)
        return refuse(request, verb, row);
    return std::nullopt;
}

DemoReply DemoCollection::notFound() const { return DemoReply::fail(404, noun_ + QStringLiteral(" not found")); }

DemoReply DemoCollection::listReply(const DemoRequest &request, const Rows &rows) const
{
    if (paged)
        return DemoReply::page(request, rows, defaultLimit, maxLimit);
    Json data = Json::array();
    for (const Json &row : rows)
        data.push_back(row);
    return DemoReply::ok(data);
}

DemoReply DemoCollection::list(const DemoRequest &request) const
{
    if (const std::optional<DemoReply> refused = refusal(request, DemoVerb::List, nullptr))
        return *refused;
    // These are copies, so presentListed can reshape them without touching the store, and filter
    // and order have already worked on the stored members.
    Rows rows = kept(request);
    if (presentListed) {
        for (Json &row : rows)
            row = presentListed(row, request);
    }
    return listReply(request, rows);
}

DemoReply DemoCollection::get(const DemoRequest &request)
{
    const Json *row = find(request.capturedId());
    if (!row)
        return notFound();
    if (const std::optional<DemoReply> refused = refusal(request, DemoVerb::Get, row))
        return *refused;
    return DemoReply::ok(present ? present(*row, request) : *row);
}

DemoReply DemoCollection::create(const DemoRequest &request)
{
    if (const std::optional<DemoReply> refused = refusal(request, DemoVerb::Create, nullptr))
        return *refused;
    return store(request, nullptr);
}

DemoReply DemoCollection::update(const DemoRequest &request)
{
    Json *row = find(request.capturedId());
    if (!row)
        return notFound();
    if (const std::optional<DemoReply> refused = refusal(request, DemoVerb::Update, row))
        return *refused;
    return store(request, row);
}

DemoReply DemoCollection::store(const DemoRequest &request, Json *existing)
{
    const DemoVerb verb = existing ? DemoVerb::Update : DemoVerb::Create;
    if (refuse) {
        if (const std::optional<DemoReply> refused = refuse(request, verb, existing))
            return *refused;
    }
    // The writer works on a copy, and the stored row is replaced only once it has finished. The
    // hooks must not add or remove rows of this collection during an update, as existing points
    // into rows_.
    Json row = existing ? *existing : Json::object();
    // The id is only lent here so the writer can use it; add() moves the counter on, from 5 to 6
    // for a row with id 5.
    if (!existing)
        row["id"] = nextId_;
    if (write) {
        write(row, request, !existing);
    } else if (request.body.is_object()) {
        // Members the body leaves out keep their values, so by default PUT merges just as PATCH
        // does.
        for (const auto &[key, value] : request.body.items()) {
            if (key != "id")
                row[key] = value;
        }
    }
    if (existing) {
        *existing = row;
        return DemoReply::ok(row);
    }
    return DemoReply::ok(add(row));
}

DemoReply DemoCollection::remove(const DemoRequest &request)
{
    const Json *row = find(request.capturedId());
    if (!row)
        return notFound();
    if (const std::optional<DemoReply> refused = refusal(request, DemoVerb::Delete, row))
        return *refused;
    removeRow(request.capturedId(), request);
    return DemoReply::ok();
}

bool DemoCollection::removeRow(qint64 id, const DemoRequest &request)
{
    // A row already stamped is passed over, so a second delete returns false and neither runs the
    // hook again nor changes the stamp.
    const auto at = std::find_if(rows_.begin(), rows_.end(),
                                 [&](const Json &row) { return asInt(member(row, "id")) == id && isLive(row); });
    if (at == rows_.end())
        return false;
    if (onDelete)
        onDelete(*at, request);
    if (softDelete)
        (*at)["deleted_at"] = nowText();
    else
        rows_.erase(at);
    return true;
}

// The handlers capture this, so the collection must outlive the routes and stay at the same
// address. Rights and hooks are read per request and may be set after this call, but the path and
// verbs are fixed by it.
void DemoCollection::serve(DemoServer &server, const Verbs &verbs, bool apiRoot)
{
    const QString one = path_ + QStringLiteral("/(\\d+)");
    const std::pair<DemoVerb, std::pair<const char *, QString>> routes[] = {
        {DemoVerb::List, {"GET", path_}},   {DemoVerb::Get, {"GET", one}},       {DemoVerb::Create, {"POST", path_}},
        {DemoVerb::Update, {"PUT", one}},   {DemoVerb::Update, {"PATCH", one}},  {DemoVerb::Delete, {"DELETE", one}},
    };
    for (const auto &[verb, route] : routes) {
        if (!verbs.contains(verb))
            continue;
        server.route(QString::fromLatin1(route.first), route.second, [this, verb = verb](const DemoRequest &request) {
            // The verb's right comes first, so a refused user learns nothing of which ids exist.
            const QString right = rightOf(verb);
            if (!right.isEmpty() && !request.allows(right))
                return denied(verb);
            return answer(verb, request);
        }, false, apiRoot);
    }
}

DemoReply DemoCollection::answer(DemoVerb verb, const DemoRequest &request)
{
    switch (verb) {
    case DemoVerb::List: return list(request);
    case DemoVerb::Get: return get(request);
    case DemoVerb::Create: return create(request);
    case DemoVerb::Update: return update(request);
    case DemoVerb::Delete: return remove(request);
    }
    return notFound();
}
