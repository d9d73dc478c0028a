#pragma once
// The company database's categories with their access state and the price of
// one company; of overlapping loads only the latest reply applies, and a
// failed load keeps the categories it had. Buying a category is one request
// the service's staff approve.

#include "models/company_db.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class CdbCategoriesArea final : public QObject
{
    Q_OBJECT
public:
    explicit CdbCategoriesArea(QObject *parent = nullptr);

    // Never throws: a failure is error().
    QCoro::Task<> reload();

    // True until the first load has ended.
    bool isLoading() const { return loading_; }
    const std::optional<QString> &error() const { return error_; }
    const QList<CdbCategory> &categories() const { return categories_; }
    qint64 unitPrice() const { return unitPrice_; }

    // The request to buy `category`: the server's refusal text (or a text of
    // ours when it gives none), else nothing. Needs no area: the dialog that
    // sends it may outlive the page.
    static QCoro::Task<std::optional<QString>> requestPurchase(CdbCategory category);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> fetch(utils::LatestLoad::Ticket ticket);

    QList<CdbCategory> categories_;
    qint64 unitPrice_ = CdbCategories::kDefaultUnitPrice;
    bool loading_ = true;
    std::optional<QString> error_;
    utils::LatestLoad loads_;
};
