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

// A campaign the contacts filter offers.
struct ContactCampaign {
    qint64 id = 0;
    QString name;

    static ContactCampaign fromJson(const Json &object);
};

// The three lists of the one contact table on the server.
enum class ContactsView { all, leads, customers };

// A customer's figures from the finance summary.
struct FinanceSummary {
    double balance = 0;
    double credit = 0;   // the total paid
    double debit = 0;    // the total owed

    static FinanceSummary fromJson(const Json &object);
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
    QString avatarUrl;
    qint64 communicationsCount = 0;   // logged communications
    qint64 socialMessagesCount = 0;
    std::optional<QDateTime> lastContactedAt;
    Json raw = Json::object();

    static Contact fromJson(const Json &object);
    QString fullName() const;
    QString initials() const;
    bool isLead() const;
    QString displayAssignees() const;

private:
    static QList<qint64> parseAssigneeIds(const Json &object);
};

// A contact as its form fills it; texts as typed (the body trims them).
struct ContactDetailsInput {
    QString contactType = QStringLiteral("lead");
    QString firstName;
    QString lastName;
    QString email;
    QString phone;
    QString mobile;
    QString company;
    QString jobTitle;
    std::optional<qint64> statusId;
    std::optional<qint64> leadSourceId;
    QString notes;
    bool emailConsent = false;
    bool smsConsent = false;
    bool phoneConsent = false;
    Json customFields = Json::object();   // field name to value, as the custom fields section holds them
    QList<qint64> assigneeIds;            // the first is the main assignee
};

// What the server found like a contact about to be saved: matches that stop
// the save, and likely ones the user may save over.
struct DuplicateCheck {
    QList<Contact> blocking;
    QList<Contact> warning;

    static DuplicateCheck fromReply(const Json &reply);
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
