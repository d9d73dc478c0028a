#pragma once
// JSON values travel in QVariants: as the values of modal routes.

#include "utils/json.h"

#include <QMetaType>

Q_DECLARE_METATYPE(Json)
