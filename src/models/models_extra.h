#pragma once
// E-mail inbox, marketing posts, company locations and the users and teams of
// the company administration.

#include "utils/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace models {
// An HTML body as readable text, in time linear in its length.
QString htmlToText(const QString &html);
} // namespace models

// A thread row of the e-mail inbox.
struct EmailThread {
    QString threadId;
    qint64 emailAccountId = 0;
    std::optional<QString> accountLabel;
    std::optional<QString> accountEmail;
    QString subject;
    std::optional<QString> lastFromAddress;
    std::optional<QString> lastFromName;
    std::optional<QDateTime> lastMessageAt;
    qint64 unreadCount = 0;
    std::optional<QString> preview;

    static EmailThread fromJson(const Json &object);
    QString senderLabel() const;
};

// One e-mail of a thread.
struct EmailMessage {
    qint64 id = 0;
    std::optional<QString> messageId;
    QString direction;
    QString fromAddress;
    std::optional<QString> fromName;
    QStringList toAddresses;
    QString subject;
    std::optional<QString> bodyText;
    std::optional<QString> bodyHtml;
    std::optional<QString> aiSummary;
    QList<Json> attachments;
    std::optional<QDateTime> date;

    static EmailMessage fromJson(const Json &object);
    QString senderLabel() const;
    // The body as plain text: the text part, else the HTML part reduced to text.
    QString displayBody() const;
};

// A mailbox as the inbox sees it.
struct EmailAccount {
    qint64 id = 0;
    std::optional<QString> label;
    QString email;
    std::optional<QString> smtpHost;
    bool isActive = true;

    static EmailAccount fromJson(const Json &object);
    // Active and with an outgoing server.
    bool canSend() const;
};

struct MarketingPost {
    qint64 id = 0;
    QString title;
    std::optional<QString> content;
    QString postType;
    QString status;
    std::optional<QDateTime> scheduledAt;
    std::optional<QDateTime> publishedAt;
    qint64 totalReach = 0;
    qint64 totalEngagement = 0;
    qint64 totalClicks = 0;
    qint64 publicationsCount = 0;
    QStringList hashtags;
    QString creatorName;
    std::optional<QDateTime> createdAt;

    static MarketingPost fromJson(const Json &object);
};

// A phone number of a location; the location form also builds one from its inputs.
struct LocationPhone {
    std::optional<qint64> id;
    QString phoneNumber;
    QString phoneType = QStringLiteral("main");
    std::optional<QString> extension;
    bool isPrimary = false;

    static LocationPhone fromJson(const Json &object);
    // The phone as the server takes it; the id is never written.
    Json toJson() const;
};

// A company location (a branch) with its phones.
struct LocationItem {
    qint64 id = 0;
    QString locationName;
    QString locationType;
    std::optional<QString> addressLine1;
    std::optional<QString> addressLine2;
    std::optional<QString> city;
    std::optional<QString> stateProvince;
    std::optional<QString> postalCode;
    std::optional<QString> country;
    std::optional<QString> latitude;    // kept as the server's text
    std::optional<QString> longitude;
    std::optional<QString> description;
    bool isPrimary = false;
    bool isActive = true;
    QList<LocationPhone> phones;

    static LocationItem fromJson(const Json &object);
    // Address lines, city and country, joined with ", ".
    QString address() const;
    bool hasCoords() const;
};

// A company user as the users administration lists it.
struct TeamUser {
    qint64 id = 0;
    QString email;
    QString firstName;
    QString lastName;
    std::optional<QString> phone;
    std::optional<QString> avatarUrl;
    std::optional<QString> role;
    std::optional<QString> companyRoleName;
    std::optional<qint64> companyRoleId;
    std::optional<QString> pbxExtension;
    bool isActive = false;
    std::optional<QDateTime> lastLogin;

    static TeamUser fromJson(const Json &object);
    QString fullName() const;
    // The owner of the company account.
    bool isOwner() const;
};

// A user team with its manager and members.
struct UserTeam {
    qint64 id = 0;
    QString name;
    std::optional<QString> description;
    std::optional<qint64> managerUserId;
    std::optional<qint64> parentTeamId;
    std::optional<QString> parentTeamName;
    bool isActive = true;
    std::optional<TeamUser> manager;
    QList<TeamUser> members;
    QList<qint64> memberIds;

    static UserTeam fromJson(const Json &object);
    bool isMember(qint64 userId) const;
};
