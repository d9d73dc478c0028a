/*
 * Joins checkable buttons into an exclusive group where a button's id is its index in segments_
 * and buttons_, so a toggle leads straight back to the segment's value. A click goes through the
 * group to currentChanged(), while setCurrent() moves the selection silently.
 */
#include "ui/segmented_control.h"

#include "theme.h"
#include "ui/accessible_control.h"
#include "ui/boxes.h"
#include "ui/icons.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

// Where a segment sits, for its rounded ends in the stylesheet.
QString position(qsizetype index, qsizetype count)
{
    // Tested first, as a lone segment is both the first and the last.
    if (count == 1)
        return QStringLiteral("only");
    if (index == 0)
        return QStringLiteral("first");
    return index == count - 1 ? QStringLiteral("last") : QStringLiteral("middle");
}

} // namespace

SegmentedControl::SegmentedControl(QList<Segment> segments, QString current, QWidget *parent)
    : QWidget(parent), segments_(std::move(segments)), group_(new QButtonGroup(this))
{
    auto *row = ui::bareRow(this);
    for (qsizetype i = 0; i < segments_.size(); ++i) {
        const Segment &segment = segments_.at(i);
        auto *button = new QPushButton(segment.label, this);
        button->setCheckable(true);
        button->setProperty("segment", position(i, segments_.size()));
        button->setAccessibleName(segment.label);
        if (!segment.icon.isEmpty()) {
            button->setIcon(icons::icon(segment.icon, &T::text));
            button->setIconSize(QSize(18, 18));
        }
        group_->addButton(button, int(i));
        AccessibleControl::attachChoice(button);
        row->addWidget(button);
        buttons_.append(button);
    }
    group_->setExclusive(true);
    setCurrent(current);
    connect(group_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        // A switch toggles two buttons, the old one off and the new one on; reporting just the
        // checked one gives a single signal per change.
        if (checked)
            Q_EMIT currentChanged(segments_.at(id).value);
    });
}

QString SegmentedControl::current() const
{
    // checkedId() is -1 when nothing is checked, as when the initial value matched no segment.
    const int id = group_->checkedId();
    return id >= 0 ? segments_.at(id).value : QString();
}

void SegmentedControl::setCurrent(const QString &value)
{
    // Blocks the group, not the buttons: they still switch and repaint, but idToggled stays quiet.
    // A value that no segment has leaves the selection as it was.
    const QSignalBlocker blocker(group_);
    for (qsizetype i = 0; i < segments_.size(); ++i) {
        if (segments_.at(i).value == value)
            buttons_.at(i)->setChecked(true);
    }
}

QPushButton *SegmentedControl::button(const QString &value) const
{
    for (qsizetype i = 0; i < segments_.size(); ++i) {
        if (segments_.at(i).value == value)
            return buttons_.at(i);
    }
    return nullptr;
}
