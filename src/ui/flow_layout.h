#pragma once
// A layout that places items left to right and wraps them onto new rows when
// the width runs out (chips, tags, pills).

#include "ui/items_layout.h"

#include <QList>

class FlowLayout final : public ItemsLayout
{
public:
    explicit FlowLayout(QWidget *parent = nullptr, int horizontalSpacing = 8, int verticalSpacing = 8);

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    // Places (or only measures) the items in `rect`; returns the height used.
    int arrange(const QRect &rect, bool place) const;

    int hSpacing_;
    int vSpacing_;
};
