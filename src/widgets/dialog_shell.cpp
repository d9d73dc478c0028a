/*
 * Builds the frame around a dialog's content as one column: a header row with title, subtitle, the
 * caller's actions and a close button, then the scrolling body and an optional footer. The title
 * lives both in the label and as the route's title, so the constructor and setTitle write the two
 * together, while title() reads the label. Show and layout events decide anew whether the header's
 * close button is visible.
 */
#include "widgets/dialog_shell.h"

#include "theme.h"
#include "ui/boxes.h"
#include "ui/responsive.h"
#include "ui/elided_label.h"
#include "ui/modal_route.h"
#include "ui/scroll_body.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

QFrame *makeDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setProperty("kind", QStringLiteral("divider"));
    line->setFixedHeight(1);
    line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return line;
}

DialogShell::DialogShell(QString title, QWidget *body, QList<QWidget *> headerActions,
                         QWidget *footer, QMargins bodyPadding, QWidget *parent)
    : QFrame(parent)
{
    setAttribute(Qt::WA_StyledBackground);
    auto *column = ui::bareColumn(this);

    auto *header = ui::paddedRow(nullptr, {8, 8, 8, 8}, 0);
    header->addSpacing(8);
    title_ = new ElidedLabel(title);
    title_->setObjectName(QStringLiteral("dialogShellTitle"));
    setRouteTitle(this, title);
    auto *titles = ui::columnIn(header, 2, 1);
    titles->addWidget(title_);
    subtitle_ = elidedLine(QString(), 12.5, T::muted);
    subtitle_->setObjectName(QStringLiteral("dialogShellSubtitle"));
    // Stays hidden until setSubtitle brings text, so that an empty line takes no height in the
    // header.
    subtitle_->hide();
    titles->addWidget(subtitle_);
    for (QWidget *action : headerActions)
        header->addWidget(action);
    header->addSpacing(4);
    close_ = responsive::routeCloseButton(QStringLiteral("dialogShellClose"), 19, this);
    header->addWidget(close_);
    column->addLayout(header);
    column->addWidget(makeDivider());

    // The padding sits inside the scrolled widget, so it moves with the body instead of framing
    // the scroll area.
    auto *padded = new QWidget;
    auto *padding = new QVBoxLayout(padded);
    padding->setContentsMargins(bodyPadding);
    padding->addWidget(body);
    // The stretch of 1 gives the body the spare height; header and footer keep their own.
    column->addWidget(new ScrollBody(padded), 1);

    if (footer) {
        column->addWidget(makeDivider());
        auto *bar = ui::columnIn(column);
        bar->setContentsMargins(16, 10, 16, 10);
        bar->addWidget(footer);
    }
}

bool DialogShell::event(QEvent *event)
{
    // A footer with its own Close (it may come later, with a result) makes the title bar's go.
    if (event->type() == QEvent::Show || event->type() == QEvent::LayoutRequest)
        close_->setVisible(!holdsRouteCloser(this, close_));
    return QFrame::event(event);
}

void DialogShell::setTitle(const QString &title)
{
    title_->setText(title);
    setRouteTitle(this, title);
}

QString DialogShell::title() const { return title_->text(); }

void DialogShell::setSubtitle(const QString &subtitle)
{
    subtitle_->setText(subtitle);
    subtitle_->setVisible(!subtitle.isEmpty());
}
