#pragma once
// The reports: the company's list (one page, no query), one report with its
// latest run, and the changes made from either. Each change ends with the
// server's refusal text or nothing; a change the server took reloads the
// list quietly. Construction loads nothing.

#include "api/request_types.h"
#include "models/report.h"
#include "services/row_list.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <optional>

namespace reports_area {
// "/reports/<id>", the root of one report's paths.
QString pathOf(qint64 id);
// The address under which anyone can open a shared report.
QString publicLink(const QString &accessHash);
// Runs the report once, for a view of its own (the AI edit preview).
QCoro::Task<Fetched<ReportRun>> runOnce(qint64 id);
} // namespace reports_area

class ReportsArea final : public QObject
{
    Q_OBJECT
public:
    explicit ReportsArea(QObject *parent = nullptr);

    const QList<ReportRow> &reports() const { return list_.rows(); }
    const ListLoader &list() const { return list_.loader(); }

    void reload();
    // The list read again after a change: the rows stay until the reply is in.
    void reloadQuietly();
    QCoro::Task<std::optional<QString>> remove(qint64 id);

Q_SIGNALS:
    void changed();

private:
    RowList<ReportRow> list_;
};

class ReportArea final : public QObject
{
    Q_OBJECT
public:
    explicit ReportArea(qint64 id, QObject *parent = nullptr);

    qint64 id() const { return id_; }
    const std::optional<ReportRow> &report() const { return report_; }
    const std::optional<ReportRun> &lastRun() const { return run_; }
    const std::optional<QDateTime> &ranAt() const { return ranAt_; }
    // How many runs were taken in: a view rebuilds its cards when it grows.
    quint64 runsTaken() const { return runsTaken_; }
    bool isRunning() const { return runs_.isRunning(); }
    // The failure of the last load or run, until the next begins.
    const std::optional<QString> &error() const { return error_; }

    // The report, then a run of it. Of loads and runs asked for while one
    // runs, only the newest goes ahead and only its reply is shown.
    QCoro::Task<> load();
    QCoro::Task<> run();
    QCoro::Task<std::optional<QString>> remove();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> fetch(utils::LatestLoad::Ticket ticket);
    QCoro::Task<> fetchRun(utils::LatestLoad::Ticket ticket);

    qint64 id_;
    std::optional<ReportRow> report_;
    std::optional<ReportRun> run_;
    std::optional<QDateTime> ranAt_;
    quint64 runsTaken_ = 0;
    std::optional<QString> error_;
    utils::LatestLoad loads_;
    utils::LatestLoad runs_;
};
