#pragma once
// The deleted contacts and leads: who created, edited and deleted them and
// when, and their restore.

#include "utils/json.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

class EntityListView;

namespace contacts_archive {

// First and last name, else the e-mail, else the mobile, else "—".
QString nameOf(const Json &contact);
// The restore right: any of "contacts.edit", "leads.edit", "customers.edit".
bool canRestore();

} // namespace contacts_archive

class ContactsArchiveScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit ContactsArchiveScreen(QWidget *parent = nullptr);

    EntityListView *list() const { return list_; }
    // Asks, restores the contact and reloads the list.
    QCoro::Task<> restore(Json contact);

private:
    QWidget *tile(const Json &contact);
    void startRestore(const Json &contact);

    EntityListView *list_ = nullptr;
    QList<qint64> restoring_;
};
