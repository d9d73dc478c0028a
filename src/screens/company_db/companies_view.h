#pragma once
// The second view of the company database: the companies of one open
// category, 20 a page, narrowed by a search text and a city. Companies can be
// ticked across pages and categories; the ticked ones (or, with none ticked,
// the filter of the list) are what a bulk send reaches. A company opens in a
// read-only details dialog.

#include "models/company_db.h"
#include "widgets/entity_list_view.h"

#include <QCoroTask>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

class ElidedLabel;
class QBoxLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// Opens the bulk message sheet for a hand-over.
using CdbBulkSendOpener = std::function<void(QWidget *context, const CdbBulkHandOver &handOver)>;

class CdbCompaniesView final : public QWidget
{
    Q_OBJECT
public:
    // The send button is offered only to users who may send messages, and
    // only while there is a sheet to open.
    CdbCompaniesView(std::function<void()> onBack, bool maySend, CdbBulkSendOpener openBulkSend,
                     QWidget *parent = nullptr);
    ~CdbCompaniesView() override;

    // The pause after the last keystroke in the search before the list is read again.
    static constexpr int kSearchDebounceMs = 300;

    // Shows the companies of `category` from page 1, with no search and no
    // city; the ticked companies stay ticked.
    void open(const CdbCategory &category);
    void setCities(const QStringList &cities);

    CdbCompanyFilter filter() const;
    // Ids in the order they were ticked.
    QList<qint64> selectedIds() const;
    void clearSelection();
    EntityListView *list() const { return list_; }
    // What the bulk message sheet gets for a send on `channel`.
    CdbBulkHandOver handOver(const QString &channel) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildFilters();
    QWidget *buildBulkBar();
    QWidget *buildListHeader();
    EntityListView *makeList();
    QList<TableColumnDef<Json>> columns();
    QWidget *tile(const Json &row);
    void showDetails(const Json &row);
    void showSendMenu();
    void reloadList();
    void updateBulkBar();
    void updateTotal(qint64 total);

    std::function<void()> onBack_;
    bool maySend_;
    CdbBulkSendOpener openBulkSend_;
    CdbCategory category_;
    std::optional<QString> city_;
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
    QVBoxLayout *listSlot_ = nullptr;
    QPointer<EntityListView> list_;
};
