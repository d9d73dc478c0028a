#pragma once
// The company's marketing campaigns: a paged server list with four counters,
// a type filter and status chips; a read-only sheet of one campaign, the
// create and edit dialog and the delete confirmation.

#include "models/campaign.h"
#include "utils/json.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

class CampaignsArea;
class PagingBar;
class QButtonGroup;
class QLineEdit;
class ResponsiveTable;
class StatusView;
namespace marketing_screens {
struct AiTileDef;
}
class QComboBox;
class QLayout;
class QVBoxLayout;

namespace campaigns_screen {

const QStringList &campaignTypes();
const QStringList &campaignStatuses();
QString typeLabel(const QString &type);
QString statusLabel(const QString &status);
// A goal value: whole numbers without decimals, others with two, "," between thousands.
QString fmtNum(const Json &value);
// The campaign categories the AI can create a campaign for, in display order.
const QList<marketing_screens::AiTileDef> &aiCategories();

} // namespace campaigns_screen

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
