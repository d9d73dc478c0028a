#pragma once
// The company's account with the service: its subscription, the usage of the
// plan's limits, saved cards, plans, AI credits with their history, invoices,
// payments, limit purchase requests and support tickets. Amounts of money are
// held in minor units (utils/money.h); credits are plain numbers, as the
// server counts them. Every reader here is pure and bounded.

#include "utils/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace billing {

// The longest server address a payment page is opened from.
inline constexpr qsizetype kMaxAddress = 8192;

// A credits amount: below 100 with up to two decimals, trailing zeros
// dropped ("7.1", "99.99", "100"); from 100 on rounded to a whole number
// with commas ("12,346"). Not finite: "0".
QString fmtCredits(double value);
QString fmtCredits(const Json &value);
// An integer with commas between thousands ("1,234,567"), read leniently.
QString fmtInt(const Json &value);
// Digits of a whole number with commas between groups of three.
QString groupDigits(const QString &digits);

// Only an absolute https address with a host is handed to the browser, or
// plain http on a loopback host (the demo server).
bool isPaymentAddress(const QString &address);
// "/billing/payments/<id>/confirm", the id one encoded path segment.
QString paymentConfirmPath(const QString &paymentId);

// How full a limit is, which sets the colour of its bar.
enum class UsageTone { unlimited, low, warn, high };
// Below 70 low, 70 to 89 warn, 90 on high.
UsageTone toneOf(int percent);
// used / limit as a whole percentage, halves away from zero, within 0..100;
// 100 when the limit is 0 or less.
int percentOf(double used, double limit);

// One line of the usage section: a message channel or the storage.
struct UsageLine {
    QString key;
    QString label;          // a fixed text for channels, empty for storage
    bool unlimited = false;
    int percent = 0;        // 100 when unlimited (the bar is full)
    QString text;           // "700 / 1000  ·  70%", "2 KB / ∞"
    UsageTone tone = UsageTone::low;
};

struct UsageInfo {
    QString planLabel;       // tier_label, else plan_key
    QString period;          // period_start as sent
    QList<UsageLine> channels;          // sms, viber, whatsapp, email
    std::optional<UsageLine> storage;   // only when the server sent storage

    // None when the object or its limits are not objects: no data to show.
    static std::optional<UsageInfo> fromJson(const Json &usage);
};

// The storage text of a byte count: "1.00 GB", "1.5 MB", "2 KB", "512 B".
QString storageText(double bytes);
UsageLine storageLine(const Json &storage);

// The subscription block, from "subscription" with "company" behind it.
struct Subscription {
    QString status;            // "trialing" when neither object has one
    QString planName;          // "—" when missing
    QString planKey;
    qint64 priceMinor = 0;
    QString currency;          // "AMD" when missing
    QString cycle;             // "month" when missing
    std::optional<QDateTime> trialEnds;
    std::optional<QDateTime> nextBilling;
    bool cancelScheduled = false;

    static Subscription fromJson(const Json &subscription, const Json &company);
};
// The status of the current plan as the two objects give it.
QString subscriptionStatus(const Json &subscription, const Json &company);

struct SavedCard {
    qint64 id = 0;
    QString brand;        // "card" when missing
    QString last4;        // "????" when missing
    QString holder;       // "—" when missing
    qint64 expMonth = 0;
    QString expYear;
    QString status;
    bool isDefault = false;

    static SavedCard fromJson(const Json &object);
    QString label() const;   // "visa •••• 4242"
    QString term() const;    // "03/27"; "—" without a month
};

struct Plan {
    QString name;
    QString planKey;
    qint64 priceMinor = 0;
    QString currency;
    QString cycle;
    QString description;

    static Plan fromJson(const Json &object);
};
// The plans of GET "/billing/plans": under "data", else "plans"; objects only.
QList<Plan> readPlans(const Json &reply);

// The reply of GET "/billing/me", typed.
struct BillingAccount {
    Subscription subscription;
    std::optional<UsageInfo> usage;
    QList<SavedCard> cards;

    static BillingAccount fromJson(const Json &reply);
    // A purchase may use the saved card: an active default card exists.
    bool hasActiveDefaultCard() const;
};

