#pragma once
// The company's active work types, in the server's order: loaded when asked
// and again after every save or delete (the latest load winning); a failed
// load keeps the list as it was. A save or delete answers with the
// translated refusal, or nothing.

#include "models/payroll.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class WorkTypesArea final : public QObject
{
    Q_OBJECT
public:
    explicit WorkTypesArea(QObject *parent = nullptr);

    const QList<WorkType> &types() const { return types_; }
    // True until the first load has ended, either way.
    bool isLoading() const { return loading_; }
    const WorkType *find(qint64 id) const;

    void reload();
    QCoro::Task<> load();
    // POST {name, unit_price} for a new type, PUT for a stored one.
    QCoro::Task<std::optional<QString>> save(QString name, qint64 unitPrice, std::optional<qint64> id);
    QCoro::Task<std::optional<QString>> remove(qint64 id);

    static Json workTypeBody(const QString &name, qint64 unitPrice);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> fetch(utils::LatestLoad::Ticket ticket);

    QList<WorkType> types_;
    bool loading_ = true;
    utils::LatestLoad loads_;
};
