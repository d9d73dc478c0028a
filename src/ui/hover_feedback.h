#pragma once
// Hover and press feedback: a tint over a control while the pointer is on it or
// presses it (the Material state layer), with the click cursor.

#include <QColor>
#include <QObject>
#include <QPointer>

class QPainter;
class QPainterPath;
class QWidget;

class HoverFeedback final : public QObject
{
    Q_OBJECT
public:
    // For controls that paint themselves: the tint of their current state.
    static void paint(QPainter &painter, const QPainterPath &shape, const QColor &tint, bool hovered,
                      bool pressed);

    // Makes any widget (a card, a row) a control: a tint over its rect, rounded
    // by `radius`, the click cursor, keyboard focus, and `clicked` on a click or
    // on Enter/Space. The feedback lives as long as the widget.
    static HoverFeedback *attach(QWidget *target, int radius = 0);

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
