#pragma once
// Shared models and the lenient readers. Every model field is read through these. They never fail:
// a missing key (passed as null), a JSON null, a value of another kind or a
// text that does not parse each give a defined value.

#include "utils/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace models {

// The text form of a JSON value: texts unchanged, integers in decimal, doubles
// in the shortest form that reads back (".0" kept for whole values),
// "true"/"false", lists and objects in a bracketed, unquoted form.
QString textForm(const Json &value);

QString asString(const Json &value, const QString &fallback = QString());
std::optional<QString> asStringOrNull(const Json &value);
qint64 asInt(const Json &value, qint64 fallback = 0);
std::optional<qint64> asIntOrNull(const Json &value);
double asDouble(const Json &value, double fallback = 0.0);
bool asBool(const Json &value);
std::optional<QDateTime> asDate(const Json &value);
// The same moment in local time.
inline std::optional<QDateTime> localTime(const std::optional<QDateTime> &value)
{
    return value ? std::optional<QDateTime>(value->toLocalTime()) : std::nullopt;
}

// Reads an integer literal ("+12", " -0x1F ") the way asInt reads texts.
std::optional<qint64> parseIntLiteral(const QString &text);
// Reads a decimal floating-point literal (" 2.5", "1e3", "-Infinity") the way asDouble reads texts.
std::optional<double> parseDoubleLiteral(const QString &text);

// The member of an object, or null when the object lacks it or is no object.
const Json &member(const Json &object, const char *key);
// The member read as text (empty when missing).
inline QString textAt(const Json &object, const char *key) { return asString(member(object, key)); }

// ---- Structure checks shared by every model file ----------------------------

// A reply whose structure is not what a model needs (an object or list where
// one must be). A programming-level error, never shown as a server message.
class FormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// `key`, else `otherKey`: the second is consulted only when the first is missing or null.
const Json &memberElse(const Json &object, const char *key, const char *otherKey);
// An object member that must be present; a format error otherwise.
const Json &requiredObject(const Json &object, const char *key);
// An object member that may be missing or null (then empty); a format error when of another kind.
const Json &optionalObject(const Json &object, const char *key);
// A list member that may be missing or null (then empty); a format error when of another kind.
const Json &optionalList(const Json &object, const char *key);

// Two name parts, the non-empty ones joined with one blank.
QString personName(const QString &first, const QString &last);
// Two name keys read as texts, then joined as above.
QString personName(const Json &object, const char *firstKey, const char *lastKey);
// True when the value is null (or the key missing), else asBool.
bool asBoolOrTrue(const Json &value);
// The text form of every element of a list.
QStringList textForms(const Json &list);

// The value, or a JSON null when there is none (for writers).
template <typename T>
Json orNull(const std::optional<T> &value)
{
    return value ? Json(*value) : Json();
}

enum class NonObjects { Skip, Fail };

// The object elements of a list, each through a parser. Other elements are
// skipped or are a format error, as the model requires.
template <typename Parser>
auto parseObjects(const Json &list, Parser parse, NonObjects nonObjects)
{
    QList<std::decay_t<std::invoke_result_t<Parser, const Json &>>> result;
    for (const Json &element : list) {
        if (element.is_object())
            result.append(std::invoke(parse, element));
        else if (nonObjects == NonObjects::Fail)
            throw FormatError("list element is not an object");
    }
    return result;
}

} // namespace models

// ---- Models -------------------------------------------------------------------

struct User {
    qint64 id = 0;
    QString email;
    QString firstName;
    QString lastName;
    std::optional<QString> role;
    std::optional<QString> companyRoleName;
    std::optional<QString> companyRoleKey;

    static User fromJson(const Json &object);
    QString fullName() const;
    QString initials() const;
    QString displayRole() const;
};

struct Company {
    QString companyName;
    QString companySlug;
    std::optional<QString> logoUrl;

    static Company fromJson(const Json &object);
};

struct ContactStatus {
    qint64 id = 0;
    QString statusName;
    QString statusType;

    static ContactStatus fromJson(const Json &object);
};

struct LeadSource {
    qint64 id = 0;
    QString sourceName;

    static LeadSource fromJson(const Json &object);
};

// The signed-in user, the company and the permissions (GET /app/bootstrap).
struct Bootstrap {
    User user;
    Company company;
    QStringList permissions;              // distinct, in the order received
    QList<ContactStatus> contactStatuses;
    QList<User> users;
    Json counters = Json::object();

