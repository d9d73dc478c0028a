/*
 * Paints language flags with QPainter, as a widget or as a pixmap. Both ways end in paintFinished,
 * which clips to the flag's outline, has paintFlag fill the area for the language code, and draws
 * a thin border on top. The band and cross helpers work in fractions of the area, so one
 * description serves every size.
 */
#include "widgets/lang_flag.h"

#include "i18n/i18n.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

constexpr QSizeF kRectangleSize(22, 15);
constexpr qreal kRectangleRadius = 3;

QColor rgb(QRgb value) { return QColor::fromRgba(value); }

// Three bands from top to bottom, the middle one from `top` to `bottom` (as
// parts of the height).
void horizontalBands(QPainter &p, const QRectF &a, QRgb first, QRgb middle, QRgb last, qreal top, qreal bottom)
{
    // With `top` 0.25 and `bottom` 0.75, a flag 16 px high gets bands of 4, 8 and 4 px.
    const qreal h = a.height();
    p.fillRect(QRectF(a.left(), a.top(), a.width(), h * top), rgb(first));
    p.fillRect(QRectF(a.left(), a.top() + h * top, a.width(), h * (bottom - top)), rgb(middle));
    p.fillRect(QRectF(a.left(), a.top() + h * bottom, a.width(), h * (1 - bottom)), rgb(last));
}

void verticalBands(QPainter &p, const QRectF &a, QRgb first, QRgb middle, QRgb last)
{
    const qreal w = a.width() / 3;
    p.fillRect(QRectF(a.left(), a.top(), w, a.height()), rgb(first));
    p.fillRect(QRectF(a.left() + w, a.top(), w, a.height()), rgb(middle));
    // The last band takes whatever the first two leave, so the three together span the full width.
    p.fillRect(QRectF(a.left() + 2 * w, a.top(), a.width() - 2 * w, a.height()), rgb(last));
}

void stroke(QPainter &p, const QLineF &line, const QColor &color, qreal width)
{
    // The flat cap ends the line exactly at its end points; QPen's default square cap would run on
    // by half the pen's width.
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(line);
}

const QColor kCrossRed = QColor::fromRgba(0xFFC8102E);

// Draws only the crosses, so the caller fills the field first. Within each pair white goes before
// red, leaving white edges beside the red. The thick diagonals spill over the area at its corners
// and rely on the caller's clip.
void unionCrosses(QPainter &p, const QRectF &a, LangFlag::Shape shape)
{
    const qreal w = a.width();
    const qreal h = a.height();
    const QLineF down(a.topLeft(), a.bottomRight());
    const QLineF up(a.topRight(), a.bottomLeft());
    // Widths are parts of the height: a round flag of 16 px gets white diagonals of 4.8 px under
    // red ones of 1.92 px.
    const qreal whiteDiagonal = shape == LangFlag::Shape::round ? 0.3 : 0.22;
    const qreal redDiagonal = shape == LangFlag::Shape::round ? 0.12 : 0.1;
    for (const auto &[color, width] :
         {std::pair{QColor(Qt::white), whiteDiagonal}, std::pair{kCrossRed, redDiagonal}}) {
        stroke(p, down, color, width * h);
        stroke(p, up, color, width * h);
    }
    if (shape == LangFlag::Shape::rectangle) {
        const QLineF vertical(a.left() + w / 2, a.top(), a.left() + w / 2, a.bottom());
        const QLineF horizontal(a.left(), a.top() + h / 2, a.right(), a.top() + h / 2);
        for (const auto &[color, width] : {std::pair{QColor(Qt::white), 0.36}, std::pair{kCrossRed, 0.22}}) {
            stroke(p, vertical, color, width * h);
            stroke(p, horizontal, color, width * h);
        }
        return;
    }
    // The round flag's cross is filled: bands between the given fractions.
    for (const auto &[color, from] : {std::pair{QColor(Qt::white), 0.335}, std::pair{kCrossRed, 0.4}}) {
        // The band lies evenly around the middle: white from 0.335 to 0.665 of the side, red from
        // 0.4 to 0.6, so 5.28 and 3.2 px at 16 px.
        const qreal to = 1 - from;
        p.fillRect(QRectF(a.left() + from * w, a.top(), (to - from) * w, h), color);
        p.fillRect(QRectF(a.left(), a.top() + from * h, w, (to - from) * h), color);
    }
}

