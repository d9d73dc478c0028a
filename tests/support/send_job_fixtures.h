#pragma once
// The bulk-send channels as the jobs tests address them: a QTest data column
// of JobKind, and each channel's job collection on the server, spelled out
// rather than read from the client's own table.
#include "screens/send_jobs/job_kind.h"

#include <QMetaType>
#include <QString>
#include <QStringList>

Q_DECLARE_METATYPE(JobKind)

namespace test {

inline QString jobsPath(JobKind kind)
{
    static const QStringList paths = {QStringLiteral("/api/v1/email-jobs"), QStringLiteral("/api/v1/sms-jobs"),
                                      QStringLiteral("/api/v1/viber-jobs")};
    return paths.at(int(kind));
}

} // namespace test
