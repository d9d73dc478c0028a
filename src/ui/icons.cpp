#include "ui/icons.h"

#include "theme.h"

#include <QFile>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QRawFont>
#include <cctype>
#include <functional>
#include <optional>

namespace {

const QString kFontFile = QStringLiteral(":/icons/MaterialIcons-Regular.ttf");
constexpr int kFirstSize = 24;
// The codepoint map of the font package: lines of `"name": hex,`.
const QString kCodepointsFile = QStringLiteral(":/icons/codepoints.scss");

// One `"name": hex` pair of a line; nothing when the line holds none.
std::optional<std::pair<QString, char32_t>> codepointOf(QByteArrayView line)
{
    const qsizetype open = line.indexOf('"');
    const qsizetype close = open < 0 ? -1 : line.indexOf('"', open + 1);
    if (close < 0)
        return std::nullopt;
    const QByteArrayView name = line.sliced(open + 1, close - open - 1);
    QByteArrayView rest = line.sliced(close + 1).trimmed();
    if (name.isEmpty() || !rest.startsWith(':'))
        return std::nullopt;
    rest = rest.sliced(1).trimmed();
    qsizetype digits = 0;
    while (digits < rest.size() && std::isxdigit(static_cast<unsigned char>(rest[digits])))
        ++digits;
    for (const char c : name) {
        if (!(c >= 'a' && c <= 'z') && !(c >= '0' && c <= '9') && c != '_')
            return std::nullopt;
    }
    bool ok = false;
    const uint value = rest.first(digits).toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return std::pair{QString::fromLatin1(name), char32_t(value)};
}

// Read line by line, not by a pattern over the whole text: it is read while
// the first window is built.
const QHash<QString, char32_t> &codepoints()
{
    static const QHash<QString, char32_t> map = [] {
        QHash<QString, char32_t> result;
        QFile file(kCodepointsFile);
        if (!file.open(QIODevice::ReadOnly))
            return result;
        const QByteArray text = file.readAll();
        result.reserve(2400);
        for (qsizetype start = 0; start < text.size();) {
            qsizetype end = text.indexOf('\n', start);
            if (end < 0)
                end = text.size();
            if (auto pair = codepointOf(QByteArrayView(text).sliced(start, end - start)))
                result.insert(std::move(pair->first), pair->second);
            start = end + 1;
        }
        return result;
    }();
    return map;
}

// The icon font at a pixel size, read from the application's own copy and
// not looked up by family: the system's package installs the same family as
// WOFF2, which Qt would pick and FreeType would have to unpack, and a font
// added to Qt's database empties its font cache. Each size shares the one face.
QRawFont fontAt(int pixelSize)
{
    static const QRawFont first = [] {
        QFile file(kFontFile);
        return file.open(QIODevice::ReadOnly) ? QRawFont(file.readAll(), kFirstSize) : QRawFont();
    }();
    static QHash<int, QRawFont> sizes;
    auto it = sizes.find(pixelSize);
    if (it == sizes.end()) {
        QRawFont sized = first;
        sized.setPixelSize(pixelSize);
        it = sizes.insert(pixelSize, sized);
    }
    return *it;
}

// Draws the glyph at paint time in a colour asked for at paint time.
class GlyphEngine final : public QIconEngine
{
public:
    GlyphEngine(QString name, std::function<QColor()> color)
        : name_(std::move(name)), color_(std::move(color))
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        QColor c = color_();
        if (mode == QIcon::Disabled)
            c.setAlphaF(c.alphaF() * 0.38f);
        icons::paint(*painter, rect, name_, c);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // Styles ask for a pixmap of no size (an icon slot of 0 px): a painter cannot begin on one.
        if ((size * scale).isEmpty())
            return QPixmap();
        QPixmap pm(size * scale);
        pm.setDevicePixelRatio(scale);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }

    QIconEngine *clone() const override { return new GlyphEngine(name_, color_); }
    QString key() const override { return QStringLiteral("kelo-glyph"); }

private:
    QString name_;
    std::function<QColor()> color_;
};

} // namespace

namespace icons {

std::optional<char32_t> codepoint(const QString &name)
{
    const auto &map = codepoints();
    const auto it = map.constFind(name);
    if (it == map.constEnd())
        return std::nullopt;
    return *it;
}

QRawFont font(int pixelSize) { return fontAt(qMax(1, pixelSize)); }

void paint(QPainter &painter, const QRectF &rect, const QString &name, const QColor &color)
{
    const auto cp = codepoint(name);
    if (!cp)
        return;
    const QRawFont glyphs = font(int(qMin(rect.width(), rect.height())));
    const char32_t glyph = *cp;
    QGlyphRun run;
    run.setRawFont(glyphs);
    run.setGlyphIndexes(glyphs.glyphIndexesForString(QString::fromUcs4(&glyph, 1)));
    if (run.glyphIndexes().isEmpty())
        return;
    run.setPositions({QPointF()});
    // Centred as one line of text is: its advance across, its ascent and descent down.
    const qreal advance = glyphs.advancesForGlyphIndexes(run.glyphIndexes()).value(0).x();
    const QPointF baseline(rect.x() + (rect.width() - advance) / 2,
                           rect.y() + (rect.height() - glyphs.ascent() - glyphs.descent()) / 2 + glyphs.ascent());
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(color);
    painter.drawGlyphRun(baseline, run);
    painter.restore();
}

QIcon icon(const QString &name, const QColor *liveColor)
{
    return QIcon(new GlyphEngine(name, [liveColor] { return *liveColor; }));
}

QIcon icon(const QString &name, QColor color)
{
    return QIcon(new GlyphEngine(name, [color] { return color; }));
}

QIcon filterIcon(int count, QColor tint, QColor badge)
{
    const QSize box(26, 20);
    const qreal dpr = qApp->devicePixelRatio();
    QPixmap pm(box * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p, QRectF(0, 1, 18, 18), QStringLiteral("filter_list"), tint);
    if (count > 0) {
        const QRectF dot(box.width() - 13, 0, 13, 13);
        p.setPen(Qt::NoPen);
        p.setBrush(badge);
        p.drawEllipse(dot);
        p.setPen(Qt::white);
        p.setFont(theme::font(8.5, QFont::Bold));
        p.drawText(dot, Qt::AlignCenter, QString::number(count));
    }
    p.end();
    return QIcon(pm);
}

} // namespace icons
