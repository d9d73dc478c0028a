#pragma once
// The pager under a list shown a page at a time, following its ListLoader: a
// previous button, "page a of b" (and a suffix), a next button, and for a long
// list the first and last pages too; hidden while there is one page only, and
// every button off while a page loads. Its children are named after it
// ("First", "Previous", "Text", "Next", "Last"); the owner answers pageWanted
// with the loader's load of that page.

#include <QString>
#include <QWidget>

class ListLoader;
class QLabel;
class QToolButton;

class PagingBar final : public QWidget
{
    Q_OBJECT
public:
    // Whether the bar also leads to the first and the last page.
    enum class Ends { none, firstAndLast };

    explicit PagingBar(const QString &objectName, QWidget *parent = nullptr, Ends ends = Ends::none);

    void follow(const ListLoader &list, const QString &suffix = QString());
    // The same for a list kept by hand.
    void showPage(int page, int pages, bool loading = false, const QString &suffix = QString());

Q_SIGNALS:
    void pageWanted(int page);

private:
    int page_ = 1;
    int pages_ = 1;
    QToolButton *first_ = nullptr;
    QToolButton *last_ = nullptr;
    QToolButton *previous_;
    QToolButton *next_;
    QLabel *text_;
};
