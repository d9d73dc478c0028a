#pragma once
// The pager under a list shown a page at a time, following its ListLoader: a
// previous button, "page a of b" (and a suffix), a next button; hidden while
// there is one page only, and its buttons off while a page loads. Its
// children are named after it ("Previous", "Text", "Next"); the owner answers
// pageWanted with the loader's load of that page.
//
// Widened for long lists: a box of rows-per-page choices at its left ("Size";
// the bar then shows while the list has rows, also on one page), and a window
// of page numbers ("Number_<n>") between first, previous, next and last
// buttons ("First", "Last") with a go-to-page field ("GoTo", "Go"). The owner
// keeps the page size and answers pageSizeWanted with its reload.
//
// Or a short run of numbers: the two pages before and after the one shown,
// each a choice (the page shown the one made), with the text after next.
// Previous and next may say their word beside their arrow; the text, the
// names of the parts and whether one page shows the bar are the owner's.

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <utility>

class ListLoader;
class QAbstractButton;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QToolButton;

// The object names of a bar's parts; an empty one is the bar's name followed
// by "Previous", "Text", "Next" or "Number". (The window's numbers are always
// the bar's name and "Number_<n>".)
struct PagingBarNames {
    QString previous{};
    QString text{};
    QString next{};
    QString number{};   // every number of a short run carries it
};

struct PagingBarOptions {
    QList<int> pageSizes{};     // the choices of the rows-per-page box; none: no box
    bool pageNumbers = false;   // the window of page numbers, first and last, and go-to-page
    bool nearNumbers = false;   // the short run of numbers, in place of the window
    bool wordButtons = false;   // previous and next say their word
    bool shownOnOnePage = false;   // shown while the list has rows, also on one page
    // The text for `page` of `pages` and the list's total; none: "Page a of b" and the suffix.
    std::function<QString(int page, int pages, qint64 total)> caption{};
    PagingBarNames names{};
};

class PagingBar final : public QWidget
{
    Q_OBJECT
public:
    explicit PagingBar(const QString &objectName, PagingBarOptions options = {}, QWidget *parent = nullptr);

    // "a / b": a caption of the page and the pages only.
    static QString slashCaption(int page, int pages, qint64 total);
    // The page numbers shown around `page`, 0 standing for "…".
    static QList<int> pageWindow(int page, int pages);

    void follow(const ListLoader &list, const QString &suffix = QString());
    // The same for a list kept by hand.
    void showPage(int page, int pages, bool loading = false, const QString &suffix = QString());
    // The rows per page the owner's list asks for, shown in the box.
    void showPageSize(int size);

Q_SIGNALS:
    void pageWanted(int page);
    void pageSizeWanted(int size);

private:
    void present(int page, int pages, qint64 total, bool loading, const QString &suffix);
    QWidget *buildPageSizes();
    QWidget *buildGoTo();
    QAbstractButton *stepButton(bool forward);
    QString partName(const QString &given, const char *part) const;
    QAbstractButton *numberAt(int n, bool current);
    void showNumbers(int pages, bool loading);
    void goTo();

    PagingBarOptions options_;
    int page_ = 1;
    int pages_ = 1;
    QToolButton *first_ = nullptr;
    QAbstractButton *previous_;
    QAbstractButton *next_;
    QToolButton *last_ = nullptr;
    QLabel *text_;
    QComboBox *sizes_ = nullptr;
    QHBoxLayout *numbers_ = nullptr;
    QWidget *goTo_ = nullptr;
    QLineEdit *goToField_ = nullptr;
    // The (page, pages) the number buttons were built for, to build them only on a change.
    std::pair<int, int> numbered_{0, 0};
};
