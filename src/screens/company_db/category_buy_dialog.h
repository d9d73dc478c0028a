#pragma once
// The request to buy access to a category: the price of its companies, then
// one request that the service's staff approve, sent through a FormSave (no
// second one while it runs). The dialog stays open after a refusal, so the
// request can be sent again; once sent it only closes.

#include "models/company_db.h"

#include <QCoroTask>
#include <QWidget>
#include <functional>

class FormSave;
class QLabel;
class QPushButton;
class QStackedWidget;
class ProgressSpinner;

class CategoryBuyDialog final : public QWidget
{
    Q_OBJECT
public:
    // `onDone` runs once the request has been accepted (the opener reloads).
    CategoryBuyDialog(CdbCategory category, qint64 unitPrice, std::function<void()> onDone,
                      QWidget *parent = nullptr);

    // Shows the dialog over the window of `context`; completes when it closes.
    static QCoro::Task<> present(QWidget *context, CdbCategory category, qint64 unitPrice,
                                 std::function<void()> onDone);

    bool isSending() const;
    bool isSent() const { return sent_; }

private:
    QWidget *header();
    QWidget *composeBody();
    QWidget *successBody();
    QWidget *footer();
    void submit();
    void showRefusal(const QString &text);
    void updateState();

    CdbCategory category_;
    qint64 unitPrice_;
    std::function<void()> onDone_;
    FormSave *save_ = nullptr;
    bool sent_ = false;

    QStackedWidget *body_ = nullptr;
    QWidget *composeFooter_ = nullptr;
    QPushButton *cancel_ = nullptr;
    QPushButton *send_ = nullptr;
    ProgressSpinner *sendSpinner_ = nullptr;
    QPushButton *ok_ = nullptr;
};
