#pragma once
// The codes of a campaign and how they read: the types and statuses offered,
// their labels, goal numbers, and the categories the AI writes campaigns for.

#include "utils/json.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace marketing_screens {
struct AiTileDef;
}

namespace campaigns_screen {

const QStringList &campaignTypes();
const QStringList &campaignStatuses();
QString typeLabel(const QString &type);
QString statusLabel(const QString &status);
// A goal value: whole numbers without decimals, others with two, "," between thousands.
QString fmtNum(const Json &value);
// The campaign categories the AI can create a campaign for, in display order.
const QList<marketing_screens::AiTileDef> &aiCategories();

} // namespace campaigns_screen
