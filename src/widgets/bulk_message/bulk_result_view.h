#pragma once
// The end of a bulk send: why it failed, or its outcome with the figures
// sent, failed and total, the progress of a running e-mail job, the job's
// error and the failed recipients; and the button that closes the sheet.

#include "widgets/bulk_message/bulk_message_rules.h"

#include <QList>
#include <QString>
#include <QWidget>

class BulkResultView final : public QWidget
{
    Q_OBJECT
public:
    BulkResultView(const QString &channel, const BulkOutcome &outcome, QWidget *parent = nullptr);

private:
    void buildError(const QString &error);
    void buildOutcome(const QString &channel, const BulkOutcome &outcome);
    QWidget *figures(const bulk_message::ResultLook &look);
    QWidget *progress(const BulkOutcome &outcome, const bulk_message::ResultLook &look);
    QWidget *jobErrorBox(const QString &error);
    QWidget *failureList(const QList<BulkFailure> &failures);
    QWidget *closeButton();
};
