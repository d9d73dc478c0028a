#pragma once
// Every custom field of one entity type (active or not), as the managers of
// the settings pages show them: the latest load winning, a failed load keeping
// the rows it had beside its text; saving a definition, (de)activating one
// (shown once the list is read again), reordering, and deleting. Each
// change that worked drops the type's cached definitions, which the record
// forms read.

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
    // POST of a new definition (of this entity type), PUT of the stored one `id`; then saved().
    QCoro::Task<std::optional<QString>> save(Json body, std::optional<qint64> id);
    QCoro::Task<std::optional<QString>> remove(qint64 id);
    // The row shows the new value once the server took it and the list was read again.
    QCoro::Task<std::optional<QString>> setActive(qint64 id, bool active);
    // Swaps the field with its neighbour `step` (-1 up, 1 down) and sends the
    // whole order; ignored while a move runs or at an end.
    QCoro::Task<std::optional<QString>> move(qint64 id, int step);
    // The same move within the order the server holds now (read first), not
    // the rows shown; nothing is sent when the field is not there or at an end.
    QCoro::Task<std::optional<QString>> moveInServerOrder(qint64 id, int step);

    // {"items": [{"id", "sort_order"}...]}: the ids in their new order, placed from 1.
    static Json orderBody(const QList<qint64> &ids);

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
    QCoro::Task<QList<CustomFieldRow>> serverRows();
    // Sends `order` with its places from 1, then reads the list again; ignored while a move runs.
    QCoro::Task<std::optional<QString>> sendOrder(QList<CustomFieldRow> order);

    QString entityType_;
    QList<CustomFieldRow> fields_;
    bool loading_ = true;
    std::optional<QString> error_;
    QList<qint64> toggling_;   // rows whose activation is on its way
    bool moving_ = false;
    utils::LatestLoad loads_;
};
