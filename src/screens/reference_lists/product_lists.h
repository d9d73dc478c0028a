#pragma once
// The product categories page and the product tags page, with their forms.

#include "models/product.h"

#include "screens/reference_lists/reference_page.h"

#include <QCoroTask>
#include <QList>
#include <optional>

class ProductCategoriesArea;
class ProductTagsArea;
class QHBoxLayout;

class ProductCategoriesScreen final : public ReferencePage
{
    Q_OBJECT
public:
    explicit ProductCategoriesScreen(QWidget *parent = nullptr);

    // The parent choices, replaced after every load of the list.
    const QList<ProductCategory> &parents() const;

    // "m2.catHasProducts" for a category with products, else its name.
    static QString deleteMessage(const ProductCategory &row);

private:
    QCoro::Task<> form(std::optional<ProductCategory> row);
    static QWidget *cardOf(const ProductCategory &row);

    ProductCategoriesArea *area_ = nullptr;
};

class ProductTagsScreen final : public ReferencePage
{
    Q_OBJECT
public:
    explicit ProductTagsScreen(QWidget *parent = nullptr);

    qint64 total() const;
    qint64 activeCount() const;

private:
    QCoro::Task<> form(std::optional<ProductTag> row);
    void showCards();

    ProductTagsArea *area_ = nullptr;
    QHBoxLayout *cards_ = nullptr;
};
