#pragma once
// The page "custom-form-<id>": one form's records with its header, the map of
// its records, a search box with typed filters, the records table and the
// pager. The record dialog opens from a row, the add button or a map chip.

#include "models/custom_form.h"
#include "utils/json.h"

#include <QCoroTask>
#include <QTimer>
#include <QWidget>
#include <optional>

class CustomFormRecordsArea;
class Pill;
class QBoxLayout;
class PagingBar;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class RecordsMapCard;
class ResponsiveTable;
struct TableCell;

class CustomFormViewScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit CustomFormViewScreen(qint64 formId, QWidget *parent = nullptr);

    CustomFormRecordsArea *area() const { return area_; }

    // The search waits this long after a keystroke, a filter this long after a change.
    static constexpr int kSearchPause = 300;
    static constexpr int kFilterPause = 350;

private:
    bool canManage() const;
    bool canData() const;
    void present();
    void presentForm(const CustomFormRecordsPage &page);
    void presentRecords(const CustomFormRecordsPage &page);
    void presentPager(const CustomFormRecordsPage &page);
    QWidget *header(const CustomFormRecordsPage &page);
    void buildFilters(const CustomFormRecordsPage &page);
    QWidget *filterItem(const CustomFormField &field);
    QWidget *rangeFilter(const CustomFormField &field, const char *low, const char *high, bool dates);
    TableCell cell(const CustomFormRecordsPage &page, const CustomFormField &field, const Json &value);

    void setFilter(const QString &key, Json value);
    void clearFilters();
    void openDesigner();
    QCoro::Task<> openRecord(std::optional<CustomFormRecord> record);
    QCoro::Task<> openFromMap(qint64 recordId);
    QCoro::Task<> deleteRecord(qint64 recordId);
    QCoro::Task<> downloadFile(QString url, QString name);

    CustomFormRecordsArea *area_;
    QString shownForm_;            // what the header and filters were built from
    QTimer debounce_;
    QStackedWidget *states_;
    QLabel *failureIcon_;
    QLabel *failureText_;
    QPushButton *retry_;
    QBoxLayout *headSlot_;
    RecordsMapCard *map_;
    QLineEdit *search_;
    QPushButton *filtersButton_;
    Pill *filterCount_;
    QLabel *toolbarTotal_;
    QWidget *filterPanel_;
    QBoxLayout *filterSlot_;
    bool filtersOpen_ = false;
    QStackedWidget *tableBody_;
    ResponsiveTable *table_;
    QProgressBar *reloading_;
    QLabel *pagerTotal_;
    PagingBar *steps_;
};
