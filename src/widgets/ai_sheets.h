#pragma once
// The two sheets through which the user makes or changes a server object by
// describing it to the AI: the create sheet (ready-made prompts in template
// groups, a prompt field and a create button) and the edit sheet (a
// conversation kept by the server beside a preview of the object).

#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class BusyButton;
class ProgressSpinner;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class QVBoxLayout;

// A group of ready-made prompts; its texts are found under prefix + "." + key.
struct AiTemplateGroup {
    QString key;
    QString icon;          // a Material icon name
    QColor color;
    QStringList templates;
};

// Hands the trimmed prompt to the server; true once it was accepted. It shows
// its own failures and never throws.
using AiSubmit = std::function<QCoro::Task<bool>(QString prompt)>;

class AiCreateSheet final : public QWidget
{
    Q_OBJECT
public:
    // `promptHint` says what to describe (a report, an automation) and names the prompt.
    AiCreateSheet(QString title, QString promptHint, QString prefix, QList<AiTemplateGroup> groups, AiSubmit onSubmit,
                  QWidget *parent = nullptr);

    bool isBusy() const { return busy_; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The text of a group's or template's key under the prefix ("" parts left out).
    QString text(const QString &group, const QString &tmpl = QString(), const QString &suffix = QString()) const;
    void showGroups();
    void showTemplates(const AiTemplateGroup &group);
    void applyTemplate(const AiTemplateGroup &group, const QString &tmpl);
    QWidget *groupButton(const AiTemplateGroup &group);
    QWidget *templateRow(const AiTemplateGroup &group, const QString &tmpl);
    void clearPicker();
    QCoro::Task<> submit();
    void setBusy(bool busy);

    QString prefix_;
    QList<AiTemplateGroup> groups_;
    AiSubmit onSubmit_;
    std::optional<QString> openGroup_;
    std::optional<QString> pickedKey_;
    bool busy_ = false;

    QToolButton *close_ = nullptr;
    QVBoxLayout *picker_ = nullptr;
    QPlainTextEdit *prompt_ = nullptr;
    BusyButton *create_ = nullptr;
};

namespace ai_sheets {

// The create sheet in a modal that only its own close button closes; the
// prompt the callback accepted, or none when the user closed it.
QCoro::Task<std::optional<QString>> showAiCreateSheet(QWidget *context, QList<AiTemplateGroup> groups,
                                                      QString prefix, AiSubmit onSubmit, QString title,
                                                      QString promptHint);

// The usual submit: POST `path` with {"message": prompt}; a refusal is shown
// in an error alert over `screen` (while it is there) and answers false.
QCoro::Task<bool> submitPrompt(QPointer<QWidget> screen, QString path, QString prompt);

} // namespace ai_sheets

// Builds the preview of the object afresh; it may throw.
using AiPreviewBuilder = std::function<QCoro::Task<std::unique_ptr<QWidget>>()>;

class AiChatSheet final : public QWidget
{
    Q_OBJECT
public:
    AiChatSheet(QString title, QString historyPath, QString updatePath, QString assistantText,
                AiPreviewBuilder previewBuilder, QWidget *parent = nullptr);

    bool isSending() const { return sending_; }
    bool isPreviewLoading() const { return previewLoading_; }

    QCoro::Task<> send();
    QCoro::Task<> refreshPreview();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildChatTab();
    QWidget *buildPreviewTab();
    QCoro::Task<> loadHistory();
    void showMessages();
    QWidget *bubble(const QString &role, const QString &text) const;
    void updateInput();
    void scrollToEnd();
    void setPreview(QWidget *view);

    QString historyPath_;
    QString updatePath_;
    QString assistantText_;
    AiPreviewBuilder previewBuilder_;
    QList<std::pair<QString, QString>> messages_;
    bool sending_ = false;
    bool historyLoaded_ = false;
    bool previewLoading_ = true;

    QTabWidget *tabs_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    QVBoxLayout *bubbles_ = nullptr;
    QLineEdit *input_ = nullptr;
    QToolButton *sendButton_ = nullptr;
    ProgressSpinner *sendSpinner_ = nullptr;
    QStackedWidget *previewStack_ = nullptr;
    QVBoxLayout *previewColumn_ = nullptr;
    QPointer<QWidget> preview_;
};