    static Bootstrap fromJson(const Json &object);
    bool can(const QString &permission) const;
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

// An internal task.
struct TaskItem {
    qint64 id = 0;
    QString title;
    std::optional<QString> description;
    QString priority;
    QString status;
    std::optional<QDateTime> dueDate;
    std::optional<qint64> assignedTo;
    QString assignedName;
    QString creatorName;
    std::optional<QString> relatedEntityType;
    std::optional<QDateTime> reminderAt;
    std::optional<qint64> notifyBell;
    std::optional<qint64> notifySms;
    std::optional<qint64> notifyEmail;
    std::optional<QDateTime> createdAt;

    static TaskItem fromJson(const Json &object);
    bool isOpen() const;
    bool isOverdue(const QDateTime &now = QDateTime::currentDateTime()) const;
};

// A customer task: a follow-up communication scheduled for a contact.
struct ScheduledAction {
    qint64 id = 0;
    QString channel;
    QString messageTitle;
    QString body;
    QString status;
    std::optional<QDateTime> scheduledAt;
    bool isRead = false;
    bool notifyAllWorkers = false;
    QList<qint64> notifyWorkerIds;
    QString contactName;
    QString userName;
    std::optional<QDateTime> createdAt;

    static ScheduledAction fromJson(const Json &object);
    bool isDone() const;
    // Overdue once the local day of its time has ended.
    bool isOverdue(const QDateTime &now = QDateTime::currentDateTime()) const;

private:
    static QList<qint64> parseIds(const Json &value);
};

struct Product {
    qint64 id = 0;
    QString productName;
    std::optional<QString> sku;
    std::optional<QString> categoryName;
    std::optional<QString> shortDescription;
    std::optional<QString> fullDescription;
    double price = 0.0;
    std::optional<double> salePrice;
    QString currency;
    qint64 stockQuantity = 0;
    QString stockStatus;
    bool isFeatured = false;
    bool isActive = false;
    std::optional<QString> primaryImage;
    std::optional<QString> createdByName;
    std::optional<qint64> assignedTo;
    std::optional<QString> assignedToName;
    Json raw = Json::object();

    static Product fromJson(const Json &object);
};

struct ProductCategory {
    qint64 id = 0;
    QString categoryName;
    qint64 productsCount = 0;

    static ProductCategory fromJson(const Json &object);
};

// A call of the call log.
struct CallItem {
    qint64 id = 0;
    QString direction;
    std::optional<QString> phoneFrom;
    std::optional<QString> phoneTo;
    qint64 callDurationSeconds = 0;
    qint64 waitSeconds = 0;
    QString callStatus;
    std::optional<QString> summary;
    std::optional<QString> aiAnalysisStatus;
    std::optional<QString> transcriptStatus;
    std::optional<QString> pbxLabel;
    bool hasRecording = false;
    QString contactName;
    QString userName;
    std::optional<QDateTime> createdAt;

    static CallItem fromJson(const Json &object);
    QString durationLabel() const;
    QString otherParty() const;
    bool isMissed() const;
};

struct CallStats {
    qint64 total = 0;
    qint64 missed = 0;
    qint64 completed = 0;
    qint64 avgSeconds = 0;

    static CallStats fromJson(const Json &object);
};

struct AppNotification {
    qint64 id = 0;
    QString title;
    std::optional<QString> message;
    bool isRead = false;

    static AppNotification fromJson(const Json &object);
};

// A page of a server list, built from the whole reply ({data, pagination}).
template <typename T>
struct Paged {
    using ItemParser = std::function<T(const Json &)>;

    QList<T> items;
    qint64 page = 1;
    qint64 pages = 1;
    qint64 total = 0;

    static Paged fromJson(const Json &reply, const ItemParser &parse)
    {
        const Json &pagination = models::optionalObject(reply, "pagination");
        Paged result;
        result.items = models::parseObjects(models::optionalList(reply, "data"), parse,
                                            models::NonObjects::Fail);
        result.page = models::asInt(models::member(pagination, "page"), 1);
        result.pages = models::asInt(models::member(pagination, "pages"), 1);
        result.total = models::asInt(models::member(pagination, "total"), 0);
        return result;
    }
};
