#pragma once
// One sales estimate read-only, as the server priced it: its heading, lines,
// sums and the notes for the customer, and the buttons that move it through
// its statuses (for a user who may edit estimates). However it is closed it
// yields whether a status was changed, so the list reloads after one.

#include <QCoroTask>
#include <QWidget>

class DialogShell;
class EstimateViewArea;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
struct EstimateDetail;
struct EstimateViewLine;

class EstimateView final : public QWidget
{
    Q_OBJECT
public:
    explicit EstimateView(qint64 estimateId, QWidget *parent = nullptr);

    EstimateViewArea *area() const { return area_; }

private:
    void present();
    void presentActions();
    QWidget *body(const EstimateDetail &estimate);
    QWidget *itemRow(const EstimateViewLine &line, const QString &currency);
    QPushButton *statusButton(const QString &status);
    QCoro::Task<> changeStatus(QString status);

    EstimateViewArea *area_;
    DialogShell *shell_;
    QStackedWidget *pages_;
    QVBoxLayout *content_;
    QList<std::pair<QString, QPushButton *>> statusButtons_;
};

namespace estimate_view {

// The view in a modal 900 wide at most, the window's whole height; true
// when a status was changed while it was open.
QCoro::Task<bool> open(QWidget *context, qint64 estimateId);

} // namespace estimate_view
