#pragma once
// The company's marketing campaigns: a paged server list with four counters,
// a type filter and status chips; a read-only sheet of one campaign, the
// create and edit dialog and the delete confirmation.

#include "models/campaign.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class CampaignsArea;
class PagingBar;
class QButtonGroup;
class QLineEdit;
class ResponsiveTable;
class StatusView;
class QComboBox;
class QLayout;
class QVBoxLayout;

class CampaignsScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit CampaignsScreen(QWidget *parent = nullptr);
    ~CampaignsScreen() override;

    CampaignsArea *area() const { return area_; }
    ResponsiveTable *table() const { return table_; }
    // The four counters (all, active, scheduled, draft); none until counted or when a count failed.
    QList<std::optional<qint64>> counters() const;

    QCoro::Task<> view(CampaignRow row);
    QCoro::Task<> form(std::optional<CampaignRow> row);
    QCoro::Task<> remove(CampaignRow row);
    QCoro::Task<> aiGenerate();

private:
    void buildHeading(QVBoxLayout *column);
    QWidget *buildHeader();
    QLayout *buildSearchRow();
    QWidget *card(const CampaignRow &row);
    void present();
    void showStats();
    void chooseType(int index);

    CampaignsArea *area_;
    QLineEdit *search_ = nullptr;
    QButtonGroup *chips_ = nullptr;
    ResponsiveTable *table_ = nullptr;
    StatusView *body_ = nullptr;
    PagingBar *pager_ = nullptr;
    QVBoxLayout *statsSlot_ = nullptr;
    QWidget *stats_ = nullptr;
    QComboBox *typeBox_ = nullptr;
};
