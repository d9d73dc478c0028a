#pragma once
// One contact as its card shows it: the record and its recent interactions.
// The newest load wins (a reply to a superseded one is dropped); while a
// reload runs, and after one that failed, the last good record stays.

#include "models/contact.h"
#include "models/custom_field.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class LeadArea final : public QObject
{
    Q_OBJECT
public:
    explicit LeadArea(qint64 contactId, QObject *parent = nullptr);

    qint64 contactId() const { return contactId_; }
    // A refusal is error(); a reply of the wrong shape reaches the caller.
    QCoro::Task<> load();

    const std::optional<Contact> &contact() const { return contact_; }
    const QList<Interaction> &interactions() const { return interactions_; }
    // The company's customer field definitions, which name the stored values.
    const QList<CustomFieldDef> &fieldDefs() const { return fieldDefs_; }
    // True until the first load has ended.
    bool isLoading() const { return loading_; }
    const std::optional<QString> &error() const { return error_; }

    // The delete, with the reason the company may ask for.
    QCoro::Task<std::optional<QString>> remove(std::optional<QString> reason) const;

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> fetch(utils::LatestLoad::Ticket ticket);

    qint64 contactId_;
    std::optional<Contact> contact_;
    QList<Interaction> interactions_;
    QList<CustomFieldDef> fieldDefs_;
    bool loading_ = true;
    std::optional<QString> error_;
    utils::LatestLoad loads_;
};
