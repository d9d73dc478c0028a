#pragma once
// How many records a bulk send covers, how many of them the channel reaches
// and how many messages go out once repeated addresses are dropped; under it
// at most one warning (too many messages, nobody reachable).

#include "areas/bulk_message/bulk_send.h"

#include <QString>
#include <QWidget>
#include <optional>

class QVBoxLayout;

class BulkRecipientsBox final : public QWidget
{
    Q_OBJECT
public:
    struct State {
        QString channel;
        bool selectionMode = false;
        bool loading = true;
        std::optional<QString> error;
        bulk_message::RecipientCounts counts;
        qint64 maxRecipients = 500;
    };

    explicit BulkRecipientsBox(QWidget *parent = nullptr);

    void present(const State &state);

    // The warning under the box, or none.
    static std::optional<QString> warning(const State &state);

private:
    QWidget *funnel(const State &state);

    QVBoxLayout *column_;
    QWidget *content_ = nullptr;
};
