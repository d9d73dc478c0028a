#pragma once
// The card of one row in a list of cards: a leading mark, a bold title over a
// subtitle (each on one line, cut when it does not fit), and what the owner
// adds at the right of the line. The card bears the title as its accessible
// name; its labels are named after it (<name>Title, <name>Subtitle).

#include <QString>

class QFrame;
class QHBoxLayout;
class QWidget;

namespace list_card {

struct Card {
    QFrame *tile = nullptr;
    QHBoxLayout *line = nullptr;   // leading mark, texts; the owner's widgets follow
};
// No subtitle line when `subtitle` is empty.
Card card(const QString &objectName, QWidget *leading, const QString &title, const QString &subtitle);

} // namespace list_card
