/*
 * Turns a priority code into a translated label styled once, in the constructor, with one colour
 * for the text and a 12 % tint of it behind.
 */
#include "widgets/priority_chip.h"

#include "i18n/i18n.h"
#include "theme.h"

PriorityChip::PriorityChip(QString priority, QWidget *parent) : QLabel(parent), priority_(std::move(priority))
{
    setObjectName(QStringLiteral("priorityChip"));
    setTextFormat(Qt::PlainText);
    setText(i18n::codeLabel(QStringLiteral("priority."), priority_));
    setAccessibleName(text());
    setFont(theme::font(12, QFont::DemiBold));
    const QColor color = colorOf(priority_);
    // HexArgb keeps the alpha in the style sheet; a plain #RRGGBB name would make the tint opaque.
    setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 2px 8px;")
                      .arg(color.name(QColor::HexArgb), theme::withOpacity(color, 0.12).name(QColor::HexArgb)));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QColor PriorityChip::colorOf(const QString &priority)
{
    if (priority == u"urgent")
        return QColor(0xFFF44336);
    if (priority == u"high")
        return QColor(0xFFFF9800);
    if (priority == u"low")
        return QColor(0xFF9E9E9E);
    // Anything else, an empty code included, is blue.
    return QColor(0xFF2196F3);
}
