/*
 * Drives a bulk message from loading what the form needs to watching the job it starts. A channel
 * change restarts two ticketed loads, one for senders and templates and one for recipient counts,
 * and answers of overtaken loads are dropped. send() posts the composition and fills outcome_. For
 * an e-mail job it also starts a timer, which polls until a final status or the poll limit, after
 * which the failed recipients are fetched. Coroutines that touch members hold a QPointer across
 * each await, since the object may be destroyed meanwhile.
 */
#include "areas/bulk_message/bulk_message_area.h"

#include "api/api_client.h"
#include "i18n/area_texts.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "models/send_job.h"
#include "utils/detached.h"

#include <QPointer>

using namespace bulk_message;

namespace {

QString templatesPath(const QString &channel) { return QStringLiteral("/") + channel + QStringLiteral("-templates"); }

QString sendersPath(const QString &channel) { return QStringLiteral("/contacts/sendable-") + channel + QStringLiteral("-accounts"); }

QString emailJobPath(qint64 jobId) { return QStringLiteral("/email-jobs/") + QString::number(jobId); }

// One step of the loads: its failures, at once or awaited, come out as none.
QCoro::Task<std::optional<Json>> tryGet(QString path, Query query = {})
{
    try {
        co_return co_await ApiClient::instance().get(path, query);
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

} // namespace

// The selection test reads scope_ and not the parameter, which has been moved from by then. Its
// result decides whether loadPreview() counts locally or asks the server.
BulkMessageArea::BulkMessageArea(BulkScope scope, QString channel, QObject *parent)
    : QObject(parent), scope_(std::move(scope)),
      usesSelection_(contactsCoverSelection(scope_.filters, scope_.selectedContacts)), channel_(std::move(channel)),
      poll_(new QTimer(this)), channelLoads_([this] { Q_EMIT changed(); }), previewLoads_([this] { Q_EMIT changed(); })
{
    poll_->setObjectName(QStringLiteral("jobPoll"));
    poll_->setInterval(kPoll);
    connect(poll_, &QTimer::timeout, this, &BulkMessageArea::pollTick);
}

BulkMessageArea::~BulkMessageArea() { poll_->stop(); }

void BulkMessageArea::start()
{
    loadChannel();
    loadPreview();
    utils::detached(loadCampaigns(), "bulk campaigns");
}

const QList<SenderAccount> &BulkMessageArea::senders() const
{
    // The function returns a reference, so a channel without senders needs a list that outlives
    // the call.
    static const QList<SenderAccount> none;
    if (channel_ == kEmail)
        return emailSenders_;
    return channel_ == kViber ? viberSenders_ : none;
}

void BulkMessageArea::setChannel(const QString &channel)
{
    channel_ = channel;
    // A sender id belongs to the old channel's list and must not be sent with the new one.
    senderId_.clear();
    // Until the new counts come, none are shown: those of the old channel do not hold.
    counts_ = {};
    loadChannel();
    loadPreview();
}

void BulkMessageArea::chooseSender(const QString &id) { senderId_ = id; }

bool BulkMessageArea::canSend() const
{
    // Both ends are included: with a maximum of 500, 500 unique recipients may be sent to, but 0
    // and 501 may not. Counts still loading or failed also block sending.
    return !previewLoading_ && !previewError_ && counts_.unique >= 1 && counts_.unique <= maxRecipients_;
}

// ---- Loading ----------------------------------------------------------------------------

// The views hear of the emptied templates with the counts' load that follows.
void BulkMessageArea::loadChannel()
{
    templates_.clear();
    channelLoads_.start([this](utils::LatestLoad::Ticket ticket) { return fetchChannel(std::move(ticket)); },
                        "bulk senders and templates");
}

QCoro::Task<> BulkMessageArea::fetchChannel(utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    // Copied because channel_ can change during the awaits; the path and the list filled below
    // must belong to the same channel.
    const QString channel = channel_;
    if (channel != kSms) {
        const QString path = sendersPath(channel);
        const std::optional<Json> reply = co_await tryGet(path);
        // Checked after each await: a newer channel load makes this ticket stale, and its reply
        // would overwrite the newer channel's data.
        if (!self || !ticket.current())
            co_return;
        // A failed senders call keeps the list from before and still goes on to the templates.
        if (reply) {
            QList<SenderAccount> &senders = channel == kEmail ? emailSenders_ : viberSenders_;
            senders = models::dataRows(*reply, &SenderAccount::fromJson);
            // A sole sender is chosen for the user; with none or several, the current choice is
            // left alone.
            if (senders.size() == 1)
                senderId_ = senders.first().key;
            Q_EMIT changed();
        }
    }
    const QString path = templatesPath(channel);
    const std::optional<Json> reply = co_await tryGet(path);
    // On failure the templates stay empty, as loadChannel() cleared them before starting.
    if (!self || !ticket.current() || !reply)
        co_return;
    templates_ = models::dataRows(*reply, &MessageTemplate::fromJson);
    templates_.removeIf([](const MessageTemplate &row) { return !row.isOffered(); });
}

void BulkMessageArea::loadPreview()
{
    previewLoading_ = true;
    previewError_.reset();
    // With the contacts at hand the counts are ready at once, so no request is made and one signal
    // is enough.
    if (usesSelection_) {
        counts_ = localCounts(scope_.selectedContacts, channel_);
        previewLoading_ = false;
        Q_EMIT changed();
        return;
    }
    Q_EMIT changed();
    previewLoads_.start([this](utils::LatestLoad::Ticket ticket) { return fetchPreview(std::move(ticket)); }, "bulk recipients");
}

QCoro::Task<> BulkMessageArea::fetchPreview(utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    const QString channel = channel_;
    const QString path = previewPath(scope_.endpointBase, channel);
    const Query query = previewQuery(scope_.filters);
    // Exactly one of these two is set after the try block: an object or a null "data" gives a
    // preview, while any other type or an exception gives an error.
    std::optional<BulkPreview> preview;
    std::optional<QString> error;
    try {
        const Json reply = co_await ApiClient::instance().get(path, query);
        const Json &given = models::member(reply, "data");
        if (given.is_object())
            preview = BulkPreview::fromJson(given);
        else if (given.is_null())
            preview = BulkPreview::fromJson(Json::object());
        else
            error = i18n::contactsText("c2.previewError");
    } catch (const ApiException &e) {
        error = e.error;
    } catch (const std::exception &) {
        error = i18n::contactsText("c2.previewError");
    }
    if (!self || !ticket.current())
        co_return;
    previewLoading_ = false;
    previewError_ = error;
    // After a failure the old counts remain, but canSend() refuses because previewError_ is set.
    if (preview) {
        counts_ = previewCounts(*preview, channel);
        maxRecipients_ = preview->maxRecipients;
    }
}

QCoro::Task<> BulkMessageArea::loadCampaigns()
{
    QPointer self(this);
    const QString path = QStringLiteral("/contacts/campaigns");
    const std::optional<Json> reply = co_await tryGet(path);
    // A failed call keeps the campaign names already held and emits nothing.
    if (!self || !reply)
        co_return;
    campaigns_.clear();
    campaigns_ = models::dataRows(*reply, [](const Json &campaign) { return models::textAt(campaign, "campaign_name"); });
    Q_EMIT campaignsChanged();
}

// ---- Sending ----------------------------------------------------------------------------

SendInput BulkMessageArea::sendInput(const BulkComposition &composition) const
{
    SendInput input;
    input.channel = channel_;
    input.endpointBase = scope_.endpointBase;
    input.filters = scope_.filters;
    // SMS has no sender list, so its sender is sent empty whatever senderId_ holds.
    input.senderId = channel_ == kSms ? QString() : senderId_;
    input.subject = composition.subject;
    input.body = composition.body;
    input.htmlMode = composition.htmlMode;
    input.campaign = composition.campaign;
    return input;
}

std::optional<QString> BulkMessageArea::refusal(const BulkComposition &composition) const
{
    // Judges the same SendInput that send() builds. send() does not consult it, so the check has
    // to come first.
    return sendRefusal(sendInput(composition), counts_.unique);
}

QCoro::Task<> BulkMessageArea::send(BulkComposition composition)
{
    QPointer self(this);
    // Taken before the await, so a channel switched during the request changes neither what is
    // sent nor how the reply is handled below.
    const SendInput input = sendInput(composition);
    const QString path = sendPath(input.endpointBase, input.channel);
    std::optional<Json> body = sendBody(input);
    Json data = Json::object();
    std::optional<QString> error;
    try {
        const Json reply = co_await ApiClient::instance().post(path, std::move(body));
        const Json &given = models::member(reply, "data");
        // A reply may carry its result under "data" or at its top level: when "data" is null, the
        // whole reply object is read as the result.
        if (given.is_null())
            data = reply.is_object() ? reply : Json::object();
        else if (given.is_object())
            data = given;
        else
            error = i18n::tr("common.error");
    } catch (const std::exception &e) {
        error = api::failureText(e);
    }
    if (!self)
        co_return;
    // Starts from a fresh outcome so that no job fields or failures of an earlier send remain.
    outcome_ = BulkOutcome();
    outcome_.sendError = error;
    if (!error) {
        outcome_.result = BulkSendResult::fromJson(data);
        outcome_.failures = outcome_.result.failures;
    }
    // Only an e-mail reply with a job id is watched; other results are final as they come.
    if (!error && input.channel == kEmail && outcome_.result.jobId) {
        outcome_.jobId = outcome_.result.jobId;
        outcome_.jobTotal = outcome_.result.totalRecipients;
        outcome_.jobStatus = QStringLiteral("pending");
        pollCount_ = 0;
        poll_->start();
    }
    Q_EMIT outcomeChanged();
}

// ---- The e-mail job ---------------------------------------------------------------------

void BulkMessageArea::pollTick()
{
    // Counts ticks, not requests, so a tick skipped for a slow poll counts too. With a limit of 3,
    // ticks 1 to 3 may ask and the fourth gives up.
    ++pollCount_;
    if (pollCount_ > kMaxPolls) {
        // The job goes on on the server; the sheet only stops watching it.
        poll_->stop();
        outcome_.jobStatus = QStringLiteral("timeout");
        Q_EMIT outcomeChanged();
        utils::detached(loadJobFailures(), "failed job recipients");
        return;
    }
    if (!pollInFlight_)
        utils::detached(pollJob(), "bulk e-mail job");
}

QCoro::Task<> BulkMessageArea::pollJob()
{
    QPointer self(this);
    // Set before the first await, so a tick that comes while this poll runs starts no second one.
    pollInFlight_ = true;
    const QString path = emailJobPath(outcome_.jobId.value_or(0));
    std::optional<SendJob> job;
    try {
        const Json reply = co_await ApiClient::instance().get(path);
        const Json &given = models::member(reply, "data");
        if (given.is_null())
            job = SendJob::fromJson(Json::object());
        else if (given.is_object())
            job = SendJob::fromJson(given);
    } catch (const std::exception &) {
        // The next tick asks again.
    }
    if (!self)
        co_return;
    // Cleared before the returns below, since a failed poll would otherwise block all later ones.
    pollInFlight_ = false;
    // The timer may have been stopped by the limit while this call ran; a late answer must not
    // replace the "timeout" status.
    if (!job || !poll_->isActive())
        co_return;
    outcome_.jobStatus = job->status.value_or(QString());
    outcome_.jobSent = job->sentCount;
    outcome_.jobFailed = job->failedCount;
    // A reply without a total keeps the one known from the send.
    outcome_.jobTotal = job->totalRecipients.value_or(outcome_.jobTotal);
    outcome_.jobError = job->errorMessage;
    Q_EMIT outcomeChanged();
    if (isFinalJobStatus(outcome_.jobStatus)) {
        // Stopped before the await, so no further tick polls a finished job while its failures
        // load.
        poll_->stop();
        co_await loadJobFailures();
    }
}

QCoro::Task<> BulkMessageArea::loadJobFailures()
{
    // jobFailed comes from the last poll taken in, so nothing is asked when no failure was
    // reported.
    if (outcome_.jobFailed <= 0 || !outcome_.jobId)
        co_return;
    QPointer self(this);
    const QString path = emailJobPath(*outcome_.jobId) + QStringLiteral("/recipients");
    // Asks for at most 100 rows, so with 250 failures the list is shorter than jobFailed.
    const Query query{{QStringLiteral("status"), QStringLiteral("failed")}, {QStringLiteral("limit"), QStringLiteral("100")}};
    const std::optional<Json> reply = co_await tryGet(path, query);
    if (!self || !reply)
        co_return;
    // Replaced only once the reply is here; a failed call leaves the failures the send itself
    // reported.
    outcome_.failures.clear();
    for (const SendJobRecipient &recipient : models::dataRows(*reply, &SendJobRecipient::fromJson))
        outcome_.failures.append({recipient.email, recipient.name.trimmed(), recipient.lastError});
    Q_EMIT outcomeChanged();
}
