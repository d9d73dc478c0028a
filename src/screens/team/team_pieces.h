#pragma once
// What the team pages share: a user's round picture with the initials in its
// place, the chips of a user's teams, the role and status badges, and the
// small inline error box of the team forms.

#include "widgets/entity_list.h"

#include <QColor>
#include <QList>
#include <QString>

class QLabel;
class QWidget;
struct TeamUser;
struct UserTeam;

namespace team_screen {
// The colour of the view action of both lists.
inline const QColor kViewTeal = QColor::fromRgb(0x14B8A6);
// The user's picture as a circle of `size`, the initials circle while it
// has none or cannot be had.
QWidget *userAvatar(const TeamUser &user, int size);
// The role column's text: "team.owner" for the owner, else the company role, else "-".
QString roleText(const TeamUser &user);
PillInfo statusPill(const TeamUser &user);
// A text in the error colour in a tinted box, hidden until it has a text.
QLabel *errorBox(const QString &objectName);
} // namespace team_screen

namespace user_teams_tab {
// The user's team chips, wrapping (see team::chipsOf), or a plain "-".
QWidget *userTeamChips(const QList<UserTeam> &teams, qint64 userId);
} // namespace user_teams_tab
