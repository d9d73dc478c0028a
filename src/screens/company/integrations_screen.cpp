/*
 * Builds a scrolling page with one tile for each entry of a local table and opens the matching
 * management page when a tile is clicked. A click travels from the tile's hover helper to its
 * opened signal, and from there to openFamily with the family stored for that tile. The tile keeps
 * a single piece of state, whether the pointer is on it, and derives its border and margins from
 * that. The number of columns follows from the width alone.
 */
#include "screens/company/integrations_screen.h"

#include "i18n/i18n.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/hover_feedback.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/responsive.h"
#include "ui/rounded_box.h"
#include "ui/width_grid.h"
#include "utils/detached.h"
#include "widgets/integration_pages.h"
#include "widgets/page_header.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

using integration_pages::Family;

QString hubText(const char *key) { return i18n::tr(QString::fromLatin1(key)); }

// Pushes a family's page; the social page, which has no bar of its own, under a bar titled `title`.
void openFamily(QWidget *context, Family family)
{
    // The builder takes the family by value, so it does not depend on this call's variables when
    // it is run to make the page.
    const responsive::ContentBuilder build = [family](QWidget *parent) -> QWidget * {
        if (family != Family::social)
            return integration_pages::makePage(family, parent);
        auto *page = new QWidget(parent);
        page->setObjectName(QStringLiteral("integrationsSocialPage"));
        page->setAttribute(Qt::WA_StyledBackground);
        // The selector names the page itself, so the background is not inherited by the widgets
        // inside it.
        page->setStyleSheet(QStringLiteral("#integrationsSocialPage { background: %1; }").arg(theme::css(T::bg)));
        auto *column = ui::bareColumn(page);
        column->addWidget(new PageHeader(hubText("integrations.socialTitle")));
        // The body may be null; the page then shows its bar alone, which still names where the
        // user is.
        if (QWidget *body = integration_pages::makePage(family, page))
            column->addWidget(body, 1);
        return page;
    };
    utils::detached(responsive::pushPage(context, build), "integration page");
}

} // namespace

int IntegrationsScreen::columnsFor(int width)
{
    // The limits belong to the wider layout: 980 gives 3 columns, 979 gives 2, 640 gives 2 and 639
    // gives 1.
    if (width >= 980)
        return 3;
    return width >= 640 ? 2 : 1;
}

IntegrationsScreen::IntegrationsScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("integrationsScreen"));
    setProperty("kind", QStringLiteral("page"));
    setAttribute(Qt::WA_StyledBackground);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("integrationsScroll"));
    // Lets the page follow the viewport's width, which is what makes the grid change its number of
    // columns.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget;
    auto *column = ui::paddedColumn(page, {20, 16, 20, 24}, 4);
    QLabel *title = plainLabel(hubText("nav.company.integrations"), 24, QFont::ExtraBold);
    title->setObjectName(QStringLiteral("integrationsTitle"));
    column->addWidget(title);
    column->addWidget(mutedLabel(hubText("integrations.subtitle"), 13.5));
    column->addSpacing(24);
    auto *gridHolder = new QWidget;
    gridHolder->setObjectName(QStringLiteral("integrationsGrid"));
    auto *grid = new WidthGridLayout(&IntegrationsScreen::columnsFor, 20, gridHolder);
    grid->setContentsMargins(0, 0, 0, 0);
    struct TileDef {
        const char *name;
        const char *icon;
        QColor color;
        const char *title;
        const char *description;
        Family family;
    };
    // The titles and descriptions are translation keys, turned into text when the tiles are built.
    // fromRgb ignores the alpha byte, so the six-digit colours are opaque.
    const TileDef tiles[] = {
        {"integrationsEmail", "mail_outline", QColor::fromRgb(0x6366F1), "integrations.emailTitle", "integrations.emailDesc", Family::email},
        {"integrationsSocial", "share", QColor::fromRgb(0xEC4899), "integrations.socialTitle", "integrations.socialDesc", Family::social},
        {"integrationsPhone", "phone", QColor::fromRgb(0x22C55E), "integrations.phoneTitle", "integrations.phoneDesc", Family::telephony},
    };
    for (const TileDef &def : tiles) {
        auto *tile = new IntegrationTile(QString::fromLatin1(def.name), QString::fromLatin1(def.icon), def.color,
                                         hubText(def.title), hubText(def.description));
        // Copied out of the table because the table ends with the constructor, while the
        // connection below lives on with the tile.
        const Family family = def.family;
        connect(tile, &IntegrationTile::opened, this, [this, family] { openFamily(this, family); });
        grid->addWidget(tile);
    }
    column->addWidget(gridHolder);
    // Takes up the spare height, so that the tiles stay at the top of a tall window.
    column->addStretch(1);
    scroll->setWidget(page);
    outer->addWidget(scroll);
}

IntegrationTile::IntegrationTile(const QString &objectName, const QString &icon, const QColor &color, const QString &title,
                                 const QString &description, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(objectName);
    setAccessibleName(title);
    setAccessibleDescription(description);
    auto *column = ui::paddedColumn(this, {20, 20, 20, 16}, 10);
    QLabel *badge = iconLabel(icon, color, 24);
    badge->setFixedSize(56, 56);
    badge->setAlignment(Qt::AlignCenter);
    // The tint is the icon's colour at 12 % opacity. HexArgb keeps that alpha in the text; the
    // default form of name() would drop it and give a solid badge.
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 14px;").arg(theme::withOpacity(color, 0.12).name(QColor::HexArgb)));
    column->addWidget(badge);
    column->addWidget(plainLabel(title, 16, QFont::DemiBold));
    QLabel *text = wrappedLabel(description, 13);
    text->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(T::muted)));
    // The description takes the spare height, which holds the "Manage" row at the bottom when a
    // tile is taller than its text needs.
    column->addWidget(text, 1);
    auto *manage = ui::rowIn(column);
    manage->addStretch(1);
    QLabel *label = plainLabel(hubText("integrations.manage"), 13, QFont::DemiBold);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(T::accent)));
    manage->addWidget(label);
    manage->addWidget(iconLabel(QStringLiteral("arrow_forward"), T::accent, 16));
    HoverFeedback *feedback = HoverFeedback::attach(this, 14);
    connect(feedback, &HoverFeedback::clicked, this, &IntegrationTile::opened);
    // Comes last because it sets the margins of the layout created above.
    restyle();
}

bool IntegrationTile::event(QEvent *event)
{
    // Enter and Leave are only observed: they still go on to QFrame like other events.
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
        hovered_ = event->type() == QEvent::Enter;
        restyle();
    }
    return QFrame::event(event);
}

void IntegrationTile::restyle()
{
    // Raised by 2 px while hovered: the content moves up within the same frame.
    ui::styleRoundedBox(this, T::card, hovered_ ? T::accent : T::border, 14);
    // Top and bottom margins add up to 36 either way (20 + 16 at rest, 18 + 18 hovered), so the
    // tile keeps its height and its neighbours do not move.
    if (QLayout *column = layout())
        column->setContentsMargins(20, hovered_ ? 18 : 20, 20, hovered_ ? 18 : 16);
}
