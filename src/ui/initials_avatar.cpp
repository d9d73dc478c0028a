/*
 * Works out initials and a background colour once, in the constructor, then paints them as a
 * filled circle in a square of fixed size. A later setInitials changes the letters alone, so the
 * colour and the accessible name stay those of the constructor's name. With no letters the circle
 * holds a person icon.
 */
#include "ui/initials_avatar.h"

#include "theme.h"
#include "ui/icons.h"

#include <QPainter>
#include <QTextBoundaryFinder>

namespace {

QString firstGrapheme(const QString &word)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, word);
    const qsizetype end = finder.toNextBoundary();
    return end > 0 ? word.left(end) : word;
}

} // namespace

InitialsAvatar::InitialsAvatar(QString name, int size, std::optional<QColor> color, QWidget *parent)
    : QWidget(parent), initials_(initials(name)), color_(color.value_or(colorFor(name))), size_(size)
{
    setFixedSize(size, size);
    setAccessibleName(name.trimmed());
}

void InitialsAvatar::setInitials(const QString &initials)
{
    initials_ = initials;
    update();
}

QString InitialsAvatar::initials(const QString &name)
{
    const QStringList words = name.simplified().split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    QString letters = firstGrapheme(words.front());
    // Middle words are skipped: "red green blue" gives "RB", and a single word gives one letter.
    if (words.size() > 1)
        letters += firstGrapheme(words.back());
    return letters.toUpper();
}

QColor InitialsAvatar::colorFor(const QString &name)
{
    static const QRgb kColors[] = {0x3B82F6, 0x8B5CF6, 0xEC4899, 0xF59E0B, 0x10B981,
                                   0x06B6D4, 0xEF4444, 0x6366F1, 0x84CC16, 0xF97316};
    // Not qHash: it is seeded per process.
    quint32 sum = 0;
    // The sum wraps at 32 bits for long names, which keeps it unsigned and the index in range.
    // "Ab" gives 65 * 31 + 98 = 2113, and 2113 % 10 picks entry 3.
    for (const QChar c : name.trimmed())
        sum = sum * 31 + c.unicode();
    return QColor(kColors[sum % std::size(kColors)]);
}

void InitialsAvatar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color_);
    p.drawEllipse(rect());
    const QColor ink(0xFFFFFF);
    if (initials_.isEmpty()) {
        const double side = size_ * 0.6;
        icons::paint(p, QRectF((size_ - side) / 2, (size_ - side) / 2, side, side), QStringLiteral("person"), ink);
        return;
    }
    p.setPen(ink);
    p.setFont(theme::font(size_ * 0.4, QFont::Bold));
    p.drawText(rect(), Qt::AlignCenter, initials_);
}
