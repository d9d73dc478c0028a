#include "widgets/bulk_message/bulk_message_sheet.h"

#include "api/api_client.h"
#include "i18n/area_texts.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "theme.h"
#include "ui/icons.h"
#include "ui/modal_route.h"
#include "ui/plain_label.h"
#include "ui/progress_spinner.h"
#include "ui/responsive.h"
#include "ui/segmented_control.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/bulk_message/bulk_campaign_block.h"
#include "widgets/bulk_message/bulk_message_editors.h"
#include "widgets/bulk_message/bulk_recipients_box.h"
#include "widgets/bulk_message/bulk_result_view.h"
#include "widgets/bulk_message/picker_combo.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>

namespace {

using bulk_message::kEmail;
using bulk_message::kSms;
using bulk_message::kViber;

constexpr int kPollMs = 2000;
constexpr int kMaxPolls = 150;

QString templatesPath(const QString &channel)
{
    return QStringLiteral("/") + channel + QStringLiteral("-templates");
}

QString sendersPath(const QString &channel)
{
    return QStringLiteral("/contacts/sendable-") + channel + QStringLiteral("-accounts");
}

QString jobPath(qint64 jobId) { return QStringLiteral("/email-jobs/") + QString::number(jobId); }

// One step of the loads: its failures, at once or awaited, come out as none.
QCoro::Task<std::optional<Json>> tryGet(QString path)
{
    try {
        co_return co_await ApiClient::instance().get(path);
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

// A framed line with an info icon, where a picker has nothing to offer.
QWidget *infoBox(const QString &objectName, const QString &text)
{
    auto *box = new QFrame;
    box->setObjectName(objectName);
    box->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 8px; }")
                           .arg(objectName, theme::css(T::field)));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(10, 8, 10, 8);
    row->addWidget(iconLabel(QStringLiteral("info_outline"), T::muted, 18));
    row->addWidget(wrappedLabel(text, 12.5), 1);
    return box;
}

} // namespace

BulkMessageSheet::BulkMessageSheet(BulkMessageArgs args, QWidget *parent)
    : QWidget(parent), args_(std::move(args)),
      selectionMode_(!args_.selectedContacts.isEmpty() || args_.selectedCount > 0),
      usesSelection_(bulk_message::contactsCoverSelection(args_.filters, args_.selectedContacts)),
      channel_(args_.initialChannel), poll_(new QTimer(this))
{
    setObjectName(QStringLiteral("bulkMessageSheet"));
    poll_->setObjectName(QStringLiteral("jobPoll"));
    poll_->setInterval(kPollMs);
    connect(poll_, &QTimer::timeout, this, &BulkMessageSheet::pollTick);

    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(20, 18, 20, 16);
    column_->setSpacing(14);
    const QString title = i18n::tr("bulk.title");
    QLabel *heading = plainLabel(title, 17, QFont::Bold);
    heading->setObjectName(QStringLiteral("bulkTitle"));
    column_->addWidget(heading);
    setRouteTitle(this, title);
    composer_ = buildComposer();
    column_->addWidget(composer_);
    sendingView_ = buildSendingView();
    column_->addWidget(sendingView_);
    setPhase(Phase::compose);
    showChannel();

    utils::detached(loadForChannel(channel_, generation_), "bulk senders and templates");
    utils::detached(loadPreview(channel_, generation_), "bulk recipients");
    utils::detached(loadCampaigns(), "bulk campaigns");
}

BulkMessageSheet::~BulkMessageSheet() { poll_->stop(); }

// ---- Building ---------------------------------------------------------------------------

