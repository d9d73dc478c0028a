#pragma once
// One customer, as their card shows them: the contact, the money figures
// over their transactions (only for a user who may view transactions; a
// failed read leaves them out) and the definitions of the customer custom
// fields. Of overlapping loads only the latest applies; a failed reload
// keeps what was shown, with the failure beside it.

#include "models/contact.h"
#include "models/custom_field.h"
#include "models/records.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class CustomerArea final : public QObject
{
    Q_OBJECT
public:
    explicit CustomerArea(qint64 contactId, QObject *parent = nullptr);

    qint64 contactId() const { return contactId_; }
    const std::optional<Contact> &contact() const { return contact_; }
    const std::optional<CustomerSummary> &summary() const { return summary_; }
    const QList<CustomFieldDef> &fieldDefs() const { return fieldDefs_; }
    bool isLoading() const { return loading_; }
    const std::optional<QString> &error() const { return error_; }

    // Reads all three again; completes once the latest load asked for ended.
    QCoro::Task<> load();

Q_SIGNALS:
    void changed();
    // A load put a customer in place (the views over it are made anew).
    void loaded();

private:
    QCoro::Task<> fetch(utils::LatestLoad::Ticket ticket);

    qint64 contactId_;
    std::optional<Contact> contact_;
    std::optional<CustomerSummary> summary_;
    QList<CustomFieldDef> fieldDefs_;
    bool loading_ = true;
    std::optional<QString> error_;
    utils::LatestLoad loads_;
};
