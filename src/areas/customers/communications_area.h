#pragma once
// One contact's communication history: the entries staff logged or scheduled
// on the server and the messages the contact exchanged through the company's
// social accounts, both asked for at once and read into one list of entries;
// the filters (the server applies them to the logged entries, the merge to the
// messages); deleting a logged entry; the files entries link to. Of overlapping loads only the latest applies; a
// failed read of the logged entries shows only while nothing else came.

#include "api/request_types.h"
#include "models/communication.h"
#include "models/contact.h"
#include "utils/json.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

namespace communications {

// The query of the logged entries.
Query query(qint64 contactId, const Filters &filters);

} // namespace communications

class CommunicationsArea final : public QObject
{
    Q_OBJECT
public:
    explicit CommunicationsArea(qint64 contactId, QObject *parent = nullptr);

    // Newest first (see communications::merge).
    const QList<CommunicationEntry> &entries() const { return entries_; }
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
    static QCoro::Task<std::optional<Contact>> contact(qint64 id);

Q_SIGNALS:
    void changed();
    void loaded();

private:
    QCoro::Task<> fetch(utils::LatestLoad::Ticket ticket);

    qint64 contactId_;
    QList<CommunicationEntry> entries_;
    bool loading_ = true;
    std::optional<QString> error_;
    communications::Filters filters_;
    utils::LatestLoad loads_;
};
