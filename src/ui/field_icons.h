#pragma once
// The icons inside a line edit. Each is a button to assistive technology, so
// each is named by what a click on it does.

#include <QLineEdit>

class QAction;
class QString;

namespace ui {

// An icon at `position` that does what `name` says; the name is also its tooltip.
QAction *addFieldIcon(QLineEdit *edit, const QString &icon, const QString &name,
                      QLineEdit::ActionPosition position);
// The leading icon of a field (the magnifier of a search, the envelope of an
// e-mail): a click on it puts the focus in the field, whose caption it bears.
// A magnifier marks the field a query (ui/modal_route.h markAsQuery).
QAction *addLeadingIcon(QLineEdit *edit, const QString &icon, const QString &fieldName);
// The magnifier of a search field, named "Search".
QAction *addSearchIcon(QLineEdit *edit);
// A search field of that name: `hint` ("Search" when empty) as its hint and
// its name, the magnifier at its start.
QLineEdit *searchField(const QString &objectName, const QString &hint = {});
// The eye at the end of a secret's field (a password, a key): a click shows
// what is typed or hides it again, and the icon and its name follow.
QAction *addRevealIcon(QLineEdit *edit);
// The clear button of a field, shown while it has text, named for emptying it;
// gives its action (triggered by a click on it).
QAction *enableClearButton(QLineEdit *edit);

} // namespace ui
