#pragma once
// The pop-up of live telephone calls, laid by the shell over every page. It
// keeps its own stream "/sse/calls" (only for a user who may view calls), one
// card per call it hears of, and shows the card made last in the window's
// bottom-right corner: direction, number and name, a new-lead badge, the
// running duration, the status, a comment box and the caller's card. Ended
// calls leave 20 s after the event that ended them; closed, saved and
// dismissed calls never come back (the last 500 of them are remembered).

#include "utils/json.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <memory>

class QFrame;
class QLabel;
class QPlainTextEdit;
class SseConnection;
struct SseEvent;

namespace active_call {

// The seven statuses of a call that has ended.
bool isFinal(const QString &status);
// Whether an update for a call no card shows looks like a real call.
bool looksLikeRealCallEvent(const Json &data);
// The running (or, once ended, the final) duration as "mm:ss"; empty without a start.
QString elapsed(const Json &data, const QDateTime &now);
// The text of an ended call's status.
QString statusText(const QString &status);

struct Timings {
    std::chrono::milliseconds tick{1000};
    std::chrono::milliseconds dismiss{20000};
    std::chrono::milliseconds afterSave{900};
};

constexpr int kMaxDismissed = 500;

} // namespace active_call

class ActiveCallOverlay final : public QWidget
{
    Q_OBJECT
public:
    explicit ActiveCallOverlay(QWidget *parent = nullptr, active_call::Timings timings = active_call::Timings());
    ~ActiveCallOverlay() override;

    // One event of the stream.
    void onEvent(const SseEvent &event);

    int cardCount() const { return int(calls_.size()); }
    // The id of the card shown, 0 when none.
    qint64 shownId() const;
    Json shownData() const;
    bool isTicking() const { return ticker_.isActive(); }
    bool hasConnection() const { return sse_ != nullptr; }
    QFrame *card() const { return card_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Entry;
    using EntryPtr = std::shared_ptr<Entry>;

    void maybeConnect();
    void ensureTicker();
    void scheduleDismiss(const EntryPtr &entry);
    void remove(const EntryPtr &entry);
    QCoro::Task<> saveComment(EntryPtr entry);
    QCoro::Task<> openContact(EntryPtr entry);
    QCoro::Task<> close(EntryPtr entry);
    EntryPtr find(qint64 id) const;

    void present();
    void placeCard();
    void updateDuration();
    QWidget *buildHeader(const Json &data, bool ended, const EntryPtr &entry);

    active_call::Timings timings_;
    SseConnection *sse_ = nullptr;
    QList<EntryPtr> calls_;
    QList<qint64> dismissed_;   // oldest first
    QTimer ticker_;
    QPointer<QFrame> card_;
    QPointer<QLabel> duration_;
};
