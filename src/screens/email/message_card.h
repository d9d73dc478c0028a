#pragma once
// One e-mail of a thread as a card: direction, sender and date, the
// recipients, the body and the AI summary as selectable plain text, and a chip
// per attachment that asks for its download.

#include "models/email.h"

#include <QFrame>
#include <functional>

class MessageCard final : public QFrame
{
    Q_OBJECT
public:
    // `download` gets the position of the chosen attachment in the message.
    MessageCard(const EmailMessage &message, std::function<void(int)> download, QWidget *parent = nullptr);

    // The shown name of an attachment: its file name, "attachment" without one.
    static QString attachmentName(const EmailAttachment &attachment);

private:
    QWidget *buildTopRow(const EmailMessage &message);
    QWidget *buildSummary(const QString &summary);
    QWidget *buildAttachments(const EmailMessage &message);

    std::function<void(int)> download_;
};
