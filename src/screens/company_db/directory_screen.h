#pragma once
// The company database page: a directory of businesses kept by the service,
// browsed by category. It shows the categories until one is opened, then the
// companies of that category; the way back keeps the companies' state.

#include "screens/company_db/companies_view.h"

#include <QWidget>

class CdbCategoriesArea;
class CdbCategoriesView;
class CdbCompaniesArea;
class QStackedWidget;

class CdbCompaniesScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit CdbCompaniesScreen(QWidget *parent = nullptr);

    CdbCategoriesArea *categoriesArea() const { return categoriesArea_; }
    CdbCompaniesArea *companiesArea() const { return companiesArea_; }
    CdbCategoriesView *categoriesView() const { return categories_; }
    CdbCompaniesView *companiesView() const { return companies_; }
    bool showsCompanies() const;

private:
    void openCategory(const CdbCategory &category);
    void backToCategories();

    CdbCategoriesArea *categoriesArea_;
    CdbCompaniesArea *companiesArea_;
    CdbCategoriesView *categories_;
    CdbCompaniesView *companies_;
    QStackedWidget *views_;
};
