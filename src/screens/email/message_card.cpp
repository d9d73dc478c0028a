/*
 * Builds a thread message into a finished card in one pass: the constructor stacks the top row,
 * the recipients, the body, the summary and the attachment chips, and leaves out the parts the
 * message has no data for. The message is read during construction and not kept, so a changed
 * message needs a new card. What outlives the constructor is the download callback, which a chip
 * calls with its attachment's position. Object names serve as style sheet selectors for the card
 * and the summary box.
 */
#include "screens/email/message_card.h"

#include "i18n/i18n.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/elided_label.h"
#include "ui/flow_layout.h"
#include "ui/icons.h"
#include "ui/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Body and summary stay plain text, yet can be selected and copied.
QLabel *selectableText(const QString &text, double pixels)
{
    QLabel *label = wrappedLabel(text, pixels);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

} // namespace

MessageCard::MessageCard(const EmailMessage &message, std::function<void(int)> download, QWidget *parent)
    : QFrame(parent), download_(std::move(download))
{
    setObjectName(QStringLiteral("emailMessage"));
    const bool outbound = message.direction == u"outbound";
    setProperty("direction", message.direction);
    setAttribute(Qt::WA_StyledBackground);
    // The theme's container colour is already a light tint of the accent.
    const QColor fill = outbound ? theme::colorScheme().primaryContainer : T::card;
    // The id selector keeps the border and the background on the card itself; a bare declaration
    // would spread to the labels inside it.
    setStyleSheet(QStringLiteral("#emailMessage { background: %1; border: 1px solid %2; border-radius: 12px; }")
                      .arg(theme::css(fill), theme::css(T::border)));

    auto *column = ui::paddedColumn(this, {14, 12, 14, 12}, 4);
    column->addWidget(buildTopRow(message));
    if (!message.toAddresses.isEmpty()) {
        ElidedLabel *to = elidedLine(i18n::tr("email.to") + QStringLiteral(": ") + message.toAddresses.join(QStringLiteral(", ")),
                                     12, T::muted);
        to->setObjectName(QStringLiteral("emailMessageTo"));
        column->addWidget(to);
    }
    column->addSpacing(4);
    QLabel *body = selectableText(message.displayBody(), 13.5);
    body->setObjectName(QStringLiteral("emailMessageBody"));
    column->addWidget(body);
    // A missing summary and an empty one are treated alike, so no tinted box appears with just its
    // prefix in it.
    if (message.aiSummary && !message.aiSummary->isEmpty())
        column->addWidget(buildSummary(*message.aiSummary));
    if (!message.attachments.isEmpty())
        column->addWidget(buildAttachments(message));
}

QString MessageCard::attachmentName(const EmailAttachment &attachment)
{
    return attachment.filename.value_or(QStringLiteral("attachment"));
}

QWidget *MessageCard::buildTopRow(const EmailMessage &message)
{
    auto *rowBox = new QWidget;
    auto *row = ui::bareRow(rowBox, 6);
    // Anything but the exact text "outbound" is drawn as incoming, an unknown direction included.
    const bool outbound = message.direction == u"outbound";
    QLabel *direction = iconLabel(outbound ? QStringLiteral("north_east") : QStringLiteral("south_west"),
                                  outbound ? T::accent : palette::green, 14);
    // The arrow is a picture, so the direction is also given in words for screen readers.
    direction->setAccessibleName(i18n::tr(outbound ? "contacts.outbound" : "contacts.inbound"));
    row->addWidget(direction);
    ElidedLabel *sender = elidedLine(message.senderLabel(), 13.5, T::text, QFont::Bold);
    sender->setObjectName(QStringLiteral("emailMessageSender"));
    // The stretch gives the sender the spare width, which keeps the date at the right edge; a long
    // sender is elided instead of pushing the date out.
    row->addWidget(sender, 1);
    if (message.date) {
        QLabel *date = plainLabel(i18n::fmtShortDateTime(*message.date), 11.5);
        date->setObjectName(QStringLiteral("emailMessageDate"));
        row->addWidget(date);
    }
    return rowBox;
}

QWidget *MessageCard::buildSummary(const QString &summary)
{
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("emailMessageSummary"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#emailMessageSummary { background: %1; border-radius: 8px; }")
                           .arg(theme::css(theme::withOpacity(T::accent, 0.08))));
    auto *row = ui::paddedRow(box, {10, 8, 10, 8}, 8);
    row->addWidget(iconLabel(QStringLiteral("auto_awesome"), T::accent, 16), 0, Qt::AlignTop);
    // The prefix is the product's own mark, the same in every language.
    QLabel *text = selectableText(QStringLiteral("AI: ") + summary, 12.5);
    text->setObjectName(QStringLiteral("emailMessageSummaryText"));
    row->addWidget(text, 1);
    // The gap of 6 px above the summary sits in an outer widget. As a margin of the box's own
    // layout it would be filled with the tint.
    QWidget *outer = new QWidget;
    auto *column = new QVBoxLayout(outer);
    column->setContentsMargins(0, 6, 0, 0);
    column->addWidget(box);
    return outer;
}

QWidget *MessageCard::buildAttachments(const EmailMessage &message)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("emailMessageAttachments"));
    FlowLayout *flow = ui::paddedFlow(box, {0, 6, 0, 0}, 6, 6);
    for (int position = 0; position < message.attachments.size(); ++position) {
        const QString name = attachmentName(message.attachments.at(position));
        // A lone "&" in a button text would mark a shortcut instead of showing.
        auto *chip = new QPushButton(QString(name).replace(u'&', QStringLiteral("&&")));
        chip->setObjectName(QStringLiteral("emailAttachment"));
        chip->setProperty("variant", QStringLiteral("outlined"));
        chip->setIcon(icons::icon(QStringLiteral("attach_file"), &T::text));
        // The accessible name takes the unescaped file name: for "R&D.pdf" the button text holds
        // "R&&D.pdf", while a screen reader gets "R&D.pdf".
        chip->setAccessibleName(name);
        chip->setStyleSheet(QStringLiteral("padding: 6px 12px; font-weight: 500;"));
        // The position is captured by value because the loop variable and the message reference
        // are gone by the time of a click. The callback must not be empty, since calling an empty
        // std::function throws.
        connect(chip, &QPushButton::clicked, this, [this, position] { download_(position); });
        flow->addWidget(chip);
    }
    return box;
}
