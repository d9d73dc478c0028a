#pragma once
// The channel of a bulk-send job and what its area talks to: the job
// collection, the right that manages it, and the list replies of its jobs and
// recipients, which come in two shapes.

#include "utils/json.h"

#include <QString>
#include <optional>

// The channel of a bulk-send job.
enum class JobKind { email, sms, viber };

namespace send_jobs {

// The job collection below the REST root ("/email-jobs", ...).
QString jobsPath(JobKind kind);
QString jobPath(JobKind kind, qint64 id);
// The right to resend, retry, cancel and delete the channel's jobs.
QString managePermission(JobKind kind);

// A list reply as the list loader reads it: `data` as a list (with the
// reply's `pagination`), or as an object holding the rows under `rowsKey`
// and its own `pagination`; anything else, no rows. A null pagination counts
// as none; one of another kind as one without numbers. Its pages are at least
// one and its total, when missing, is `totalFallback` (none: the number of rows).
Json listShape(const Json &reply, const char *rowsKey, std::optional<qint64> totalFallback);

} // namespace send_jobs
