#pragma once
// Leads and customers, their sources and their recent interactions.

#include "utils/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

struct LeadSource {
    qint64 id = 0;
    QString sourceName;

    static LeadSource fromJson(const Json &object);
};

// A lead or a customer.
struct Contact {
    qint64 id = 0;
    QString contactType;
    QString firstName;
    QString lastName;
    std::optional<QString> email;
    std::optional<QString> phone;
    std::optional<QString> mobile;
    std::optional<QString> contactCompanyName;
    std::optional<QString> jobTitle;
    std::optional<QString> city;
    std::optional<QString> country;
    std::optional<QString> notes;
    std::optional<qint64> statusId;
    std::optional<QString> statusName;
    std::optional<QString> statusColor;
    std::optional<qint64> leadSourceId;
    std::optional<QString> sourceName;
    QString assignedName;
    QList<qint64> assigneeIds;
    QString assigneeNames;
    std::optional<qint64> leadScore;
    std::optional<QDateTime> createdAt;
    Json raw = Json::object();

    static Contact fromJson(const Json &object);
    QString fullName() const;
    QString initials() const;
    bool isLead() const;
    QString displayAssignees() const;

private:
    static QList<qint64> parseAssigneeIds(const Json &object);
};

// A recent interaction on a lead card.
struct Interaction {
    std::optional<QString> typeName;
    std::optional<QString> channel;
    QString direction;
    std::optional<QString> subject;
    std::optional<QString> content;
    std::optional<QString> summary;
    std::optional<QDateTime> createdAt;

    static Interaction fromJson(const Json &object);
};
