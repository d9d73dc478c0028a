#pragma once
// How the marketing posts look in their list: the statuses and types with
// their labels and colours, the target platforms as icons, and the rows, a
// table row on wide lists and a card with a menu on narrow ones.

#include "models/marketing_post.h"
#include "widgets/ai_generate_modal.h"
#include "utils/json.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace marketing_posts {

// Lists at least this wide show the table.
constexpr int kWideList = 820;

// In the order of the status chips, and of the type menu and the form.
const QStringList &postStatuses();
const QStringList &postTypes();
QColor statusColor(const QString &status);
QString statusLabel(const QString &status);
QString typeLabel(const QString &type);

// The categories the AI writes posts for, in the order of the modal's tiles.
const QList<marketing_screens::AiTileDef> &aiCategories();

// The Material icon of a platform key, compared in lower case (a globe for an unknown one).
QString platformIcon(const QString &platform);

// What a row offers; an action left empty is not offered (no right for it).
// Publishing is never offered for a published post, nor is editing from a card.
struct RowActions {
    std::function<void()> view;
    std::function<void()> edit;
    std::function<void()> publish;
    std::function<void()> remove;
};

// The first five platforms as muted icons, each with its key as tooltip.
QWidget *platformIcons(const QStringList &platforms);
QWidget *wideHeader();
// Row `index` of the table (odd rows are tinted); a click opens the post.
QWidget *wideRow(const MarketingPost &post, const QStringList &platforms, int index, const RowActions &actions);
// The narrow card; a click opens the post, its menu holds the other actions.
QWidget *cardTile(const MarketingPost &post, const QStringList &platforms, const RowActions &actions);

} // namespace marketing_posts