QWidget *BulkMessageSheet::buildComposer()
{
    auto *composer = new QWidget;
    composer->setObjectName(QStringLiteral("bulkComposer"));
    auto *column = new QVBoxLayout(composer);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    channelPicker_ = new SegmentedControl({{kSms, QStringLiteral("SMS"), QString()},
                                           {kEmail, QStringLiteral("Email"), QString()},
                                           {kViber, QStringLiteral("Viber"), QString()}},
                                          channel_);
    channelPicker_->setObjectName(QStringLiteral("bulkChannel"));
    connect(channelPicker_, &SegmentedControl::currentChanged, this, &BulkMessageSheet::setChannel);
    column->addWidget(channelPicker_);

    recipients_ = new BulkRecipientsBox;
    column->addWidget(recipients_);
    column->addWidget(buildSenderPicker());

    subject_ = new QLineEdit;
    subject_->setObjectName(QStringLiteral("bulkSubject"));
    subjectBox_ = ui::labeled(i18n::tr("bulk.subject"), subject_);
    column->addWidget(subjectBox_);

    column->addWidget(buildTemplatePicker());

    editors_ = new BulkMessageEditors;
    column->addWidget(editors_);
    campaign_ = new BulkCampaignBlock;
    column->addWidget(campaign_);

    send_ = new QPushButton;
    send_->setObjectName(QStringLiteral("bulkSend"));
    send_->setIcon(icons::icon(QStringLiteral("send"), Qt::white));
    send_->setStyleSheet(QStringLiteral("QPushButton { padding: 10px 16px; }"));
    connect(send_, &QPushButton::clicked, this, [this] { utils::detached(send(), "bulk send"); });
    setRoutePrimary(send_);
    column->addWidget(send_);
    return composer;
}

QWidget *BulkMessageSheet::buildSenderPicker()
{
    auto *slot = new QWidget;
    auto *column = new QVBoxLayout(slot);
    column->setContentsMargins(0, 0, 0, 0);
    sender_ = picker_combo::make(QStringLiteral("bulkSender"));
    connect(sender_, &QComboBox::activated, this,
            [this](int index) { chooseSender(sender_->itemData(index).toString()); });
    senderBox_ = ui::labeled(i18n::contactsText("c2.senderAccount"), sender_);
    column->addWidget(senderBox_);
    noSenders_ = infoBox(QStringLiteral("noSenderAccounts"), i18n::contactsText("c2.noSenderAccounts"));
    column->addWidget(noSenders_);
    return slot;
}

QWidget *BulkMessageSheet::buildTemplatePicker()
{
    auto *slot = new QWidget;
    auto *column = new QVBoxLayout(slot);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    templateToggle_ = new SegmentedControl({{QStringLiteral("manual"), i18n::contactsText("c2.writeManually"), QStringLiteral("edit")},
                                            {QStringLiteral("template"), i18n::contactsText("c2.chooseTemplate"),
                                             QStringLiteral("description")}},
                                           QStringLiteral("manual"));
    templateToggle_->setObjectName(QStringLiteral("templateToggle"));
    connect(templateToggle_, &SegmentedControl::currentChanged, this, &BulkMessageSheet::updateTemplates);
    column->addWidget(templateToggle_);
    template_ = picker_combo::make(QStringLiteral("bulkTemplate"));
    connect(template_, &QComboBox::activated, this,
            [this](int index) { chooseTemplate(template_->itemData(index).toString()); });
    templateBox_ = ui::labeled(i18n::tr("bulk.template"), template_);
    column->addWidget(templateBox_);
    noTemplates_ = infoBox(QStringLiteral("noTemplates"), i18n::contactsText("c2.noTemplates"));
    column->addWidget(noTemplates_);
    return slot;
}

QWidget *BulkMessageSheet::buildSendingView()
{
    auto *view = new QWidget;
    view->setObjectName(QStringLiteral("bulkSending"));
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 40, 0, 40);
    column->setSpacing(12);
    column->addWidget(new ProgressSpinner(36), 0, Qt::AlignHCenter);
    QLabel *text = plainLabel(i18n::contactsText("c2.sending"), 14.5);
    text->setAlignment(Qt::AlignHCenter);
    column->addWidget(text);
    return view;
}

// ---- Composing --------------------------------------------------------------------------

