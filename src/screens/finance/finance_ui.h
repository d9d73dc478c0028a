#pragma once
// The pieces every finance screen and sheet builds the same way: the colour
// and pill of a transaction type, drop-downs of choices that keep a stored
// value the offer lacks, text fields, the outlined and filled buttons of
// title rows, the rounded card of a page section, and the presenter of the
// finance sheets (full height, no close button of the modal's own, not
// closed by a click beside it).

#include "api/request_types.h"
#include "models/finance.h"
#include "ui/responsive.h"
#include "widgets/app_dialog.h"
#include "widgets/entity_list.h"
#include "widgets/filter_bar.h"

#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class BusyButton;
class QComboBox;
class QLabel;
class QMenu;
class ResponsiveTable;
class StatusView;
class QVBoxLayout;
class QLayout;
class QLineEdit;
class QPushButton;
class QWidget;

namespace finance_ui {

// The transaction types.
inline const QString kExpenseType = QStringLiteral("expense");
inline const QString kIncomeType = QStringLiteral("income");
inline const QString kTransferType = QStringLiteral("transfer");

// Whether the user manages finance: adds, edits and deletes accounts, transactions and categories.
bool mayManage();
// Whether the user manages the payroll: employees, work types, work entries and salaries.
bool mayManagePayroll();

// A name or counterparty, a dash when there is none (an empty text included).
QString orDash(const std::optional<QString> &text);

// Income green, expense red, anything else (a transfer) blue.
QColor txTypeColor(const QString &type);
// The type's label with a dot, in the type's colour.
PillInfo txTypePill(const QString &type);

struct Choice {
    QString label;
    QVariant value;   // invalid: no value
};
// A full-width drop-down of `choices` showing `current`; a current value the
// choices lack gets an entry of its own (labelled `missingLabel`, else the value),
// so what shows is what is saved.
QComboBox *choiceBox(const QString &objectName, const QList<Choice> &choices, const QVariant &current,
                     const QString &missingLabel = QString());
// The four currencies, labelled by their codes.
QList<Choice> currencyChoices();
// The value the drop-down shows: invalid for an entry without one.
QVariant chosenValue(const QComboBox *box);
// Shows `value` (an entry without one for invalid); false when no entry has it.
bool showValue(QComboBox *box, const QVariant &value);
// "—" (no account), then each account by its name.
QList<Choice> accountChoices(const QList<MoneyAccount> &accounts);
// Shows the id's entry, or adds one for an id the offer lacks (an account no
// longer active), named `name` or "#id": what is shown is what is sent.
void showOrAdd(QComboBox *box, const std::optional<qint64> &id, const std::optional<QString> &name = std::nullopt);
// An optional id as a drop-down value.
QVariant idValue(const std::optional<qint64> &id);
std::optional<qint64> idOf(const QVariant &value);

QLineEdit *textInput(const QString &objectName, const QString &text, const QString &hint = QString());
// A text input for an amount, a rate or a count: the keyboard offers numbers.
QLineEdit *numberInput(const QString &objectName, const QString &text, const QString &hint = QString());


// A list page's column, on the page's background (the page is named `objectName`).
QVBoxLayout *pageColumn(QWidget *page, const QString &objectName);
// A list page's search (<prefix>Search, its text handed to `search` once typing
// has paused for list_frame::kSearchPause) beside its filter bar (<prefix>Filter,
// which hands `apply` the applied values), in a row added to `column`.
struct SearchRow {
    QLineEdit *search = nullptr;
    FilterBar *filters = nullptr;
};
SearchRow searchRow(QVBoxLayout *column, const QString &prefix, QList<FilterFieldDef> fields,
                    std::function<void(const QString &text)> search, std::function<void(const FilterValues &)> apply);
// A list page's table (<prefix>Table) in the StatusView named `prefix`, which
// shows `emptyText` for no rows and `retry` after a failure; added to `column`.
struct TableBody {
    ResponsiveTable *table = nullptr;
    StatusView *body = nullptr;
};
TableBody tableBody(QVBoxLayout *column, const QString &prefix, const QString &emptyText, std::function<void()> retry);
// A muted hint line under a sheet's title, wrapped.
QLabel *hintLine(const QString &objectName, const QString &text);

// A page's title row: its title over a muted line (named `prefix` + "Title"
// and "Subtitle") at the start and `buttons` at the end (the shared page head).
QWidget *titleRow(const QString &prefix, const QString &title, const QString &subtitle, const QList<QWidget *> &buttons);

// A list page's heading: its title and subtitle (named `prefix` + "Title" and
// "Subtitle") over `buttons`, then a refresh button (`prefix` + "Refresh").
QWidget *pageHeading(const QString &prefix, const QString &title, const QString &subtitle, QList<QWidget *> buttons,
                     QObject *context, std::function<void()> refresh);

// A row in a list page's narrow layout: its pill, its name over a muted line,
// its amount, and a menu button (`prefix` + "CardMenu", named after the row's
// name and line, which tell apart rows of one name) when `menu` is given.
struct RowCard {
    PillInfo pill;
    QString title;
    QString subtitle;
    QString amount;
    std::optional<QColor> amountColor;
    std::function<void()> menu;
};
QWidget *rowCard(const QString &prefix, const RowCard &row);

// An entry of a row's menu.
struct MenuItem {
    QString objectName;
    QString label;
    std::function<QCoro::Task<>()> run;
};
// The menu of `items` (named `objectName`), not shown yet (ui::popUp shows it).
QMenu *rowMenu(QWidget *owner, const QString &objectName, const QList<MenuItem> &items);

// A rounded section of a page with its 15 px bold title over `content`.
QWidget *sectionCard(const QString &objectName, const QString &title, QWidget *content);

// How a finance sheet is presented: full height, at most `maxWidth` wide.
responsive::AppModalOptions sheetOptions(double maxWidth);
// Opens a finance sheet at most `maxWidth` wide; the value it closed with, or none.
QCoro::Task<std::optional<bool>> showSheet(QWidget *context, responsive::ContentBuilder build, double maxWidth);

// Offers the downloaded CSV to the save dialog ("fin.tx.export", the file's
// name); the written file, a refused download or a file that cannot be
// written as a snack bar.
QCoro::Task<> saveExport(QWidget *context, Fetched<RawDownload> file);

// Opens a form sheet over the window of `context`, at most `maxWidth` wide,
// made with the area it saves through (lent: the sheet closes when the area
// goes) and `args`; completes when it closes.
template <typename Sheet, typename Area, typename... Args>
QCoro::Task<> openFormSheet(QWidget *context, Area *area, double maxWidth, Args... args)
{
    const QPointer<Area> lent(area);
    const responsive::ContentBuilder build = [lent, args...](QWidget *parent) -> QWidget * { return new Sheet(lent, args..., parent); };
    co_await showSheet(context, build, maxWidth);
}

// ---- The payroll sheets ------------------------------------------------------------

// The bottom row of a sheet: "Close" (named `prefix` + "Close") and `actions` at the right.
QWidget *closeFooter(QWidget *sheet, const QString &prefix, const QList<QWidget *> &actions);
// An alert of that type over `context` (a warning or an error titled so), awaited by nobody.
void alert(QWidget *context, const QString &message, ConfirmType type);

} // namespace finance_ui
