#include "utils/detached.h"

Q_LOGGING_CATEGORY(lcDetached, "kelo.tasks", QtWarningMsg)
