#pragma once
// One company of the directory, read-only: its basic data, its phones split
// into landlines and mobiles, the description, social links (as text, never
// opened) and pictures. It makes no server call of its own.

#include "models/company_db.h"

#include <QCoroTask>
#include <QWidget>

class CompanyDetailsDialog final : public QWidget
{
    Q_OBJECT
public:
    explicit CompanyDetailsDialog(CdbCompany company, QWidget *parent = nullptr);

    // Shows the dialog over the window of `context`; completes when it closes.
    static QCoro::Task<> present(QWidget *context, CdbCompany company);

private:
    QWidget *header();
    QWidget *body();
    QWidget *imagesGrid();

    CdbCompany company_;
};
