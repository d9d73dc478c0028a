#pragma once
// The actions on one row of a customer record list: view, edit, status
// change, conversion of a request, refund of a payment and delete. Each action
// reports its failure in a snack bar and ends with a reload of the list when
// it changed something.

#include "screens/customers/record_kind.h"
#include "utils/json.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

namespace record_actions {

struct MenuEntry {
    QString value;      // "view", "edit", "status", "convert", "refund", "delete"
    QString labelKey;
};

// A completed payment that is no refund itself and was not refunded yet.
bool isRefundable(const Json &row);
// The entries of a row's menu, in order, for the given rights.
QList<MenuEntry> menuEntries(RecordKind kind, const Json &row, bool canEdit, bool canDelete);
// A value as a status change sends it back: an ISO date-time text becomes the
// local wall-clock "yyyy-MM-dd HH:mm:ss" (a text with a zone is converted to
// local time first); every other value is unchanged.
Json sqlSafe(const Json &value);
// The company's own statuses of an entity type; any failure gives an empty list.
QCoro::Task<QList<Json>> loadEntityStatuses(QString entityType);
// Asks for one of the company's statuses: its id in decimal, or none when dismissed.
QCoro::Task<std::optional<QString>> pickConfiguredStatus(QWidget *context, QList<Json> statuses);

} // namespace record_actions

class RecordRowActions final : public QObject
{
    Q_OBJECT
public:
    // `context` hosts the dialogs and snack bars; `reload` refreshes the list.
    RecordRowActions(RecordKind kind, QWidget *context, std::function<void()> reload);

    // Starts the action of a menu entry; a row whose action still runs takes no other.
    void run(const QString &value, const Json &row);
    bool isBusy(const Json &row) const;

    // Opens the kind's form for a new record; reloads after a save.
    QCoro::Task<> create();
    QCoro::Task<> openDetail(Json row);
    QCoro::Task<> edit(Json row);
    QCoro::Task<> changeStatus(Json row);
    QCoro::Task<> convert(Json row);
    QCoro::Task<> refund(Json row);
    QCoro::Task<> remove(Json row);

private:
    QCoro::Task<> guarded(QString value, Json row);
    QCoro::Task<> dispatch(QString value, Json row);
    void showError(const QString &text);

    RecordKind kind_;
    QPointer<QWidget> context_;
    std::function<void()> reload_;
    QList<qint64> busy_;
};
