#pragma once
// How one call of the call log looks: its direction icon, AI badge and status
// text, and the painter of its row, as table columns on wide lists and as a
// two-line tile on narrow ones.

#include "models/call.h"

#include <QColor>
#include <QList>
#include <QStyledItemDelegate>
#include <optional>

namespace call_rows {

// Lists at least this wide show the columns.
constexpr int kWideList = 760;

struct Badge {
    QString label;
    QColor color;
};
std::optional<Badge> aiBadge(const CallItem &call);

struct DirectionIcon {
    QString icon;   // a Material icon name
    QColor color;
};
DirectionIcon directionIcon(const CallItem &call);

// The four known statuses translated, any other one as it stands.
QString statusLabel(const QString &status);

// The contact's name, or the other party's number when there is none.
QString titleOf(const CallItem &call);
// The narrow tile's second line.
QString narrowSubtitle(const CallItem &call);
// The wide row's cells after the icon, "—" where empty (the AI badge's label last).
QStringList wideCells(const CallItem &call);

// The column titles of the wide header and their flex weights.
struct Column {
    const char *key;
    int flex;
};
QList<Column> columns();

class CallRowDelegate final : public QStyledItemDelegate
{
public:
    CallRowDelegate(const QList<CallItem> *calls, QObject *parent = nullptr);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    void paintWide(QPainter *painter, const QRect &rect, const CallItem &call) const;
    void paintNarrow(QPainter *painter, const QRect &rect, const CallItem &call) const;
    const QList<CallItem> *calls_;
};

} // namespace call_rows
