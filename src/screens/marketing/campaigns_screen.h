#pragma once
// The company's marketing campaigns: a paged server list with four counters,
// a type filter and status chips; a read-only sheet of one campaign, the
// create and edit dialog and the delete confirmation.

#include "utils/json.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

class CampaignsArea;
class EntityListView;
namespace marketing_screens {
struct AiTileDef;
}
class QComboBox;
class QVBoxLayout;

namespace campaigns_screen {

const QStringList &campaignTypes();
const QStringList &campaignStatuses();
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

    EntityListView *list() const { return list_; }
    // The four counters (all, active, scheduled, draft); none until counted or when a count failed.
    QList<std::optional<qint64>> counters() const;

    QCoro::Task<> view(Json row);
    QCoro::Task<> form(std::optional<Json> row);
    QCoro::Task<> remove(Json row);
    QCoro::Task<> aiGenerate();

private:
    QCoro::Task<> reload();
    QWidget *buildHeader();
    QWidget *card(const Json &row);
    void showStats();
    void chooseType(int index);

    EntityListView *list_ = nullptr;
    QVBoxLayout *statsSlot_ = nullptr;
    QWidget *stats_ = nullptr;
    QComboBox *typeBox_ = nullptr;
    std::optional<QString> typeFilter_;
    CampaignsArea *area_;
};
