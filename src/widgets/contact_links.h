#pragma once
// What one screen set opens of another for a contact: the customer card, the
// contact form, the communications page and a new task. Screens may not
// include one another, so the start-up sets each opener; until one is set its
// link opens nothing.

#include <QCoroTask>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

class QWidget;
struct Contact;
struct PickedContact;

namespace contact_links {

// Each completes when what it opened over `context` is closed.
using CustomerCard = std::function<QCoro::Task<>(QWidget *context, qint64 contactId)>;
// True once the server saved the contact.
using ContactForm = std::function<QCoro::Task<bool>(QWidget *context, std::optional<Contact> existing)>;
using Communications = std::function<QCoro::Task<>(QWidget *context, qint64 contactId, QString displayName)>;
// True once the server saved the task.
using NewTask = std::function<QCoro::Task<bool>(QWidget *context, PickedContact contact)>;

void setCustomerCard(CustomerCard open);
void setContactForm(ContactForm open);
void setCommunications(Communications open);
void setNewTask(NewTask open);

QCoro::Task<> openCustomerCard(QWidget *context, qint64 contactId);
// False, with no form, while no opener is set.
QCoro::Task<bool> openContactForm(QWidget *context, std::optional<Contact> existing);
QCoro::Task<> openCommunications(QWidget *context, qint64 contactId, QString displayName);
// False, with no form, while no opener is set.
QCoro::Task<bool> openNewTask(QWidget *context, PickedContact contact);

} // namespace contact_links
