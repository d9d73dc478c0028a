#pragma once
// The actions on one row of a customer record list: view, edit, status
// change, conversion of a request, refund of a payment and delete. Each action
// reports its failure in a snack bar and ends with a reload of the list when
// it changed something.

#include "areas/customers/record_kind.h"
#include "models/records.h"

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

// The entries of a row's menu, in order, for the given rights.
QList<MenuEntry> menuEntries(RecordKind kind, const RecordRow &row, bool canEdit, bool canDelete);
// Asks for one of the company's statuses: its id in decimal, or none when dismissed.
QCoro::Task<std::optional<QString>> pickConfiguredStatus(QWidget *context, QList<RecordStatus> statuses);

} // namespace record_actions

class RecordsArea;

class RecordRowActions final : public QObject
{
    Q_OBJECT
public:
    // `context` hosts the dialogs and snack bars; `reload` refreshes the list.
    RecordRowActions(RecordKind kind, QWidget *context, std::function<void()> reload);

    // Starts the action of a menu entry; a row whose action still runs takes no other.
    void run(const QString &value, const RecordRow &row);
    bool isBusy(const RecordRow &row) const;

    // Opens the kind's form for a new record; reloads after a save.
    QCoro::Task<> create();
    QCoro::Task<> openDetail(RecordRow row);
    // Reads the stored record first: the form edits it whole.
    QCoro::Task<> edit(RecordRow row);
    QCoro::Task<> changeStatus(RecordRow row);
    QCoro::Task<> convert(RecordRow row);
    QCoro::Task<> refund(RecordRow row);
    QCoro::Task<> remove(RecordRow row);

private:
    QCoro::Task<> guarded(QString value, RecordRow row);
    QCoro::Task<> dispatch(QString value, RecordRow row);
    void showError(const QString &text);

    RecordKind kind_;
    RecordsArea *area_;
    QPointer<QWidget> context_;
    std::function<void()> reload_;
    QList<qint64> busy_;
};
