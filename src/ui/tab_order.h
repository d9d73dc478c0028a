#pragma once
// Which controls Tab stops on, for the views that keep the keyboard in an
// order of their own (a route, the shell, the assistant's window), and where
// the focus goes when a view rebuilds what had it.

#include <QList>
#include <QStringList>

class QWidget;

namespace tab_order {

// Tab never stops on a plain scroll area (a page's body, a list of cards)
// without a name, a container a reader meets as an unnamed filler: it scrolls
// to the control Tab lands on, and takes the focus by a click to scroll by
// keys. Nor is Tab typed into a text box: it goes on to the next control, so
// the keyboard is never caught in one. Starts for the whole application
// (once; later calls do nothing).
void install();

// `w` takes the focus by Tab and is shown and on inside `within`.
bool takesTab(const QWidget *w, const QWidget *within);
// The Tab stops inside `within`, in the order of the window's focus chain.
QList<QWidget *> stopsIn(const QWidget *within);
// The same in the order they stand on screen: rows from the top, then left to
// right (a header built after the list below it still comes first).
QList<QWidget *> stopsOnScreen(const QWidget *within);
// From the focused control to the next (or previous) stop of `order`,
// round the end; false when the focus is on none of them or inside none.
bool step(const QList<QWidget *> &order, QWidget *focus, bool next);

// The keyboard's place in a view that rebuilds its content after a load
// (the button that opened a form, once the form saved): noted right before
// the old content goes, given back in the new one.
class KeptFocus
{
public:
    // Notes where the focus is in `content`, if it is there.
    void note(const QWidget *content);
    // Focuses what stands at the noted place in `content`, if anything does.
    void restore(QWidget *content);

private:
    QStringList place_;   // the names of the widgets down to the focus
};

} // namespace tab_order
