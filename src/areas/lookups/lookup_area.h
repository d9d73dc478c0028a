#pragma once
// The search of a picker: the rows a path gives for the text searched last,
// each read once into a LookupRow by the reader the picker names. Searches may
// overlap: only the reply to the newest one is applied, and the area counts as
// loading until that reply is in. A failed search keeps the rows it had.

#include "api/request_types.h"
#include "models/lookup.h"
#include "utils/json.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class LookupArea final : public QObject
{
    Q_OBJECT
public:
    using Read = std::function<LookupRow(const Json &object)>;

    // `query` goes with every search, before "search".
    LookupArea(QString path, Query query, Read read, QObject *parent = nullptr);

    const QList<LookupRow> &rows() const { return rows_; }
    bool isLoading() const { return loading_; }

    // Searches for `text` (trimmed; an empty text sends no "search").
    QCoro::Task<> search(QString text);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> fetch(utils::LatestLoad::Ticket ticket, QString text);

    QString path_;
    Query query_;
    Read read_;
    QList<LookupRow> rows_;
    bool loading_ = false;
    utils::LatestLoad searches_;
};
