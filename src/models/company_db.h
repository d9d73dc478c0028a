#pragma once
// The company database as the client reads it: categories with their access
// state, companies with their phones, links and images, and the rules the
// screens apply to them (category icons, digit grouping, landlines, the
// purchase request, the list query and the bulk-send hand-over).

#include "api/request_types.h"
#include "utils/json.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

// Access wins over a pending request.
enum class CategoryAccess { open, pending, toBuy };

struct CdbCategory {
    qint64 id = 0;
    QString name;
    QString nameHy;              // `name` when the server sends none (an empty text stays empty)
    qint64 companiesCount = 0;
    bool hasAccess = false;
    bool pendingRequest = false;

    static CdbCategory fromJson(const Json &json);
    CategoryAccess access() const;
};

// The reply of the categories list: the categories and the price of one company in AMD.
struct CdbCategories {
    static constexpr qint64 kDefaultUnitPrice = 40;

    QList<CdbCategory> categories;
    qint64 unitPrice = kDefaultUnitPrice;

    static CdbCategories fromReply(const Json &reply);
};

struct CdbSocialLink {
    QString platform;
    QString url;
};

struct CdbCompany {
    qint64 id = 0;
    QString name;                // "—" when missing
    QStringList phones;
    QString email;
    QString categoryName;
    QString city;
    QString address;
    QString country;
    QString description;
    QList<CdbSocialLink> socialLinks;
    QStringList images;

    static CdbCompany fromJson(const Json &json);
};

// What narrows the companies of the open category.
struct CdbCompanyFilter {
    QString search;                  // as typed
    qint64 categoryId = 0;
    std::optional<QString> city;     // none: every city
};

// What the bulk message sheet is handed for a send to companies.
struct CdbBulkHandOver {
    Json filters;                                // an object of texts, in insertion order
    QString basePath;
    QString channel;                             // "sms", "viber" or "email"
    QMap<QString, QStringList> placeholders;     // per channel
    int selectedCount = 0;
};

namespace cdb {

constexpr int kPageSize = 20;

// The Material icon of a category text (its Armenian name, else its name).
QString categoryIcon(const QString &text);
// Thousands separated by spaces: 1234567 gives "1 234 567".
QString groupDigits(qint64 value);
// An Armenian landline (by its area code); anything else, foreign numbers
// included, counts as mobile.
bool isLandline(const QString &phone);

QStringList citiesFromReply(const Json &reply);
// GET "/cdb-companies" for one page.
Query companiesQuery(int page, const CdbCompanyFilter &filter);

// An empty category has nothing to sell: it cannot be bought at all.
bool canBuy(const CdbCategory &category);
qint64 purchaseTotal(const CdbCategory &category, qint64 unitPrice);
// The body of POST "/billing/limit-purchase-requests"; only for a category that canBuy.
Json purchaseRequestBody(const CdbCategory &category);

// The selected ids alone when there are any, else the filter of the list.
Json bulkFilters(const QList<qint64> &selected, const CdbCompanyFilter &filter);
CdbBulkHandOver bulkHandOver(const QList<qint64> &selected, const CdbCompanyFilter &filter,
                             const QString &channel);

} // namespace cdb
