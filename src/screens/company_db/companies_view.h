#pragma once
// The second view of the company database: the companies of one open
// category, 20 a page, narrowed by a search text and a city. Companies can be
// ticked across pages and categories; the ticked ones (or, with none ticked,
// the filter of the list) are what a bulk send reaches. A company opens in a
// read-only details dialog.

#include "models/company_db.h"
#include "widgets/responsive_table.h"

#include <QTimer>
#include <QWidget>
#include <functional>

class CdbCompaniesArea;
class ElidedLabel;
class PagingBar;
class QBoxLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class StatusView;

// Opens the bulk message sheet for a hand-over.
using CdbBulkSendOpener = std::function<void(QWidget *context, const CdbBulkHandOver &handOver)>;

class CdbCompaniesView final : public QWidget
{
    Q_OBJECT
public:
    // The send button is offered only to users who may send messages, and
    // only while there is a sheet to open. The view shows `area`, which it
    // does not own.
    CdbCompaniesView(CdbCompaniesArea *area, std::function<void()> onBack, bool maySend,
                     CdbBulkSendOpener openBulkSend, QWidget *parent = nullptr);
    ~CdbCompaniesView() override;

    // The pause after the last keystroke in the search before the list is read again.
    static constexpr int kSearchDebounceMs = 300;

    // Shows the companies of `category` from page 1, with no search and no
    // city; the ticked companies stay ticked.
    void open(const CdbCategory &category);

    CdbCompaniesArea *area() const { return area_; }
    ResponsiveTable *table() const { return table_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildFilters();
    QWidget *buildBulkBar();
    QWidget *buildListHeader();
    QList<TableColumnDef<CdbCompany>> columns();
    QWidget *tile(const CdbCompany &company);
    void showDetails(const CdbCompany &company);
    void showSendMenu();
    void searchPaused();
    void showCities();
    void present();
    void updateBulkBar();

    CdbCompaniesArea *area_;
    std::function<void()> onBack_;
    bool maySend_;
    CdbBulkSendOpener openBulkSend_;
    QTimer debounce_;

    QBoxLayout *filtersLayout_ = nullptr;
    QPushButton *back_ = nullptr;
    QLineEdit *search_ = nullptr;
    QComboBox *cities_ = nullptr;
    QWidget *bulkBar_ = nullptr;
    QLabel *bulkCount_ = nullptr;
    ElidedLabel *listName_ = nullptr;
    QLabel *listTotal_ = nullptr;
    QPushButton *send_ = nullptr;
    ResponsiveTable *table_ = nullptr;
    StatusView *body_ = nullptr;
    PagingBar *pager_ = nullptr;
};
