#pragma once
// The reusable message templates of one channel (e-mail, SMS or Viber): a grid
// of cards under four counters, filtered in memory by text, category and
// status; a read-only sheet of one template, the editor, delete, and AI
// generation of a new template.

#include "screens/message_templates/template_rules.h"
#include "utils/json.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <optional>

class LazyGrid;
class QComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QVBoxLayout;

class TemplatesScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit TemplatesScreen(QString kind, QWidget *parent = nullptr);

    const QList<Json> &rows() const { return rows_; }
    // The rows the search and the filters let through, in the loaded order.
    const QList<Json> &visible() const { return visible_; }
    bool isLoading() const { return loading_; }

    // Loads every template of the channel; the reply to the newest load wins.
    QCoro::Task<> load();
    QCoro::Task<> view(Json row);
    // The editor; without a row it makes a new template.
    QCoro::Task<> edit(std::optional<Json> existing);
    QCoro::Task<> remove(Json row);
    QCoro::Task<> aiGenerate();

private:
    QCoro::Task<> loadOnce(utils::LatestLoad::Ticket ticket);
    // The stored record, or `row` itself when it cannot be had.
    QCoro::Task<Json> fetchRecord(Json row);
    QWidget *buildHeader();
    QWidget *buildFilters();
    QWidget *buildBody();
    QWidget *card(const Json &row, QWidget *parent);
    void startLoad();
    void showStats();
    void fillCategories();
    void applyFilters();
    void showBody();

    message_templates::TemplateKind kind_;
    QList<Json> rows_;
    QList<Json> visible_;
    message_templates::TemplateStats stats_;
    message_templates::TemplateFilter filter_;
    bool loading_ = true;
    std::optional<QString> error_;
    utils::LatestLoad loads_;
    QTimer searchDelay_;

    QVBoxLayout *statsSlot_ = nullptr;
    QWidget *statsRow_ = nullptr;
    QLineEdit *search_ = nullptr;
    QComboBox *categoryBox_ = nullptr;
    QComboBox *statusBox_ = nullptr;
    QStackedWidget *body_ = nullptr;
    QLabel *errorLabel_ = nullptr;
    LazyGrid *grid_ = nullptr;
};
