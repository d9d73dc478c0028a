/*
 * Puts clickable actions inside line edits and gives each a translated or caller-given name. The
 * leading, search and reveal icons all go through addFieldIcon, while the clear button is Qt's own
 * action, renamed.
 */
#include "ui/field_icons.h"

#include "i18n/i18n.h"
#include "theme.h"
#include "ui/icons.h"
#include "ui/modal_route.h"

#include <QAction>

namespace ui {

QAction *addFieldIcon(QLineEdit *edit, const QString &icon, const QString &name,
                      QLineEdit::ActionPosition position)
{
    QAction *action = edit->addAction(icons::icon(icon, &T::muted), position);
    action->setText(name);
    return action;
}

QAction *addRevealIcon(QLineEdit *edit)
{
    const QString show = i18n::tr("sa.showValue");
    const QString hide = i18n::tr("sa.hideValue");
    QAction *eye = addFieldIcon(edit, QStringLiteral("visibility"), show, QLineEdit::TrailingPosition);
    // With the edit as context, the connection ends when the field is destroyed.
    QObject::connect(eye, &QAction::triggered, edit, [edit, eye, show, hide] {
        // The echo mode is the only state: from Password, a click switches to Normal with the
        // "visibility_off" icon and the hide text; from any other mode it returns to Password. The
        // eye starts with the show text, so the caller should have the field in Password mode
        // already.
        const bool reveal = edit->echoMode() == QLineEdit::Password;
        edit->setEchoMode(reveal ? QLineEdit::Normal : QLineEdit::Password);
        eye->setIcon(icons::icon(reveal ? QStringLiteral("visibility_off") : QStringLiteral("visibility"), &T::muted));
        eye->setText(reveal ? hide : show);
        eye->setToolTip(reveal ? hide : show);
    });
    return eye;
}

QAction *addLeadingIcon(QLineEdit *edit, const QString &icon, const QString &fieldName)
{
    // A magnifier makes a search box: its text is a query, not input a dialog's close would lose.
    if (icon == u"search")
        markAsQuery(edit);
    QAction *action = addFieldIcon(edit, icon, fieldName, QLineEdit::LeadingPosition);
    QObject::connect(action, &QAction::triggered, edit, [edit] { edit->setFocus(Qt::MouseFocusReason); });
    return action;
}

QAction *addSearchIcon(QLineEdit *edit)
{
    return addLeadingIcon(edit, QStringLiteral("search"), i18n::tr("common.search"));
}

QLineEdit *searchField(const QString &objectName, const QString &hint)
{
    const QString shown = hint.isEmpty() ? i18n::tr("common.search") : hint;
    // Made without a parent, so the caller has to place it in a layout or give it one.
    auto *edit = new QLineEdit;
    edit->setObjectName(objectName);
    edit->setPlaceholderText(shown);
    edit->setAccessibleName(shown);
    addSearchIcon(edit);
    return edit;
}

QAction *enableClearButton(QLineEdit *edit)
{
    edit->setClearButtonEnabled(true);
    // Qt's own clear action comes without a text, so its button has no name.
    const auto name = QStringLiteral("_q_qlineeditclearaction");
    // Looked up by Qt's internal object name, after enabling the button has created it. If the
    // lookup finds nothing, the result is null and callers must check it.
    auto *clear = edit->findChild<QAction *>(name, Qt::FindDirectChildrenOnly);
    if (clear)
        clear->setText(i18n::tr("common.clearText"));
    return clear;
}

} // namespace ui
