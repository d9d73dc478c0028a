#pragma once
// The panel that edits the filters of the contacts list in place.

#include "areas/contacts/contact_filters.h"
#include "models/bootstrap.h"
#include "models/contact.h"
#include "models/custom_field.h"

#include <QDate>
#include <QFrame>
#include <QList>
#include <QString>
#include <optional>

// What the panel offers to choose from.
struct FilterChoices {
    QList<ContactStatus> statuses;      // already narrowed to the type in use
    QList<User> users;
    QList<LeadSource> leadSources;
    QList<ContactCampaign> campaigns;
    QList<CustomFieldDef> searchableDefs;
};

// The card under the search box that edits the filters in place. It reports
// edits of text fields (the list reloads after a pause) apart from choices
// (the list reloads at once).
class ContactsFilterPanel final : public QFrame
{
    Q_OBJECT
public:
    ContactsFilterPanel(ContactFilters &filters, FilterChoices choices, QWidget *parent = nullptr);

    // The earliest and latest day the creation-date pickers offer.
    static QDate firstDay();
    static QDate lastDay(const QDate &today = QDate::currentDate());

Q_SIGNALS:
    void edited();
    void chosen();

private:
    void build();
    void rebuildLater();
    QWidget *textField(QString &value, const char *name, const QString &label);
    QWidget *choiceField(const char *name, const QString &label, const QList<std::pair<QString, QVariant>> &items,
                         const QVariant &current, std::function<void(const QVariant &)> write);
    QWidget *dateField(std::optional<QDate> &day, const char *name, const QString &label);
    QWidget *campaignRow();
    QWidget *cfSection();

    ContactFilters &filters_;
    FilterChoices choices_;
    QWidget *content_ = nullptr;
};
