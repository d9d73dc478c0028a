#pragma once
// The company's subscription page: "/billing/me" and "/billing/plans" loaded
// together (the last load started is the one shown), the AI credits wallet
// with its packages, a page of the credits history by tab, and the actions:
// removing a saved card, starting a card binding, cancelling, buying credits
// and asking whether a payment went through. Card data never passes here:
// binding and paying hand back the provider's address, which the page opens
// in the browser only when it is an absolute http(s) one.

#include "models/billing.h"
#include "services/list_loader.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <optional>

class BillingArea final : public QObject
{
    Q_OBJECT
public:
    enum class HistoryTab { transactions, usage };

    explicit BillingArea(QObject *parent = nullptr);

    // ---- The account and the plans ----
    bool isLoading() const { return loading_; }
    const std::optional<QString> &error() const { return error_; }
    const billing::BillingAccount &account() const { return account_; }
    const QList<billing::Plan> &plans() const { return plans_; }
    // Counts the main loads that ended, so a view rebuilds only for new data.
    int accountGeneration() const { return accountGeneration_; }
    // The main load, then the credits: what the page starts with.
    void start();
    void reload();
    QCoro::Task<> load();

    // ---- Credits ----
    bool creditsLoaded() const { return creditsLoaded_; }
    const std::optional<billing::Wallet> &wallet() const { return wallet_; }
    const QList<billing::CreditPackage> &packages() const { return packages_; }
    // Counts the wallets and packages taken in.
    int creditsGeneration() const { return creditsGeneration_; }
    // The wallet and packages, then the history page of the selected tab.
    QCoro::Task<> loadCredits();

    // ---- History ----
    HistoryTab tab() const { return tab_; }
    int page() const { return tab_ == HistoryTab::transactions ? txPage_ : usagePage_; }
    int pages() const { return history_.pages(); }
    // Also before the first page was asked for: the history comes after the credits.
    bool historyLoading() const { return !historyAsked_ || history_.isLoading(); }
    bool historyFailed() const { return history_.error().has_value(); }
    qint64 historyTotal() const { return history_.total(); }
    // The page of the selected tab shown, whose rows are read into transactions() or aiUsage().
    const ListLoader &history() const { return history_; }
    const QList<billing::CreditTransaction> &transactions() const { return transactions_; }
    const QList<billing::AiUsageEntry> &aiUsage() const { return aiUsage_; }
    // Selecting the other tab loads its page; the selected one does nothing.
    void selectTab(HistoryTab tab);
    // Shows that page of the selected tab (within 1..pages()).
    void showPage(int page);
    QCoro::Task<> loadHistory();
    static QString historyPath(HistoryTab tab);

    // ---- Actions ----
    // The server's refusal text, or nothing once removed (the page reloads).
    QCoro::Task<std::optional<QString>> removeCard(qint64 id);
    // The reason is sent trimmed; the page reloads once the server took it.
    QCoro::Task<std::optional<QString>> cancelSubscription(QString reason, bool immediate);
    static Json cancelBody(const QString &reason, bool immediate);

    // What a binding or a purchase hands back: the provider's page to open,
    // a payment settled at once, or the refusal to show.
    struct PaymentStart {
        std::optional<QString> address;
        QString paymentId;
        bool paid = false;
        std::optional<QString> refusal;
    };
    // One binding at a time: false while one runs.
    bool isAddingCard() const { return addingCard_; }
    bool beginAddingCard();
    void endAddingCard();
    QCoro::Task<PaymentStart> startCardBinding();

    // One purchase at a time: the package whose purchase runs.
    const std::optional<qint64> &buyingPackageId() const { return buyingPackageId_; }
    bool beginPurchase(qint64 packageId);
    void endPurchase();
    // Uses the saved card when an active default one exists; a wallet in a
    // settled reply is taken in at once.
    QCoro::Task<PaymentStart> purchase(qint64 packageId);
    static Json purchaseBody(qint64 packageId, bool useSavedCard);

    struct PaymentResult {
        bool paid = false;
        QString message;   // the server's text, when it gave one
    };
    // Never fails: a failed call counts as not paid.
    static QCoro::Task<PaymentResult> confirmPayment(QString paymentId);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> fetch(utils::LatestLoad::Ticket ticket);
    void reloadHistory();
    void readHistoryRows();

    bool loading_ = true;
    std::optional<QString> error_;
    int accountGeneration_ = 0;
    billing::BillingAccount account_;
    QList<billing::Plan> plans_;
    utils::LatestLoad loads_;

    bool creditsLoaded_ = false;
    int creditsGeneration_ = 0;
    std::optional<billing::Wallet> wallet_;
    QList<billing::CreditPackage> packages_;

    HistoryTab tab_ = HistoryTab::transactions;
    int txPage_ = 1;
    int usagePage_ = 1;
    bool historyAsked_ = false;
    QList<billing::CreditTransaction> transactions_;
    QList<billing::AiUsageEntry> aiUsage_;
    ListLoader history_;

    bool addingCard_ = false;
    std::optional<qint64> buyingPackageId_;
};