// The monthly allowance of the wallet as its row shows it.
struct MonthlyAllowance {
    bool unlimited = false;
    int percent = 0;
    bool exhaustedWithBalance = false;   // used up while purchased credits remain
    QString valueText;                   // "billing.cr_unlimited" or "{left} of {total}"
};

struct Wallet {
    bool unlimited = false;
    double totalAvailable = 0;
    bool lowBalance = false;
    double balance = 0;
    double monthlyAllowance = 0;
    double monthlyUsed = 0;
    double monthlyRemaining = 0;

    static Wallet fromJson(const Json &object);
    QString totalText() const;           // "∞" when unlimited
    MonthlyAllowance monthly() const;
};

struct CreditPackage {
    qint64 id = 0;
    std::optional<QString> name;
    std::optional<QString> nameHy;
    double credits = 0;
    double bonus = 0;
    qint64 priceMinor = 0;
    QString currency;

    static CreditPackage fromJson(const Json &object);
    // The Armenian name in the Armenian UI, else the name; the other when one is missing.
    QString shownName(bool armenian) const;
};

// A credit transaction of the wallet.
struct CreditTransaction {
    std::optional<QDateTime> createdAt;
    QString type;
    QString description;
    QString packageName;
    QString source;
    double amount = 0;
    double balanceAfter = 0;

    static CreditTransaction fromJson(const Json &object);
    // The description, else the package name, else "—"; a usage row loses
    // its leading "provider/model:" tag and is led by its feature's label.
    QString shownDescription() const;
    QString typeLabel() const;
};

// One use of an AI tool.
struct AiUsageEntry {
    std::optional<QDateTime> createdAt;
    QString feature;
    QString tokens;            // "1,200 / 340"
    double creditsCharged = 0;

    static AiUsageEntry fromJson(const Json &object);
};

// The label of an AI feature: its translation when known, else the key.
QString featureLabel(const QString &feature);
// "+500", "−0.75" (U+2212): the sign and fmtCredits of the size.
QString signedCredits(double amount);

template <typename Row>
struct HistoryPage {
    QList<Row> rows;
    qint64 total = 0;
};
HistoryPage<CreditTransaction> readTransactions(const Json &reply);
HistoryPage<AiUsageEntry> readAiUsage(const Json &reply);
// A history reply ("rows" and "total") in the shape of every list page: its
// object rows under "data", the total in "pagination".
Json historyListPage(const Json &reply);

struct Invoice {
    QString number;                         // "#" when missing
    std::optional<QDateTime> periodStart;
    std::optional<QDateTime> periodEnd;
    std::optional<qint64> totalMinor;
    QString currency;
    QString status;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> paidAt;

    static Invoice fromJson(const Json &object);
};

struct Payment {
    std::optional<QDateTime> requestedAt;
    QString kind;
    std::optional<qint64> amountMinor;
    QString currency;
    QString status;
    std::optional<QString> orderId;
    std::optional<QString> paymentId;
    std::optional<QString> message;

    static Payment fromJson(const Json &object);
};

struct LimitRequest {
    std::optional<QDateTime> createdAt;
    QString limitKey;
    qint64 quantity = 0;
    std::optional<qint64> unitPriceMinor;
    std::optional<qint64> totalPriceMinor;
    QString currency;
    QString status;
    std::optional<QString> adminNote;

    static LimitRequest fromJson(const Json &object);
};
// What a limit key names: a plan limit's translation, a message quota's
// fixed name, else the key itself.
QString limitLabel(const QString &key);

// The objects of the list under `key` at the top of a reply.
QList<Json> objectsAt(const Json &reply, const char *key);

struct Ticket {
    qint64 id = 0;
    std::optional<QString> subject;
    QString category;
    QString status;                          // "open" when missing
    QString priority;
    std::optional<QDateTime> lastActivity;   // last_message_at, else created_at

    static Ticket fromJson(const Json &object);
};

struct TicketMessage {
    QString authorKind;
    QString authorName;        // the author kind when the name is missing
    std::optional<QDateTime> createdAt;
    QString body;

    static TicketMessage fromJson(const Json &object);
    bool fromStaff() const { return authorKind == QStringLiteral("superadmin"); }
};

struct TicketThread {
    Ticket ticket;
    QList<TicketMessage> messages;

    static TicketThread fromJson(const Json &reply);
};

} // namespace billing
