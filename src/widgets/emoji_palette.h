#pragma once
// The sixteen emoji of the team chat's reactions and composer, and the small
// pieces that offer them: a wrap of tiles, a button whose pop-up holds it, and
// the insertion at a text field's caret. The social inbox offers the same.

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QLineEdit;
class QToolButton;

namespace emoji_palette {

// In their fixed order; the heart is U+2764 U+FE0F.
const QStringList &emoji();

struct Insertion {
    QString text;
    int caret = 0;   // in UTF-16 units, right after the emoji
};
// `emoji` in place of the `length` units from `start` (an empty range inserts
// there; a negative start means no caret: at the end).
Insertion insert(const QString &text, int start, int length, const QString &emoji);
// The same at the caret of `field`, replacing its selection.
void insertInto(QLineEdit *field, const QString &emoji);

// An icon button whose pop-up (268 px wide) holds the palette; a choice is given to `picked`.
QToolButton *makeButton(const QString &objectName, const QString &tooltip, std::function<void(QString)> picked);

} // namespace emoji_palette

// The palette as a wrap of 31 px tiles, each emoji at 20 px.
class EmojiPalette final : public QWidget
{
    Q_OBJECT
public:
    explicit EmojiPalette(QWidget *parent = nullptr);

Q_SIGNALS:
    void picked(const QString &emoji);
};
