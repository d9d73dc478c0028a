/*
 * Covers the parent with a scrim and lays a panel along its left edge; open() shows it, while
 * Escape or a press beside the panel hides it.
 */
#include "screens/shell/drawer.h"

#include "screens/shell/shell_parts.h"
#include "theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

const QColor kScrim = QColor::fromRgbF(0, 0, 0, 0.54f);

} // namespace

AppShell::Drawer::Drawer(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("shellDrawer"));
    setFocusPolicy(Qt::StrongFocus);   // for Escape
    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("shellDrawerPanel"));
    auto *column = new QVBoxLayout(panel_);
    column->setContentsMargins(0, 0, 0, 0);
    hide();
}

// Adding to the layout also makes the panel the sidebar's parent, which is what holds() tests.
void AppShell::Drawer::hold(QWidget *sidebar) { panel_->layout()->addWidget(sidebar); }

void AppShell::Drawer::open()
{
    setGeometry(parentWidget()->rect());
    show();
    raise();
    // Without focus, Escape would not reach keyPressEvent().
    setFocus();
}

void AppShell::Drawer::resizeEvent(QResizeEvent *) { panel_->setGeometry(0, 0, shell::kDrawerWidth, height()); }

void AppShell::Drawer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), kScrim);
    p.fillRect(panel_->geometry(), T::sidebar);
}

void AppShell::Drawer::mousePressEvent(QMouseEvent *event)
{
    // Presses the panel's children leave unhandled arrive here too, and must not close the drawer.
    if (!panel_->geometry().contains(event->position().toPoint()))
        hide();
}

void AppShell::Drawer::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        hide();
    else
        QWidget::keyPressEvent(event);
}
