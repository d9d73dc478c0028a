/*
 * Turns a PageSetup, with its path, permission flags and callbacks, into the list, cards and
 * action buttons of a reference page. A page takes its options from listOptions, adds columns and
 * a card builder, and calls placeList last, because the options are moved into the list there.
 * Edit and delete start alike from table and card: rowActions binds the row to the page's
 * callbacks, and a click runs them. openForm waits for the form route to close and refreshes the
 * list after a save. RefForm supplies the forms with their footer, field makers and stored row.
 */
#include "screens/catalog_lists/list_parts.h"

#include "i18n/i18n.h"
#include "models/readers.h"
#include "theme.h"
#include "ui/elided_label.h"
#include "ui/icons.h"
#include "ui/modal_route.h"
#include "ui/responsive.h"
#include "widgets/action_icon_btn.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The id FormFrame is given with the path: the row's own when editing, none without a row, which
// means a new entry.
std::optional<qint64> editIdOf(const std::optional<Json> &row)
{
    return row ? std::optional<qint64>(models::asInt(models::member(*row, "id"))) : std::nullopt;
}

} // namespace

namespace catalog_lists {

TableColumnDef<Json> column(const char *labelKey, std::function<TableCell(const Json &)> cell, bool numeric,
                            std::optional<double> width)
{
    TableColumnDef<Json> def;
    def.label = i18n::tr(labelKey);
    def.cell = std::move(cell);
    def.numeric = numeric;
    def.width = width;
    return def;
}

namespace {

// An action without a callback adds no icon, so a row with neither permission gets an empty cell.
TableCell actionsCell(QWidget *page, const RowActions &actions)
{
    QList<CellAction> cells;
    // The callbacks run later, from a click, so the page is held through a QPointer and a click
    // after its destruction does nothing.
    const QPointer<QWidget> context(page);
    if (actions.edit)
        cells.append({QStringLiteral("edit"), T::muted, i18n::tr("common.edit"), [context, edit = actions.edit] {
                          if (context)
                              edit(context);
                      }});
    if (actions.remove)
        cells.append({QStringLiteral("delete_outline"), T::muted, i18n::tr("common.delete"),
                      [context, remove = actions.remove] {
                          if (context)
                              remove(context);
                      }});
    return TableCell::ofActions(cells);
}

} // namespace

EntityListOptions listOptions(QWidget *page, const PageSetup &setup)
{
    EntityListOptions options;
    options.title = i18n::tr(setup.titleKey);
    options.path = setup.path;
    options.showSearch = false;
    options.paginated = false;
    if (setup.canAdd) {
        auto *add = new QPushButton(icons::icon(QStringLiteral("add"), QColor(Qt::white)), i18n::tr("common.add"));
        add->setObjectName(QStringLiteral("refAdd"));
        add->setAccessibleName(add->text());
        // Naming `page` as the receiver ends the connection together with the page. The empty row
        // tells `form` to open for a new entry.
        QObject::connect(add, &QPushButton::clicked, page, [form = setup.form] { form(std::nullopt); });
        options.actions = {add};
    }
    return options;
}

// Row and callback are copied into each lambda, so an action keeps working on the row it was built
// from even after the list has reloaded. Edit ignores the widget it is given, as `form` takes only
// the row.
RowActions rowActions(const PageSetup &setup, const Json &row)
{
    RowActions a;
    if (setup.canEdit)
        a.edit = [form = setup.form, row](QWidget *) { form(row); };
    if (setup.canDelete)
        a.remove = [remove = setup.remove, row](QWidget *context) { remove(context, row); };
    return a;
}

TableColumnDef<Json> actionsColumn(QWidget *page, const PageSetup &setup)
{
    // `setup` is captured by value because it is a local of the page's constructor, while the
    // cells are built from it later.
    return column("common.actions", [page, setup](const Json &row) { return actionsCell(page, rowActions(setup, row)); },
                  false, 110);
}

// `page` must not have a layout yet. The new layout makes the list a child of the page, so the
// page deletes it and callers must not.
EntityListView *placeList(QWidget *page, EntityListOptions options)
{
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(20, 16, 20, 12);
    auto *list = new EntityListView(std::move(options));
    column->addWidget(list);
    return list;
}

QWidget *card(QWidget *leading, const QString &title, const QString &subtitle, const RowActions &actions)
{
    auto *tile = new QFrame;
    tile->setObjectName(QStringLiteral("refCard"));
    tile->setAccessibleName(title);
    auto *line = new QHBoxLayout(tile);
    line->setContentsMargins(14, 10, 12, 10);
    line->setSpacing(12);
    line->addWidget(leading);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleLabel = new ElidedLabel(title);
    titleLabel->setObjectName(QStringLiteral("refCardTitle"));
    titleLabel->setFont(theme::font(14, QFont::DemiBold));
    texts->addWidget(titleLabel);
    if (!subtitle.isEmpty()) {
        auto *sub = new ElidedLabel(subtitle);
        sub->setObjectName(QStringLiteral("refCardSubtitle"));
        sub->setFont(theme::font(12.5));
        texts->addWidget(sub);
    }
    // The stretch gives the texts all spare width, which keeps the buttons at the trailing edge.
    line->addLayout(texts, 1);
    if (actions.edit) {
        // The layout makes the button a child of `tile`, so the lambda holding the bare pointer
        // goes away with the tile.
        auto *edit = new ActionIconBtn(QStringLiteral("edit"), T::muted, [tile, edit = actions.edit] { edit(tile); },
                                       i18n::tr("common.edit"));
        edit->setObjectName(QStringLiteral("refCardEdit"));
        line->addWidget(edit);
    }
    if (actions.remove) {
        auto *remove = new ActionIconBtn(QStringLiteral("delete_outline"), T::muted,
                                         [tile, remove = actions.remove] { remove(tile); }, i18n::tr("common.delete"));
        remove->setObjectName(QStringLiteral("refCardDelete"));
        line->addWidget(remove);
    }
    return tile;
}

// Line breaks become spaces, so "a\nb" shows as "a b"; the text is not shortened here.
TableCell oneLine(const QString &text)
{
    QString shown = text;
    shown.replace(u'\n', u' ');
    return TableCell::of(shown);
}

QString activeText(bool active) { return i18n::tr(active ? "prod.active" : "products.inactive"); }

// "/tags" and a row with id 5 give "/tags/5".
QString idPath(const QString &collection, const Json &row)
{
    return collection + u'/' + QString::number(models::asInt(models::member(row, "id")));
}

// The margins are zero because RefForm::frame sets its own around the body. The minimum width of
// 440 has to stay below the 560 that openForm allows.
QVBoxLayout *formColumn(QWidget *content)
{
    content->setMinimumWidth(440);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    return column;
}

QCoro::Task<> openForm(QWidget *page, EntityListView *list, std::function<QWidget *(QWidget *parent)> build)
{
    // The list can be destroyed while the form is open, so it is watched from before the wait and
    // checked after it.
    const QPointer<EntityListView> view(list);
    responsive::FormRouteOptions options;
    options.fitHeight = true;
    options.maxWidth = 560;
    // A route closed without a result yields nullopt, which counts as not saved, so the list is
    // left as it is.
    const std::optional<bool> saved = co_await responsive::openFormRoute<bool>(page, std::move(build), options);
    if (saved.value_or(false) && view)
        co_await view->refresh();
}

} // namespace catalog_lists

