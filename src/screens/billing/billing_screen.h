#pragma once
// The company's subscription page: the current plan, the usage of its limits,
// the AI credits with their purchase and history, the plans on offer, the
// saved cards and the cancellation zone, over the billing area. Binding a
// card and paying leave the client: the provider's page opens in the default
// browser, and the page then asks the server for the result.

#include <QCoroTask>
#include <QList>
#include <QWidget>
#include <utility>

class BillingArea;
class BusyButton;
class QPushButton;
class QVBoxLayout;
class StatusView;

namespace billing {
struct CreditPackage;
struct Plan;
} // namespace billing

class BillingScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit BillingScreen(QWidget *parent = nullptr);

    BillingArea *area() const { return area_; }

private:
    void present();
    void presentAccount();
    void presentCredits();
    void presentHistory();
    void presentBusy();

    QWidget *currentPlanBody() const;
    QWidget *usageBody() const;
    QWidget *plansGrid();
    QWidget *planCard(const billing::Plan &plan, bool current);
    QWidget *methodsBody();
    QWidget *dangerBody();
    QWidget *walletBlock() const;
    QWidget *packagesGrid();
    QWidget *packageCard(const billing::CreditPackage &package, bool armenian);
    QWidget *historyTable() const;
    QWidget *pager();

    QCoro::Task<> selectPlan(QString planKey);
    QCoro::Task<> removeCard(qint64 id);
    QCoro::Task<> addCard();
    QCoro::Task<> cancelSubscription();
    QCoro::Task<> buyPackage(qint64 id);
    QCoro::Task<> confirmCreditPayment(QString paymentId);
    // Hands an address the area checked to the default browser (a failure is
    // an error alert), then the hint whose button reads "common.refresh".
    QCoro::Task<> openProviderPage(QString address, QString title, QString hint);

    BillingArea *area_;
    StatusView *status_ = nullptr;
    QVBoxLayout *planSlot_ = nullptr;
    QVBoxLayout *usageSlot_ = nullptr;
    QVBoxLayout *creditsSlot_ = nullptr;
    QVBoxLayout *historySlot_ = nullptr;
    QVBoxLayout *plansSlot_ = nullptr;
    QVBoxLayout *cardsSlot_ = nullptr;
    int shownAccount_ = -1;
    int shownCredits_ = -1;
    bool shownCreditsLoaded_ = false;
    BusyButton *addCard_ = nullptr;
    QList<std::pair<qint64, BusyButton *>> buyButtons_;
};
