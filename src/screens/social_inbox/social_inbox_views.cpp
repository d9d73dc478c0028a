/*
 * Builds the widgets of a conversation and the small marks around it. messageRows() turns the
 * messages into rows that know whether a day separator goes above them, and messageRow() draws one
 * such row: the separator if there is one, then the bubble, right for outbound and left otherwise.
 * A bubble is drawn once from its message and does not follow later changes, so a changed message
 * needs a new widget. The widgets are returned without a parent: the caller has to put them in a
 * layout or delete them.
 */
#include "screens/social_inbox/social_inbox_views.h"

#include "areas/social_inbox/social_requests.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/glyph.h"
#include "ui/initials_avatar.h"
#include "ui/network_image.h"
#include "ui/plain_label.h"

#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The widest a bubble gets, in pixels. kBubbleText depends on it and on the side margins set in
// bubble(): 420 - 12 - 12 = 396, so the three have to change together.
constexpr int kBubbleWidth = 420;
constexpr int kBubbleText = 396;   // the bubble less its margins

QWidget *daySeparator(const QDate &day)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("socialDay"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 6, 0, 6);
    // Makes a new rule on each call, since one widget cannot stand in a layout twice. The equal
    // stretch of the two rules keeps the label in the middle.
    const auto line = [] {
        auto *rule = new QFrame;
        rule->setFixedHeight(1);
        rule->setStyleSheet(QStringLiteral("background: %1;").arg(theme::css(T::cardHover)));
        return rule;
    };
    row->addWidget(line(), 1);
    // The formatter takes a date with a time. Noon exists on days when a clock change skips
    // midnight, so the label keeps the right date.
    QLabel *label = mutedLabel(i18n::fmtShortDate(QDateTime(day, QTime(12, 0))), 11);
    label->setObjectName(QStringLiteral("socialDayLabel"));
    row->addWidget(label);
    row->addWidget(line(), 1);
    return box;
}

QWidget *attachmentLine(const QString &icon, const QColor &color)
{
    auto *line = new QWidget;
    line->setObjectName(QStringLiteral("socialAttachment"));
    line->setProperty("icon", icon);
    auto *row = ui::bareRow(line, 6);
    row->addWidget(new Glyph(icon, 16, color));
    QLabel *label = plainLabel(i18n::tr("social.attachment"), 12.5);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(color)));
    row->addWidget(label);
    row->addStretch(1);
    return line;
}

// Stacks the parts from top to bottom: media, text, then a foot with time and mark. Each part is
// left out when the message has nothing for it, but a message with neither media nor text still
// gets a dash, so no bubble is empty.
QWidget *bubble(const SocialMessage &message)
{
    const bool outbound = message.isOutbound();
    const QColor secondary = outbound ? theme::withOpacity(Qt::white, 0.7) : T::muted;
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("socialBubble"));
    frame->setProperty("outbound", outbound);
    frame->setMaximumWidth(kBubbleWidth);
    // The selector names this one frame. QLabel derives from QFrame, so a bare QFrame rule would
    // also give the labels inside a rounded background of their own.
    frame->setStyleSheet(QStringLiteral("QFrame#socialBubble { background: %1; border-radius: 12px; }")
                             .arg(theme::css(outbound ? T::accentDark : T::cardHover)));
    auto *column = ui::paddedColumn(frame, {12, 8, 12, 6}, 4);
    const QString &media = message.mediaUrl;
    if (!media.isEmpty() && (message.kind == u"image" || message.kind == u"photo")) {
        // An address that pictureUrl() turns down gets the broken picture line at once. One that
        // it accepts but that fails to load ends on the same line through setFallback(), so both
        // cases look alike.
        if (const std::optional<QUrl> url = social_inbox::pictureUrl(media, true)) {
            NetworkImageOptions options;
            options.radius = 8;
            options.description = i18n::tr("social.attachment");
            auto *picture = new NetworkImage(*url, QSize(220, 160), options);
            picture->setObjectName(QStringLiteral("socialPicture"));
            picture->setFixedSize(220, 160);
            picture->setFallback(attachmentLine(QStringLiteral("broken_image"), secondary));
            column->addWidget(picture);
        } else {
            column->addWidget(attachmentLine(QStringLiteral("broken_image"), secondary));
        }
    } else if (!media.isEmpty()) {
        // Media of any kind other than a picture is only named, not shown: "video" gets the camera
        // icon and every other kind, an empty one included, the paper clip.
        column->addWidget(attachmentLine(message.kind == u"video" ? QStringLiteral("videocam") : QStringLiteral("attach_file"),
                                         secondary));
    }
    if (!message.text.isEmpty()) {
        QLabel *body = wrappedLabel(message.text, 13.5);
        body->setObjectName(QStringLiteral("socialBubbleText"));
        body->setTextInteractionFlags(Qt::TextSelectableByMouse);
        body->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(outbound ? QColor(Qt::white) : T::text)));
        // A wrapping label asks for little width; the bubble fits its longest line up to its limit.
        int longest = 0;
        // Measured with the label's own font, line by line, because a line break in the text
        // starts a new line in the bubble too.
        for (const QString &line : message.text.split(u'\n'))
            longest = qMax(longest, body->fontMetrics().horizontalAdvance(line));
        // The 4 pixels are slack over the measured width. Lines of 30 and 120 pixels give a
        // minimum of 124; a line of 900 gives 396, and the label wraps it.
        body->setMinimumWidth(qMin(longest + 4, kBubbleText));
        column->addWidget(body);
    } else if (media.isEmpty()) {
        // Reached only without text and without media; a picture with no caption gets no dash.
        QLabel *none = plainLabel(i18n::kDash, 13.5);
        none->setObjectName(QStringLiteral("socialBubbleText"));
        none->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(secondary)));
        column->addWidget(none);
    }
    auto *foot = ui::rowIn(column, 4);
    foot->addStretch(1);
    if (message.createdAt) {
        QLabel *time = plainLabel(i18n::fmtShortDateTime(*message.createdAt), 10);
        time->setObjectName(QStringLiteral("socialBubbleTime"));
        time->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(secondary)));
        foot->addWidget(time);
    }
    if (outbound) {
        // Inbound messages never get a mark, and an outbound one with a status that statusMark()
        // does not know shows only its time.
        if (const std::optional<social_inbox::StatusMark> mark = social_inbox::statusMark(message.status)) {
            auto *glyph = new Glyph(mark->icon, 12, mark->color);
            glyph->setObjectName(QStringLiteral("socialStatusMark"));
            glyph->setProperty("status", message.status);
            glyph->setAccessibleName(message.status);
            foot->addWidget(glyph);
        }
    }
    return frame;
}

