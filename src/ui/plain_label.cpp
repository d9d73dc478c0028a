/*
 * Builds labels on one base: plainLabel() fixes the text format and the font, and the named,
 * wrapped and muted variants take its label and change a little more. The ui functions stack on
 * these, so a field's caption and its error line are plain text too. Labels come back without a
 * parent unless one is passed, so the caller or a layout must take them over.
 */
#include "ui/plain_label.h"

#include "theme.h"
#include "ui/boxes.h"
#include "ui/icons.h"

#include <QLabel>
#include <QVBoxLayout>

QLabel *plainLabel(const QString &text, double pixels, QFont::Weight weight)
{
    auto *label = new QLabel(text);
    // QLabel would otherwise guess the format, and a text with tags in it would be rendered as
    // markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(theme::font(pixels, weight));
    return label;
}

QLabel *namedLabel(const QString &objectName, double pixels, QFont::Weight weight, QWidget *parent)
{
    QLabel *label = plainLabel(QString(), pixels, weight);
    label->setParent(parent);
    label->setObjectName(objectName);
    return label;
}

QLabel *wrappedLabel(const QString &text, double pixels, QFont::Weight weight)
{
    QLabel *label = plainLabel(text, pixels, weight);
    label->setWordWrap(true);
    return label;
}

QLabel *mutedLabel(const QString &text, double pixels, QFont::Weight weight)
{
    QLabel *label = plainLabel(text, pixels, weight);
    label->setProperty("kind", QStringLiteral("muted"));
    return label;
}

QLabel *iconLabel(const QString &icon, const QColor &color, int size)
{
    auto *label = new QLabel;
    label->setPixmap(icons::icon(icon, color).pixmap(size, size));
    label->setFixedSize(size, size);
    label->setProperty("icon", icon);
    return label;
}

namespace ui {

QWidget *labeled(const QString &label, QWidget *input, QWidget *error, Density density)
{
    const bool compact = density == Density::compact;
    auto *box = new QWidget;
    auto *column = ui::bareColumn(box, compact ? 3 : 6);
    QLabel *caption = mutedLabel(label, compact ? 11.5 : 12.5, QFont::Medium);
    // A caption longer than its field wraps rather than widen the form.
    caption->setWordWrap(true);
    caption->setBuddy(input);
    // Some inputs (a combo box on Linux) take their name from the value, not the buddy.
    if (input->accessibleName().isEmpty())
        input->setAccessibleName(label);
    column->addWidget(caption);
    column->addWidget(input);
    // While the error line is hidden, it takes no room in the column.
    if (error)
        column->addWidget(error);
    return box;
}

QLabel *errorLine(const QString &objectName, double pixels)
{
    QLabel *label = wrappedLabel(QString(), pixels);
    label->setObjectName(objectName);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(palette::red)));
    // Hidden explicitly, so showing the form around it does not bring the empty line up too.
    label->setVisible(false);
    return label;
}

} // namespace ui
