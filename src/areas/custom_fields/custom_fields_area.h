#pragma once
// Every custom field of one entity type (active or not), as the manager of a
// settings page shows them: the latest load winning, a failed load keeping the
// rows it had beside its text; (de)activating one at once with the change
// undone when refused, reordering, and deleting. Each change that worked drops
// the type's cached definitions, which the record forms read.

#include "api/request_types.h"
#include "models/custom_field_row.h"
#include "utils/json.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class CustomFieldsArea final : public QObject
{
    Q_OBJECT
public:
    explicit CustomFieldsArea(QString entityType, QObject *parent = nullptr);

    const QList<CustomFieldRow> &fields() const { return fields_; }
    // Loading until the first load ends; while a load runs.
    bool isLoading() const { return loading_; }
    const std::optional<QString> &error() const { return error_; }
    bool isToggling(qint64 id) const { return toggling_.contains(id); }
    bool isMoving() const { return moving_; }
    qsizetype indexOf(qint64 id) const;

    QCoro::Task<> load();
    // After a save of the edit form: the cached definitions go, the list is read again.
    QCoro::Task<> saved();
    QCoro::Task<std::optional<QString>> remove(qint64 id);
    // Shown at once; put back when the server refuses.
    QCoro::Task<std::optional<QString>> setActive(qint64 id, bool active);
    // Swaps the field with its neighbour `step` (-1 up, 1 down) and sends the
    // whole order; ignored while a move runs or at an end.
    QCoro::Task<std::optional<QString>> move(qint64 id, int step);

    // What the edit form sends: trimmed texts, empty ones as null; the key
    // and entity type for a new field only.
    static Json fieldBody(const CustomFieldInput &input, bool isNew);
    // POST a new field, PUT the edit of `id`: the server's refusal text, or nothing.
    static QCoro::Task<std::optional<QString>> saveField(CustomFieldInput input, std::optional<qint64> id);

    // A file for a file field: the URL the server stored it at, or the failure.
    static QCoro::Task<Fetched<QString>> uploadFile(QString filePath);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> fetch(utils::LatestLoad::Ticket ticket);
    void setActiveAt(qint64 id, bool active);

    QString entityType_;
    QList<CustomFieldRow> fields_;
    bool loading_ = true;
    std::optional<QString> error_;
    QList<qint64> toggling_;   // rows whose activation is on its way
    bool moving_ = false;
    utils::LatestLoad loads_;
};
