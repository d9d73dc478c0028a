#pragma once
// One reference list: every row of a collection in one reply (a search where
// the list has one), its deletes and its saves. A change that worked reloads
// the list; a refusal leaves it as it is and gives the server's text.

#include "services/row_list.h"
#include "utils/json.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class ReferenceList : public QObject
{
    Q_OBJECT
public:
    const QString &collection() const { return collection_; }
    virtual const ListLoader &list() const = 0;
    bool isLoading() const { return list().isLoading(); }

    // From the first row with the search of now.
    virtual void reload() = 0;
    // Sent trimmed as "search" when not blank; reloads.
    void setSearch(const QString &text);

    // DELETE the collection's row; the server's refusal text, or nothing once deleted.
    QCoro::Task<std::optional<QString>> remove(qint64 id);

Q_SIGNALS:
    // The rows, loading or failure.
    void changed();

protected:
    // `collection`: where rows are created, changed and deleted; `listPath`: what lists them.
    ReferenceList(QString collection, QObject *parent);
    Query query() const;
    // POST to the collection, or PUT to the row `id`; the refusal text, or nothing once saved.
    QCoro::Task<std::optional<QString>> send(Json body, std::optional<qint64> id);

private:
    QString collection_;
    QString search_;
};

// A list of `Row`s whose forms fill an `Input`; the list's own body() makes
// the request body of a save (`edit`: it changes a stored row).
template <typename Row, typename Input>
class ReferenceRows : public ReferenceList
{
public:
    const QList<Row> &rows() const { return list_.rows(); }
    const ListLoader &list() const override { return list_.loader(); }
    void reload() override { list_.start(1); }

    // POST a new row, or PUT the row `id`; the refusal text, or nothing once saved.
    QCoro::Task<std::optional<QString>> save(Input input, std::optional<qint64> id)
    {
        return send(body(input, id.has_value()), id);
    }
    virtual Json body(const Input &input, bool edit) const = 0;

protected:
    ReferenceRows(QString collection, QString listPath, QObject *parent)
        : ReferenceList(collection, parent), list_(std::move(listPath), [this](int) { return query(); }, &Row::fromJson)
    {
        list_.changed = [this] { Q_EMIT changed(); };
    }

    RowList<Row> list_;
};
