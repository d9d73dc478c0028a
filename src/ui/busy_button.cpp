/*
 * Keeps the label, icon and busy flag as fields and rebuilds the visible button from them in
 * refresh, which every setter ends in. The spinner is a child outside any layout, so it is placed
 * by hand after each refresh and resize. Going busy also disables the button, and setBusy handles
 * the focus this displaces.
 */
#include "ui/busy_button.h"

#include "ui/focus_ring.h"
#include "ui/hover_feedback.h"
#include "ui/icons.h"
#include "ui/progress_spinner.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>

namespace {
constexpr int kFocusRadius = 9;   // the corners of the stylesheet's buttons
} // namespace

BusyButton::BusyButton(const QString &objectName, int spinnerSize, QWidget *parent) : QPushButton(parent)
{
    setObjectName(objectName);
    setAutoDefault(false);
    focus_ring::drawsOwnFocus(this);
    spinner_ = new ProgressSpinner(spinnerSize, this);
    spinner_->setObjectName(objectName + QStringLiteral("Spinner"));
    spinner_->hide();
}

void BusyButton::setLabel(const QString &label)
{
    label_ = label;
    // The visible text is emptied while a button without an icon is busy, so the accessible name
    // keeps the label.
    setAccessibleName(label);
    refresh();
}

void BusyButton::setLeadingIcon(const QString &iconName, const QColor *liveColor)
{
    iconName_ = iconName;
    // The pointer is kept and used at later refreshes, so the colour must outlive the button; null
    // means white.
    iconColor_ = liveColor;
    setIconSize(QSize(16, 16));
    refresh();
}

void BusyButton::setBusy(bool busy)
{
    if (busy == busy_)
        return refresh();
    busy_ = busy;
    // Turned off, the button loses the keyboard to the next control; once it
    // is on again it takes it back, unless the user has moved it meanwhile.
    const bool hadFocus = busy && hasFocus();
    // Disabling a focused widget moves the focus on, so hadFocus is read before this call and the
    // new holder after it.
    setEnabled(!busy);
    if (hadFocus)
        focusMovedTo_ = QApplication::focusWidget();
    else if (busy)
        focusMovedTo_ = nullptr;
    if (!busy && focusMovedTo_ && QApplication::focusWidget() == focusMovedTo_ && isVisible())
        setFocus(Qt::OtherFocusReason);
    refresh();
}

void BusyButton::refresh()
{
    if (iconName_.isEmpty()) {
        setText(busy_ ? QString() : label_);
    } else {
        setText(label_);
        // A blank icon keeps the label where it was while the circle stands in.
        QPixmap blank(iconSize());
        blank.fill(Qt::transparent);
        if (busy_)
            setIcon(QIcon(blank));
        else
            setIcon(iconColor_ ? icons::icon(iconName_, iconColor_) : icons::icon(iconName_, QColor(Qt::white)));
    }
    spinner_->setVisible(busy_);
    placeSpinner();
}

void BusyButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    placeSpinner();
}

void BusyButton::paintEvent(QPaintEvent *event)
{
    QPushButton::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    HoverFeedback::paintFocus(painter, rect(), kFocusRadius);
}

void BusyButton::placeSpinner()
{
    const QSize s = spinner_->size();
    int x = (width() - s.width()) / 2;
    if (!iconName_.isEmpty()) {
        // With a width of 200, a 16 px icon, a 60 px label and a 14 px spinner, content is 80 and
        // x is 60 + 1 = 61; without an icon x would be 93.
        const int content = iconSize().width() + 4 + fontMetrics().horizontalAdvance(label_);
        x = (width() - content) / 2 + (iconSize().width() - s.width()) / 2;
    }
    spinner_->move(x, (height() - s.height()) / 2);
}
