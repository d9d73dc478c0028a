#pragma once
// The picker of customers and leads to share in the next team-chat message:
// a type chip, a search (350 ms after the last change), up to 200 contacts of
// the server's, each ticked on or off. It closes with the chosen contacts in
// the order of choice (add) or with nothing (close, cancel).

#include "utils/json.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QList>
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
    ShareContactsModal(const QList<Json> &initial, QWidget *parent = nullptr);

    // Opens the picker over `context`: the chosen list, or none when it was closed without one.
    static QCoro::Task<std::optional<QList<Json>>> open(QWidget *context, QList<Json> initial);

    QList<Json> chosen() const;
    bool isLoading() const { return loading_; }
    // Whether the pause after a change of the search still runs (the load not asked for yet).
    bool searchPending() const { return debounce_.isActive(); }

private:
    void startLoad();
    QCoro::Task<> fetch(utils::LatestLoad::Ticket ticket);
    void toggle(const Json &contact);
    void present();

    int filter_ = 0;
    bool loading_ = true;
    utils::LatestLoad loads_;   // the reply of the newest request is the one shown
    QList<Json> results_;
    QList<std::pair<qint64, Json>> selected_;   // in the order chosen
    QTimer debounce_;
    QLineEdit *search_;
    QStackedWidget *body_;
    QVBoxLayout *rows_;
    QLabel *count_;
};
