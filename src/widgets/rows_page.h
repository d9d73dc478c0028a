#pragma once
// A page that lists the rows of one area at once (no pager): its title, which
// counts the rows once there are some, the page's own buttons at the right,
// and the table in a StatusView that follows the area's list. The owner fills
// the table on each change and calls follow().

#include <QString>
#include <QWidget>
#include <functional>

class ListLoader;
class QHBoxLayout;
class QLabel;
class QPushButton;
class ResponsiveTable;
class StatusView;

class RowsPage final : public QWidget
{
    Q_OBJECT
public:
    // `prefix` names the table (prefix + "Table") and the status view's children.
    RowsPage(const QString &prefix, QString title, std::function<void()> retry, QWidget *parent = nullptr);

    ResponsiveTable *table() const { return table_; }
    // A muted line under the head ("listSubtitle"), for a page that explains itself.
    void setSubtitle(const QString &text);
    // A primary button in the head, led by `icon` in white.
    QPushButton *addAction(const QString &objectName, const QString &icon, const QString &text);
    // The state of `list` and the count of its rows in the title.
    void follow(const ListLoader &list, qsizetype rows);

private:
    QString title_;
    QLabel *titleLabel_;
    QHBoxLayout *head_;
    ResponsiveTable *table_;
    StatusView *body_;
};
