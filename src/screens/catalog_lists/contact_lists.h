#pragma once
// The contact statuses page and the lead sources page, with their forms.

#include "models/contact_lists.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>
#include <optional>

class ContactStatusesArea;
class LeadSourcesArea;
class ReferenceList;
class ResponsiveTable;

class ContactStatusesScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit ContactStatusesScreen(QWidget *parent = nullptr);

    const ReferenceList *area() const;
    ResponsiveTable *table() const { return table_; }

    // "status.typeLead", "status.typeCustomer", else "status.typeBoth", translated.
    static QString typeLabel(const QString &type);
    // The narrow card's line: type, "#" + sort order, the default mark.
    static QString cardSubtitle(const ContactStatusEntry &row);

private:
    QCoro::Task<> form(std::optional<ContactStatusEntry> row);

    ContactStatusesArea *area_ = nullptr;
    ResponsiveTable *table_ = nullptr;
};

class LeadSourcesScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit LeadSourcesScreen(QWidget *parent = nullptr);

    const ReferenceList *area() const;
    ResponsiveTable *table() const { return table_; }

private:
    QCoro::Task<> form(std::optional<LeadSourceEntry> row);

    LeadSourcesArea *area_ = nullptr;
    ResponsiveTable *table_ = nullptr;
};
