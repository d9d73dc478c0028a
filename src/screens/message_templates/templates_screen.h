#pragma once
// The reusable message templates of one channel (e-mail, SMS or Viber): a grid
// of cards under four counters, filtered in memory by text, category and
// status; a read-only sheet of one template, the editor, delete, and AI
// generation of a new template.

#include "models/message_template.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>
#include <optional>

class LazyGrid;
class MessageTemplatesArea;
class QComboBox;
class QLineEdit;
class QVBoxLayout;
class StatusView;

class TemplatesScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit TemplatesScreen(QString kind, QWidget *parent = nullptr);
    ~TemplatesScreen() override;

    MessageTemplatesArea *area() const { return area_; }

    QCoro::Task<> view(MessageTemplate row);
    // The editor; without a row it makes a new template.
    QCoro::Task<> edit(std::optional<MessageTemplate> existing);
    QCoro::Task<> remove(MessageTemplate row);
    QCoro::Task<> aiGenerate();

private:
    QWidget *buildHeader();
    QWidget *buildFilters();
    QWidget *buildBody();
    QWidget *card(const MessageTemplate &row, QWidget *parent);
    void present();
    void presentStats();

    MessageTemplatesArea *area_;

    QVBoxLayout *statsSlot_ = nullptr;
    QWidget *statsRow_ = nullptr;
    QLineEdit *search_ = nullptr;
    QComboBox *categoryBox_ = nullptr;
    QComboBox *statusBox_ = nullptr;
    StatusView *body_ = nullptr;
    LazyGrid *grid_ = nullptr;
};
