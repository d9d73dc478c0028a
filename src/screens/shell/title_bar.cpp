/*
 * Lays out the window's top bar and decides which of its items fit. Clicks and the search text go
 * out through the actions given at construction, while texts, initials and the guide permission
 * come in through refresh(). That call and every resize end in applyWidth(), which hides items by
 * width and then gives the search field what is left. Because the field's room is measured from
 * the items still shown, their visibility has to be settled before the measuring.
 */
#include "screens/shell/title_bar.h"

#include "i18n/i18n.h"
#include "screens/shell/brand.h"
#include "screens/shell/language_switcher.h"
#include "screens/shell/shell_parts.h"
#include "screens/shell/theme_picker.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/field_icons.h"
#include "ui/window_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

AppShell::TitleBar::TitleBar(shell::TitleBarActions actions, QWidget *parent) : QWidget(parent), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("shellTitleBar"));
    setFixedHeight(shell::kTitleBarHeight);
    auto *row = ui::paddedRow(this, {6, 0, 0, 0}, 2);

    menu_ = new shell::IconButton(QStringLiteral("menu"), 19, QStringLiteral("shellMenuButton"));
    connect(menu_, &QAbstractButton::clicked, this, [this] { actions_.menu(); });
    row->addWidget(menu_);
    brand_ = new shell::Brand;
    connect(brand_, &QAbstractButton::clicked, this, [this] { actions_.brand(); });
    row->addWidget(brand_);
    desktopLabel_ = new QLabel(QStringLiteral("Desktop"));
    desktopLabel_->setObjectName(QStringLiteral("shellDesktopLabel"));
    desktopLabel_->setFont(theme::font(11.5));
    desktopLabel_->setProperty("kind", QStringLiteral("muted"));
    desktopLabel_->setContentsMargins(4, 0, 0, 0);
    row->addWidget(desktopLabel_);
    // This stretch and the one after the field share the spare width, which keeps the field
    // between the two groups of items.
    row->addStretch(1);

    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("shellSearchField"));
    search_->setFixedSize(shell::kSearchFullWidth, 30);
    search_->setFont(theme::font(12.5));
    ui::addSearchIcon(search_);
    // The text goes out as typed: neither trimmed nor checked for being empty.
    connect(search_, &QLineEdit::returnPressed, this, [this] { actions_.search(search_->text()); });
    row->addWidget(search_);
    row->addStretch(1);

    // This button stands in for the field on a narrow bar. Both stay in the row, and applyWidth()
    // shows one of the two.
    searchButton_ = addButton(row, QStringLiteral("search"), QStringLiteral("shellSearchButton"), actions_.searchIcon);
    themePicker_ = new shell::ThemePicker;
    row->addWidget(themePicker_);
    guide_ = addButton(row, QStringLiteral("menu_book"), QStringLiteral("shellGuideButton"), actions_.guide);
    teamChat_ = addButton(row, QStringLiteral("forum"), QStringLiteral("shellTeamChatButton"), actions_.teamChat);
    language_ = new shell::LanguageSwitcher;
    row->addWidget(language_);
    notifications_ = addButton(row, QStringLiteral("notifications_none"), QStringLiteral("shellNotificationsButton"),
                               actions_.notifications);
    row->addSpacing(2);
    avatar_ = new shell::Avatar(26, 10.5, QStringLiteral("shellAvatar"));
    connect(avatar_, &QAbstractButton::clicked, this, [this] { actions_.avatar(); });
    row->addWidget(avatar_);
    row->addSpacing(8);
    windowButtons_ = new window_frame::WindowButtons(QStringLiteral("shell"));
    row->addWidget(windowButtons_);
    // The whole bar is the window's drag area.
    window_frame::makeDragArea(this);
}

