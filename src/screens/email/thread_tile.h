#pragma once
// One thread of the inbox list: the sender's letter with the unread count, the
// subject and the date, the sender with a cleaned preview and, when no account
// filter is set, the mailbox's name. The selected tile is tinted and marked
// on its left edge.

#include "models/email.h"

#include <QWidget>

class QLabel;

namespace email_screen {
// A preview without web addresses (bracketed or bare) and with each run of
// white space as one blank.
QString cleanPreview(const QString &preview);
// The tile's second line: "sender — preview", or the sender alone.
QString previewLine(const EmailThread &thread);
// The mailbox's name on a tile: its label, else its address; empty without both.
QString accountName(const EmailThread &thread);
} // namespace email_screen

class ThreadTile final : public QWidget
{
    Q_OBJECT
public:
    ThreadTile(const EmailThread &thread, bool selected, bool showAccount, QWidget *parent = nullptr);

    const QString &threadId() const { return threadId_; }
    bool isSelected() const { return selected_; }

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildAvatar(const EmailThread &thread);

    QString threadId_;
    bool selected_;
};
