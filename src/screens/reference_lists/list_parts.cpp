/*
 * Builds the body that a reference-list page shares with its siblings, and the frame of its forms.
 * placeFrame stacks heading, header, search and table. Refresh, retry and search call the area,
 * and the area's changed signal brings the status view up to date. One RowActions feeds both the
 * table cell and the narrow card, so a missing permission hides a button in both. Forms open
 * through openForm, with RefForm supplying their footer, and deletes pass through confirmDelete to
 * the area's remove.
 */
#include "screens/reference_lists/list_parts.h"

#include "i18n/i18n.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/icons.h"
#include "ui/modal_route.h"
#include "ui/responsive.h"
#include "ui/icon_button.h"
#include "ui/plain_label.h"
#include "widgets/action_icon_btn.h"
#include "widgets/app_dialog.h"
#include "widgets/list_card.h"
#include "widgets/list_frame.h"
#include "widgets/status_view.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace catalog_lists {

// Edit comes before delete, and an action left empty adds no cell, so a row without permissions
// gets an empty list.
TableCell actionsCell(QWidget *page, const RowActions &actions)
{
    QList<CellAction> cells;
    // The actions reach back into the page that made them, so each click first checks that the
    // page still exists and does nothing once it is gone.
    const QPointer<QWidget> context(page);
    if (actions.edit)
        cells.append({QStringLiteral("edit"), T::muted, i18n::tr("common.edit"), [context, edit = actions.edit] {
                          if (context)
                              edit();
                      }});
    if (actions.remove)
        cells.append({QStringLiteral("delete_outline"), T::muted, i18n::tr("common.delete"),
                      [context, remove = actions.remove] {
                          if (context)
                              remove();
                      }});
    return TableCell::ofActions(cells);
}

ResponsiveTable *placeFrame(QWidget *page, ReferenceList *area, const char *titleKey, std::function<void()> add,
                            bool search, QWidget *header)
{
    // Widgets appear in the order they are added here, so moving a block moves it on the page.
    auto *column = ui::paddedColumn(page, {20, 16, 20, 12}, 12);
    auto *heading = ui::rowIn(column, 8);
    QLabel *title = plainLabel(i18n::tr(titleKey), 21, QFont::Bold);
    title->setObjectName(QStringLiteral("listTitle"));
    // The stretch of 1 lets the title take the spare width and keeps the buttons at the right
    // edge.
    heading->addWidget(title, 1);
    if (add) {
        auto *button = new QPushButton(icons::icon(QStringLiteral("add"), QColor(Qt::white)), i18n::tr("common.add"));
        button->setObjectName(QStringLiteral("refAdd"));
        button->setAccessibleName(button->text());
        // The page is the context object, so the connection ends with it. The function is moved
        // away here and must not be used below.
        QObject::connect(button, &QPushButton::clicked, page, std::move(add));
        heading->addWidget(button);
    }
    QToolButton *refresh = ui::iconButton(QStringLiteral("listRefresh"), QStringLiteral("refresh"),
                                          i18n::tr("common.refresh"), &T::text);
    QObject::connect(refresh, &QToolButton::clicked, area, &ReferenceList::reload);
    heading->addWidget(refresh);
    if (header)
        column->addWidget(header);
    if (search)
        column->addWidget(list_frame::searchField([area](const QString &text) { area->setSearch(text); }));
    auto *table = new ResponsiveTable;
    table->setObjectName(QStringLiteral("refTable"));
    StatusViewOptions options;
    options.emptyText = i18n::tr("common.noData");
    // The status view wraps the table, so only the status goes into the column; its callback
    // starts the same reload as the refresh button.
    auto *status = new StatusView(QStringLiteral("ref"), table, [area] { area->reload(); }, options);
    // A reload keeps the rows in view; only a list without rows shows its spinner or failure.
    const auto follow = [status, area] {
        const ListLoader &list = area->list();
        // With 20 rows in view, a failed reload passes no loading, no error and no empty state, so
        // the rows stay. With none, loading and error pass through, and the list counts as empty
        // only when no further rows can be fetched.
        const bool none = list.rows().isEmpty();
        status->present(list.isLoading() && none, none ? list.error() : std::nullopt, none && !list.hasMore());
    };
    QObject::connect(area, &ReferenceList::changed, status, follow);
    // Runs once by hand, because the signal reports only later changes and the view needs a first
    // state.
    follow();
    column->addWidget(status, 1);
    return table;
}

QWidget *card(QWidget *leading, const QString &title, const QString &subtitle, const RowActions &actions)
{
    // The card comes in two parts: the tile to return and the line that takes the trailing
    // buttons.
    const auto [tile, line] = list_card::card(QStringLiteral("refCard"), leading, title, subtitle);
    if (actions.edit) {
        auto *edit = new ActionIconBtn(QStringLiteral("edit"), T::muted, actions.edit, i18n::tr("common.edit"), title);
        edit->setObjectName(QStringLiteral("refCardEdit"));
        line->addWidget(edit);
    }
    if (actions.remove) {
        auto *remove = new ActionIconBtn(QStringLiteral("delete_outline"), T::muted, actions.remove,
                                         i18n::tr("common.delete"), title);
        remove->setObjectName(QStringLiteral("refCardDelete"));
        line->addWidget(remove);
    }
    return tile;
}

