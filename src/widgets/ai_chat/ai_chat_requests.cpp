#include "widgets/ai_chat/ai_chat_overlay.h"

#include "api/api_client.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "ui/file_dialogs.h"
#include "ui/modal_route.h"
#include "ui/snack_bar.h"
#include "widgets/ai_chat/change_batch.h"
#include "widgets/ai_chat/changes_table.h"
#include "widgets/ai_chat/conversation.h"
#include "widgets/ai_chat/exec_views.h"
#include "widgets/ai_chat/report_dialog.h"

#include <QFileInfo>
#include <QPlainTextEdit>
#include <QUrl>

// The assistant's conversation with the server: sending in one or two rounds,
// attachments, stored conversations, change batches and reports.
namespace ai_chat {

namespace {

const QString kMessagePath = QStringLiteral("/chat/message");

// The results of a reply or a run: its JSON objects, copied.
Json objectsOf(const Json &list)
{
    Json out = Json::array();
    for (const Json &entry : list) {
        if (entry.is_object())
            out.push_back(entry);
    }
    return out;
}

} // namespace

// ---- Sending --------------------------------------------------------------

QCoro::Task<> AiChatOverlay::sendQuick(QString label)
{
    input_->setPlainText(label);
    co_await send();
}

QCoro::Task<> AiChatOverlay::send()
{
    const QString text = input_->toPlainText().trimmed();
    if (text.isEmpty() || busy_)
        co_return;
    QPointer self(this);
    if (pendingChanges_ && batchItems(*pendingChanges_) && isConfirmWord(text)) {
        ChatMessage confirm;
        confirm.isUser = true;
        confirm.text = text;
        appendMessage(std::move(confirm));
        history_.push_back(historyEntry(QStringLiteral("user"), text));
        input_->clear();
        list_->scrollToBottom();
        co_await applyChanges();
        co_return;
    }
    QStringList names;
    for (const AttachmentPtr &file : std::as_const(files_)) {
        if (file->status == u"ready")
            names << file->name;
    }
    showQuick_ = false;
    ChatMessage mine;
    mine.isUser = true;
    mine.text = text;
    if (!names.isEmpty())
        mine.files = names;
    appendMessage(std::move(mine));
    history_.push_back(historyEntry(QStringLiteral("user"), text));
    input_->clear();
    setBusy(true);
    list_->scrollToBottom();

    const int conversation = conversation_;
    try {
        const std::optional<Json> reply = co_await callChatApi(text, conversation);
        if (!self)
            co_return;
        if (!reply)
            co_return;   // a reply to a conversation the user has left
        takeReply(*reply);
    } catch (const ApiException &e) {
        if (!self || conversation != conversation_)
            co_return;
        appendBot(e.error.isEmpty() ? i18n::tr("ai.error") : e.error);
    } catch (const std::exception &) {
        if (!self || conversation != conversation_)
            co_return;
        appendBot(i18n::tr("ai.error"));
    }
    setBusy(false);
    list_->scrollToBottom();
    focusInput();
}

void AiChatOverlay::takeReply(const Json &reply)
{
    const QString text = models::asString(models::member(reply, "reply"));
    const Json &batch = models::member(reply, "pending_changes");
    ChatMessage answer;
    answer.text = text;
    const bool newBatch = batch.is_object() && batchItems(batch);
    if (newBatch) {
        dropTables();
        pendingChanges_ = std::make_shared<Json>(batch);
        answer.changes = pendingChanges_;
        selected_.clear();
        for (const Json &item : *batchItems(batch))
            selected_.insert(itemIndex(item));
    }
    appendMessage(std::move(answer));
    history_.push_back(historyEntry(QStringLiteral("model"), text));
    const Json &results = models::member(reply, "action_results");
    if (!newBatch && results.is_array() && !results.empty()) {
        ChatMessage done;
        done.results = objectsOf(results);
        appendMessage(std::move(done));
    }
}

Json AiChatOverlay::readyFiles() const
{
    Json out = Json::array();
    for (const AttachmentPtr &file : files_) {
        if (file->status == u"ready" && file->data)
            out.push_back(*file->data);
    }
    return out;
}

QCoro::Task<Json> AiChatOverlay::postMessage(QString text, std::optional<Json> attach)
{
    Json body = Json::object();
    body["message"] = text;
    body["history"] = safeHistory(history_);
    body["attach"] = attach.value_or(Json::array());
    if (attach)
        body["round"] = 2;
    body["session_uuid"] = sessionUuid_ ? Json(*sessionUuid_) : Json(nullptr);
    body["files"] = readyFiles();
    body["ui_lang"] = L10n::currentLang();
    const Json reply = co_await ApiClient::instance().post(kMessagePath, body, true);
    co_return reply;
}

QCoro::Task<std::optional<Json>> AiChatOverlay::callChatApi(QString text, int conversation)
{
    QPointer self(this);
    Json reply = co_await postMessage(text, std::nullopt);
    for (int round = 1;; ++round) {
        if (!self || conversation != conversation_)
            co_return std::nullopt;
        const Json &uuid = models::member(reply, "session_uuid");
        if (!uuid.is_null())
            sessionUuid_ = models::asString(uuid);
        if (round == 2 || !models::member(reply, "reply").is_null())
            co_return reply;
        const Json &needs = models::member(reply, "needs");
        const Json attach = needs.is_array() ? needs : Json::array();
        reply = co_await postMessage(text, attach);
    }
}

// ---- Attachments --------------------------------------------------------

QCoro::Task<> AiChatOverlay::attach()
{
    QPointer self(this);
    const QString filter =
        i18n::tr("ai.attachFile") + QStringLiteral(" (*.txt *.csv *.xls *.xlsx *.pdf *.doc *.docx)");
    const QStringList paths = co_await file_dialogs::askOpenPaths(this, i18n::tr("ai.attachFile"), filter);
    if (!self)
        co_return;
    for (const QString &path : paths) {
        if (path.isEmpty())
            continue;
        co_await upload(path);
        if (!self)
            co_return;
    }
}

QCoro::Task<> AiChatOverlay::upload(QString path)
{
    QPointer self(this);
    auto file = std::make_shared<Attachment>();
    file->name = QFileInfo(path).fileName();
    files_.append(file);
    refreshFiles();
    try {
        const Json reply = co_await ApiClient::instance().uploadFile(QStringLiteral("/chat/upload"), path, {},
                                                                     QStringLiteral("file"), true);
        if (!self)
            co_return;
        const Json &data = models::member(reply, "data");
        file->status = data.is_object() ? QStringLiteral("ready") : QStringLiteral("error");
        if (data.is_object())
            file->data = data;
    } catch (const std::exception &) {
        if (!self)
            co_return;
        file->status = QStringLiteral("error");
    }
    refreshFiles();
}

void AiChatOverlay::removeFile(const AttachmentPtr &file)
{
    files_.removeAll(file);
    refreshFiles();
}

// ---- Sessions -----------------------------------------------------------

QCoro::Task<> AiChatOverlay::openSessions()
{
    QPointer self(this);
    showSessions_ = true;
    sessionsLoading_ = true;
    sessionsError_ = false;
    sessionsPanel_->showLoading();
    refreshControls();
    const int load = ++sessionsLoad_;
    try {
        const Json reply = co_await ApiClient::instance().get(QStringLiteral("/chat/sessions"), {}, true);
        if (!self || load != sessionsLoad_)
            co_return;
        const Json &list = models::optionalList(reply, "sessions");
        for (const Json &session : list) {
            if (!session.is_object())
                throw models::FormatError("a session that is no object");
        }
        sessions_ = list;
    } catch (const std::exception &) {
        if (!self || load != sessionsLoad_)
            co_return;
        sessionsError_ = true;
    }
    sessionsLoading_ = false;
    if (sessionsError_)
        sessionsPanel_->showFailed();
    else
        sessionsPanel_->showSessions(sessions_, sessionUuid_);
}

QCoro::Task<> AiChatOverlay::loadSession(QString uuid)
{
    QPointer self(this);
    setSessionsShown(false);
    if (sessionUuid_ && *sessionUuid_ == uuid)
        co_return;
    const int conversation = ++conversation_;
    resetMessages();
    history_ = Json::array();
    dropPending();
    files_.clear();
    refreshFiles();
    showQuick_ = false;
    setBusy(true);
    try {
        const QString path = QStringLiteral("/chat/sessions/") + QString::fromUtf8(QUrl::toPercentEncoding(uuid))
                             + QStringLiteral("/messages");
        const Json reply = co_await ApiClient::instance().get(path, {}, true);
        if (!self || conversation != conversation_)
            co_return;
        sessionUuid_ = uuid;
        const Json &stored = models::optionalList(reply, "messages");
        for (const Json &entry : stored) {
            if (!entry.is_object())
                throw models::FormatError("a stored message that is no object");
            const QString text = restoredText(models::textAt(entry, "message"));
            if (text.isEmpty())
                continue;
            ChatMessage message;
            message.isUser = models::textAt(entry, "role") == u"user";
            message.text = text;
            const QString role = message.isUser ? QStringLiteral("user") : QStringLiteral("model");
            appendMessage(std::move(message));
            history_.push_back(historyEntry(role, text));
        }
        if (messages_.empty())
            appendBot(i18n::tr("ai.welcome"));
    } catch (const std::exception &) {
        if (!self || conversation != conversation_)
            co_return;
        resetMessages();
        appendBot(i18n::tr("ai.loadSessionFailed"));
    }
    setBusy(false);
    list_->scrollToBottom();
    focusInput();
}

// ---- Change batches -----------------------------------------------------

QCoro::Task<> AiChatOverlay::applyChanges()
{
    if (!pendingChanges_)
        co_return;
    QPointer self(this);
    const std::shared_ptr<Json> batch = pendingChanges_;
    const Json *live = batchItems(*batch);
    const Json items = live ? *live : Json::array();
    Json selection = Json::array();
    for (const qint64 index : selected_)
        selection.push_back(index);
    if (selection.empty()) {
        SnackBar::enqueue(this, i18n::tr("ai.selectAtLeastOne"));
        co_return;
    }
    dropTables();
    setBusy(true);

    ProgressMap progress;
    for (const Json &item : items) {
        const qint64 index = itemIndex(item);
        progress[index] = selected_.count(index) ? ProgressEntry{QStringLiteral("running"), i18n::tr("ai.execRunning")}
                                                 : ProgressEntry{QStringLiteral("skipped"), i18n::tr("ai.execSkipped")};
    }
    RouteGeometry geometry;
    geometry.maxWidth = 520;
    auto *route = new ModalRoute(this, geometry, {QColor(0, 0, 0, 140), false, 14});
    QPointer<ExecProgress> dialog = new ExecProgress(items, route);
    route->setContent(dialog);
    dialog->setProgress(progress);
    route->setAttribute(Qt::WA_DeleteOnClose);
    dialogOpen_ = true;
    connect(route, &QDialog::finished, this, [this] { dialogOpen_ = false; });
    route->open();

    const int conversation = conversation_;
    Json body = Json::object();
    body["batch_id"] = models::member(*batch, "batch_id");
    body["selected_indices"] = selection;
    body["session_uuid"] = sessionUuid_ ? Json(*sessionUuid_) : Json(nullptr);
    body["params_overrides"] = paramsOverrides(items);
    try {
        const Json reply = co_await ApiClient::instance().post(QStringLiteral("/chat/execute-batch"), body, true);
        if (!self)
            co_return;
        Json results = models::optionalList(reply, "results");
        for (Json &result : results) {
            if (!result.is_object())
                throw models::FormatError("a result that is no object");
            progress[itemIndex(result)] = {models::textAt(result, "status"), models::textAt(result, "message")};
        }
        const RunCounts counts = countResults(results);
        if (dialog) {
            dialog->setProgress(progress);
            dialog->setSummary(summaryLine(int(results.size()), counts));
        }
        for (Json &result : results) {
            if (result.contains("description"))
                continue;
            result["description"] = nullptr;
            for (const Json &item : items) {
                if (itemIndex(item) == itemIndex(result))
                    result["description"] = models::member(item, "description");
            }
        }
        if (conversation == conversation_) {
            ChatMessage done;
            done.results = results;
            appendMessage(std::move(done));
            history_.push_back(historyEntry(QStringLiteral("model"), outcomeLine(counts)));
            list_->scrollToBottom();
        }
    } catch (const ApiException &e) {
        if (!self)
            co_return;
        if (dialog)
            dialog->setSummary(e.error);
        if (conversation == conversation_)
            appendBot(i18n::tr("ai.applyError"));
    } catch (const std::exception &) {
        if (!self)
            co_return;
        if (dialog)
            dialog->setSummary(i18n::tr("ai.applyError"));
        if (conversation == conversation_)
            appendBot(i18n::tr("ai.applyError"));
    }
    if (pendingChanges_ == batch)
        pendingChanges_.reset();
    if (conversation == conversation_)
        setBusy(false);
}

QCoro::Task<> AiChatOverlay::rejectChanges()
{
    if (!pendingChanges_)
        co_return;
    QPointer self(this);
    Json body = Json::object();
    body["batch_id"] = models::member(*pendingChanges_, "batch_id");
    body["session_uuid"] = sessionUuid_ ? Json(*sessionUuid_) : Json(nullptr);
    dropPending();
    const int conversation = conversation_;
    try {
        co_await ApiClient::instance().post(QStringLiteral("/chat/reject-batch"), body, true);
    } catch (const std::exception &) {
        // The batch is gone either way.
    }
    if (!self || conversation != conversation_)
        co_return;
    appendBot(i18n::tr("ai.rejected"));
}

// ---- Reports --------------------------------------------------------------

QCoro::Task<> AiChatOverlay::reportMessage(QString text)
{
    QPointer self(this);
    dialogOpen_ = true;
    const std::optional<ReportChoice> choice = co_await ReportDialog::ask(this);
    if (!self)
        co_return;
    dialogOpen_ = false;
    if (!choice)
        co_return;
    Json body = Json::object();
    body["session_uuid"] = sessionUuid_ ? Json(*sessionUuid_) : Json(nullptr);
    body["reason"] = choice->reason;
    body["details"] = choice->details;
    body["message_text"] = text;
    QString note;
    try {
        co_await ApiClient::instance().post(QStringLiteral("/chat/report"), body, true);
        note = i18n::tr("ai.reportThanks");
    } catch (const ApiException &e) {
        note = e.error.isEmpty() ? i18n::tr("ai.reportError") : e.error;
    } catch (const std::exception &) {
        note = i18n::tr("ai.reportError");
    }
    if (!self)
        co_return;
    SnackBar::enqueue(this, note);
}

} // namespace ai_chat
