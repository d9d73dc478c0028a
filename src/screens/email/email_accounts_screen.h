#pragma once
// The company's mailboxes that the server reads and sends through: the list
// with each one's kind, owner, connection status and AI flag, and, with
// "integrations.manage", adding, editing, testing and deleting them; with
// "email.view" too, each mailbox's AI reply rules. A page of its own, over
// the EmailAccountsArea it owns and lends to the mailbox form.

#include "models/email.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>
#include <optional>

class EmailAccountsArea;
class StatusView;
class QLabel;
class QPushButton;
class QVBoxLayout;
class ResponsiveTable;
struct PillInfo;

namespace email_accounts_screen {

// The status of an account row, and the server's reason when it failed.
PillInfo statusPill(const EmailAccountRecord &row);
std::optional<QString> statusTip(const EmailAccountRecord &row);

// Pushes the page; completes when it is closed.
QCoro::Task<> open(QWidget *context);

} // namespace email_accounts_screen

class EmailAccountsScreen final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kCardsBelow = 760;

    explicit EmailAccountsScreen(QWidget *parent = nullptr);

    EmailAccountsArea *area() const { return area_; }
    bool isLoading() const;
    ResponsiveTable *table() const { return table_; }

    // Add (no row) or edit: the full record first, then the form.
    QCoro::Task<> openForm(std::optional<EmailAccountRecord> row);
    QCoro::Task<> test(EmailAccountRecord row);
    QCoro::Task<> remove(EmailAccountRecord row);
    QCoro::Task<> openRules(EmailAccountRecord row);
    QCoro::Task<> openInbox();

private:
    bool canManage() const;
    bool canView() const;
    void present();
    void presentTable();
    QWidget *buildContent();
    QWidget *accountCard(const EmailAccountRecord &row);
    void runAction(const QString &action, const EmailAccountRecord &row);

    EmailAccountsArea *area_;
    StatusView *stack_ = nullptr;
    QPushButton *add_ = nullptr;
    QLabel *empty_ = nullptr;
    ResponsiveTable *table_ = nullptr;
};