void AppShell::TitleBar::refresh()
{
    menu_->setAccessibleName(i18n::tr("shell.menu"));
    search_->setPlaceholderText(i18n::tr("shell.searchHint"));
    search_->setAccessibleName(i18n::tr("shell.searchHint"));
    shell::setTip(searchButton_, i18n::tr("common.search"));
    shell::setTip(guide_, i18n::tr("common.guide"));
    shell::setTip(teamChat_, i18n::tr("nav.comms.team_chat"));
    shell::setTip(notifications_, i18n::tr("nav.notifications"));
    shell::setTip(avatar_, i18n::tr("common.settings"));
    avatar_->setInitials(shell::currentInitials());
    const AppState *state = AppState::instance();
    // Without an AppState the guide button stays hidden. The flag has to be set before
    // applyWidth() below, which reads it.
    canGuide_ = state && state->can(QStringLiteral("guide.view"));
    brand_->refresh();
    themePicker_->refresh();
    language_->refresh();
    windowButtons_->refresh();
    // Runs after the parts are refreshed, since new texts can change the size hints it adds up.
    applyWidth();
    update();
}

void AppShell::TitleBar::setTeamChatUnread(int count) { teamChat_->setBadge(count); }

void AppShell::TitleBar::setNotificationsCount(int count) { notifications_->setBadge(count); }

void AppShell::TitleBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), T::sidebar);
}

void AppShell::TitleBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyWidth();
}

shell::IconButton *AppShell::TitleBar::addButton(QHBoxLayout *row, const QString &icon, const QString &name,
                                          const std::function<void()> &action)
{
    auto *button = new shell::IconButton(icon, 19, name);
    // The handler keeps its own copy of the action, so later changes to actions_ would not reach
    // these buttons.
    connect(button, &QAbstractButton::clicked, this, [action] { action(); });
    row->addWidget(button);
    return button;
}

void AppShell::TitleBar::applyWidth()
{
    const int w = width();
    const bool tools = w >= shell::kToolsWidth;
    const bool account = w >= shell::kAccountWidth;
    // Visibility comes first: widthBesideSearch() skips hidden items, so measuring earlier would
    // count the previous state.
    themePicker_->setVisible(tools);
    guide_->setVisible(tools && canGuide_);
    teamChat_->setVisible(tools);
    language_->setVisible(account);
    notifications_->setVisible(account);
    avatar_->setVisible(account);
    // The field takes the room the other items leave, down to its least width.
    const int room = w - widthBesideSearch() - 2 * shell::kSearchGap;
    // Both limits must hold: a bar that is wide enough still drops the field when its neighbours
    // leave too little room. If the bar is 900 wide, the rest takes 500 and the gap is 10, the
    // room is 900 - 500 - 20 = 380.
    const bool searchField = w >= shell::kSearchFieldWidth && room >= shell::kSearchMinWidth;
    if (searchField)
        search_->setFixedWidth(qMin(shell::kSearchFullWidth, room));
    desktopLabel_->setVisible(searchField);
    search_->setVisible(searchField);
    searchButton_->setVisible(!searchField);
}

int AppShell::TitleBar::widthBesideSearch() const
{
    const QLayout *row = layout();
    const QMargins margins = row->contentsMargins();
    int total = margins.left() + margins.right();
    for (int i = 0; i < row->count(); ++i) {
        // A widget counts with the row's spacing, a spacer without it: at spacing 2, a button 30
        // wide adds 32 and the spacer of 8 adds 8. Stretches add nothing.
        QLayoutItem *item = row->itemAt(i);
        QWidget *widget = item->widget();
        // The field is what the result is used to size, and its button is shown only when the
        // field is not, so neither may count.
        if (widget == search_ || widget == searchButton_)
            continue;
        // Counted even while hidden. Otherwise hiding the label would free room, bring the field
        // back, and make the outcome depend on the state before.
        if (widget == desktopLabel_)   // shown with the field
            total += widget->sizeHint().width() + row->spacing();
        else if (!widget || !widget->isHidden())
            total += item->sizeHint().width() + (widget ? row->spacing() : 0);
    }
    return total;
}
