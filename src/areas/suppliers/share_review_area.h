#pragma once
// What a supplier sent through one share link: its rows and the first of
// its history, read once the review page opens, and the page's two answers,
// accepting the rows (a new draft of the price list) or sending them back
// with a message. One answer at a time; each ends with the text to show or
// nothing.

#include "api/request_types.h"
#include "models/supplier_prices.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class ShareReviewArea final : public QObject
{
    Q_OBJECT
public:
    ShareReviewArea(qint64 supplierId, ShareLink share, QObject *parent = nullptr);

    const ShareLink &share() const { return share_; }
    const QList<ShareItem> &items() const { return items_; }
    const QList<ShareEvent> &events() const { return events_; }
    bool isLoading() const { return loads_.isRunning(); }
    const std::optional<QString> &error() const { return error_; }
    // The answers follow the link as the list had it: only a submitted one is answered.
    bool answerable(const QDateTime &now) const;
    bool mayAccept() const { return supplier_prices::acceptable(items_); }
    bool isBusy() const { return busy_; }

    void start();

    // The number of rows the server took in, or the refusal.
    QCoro::Task<Fetched<qint64>> accept();
    // A blank message is sent as null.
    QCoro::Task<std::optional<QString>> requestChanges(QString message);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> fetch(utils::LatestLoad::Ticket ticket);
    QString path(const QString &tail) const;
    void setBusy(bool busy);

    qint64 supplierId_;
    ShareLink share_;
    QList<ShareItem> items_;
    QList<ShareEvent> events_;
    std::optional<QString> error_;
    bool busy_ = false;
    utils::LatestLoad loads_;
};