TableCell oneLine(const QString &text)
{
    // Works on a copy, as replace edits in place. "red\nblue" becomes "red blue".
    QString shown = text;
    shown.replace(u'\n', u' ');
    return TableCell::of(shown);
}

QString activeText(bool active) { return i18n::tr(active ? "prod.active" : "products.inactive"); }

QVBoxLayout *formColumn(QWidget *content)
{
    // The 440 minimum stays below the 560 that openForm allows, so the fields fit the route at its
    // widest.
    content->setMinimumWidth(440);
    auto *column = ui::bareColumn(content, 12);
    return column;
}

QCoro::Task<> openForm(QWidget *page, std::function<QWidget *(QWidget *parent)> build)
{
    responsive::FormRouteOptions options;
    options.fitHeight = true;
    options.maxWidth = 560;
    // Returns only when the route has closed; the route's bool result is dropped.
    co_await responsive::openFormRoute<bool>(page, std::move(build), options);
}

QCoro::Task<> confirmDelete(QWidget *page, QString message, ReferenceList *area, qint64 id)
{
    // The page and its list may go away while the question is open, so the list is held weakly. If
    // it is gone, the delete ends without a message.
    const QPointer<ReferenceList> list(area);
    const app_dialog::Delete remove = [list, id]() -> QCoro::Task<std::optional<QString>> {
        if (!list)
            co_return std::nullopt;
        co_return co_await list->remove(id);
    };
    // The lambda is a coroutine that reads its captures while it runs. As a local of this
    // coroutine it lives until the await ends.
    co_await app_dialog::confirmedDelete(page, std::move(message), remove);
}

} // namespace catalog_lists

// The header gets no save button, since frame() puts one in the footer.
RefForm::RefForm(const char *objectName, FormSave::AreaSave save, bool edit, QWidget *parent)
    : FormFrame(objectName, std::move(save), edit, parent, HeaderSave::none)
{
}

void RefForm::frame(const QString &title, QWidget *body, QWidget *first)
{
    auto *footer = new QWidget;
    auto *actions = new QHBoxLayout(footer);
    actions->setContentsMargins(0, 0, 0, 0);
    // The leading stretch pushes both buttons to the right.
    actions->addStretch(1);
    auto *cancel = new QPushButton(i18n::tr("common.cancel"));
    cancel->setObjectName(QStringLiteral("refCancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    cancel->setAccessibleName(cancel->text());
    // Auto-default is off on both buttons, so that focus alone does not make one of them the
    // button Enter presses in a dialog.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, [this] { responsive::maybePop(this); });
    auto *save = new QPushButton(i18n::tr("common.save"));
    save->setObjectName(QStringLiteral("refSave"));
    save->setAccessibleName(save->text());
    save->setAutoDefault(false);
    setRoutePrimary(save);
    connect(save, &QPushButton::clicked, this, &RefForm::submit);
    // Both are locked during a save, so it can be neither sent twice nor cancelled halfway.
    lockWhileBusy(save);
    lockWhileBusy(cancel);
    actions->addWidget(cancel);
    actions->addWidget(save);
    setFrame(title, body, first, footer, QMargins(20, 16, 20, 16));
}

QLineEdit *RefForm::line(const char *objectName, const QString &text, const QString &label)
{
    auto *edit = new QLineEdit(text);
    edit->setObjectName(QString::fromLatin1(objectName));
    edit->setAccessibleName(label);
    return edit;
}

QPlainTextEdit *RefForm::lines(const char *objectName, const QString &text, const QString &label, int rows)
{
    auto *edit = new QPlainTextEdit(text);
    edit->setObjectName(QString::fromLatin1(objectName));
    edit->setAccessibleName(label);
    // Tab moves to the next field instead of typing a tab character.
    edit->setTabChangesFocus(true);
    // The height follows the font: two rows at a line spacing of 17 give 17 * 2 + 20 = 54 pixels.
    edit->setFixedHeight(QFontMetrics(edit->font()).lineSpacing() * rows + 20);
    return edit;
}

QCheckBox *RefForm::check(const char *objectName, const QString &label, bool on)
{
    auto *box = new QCheckBox(label);
    box->setObjectName(QString::fromLatin1(objectName));
    box->setAccessibleName(label);
    box->setChecked(on);
    return box;
}

qint64 RefForm::sortValue(const QLineEdit *field)
{
    bool ok = false;
    // " 12 " gives 12 and "-3" gives -3, while "1.5" or a number too large for 64 bits gives 0.
    const qint64 value = field->text().trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

QString RefForm::trimmed(const QPlainTextEdit *field) { return field->toPlainText().trimmed(); }
