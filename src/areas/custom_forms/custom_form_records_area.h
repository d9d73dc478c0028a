#pragma once
// The records of one custom form as its records view shows them: a page of
// records by search, typed filters and paging, the records of the forms its
// relations point to, the map's markers of the same query, and a record's
// save, delete, fetch, uploads and downloads. Each load applies only the
// reply to its latest request.

#include "api/request_types.h"
#include "areas/custom_forms/custom_form_records.h"
#include "models/custom_form.h"
#include "services/list_loader.h"
#include "utils/json.h"
#include "utils/latest_load.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <optional>

class CustomFormRecordsArea final : public QObject
{
    Q_OBJECT
public:
    static constexpr int kDefaultLimit = 25;

    explicit CustomFormRecordsArea(qint64 formId, QObject *parent = nullptr);

    qint64 formId() const { return formId_; }
    const std::optional<CustomFormRecordsPage> &recordsPage() const { return page_; }
    // The records a page at a time; recordsPage() holds them read, with the form they belong to.
    const ListLoader &list() const { return records_; }
    bool isLoading() const { return records_.isLoading(); }
    // The last failed load was refused with 403.
    bool isForbidden() const { return records_.errorStatus() == 403; }
    std::optional<QString> error() const { return records_.error(); }

    // The page asked for last (shown, or on its way).
    int page() const { return records_.pageAsked(); }
    int limit() const { return limit_; }
    // total / limit, rounded up.
    int pages() const { return records_.total() <= 0 ? 0 : records_.pages(); }
    const QString &search() const { return search_; }
    // Filter values by field key, as the filter controls set them.
    const Json &filters() const { return filters_; }
    int activeFilterCount() const;
    // "page", "limit", then "search" and "filters" when set.
    Query query() const;

    // The records of a related form, for its relation filter; empty until they came.
    QList<custom_form_records::RelationOption> relationOptions(std::optional<qint64> formId) const;
    const QList<CustomFormMapPoint> &mapPoints() const { return mapPoints_; }

    // The current page, read again.
    QCoro::Task<> load();
    // Loads nobody awaits: back to page 1, or the same page.
    void reload();
    void refresh();
    // Each of these reloads from page 1, but setFilter, whose pause the view keeps.
    void setSearch(const QString &text);
    void setFilter(const QString &key, Json value);
    void clearFilters();
    void setLimit(int limit);
    void goToPage(int page);

    enum class DeleteOutcome { deleted, referenced, refused };
    struct RecordDelete {
        DeleteOutcome outcome = DeleteOutcome::deleted;
        QString text;   // the refusal, or the forms that still point to the record
    };
    // DELETE, with force=1 when asked; a deleted record reloads the page.
    QCoro::Task<RecordDelete> deleteRecord(qint64 recordId, bool force);
    // A record that is not on the page (a map chip's); its relation labels join the page's.
    QCoro::Task<Fetched<CustomFormRecord>> fetchRecord(qint64 recordId);

    struct SaveRefusal {
        QString text;
        std::optional<QString> field;   // the field the server named
    };
    // POST for a new record, PUT for `recordId`, with {data}.
    QCoro::Task<std::optional<SaveRefusal>> saveRecord(std::optional<qint64> recordId, Json data);
    // Sends one file to the uploads; the stored file object.
    static QCoro::Task<Fetched<Json>> upload(QString filePath);
    static QCoro::Task<Fetched<QByteArray>> download(QString url);
    // The address of a stored file's url (a server path or a full address).
    static QString publicUrl(const QString &url);

Q_SIGNALS:
    void changed();

private:
    QString recordsPath() const;
    Query queryOf(int page) const;
    void readPage(const Json &reply);
    QCoro::Task<> fetchMap(utils::LatestLoad::Ticket ticket, Query query);
    QCoro::Task<> fetchRelationOptions(qint64 formId);
    void loadMap();

    qint64 formId_;
    std::optional<CustomFormRecordsPage> page_;
    int limit_ = kDefaultLimit;
    QString search_;
    Json filters_ = Json::object();
    QMap<qint64, QList<custom_form_records::RelationOption>> relOptions_;
    QList<CustomFormMapPoint> mapPoints_;
    ListLoader records_;
    utils::LatestLoad mapLoads_;
};

// The records of a related form by a search text, for the relation picker;
// the reply to the latest search wins.
class RelationSearch final : public QObject
{
    Q_OBJECT
public:
    RelationSearch(qint64 formId, QList<qint64> exclude, QObject *parent = nullptr);

    const QList<custom_form_records::RelationOption> &items() const { return items_; }
    bool isLoading() const { return loading_; }
    void search(const QString &text);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> fetch(utils::LatestLoad::Ticket ticket, QString text);

    qint64 formId_;
    QList<qint64> exclude_;
    QList<custom_form_records::RelationOption> items_;
    bool loading_ = false;
    utils::LatestLoad loads_;
};
