#pragma once
// The company's reports, built by the AI from the user's description: the
// list, and the detail sheet that runs one, shares it, edits it with the AI,
// opens its schedules and deletes it.

#include "screens/reports/ai_sheets.h"
#include "utils/json.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

class EntityListView;
class ElidedLabel;
class QLabel;
class QProgressBar;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace reports_screen {

// The six template groups of the create sheet, 21 prompts in all.
const QList<AiTemplateGroup> &reportTplGroups();
// "description · n blocks · s ⏱", the parts that are there.
QString rowSummary(const Json &row);
// The address under which anyone can open a shared report.
QString publicLink(const QString &accessHash);
// Runs the report and shows the run line above its cards (the AI edit preview).
QCoro::Task<std::unique_ptr<QWidget>> runPreview(qint64 reportId);

} // namespace reports_screen

class ReportsScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit ReportsScreen(QWidget *parent = nullptr);

    EntityListView *list() const { return list_; }

    QCoro::Task<> aiCreate();
    QCoro::Task<> openDetail(qint64 id);
    QCoro::Task<> deleteRow(Json row);
    QCoro::Task<> openAiEditRow(Json row);

private:
    QWidget *card(const Json &row);
    QCoro::Task<> reload();

    EntityListView *list_ = nullptr;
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

    bool isRunning() const { return running_; }

private:
    void refresh();
    void showBlocks();

    qint64 reportId_;
    std::optional<Json> report_;
    std::optional<QList<Json>> blocks_;
    std::optional<qint64> durationMs_;
    std::optional<QDateTime> ranAt_;
    bool running_ = false;
    std::optional<QString> error_;
    // Only the newest run and load may change what is shown.
    quint64 runGeneration_ = 0;
    quint64 loadGeneration_ = 0;

    ElidedLabel *name_ = nullptr;
    ElidedLabel *description_ = nullptr;
    QToolButton *runButton_ = nullptr;
    QList<QToolButton *> reportActions_;   // enabled once the report is loaded
    QLabel *runInfo_ = nullptr;
    QStackedWidget *body_ = nullptr;
    QLabel *errorText_ = nullptr;
    QProgressBar *progress_ = nullptr;
    QVBoxLayout *blocksColumn_ = nullptr;
    QWidget *blocksView_ = nullptr;
};

void registerReportsScreens();
