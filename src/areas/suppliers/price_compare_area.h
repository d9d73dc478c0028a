#pragma once
// The current offers of every supplier in one comparison currency, with the
// search the server filters by; read into compared rows once per reply, the
// latest load winning. How the rows are filtered and sorted for the page is
// the screen's choice (supplier_compare::shown).

#include "models/suppliers_compare.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class PriceCompareArea final : public QObject
{
    Q_OBJECT
public:
    explicit PriceCompareArea(QObject *parent = nullptr);

    const QList<ComparedOffer> &rows() const { return rows_; }
    QString currency() const { return currency_; }
    // The search of the rows held (the one their load sent).
    QString search() const { return loadedSearch_; }
    bool isLoading() const { return loads_.isRunning(); }
    const std::optional<QString> &error() const { return error_; }

    // Each loads again.
    void setCurrency(const QString &currency);
    void setSearch(const QString &search);
    void reload();
    QCoro::Task<> loadNow();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> fetch(utils::LatestLoad::Ticket ticket);

    QList<ComparedOffer> rows_;
    QString currency_ = QStringLiteral("AMD");
    QString search_;
    QString loadedSearch_;
    std::optional<QString> error_;
    utils::LatestLoad loads_;
};
