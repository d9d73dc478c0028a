/*
 * Lets a company choose the icon of each sidebar group and reduces the choices to what a save
 * needs. A row's button runs choose(), which opens the picker through pickIcon() and waits; the
 * picked name goes into the choices map and refresh() redraws the row. The card shares that map
 * with its caller by reference, and cleaned() turns such a map into JSON. effectiveIcon() is the
 * common rule for what a group shows, so a row and its picker agree.
 */
#include "screens/company/nav_icons_card.h"

#include "i18n/i18n.h"
#include "models/readers.h"
#include "nav/nav_icons.h"
#include "theme.h"
#include "ui/accessible_control.h"
#include "ui/boxes.h"
#include "ui/elided_label.h"
#include "ui/flow_layout.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/modal_route.h"
#include "ui/plain_label.h"
#include "ui/responsive.h"
#include "utils/detached.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kProducts = QStringLiteral("products");

// Rendered for the pixel ratio of the widget it will sit on: 20 logical pixels at ratio 2 are
// drawn with 40 real ones.
QPixmap iconPixmap(const QString &name, const QColor &color, int size, const QWidget *on)
{
    return icons::icon(NavIcons::material(name).value_or(QString()), color).pixmap(QSize(size, size), on->devicePixelRatioF());
}

// A name of the palette as a reader hears it: "fa-list-check" is "list check".
QString spokenName(const QString &name)
{
    QString words = name.startsWith(u"fa-") ? name.mid(3) : name;
    return words.replace(u'-', u' ');
}

// Builds the inside of the picker route. A tile ends the route with its icon name as the result,
// while the cancel button pops it without one, which is how pickIcon() tells the two apart.
QWidget *pickerContent(const nav_icon_sections::NavIconSection &section, const QString &current, QWidget *parent)
{
    auto *content = new QWidget(parent);
    content->setObjectName(QStringLiteral("csetIconPicker"));
    const QString title = i18n::tr("cmp.chooseIcon") + QStringLiteral(" — ") + i18n::tr(section.titleKey);
    setRouteTitle(content, title);
    auto *column = ui::paddedColumn(content, {20, 18, 20, 16}, 12);
    QLabel *heading = plainLabel(title, 16, QFont::DemiBold);
    heading->setWordWrap(true);
    column->addWidget(heading);

    auto *tiles = new QWidget;
    auto *flow = ui::paddedFlow(tiles, {}, 8, 8);
    auto *group = new QButtonGroup(tiles);
    // A current name NavIcons does not know falls back to the group's default, so the marked tile
    // matches the icon the row shows.
    const QString chosen = NavIcons::material(current) ? current : section.defaultIcon;
    for (const QString &name : NavIcons::palette()) {
        auto *tile = new QToolButton;
        tile->setObjectName(QStringLiteral("csetIconTile_") + name);
        tile->setCheckable(true);
        tile->setFixedSize(48, 48);
        tile->setIconSize(QSize(22, 22));
        const bool marked = name == chosen;
        // The lookup is dereferenced unchecked, so a name added to the palette must also be known
        // to NavIcons::material().
        tile->setIcon(icons::icon(*NavIcons::material(name), marked ? &T::accent : &T::muted));
        tile->setAccessibleName(spokenName(name));
        tile->setToolTip(spokenName(name));
        tile->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 10px; background: %2; }"
                                           "QToolButton:hover { background: %3; }")
                                .arg(theme::css(marked ? T::accent : T::border),
                                     theme::css(marked ? theme::withOpacity(T::accent, 0.14) : QColor(Qt::transparent)),
                                     theme::css(theme::withOpacity(T::accent, 0.08))));
        group->addButton(tile);
        tile->setChecked(marked);
        AccessibleControl::attachChoice(tile);
        // Listens to clicked rather than toggled: setting the mark above closes nothing, and
        // pressing the tile already marked still ends the route with its name.
        QObject::connect(tile, &QToolButton::clicked, content, [content, name] { responsive::closeRoute(content, name); });
        flow->addWidget(tile);
    }
    group->setExclusive(true);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("csetIconTiles"));
    scroll->setAccessibleName(title);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(tiles);
    scroll->setMinimumHeight(260);
    column->addWidget(scroll, 1);

    auto *actions = ui::rowIn(column);
    actions->addStretch(1);
    auto *cancel = new QPushButton(i18n::tr("common.cancel"));
    cancel->setObjectName(QStringLiteral("csetIconCancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    cancel->setAutoDefault(false);
    QObject::connect(cancel, &QPushButton::clicked, content, [content] { responsive::maybePop(content); });
    actions->addWidget(cancel);
    return content;
}

} // namespace

