#pragma once
// The company's mailboxes that the server reads and sends through: the list
// with each one's kind, owner, connection status and AI flag, and, with
// "integrations.manage", adding, editing, testing and deleting them; with
// "email.view" too, each mailbox's AI reply rules. A page of its own.

#include "utils/json.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class StatusView;
class QLabel;
class QPushButton;
class QVBoxLayout;
class ResponsiveTable;
struct PillInfo;

namespace email_accounts_screen {

// The report of a connection test's reply data: none when IMAP, SMTP and the
// sender check (when the server made it) all passed; else one line per leg.
std::optional<QString> emailTestFailureText(const Json &data);
// The report of a test's reply data in an alert: a warning, or a success when all passed.
QCoro::Task<> showTestReport(QWidget *context, Json data);
// The status of an account row, and the server's reason when it failed.
PillInfo statusPill(const Json &row);
std::optional<QString> statusTip(const Json &row);

// Pushes the page; completes when it is closed.
QCoro::Task<> open(QWidget *context);

} // namespace email_accounts_screen

class EmailAccountsScreen final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kCardsBelow = 760;

    explicit EmailAccountsScreen(QWidget *parent = nullptr);

    bool isLoading() const { return loading_; }
    std::optional<QString> error() const { return error_; }
    const QList<Json> &rows() const { return rows_; }
    ResponsiveTable *table() const { return table_; }

    QCoro::Task<> load();
    // Add (no row) or edit: the full record first, then the form.
    QCoro::Task<> openForm(std::optional<Json> row);
    QCoro::Task<> test(Json row);
    QCoro::Task<> remove(Json row);
    QCoro::Task<> openRules(Json row);
    QCoro::Task<> openInbox();

private:
    bool canManage() const;
    bool canView() const;
    void present();
    void presentTable();
    QWidget *buildContent();
    QWidget *accountCard(const Json &row);
    void runAction(const QString &action, const Json &row);

    QList<Json> rows_;
    bool loading_ = true;
    std::optional<QString> error_;
    quint64 loadGeneration_ = 0;

    StatusView *stack_ = nullptr;
    QPushButton *add_ = nullptr;
    QLabel *empty_ = nullptr;
    ResponsiveTable *table_ = nullptr;
};
