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
