#pragma once
// The pagination bar under the contacts list: rows per page, the first,
// previous, next and last page buttons around a window of page numbers, a
// jump to a page, and the page summary.

#include <QList>
#include <QWidget>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;

class ContactsPager final : public QWidget
{
    Q_OBJECT
public:
    static const QList<int> &pageSizes();
    // The page numbers around `page` with 0 for each "…".
    static QList<int> pageWindow(int page, int pages);

    explicit ContactsPager(QWidget *parent = nullptr);

    void present(int page, int pages, qint64 total, int pageSize, bool loading);

Q_SIGNALS:
    void pageRequested(int page);
    void pageSizeChosen(int size);

private:
    QToolButton *navButton(const char *name, const QString &icon, const QString &label);
    void rebuildNumbers();
    void goToPage();

    int page_ = 1;
    int pages_ = 1;
    bool loading_ = false;
    QComboBox *size_;
    QWidget *navigation_;
    QToolButton *first_;
    QToolButton *previous_;
    QToolButton *next_;
    QToolButton *last_;
    QHBoxLayout *numbers_;
    QWidget *jump_;
    QLineEdit *jumpField_;
    QLabel *summary_;
};