void BulkMessageSheet::setChannel(const QString &channel)
{
    channel_ = channel;
    emailSenderId_.clear();
    viberSenderId_.clear();
    // Until the new counts come, none are shown: those of the old channel do not hold.
    counts_ = {};
    ++generation_;
    showChannel();
    utils::detached(loadForChannel(channel_, generation_), "bulk senders and templates");
    utils::detached(loadPreview(channel_, generation_), "bulk recipients");
}

void BulkMessageSheet::setPhase(Phase phase)
{
    phase_ = phase;
    composer_->setVisible(phase == Phase::compose);
    sendingView_->setVisible(phase == Phase::sending);
    if (resultView_)
        resultView_->setVisible(phase == Phase::result);
}

// The parts of the composer that follow the channel.
void BulkMessageSheet::showChannel()
{
    subjectBox_->setVisible(channel_ == kEmail);
    editors_->setChannel(channel_, args_.placeholders.contains(channel_) ? args_.placeholders.value(channel_)
                                                                        : BulkMessageEditors::contactTokens(channel_));
    updateSender();
    updateTemplates();
    updateRecipients();
}

QString &BulkMessageSheet::senderId() { return channel_ == kEmail ? emailSenderId_ : viberSenderId_; }

void BulkMessageSheet::chooseSender(const QString &value)
{
    if (value.isEmpty() || value.startsWith(QLatin1String(bulk_message::kGroupPrefix)))
        return;
    senderId() = value;
}

void BulkMessageSheet::chooseTemplate(const QString &value)
{
    if (value.isEmpty() || value.startsWith(QLatin1String(bulk_message::kCategoryPrefix)))
        return;
    Json chosen = Json::object();
    for (const Json &tmpl : templates_) {
        if (models::textAt(tmpl, "id") == value) {
            chosen = tmpl;
            break;
        }
    }
    const bulk_message::ComposeTexts texts = bulk_message::appliedTemplate(
        chosen, channel_, editors_->htmlMode(), {subject_->text(), editors_->body()});
    if (texts.subject != subject_->text())
        subject_->setText(texts.subject);
    editors_->setBody(texts.body);
}

void BulkMessageSheet::updateSender()
{
    const bool sms = channel_ == kSms;
    const QList<Json> &accounts = channel_ == kEmail ? emailSenders_ : viberSenders_;
    senderBox_->setVisible(!sms && !accounts.isEmpty());
    noSenders_->setVisible(!sms && accounts.isEmpty());
    if (sms)
        return;
    picker_combo::fill(sender_, bulk_message::senderEntries(accounts, channel_), senderId());
}

void BulkMessageSheet::updateTemplates()
{
    const bool useTemplate = templateToggle_->current() == u"template";
    templateBox_->setVisible(useTemplate && !templates_.isEmpty());
    noTemplates_->setVisible(useTemplate && templates_.isEmpty());
    picker_combo::fill(template_, bulk_message::templateEntries(templates_), QString());
}

void BulkMessageSheet::updateRecipients()
{
    BulkRecipientsBox::State state;
    state.channel = channel_;
    state.selectionMode = selectionMode_;
    state.loading = previewLoading_;
    state.error = previewError_;
    state.counts = counts_;
    state.maxRecipients = maxRecipients_;
    recipients_->present(state);
    const qint64 unique = counts_.unique;
    QString label = i18n::tr("common.send");
    if (unique >= 1)
        label += QStringLiteral(" (") + QString::number(unique) + QLatin1Char(')');
    send_->setText(label);
    send_->setAccessibleName(label);
    send_->setEnabled(!previewLoading_ && !previewError_ && unique >= 1 && unique <= maxRecipients_);
}

// ---- Loading ----------------------------------------------------------------------------

