#pragma once
// The direct editors of an automation, each saving one aspect with one PATCH:
// the field mapper re-points the field references of the condition, the
// action card edits the texts of an e-mail or SMS action, the schedule editor
// the frequency and time of a scheduled one.

#include "models/automation.h"
#include "utils/json.h"
#include "widgets/form/form_save.h"

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

// A field the condition refers to; `matches` are the texts that name it, as written.
struct AutFieldRef {
    QString kind;   // "column" or "custom"
    QString key;    // lower case
    QStringList matches;

    QString id() const { return kind + u':' + key; }
};

// Where one reference is named in a condition.
struct AutFieldSpan {
    QString refId;
    qsizetype start = 0;
    qsizetype length = 0;
};

namespace automation_screens {

// The field references of a condition, in order of first appearance.
QList<AutFieldRef> autParseConditionFields(const QString &sql);
// Every place a reference is named, left to right, none overlapping another.
QList<AutFieldSpan> autFieldSpans(const QString &sql);
// The variables a message uses ({{ name }}), each once, without "custom_fields.".
QStringList msgVars(const QString &text);

} // namespace automation_screens

// What the editors share: the framed box they sit in, a save button that is on
// only while something changed and no save runs, and the save step (FormSave)
// over the automation's PATCH of one aspect: a refusal shows in a snack bar and
// keeps what was typed; a save that worked says so and calls saved().
class AutEditor : public QWidget
{
    Q_OBJECT
public:
    virtual bool changed() const = 0;
    bool isSaving() const;
    // Starts the save (ignored while one runs).
    void save();

protected:
    // `boxName` names the frame; `top` is the space above it.
    AutEditor(const QString &boxName, int top, QWidget *parent);
    // Where the editor lays out its content, inside the frame.
    QVBoxLayout *column() const { return column_; }
    // The save button, right-aligned at the end of the column so far.
    void addSaveButton(const QString &objectName, const QString &label);
    void updateSave();
    // The save step: `send` is the area's save, `savedText` what the snack bar
    // says once it worked; `check` and `before` may stop it (see FormSave).
    void setSaveStep(FormSave::AreaSave send, QString savedText, FormSave::Check check = {},
                     FormSave::Proceed before = {});
    // After a save that worked: the editor takes what it saved as its new start.
    virtual void saved() {}

private:
    QVBoxLayout *column_;
    QPushButton *save_ = nullptr;
    FormSave *saveStep_ = nullptr;
};

class AutFieldMapper final : public AutEditor
{
    Q_OBJECT
public:
    AutFieldMapper(qint64 automationId, QString sql, AutomationFields available, bool canEdit, std::function<void()> onSaved,
                   QWidget *parent = nullptr);

    // The condition with every changed reference re-pointed, or none when nothing changes.
    std::optional<QString> rewriteSql() const;
    bool changed() const override;

private:
    void saved() override;
    QCoro::Task<bool> confirm();
    QCoro::Task<std::optional<QString>> send();
    void rebuild();
    QWidget *row(const AutFieldRef &ref);
    void fillOptions(QComboBox *box) const;

    qint64 automationId_;
    QString sql_;
    AutomationFields available_;
    bool canEdit_;
    std::function<void()> onSaved_;
    QList<AutFieldRef> refs_;
    QMap<QString, QString> selection_;
    QString pendingSql_;   // the condition being saved

    QVBoxLayout *rows_ = nullptr;
};

class AutActionCard final : public AutEditor
{
    Q_OBJECT
public:
    AutActionCard(qint64 automationId, int index, Json action, bool canEdit, std::function<void(Json actions)> onSaved,
                  QWidget *parent = nullptr);

    bool changed() const override;

private:
    bool isEmail() const { return type_ == u"send_email"; }
    void saved() override;
    QCoro::Task<std::optional<QString>> send();
    void showVarHint();

    qint64 automationId_;
    int index_;
    QString type_;
    bool canEdit_;
    std::function<void(Json)> onSaved_;
    QString origSubject_;
    QString origBody_;
    QString origMessage_;
    Json savedActions_ = Json::array();   // the server's actions after the last save

    QLineEdit *subject_ = nullptr;
    QPlainTextEdit *body_ = nullptr;
    QPlainTextEdit *message_ = nullptr;
    QVBoxLayout *hint_ = nullptr;
};

class AutScheduleEditor final : public AutEditor
{
    Q_OBJECT
public:
    AutScheduleEditor(AutomationItem automation, std::function<void()> onSaved, QWidget *parent = nullptr);

    // The automation compared with; the values being edited stay.
    void setAutomation(AutomationItem automation);
    bool changed() const override;
    QCoro::Task<> pickTime();

private:
    void refresh();
    void saved() override;
    QCoro::Task<std::optional<QString>> send();
    // The frequency stored, "daily" when it names none.
    QString storedFrequency() const;

    AutomationItem automation_;
    std::function<void()> onSaved_;
    QString freq_;
    int hour_;
    int minute_;
    int dow_;
    int dom_;

    QComboBox *freqBox_ = nullptr;
    QPushButton *time_ = nullptr;
    QComboBox *dowBox_ = nullptr;
    QComboBox *domBox_ = nullptr;
};
