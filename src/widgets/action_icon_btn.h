#pragma once
// The small outlined square icon button of action columns: a 30 px square in
// `color` with the icon, a tooltip, and 6 px of space to its right. A reader
// meets it by what it does and on which row ("Edit Emma Wilson").

#include <QAbstractButton>
#include <QColor>
#include <functional>

class QPainter;

class ActionIconBtn final : public QAbstractButton
{
    Q_OBJECT
public:
    // Without `onTap` the button is disabled. `row` is the title of the row
    // or card it acts on.
    ActionIconBtn(QString icon, QColor color, std::function<void()> onTap, QString tooltip, QString row,
                  QWidget *parent = nullptr);

    QString iconName() const { return icon_; }
    QColor color() const { return color_; }
    // A count of 1 or more shows as a badge on the square's top-right corner.
    void setCount(int count);
    int count() const { return count_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    QRectF square() const;

    void paintBadge(QPainter &p, const QRectF &box) const;

    QString icon_;
    QColor color_;
    QString name_;   // the action on its row
    int count_ = 0;
};