QString accessibleNameFor(const QString &code)
{
    for (const UiLanguage &language : L10n::languages()) {
        if (language.code == code)
            return language.nativeName;
    }
    // An unlisted code is read out as it stands, so a screen reader still has a name to say.
    return code;
}

} // namespace

LangFlag::LangFlag(QString code, qreal diameter, QWidget *parent)
    : LangFlag(std::move(code), Shape::round, QSizeF(diameter, diameter), parent)
{
}

LangFlag::LangFlag(QString code, Shape shape, QSizeF size, QWidget *parent)
    : QWidget(parent), code_(std::move(code)), shape_(shape), size_(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(accessibleNameFor(code_));
}

LangFlag *LangFlag::rectangular(QString code, QWidget *parent)
{
    return new LangFlag(std::move(code), Shape::rectangle, kRectangleSize, parent);
}

void LangFlag::setCode(const QString &code)
{
    if (code == code_)
        return;
    code_ = code;
    setAccessibleName(accessibleNameFor(code_));
    // The size doesn't depend on the code, so a repaint is enough and the layout needn't be told.
    update();
}

QSize LangFlag::sizeHint() const
{
    // Rounded up so a fractional size isn't cut off: a diameter of 16.5 asks for 17 px.
    return {int(std::ceil(size_.width())), int(std::ceil(size_.height()))};
}

// A code not listed here gives a plain grey disc in the round shape; in the rectangular one
// nothing is painted, and only the border from paintFinished shows.
void LangFlag::paintFlag(QPainter &p, const QRectF &a, const QString &code, Shape shape)
{
    if (code == u"hy")
        horizontalBands(p, a, 0xFFD90012, 0xFF0033A0, 0xFFF2A800, 1.0 / 3, 2.0 / 3);
    else if (code == u"ru")
        horizontalBands(p, a, 0xFFFFFFFF, 0xFF0039A6, 0xFFD52B1E, 1.0 / 3, 2.0 / 3);
    else if (code == u"es")
        horizontalBands(p, a, 0xFFAA151B, 0xFFF1BF00, 0xFFAA151B, 0.25, 0.75);
    else if (code == u"fr")
        verticalBands(p, a, 0xFF0055A4, 0xFFFFFFFF, 0xFFEF4135);
    else if (code == u"en") {
        p.fillRect(a, rgb(0xFF012169));
        unionCrosses(p, a, shape);
    } else if (shape == Shape::round)
        p.fillRect(a, rgb(0xFF9E9E9E));
}

void LangFlag::paintFinished(QPainter &p, const QRectF &box, const QString &code, Shape shape)
{
    p.setRenderHint(QPainter::Antialiasing);
    const bool round = shape == Shape::round;
    const qreal border = round ? 1.0 : 0.5;
    QPainterPath outline;
    if (round)
        outline.addEllipse(box);
    else
        outline.addRoundedRect(box, kRectangleRadius, kRectangleRadius);
    // The saved state ends the clip before the border is drawn, which would otherwise have its
    // outer edge smoothed twice. Antialiasing was set before the save and so stays on.
    p.save();
    p.setClipPath(outline);
    paintFlag(p, box, code, shape);
    p.restore();

    // The border lies inside the box.
    const QRectF line = box.adjusted(border / 2, border / 2, -border / 2, -border / 2);
    p.setPen(QPen(QColor::fromRgbF(0, 0, 0, round ? 0.15f : 0.18f), border));
    p.setBrush(Qt::NoBrush);
    if (round)
        p.drawEllipse(line);
    else
        p.drawRoundedRect(line, kRectangleRadius - border / 2, kRectangleRadius - border / 2);
}

QPixmap LangFlag::pixmap(const QString &code, Shape shape, qreal diameter, qreal devicePixelRatio)
{
    // `diameter` counts only for the round shape; the rectangle has its fixed size.
    const QSizeF size = shape == Shape::round ? QSizeF(diameter, diameter) : kRectangleSize;
    QPixmap pm((size * devicePixelRatio).toSize());
    // With the ratio set, painting goes on in logical units: the 22 × 15 flag at ratio 2 fills 44
    // × 30 device pixels.
    pm.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap's content is undefined, and the corners outside the outline are never painted.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    paintFinished(p, QRectF(QPointF(0, 0), size), code, shape);
    return pm;
}

void LangFlag::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintFinished(p, QRectF(QPointF(0, 0), size_), code_, shape_);
}