namespace nav_icon_sections {

const QList<NavIconSection> &all()
{
    // Built on the first call and shared afterwards. The id is both the key of the choices and the
    // tail of the title key: "tasks" is titled by "nav.tasks", so changing an id affects both.
    static const QList<NavIconSection> sections = [] {
        const std::pair<const char *, const char *> table[] = {
            {"main", "fa-house"},         {"contacts", "fa-address-book"}, {"customers", "fa-handshake"},
            {"products", "fa-box"},       {"warehouse", "fa-warehouse"},   {"marketing", "fa-bullhorn"},
            {"finance", "fa-coins"},      {"comms", "fa-comments"},        {"automation", "fa-bolt"},
            {"tasks", "fa-list-check"},   {"media", "fa-photo-film"},      {"company", "fa-building"},
        };
        QList<NavIconSection> out;
        for (const auto &[id, icon] : table) {
            const QString key = QString::fromLatin1(id);
            out.append({key, QStringLiteral("nav.") + key, QString::fromLatin1(icon)});
        }
        return out;
    }();
    return sections;
}

QString effectiveIcon(const NavIconSection &section, const QHash<QString, QString> &choices)
{
    const auto choice = choices.constFind(section.id);
    return choice != choices.cend() && NavIcons::material(*choice) ? *choice : section.defaultIcon;
}

Json cleaned(const QHash<QString, QString> &choices, const Json &map)
{
    Json icons = Json::object();
    for (const NavIconSection &section : all()) {
        const auto choice = choices.constFind(section.id);
        const bool chosen = choice != choices.cend() && NavIcons::material(*choice);
        if (chosen && *choice != section.defaultIcon) {
            icons[section.id.toStdString()] = *choice;
            continue;
        }
        // Reached only when the group has no known icon other than its default. With products
        // unset and an older value of "fa-bolt", the result holds products as "fa-box"; with an
        // older value of "fa-box" there is nothing to override and the key is left out.
        const Json &older = models::member(map, "products_nav_icon");
        if (section.id == kProducts && older.is_string() && models::textForm(older) != section.defaultIcon)
            icons[section.id.toStdString()] = section.defaultIcon;
    }
    return icons;
}

// The section and the current name are taken by value because a coroutine's reference parameters
// may dangle once it suspends, and the picker stays open across that wait.
QCoro::Task<std::optional<QString>> pickIcon(QWidget *context, NavIconSection section, QString current)
{
    const responsive::ContentBuilder build = [section, current](QWidget *parent) -> QWidget * {
        return pickerContent(section, current, parent);
    };
    responsive::AppModalOptions options;
    options.maxWidth = 460;
    options.scrollsItself = true;
    co_return co_await responsive::showAppModal<QString>(context, build, options);
}

} // namespace nav_icon_sections

// Keeps a reference to the caller's map, which must outlive the card. Rows are built in the order
// of all(), so the index of a section is also its index in rows_.
NavIconsCard::NavIconsCard(QHash<QString, QString> &choices, QWidget *parent)
    : SettingsCard(QStringLiteral("csetNavIconsCard"), QStringLiteral("apps"), i18n::tr("cmp.navIcons"),
                   i18n::tr("cmp.navIconsDesc"), parent),
      choices_(choices)
{
    const QList<nav_icon_sections::NavIconSection> &sections = nav_icon_sections::all();
    for (int i = 0; i < int(sections.size()); ++i) {
        const nav_icon_sections::NavIconSection &section = sections.at(i);
        const QString title = i18n::tr(section.titleKey);
        auto *line = new QWidget;
        line->setObjectName(QStringLiteral("csetNavRow_") + section.id);
        auto *row = ui::bareRow(line, 10);
        auto *icon = new QLabel;
        icon->setObjectName(QStringLiteral("csetNavIcon_") + section.id);
        icon->setFixedSize(34, 34);
        icon->setAlignment(Qt::AlignCenter);
        icon->setStyleSheet(QStringLiteral("QLabel { border: 1px solid %1; border-radius: 8px; }").arg(theme::css(T::border)));
        row->addWidget(icon);
        row->addWidget(elidedLine(title, 13.5, T::text), 1);
        auto *pick = new QPushButton(i18n::tr("cmp.chooseIcon"));
        pick->setObjectName(QStringLiteral("csetNavChoose_") + section.id);
        pick->setProperty("variant", QStringLiteral("outlined"));
        pick->setStyleSheet(QStringLiteral("QPushButton { padding: 7px 14px; }"));
        ui::nameForRow(pick, title);
        // Captures the index and not the row, since rows_ still grows while the constructor runs
        // and may move its elements. choose() is a coroutine, so it is run detached from the
        // click.
        connect(pick, &QPushButton::clicked, this, [this, i] { utils::detached(choose(i), "menu icon picker"); });
        row->addWidget(pick);
        QToolButton *reset = ui::iconButton(QStringLiteral("csetNavReset_") + section.id, QStringLiteral("turn_left"),
                                            i18n::tr("cmp.iconDefault"), &T::muted, 18);
        ui::nameForRow(reset, title);
        // The rows' buttons stay in one column whether or not a row can go back to its default.
        QSizePolicy keepRoom = reset->sizePolicy();
        keepRoom.setRetainSizeWhenHidden(true);
        reset->setSizePolicy(keepRoom);
        connect(reset, &QToolButton::clicked, this, [this, i] {
            choices_.remove(rows_.at(i).section.id);
            refresh(rows_.at(i));
        });
        row->addWidget(reset);
        body()->addWidget(line);
        rows_.append({section, icon, reset});
        refresh(rows_.last());
    }
}

void NavIconsCard::refresh(const Row &row)
{
    const QString shown = nav_icon_sections::effectiveIcon(row.section, choices_);
    row.icon->setPixmap(iconPixmap(shown, T::accent, 20, row.icon));
    row.icon->setProperty("icon", shown);
    const auto choice = choices_.constFind(row.section.id);
    // A stored name NavIcons does not know shows the default icon but still differs from it by
    // name, so the reset button stays available to drop it.
    row.reset->setVisible(choice != choices_.cend() && *choice != row.section.defaultIcon);
}

QCoro::Task<> NavIconsCard::choose(int index)
{
    // The card can be destroyed while the picker is open, so a QPointer watches it, and no member
    // is touched after the wait until that is checked.
    QPointer self(this);
    const nav_icon_sections::NavIconSection section = rows_.at(index).section;
    const QString current = nav_icon_sections::effectiveIcon(section, choices_);
    const std::optional<QString> picked = co_await nav_icon_sections::pickIcon(this, section, current);
    if (!self || !picked)
        co_return;
    // Picking the default stores its name too; refresh() then hides the reset button and cleaned()
    // leaves the entry out, apart from the products case.
    choices_.insert(section.id, *picked);
    refresh(rows_.at(index));
}
