#pragma once
// Hover and press feedback: a tint over a control while the pointer is on it or
// presses it (the Material state layer), with the click cursor.

#include "ui/accessible_control.h"

#include <QColor>
#include <QObject>
#include <QPointer>

class QPainter;
class QPainterPath;
class QRectF;
class QWidget;

class HoverFeedback final : public QObject
{
    Q_OBJECT
public:
    // What a widget made clickable is to assistive technology.
    using Role = AccessibleControl::Role;

    // For controls that paint themselves: the tint of their current state.
    static void paint(QPainter &painter, const QPainterPath &shape, const QColor &tint, bool hovered,
                      bool pressed);
    // The keyboard focus ring of a control that paints itself inside `box`: a
    // ring in the accent colour with a line of the surface colour inside it, so
    // it shows on a filled control as on a bare one.
    static void paintFocus(QPainter &painter, const QRectF &box, qreal radius);

    // Makes any widget (a card, a row) a control: a tint over its rect, rounded
    // by `radius`, the click cursor, keyboard focus, and `clicked` on a click or
    // on Enter/Space. Screen readers meet it as `role`, named by its accessible
    // name (or else its texts), with a press action. The feedback lives as long
    // as the widget.
    static HoverFeedback *attach(QWidget *target, int radius = 0, Role role = Role::button);

    // The feedback attached to `target`, if any.
    static HoverFeedback *of(const QWidget *target);

    // The state a radio button or check box reports as checked, an expander as
    // expanded; the screen keeps it in step with what it shows.
    void setOn(bool on);
    // What a click does: `clicked`, unless the widget is disabled.
    void click();

    bool isHovered() const { return hovered_; }
    bool isPressed() const { return pressed_; }

Q_SIGNALS:
    void clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    HoverFeedback(QWidget *target, int radius);
    void setState(bool hovered, bool pressed);
    void paintLayer(QPainter &painter) const;

    class Layer;
    QWidget *target_;
    QPointer<QWidget> layer_;
    int radius_;
    bool hovered_ = false;
    bool pressed_ = false;
};
