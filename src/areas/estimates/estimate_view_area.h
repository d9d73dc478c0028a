#pragma once
// One sales estimate as the server stored and priced it, and its status
// changes: each sends the new status and shows the estimate the server
// answers with. One change runs at a time; whether one went through is what
// the view closes with, so the list reloads after it.

#include "models/estimates.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <optional>

class EstimateViewArea final : public QObject
{
    Q_OBJECT
public:
    explicit EstimateViewArea(qint64 id, QObject *parent = nullptr);

    qint64 id() const { return id_; }
    bool isLoading() const { return loads_.isRunning(); }
    const std::optional<EstimateDetail> &estimate() const { return estimate_; }
    bool isChanging() const { return changing_; }
    // A status was changed since the view opened.
    bool hasChanged() const { return hasChanged_; }

    void start();
    QCoro::Task<> loadNow();
    // Sends the status; the refusal's text, or nothing once the estimate shows
    // it. While another change runs nothing is sent and the text is empty.
    QCoro::Task<std::optional<QString>> changeStatus(QString status);

Q_SIGNALS:
    void changed();
    // The load failed; the text to show.
    void loadFailed(const QString &text);

private:
    QCoro::Task<> fetch(utils::LatestLoad::Ticket ticket);

    qint64 id_;
    std::optional<EstimateDetail> estimate_;
    bool changing_ = false;
    bool hasChanged_ = false;
    utils::LatestLoad loads_;
};
