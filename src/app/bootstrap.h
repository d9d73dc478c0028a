#pragma once

namespace app {

// The shared start-up of both entry points; returns the process exit code.
int run(int argc, char *argv[]);

} // namespace app
