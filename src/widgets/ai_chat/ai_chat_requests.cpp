/*
 * Runs the chat's slow operations as coroutines that wait on the AssistantArea. A user's turn
 * starts in send(), which either confirms a waiting batch or asks the area for a reply, and
 * takeReply() turns that reply into messages and perhaps a new batch. applyChanges() and
 * rejectChanges() then use up the batch held in pendingChanges_, with selected_ naming the ticked
 * items. The overlay can be destroyed or move to another conversation during a wait, so code that
 * goes on afterwards first checks a QPointer to it and, where it matters, the conversation number.
 */
#include "widgets/ai_chat/ai_chat_overlay.h"

#include "api/api_exception.h"
#include "areas/assistant/assistant_area.h"
#include "areas/assistant/conversation.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "ui/file_dialogs.h"
#include "ui/modal_route.h"
#include "ui/snack_bar.h"
#include "widgets/ai_chat/change_batch.h"
#include "widgets/ai_chat/changes_table.h"
#include "widgets/ai_chat/exec_views.h"
#include "widgets/ai_chat/report_dialog.h"

#include <QFileInfo>
#include <QPlainTextEdit>
#include <QUrl>

// The assistant's conversation with the server: sending in one or two rounds,
// attachments, stored conversations, change batches and reports.
namespace ai_chat {

// ---- Sending --------------------------------------------------------------

QCoro::Task<> AiChatOverlay::sendQuick(QString label)
{
    // The label goes through the input box, so a quick action takes the same path as typed text.
    // While the chat is busy send() returns early and the label stays in the box.
    input_->setPlainText(label);
    co_await send();
}

QCoro::Task<> AiChatOverlay::send()
{
    const QString text = input_->toPlainText().trimmed();
    if (text.isEmpty() || busy_)
        co_return;
    QPointer self(this);
    // A confirm word typed while a batch waits runs the batch instead of asking the assistant.
    // With no batch, or one without items, the same word goes out as an ordinary message.
    if (pendingChanges_ && batchItems(*pendingChanges_) && isConfirmWord(text)) {
        ChatMessage confirm;
        confirm.isUser = true;
        confirm.text = text;
        appendMessage(std::move(confirm));
        area_->addToHistory(QStringLiteral("user"), text);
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
    area_->addToHistory(QStringLiteral("user"), text);
    input_->clear();
    setBusy(true);
    list_->scrollToBottom();

    // Taken before the wait, so the handlers below can tell whether a failure still belongs to the
    // conversation on screen. The file data is a snapshot too: files added or removed later don't
    // alter this request.
    const int conversation = area_->conversation();
    const Json files = readyFiles();
    try {
        const std::optional<AssistantReply> reply = co_await area_->send(text, files);
        if (!self)
            co_return;
        if (!reply)
            co_return;   // a reply to a conversation the user has left
        takeReply(*reply);
    } catch (const ApiException &e) {
        if (!self || !area_->isCurrent(conversation))
            co_return;
        // The exception's own text is preferred; the general message stands in when it is empty.
        appendBot(e.error.isEmpty() ? i18n::tr("ai.error") : e.error);
    } catch (const std::exception &) {
        if (!self || !area_->isCurrent(conversation))
            co_return;
        appendBot(i18n::tr("ai.error"));
    }
    // Reached after a reply and after a reported error alike. The early returns skip it, because
    // the window then shows another conversation or is gone.
    setBusy(false);
    list_->scrollToBottom();
    focusInput();
}

void AiChatOverlay::takeReply(const AssistantReply &reply)
{
    const QString &text = reply.text;
    ChatMessage answer;
    answer.text = text;
    const bool newBatch = reply.batch && batchItems(*reply.batch);
    if (newBatch) {
        const Json &batch = *reply.batch;
        dropTables();
        // The message and the overlay share one batch object, so an edit made in a table over it
        // is what applyChanges() reads later.
        pendingChanges_ = std::make_shared<Json>(batch);
        answer.changes = pendingChanges_;
        // A new batch starts with its items all selected. The set is filled before the message is
        // appended, because a ChangesTable ticks its boxes from it while being built.
        selected_.clear();
        for (const Json &item : *batchItems(batch))
            selected_.insert(itemIndex(item));
    }
    appendMessage(std::move(answer));
    area_->addToHistory(QStringLiteral("model"), text);
    // Results in the reply get a message of their own, but only when the reply brings no new batch
    // to decide on.
    if (!newBatch && !reply.results.isEmpty()) {
        ChatMessage done;
        done.results = reply.results;
        appendMessage(std::move(done));
    }
}

Json AiChatOverlay::readyFiles() const
{
    Json out = Json::array();
    for (const AttachmentPtr &file : files_) {
        // A file whose upload is still running or has failed is left out; with none ready the
        // array is empty.
        if (file->status == u"ready" && file->data)
            out.push_back(*file->data);
    }
    return out;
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
        // Files go up one after another, and the overlay may disappear during any of these waits,
        // so it is checked after each.
        co_await upload(path);
        if (!self)
            co_return;
    }
}

// The path is taken by value so that it lives in the coroutine's frame; a reference could dangle
// once the caller has moved on.
QCoro::Task<> AiChatOverlay::upload(QString path)
{
    QPointer self(this);
    auto file = std::make_shared<Attachment>();
    file->name = QFileInfo(path).fileName();
    // Listed before the upload starts, so the file shows at once. If the user removes it
    // meanwhile, the shared pointer keeps the entry valid and the result lands on an object no
    // longer in files_.
    files_.append(file);
    refreshFiles();
    const std::optional<Json> data = co_await area_->upload(path);
    if (!self)
        co_return;
    file->status = data ? QStringLiteral("ready") : QStringLiteral("error");
    file->data = data;
    refreshFiles();
}

void AiChatOverlay::removeFile(const AttachmentPtr &file)
{
    files_.removeAll(file);
    refreshFiles();
}

// ---- Sessions -----------------------------------------------------------

void AiChatOverlay::openSessions()
{
    showSessions_ = true;
    refreshControls();
    // Not awaited: the panel is drawn right after this from whatever state the area has by then.
    area_->loadSessions();
    showSessionsState();
}

QCoro::Task<> AiChatOverlay::loadSession(QString uuid)
{
    QPointer self(this);
    setSessionsShown(false);
    // Picking the conversation that is already open just closes the panel and keeps its messages
    // and waiting batch.
    if (area_->sessionUuid() == uuid)
        co_return;
    resetMessages();
    dropPending();
    files_.clear();
    refreshFiles();
    showQuick_ = false;
    setBusy(true);
    const std::optional<Fetched<QList<StoredChatMessage>>> stored = co_await area_->openSession(uuid);
    if (!self || !stored)
        co_return;   // left for another conversation meanwhile
    if (stored->failure) {
        resetMessages();
        appendBot(i18n::tr("ai.loadSessionFailed"));
    } else {
        for (const StoredChatMessage &entry : stored->value) {
            ChatMessage message;
            message.isUser = entry.isUser;
            message.text = entry.text;
            appendMessage(std::move(message));
        }
        // A stored conversation without messages gets the welcome line instead of an empty window.
        if (messages_.empty())
            appendBot(i18n::tr("ai.welcome"));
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
    // This second owner keeps the batch alive through the wait and identifies it at the end, even
    // if pendingChanges_ has changed by then.
    const std::shared_ptr<Json> batch = pendingChanges_;
    const Json *live = batchItems(*batch);
    const Json items = live ? *live : Json::array();
    Json selection = Json::array();
    for (const qint64 index : selected_)
        selection.push_back(index);
    // Checked before anything is torn down, so the table and the batch stay and the user can tick
    // an item and try again.
    if (selection.empty()) {
        SnackBar::enqueue(this, i18n::tr("ai.selectAtLeastOne"));
        co_return;
    }
    dropTables();
    setBusy(true);

    // With items 0, 1 and 2 and a selection of 0 and 2, the dialog opens with 0 and 2 running and
    // 1 skipped.
    ProgressMap progress;
    for (const Json &item : items) {
        const qint64 index = itemIndex(item);
        progress[index] = selected_.count(index) ? ProgressEntry{QStringLiteral("running"), i18n::tr("ai.execRunning")}
                                                 : ProgressEntry{QStringLiteral("skipped"), i18n::tr("ai.execSkipped")};
    }
    RouteGeometry geometry;
    geometry.maxWidth = 520;
    auto *route = new ModalRoute(this, geometry, {QColor(0, 0, 0, 140), false, 14});
    // Closing the dialog during the run deletes it through WA_DeleteOnClose. The guarded pointer
    // then turns null and the later updates are skipped, while the run itself goes on.
    QPointer<ExecProgress> dialog = new ExecProgress(ChangeBatchItem::listOf(items), route);
    route->setContent(dialog);
    dialog->setProgress(progress);
    route->setAttribute(Qt::WA_DeleteOnClose);
    dialogOpen_ = true;
    connect(route, &QDialog::finished, this, [this] { dialogOpen_ = false; });
    route->open();

    const int conversation = area_->conversation();
    const Json batchId = models::member(*batch, "batch_id");
    const Json overrides = paramsOverrides(items);
    const Fetched<QList<ChangeBatchResult>> applied = co_await area_->applyBatch(batchId, selection, overrides, items);
    if (!self)
        co_return;
    const bool current = area_->isCurrent(conversation);
    if (applied.ok()) {
        const QList<ChangeBatchResult> &results = applied.value;
        // Results replace the starting entries by index; an item without a result keeps the entry
        // it began with.
        for (const ChangeBatchResult &result : results)
            progress[result.index] = {result.status, result.message};
        const RunCounts counts = countResults(results);
        if (dialog) {
            dialog->setProgress(progress);
            dialog->setSummary(summaryLine(int(results.size()), counts));
        }
        // The dialog reports the outcome in any case, but the chat and its history take it only if
        // the conversation that started the run is still open.
        if (current) {
            ChatMessage done;
            done.results = results;
            appendMessage(std::move(done));
            area_->addToHistory(QStringLiteral("model"), outcomeLine(counts));
            list_->scrollToBottom();
        }
    } else {
        if (dialog)
            dialog->setSummary(*applied.failure);
        if (current)
            appendBot(i18n::tr("ai.applyError"));
    }
    // The batch is used up whether the run succeeded or failed. The pointers are compared so that
    // a newer batch, set during the wait, is not thrown away.
    if (pendingChanges_ == batch)
        pendingChanges_.reset();
    if (current)
        setBusy(false);
}

QCoro::Task<> AiChatOverlay::rejectChanges()
{
    if (!pendingChanges_)
        co_return;
    QPointer self(this);
    // Copied out first, because dropPending() gives up the batch it is read from.
    const Json batchId = models::member(*pendingChanges_, "batch_id");
    dropPending();
    const int conversation = area_->conversation();
    co_await area_->rejectBatch(batchId);
    if (!self || !area_->isCurrent(conversation))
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
    // No choice means there is nothing to report, so no request is made.
    if (!choice)
        co_return;
    const std::optional<QString> refusal = co_await area_->report(choice->reason, choice->details, text);
    if (!self)
        co_return;
    // A returned text is the reason the report was refused and is shown as it is; without one the
    // user is thanked.
    SnackBar::enqueue(this, refusal.value_or(i18n::tr("ai.reportThanks")));
}

} // namespace ai_chat
