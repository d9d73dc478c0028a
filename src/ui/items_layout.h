#pragma once
// The base of our own layouts: the items in the order added, owned and
// deleted with the layout. A subclass only measures and places them.

#include <QLayout>
#include <QList>

class ItemsLayout : public QLayout
{
public:
    ~ItemsLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(items_.size()); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;

protected:
    // No margins of its own.
    explicit ItemsLayout(QWidget *parent);

    const QList<QLayoutItem *> &items() const { return items_; }

private:
    QList<QLayoutItem *> items_;
};

// The base of a layout that fills rows and wraps onto new ones: its height
// follows its width, and one pass both measures and places the items.
class WrappingLayout : public ItemsLayout
{
public:
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

protected:
    using ItemsLayout::ItemsLayout;

    // Places (or only measures) the items in `area`, the rect inside the
    // margins; returns the height the rows take.
    virtual int arrange(const QRect &area, bool place) const = 0;
};
