/*
 * Turns stream events into the entries the pop-up reads and times when they leave. onEvent finds
 * or creates an entry, merges the event into it and plans a removal once the call has ended. The
 * timer leads to dismiss, which also remembers the id so that onEvent drops later events for it.
 * saveComment works on the same entries and replaces a planned removal with a shorter one once the
 * comment is stored.
 */
#include "areas/calls/live_calls_area.h"

#include "api/api_client.h"
#include "models/readers.h"
#include "services/realtime.h"
#include "state/app_state.h"

#include <QPointer>
#include <QTimer>
#include <algorithm>

namespace {

bool mayView() { return AppState::userCan(QStringLiteral("calls.view_all")) || AppState::userCan(QStringLiteral("calls.view_own")); }

} // namespace

struct LiveCallsArea::Entry {
    Json data;        // every key the events have sent, the latest value of each
    LiveCall call;    // read from `data` after each event
    bool saving = false;
    bool saved = false;
    std::unique_ptr<QTimer> removal;

    // Replaces top-level keys only: a nested object in `more` takes the place of the old one
    // whole, and keys it does not name keep their values.
    void merge(const Json &more)
    {
        if (more.is_object()) {
            for (auto it = more.begin(); it != more.end(); ++it)
                data[it.key()] = it.value();
        }
        call = LiveCall::fromJson(data);
    }
};

LiveCallsArea::LiveCallsArea(QObject *parent, LiveCallTimings timings) : QObject(parent), timings_(timings) {}

LiveCallsArea::~LiveCallsArea()
{
    // The connection is a child of this object, so QObject would delete it only after this
    // destructor; it is disposed of first, while the members still exist.
    if (sse_)
        sse_->dispose();
    entries_.clear();
}

void LiveCallsArea::maybeConnect()
{
    if (sse_ || !mayView())
        return;
    sse_ = new SseConnection(QStringLiteral("/sse/calls"), this);
    connect(sse_, &SseConnection::eventReceived, this, &LiveCallsArea::onEvent);
    sse_->connectToServer();
}

QList<LiveCall> LiveCallsArea::calls() const
{
    QList<LiveCall> out;
    out.reserve(entries_.size());
    for (const EntryPtr &entry : entries_)
        out.append(entry->call);
    return out;
}

bool LiveCallsArea::isSaving(qint64 id) const
{
    const EntryPtr entry = find(id);
    return entry && entry->saving;
}

bool LiveCallsArea::isSaved(qint64 id) const
{
    const EntryPtr entry = find(id);
    return entry && entry->saved;
}

bool LiveCallsArea::anyLive() const
{
    return std::any_of(entries_.cbegin(), entries_.cend(), [](const EntryPtr &e) { return !e->call.ended(); });
}

LiveCallsArea::EntryPtr LiveCallsArea::find(qint64 id) const
{
    for (const EntryPtr &entry : entries_) {
        if (entry->call.id == id)
            return entry;
    }
    return nullptr;
}

void LiveCallsArea::onEvent(const SseEvent &event)
{
    const bool isNew = event.event == u"call_new";
    if (!isNew && event.event != u"call_updated")
        return;
    const qint64 id = models::asInt(models::member(event.data, "id"));
    // An id of 0 stands for an event without a usable id, which could not be matched to later
    // ones.
    if (id == 0 || dismissed_.contains(id))
        return;
    EntryPtr entry = find(id);
    if (!entry) {
        // A "call_new" skips both checks, so one that has already ended still gets an entry and
        // its removal is planned below.
        if (!isNew && (!live_calls::looksLikeRealCallEvent(event.data)
                       || live_calls::isFinal(models::textAt(event.data, "call_status"))))
            return;
        entry = std::make_shared<Entry>();
        entry->data = Json::object();
        entries_.append(entry);
    }
    entry->merge(event.data);
    // Only the first ending event plans the removal. With 20 s to go, another event 15 s later
    // updates the entry but does not extend its stay, nor does it lengthen the short wait after a
    // save.
    if (entry->call.ended() && !entry->removal)
        scheduleRemoval(entry, timings_.dismiss);
    Q_EMIT changed();
}

void LiveCallsArea::scheduleRemoval(const EntryPtr &entry, std::chrono::milliseconds after)
{
    // Assigning a new timer destroys the earlier one, so an entry has at most one removal pending.
    entry->removal = std::make_unique<QTimer>();
    entry->removal->setSingleShot(true);
    const qint64 id = entry->call.id;
    // Captures the id and not the entry, which owns the timer: a shared pointer here would let the
    // two keep each other alive.
    connect(entry->removal.get(), &QTimer::timeout, this, [this, id] { dismiss(id); });
    entry->removal->start(after);
}

void LiveCallsArea::dismiss(qint64 id)
{
    const EntryPtr entry = find(id);
    if (!entry)
        return;
    dismissed_.append(id);
    while (dismissed_.size() > kMaxDismissed)
        dismissed_.removeFirst();
    entries_.removeOne(entry);
    // Its timer may be the one calling: let it go after this turn.
    if (entry->removal)
        entry->removal.release()->deleteLater();
    Q_EMIT changed();
}

QCoro::Task<std::optional<QString>> LiveCallsArea::saveComment(qint64 id, QString text)
{
    // The shared pointer keeps the entry valid if dismiss takes it off the list during the
    // request; the check before scheduleRemoval then keeps a dismissed call from getting a timer.
    EntryPtr entry = find(id);
    const QString comment = text.trimmed();
    if (!entry || entry->saving || comment.isEmpty())
        co_return std::nullopt;
    QPointer self(this);
    entry->saving = true;
    Q_EMIT changed();
    Json body = Json::object();
    body["comment"] = comment;
    const QString path = QStringLiteral("/calls/") + QString::number(id) + QStringLiteral("/comment");
    std::optional<QString> refusal;
    Json reply;
    try {
        reply = co_await ApiClient::instance().post(path, body);
    } catch (const ApiException &e) {
        refusal = e.error;
    }
    // The area may be destroyed while the request runs, so no member is touched before this check.
    if (!self)
        co_return refusal;
    entry->saving = false;
    if (!refusal) {
        const Json &data = models::member(reply, "data");
        if (const qint64 contact = models::asInt(models::member(data, "contact_id")); contact != 0) {
            // Merging just this key leaves everything the events have sent in place.
            Json known = Json::object();
            known["contact_id"] = contact;
            entry->merge(known);
        }
        entry->saved = true;
        // A removal already planned (the call ended) gives way to the shorter one.
        if (entries_.contains(entry))
            scheduleRemoval(entry, timings_.afterSave);
    }
    Q_EMIT changed();
    co_return refusal;
}
