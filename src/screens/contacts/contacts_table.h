#pragma once
// The body of the contacts list: the current page as a table with the name
// frozen on the left and the actions on the right, cards on a narrow window,
// and the error and empty views. The screen keeps every value it shows.

#include "models/custom_field.h"
#include "models/models.h"
#include "widgets/responsive_table.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QStackedWidget;

// The three lists of the one contact table on the server.
enum class ContactsView { all, leads, customers };

// A customer's figures from the finance summary.
struct FinanceSummary {
    double balance = 0;
    double credit = 0;   // the total paid
    double debit = 0;    // the total owed
};

// What a row's actions run; an action that is not set is not offered.
struct ContactRowActions {
    std::function<void(const Contact &)> view;
    std::function<void(const Contact &)> edit;
    std::function<void(const Contact &)> convert;
    std::function<void(const Contact &)> revert;
    std::function<void(const Contact &)> remove;
};

struct ContactsBody {
    QList<Contact> items;
    bool loading = false;
    std::optional<QString> error;
    QList<CustomFieldDef> listDefs;           // the custom fields shown in the list
    QHash<qint64, FinanceSummary> finance;    // customers only
    QSet<qint64> selected;
    ContactRowActions actions;                // as the user's rights allow
};

class ContactsTable final : public QWidget
{
    Q_OBJECT
public:
    struct Hooks {
        std::function<void(const Contact &, bool selected)> toggle;
        std::function<void()> togglePage;
        std::function<void()> retry;
    };

    ContactsTable(ContactsView view, Hooks hooks, QWidget *parent = nullptr);

    void present(ContactsBody body);
    ResponsiveTable *table() const { return table_; }

private:
    QList<TableColumnDef<Contact>> columns() const;
    QWidget *tile(const Contact &contact) const;

    ContactsView view_;
    Hooks hooks_;
    ContactsBody body_;
    QStackedWidget *stack_;
    QLabel *errorText_;
    QWidget *errorView_;
    QWidget *emptyView_;
    QWidget *tableView_;
    QProgressBar *progress_;
    ResponsiveTable *table_;
};

// The cells of the contacts table.
namespace contact_cells {

// Trimmed and cut near `maxChars` (back to a blank within its last ten
// characters), then "…"; "—" for an empty text.
QString clamp(const QString &text, int maxChars);
// The status colour: the accent unless the text is "#" and six hex digits.
QColor statusColor(const std::optional<QString> &color);
TableCell status(const Contact &contact);
TableCell type(const Contact &contact);
TableCell score(std::optional<qint64> score);
// "debit", "credit" or "balance" of a customer's summary; "—" while it has none.
TableCell money(const std::optional<FinanceSummary> &summary, const QString &kind);
TableCell lastContacted(const Contact &contact);

} // namespace contact_cells
