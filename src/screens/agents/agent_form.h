#pragma once
// The sheet in which an agent is created (starting from a catalogue template)
// or edited: identity, data access, instructions, delivery to e-mail and SMS
// recipients, schedule and send mode. It closes with true after a save.

#include "models/agent.h"
#include "utils/json.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QWidget>
#include <optional>

class AgentsArea;
struct AgentInput;
class BusyButton;
class FormSave;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class RecipientRow;
class TemplatePicker;

namespace agent_form {

// Opens the form over the window of `context`; true after a successful save.
// The save is `area`'s.
QCoro::Task<bool> open(QWidget *context, AgentsArea *area, AgentCatalog catalog, std::optional<Agent> agent);

// The weekdays of a stored text: the pieces that parse; {1} when none does.
QList<int> parseWeekdays(const QString &text);

} // namespace agent_form

class AgentFormSheet final : public QWidget
{
    Q_OBJECT
public:
    AgentFormSheet(AgentsArea *area, AgentCatalog catalog, std::optional<Agent> agent, QWidget *parent = nullptr);

    bool isEdit() const { return agent_.has_value(); }
    QString templateKey() const { return templateKey_; }
    // The body a save sends now.
    Json agentBody() const;
    // Fills the form from a template (the picker's tap).
    void applyTemplate(const AgentTemplate &tmpl);

private:
    QCoro::Task<> loadUsers();
    AgentInput input() const;
    bool readyToSave();
    QCoro::Task<> showRefusal(QString text);
    void fillFromAgent(const Agent &agent);
    void readSchedule(const AgentSchedule &source, bool fromTemplate);
    void addRecipient(const QString &type = QStringLiteral("email"), const QString &value = QString(),
                      const QString &name = QString());
    void clearRecipients();
    void removeRecipient(RecipientRow *row);
    void applyUserToRow(RecipientRow *row);
    QList<AgentRecipient> collectRecipients() const;
    void scrollToExplanation();

    QWidget *buildHeader();
    QWidget *buildFooter();
    QWidget *buildIdentity();
    QWidget *buildInstructions();
    QWidget *buildDeliveryHead();
    // The parts that follow the state: rebuilt after each change of it.
    void refresh();
    void refreshExplanation();
    void refreshColors();
    void refreshSources();
    void refreshDeliveryChoices();
    void refreshSchedule();

    AgentsArea *area_;
    std::optional<Agent> agent_;
    QList<AgentTemplate> templates_;
    QList<AgentLabelled> sources_;
    QList<AgentLabelled> categories_;
    QStringList colors_;
    QList<AgentUser> users_;
    FormSave *saveStep_ = nullptr;
    QString templateKey_ = QStringLiteral("custom");
    QString explanation_;
    std::optional<QString> avatarColor_;
    QStringList selectedSources_;
    int periodHours_ = 24;
    QString channel_ = QStringLiteral("email");
    QString reportLanguage_ = QStringLiteral("hy");
    QString tone_ = QStringLiteral("professional");
    QString frequency_ = QStringLiteral("daily");
    int intervalHours_ = 4;
    int intervalMinutes_ = 30;
    QString sendMode_ = QStringLiteral("always");
    QTime time_{9, 0};
    QList<int> weekdays_{1};
    int dayOfMonth_ = 1;
    bool activate_ = true;
    QList<RecipientRow *> recipients_;

    QLineEdit *nameCtrl_ = nullptr;
    QLineEdit *roleTitleCtrl_ = nullptr;
    QLineEdit *descriptionCtrl_ = nullptr;
    QPlainTextEdit *instructionsCtrl_ = nullptr;
    TemplatePicker *picker_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    QWidget *explanationBox_ = nullptr;
    QVBoxLayout *explanationSlot_ = nullptr;
    QVBoxLayout *colorsSlot_ = nullptr;
    QVBoxLayout *sourcesSlot_ = nullptr;
    QWidget *firstSource_ = nullptr;        // where a missing data source shows
    QVBoxLayout *choicesSlot_ = nullptr;
    QVBoxLayout *recipientsColumn_ = nullptr;
    QPushButton *addRecipient_ = nullptr;
    QVBoxLayout *scheduleSlot_ = nullptr;
    QPushButton *cancel_ = nullptr;
    BusyButton *save_ = nullptr;
};
