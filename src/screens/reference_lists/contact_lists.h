#pragma once
// The contact statuses page and the lead sources page, with their forms.

#include "models/contact_lists.h"

#include "screens/reference_lists/reference_page.h"

#include <QCoroTask>
#include <QString>
#include <optional>

class ContactStatusesArea;
class LeadSourcesArea;

class ContactStatusesScreen final : public ReferencePage
{
    Q_OBJECT
public:
    explicit ContactStatusesScreen(QWidget *parent = nullptr);


    // "status.typeLead", "status.typeCustomer", else "status.typeBoth", translated.
    static QString typeLabel(const QString &type);
    // The narrow card's line: type, "#" + sort order, the default mark.
    static QString cardSubtitle(const ContactStatusEntry &row);

private:
    QCoro::Task<> form(std::optional<ContactStatusEntry> row);

    ContactStatusesArea *area_ = nullptr;
};

class LeadSourcesScreen final : public ReferencePage
{
    Q_OBJECT
public:
    explicit LeadSourcesScreen(QWidget *parent = nullptr);


private:
    QCoro::Task<> form(std::optional<LeadSourceEntry> row);

    LeadSourcesArea *area_ = nullptr;
};
