#pragma once
// One bulk message send by SMS, Viber or e-mail to many records at once:
// those selected in a list, or all that its filters match. For its channel it
// loads the sender accounts (e-mail and Viber; a single one is chosen at once)
// and then the templates on offer, and counts the recipients (from the
// selected contacts when they stand for the whole selection, else by asking
// the server); it loads the campaigns once. The send ends with its outcome;
// an e-mail send that became a job on the server is then followed, one
// request at a time, until the job ends or too long has gone by, and its
// failed recipients are loaded.
//
// A change of channel drops the chosen account and the counts at once; of
// the loads of the channels before, only the one asked for last applies its
// reply (a load asked for while one runs runs after it).

#include "areas/bulk_message/bulk_send.h"
#include "models/bulk_message.h"
#include "models/contact.h"
#include "models/message_template.h"
#include "utils/json.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <optional>

// Where a bulk send goes and to whom, as its opener says.
struct BulkScope {
    Json filters = Json::object();    // sent as they are; flattened for the counts
    QList<Contact> selectedContacts;  // the selected contacts, when a contact list opens it
    QString endpointBase;             // "/contacts" or "/cdb-companies"
};

// What the composer holds when the user sends.
struct BulkComposition {
    QString subject;
    bulk_message::EmailBody body;
    bool htmlMode = false;
    bulk_message::BulkCampaign campaign;
};

// What a send came to: its failure, or the reply with the e-mail job's progress.
struct BulkOutcome {
    std::optional<QString> sendError;
    BulkSendResult result;
    std::optional<qint64> jobId;
    QString jobStatus;        // "timeout" once the job was watched too long
    qint64 jobSent = 0;
    qint64 jobFailed = 0;
    qint64 jobTotal = 0;
    QString jobError;
    QList<BulkFailure> failures;
};

class BulkMessageArea final : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kPoll{2000};
    static constexpr int kMaxPolls = 150;

    BulkMessageArea(BulkScope scope, QString channel, QObject *parent = nullptr);
    ~BulkMessageArea() override;

    // The channel's loads, the counts and the campaigns.
    void start();

    const QString &channel() const { return channel_; }
    void setChannel(const QString &channel);

    // The channel's accounts (none for SMS), and the one chosen (empty: none; a choice tells no view).
    const QList<SenderAccount> &senders() const;
    const QString &senderId() const { return senderId_; }
    void chooseSender(const QString &id);
    // The channel's templates on offer.
    const QList<MessageTemplate> &templates() const { return templates_; }
    const QStringList &campaigns() const { return campaigns_; }

    bool previewLoading() const { return previewLoading_; }
    const std::optional<QString> &previewError() const { return previewError_; }
    const bulk_message::RecipientCounts &counts() const { return counts_; }
    qint64 maxRecipients() const { return maxRecipients_; }
    // Counts that hold, between 1 and the maximum.
    bool canSend() const;

    bulk_message::SendInput sendInput(const BulkComposition &composition) const;
    // The warning that stops a send, or none when it may go.
    std::optional<QString> refusal(const BulkComposition &composition) const;
    QCoro::Task<> send(BulkComposition composition);
    const BulkOutcome &outcome() const { return outcome_; }
    bool isFollowingJob() const { return poll_->isActive(); }

Q_SIGNALS:
    // The accounts, the templates or the counts.
    void changed();
    void campaignsChanged();
    void outcomeChanged();

private:
    void loadChannel();
    void loadPreview();
    QCoro::Task<> fetchChannel(utils::LatestLoad::Ticket ticket);
    QCoro::Task<> fetchPreview(utils::LatestLoad::Ticket ticket);
    QCoro::Task<> loadCampaigns();
    void pollTick();
    QCoro::Task<> pollJob();
    QCoro::Task<> loadJobFailures();

    BulkScope scope_;
    bool usesSelection_;
    QString channel_;
    QList<SenderAccount> emailSenders_;
    QList<SenderAccount> viberSenders_;
    QString senderId_;
    QList<MessageTemplate> templates_;
    QStringList campaigns_;
    bool previewLoading_ = true;
    std::optional<QString> previewError_;
    bulk_message::RecipientCounts counts_;
    qint64 maxRecipients_ = 500;
    BulkOutcome outcome_;
    QTimer *poll_;
    int pollCount_ = 0;
    bool pollInFlight_ = false;   // one request at a time, so a late reply cannot overwrite a newer status
    utils::LatestLoad channelLoads_;
    utils::LatestLoad previewLoads_;
};
