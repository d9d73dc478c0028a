#pragma once
// A picture over the whole window on an almost black ground: fitted inside
// at first, zoomed by the wheel or the keys up to six times that and panned
// by dragging; a click on it (without a drag) or the white close button
// closes it, and a faded broken picture stands in for one that cannot load.

#include <QGraphicsView>
#include <QPointF>
#include <QUrl>

class QGraphicsPixmapItem;
class QLabel;

class ImageViewer final : public QGraphicsView
{
    Q_OBJECT
public:
    static constexpr double kMaxZoom = 6.0;

    explicit ImageViewer(QUrl url, QWidget *parent = nullptr);

    // 1 while the picture fits the view, up to kMaxZoom.
    double zoom() const { return zoom_; }
    void setZoom(double zoom);
    bool hasPicture() const;

Q_SIGNALS:
    // A click that did not drag.
    void tapped();

protected:
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showPicture(const QImage &image);
    void fail();
    void applyZoom();

    QUrl url_;
    QGraphicsPixmapItem *item_ = nullptr;
    QLabel *broken_ = nullptr;
    double zoom_ = 1.0;
    QPointF pressedAt_;
};

namespace media_viewer {

// Shows the picture at `url` over the window of `context`; returns at once.
void openFullscreenImage(QWidget *context, const QUrl &url);

} // namespace media_viewer
