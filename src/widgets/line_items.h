#pragma once
// The line editors of the order and request forms. Both edit the form's own
// list of lines in place, so the form saves that same list: a line is added
// for a product chosen in the product picker, removed with its delete button,
// and every input writes straight into its line.

#include "models/records.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QFrame;
class QLabel;
class QVBoxLayout;
struct PickedProduct;

// What both editors share: the header with the add button, the text shown
// while there are no lines, and one box per line in list order.
class LineItemsEditor : public QWidget
{
    Q_OBJECT
public:
    // True while a number input holds a text that reads as no number; the line
    // then holds the input's fallback, which a form should not save unasked.
    bool hasInvalidInput() const;

protected:
    LineItemsEditor(std::function<void()> onChanged, QWidget *parent);

    // Builds every line's box anew from the list; the editors call it once made.
    void rebuild();
    void notifyChanged() const;
    // A line's box with its first row: the name (the "item" text when it has
    // none), the badge when given, and the delete button. The rest goes below.
    QFrame *makeLineBox(int index, const std::optional<QString> &name, QWidget *badge);
    // Placed under the lines.
    void addFooter(QWidget *footer);

    virtual int lineCount() const = 0;
    virtual QFrame *buildLine(int index) = 0;
    virtual void appendProduct(const PickedProduct &product) = 0;
    virtual void removeLine(int index) = 0;
    // After the boxes were built anew.
    virtual void rebuilt() {}

private:
    QCoro::Task<> addLine();
    void remove(int index);

    std::function<void()> onChanged_;
    QLabel *empty_;
    QVBoxLayout *lines_;
};

// Quantity, unit price, discount and tax of each line, its amount (quantity ×
// unit price − discount + tax, discount and tax being amounts, not rates) and
// the subtotal of all lines. `onChanged` follows every added or removed line
// and every change of a number input; the editor keeps its own amounts and
// subtotal up to date, the form refreshes what else depends on the lines.
class OrderItemsEditor final : public LineItemsEditor
{
    Q_OBJECT
public:
    // `items` must outlive the editor.
    OrderItemsEditor(QList<OrderItem> &items, std::function<void()> onChanged, QString currency,
                     QWidget *parent = nullptr);

    static double lineAmount(const OrderItem &item);
    static double subtotal(const QList<OrderItem> &items);

protected:
    int lineCount() const override { return int(items_.size()); }
    QFrame *buildLine(int index) override;
    void appendProduct(const PickedProduct &product) override;
    void removeLine(int index) override { items_.removeAt(index); }
    void rebuilt() override;

private:
    QString money(double amount) const;
    // After an input of line `index` changed its value: its amount, the subtotal, the form.
    void edited(int index, QLabel *amount);

    QList<OrderItem> &items_;
    QString currency_;
    QWidget *footer_;
    QLabel *subtotal_;
};

// Quantity, unit and special requirements of each line. `onChanged` follows
// added and removed lines only; edits go into the line without a call.
class RequestItemsEditor final : public LineItemsEditor
{
    Q_OBJECT
public:
    // `items` must outlive the editor.
    RequestItemsEditor(QList<RequestItem> &items, std::function<void()> onChanged,
                       QWidget *parent = nullptr);

protected:
    int lineCount() const override { return int(items_.size()); }
    QFrame *buildLine(int index) override;
    void appendProduct(const PickedProduct &product) override;
    void removeLine(int index) override { items_.removeAt(index); }

private:
    QList<RequestItem> &items_;
};
