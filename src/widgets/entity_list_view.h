#pragma once
// The page body of list screens: one page of JSON rows from a REST path, with
// search, filter chips, sorting and paging as query parameters, shown as row
// views or, when columns are given, in a ResponsiveTable.
//
// Loads go through a ListLoader: one request at a time. A load asked for while
// one runs (refresh, search, chip, sort) is not dropped: it runs when the
// running one ends, with the query of that moment, and the reply of the
// superseded request is dropped.

#include "api/api_client.h"
#include "services/list_loader.h"
#include "widgets/filter_bar.h"
#include "widgets/responsive_table.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <utility>
#include <optional>

class Chip;
class QButtonGroup;
class QComboBox;
class QHBoxLayout;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

struct EntityListOptions {
    QString title{};                              // may be empty
    std::optional<QString> subtitle{};
    QString path{};                               // e.g. "/roles"
    Query query{};                                // fixed parameters of every request
    std::function<Query()> queryBuilder{};        // the screen's own filters, asked before every request
    bool showSearch = true;
    QString searchKey = QStringLiteral("search");
    QList<ListFilter> filters{};                  // the chips
    QString filterKey = QStringLiteral("status");
    bool paginated = true;
    int pageSize = 25;
    QList<QWidget *> actions{};                   // placed before the refresh button
    QWidget *header = nullptr;                  // between the heading and the search row
    // Awaited after every successful load. Return the screen's member coroutine
    // from a plain lambda (`[this] { return loadCounters(); }`).
    std::function<QCoro::Task<>()> afterLoad{};
    std::function<void(const QList<Json> &rows, qint64 total)> onLoaded{};
    QString dataKey = QStringLiteral("data");
    std::function<QWidget *(const Json &row)> rowBuilder{};   // list rows, and cards of the narrow table
    QList<TableColumnDef<Json>> columns{};        // when given, a table
    std::function<void(const Json &row)> onRowTap{};
    std::optional<QString> initialSort{};
    QString initialOrder = QStringLiteral("desc");
    std::function<QString(const Json &row)> groupOf{};   // list mode: a heading where it changes

    // With columns: a check box on every row. The list keeps the ticked rows
    // across pages, searches and reloads until the screen clears them.
    std::function<qint64(const Json &row)> rowId{};
    // The paging bar offers these rows-per-page choices; it then shows while
    // there are rows, also on a single page.
    QList<int> pageSizes{};
    // The paging bar adds a window of page numbers and a go-to-page field.
    bool pageNumbers = false;
    bool showHeading = true;                      // false: the screen has its own title and refresh
    std::optional<QString> emptyText{};           // instead of "common.noData"
    TableLayout table{};                          // passed to the table
};

class EntityListView final : public QWidget
{
    Q_OBJECT
public:
    explicit EntityListView(EntityListOptions options, QWidget *parent = nullptr);
    ~EntityListView() override;

    // The page numbers the paging bar shows around `page`, 0 standing for "…".
    static QList<int> pageWindow(int page, int pages);

    // Loads page 1 with the current search, chip and sort; completes when the
    // loads running or asked for meanwhile have ended. A failure other than an
    // ApiException (a reply of the wrong shape, a failing afterLoad) reaches the caller.
    QCoro::Task<> refresh();
    // Loads that page with the current search, chip and sort; completes as refresh() does.
    QCoro::Task<> loadPage(int page);

    int pageSize() const { return options_.pageSize; }
    // The "limit" of later requests; loads page 1.
    void setPageSize(int size);
    // New columns for the table (their definitions arrived, or what the cells
    // read has changed); the rows on screen are shown again.
    void setColumns(QList<TableColumnDef<Json>> columns);

    // The ticked rows (with `rowId`): ids in the order ticked, and each row
    // with the values it had when ticked.
    QList<qint64> selectedIds() const { return selectedIds_; }
    QList<Json> selectedRows() const;
    bool isSelected(qint64 id) const { return selectedRows_.contains(id); }
    void setSelected(const Json &row, bool selected);
    void deselect(const QList<qint64> &ids);
    void clearSelection();

    QList<Json> rows() const { return loader_.rows(); }
    int page() const { return loader_.page(); }
    int pages() const { return loader_.pages(); }
    qint64 total() const { return loader_.total(); }
    bool isLoading() const { return loader_.isLoading(); }
    std::optional<QString> error() const { return loader_.error(); }
    std::optional<QString> sortKey() const { return sortKey_; }
    QString sortOrder() const { return sortOrder_; }
    ResponsiveTable *table() const { return table_; }

    // Typing in the search field loads once it has paused this long.
    static constexpr int kSearchDebounceMs = 400;
    // Typed text waits for that pause to end.
    bool isSearchPending() const { return searchDebounce_.isActive(); }

Q_SIGNALS:
    void selectionChanged();
    void pageSizeChanged(int size);

private:
    // Starts a load that nobody awaits (user actions); failures are logged.
    void startLoad(int page);
    Query buildQuery(int page) const;
    QCoro::Task<> loaded();
    void onSort(const QString &key);
    void chooseChip(std::optional<QString> id);
    void togglePage();
    void selectionEdited();
    void goToPage();

    void buildHeading(QVBoxLayout *column);
    void buildSearchRow(QVBoxLayout *column);
    QWidget *buildBody();
    QWidget *buildPagingBar();
    QWidget *buildPageSizes();
    QWidget *buildJump();
    void updatePageNumbers();
    void showRows();
    void showTable();
    void showList();
    void updateState();

    EntityListOptions options_;
    std::optional<QString> chipId_;
    std::optional<QString> sortKey_;
    QString sortOrder_;
    ListLoader loader_;

    QTimer searchDebounce_;
    QLabel *title_ = nullptr;
    QLineEdit *search_ = nullptr;
    QButtonGroup *chips_ = nullptr;
    QStackedWidget *body_ = nullptr;
    QLabel *errorText_ = nullptr;
    QWidget *errorView_ = nullptr;
    QWidget *rowsView_ = nullptr;
    QLabel *emptyView_ = nullptr;
    ResponsiveTable *table_ = nullptr;
    QScrollArea *list_ = nullptr;
    QProgressBar *progress_ = nullptr;
    QWidget *pagingBar_ = nullptr;
    QLabel *pagingText_ = nullptr;
    QList<QToolButton *> pagingButtons_;
    QWidget *pagingNavigation_ = nullptr;
    QComboBox *pageSizeBox_ = nullptr;
    QHBoxLayout *pageNumbers_ = nullptr;
    QWidget *jump_ = nullptr;
    QLineEdit *jumpField_ = nullptr;
    // The numbers the window of page buttons shows (page, pages), to rebuild only on change.
    std::pair<int, int> numbersShown_{0, 0};

    QList<qint64> selectedIds_;
    QHash<qint64, Json> selectedRows_;
};
