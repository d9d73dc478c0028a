#pragma once
// The pop-up of live telephone calls, laid by the shell over every page, over
// its LiveCallsArea (the stream, the calls heard of, which leave and when).
// It shows the call heard of last in the window's bottom-right corner, above
// the assistant's button, without taking the keyboard:
// direction, number and name, a new-lead badge, the running duration, the
// status, a comment box and the caller's card.

#include "areas/calls/live_calls_area.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <chrono>

class QFrame;
class QLabel;
class QPlainTextEdit;
struct SseEvent;

namespace active_call {

// The text of an ended call's status.
QString statusText(const QString &status);

struct Timings {
    std::chrono::milliseconds tick{1000};
    std::chrono::milliseconds dismiss{20000};
    std::chrono::milliseconds afterSave{900};
};

constexpr int kMaxDismissed = LiveCallsArea::kMaxDismissed;

} // namespace active_call

class ActiveCallOverlay final : public QWidget
{
    Q_OBJECT
public:
    explicit ActiveCallOverlay(QWidget *parent = nullptr, active_call::Timings timings = active_call::Timings());
    ~ActiveCallOverlay() override;

    // One event of the stream.
    void onEvent(const SseEvent &event);

    LiveCallsArea *area() const { return area_; }
    int cardCount() const { return area_->count(); }
    // The id of the card shown, 0 when none.
    qint64 shownId() const;
    LiveCall shownCall() const;
    bool isTicking() const { return ticker_.isActive(); }
    bool hasConnection() const { return area_->hasConnection(); }
    QFrame *card() const { return card_; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void ensureTicker();
    // Gives every call held a comment box of its own, and lets the boxes of the gone go.
    void syncComments();
    QCoro::Task<> saveComment(qint64 id);
    QCoro::Task<> openContact(qint64 id);
    QCoro::Task<> close(qint64 id);

    void present();
    void letKeyboardIn(bool in);
    void retranslate();
    void placeCard();
    void updateDuration();
    QWidget *buildHeader(const LiveCall &data, bool ended, qint64 id);

    active_call::Timings timings_;
    LiveCallsArea *area_;
    // The comment box of each call held: a child of the overlay, lent to the card that shows it.
    QHash<qint64, QPointer<QPlainTextEdit>> comments_;
    QTimer ticker_;
    QPointer<QFrame> card_;
    // Whether the card's controls take Tab now (the keyboard is in the card).
    bool keyboardIn_ = false;
    qint64 cardId_ = 0;   // the call the card shows
    QPointer<QLabel> duration_;
};
