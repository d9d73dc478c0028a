#pragma once
// A layout that places items left to right and wraps them onto new rows when
// the width runs out (chips, tags, pills).

#include "ui/items_layout.h"

#include <QList>

class FlowLayout final : public WrappingLayout
{
public:
    explicit FlowLayout(QWidget *parent = nullptr, int horizontalSpacing = 8, int verticalSpacing = 8);

    Qt::Orientations expandingDirections() const override { return {}; }
    QSize sizeHint() const override;

private:
    int arrange(const QRect &area, bool place) const override;

    int hSpacing_;
    int vSpacing_;
};
