#pragma once
// The dialog in which a staff member records one communication with a contact:
// an inbound or outbound exchange, an internal comment or a scheduled action
// (a customer task with a time and colleagues to notify), on one channel, with
// a title, a text and optional attachments. It sends one POST; with files the
// request is multipart. The opener decides whether the user may log at all.

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

struct CommLogInput;
class DialogShell;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class FlowLayout;
class ProgressSpinner;

namespace comm_log_sheet {

// The action types and the channels, in the order they are offered.
const QStringList &actionTypes();
const QStringList &channels();

// Material icon names; an unknown value gets the question mark (channels) or
// the empty circle (action types).
QString commChannelIcon(const QString &channel);
QString commTypeIcon(const QString &actionType);
// The channel of a social platform ("facebook" is "messenger"); "other" when unknown.
QString platformToChannel(const QString &platform);

// How many tiles of a grid of `count` fit in a row of `width` pixels (at least one).
int tileColumns(int width, int count);
// A local time as the server takes it: "2026-03-05 09:07".
QString fmtSql(const QDateTime &at);
// True for the picture extensions the sheet previews.
bool isImageFile(const QString &path);

// Opens the sheet for a contact over the window of `context`: true after a
// save, none when it was closed any other way.
QCoro::Task<std::optional<bool>> showCommLogModal(QWidget *context, qint64 contactId);

} // namespace comm_log_sheet

class CommLogSheet final : public QWidget
{
    Q_OBJECT
public:
    explicit CommLogSheet(qint64 contactId, QWidget *parent = nullptr);

    qint64 contactId() const { return contactId_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct PickedFile {
        QString name;
        QString path;
    };

    QWidget *buildBody();
    QWidget *buildFooter();
    QWidget *buildScheduleSection();
    QWidget *buildNotifySection();
    QWidget *buildAttachments();
    QWidget *section(const char *labelKey, QWidget *content);

    void setActionType(const QString &type);
    void setNotifyAll(bool on);
    void toggleWorker(qint64 id, bool ticked);
    void showScheduledAt();
    void showFiles();
    void setSaving(bool saving);

    // What the form holds, as the area sends it.
    CommLogInput input() const;

    QCoro::Task<> pickScheduledAt();
    QCoro::Task<> pickFiles();
    QCoro::Task<> save();
    QCoro::Task<> warn(QString text);
    QCoro::Task<> fail(QString text);

    qint64 contactId_;
    QString channel_ = QStringLiteral("email");
    QString actionType_ = QStringLiteral("outbound");
    std::optional<QDateTime> scheduledAt_;
    bool notifyAll_ = true;
    QList<qint64> notifyIds_;   // in the order they were ticked
    QList<PickedFile> files_;
    bool saving_ = false;
    bool focusedOnce_ = false;

    QLineEdit *title_ = nullptr;
    QPlainTextEdit *content_ = nullptr;
    QWidget *scheduleSection_ = nullptr;
    QLabel *scheduledText_ = nullptr;
    QCheckBox *notifyAllBox_ = nullptr;
    QWidget *workers_ = nullptr;
    QWidget *filesBox_ = nullptr;
    FlowLayout *filesFlow_ = nullptr;
    QPushButton *cancel_ = nullptr;
    QPushButton *save_ = nullptr;
    ProgressSpinner *spinner_ = nullptr;
};
