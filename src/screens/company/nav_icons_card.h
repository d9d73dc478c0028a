#pragma once
// The company's choice of icon for each sidebar group: the twelve groups the
// settings page offers, the card that picks their icons, and what the page's
// save sends of the choices. Icon names are those of NavIcons::palette().

#include "screens/company/settings_card.h"
#include "utils/json.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

class QLabel;
class QToolButton;

namespace nav_icon_sections {

struct NavIconSection {
    QString id;
    QString titleKey;
    QString defaultIcon;
};

// The twelve groups, in the order of the card (custom forms have none).
const QList<NavIconSection> &all();
// The icon a group shows: its choice when NavIcons knows the name, else its default.
QString effectiveIcon(const NavIconSection &section, const QHash<QString, QString> &choices);
// What the page's save sends as `nav_icons`: the choices of the twelve
// groups, in the card's order, that name a known icon other than the
// group's default. One more: the products group set back to its default
// while the map still holds the older `products_nav_icon`, which the next
// load would take again, is sent with its default name.
Json cleaned(const QHash<QString, QString> &choices, const Json &map);

// The picker of one group's icon: a tile per name of the palette, the
// group's icon marked. The name chosen, or none when cancelled.
QCoro::Task<std::optional<QString>> pickIcon(QWidget *context, NavIconSection section, QString current);

} // namespace nav_icon_sections

// One row per group: its icon, its name, "Choose icon", and the way back to
// the default while another icon is chosen. It edits the page's choices in
// place; nothing is sent until the page's save.
class NavIconsCard final : public SettingsCard
{
    Q_OBJECT
public:
    NavIconsCard(QHash<QString, QString> &choices, QWidget *parent = nullptr);

private:
    struct Row {
        nav_icon_sections::NavIconSection section;
        QLabel *icon;
        QToolButton *reset;
    };

    QCoro::Task<> choose(int index);
    void refresh(const Row &row);

    QHash<QString, QString> &choices_;
    QList<Row> rows_;
};
