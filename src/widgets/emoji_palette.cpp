/*
 * Offers a fixed set of emoji as clickable tiles and puts the chosen one into text. A tile's click
 * becomes the palette's picked signal, which the pop-up button passes on to its callback after
 * closing the menu. The text insertion is a pure function on strings, and insertInto applies it to
 * a line edit.
 */
#include "widgets/emoji_palette.h"

#include "theme.h"
#include "ui/flow_layout.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/plain_tooltip.h"

#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QWidgetAction>

namespace {

constexpr int kTile = 31;
constexpr int kEmojiPixels = 20;
constexpr int kPopupWidth = 268;

} // namespace

namespace emoji_palette {

const QStringList &emoji()
{
    // Built at the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QStringList list = {
        QStringLiteral("\U0001F44D"), QStringLiteral("\u2764\uFE0F"), QStringLiteral("\U0001F602"),
        QStringLiteral("\U0001F389"), QStringLiteral("\U0001F62E"), QStringLiteral("\U0001F622"),
        QStringLiteral("\U0001F525"), QStringLiteral("\U0001F44F"), QStringLiteral("\U0001F64F"),
        QStringLiteral("\U0001F4AF"), QStringLiteral("\u2705"),     QStringLiteral("\u274C"),
        QStringLiteral("\U0001F4AA"), QStringLiteral("\U0001F680"), QStringLiteral("\U0001F60D"),
        QStringLiteral("\U0001F914")};
    return list;
}

Insertion insert(const QString &text, int start, int length, const QString &emoji)
{
    // A start outside the text appends, and the length is dropped with it because it belonged to
    // that start.
    if (start < 0 || start > text.size()) {
        start = int(text.size());
        length = 0;
    }
    // Cuts a range that runs past the end: in a text of 5 units, start 3 with length 10 becomes
    // length 2. The check above keeps start within the text, so the upper bound cannot fall below
    // 0, which std::clamp requires.
    length = std::clamp(length, 0, int(text.size()) - start);
    // Sizes count UTF-16 units, so a thumbs-up takes two: put into "ab" at 1, it leaves the caret
    // at 3.
    return {text.left(start) + emoji + text.mid(start + length), start + int(emoji.size())};
}

void insertInto(QLineEdit *field, const QString &emoji)
{
    const bool selected = field->hasSelectedText();
    // Without a selection selectionStart() is -1, which insert would take as "at the end", so the
    // cursor position is used instead.
    const int start = selected ? field->selectionStart() : field->cursorPosition();
    const int length = selected ? int(field->selectedText().size()) : 0;
    const Insertion done = insert(field->text(), start, length, emoji);
    field->setText(done.text);
    // Must follow setText, which moves the cursor to the end of the field.
    field->setCursorPosition(done.caret);
}

QToolButton *makeButton(const QString &objectName, const QString &tooltip, std::function<void(QString)> picked)
{
    QToolButton *button = ui::iconButton(objectName, QStringLiteral("emoji_emotions"), tooltip, ui::IconTone::muted,
                                         20);
    button->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(button);
    menu->setObjectName(objectName + QStringLiteral("Menu"));
    menu->setFixedWidth(kPopupWidth);
    auto *palette = new EmojiPalette;
    auto *action = new QWidgetAction(menu);
    action->setDefaultWidget(palette);
    menu->addAction(action);
    // A click inside an embedded widget does not close the menu by itself. It is closed first, so
    // the callback runs with the pop-up already gone.
    QObject::connect(palette, &EmojiPalette::picked, menu, [menu, picked](const QString &chosen) {
        menu->close();
        picked(chosen);
    });
    button->setMenu(menu);
    return button;
}

} // namespace emoji_palette

EmojiPalette::EmojiPalette(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("emojiPalette"));
    auto *flow = new FlowLayout(this, 2, 2);
    flow->setContentsMargins(6, 4, 6, 4);
    for (const QString &e : emoji_palette::emoji()) {
        auto *tile = new QToolButton;
        tile->setObjectName(QStringLiteral("emojiTile"));
        tile->setText(e);
        tile->setAccessibleName(e);
        tile->setFixedSize(kTile, kTile);
        tile->setFont(theme::font(kEmojiPixels));
        connect(tile, &QToolButton::clicked, this, [this, e] { Q_EMIT picked(e); });
        flow->addWidget(tile);
    }
}
