#pragma once
// The company's automations as the list shows them (one page, no query), and
// the changes made from it: each ends with the server's refusal text or
// nothing, and a change the server took reads the list again quietly.
// Construction loads nothing.

#include "api/request_types.h"
#include "models/automation.h"
#include "services/row_list.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <optional>

class AutomationsArea final : public QObject
{
    Q_OBJECT
public:
    explicit AutomationsArea(QObject *parent = nullptr);

    const QList<AutomationItem> &automations() const { return list_.rows(); }
    const ListLoader &list() const { return list_.loader(); }

    void reload();
    // The list read again after a change or a closed sheet: the rows stay until the reply is in.
    void reloadQuietly();

    QCoro::Task<Fetched<AutomationRunResult>> run(qint64 id);
    QCoro::Task<std::optional<QString>> setStatus(qint64 id, QString status);
    QCoro::Task<std::optional<QString>> remove(qint64 id);

Q_SIGNALS:
    void changed();

private:
    RowList<AutomationItem> list_;
};
