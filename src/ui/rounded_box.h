#pragma once
// A frame filled and outlined, its corners rounded: the card, tile, banner or
// note most pages are built of. The rule selects the frame by its object name,
// so the labels and frames inside keep their own look.

class QColor;
class QFrame;
class QString;
class QWidget;

namespace ui {

QFrame *roundedBox(const QString &objectName, const QColor &fill, const QColor &border, int radius,
                   QWidget *parent = nullptr);
// Gives a frame that already has its object name the same look: a frame
// subclass styling itself, or a box whose colours follow its state.
void styleRoundedBox(QFrame *frame, const QColor &fill, const QColor &border, int radius);

} // namespace ui
