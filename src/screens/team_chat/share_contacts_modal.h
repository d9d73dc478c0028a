#pragma once
// The picker of customers and leads to share in the next team-chat message:
// a type chip, a search (350 ms after the last change), up to 200 contacts of
// the server's, each ticked on or off. It closes with the chosen contacts in
// the order of choice (add) or with nothing (close, cancel).

#include "models/team_chat.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QList>
#include <QMetaType>
#include <QTimer>
#include <QWidget>
#include <optional>

class ChipGroup;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QVBoxLayout;

class ShareContactsModal final : public QWidget
{
    Q_OBJECT
public:
    ShareContactsModal(const QList<ChatContact> &initial, QWidget *parent = nullptr);

    // Opens the picker over `context`: the chosen list, or none when it was closed without one.
    static QCoro::Task<std::optional<QList<ChatContact>>> open(QWidget *context, QList<ChatContact> initial);

    const QList<ChatContact> &chosen() const { return selected_; }
    bool isLoading() const { return loading_; }
    // Whether the pause after a change of the search still runs (the load not asked for yet).
    bool searchPending() const { return debounce_.isActive(); }

private:
    void startLoad();
    QCoro::Task<> fetch(utils::LatestLoad::Ticket ticket);
    void toggle(const ChatContact &contact);
    void present();

    int filter_ = 0;
    bool loading_ = true;
    utils::LatestLoad loads_;   // the reply of the newest request is the one shown
    QList<ChatContact> results_;
    QList<ChatContact> selected_;   // in the order chosen
    QTimer debounce_;
    QLineEdit *search_;
    QStackedWidget *body_;
    QVBoxLayout *rows_;
    QLabel *count_;
};

Q_DECLARE_METATYPE(QList<ChatContact>)
