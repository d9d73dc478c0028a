#pragma once
// What a batch run shows: the progress dialog, a line per item redrawn as the
// results come in, and the results in the chat afterwards.

#include "models/assistant.h"
#include "utils/json.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace ai_chat {

struct ProgressEntry {
    QString status;   // "running", "skipped", a result status
    QString text;
};
using ProgressMap = QMap<qint64, ProgressEntry>;

// The body of the progress dialog over copies of the batch's items.
class ExecProgress final : public QWidget
{
    Q_OBJECT
public:
    explicit ExecProgress(QList<ChangeBatchItem> items, QWidget *parent = nullptr);

    void setProgress(const ProgressMap &progress);
    void setSummary(const QString &summary);
    QString summary() const;

private:
    void redraw();

    QList<ChangeBatchItem> items_;
    ProgressMap progress_;
    QVBoxLayout *lines_;
    QLabel *summary_;
};

// The outcome line and a line per result, in place of a message's text.
class ExecResultsView final : public QWidget
{
    Q_OBJECT
public:
    explicit ExecResultsView(const QList<ChangeBatchResult> &results, QWidget *parent = nullptr);
};

} // namespace ai_chat
