#pragma once
// The archive of deleted contacts: one page of 25 at a time, searched and
// narrowed to leads or customers, the latest reply winning; and the restore
// of one, after which the list is read again from page 1.

#include "models/archived_contact.h"
#include "services/row_list.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class ContactsArchiveArea final : public QObject
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 25;

    explicit ContactsArchiveArea(QObject *parent = nullptr);

    void start() { list_.start(1); }
    const QList<ArchivedContact> &rows() const { return list_.rows(); }
    const ListLoader &list() const { return list_.loader(); }

    // A filter's setter loads page 1.
    void setSearch(const QString &text);
    // "lead", "customer", or none for both.
    void setType(std::optional<QString> type);
    void loadPage(int page) { list_.start(page); }
    void reload() { list_.start(qMax(1, list_.loader().page())); }

    // Brings the contact back: the server's refusal text, or nothing.
    QCoro::Task<std::optional<QString>> restore(qint64 id);

Q_SIGNALS:
    void changed();

private:
    Query queryOf(int page) const;

    QString search_;
    std::optional<QString> type_;
    RowList<ArchivedContact> list_;
};
