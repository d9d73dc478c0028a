#pragma once
// One contact's communication history: the entries staff logged or scheduled
// on the server and the messages the contact exchanged through the company's
// social accounts, both asked for at once and joined by the view's merge; the
// filters the logged entries are asked with; deleting a logged entry; the
// files entries link to. Of overlapping loads only the latest applies; a
// failed read of the logged entries shows only while nothing else came.

#include "api/request_types.h"
#include "utils/json.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace communications {

struct Filters {
    QString search{};
    std::optional<QString> channel{};
    std::optional<QString> type{};
    std::optional<QString> day{};     // "yyyy-MM-dd"
};

// The query of the logged entries.
Query query(qint64 contactId, const Filters &filters);

} // namespace communications

class CommunicationsArea final : public QObject
{
    Q_OBJECT
public:
    // The logged rows and the social messages as the history shows them.
    using Merge =
        std::function<QList<Json>(const Json &manualData, const Json &socialData, const communications::Filters &filters)>;

    CommunicationsArea(qint64 contactId, Merge merge, QObject *parent = nullptr);

    const QList<Json> &entries() const { return entries_; }
    bool isLoading() const { return loading_; }
    const std::optional<QString> &error() const { return error_; }
    const communications::Filters &filters() const { return filters_; }
    // Takes effect with the next load.
    void setFilters(communications::Filters filters) { filters_ = std::move(filters); }

    // Reads both parts again; never fails.
    QCoro::Task<> load();
    // Deletes a logged entry: the server's refusal text, or nothing.
    static QCoro::Task<std::optional<QString>> remove(qint64 id);
    // Where a file an entry names is served.
    static QString publicUrl(const QString &path);
    static QCoro::Task<Fetched<RawDownload>> download(QString path);
    // The contact's own record, when it could be read.
    static QCoro::Task<std::optional<Json>> contact(qint64 id);

Q_SIGNALS:
    void changed();
    void loaded();

private:
    QCoro::Task<> fetch(utils::LatestLoad::Ticket ticket);

    qint64 contactId_;
    Merge merge_;
    QList<Json> entries_;
    bool loading_ = true;
    std::optional<QString> error_;
    communications::Filters filters_;
    utils::LatestLoad loads_;
};
