#pragma once
// The columns and tiles of the contacts list: the current page as a table with
// the name frozen on the left and the actions on the right, tiles on a narrow
// window. The screen keeps every value they show.

#include "models/contact.h"
#include "models/custom_field.h"
#include "widgets/responsive_table.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

// What a row's actions run; an action that is not set is not offered.
struct ContactRowActions {
    std::function<void(const Contact &)> open;             // the card; a button in the customers view
    std::function<void(const Contact &)> communications;
    std::function<void(const Contact &)> view;
    std::function<void(const Contact &)> addTask;
    std::function<void(const Contact &)> edit;
    std::function<void(const Contact &)> convert;
    std::function<void(const Contact &)> revert;
    std::function<void(const Contact &)> remove;
};

// What the columns show besides the rows themselves.
struct ContactsColumnsInput {
    ContactsView view = ContactsView::all;
    QList<CustomFieldDef> listDefs;           // the custom fields shown in the list
    QHash<qint64, FinanceSummary> finance;    // customers only
    ContactRowActions actions;                // as the user's rights allow
};

namespace contacts_table {

// The colour of the edit action and the bulk message button.
inline const QColor kIndigo = QColor::fromRgb(0x6366F1);
// The name frozen on the left, the actions on the right.
constexpr int kFrozenLeft = 1;
constexpr double kBreakpoint = 760;

QList<TableColumnDef<Contact>> columns(const ContactsColumnsInput &input);
// A contact's tile below the breakpoint; its check box reports through `toggle`.
QWidget *tile(const Contact &contact, bool selected, std::function<void(bool selected)> toggle);

} // namespace contacts_table

// The cells of the contacts table.
namespace contact_cells {

// Trimmed and cut near `maxChars` (back to a blank within its last ten
// characters), then "…"; "—" for an empty text.
QString clamp(const QString &text, int maxChars);
// The clamped text as a cell; a click on a cut text opens the whole of it.
TableCell clampedCell(const QString &text, int maxChars);
// The status colour: the accent unless the text is "#" and six hex digits.
QColor statusColor(const std::optional<QString> &color);
TableCell status(const Contact &contact);
TableCell type(const Contact &contact);
TableCell score(std::optional<qint64> score);
// "debit", "credit" or "balance" of a customer's summary; "—" while it has none.
TableCell money(const std::optional<FinanceSummary> &summary, const QString &kind);
TableCell lastContacted(const Contact &contact);
// The badge of the communications button: logged communications and social messages.
int communicationsCount(const Contact &contact);

} // namespace contact_cells
