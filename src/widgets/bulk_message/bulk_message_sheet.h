#pragma once
// The sheet that sends one message by SMS, Viber or e-mail to many records at
// once: those selected in a list, or all that its filters match. It composes
// the message (channel, sender, subject, template, text, campaign), counts
// the recipients, sends, and shows the outcome; an e-mail send becomes a job
// on the server whose progress it follows until the job ends.

#include "models/contact.h"
#include "utils/json.h"
#include "widgets/bulk_message/bulk_message_rules.h"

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
class QTimer;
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
    ~BulkMessageSheet() override;

    QString channel() const { return channel_; }
    Phase phase() const { return phase_; }

private:
    QWidget *buildComposer();
    QWidget *buildSenderPicker();
    QWidget *buildTemplatePicker();
    QWidget *buildSendingView();

    void setChannel(const QString &channel);
    void setPhase(Phase phase);
    void showChannel();
    QString &senderId();
    void chooseSender(const QString &value);
    void chooseTemplate(const QString &value);

    void updateSender();
    void updateTemplates();
    void updateRecipients();
    void showResult();

    QCoro::Task<> loadForChannel(QString channel, quint64 generation);
    QCoro::Task<> loadPreview(QString channel, quint64 generation);
    QCoro::Task<> loadCampaigns();
    bulk_message::SendInput sendInput() const;
    QCoro::Task<> send();
    QCoro::Task<> warn(QString text);
    void startEmailPolling();
    void pollTick();
    QCoro::Task<> pollJob();
    QCoro::Task<> loadJobFailures();

    BulkMessageArgs args_;
    bool selectionMode_;
    bool usesSelection_;
    QString channel_;
    Phase phase_ = Phase::compose;
    quint64 generation_ = 0;   // a channel change makes the replies of the one before stale

    QList<Json> emailSenders_;
    QList<Json> viberSenders_;
    QList<Json> templates_;
    QString emailSenderId_;
    QString viberSenderId_;

    bool previewLoading_ = true;
    std::optional<QString> previewError_;
    bulk_message::RecipientCounts counts_;
    qint64 maxRecipients_ = 500;

    Json result_ = Json::object();
    std::optional<QString> sendError_;
    QList<Json> failures_;
    QTimer *poll_;
    int pollCount_ = 0;
    bool pollInFlight_ = false;
    std::optional<qint64> jobId_;
    QString jobStatus_;
    qint64 jobSent_ = 0;
    qint64 jobFailed_ = 0;
    qint64 jobTotal_ = 0;
    QString jobError_;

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
