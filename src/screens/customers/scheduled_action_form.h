#pragma once
// The form of one customer task (a scheduled action): its customer, title,
// message, channel, time, status and whom the server notifies. It closes its
// modal with true once the server has saved it.

#include "models/task.h"
#include "widgets/pickers.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QWidget>
#include <optional>

class Chip;
class FormSave;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class ScheduledActionFormSheet final : public QWidget
{
    Q_OBJECT
public:
    // Either the task to edit or the customer of a new task (or neither).
    ScheduledActionFormSheet(std::optional<ScheduledAction> item, std::optional<PickedContact> presetContact,
                             QWidget *parent = nullptr);

    // The channels offered, in order.
    static const QStringList &channels();
    // The worker ids as the server stores them: "[17, 3]".
    static QString idsText(const QList<qint64> &ids);
    // A local time as the server takes it, to the minute: "2025-03-14 09:05:00".
    static QString scheduleText(const QDateTime &at);

private:
    QWidget *buildCustomerButton();
    QWidget *buildChannelRow();
    QWidget *buildStatusBox();
    QWidget *buildWorkers();
    QWidget *buildSaveButton();
    void updateCustomerButton();
    void updateScheduleButton();
    void updateWorkers();

    QCoro::Task<> pickCustomer();
    QCoro::Task<> pickSchedule();
    // Shows the first failed check's message; true when the form may be sent.
    bool readyToSave();
    Json createBody() const;
    Json updateBody() const;

    std::optional<ScheduledAction> item_;
    QString channel_;
    QString status_;
    std::optional<QDateTime> scheduledAt_;
    bool notifyAll_;
    QList<qint64> workerIds_;   // in the order chosen
    std::optional<PickedContact> contact_;
    FormSave *saveStep_;

    QPushButton *customerButton_ = nullptr;
    QLineEdit *title_ = nullptr;
    QPlainTextEdit *body_ = nullptr;
    QPushButton *scheduleButton_ = nullptr;
    QCheckBox *notifyAllSwitch_ = nullptr;
    QWidget *workers_ = nullptr;
};

namespace scheduled_action_form {

// Shows the sheet in a modal; true only after a successful save.
QCoro::Task<bool> open(QWidget *context, std::optional<ScheduledAction> item,
                       std::optional<PickedContact> presetContact = std::nullopt);

} // namespace scheduled_action_form
