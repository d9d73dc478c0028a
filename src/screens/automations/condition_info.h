#pragma once
// An automation's SQL condition told in plain words, found by patterns alone:
// the audience, the checks, the custom fields and tables it reads, and whether
// it is an appointment reminder. The condition itself is never run here. No
// widgets: the text comes from the server, and its reading stays linear in it.

#include <QString>
#include <QStringList>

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