QCoro::Task<> BulkMessageSheet::loadForChannel(QString channel, quint64 generation)
{
    QPointer self(this);
    templates_.clear();
    updateTemplates();
    if (channel != kSms) {
        const QString path = sendersPath(channel);
        const std::optional<Json> reply = co_await tryGet(path);
        if (!self || generation != generation_)
            co_return;
        if (reply) {
            QList<Json> &senders = channel == kEmail ? emailSenders_ : viberSenders_;
            senders = bulk_message::rowsOf(*reply);
            if (senders.size() == 1)
                senderId() = models::textAt(senders.first(), "id");
            updateSender();
        }
    }
    const QString path = templatesPath(channel);
    const std::optional<Json> reply = co_await tryGet(path);
    if (!self || generation != generation_ || !reply)
        co_return;
    templates_ = bulk_message::activeTemplates(*reply);
    updateTemplates();
}

QCoro::Task<> BulkMessageSheet::loadPreview(QString channel, quint64 generation)
{
    QPointer self(this);
    previewLoading_ = true;
    previewError_.reset();
    if (usesSelection_) {
        counts_ = bulk_message::localCounts(args_.selectedContacts, channel);
        previewLoading_ = false;
        updateRecipients();
        co_return;
    }
    updateRecipients();
    const QString path = bulk_message::previewPath(args_.endpointBase, channel);
    const Query query = bulk_message::previewQuery(args_.filters);
    Json data = Json::object();
    std::optional<QString> error;
    try {
        const Json reply = co_await ApiClient::instance().get(path, query);
        const Json &given = models::member(reply, "data");
        if (given.is_object())
            data = given;
        else if (!given.is_null())
            error = i18n::contactsText("c2.previewError");
    } catch (const ApiException &e) {
        error = e.error;
    } catch (const std::exception &) {
        error = i18n::contactsText("c2.previewError");
    }
    if (!self || generation != generation_)
        co_return;
    previewLoading_ = false;
    previewError_ = error;
    if (!error) {
        counts_ = bulk_message::previewCounts(data, channel);
        maxRecipients_ = bulk_message::maxRecipientsOf(data);
    }
    updateRecipients();
}

QCoro::Task<> BulkMessageSheet::loadCampaigns()
{
    QPointer self(this);
    const std::optional<Json> reply = co_await tryGet(QStringLiteral("/contacts/campaigns"));
    if (self && reply)
        campaign_->setCampaigns(bulk_message::rowsOf(*reply));
}

// ---- Sending ----------------------------------------------------------------------------

bulk_message::SendInput BulkMessageSheet::sendInput() const
{
    bulk_message::SendInput input;
    input.channel = channel_;
    input.endpointBase = args_.endpointBase;
    input.filters = args_.filters;
    input.senderId = channel_ == kEmail ? emailSenderId_ : (channel_ == kViber ? viberSenderId_ : QString());
    input.subject = subject_->text();
    input.body = editors_->body();
    input.htmlMode = editors_->htmlMode();
    input.campaignFields = campaign_->sendFields();
    return input;
}

QCoro::Task<> BulkMessageSheet::warn(QString text)
{
    app_dialog::AlertOptions options;
    options.title = i18n::tr("common.warning");
    options.type = ConfirmType::warning;
    co_await app_dialog::showAppAlert(this, text, options);
}

