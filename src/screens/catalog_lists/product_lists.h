#pragma once
// The product categories page and the product tags page, with their forms.

#include "utils/json.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>
#include <optional>

class EntityListView;
class QHBoxLayout;

class ProductCategoriesScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit ProductCategoriesScreen(QWidget *parent = nullptr);

    EntityListView *list() const { return list_; }
    // The parent choices, replaced after every load of the list.
    QList<Json> parents() const { return parents_; }

    // "m2.catHasProducts" for a category with products, else its name.
    static QString deleteMessage(const Json &row);

private:
    QCoro::Task<> form(std::optional<Json> row);
    QCoro::Task<> remove(QWidget *context, Json row);
    QCoro::Task<> loadParents();
    QWidget *cardOf(const Json &row);

    EntityListView *list_ = nullptr;
    QList<Json> parents_;
};

class ProductTagsScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit ProductTagsScreen(QWidget *parent = nullptr);

    EntityListView *list() const { return list_; }
    qint64 total() const { return total_; }
    qint64 activeCount() const { return active_; }

private:
    QCoro::Task<> form(std::optional<Json> row);
    QCoro::Task<> remove(QWidget *context, Json row);
    void loaded(const QList<Json> &rows, qint64 total);
    void showCards();
    QWidget *cardOf(const Json &row);

    EntityListView *list_ = nullptr;
    QHBoxLayout *cards_ = nullptr;
    qint64 total_ = 0;
    qint64 active_ = 0;
};
