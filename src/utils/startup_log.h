#pragma once
// Where the start-up spends its time: each step logs the milliseconds since
// the client's code began to run, under kelo.startup (debug, off by default:
// QT_LOGGING_RULES="kelo.startup.debug=true").

namespace startup_log {

void mark(const char *step);

} // namespace startup_log