QCoro::Task<> BulkMessageSheet::send()
{
    QPointer self(this);
    const bulk_message::SendInput input = sendInput();
    if (counts_.unique > 0 && counts_.unique > maxRecipients_)
        co_return;
    if (const std::optional<QString> refusal = bulk_message::sendRefusal(input, counts_.unique)) {
        co_await warn(*refusal);
        co_return;
    }
    setPhase(Phase::sending);
    const QString path = bulk_message::sendPath(input.endpointBase, input.channel);
    const Json body = bulk_message::sendBody(input);
    Json data = Json::object();
    std::optional<QString> error;
    try {
        const Json reply = co_await ApiClient::instance().post(path, body);
        const Json &given = models::member(reply, "data");
        if (given.is_null())
            data = reply.is_object() ? reply : Json::object();
        else if (given.is_object())
            data = given;
        else
            error = i18n::tr("common.error");
    } catch (const ApiException &e) {
        error = e.error;
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    sendError_ = error;
    result_ = error ? Json::object() : data;
    failures_ = bulk_message::objectsIn(models::member(result_, "failures"));
    const Json &jobId = models::member(result_, "job_id");
    if (!error && channel_ == kEmail && !jobId.is_null()) {
        jobId_ = models::asInt(jobId);
        jobTotal_ = models::asInt(models::member(result_, "total_recipients"));
        jobStatus_ = QStringLiteral("pending");
        startEmailPolling();
    }
    setPhase(Phase::result);
    showResult();
}

void BulkMessageSheet::showResult()
{
    BulkResultView::State state;
    state.sendError = sendError_;
    state.outcome = {channel_, result_, jobId_, jobStatus_, jobSent_, jobFailed_, jobTotal_};
    state.jobError = jobError_;
    state.failures = failures_;
    auto *view = new BulkResultView(state);
    if (resultView_) {
        column_->replaceWidget(resultView_, view);
        resultView_->deleteLater();
    } else {
        column_->addWidget(view);
    }
    resultView_ = view;
    resultView_->setVisible(phase_ == Phase::result);
}

// ---- The e-mail job ---------------------------------------------------------------------

void BulkMessageSheet::startEmailPolling()
{
    poll_->stop();
    pollCount_ = 0;
    poll_->start();
}

void BulkMessageSheet::pollTick()
{
    ++pollCount_;
    if (pollCount_ > kMaxPolls) {
        // The job goes on on the server; the sheet only stops watching it.
        poll_->stop();
        jobStatus_ = QStringLiteral("timeout");
        showResult();
        utils::detached(loadJobFailures(), "failed job recipients");
        return;
    }
    // One request at a time, so a late reply cannot overwrite a newer status.
    if (!pollInFlight_)
        utils::detached(pollJob(), "bulk e-mail job");
}

QCoro::Task<> BulkMessageSheet::pollJob()
{
    QPointer self(this);
    pollInFlight_ = true;
    const QString path = jobPath(jobId_.value_or(0));
    std::optional<Json> data;
    try {
        const Json reply = co_await ApiClient::instance().get(path);
        const Json &given = models::member(reply, "data");
        if (given.is_null())
            data = Json::object();
        else if (given.is_object())
            data = given;
    } catch (const std::exception &) {
        // The next tick asks again.
    }
    if (!self)
        co_return;
    pollInFlight_ = false;
    if (!data || !poll_->isActive())
        co_return;
    jobStatus_ = models::textAt(*data, "status");
    jobSent_ = models::asInt(models::member(*data, "sent_count"));
    jobFailed_ = models::asInt(models::member(*data, "failed_count"));
    jobTotal_ = models::asInt(models::member(*data, "total_recipients"), jobTotal_);
    jobError_ = models::textAt(*data, "error_message");
    showResult();
    if (bulk_message::isFinalJobStatus(jobStatus_)) {
        poll_->stop();
        co_await loadJobFailures();
    }
}

QCoro::Task<> BulkMessageSheet::loadJobFailures()
{
    if (jobFailed_ <= 0 || !jobId_)
        co_return;
    QPointer self(this);
    const QString path = jobPath(*jobId_) + QStringLiteral("/recipients");
    const Query query{{QStringLiteral("status"), QStringLiteral("failed")}, {QStringLiteral("limit"), QStringLiteral("100")}};
    std::optional<QList<Json>> rows;
    try {
        rows = bulk_message::jobFailureRows(co_await ApiClient::instance().get(path, query));
    } catch (const std::exception &) {
        // The list stays as it was.
    }
    if (!self || !rows)
        co_return;
    failures_ = *rows;
    showResult();
}

namespace bulk_message {

QCoro::Task<> open(QWidget *context, BulkMessageArgs args)
{
    const responsive::ContentBuilder build = [args](QWidget *parent) { return new BulkMessageSheet(args, parent); };
    co_await responsive::showAppModal<bool>(context, build);
}

} // namespace bulk_message
