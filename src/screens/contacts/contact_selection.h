#pragma once
// The ticked contacts of the contacts list. It outlives pages: a contact ticked
// on page 1 stays selected on page 3, with the values its row had when ticked,
// so the bulk actions reach every selected contact wherever it was listed.

#include "models/contact.h"

#include <QHash>
#include <QList>
#include <QSet>

class ContactSelection
{
public:
    bool contains(qint64 id) const { return byId_.contains(id); }
    bool isEmpty() const { return ids_.isEmpty(); }
    qsizetype count() const { return ids_.size(); }
    // In the order they were ticked.
    const QList<qint64> &ids() const { return ids_; }
    QSet<qint64> idSet() const;
    // The stored contacts, in the order they were ticked.
    QList<Contact> contacts() const;

    void select(const Contact &contact);
    void deselect(qint64 id);
    void toggle(const Contact &contact);
    // Every row of the page is selected, unless all of them already were:
    // then they are all deselected. Other pages' ids are left alone.
    void togglePage(const QList<Contact> &page);
    void clear();

private:
    QList<qint64> ids_;
    QHash<qint64, Contact> byId_;
};
