/*
 * Keeps the ticked contacts in two containers that must change together: ids_ holds the ids in the
 * order they were ticked, byId_ the contact behind each id.
 */
#include "screens/contacts/contact_selection.h"

#include <algorithm>

QSet<qint64> ContactSelection::idSet() const { return QSet<qint64>(ids_.cbegin(), ids_.cend()); }

QList<Contact> ContactSelection::contacts() const
{
    QList<Contact> result;
    result.reserve(ids_.size());
    for (const qint64 id : ids_)
        result.append(byId_.value(id));
    return result;
}

void ContactSelection::select(const Contact &contact)
{
    if (contains(contact.id))
        return;
    ids_.append(contact.id);
    byId_.insert(contact.id, contact);
}

void ContactSelection::deselect(qint64 id)
{
    ids_.removeOne(id);
    byId_.remove(id);
}

void ContactSelection::toggle(const Contact &contact)
{
    if (contains(contact.id))
        deselect(contact.id);
    else
        select(contact);
}

void ContactSelection::togglePage(const QList<Contact> &page)
{
    // Decided before the loop, since each step changes what contains() reports: with one of three
    // ticked, the other two get ticked; with all three ticked, all are removed.
    const bool allSelected =
        std::all_of(page.cbegin(), page.cend(), [this](const Contact &c) { return contains(c.id); });
    for (const Contact &contact : page) {
        if (allSelected)
            deselect(contact.id);
        else
            select(contact);
    }
}

void ContactSelection::clear()
{
    ids_.clear();
    byId_.clear();
}
