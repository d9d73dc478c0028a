#pragma once
// The live preview of the logo stamps: a sample landscape of 3:2 (sky, sun,
// hills) with five position markers, the extra stamps and then the main
// stamp, each drawn at its size, opacity and backdrop (a "blur" plate blurs
// what lies under it). A click (or Enter/Space) on a marker other than the
// main stamp's asks to move the main stamp there.

#include "models/logo_stamp.h"

#include <QImage>
#include <QList>
#include <QWidget>
#include <optional>

class QPainter;
class QVariantAnimation;

class LogoStampPreview final : public QWidget
{
    Q_OBJECT
public:
    explicit LogoStampPreview(bool canManage, QWidget *parent = nullptr);

    void setStamps(const logo_stamp::Settings &stamps);
    // The company logo; none draws the "LOGO" placeholder.
    void setLogo(std::optional<QImage> logo);
    const logo_stamp::Settings &stamps() const { return stamps_; }

    QSize sizeHint() const override { return {300, 200}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    // The ground and hills of the landscape over a box of that size.
    static void paintHills(QPainter &painter, const QSizeF &size);
    // What lies under a blurred plate, blurred with that sigma (pixels of the image).
    static QImage blurred(const QImage &image, qreal sigma);

Q_SIGNALS:
    void positionPicked(const QString &position);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Marker {
        QString position;
        QWidget *widget;
        QVariantAnimation *fade;
        qreal opacity = 1;
    };

    // The landscape and the blurred plates, rendered once per size and setting.
    struct Rendered {
        QImage ground;         // sky, sun and hills
        QList<QImage> plates;  // per stamp in stampsInOrder(): what its blur plate shows, or null
    };

    void paintScene(QImage &scene) const;
    void renderLayers(QSize pixels, qreal ratio) const;
    QList<const logo_stamp::Stamp *> stampsInOrder() const;
    logo_stamp::Placement placement(const logo_stamp::Stamp &stamp) const;
    QRect plateArea(const logo_stamp::Placement &placed) const;
    QImage plateUnder(const QImage &scene, const logo_stamp::Stamp &stamp) const;
    void paintStamp(QPainter &painter, const logo_stamp::Stamp &stamp, const QImage &under) const;
    void placeMarkers();
    void showCurrent();
    QRectF markerRect(const QString &position) const;

    bool canManage_;
    logo_stamp::Settings stamps_;
    std::optional<QImage> logo_;
    QList<Marker> markers_;
    mutable std::optional<Rendered> rendered_;
};
