#pragma once
// The direct editors of an automation, each saving one aspect with one PATCH:
// the field mapper re-points the field references of the condition, the
// action card edits the texts of an e-mail or SMS action, the schedule editor
// the frequency and time of a scheduled one.

#include "utils/json.h"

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

class AutFieldMapper final : public QWidget
{
    Q_OBJECT
public:
    AutFieldMapper(qint64 automationId, QString sql, Json available, bool canEdit, std::function<void()> onSaved,
                   QWidget *parent = nullptr);

    // The condition with every changed reference re-pointed, or none when nothing changes.
    std::optional<QString> rewriteSql() const;
    bool changed() const;
    bool isSaving() const { return saving_; }
    QCoro::Task<> save();

private:
    const Json *meta(const QString &kind, const QString &key) const;
    void rebuild();
    QWidget *row(const AutFieldRef &ref);
    void fillOptions(QComboBox *box) const;
    void updateSave();

    qint64 automationId_;
    QString sql_;
    Json available_;
    bool canEdit_;
    std::function<void()> onSaved_;
    QList<AutFieldRef> refs_;
    QMap<QString, QString> selection_;
    bool saving_ = false;

    QVBoxLayout *rows_ = nullptr;
    QPushButton *save_ = nullptr;
};

class AutActionCard final : public QWidget
{
    Q_OBJECT
public:
    AutActionCard(qint64 automationId, int index, Json action, bool canEdit, std::function<void(Json actions)> onSaved,
                  QWidget *parent = nullptr);

    bool changed() const;
    bool isSaving() const { return saving_; }
    QCoro::Task<> save();

private:
    bool isEmail() const { return type_ == u"send_email"; }
    void showVarHint();
    void updateSave();

    qint64 automationId_;
    int index_;
    QString type_;
    bool canEdit_;
    std::function<void(Json)> onSaved_;
    QString origSubject_;
    QString origBody_;
    QString origMessage_;
    bool saving_ = false;

    QLineEdit *subject_ = nullptr;
    QPlainTextEdit *body_ = nullptr;
    QPlainTextEdit *message_ = nullptr;
    QVBoxLayout *hint_ = nullptr;
    QPushButton *save_ = nullptr;
};

class AutScheduleEditor final : public QWidget
{
    Q_OBJECT
public:
    AutScheduleEditor(Json automation, std::function<void()> onSaved, QWidget *parent = nullptr);

    // The automation compared with; the values being edited stay.
    void setAutomation(Json automation);
    bool changed() const;
    bool isSaving() const { return saving_; }
    QCoro::Task<> save();
    QCoro::Task<> pickTime();

private:
    void refresh();

    Json automation_;
    std::function<void()> onSaved_;
    QString freq_;
    int hour_;
    int minute_;
    int dow_;
    int dom_;
    bool saving_ = false;

    QComboBox *freqBox_ = nullptr;
    QPushButton *time_ = nullptr;
    QComboBox *dowBox_ = nullptr;
    QComboBox *domBox_ = nullptr;
    QPushButton *save_ = nullptr;
};
