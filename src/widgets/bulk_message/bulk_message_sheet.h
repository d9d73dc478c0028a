#pragma once
// The sheet that sends one message by SMS, Viber or e-mail to many records at
// once: those selected in a list, or all that its filters match. It composes
// the message (channel, sender, subject, template, text, campaign) over its
// BulkMessageArea, which counts the recipients, sends, and follows the e-mail
// job a send may become; the sheet shows the counts and the outcome.

#include "areas/bulk_message/bulk_message_area.h"
#include "models/contact.h"
#include "utils/json.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

class BulkCampaignBlock;
class BulkMessageEditors;
class BulkRecipientsBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class SegmentedControl;

// What an opener hands the sheet.
struct BulkMessageArgs {
    Json filters = Json::object();          // sent as they are; flattened for the counts
    QList<Contact> selectedContacts;        // the selected contacts, when a contact list opens it
    QString endpointBase;                   // "/contacts" or "/cdb-companies"
    QString initialChannel;                 // "sms", "viber" or "email"
    QMap<QString, QStringList> placeholders;  // tokens per channel; the contact tokens where none
    int selectedCount = 0;                  // selected records that came without contacts
};

class BulkMessageSheet final : public QWidget
{
    Q_OBJECT
public:
    enum class Phase { compose, sending, result };

    explicit BulkMessageSheet(BulkMessageArgs args, QWidget *parent = nullptr);

    BulkMessageArea *area() const { return area_; }
    QString channel() const;
    Phase phase() const { return phase_; }

private:
    QWidget *buildComposer();
    QWidget *buildSenderPicker();
    QWidget *buildTemplatePicker();
    QWidget *buildSendingView();

    void setChannel(const QString &channel);
    void setPhase(Phase phase);
    void showChannel();
    void chooseSender(const QString &value);
    void chooseTemplate(const QString &value);

    void present();
    void updateSender();
    void updateTemplates();
    void updateRecipients();
    void showResult();

    BulkComposition composition() const;
    QCoro::Task<> send();
    QCoro::Task<> warn(QString text);

    BulkMessageArgs args_;
    bool selectionMode_;
    BulkMessageArea *area_;
    Phase phase_ = Phase::compose;

    QWidget *composer_ = nullptr;
    QWidget *sendingView_ = nullptr;
    QWidget *resultView_ = nullptr;
    QVBoxLayout *column_ = nullptr;
    SegmentedControl *channelPicker_ = nullptr;
    BulkRecipientsBox *recipients_ = nullptr;
    QWidget *senderBox_ = nullptr;
    QComboBox *sender_ = nullptr;
    QWidget *noSenders_ = nullptr;
    QWidget *subjectBox_ = nullptr;
    QLineEdit *subject_ = nullptr;
    SegmentedControl *templateToggle_ = nullptr;
    QWidget *templateBox_ = nullptr;
    QComboBox *template_ = nullptr;
    QWidget *noTemplates_ = nullptr;
    BulkMessageEditors *editors_ = nullptr;
    BulkCampaignBlock *campaign_ = nullptr;
    QPushButton *send_ = nullptr;
};

namespace bulk_message {

// Shows the sheet over the window of `context`; completes when it closes.
QCoro::Task<> open(QWidget *context, BulkMessageArgs args);

} // namespace bulk_message
