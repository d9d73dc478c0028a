/*
 * Builds the widgets that frame a paged list: a title row with action buttons and a refresh, a
 * search field, and a card that holds the rows. Nothing is kept between calls. The widgets and
 * layouts come back without a parent, so the caller has to place them in its own layout. What a
 * click or an edit leads to is decided by the callback or timer passed in.
 */
#include "screens/customers/list_frame.h"

#include "i18n/i18n.h"
#include "ui/field_icons.h"
#include "ui/icon_button.h"
#include "ui/plain_label.h"
#include "widgets/status_view.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace list_frame {

QHBoxLayout *heading(const QString &title, const QList<QWidget *> &actions, QObject *context,
                     std::function<void()> refresh)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    QLabel *label = plainLabel(title, 21, QFont::Bold);
    label->setObjectName(QStringLiteral("listTitle"));
    row->addWidget(label, 1);
    for (QWidget *action : actions)
        row->addWidget(action);
    QToolButton *again = ui::iconButton(QStringLiteral("listRefresh"), QStringLiteral("refresh"), i18n::tr("common.refresh"));
    // With context as the receiver, Qt drops the connection when context is destroyed, so refresh
    // can't run after its owner is gone.
    QObject::connect(again, &QToolButton::clicked, context, std::move(refresh));
    row->addWidget(again);
    return row;
}

QLineEdit *searchField(QTimer *pause)
{
    auto *search = new QLineEdit;
    search->setObjectName(QStringLiteral("listSearch"));
    search->setPlaceholderText(i18n::tr("common.search"));
    search->setAccessibleName(i18n::tr("common.search"));
    ui::addSearchIcon(search);
    // Starting a running QTimer begins its interval anew, so the timeout waits for a pause in the
    // typing.
    QObject::connect(search, &QLineEdit::textChanged, pause, [pause] { pause->start(); });
    return search;
}

Card card(const QString &prefix, QWidget *rows, std::function<void()> retry)
{
    Card made;
    made.frame = new QFrame;
    made.frame->setProperty("kind", QStringLiteral("card"));
    auto *inCard = new QVBoxLayout(made.frame);
    inCard->setContentsMargins(1, 1, 1, 1);
    StatusViewOptions options;
    options.emptyText = i18n::tr("common.noData");
    made.status = new StatusView(prefix, rows, std::move(retry), options);
    inCard->addWidget(made.status);
    return made;
}

} // namespace list_frame
