#pragma once
// The bulk-send jobs of the demo server (routes_send_jobs.cpp), as the bulk
// message sheet's send starts an e-mail job.

#include "utils/json.h"

#include <QList>
#include <QString>

class DemoServer;

// Starts an e-mail job of `server` to these recipients (one object each, with
// the recipient fields of a job); gives its id. It moves from pending through
// processing to its end as it is polled.
qint64 startDemoEmailJob(DemoServer &server, const QList<Json> &recipients, const QString &subject, const QString &html);
