#pragma once
// Edge resizing of a frameless top-level window: pressing within a few pixels
// of an edge or corner starts the system's resize, and the cursor shows where
// that is possible.

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSize>
#include <Qt>

class QWidget;
class QWindow;

class FramelessResize final : public QObject
{
    Q_OBJECT
public:
    // Installs the helper on a top-level window, before or after it is shown;
    // it lives as long as the window.
    static FramelessResize *install(QWidget *window, int border = 6);
    ~FramelessResize() override;

    // The edges of a window of `size` that `pos` (window coordinates) lies
    // within `border` px of; none outside the window.
    static Qt::Edges edgesAt(QSize size, QPointF pos, int border);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FramelessResize(QWidget *window, int border);
    void attach();
    bool resizable() const;
    void showEdgeCursor(Qt::Edges edges);

    QWidget *window_;
    QPointer<QWindow> handle_;
    int border_;
    bool overriding_ = false;   // our resize cursor is on the override stack
};