// The day is taken after the change to local time, as the two can differ: 23:30 UTC is already the
// next day at UTC+4. A message without a time has no day.
std::optional<QDate> localDay(const SocialMessage &message)
{
    const std::optional<QDateTime> at = models::localTime(message.createdAt);
    return at ? std::optional<QDate>(at->date()) : std::nullopt;
}

} // namespace

namespace social_inbox {

const QStringList &platforms()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QStringList keys = {QStringLiteral("facebook"), QStringLiteral("instagram"), QStringLiteral("twitter"), QStringLiteral("whatsapp"),
                                     QStringLiteral("telegram"), QStringLiteral("viber"),     QStringLiteral("discord"), QStringLiteral("threads"),
                                     QStringLiteral("youtube"),  QStringLiteral("tiktok"),    QStringLiteral("linkedin")};
    return keys;
}

// Initials stand in only when pictureUrl() gives no address. Both widgets are fixed to the same
// square, so a row is laid out alike with either.
QWidget *avatar(const QString &address, bool viaServer, const QString &name, int size)
{
    if (const std::optional<QUrl> url = pictureUrl(address, viaServer)) {
        NetworkImageOptions options;
        options.circle = true;
        options.placeholderIcon = QString();
        options.fallbackIcon = QString();   // a failed picture leaves the plain circle
        options.description = name;
        auto *picture = new NetworkImage(*url, QSize(size, size), options);
        picture->setObjectName(QStringLiteral("socialAvatarPicture"));
        picture->setFixedSize(size, size);
        return picture;
    }
    auto *initials = new InitialsAvatar(name, size);
    initials->setObjectName(QStringLiteral("socialAvatarInitials"));
    initials->setFixedSize(size, size);
    return initials;
}

// "delivered" and "read" share an icon and differ only in colour, faint against full white. The
// match is exact, so "Sent" or an empty status has no mark.
std::optional<StatusMark> statusMark(const QString &status)
{
    const QColor faint = theme::withOpacity(Qt::white, 0.7);
    if (status == u"pending")
        return StatusMark{QStringLiteral("schedule"), faint};
    if (status == u"sent")
        return StatusMark{QStringLiteral("check"), faint};
    if (status == u"delivered")
        return StatusMark{QStringLiteral("done_all"), faint};
    if (status == u"read")
        return StatusMark{QStringLiteral("done_all"), Qt::white};
    if (status == u"failed")
        return StatusMark{QStringLiteral("error"), QColor::fromRgb(0xFFD740)};   // amber A200
    return std::nullopt;
}

QList<MessageRow> messageRows(const QList<SocialMessage> &messages)
{
    QList<MessageRow> rows;
    rows.reserve(messages.size());
    std::optional<QDate> before;
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const std::optional<QDate> day = localDay(messages.at(i));
        // A row carries its day only where that differs from the day of the message just before:
        // Monday, Monday, Tuesday gives Monday, none, Tuesday. The comparison looks one message
        // back, so the list has to come in the order of display.
        rows.append({messages.at(i), day && (i == 0 || before != day) ? day : std::nullopt});
        before = day;
    }
    return rows;
}

QWidget *messageRow(const MessageRow &row)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("socialMessageRow"));
    auto *column = ui::paddedColumn(box, {0, 0, 0, 8}, 0);
    if (row.day)
        column->addWidget(daySeparator(*row.day));
    // With an alignment set the layout gives the bubble its own preferred width; without one it
    // would stretch it across the row, up to its maximum.
    column->addWidget(bubble(row.message), 0, row.message.isOutbound() ? Qt::AlignRight : Qt::AlignLeft);
    return box;
}

QColor stripeColor(const QString &status)
{
    if (status == u"replied")
        return palette::green;
    if (status == u"hidden")
        return T::muted;
    // Every other status, an empty or unknown one included, counts as still waiting for attention.
    return palette::amber;
}

QWidget *chip(const QString &objectName, const QString &icon, const QString &text, const QColor &color)
{
    auto *box = new QWidget;
    box->setObjectName(objectName);
    box->setAttribute(Qt::WA_StyledBackground);
    // The object name becomes a style sheet selector, so it has to be a plain identifier without
    // spaces. The label below gets a name of its own, which keeps the background off it.
    box->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 10px; }")
                           .arg(objectName, theme::css(theme::withOpacity(color, 0.12))));
    auto *row = ui::paddedRow(box, {7, 2, 7, 2}, 4);
    if (!icon.isEmpty())
        row->addWidget(new Glyph(icon, 12, color));
    QLabel *label = plainLabel(text, 11, QFont::DemiBold);
    label->setObjectName(objectName + QStringLiteral("Text"));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(color)));
    row->addWidget(label);
    return box;
}

} // namespace social_inbox
