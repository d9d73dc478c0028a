#pragma once
// The company's support tickets with the service's help desk: the list, the
// thread of one ticket, a reply to it and a new ticket. A reply or a new
// ticket is sent once at a time: a second send while one runs is refused.

#include "models/billing.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <optional>

// What a new ticket carries; category and priority are their values.
struct TicketInput {
    QString subject;
    QString body;
    QString category = QStringLiteral("billing");
    QString priority = QStringLiteral("normal");
};

class SupportArea final : public QObject
{
    Q_OBJECT
public:
    explicit SupportArea(QObject *parent = nullptr);

    bool isLoading() const { return loading_; }
    const std::optional<QString> &error() const { return error_; }
    const QList<billing::Ticket> &tickets() const { return tickets_; }
    bool isSending() const { return sending_; }

    void reload();
    QCoro::Task<> load();

    // The thread last loaded (of ticket threadId()), and the text of its last failed load.
    const billing::TicketThread &thread() const { return thread_; }
    qint64 threadId() const { return threadId_; }
    const std::optional<QString> &threadError() const { return threadError_; }
    // Loads the thread of ticket `id`; of overlapping loads the newest applies.
    QCoro::Task<> loadThread(qint64 id);
    // The thread loads asked for so far: one that grew while a caller's load
    // ran tells it a newer load overtook its own.
    quint64 threadAsks() const { return threadAsks_; }
    // Refused with "support.subjectBodyRequired" when the trimmed subject or
    // body is empty; nothing is sent then.
    QCoro::Task<std::optional<QString>> createTicket(TicketInput input);
    static Json ticketBody(const TicketInput &input);
    // A blank reply sends nothing and refuses with an empty text.
    QCoro::Task<std::optional<QString>> sendReply(qint64 ticketId, QString text);
    static QString ticketPath(qint64 id);

    static const QStringList &categories();
    static const QStringList &priorities();

Q_SIGNALS:
    void changed();
    // A thread load ended (with the thread or its failure).
    void threadChanged();

private:
    QCoro::Task<> fetch(utils::LatestLoad::Ticket ticket);
    QCoro::Task<std::optional<QString>> post(QString path, Json body);
    QCoro::Task<> fetchThread(utils::LatestLoad::Ticket ticket, qint64 id);

    bool loading_ = true;
    std::optional<QString> error_;
    QList<billing::Ticket> tickets_;
    bool sending_ = false;
    utils::LatestLoad loads_;
    billing::TicketThread thread_;
    qint64 threadId_ = 0;
    std::optional<QString> threadError_;
    quint64 threadAsks_ = 0;
    utils::LatestLoad threadLoads_;
};
