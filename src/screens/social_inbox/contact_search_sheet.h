#pragma once
// The sheet that finds one of the company's contacts for a social conversation
// or comment: it searches for the name it opens with at once and again after
// each pause in typing, and closes with the contact tapped.

#include "models/social_inbox.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <optional>

class QLineEdit;
class QVBoxLayout;

class ContactSearchSheet final : public QWidget
{
    Q_OBJECT
public:
    ContactSearchSheet(const QString &initialQuery, std::chrono::milliseconds pause, QWidget *parent = nullptr);
    ~ContactSearchSheet() override;

    // Opens the sheet over `context`: the contact picked, or none when it was closed without one.
    static QCoro::Task<std::optional<SocialContact>> pick(QWidget *context, QString initialQuery,
                                                 std::chrono::milliseconds pause);

    bool isLoading() const { return loading_; }
    const QList<SocialContact> &results() const { return results_; }
    // Whether the pause after a key still runs (the search not asked for yet).
    bool searchPending() const { return debounce_.isActive(); }

private:
    void search();
    QCoro::Task<> fetch(utils::LatestLoad::Ticket ticket);
    void present();

    bool loading_ = false;
    utils::LatestLoad searches_;   // only the newest search's reply is shown
    QList<SocialContact> results_;
    QTimer debounce_;
    QLineEdit *box_;
    QVBoxLayout *body_;
};

Q_DECLARE_METATYPE(SocialContact)
