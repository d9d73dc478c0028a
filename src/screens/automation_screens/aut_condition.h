#pragma once
// An automation's SQL condition told in plain words, found by patterns alone:
// the audience, the checks, the custom fields and tables it reads, and whether
// it is an appointment reminder. The condition itself is never run here.

#include <QString>
#include <QStringList>
#include <QWidget>

struct AutConditionInfo {
    QString audience;
    QStringList checks;
    QStringList sources;
    QStringList customFields;   // as written, each once, in order of first appearance
    bool hasAppointment = false;
};

namespace automation_screens {

AutConditionInfo describeAutCondition(const QString &sql);

} // namespace automation_screens

// The description above a collapsed copy of the raw SQL; a blank condition
// says that every contact is targeted.
class AutConditionView final : public QWidget
{
    Q_OBJECT
public:
    AutConditionView(const QString &sql, bool compact, QWidget *parent = nullptr);
};
