#include "screens/team/team_pieces.h"

#include "areas/team/team_area.h"
#include "i18n/i18n.h"
#include "models/team.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/flow_layout.h"
#include "ui/initials_avatar.h"
#include "ui/network_image.h"
#include "ui/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

// The object name doubles as the style sheet's id selector, which keeps the tinted background off
// the labels inside. A crown changes both the name and the row, which then starts with an icon.
QWidget *chip(const TeamChip &c)
{
    auto *box = new QFrame;
    box->setObjectName(c.crown ? QStringLiteral("teamChipManaged") : QStringLiteral("teamChip"));
    box->setAccessibleName(c.name);
    box->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 10px; }")
                           .arg(box->objectName(), theme::css(theme::withOpacity(c.color, 0.14))));
    auto *row = ui::paddedRow(box, {8, 2, 8, 2}, 4);
    if (c.crown)
        row->addWidget(iconLabel(QStringLiteral("workspace_premium"), c.color, 12));
    QLabel *name = plainLabel(c.name, 11.5, QFont::Medium);
    name->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(c.color)));
    row->addWidget(name);
    return box;
}

} // namespace

namespace team_screen {

QWidget *userAvatar(const TeamUser &user, int size)
{
    auto *initials = new InitialsAvatar(user.fullName(), size, T::accent);
    initials->setInitials(team::initialsOf(user));
    const QUrl address = team::avatarAddress(user.avatarUrl);
    // Without an address the initials are the result themselves; otherwise they are handed to the
    // picture as its fallback. Either way the caller gets one widget to place.
    if (address.isEmpty())
        return initials;
    NetworkImageOptions options;
    options.circle = true;
    options.description = user.fullName();
    auto *picture = new NetworkImage(address, QSize(size, size), options);
    picture->setFallback(initials);
    return picture;
}

QString roleText(const TeamUser &user)
{
    if (user.isOwner())
        return i18n::tr("team.owner");
    // A missing role name and an empty one are treated alike, and both give "-". UsersTab's role
    // cell compares with that exact text.
    const QString role = user.companyRoleName.value_or(QString());
    return role.isEmpty() ? QStringLiteral("-") : role;
}

PillInfo statusPill(const TeamUser &user)
{
    return user.isActive ? PillInfo{i18n::tr("team.active"), palette::green, false}
                         : PillInfo{i18n::tr("team.inactive"), T::muted, false};
}

QLabel *errorBox(const QString &objectName)
{
    QLabel *box = wrappedLabel(QString(), 12.5);
    box->setObjectName(objectName);
    // Bound to the object name given by the caller, so the border and padding apply to this box
    // alone.
    box->setStyleSheet(QStringLiteral("#%1 { color: %2; background: %3; border: 1px solid %4; border-radius: 8px;"
                                      " padding: 8px 10px; }")
                           .arg(objectName, theme::css(palette::red), theme::css(theme::withOpacity(palette::red, 0.12)),
                                theme::css(theme::withOpacity(palette::red, 0.4))));
    box->hide();
    return box;
}

} // namespace team_screen

namespace user_teams_tab {

QWidget *userTeamChips(const QList<UserTeam> &teams, qint64 userId)
{
    const QList<TeamChip> chips = team::chipsOf(teams, userId);
    // No chips gives a plain label rather than an empty box, so callers that want nothing at all
    // must test chipsOf() first.
    if (chips.isEmpty())
        return plainLabel(QStringLiteral("-"), 12.5);
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("userTeamChips"));
    auto *flow = ui::paddedFlow(box, {}, 4, 4);
    for (const TeamChip &c : chips)
        flow->addWidget(chip(c));
    return box;
}

} // namespace user_teams_tab
