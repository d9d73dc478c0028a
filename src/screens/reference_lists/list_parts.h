#pragma once
// The pieces the four reference-list pages build alike: the page over its
// list (heading, add and refresh, an optional header and search, the table
// and its status), columns, the edit and delete actions of a row (in the
// table and on its card), the card itself, and the frame of their forms.

#include "areas/reference_lists/reference_list.h"
#include "i18n/i18n.h"
#include "widgets/form/form_frame.h"
#include "widgets/responsive_table.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QCheckBox;
class QVBoxLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace catalog_lists {

// What a row offers; an action left empty is not permitted and not shown.
struct RowActions {
    std::function<void()> edit{};
    std::function<void()> remove{};
};

// What a page offers, as its permissions allow, and what its actions do.
template <typename Row>
struct PageSetup {
    const char *titleKey = "";
    bool canAdd = false;
    bool canEdit = false;
    bool canDelete = false;
    std::function<void(std::optional<Row> row)> form{};
    std::function<void(Row row)> remove{};
    bool search = false;
    QWidget *header = nullptr;   // between the heading and the search
};

template <typename Row>
TableColumnDef<Row> column(const char *labelKey, std::function<TableCell(const Row &)> cell, bool numeric = false,
                           std::optional<double> width = std::nullopt)
{
    TableColumnDef<Row> def;
    def.label = i18n::tr(labelKey);
    def.cell = std::move(cell);
    def.numeric = numeric;
    def.width = width;
    return def;
}

// The row's edit and delete, each when permitted.
template <typename Row>
RowActions rowActions(const PageSetup<Row> &setup, const Row &row)
{
    RowActions a;
    if (setup.canEdit)
        a.edit = [form = setup.form, row] { form(row); };
    if (setup.canDelete)
        a.remove = [remove = setup.remove, row] { remove(row); };
    return a;
}

TableCell actionsCell(QWidget *page, const RowActions &actions);

// The table's actions column with the row's edit and delete.
template <typename Row>
TableColumnDef<Row> actionsColumn(QWidget *page, const PageSetup<Row> &setup)
{
    return column<Row>("common.actions", [page, setup](const Row &row) { return actionsCell(page, rowActions(setup, row)); },
                       false, 110);
}

// The page's whole body over `area`: the heading (the add button when
// permitted, and refresh), the header, the search, then the table under the
// list's status. Gives the table.
ResponsiveTable *placeFrame(QWidget *page, ReferenceList *area, const char *titleKey, std::function<void()> add,
                            bool search, QWidget *header);

// The page over its list, the table showing the area's rows; loads the list.
template <typename Row, typename Input>
ResponsiveTable *placeList(QWidget *page, ReferenceRows<Row, Input> *area, const PageSetup<Row> &setup,
                           QList<TableColumnDef<Row>> columns, std::function<QWidget *(const Row &)> card)
{
    std::function<void()> add;
    if (setup.canAdd)
        add = [form = setup.form] { form(std::nullopt); };
    ResponsiveTable *table = placeFrame(page, area, setup.titleKey, add, setup.search, setup.header);
    const auto show = [table, area, columns, card] {
        TableSetup<Row> shown;
        shown.rows = area->rows();
        shown.columns = columns;
        shown.cardBuilder = card;
        table->configure(std::move(shown));
    };
    QObject::connect(area, &ReferenceList::changed, table, show);
    show();
    area->reload();
    return table;
}

// The id of the row a form edits; none for a new one.
template <typename Row>
std::optional<qint64> idOf(const std::optional<Row> &row)
{
    return row ? std::optional<qint64>(row->id) : std::nullopt;
}

// The narrow layout's card: leading icon, title, one subtitle line, trailing buttons.
QWidget *card(QWidget *leading, const QString &title, const QString &subtitle, const RowActions &actions);
// A text cut with an ellipsis in one line of the table.
TableCell oneLine(const QString &text);
// "prod.active" or "products.inactive".
QString activeText(bool active);

// The column of a form's fields on `content`.
QVBoxLayout *formColumn(QWidget *content);
// Opens the form route over the page; the form's save reloads the list.
QCoro::Task<> openForm(QWidget *page, std::function<QWidget *(QWidget *parent)> build);
// The danger question over `message`, then the area's delete of row `id`;
// a refusal shows on the page, which the delete was asked from.
QCoro::Task<> confirmDelete(QWidget *page, QString message, ReferenceList *area, qint64 id);

} // namespace catalog_lists

// The frame of the four reference-list forms: a footer of "common.cancel" and
// "common.save"; the route stays open, busy, until the area's save went through.
class RefForm : public FormFrame
{
    Q_OBJECT
protected:
    RefForm(const char *objectName, FormSave::AreaSave save, bool edit, QWidget *parent);

    // Builds the frame with the footer; `first` gets the focus (none: nothing does).
    void frame(const QString &title, QWidget *body, QWidget *first);

    static QLineEdit *line(const char *objectName, const QString &text, const QString &label);
    static QPlainTextEdit *lines(const char *objectName, const QString &text, const QString &label, int rows);
    static QCheckBox *check(const char *objectName, const QString &label, bool on);
    // The trimmed text as an integer; 0 when empty or not one.
    static qint64 sortValue(const QLineEdit *field);
    static QString trimmed(const QPlainTextEdit *field);
};

// A form over a reference list's area: its save is the area's, of the input
// the form fills, for the row it edits (none: a new row).
template <typename Area, typename Input>
class RefFormOver : public RefForm
{
protected:
    RefFormOver(const char *objectName, Area *area, std::optional<qint64> id, QWidget *parent)
        : RefForm(objectName, [this] { return save(); }, id.has_value(), parent), area_(area), id_(id)
    {
    }

    // What a save sends, as the fields stand.
    virtual Input input() const = 0;

private:
    QCoro::Task<std::optional<QString>> save()
    {
        // A page closed under its form has nothing left to save to.
        if (!area_)
            return nothingToSave();
        return area_->save(input(), id_);
    }
    static QCoro::Task<std::optional<QString>> nothingToSave() { co_return std::nullopt; }

    QPointer<Area> area_;
    std::optional<qint64> id_;
};