// The base is built before row_, so the id is read from the parameter. Without a row, row_ becomes
// an empty object, which lets the forms read their fields the same way for new and edited entries.
RefForm::RefForm(const char *objectName, const QString &path, const std::optional<Json> &row, QWidget *parent)
    : FormFrame(objectName, {path, editIdOf(row)}, parent, HeaderSave::none), row_(row ? *row : Json::object())
{
}

// Called at the end of a form's constructor, once `body` holds its fields.
void RefForm::frame(const QString &title, QWidget *body, QWidget *first)
{
    auto *footer = new QWidget;
    auto *actions = new QHBoxLayout(footer);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->addStretch(1);
    auto *cancel = new QPushButton(i18n::tr("common.cancel"));
    cancel->setObjectName(QStringLiteral("refCancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    cancel->setAccessibleName(cancel->text());
    // In a dialog an auto-default button can be pressed by Enter; both buttons opt out, and Save
    // is registered as the route's primary button instead.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, [this] { responsive::maybePop(this); });
    auto *save = new QPushButton(i18n::tr("common.save"));
    save->setObjectName(QStringLiteral("refSave"));
    save->setAccessibleName(save->text());
    save->setAutoDefault(false);
    setRoutePrimary(save);
    connect(save, &QPushButton::clicked, this, &RefForm::submit);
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
    // Without this, Tab would type a tab character and keep the focus in the field.
    edit->setTabChangesFocus(true);
    // Room for `rows` lines plus 20 pixels: a line spacing of 16 and 2 rows give 52.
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

// " 12 " gives 12 and "-3" gives -3, while "1.5" or a number too large for 64 bits gives 0.
qint64 RefForm::sortValue(const QLineEdit *field)
{
    bool ok = false;
    const qint64 value = field->text().trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

QString RefForm::trimmed(const QPlainTextEdit *field) { return field->toPlainText().trimmed(); }
