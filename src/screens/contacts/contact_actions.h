#pragma once
// What a user can do with one contact of the list and with the selected ones:
// open its card or its communications, look at a summary, add a customer
// task, create and edit, convert a lead or revert a customer,
// delete one, delete the selection. Each flow asks first where it changes
// data, shows a server refusal in a snack bar and has the list reload.

#include "models/contact.h"
#include "screens/contacts/contact_selection.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <functional>
#include <optional>

class ContactActions final : public QObject
{
    Q_OBJECT
public:
    struct Hooks {
        std::function<void()> reloadCurrentPage;
        std::function<void()> reloadFirstPage;
        std::function<void()> selectionChanged;   // after the actions changed a ContactSelection
        // Opens a lead's card (the contacts page's; the card itself opens none).
        std::function<QCoro::Task<>(QWidget *context, qint64 contactId)> openLeadCard;
    };

    ContactActions(QWidget *screen, ContactSelection &selection, Hooks hooks);

    // Started from buttons; a flow already running for the same contact is not started twice.
    void start(QCoro::Task<> (ContactActions::*flow)(Contact), const Contact &contact);
    void startBulkDelete();

    QCoro::Task<> openLeadCard(Contact contact);
    QCoro::Task<> openCustomerCard(Contact contact);
    QCoro::Task<> openCommunications(Contact contact);
    QCoro::Task<> addTask(Contact contact);
    QCoro::Task<> viewContact(Contact contact);
    QCoro::Task<> createContact();
    QCoro::Task<> editContact(Contact contact);
    QCoro::Task<> convertContact(Contact contact);
    QCoro::Task<> revertContact(Contact contact);
    QCoro::Task<> deleteContact(Contact contact);
    QCoro::Task<> bulkDelete();

private:
    struct Change;
    QCoro::Task<> changeType(Contact contact, bool toCustomer);
    QCoro::Task<> guarded(QCoro::Task<> (ContactActions::*flow)(Contact), Contact contact);
    // Drops deleted contacts from the selection.
    void deselect(const QList<qint64> &ids);

    QPointer<QWidget> screen_;
    ContactSelection &selection_;
    Hooks hooks_;
    QSet<qint64> running_;
    bool bulkRunning_ = false;
};
