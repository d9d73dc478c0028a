/*
 * Holds one shared set of functions that open the screens about a contact, so that callers need
 * not know those screens. The set functions install an opener or replace it, and the open
 * functions run the one in place at that moment. Where none is installed nothing opens, and those
 * with a result return false.
 */
#include "widgets/contact_links.h"

#include "models/contact.h"
#include "models/lookup.h"

#include <utility>

namespace {

struct Openers {
    contact_links::CustomerCard customerCard;
    contact_links::ContactForm contactForm;
    contact_links::Communications communications;
    contact_links::NewTask newTask;
};

// Created on first use, so an opener can be installed at any point of the start-up.
Openers &openers()
{
    static Openers set;
    return set;
}

} // namespace

namespace contact_links {

void setCustomerCard(CustomerCard open) { openers().customerCard = std::move(open); }
void setContactForm(ContactForm open) { openers().contactForm = std::move(open); }
void setCommunications(Communications open) { openers().communications = std::move(open); }
void setNewTask(NewTask open) { openers().newTask = std::move(open); }

QCoro::Task<> openCustomerCard(QWidget *context, qint64 contactId)
{
    // A copy: the awaited screen may set the openers again.
    const CustomerCard open = openers().customerCard;
    if (open)
        co_await open(context, contactId);
}

QCoro::Task<bool> openContactForm(QWidget *context, std::optional<Contact> existing)
{
    const ContactForm open = openers().contactForm;
    // A caller cannot tell this false from one the form itself returned.
    if (!open)
        co_return false;
    co_return co_await open(context, std::move(existing));
}

QCoro::Task<> openCommunications(QWidget *context, qint64 contactId, QString displayName)
{
    const Communications open = openers().communications;
    if (open)
        co_await open(context, contactId, std::move(displayName));
}

QCoro::Task<bool> openNewTask(QWidget *context, PickedContact contact)
{
    const NewTask open = openers().newTask;
    if (!open)
        co_return false;
    co_return co_await open(context, std::move(contact));
}

} // namespace contact_links
