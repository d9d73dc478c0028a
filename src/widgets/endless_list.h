#pragma once
// A list that grows a page at a time. The owner's rows come first; while more
// pages exist one last row follows: a spinner while the next page is asked
// for, or a retry button once it failed. The owner paints its rows with a
// delegate of its own, or gives them as widgets when they hold controls, and
// loads the pages; the list only says when the next one is wanted (its last
// row came into view) and when retry was pressed.

#include <QAbstractListModel>
#include <QWidget>
#include <functional>

class ListLoader;
class QAbstractItemDelegate;
class QLabel;
class QListView;
class QPushButton;

class EndlessListModel final : public QAbstractListModel
{
    Q_OBJECT
public:
    enum class Tail { none, more, failed };
    static constexpr int kTailRole = Qt::UserRole + 1;

    using RowText = std::function<QString(int row)>;
    explicit EndlessListModel(RowText text, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    int itemCount() const { return items_; }
    Tail tail() const { return tail_; }
    bool isTail(const QModelIndex &index) const;
    // The owner's rows: all replaced, or more added at the end.
    void resetItems(int count);
    void appendItems(int count);
    void setTail(Tail tail);

private:
    RowText text_;
    int items_ = 0;
    Tail tail_ = Tail::none;
};

class EndlessList final : public QWidget
{
    Q_OBJECT
public:
    using Tail = EndlessListModel::Tail;

    // `text` gives a row's text for screen readers and tests; `rows` paints
    // the owner's rows (the list keeps the tail row to itself).
    EndlessList(const QString &objectName, EndlessListModel::RowText text, QAbstractItemDelegate *rows,
                QWidget *parent = nullptr);
    // Rows as widgets (rows with buttons or menus of their own): `make` builds
    // the widget of one row, and the row is as tall as the widget asks. Such
    // rows handle their own clicks.
    using RowWidget = std::function<QWidget *(int row)>;
    EndlessList(const QString &objectName, EndlessListModel::RowText text, RowWidget make, QWidget *parent = nullptr);

    QListView *view() const { return view_; }
    EndlessListModel *model() const { return model_; }
    void resetItems(int count) { model_->resetItems(count); }
    void appendItems(int count) { model_->appendItems(count); }
    void setTail(Tail tail);
    // Shows what a loader holds: its rows (all again when they shrank or the
    // list started over, else the new ones added) and the last row: a spinner
    // while a page remains, retry once the next page failed, none at the end.
    // The owner still answers moreWanted and retryPressed (the loader's next
    // page), and calls refreshRows() when rows change in place.
    void follow(const ListLoader &list);
    // Repaints every row (the owner's data changed in place, or the layout);
    // rows given as widgets are built again.
    void refreshRows();

Q_SIGNALS:
    void moreWanted();
    void retryPressed();
    void rowActivated(int row);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeTailWidget();
    void placeRowWidgets(int first, int last);
    void checkTail();

    EndlessListModel *model_;
    QListView *view_;
    RowWidget makeRow_;
    bool checkQueued_ = false;
};

// The pages a screen shows in place of its endless list: the first page that
// failed, and a list with no rows. `name` prefixes the children's object
// names (<name>ErrorText, <name>Retry, <name>None).
namespace endless_list {

struct ErrorPage {
    QWidget *page = nullptr;
    QLabel *text = nullptr;        // the failure's text, set by the owner
    QPushButton *retry = nullptr;  // the owner connects it
};
ErrorPage errorPage(const QString &name);
QWidget *emptyPage(const QString &name, const QString &text);

} // namespace endless_list
