#pragma once
// The company's reports, built by the AI from the user's description: the
// list, and the detail sheet that runs one, shares it, edits it with the AI,
// opens its schedules and deletes it.

#include "widgets/ai_sheets.h"
#include "utils/json.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>
#include <memory>

class ElidedLabel;
class QLabel;
class QProgressBar;
class QToolButton;
class QVBoxLayout;
class ReportArea;
class ReportsArea;
class ResponsiveTable;
class RowsPage;
class StatusView;
struct ReportRow;

namespace reports_screen {

// The six template groups of the create sheet, 21 prompts in all.
const QList<AiTemplateGroup> &reportTplGroups();
// "description · n blocks · s ⏱", the parts that are there.
QString rowSummary(const ReportRow &row);
// Runs the report and shows the run line above its cards (the AI edit preview).
QCoro::Task<std::unique_ptr<QWidget>> runPreview(qint64 reportId);

} // namespace reports_screen

class ReportsScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit ReportsScreen(QWidget *parent = nullptr);

    ReportsArea *area() const { return area_; }
    ResponsiveTable *table() const;

    QCoro::Task<> aiCreate();
    QCoro::Task<> openDetail(qint64 id);
    QCoro::Task<> deleteRow(ReportRow row);
    QCoro::Task<> openAiEditRow(ReportRow row);

private:
    QWidget *card(const ReportRow &row);
    void present();

    ReportsArea *area_;
    RowsPage *page_ = nullptr;
};

class ReportDetailSheet final : public QWidget
{
    Q_OBJECT
public:
    explicit ReportDetailSheet(qint64 reportId, QWidget *parent = nullptr);

    QCoro::Task<> load();
    QCoro::Task<> run();
    QCoro::Task<> share();
    QCoro::Task<> remove();
    QCoro::Task<> openAiEdit();
    QCoro::Task<> openSchedules();

    bool isRunning() const;

private:
    void refresh();
    void showBlocks();

    ReportArea *area_;
    quint64 shownRun_ = 0;   // the run whose cards are built (ReportArea::runsTaken)

    ElidedLabel *name_ = nullptr;
    ElidedLabel *description_ = nullptr;
    QToolButton *runButton_ = nullptr;
    QList<QToolButton *> reportActions_;   // enabled once the report is loaded
    QLabel *runInfo_ = nullptr;
    StatusView *body_ = nullptr;
    QProgressBar *progress_ = nullptr;
    QVBoxLayout *blocksColumn_ = nullptr;
    QWidget *blocksView_ = nullptr;
};
