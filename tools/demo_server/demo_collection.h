#pragma once

#include "demo_server.h"

#include <QHash>
#include <functional>
#include <optional>

// What a collection route does with its rows.
enum class DemoVerb { List, Get, Create, Update, Delete };
inline size_t qHash(DemoVerb verb, size_t seed = 0) { return ::qHash(int(verb), seed); }

// The rows of one resource served under one path: the list (filtered, sorted and
// paged), one row by id, create with the collection's own id counter, update by
// PUT or PATCH, and delete. Each verb needs "<right prefix>.view|create|edit|delete"
// unless the collection has no prefix or the verb's right is set otherwise; the
// hooks give each resource its own filters, checks and row shape.
class DemoCollection final
{
public:
    using Rows = QList<Json>;

    using Verbs = QList<DemoVerb>;
    static Verbs allVerbs()
    {
        return {DemoVerb::List, DemoVerb::Get, DemoVerb::Create, DemoVerb::Update, DemoVerb::Delete};
    }

    DemoCollection(QString path, QString rightPrefix, QString noun);

    // A verb's right in place of the prefix's one; empty: the verb needs no right.
    QHash<DemoVerb, QString> rights;
    // Names the rows in refusals: "You do not have permission to edit <label>".
    QString label;
    int defaultLimit = 25;
    int maxLimit = 200;
    // False: the list answers every kept row as "data", without pagination.
    bool paged = true;
    // New rows go first, as lists kept newest first expect.
    bool addsToFront = false;
    // A delete stamps "deleted_at"; lists, gets and updates pass such rows over.
    bool softDelete = false;

    // Whether a row is listed for the request (every row when unset).
    std::function<bool(const Json &row, const DemoRequest &)> keep;
    // Puts the kept rows in the list's order (as stored when unset).
    std::function<void(Rows &rows, const DemoRequest &)> order;
    // A check per row that comes after the prefix's rights (e.g. by the row's type); the
    // row is null for List and Create.
    std::function<bool(const DemoRequest &, DemoVerb, const Json *row)> mayAccess;
    // The refusal of a request beyond rights (a missing field, a duplicate), or none.
    std::function<std::optional<DemoReply>(const DemoRequest &, DemoVerb, const Json *row)> refuse;
    // Fills a new row (it has its id) or changes a stored one from the body; by default the
    // body's members but "id" are copied.
    std::function<void(Json &row, const DemoRequest &, bool creating)> write;
    // The row as one GET answers it (the stored row when unset).
    std::function<Json(const Json &row, const DemoRequest &)> present;
    // A row as a list answers it (the stored row when unset).
    std::function<Json(const Json &row, const DemoRequest &)> presentListed;
    // Runs on a row just before a delete takes it away (or stamps it).
    std::function<void(Json &row, const DemoRequest &)> onDelete;

    const QString &path() const { return path_; }
    const Json &rows() const { return rows_; }
    // The live row with that id, or null.
    Json *find(qint64 id);
    // Stores a row: one without an id gets the next; one with an id moves the counter past it.
    Json &add(Json row);
    // Changes every live row in place.
    void changeEach(const std::function<void(Json &)> &change);
    // Every live row that passes `test`, in stored order.
    Rows where(const std::function<bool(const Json &)> &test) const;
    // The rows deleted softly that pass `test`, in stored order.
    Rows deleted(const std::function<bool(const Json &)> &test) const;
    // The list's reply of already chosen rows: a page, or all of them.
    DemoReply listReply(const DemoRequest &request, const Rows &rows) const;
    // Brings a softly deleted row back; false when there is none of that id.
    bool restore(qint64 id);
    // Sorts rows by a member: numbers as numbers, the rest as text, case aside.
    static void sortRows(Rows &rows, const QString &key, bool ascending);
    // Sorts rows by "sort" (`fallbackKey` when not asked), largest first unless "order" is "asc".
    static void sortByQuery(Rows &rows, const DemoRequest &request, const QString &fallbackKey);

    DemoReply list(const DemoRequest &request) const;
    DemoReply get(const DemoRequest &request);
    DemoReply create(const DemoRequest &request);
    DemoReply update(const DemoRequest &request);
    DemoReply remove(const DemoRequest &request);
    // Create or update without the rights check: the refusal hook and the writer only.
    DemoReply store(const DemoRequest &request, Json *existing);
    // Deletes a live row without the checks (the delete hook still runs); false when there is none.
    bool removeRow(qint64 id, const DemoRequest &request);

    // Adds the routes of `verbs`: list, get, create, update and delete (below "/api" with `apiRoot`).
    void serve(DemoServer &server, const Verbs &verbs, bool apiRoot = false);

private:
    bool isLive(const Json &row) const;
    DemoReply answer(DemoVerb verb, const DemoRequest &request);
    QString rightOf(DemoVerb verb) const;
    std::optional<DemoReply> refusal(const DemoRequest &request, DemoVerb verb, const Json *row) const;
    DemoReply notFound() const;
    DemoReply denied(DemoVerb verb) const;
    Rows kept(const DemoRequest &request) const;

    QString path_;
    QString rightPrefix_;
    QString noun_;
    Json rows_ = Json::array();
    qint64 nextId_ = 1;
};
