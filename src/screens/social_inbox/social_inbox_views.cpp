#include "screens/comms/social_inbox_views.h"

#include "api/api_client.h"
#include "models/readers.h"
#include "theme.h"
#include "ui/glyph.h"
#include "ui/initials_avatar.h"
#include "ui/network_image.h"
#include "ui/plain_label.h"
#include "widgets/entity_list.h"

#include <QHBoxLayout>
#include <QLabel>

using namespace models;

namespace social_inbox {

const QStringList &platforms()
{
    static const QStringList keys = {QStringLiteral("facebook"), QStringLiteral("instagram"), QStringLiteral("twitter"), QStringLiteral("whatsapp"),
                                     QStringLiteral("telegram"), QStringLiteral("viber"),     QStringLiteral("discord"), QStringLiteral("threads"),
                                     QStringLiteral("youtube"),  QStringLiteral("tiktok"),    QStringLiteral("linkedin")};
    return keys;
}

QString contactName(const Json &conversation)
{
    return personName(conversation, "contact_first_name", "contact_last_name");
}

bool isLinked(const Json &conversation) { return asInt(member(conversation, "contact_id")) > 0; }

QString displayName(const Json &conversation)
{
    const QString contact = contactName(conversation);
    if (isLinked(conversation) && !contact.trimmed().isEmpty())
        return contact;
    const Json &sender = member(conversation, "sender_name");
    if (!sender.is_null())
        return asString(sender);
    return contact.isEmpty() ? entity_list::kDash : contact;
}

QString avatarAddress(const Json &conversation)
{
    return asString(memberElse(conversation, "sender_avatar_url", "contact_avatar_url"));
}

bool passes(const Json &conversation, const std::optional<QString> &platform, const QString &search)
{
    if (platform && *platform != textAt(conversation, "platform"))
        return false;
    return search.isEmpty() || displayName(conversation).toLower().contains(search)
           || textAt(conversation, "last_message").toLower().contains(search);
}

std::optional<QUrl> pictureUrl(const QString &address, bool viaServer)
{
    if (address.trimmed().isEmpty())
        return std::nullopt;
    const QUrl url(viaServer ? ApiClient::instance().publicUrl(address) : address);
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https"))
        return std::nullopt;
    return url;
}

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

QString messageText(const Json &message) { return asString(memberElse(message, "content", "message_text")); }

QString messageKind(const Json &message) { return asString(memberElse(message, "message_type", "media_type")); }

bool isOutbound(const Json &message) { return textAt(message, "direction") == u"outbound"; }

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

QString commentStatus(const Json &comment)
{
    const Json &status = member(comment, "status");
    return status.is_null() ? QStringLiteral("new") : asString(status);
}

QColor stripeColor(const QString &status)
{
    if (status == u"replied")
        return palette::green;
    if (status == u"hidden")
        return T::muted;
    return palette::amber;
}

QString authorName(const Json &comment) { return asString(member(comment, "author_name"), entity_list::kDash); }

QString authorInitial(const Json &comment)
{
    const QString name = authorName(comment);
    return name.isEmpty() ? QStringLiteral("?") : name.left(name.at(0).isHighSurrogate() ? 2 : 1).toUpper();
}

std::optional<Json> syncTarget(const QList<Json> &accounts, const std::optional<QString> &accountId)
{
    QList<Json> facebook;
    for (const Json &account : accounts) {
        if (textAt(account, "platform") == u"facebook")
            facebook.append(account);
    }
    if (!accountId)
        return facebook.size() == 1 ? std::optional<Json>(facebook.first()) : std::nullopt;
    std::optional<Json> target;
    for (const Json &account : facebook) {
        if (QString::number(asInt(member(account, "id"))) == *accountId)
            target = account;
    }
    return target;
}

QWidget *chip(const QString &objectName, const QString &icon, const QString &text, const QColor &color)
{
    auto *box = new QWidget;
    box->setObjectName(objectName);
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 10px; }")
                           .arg(objectName, theme::css(theme::withOpacity(color, 0.12))));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(7, 2, 7, 2);
    row->setSpacing(4);
    if (!icon.isEmpty())
        row->addWidget(new Glyph(icon, 12, color));
    QLabel *label = plainLabel(text, 11, QFont::DemiBold);
    label->setObjectName(objectName + QStringLiteral("Text"));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(color)));
    row->addWidget(label);
    return box;
}

} // namespace social_inbox
