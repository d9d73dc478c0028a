#pragma once
// The small pickers of the feature screens: one contact found by a search, one
// status word from a list, and the searchable list dialog that the contact and
// product pickers share. Each completes with the choice, or none when it was
// cancelled, dismissed on the barrier or closed with Escape.

#include "api/request_types.h"
#include "models/lookup.h"
#include "utils/json.h"

#include <QCoroTask>
#include <QList>
#include <QMetaType>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>

class LookupArea;
class QLineEdit;
class QStackedWidget;
class QVBoxLayout;

// One row of a search picker.
using PickerRow = LookupRow;

struct SearchPickerOptions {
    QString title{};
    QString hint{};                      // of the search field
    QSize contentSize{400, 440};         // the search field and the rows under it
    QString path{};
    Query query{};                       // sent with every search, before "search"
    std::function<PickerRow(const Json &object)> row{};
};

// The body of a search picker: title, search field, then a spinner while a
// search runs, else the rows of the latest search, and a cancel button. The
// first search starts at once, later ones 350 ms after the last edit. Searches
// may overlap: only the reply to the newest one is shown, and the spinner stays
// until that reply is in, so the rows always belong to the text searched last.
// A failed search keeps the rows shown. From the search field Down goes into
// the rows and Enter chooses the first; in the rows Up and Down move and Enter
// chooses the row.
class SearchPicker final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kDebounceMs = 350;

    explicit SearchPicker(SearchPickerOptions options, QWidget *parent = nullptr);

    bool isLoading() const { return loading_; }
    // An edit waits for the pause before its search is asked for.
    bool isSearchPending() const { return debounce_.isActive(); }
    QLineEdit *searchField() const { return field_; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QWidget *> rowWidgets() const;
    // The spinner and, in its place once a search is answered, the rows.
    QWidget *buildResults();
    QCoro::Task<> search();
    void showRows();

    SearchPickerOptions options_;
    LookupArea *lookup_;
    bool loading_ = false;
    QTimer debounce_;
    QLineEdit *field_;
    QStackedWidget *body_;
    QVBoxLayout *rows_;
};

namespace pickers {

// Opens a search picker over the window of `context`; the chosen row's value, or none.
QCoro::Task<std::optional<QVariant>> showSearchPicker(QWidget *context, SearchPickerOptions options);

// Searches the company's contacts, only those of `contactType` ("customer",
// "lead") when one is given, 20 at most.
QCoro::Task<std::optional<PickedContact>> pickContact(QWidget *context,
                                                      std::optional<QString> contactType = std::nullopt);

// One of `statuses`, each shown with its colour dot and its "rec." label.
QCoro::Task<std::optional<QString>> pickStatus(QWidget *context, QString title, QStringList statuses);

} // namespace pickers
