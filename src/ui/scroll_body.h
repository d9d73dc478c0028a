#pragma once
// A vertical scroll view that asks for its content's full height, so a frame
// around short content stays short and long content scrolls inside its limit.
// It follows the content as it grows or shrinks, and never takes the keyboard
// focus itself (the content's first field does).

#include <QScrollArea>

class ScrollBody final : public QScrollArea
{
    Q_OBJECT
public:
    explicit ScrollBody(QWidget *content, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

namespace ui {

// Grows a scroll area's content to the height its rows ask for now. The area
// fits its content only on a later event: rows measured before that are
// squeezed into the old height, and all of them would look visible.
void fitToRows(QWidget *content);

} // namespace ui
