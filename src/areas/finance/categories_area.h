#pragma once
// The transaction categories of the categories sheet: the active ones, in the
// server's order, loaded when the sheet starts and again after every add or
// delete (the latest load winning); a failed load keeps the list as it was.
// An add or delete answers with the translated refusal, or nothing.

#include "models/finance.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class CategoriesArea final : public QObject
{
    Q_OBJECT
public:
    explicit CategoriesArea(QObject *parent = nullptr);

    const QList<FinanceCategory> &categories() const { return categories_; }
    // True until the first load has ended, either way.
    bool isLoading() const { return loading_; }

    void reload();
    QCoro::Task<> load();
    // POST {name, kind}; a blank name sends nothing.
    QCoro::Task<std::optional<QString>> add(QString name, QString kind);
    QCoro::Task<std::optional<QString>> remove(qint64 id);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> fetch(utils::LatestLoad::Ticket ticket);

    QList<FinanceCategory> categories_;
    bool loading_ = true;
    utils::LatestLoad loads_;
};
