#pragma once
// The pieces the four reference-list pages build alike: columns, the edit and
// delete actions of a row (in the table and on its card), the card itself and
// the add button.

#include "utils/json.h"
#include "widgets/form/form_frame.h"
#include "widgets/entity_list_view.h"
#include "widgets/responsive_table.h"

#include <QCoroTask>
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
// Each gets the widget it was started from (the page, or the row's card).
struct RowActions {
    std::function<void(QWidget *context)> edit{};
    std::function<void(QWidget *context)> remove{};
};

TableColumnDef<Json> column(const char *labelKey, std::function<TableCell(const Json &)> cell,
                            bool numeric = false, std::optional<double> width = std::nullopt);
// What a page offers, as its permissions allow, and what its actions do.
struct PageSetup {
    const char *titleKey = "";
    QString path{};
    bool canAdd = false;
    bool canEdit = false;
    bool canDelete = false;
    std::function<void(std::optional<Json> row)> form{};
    std::function<void(QWidget *context, Json row)> remove{};
};

// The options every reference list shares: its title and path, all rows in
// one reply, no search, and the add button when permitted.
EntityListOptions listOptions(QWidget *page, const PageSetup &setup);
// The row's edit and delete, each when permitted.
RowActions rowActions(const PageSetup &setup, const Json &row);
// The table's actions column with the row's edit and delete.
TableColumnDef<Json> actionsColumn(QWidget *page, const PageSetup &setup);
// The list as the page's whole body.
EntityListView *placeList(QWidget *page, EntityListOptions options);
// The narrow layout's card: leading icon, title, one subtitle line, trailing buttons.
QWidget *card(QWidget *leading, const QString &title, const QString &subtitle, const RowActions &actions);
// A text cut with an ellipsis in one line of the table.
TableCell oneLine(const QString &text);
// "prod.active" or "products.inactive".
QString activeText(bool active);

// The collection path + "/" + the row's id.
QString idPath(const QString &collection, const Json &row);
// The column of a form's fields on `content`.
QVBoxLayout *formColumn(QWidget *content);
// Opens the form route over the page; the list reloads once the form has saved.
QCoro::Task<> openForm(QWidget *page, EntityListView *list, std::function<QWidget *(QWidget *parent)> build);

} // namespace catalog_lists

// The frame of the four reference-list forms: a footer of "common.cancel" and
// "common.save"; the route stays open, busy, until the server took the body.
class RefForm : public FormFrame
{
    Q_OBJECT
protected:
    RefForm(const char *objectName, const QString &path, const std::optional<Json> &row, QWidget *parent);

    const Json &row() const { return row_; }
    // Builds the frame with the footer; `first` gets the focus (none: nothing does).
    void frame(const QString &title, QWidget *body, QWidget *first);

    static QLineEdit *line(const char *objectName, const QString &text, const QString &label);
    static QPlainTextEdit *lines(const char *objectName, const QString &text, const QString &label, int rows);
    static QCheckBox *check(const char *objectName, const QString &label, bool on);
    // The trimmed text as an integer; 0 when empty or not one.
    static qint64 sortValue(const QLineEdit *field);
    static QString trimmed(const QPlainTextEdit *field);

private:
    Json row_;
};
