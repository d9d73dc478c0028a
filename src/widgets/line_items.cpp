/*
 * Edits a list of order or request lines in place, through one box of inputs per line. Adding or
 * removing a line changes the list first, then builds all boxes anew and tells the owner, while
 * typing writes straight into the list and leaves the boxes standing. The handlers in a box hold
 * the line's index, so the boxes match the list only until its order or length changes; such a
 * change needs a rebuild(). Each derived constructor makes the first rebuild() call itself,
 * because the base constructor can reach neither the list nor the overrides.
 */
#include "widgets/line_items.h"

#include "i18n/i18n.h"
#include "models/readers.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/elided_label.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/rounded_box.h"
#include "utils/detached.h"
#include "widgets/dialog_shell.h"
#include "widgets/entity_list.h"
#include "widgets/product_picker.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QValidator>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

QLabel *colouredLabel(const QString &text, double pixels, QFont::Weight weight, const QColor &color)
{
    QLabel *label = plainLabel(text, pixels, weight);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(color)));
    return label;
}

// Admits the digits and "." only: anything else typed or pasted is dropped.
class DecimalFilter final : public QValidator
{
public:
    // Rewrites the text instead of refusing it: a pasted "1,234.5" becomes "1234.5", and a caret
    // at 7 moves to 6 for the comma dropped before it. The form of the number is not judged here,
    // so "1.2.3" passes and is left to readNumber().
    State validate(QString &input, int &pos) const override
    {
        QString kept;
        kept.reserve(input.size());
        int keptBeforeCaret = 0;
        for (qsizetype i = 0; i < input.size(); ++i) {
            const QChar c = input.at(i);
            if ((c >= u'0' && c <= u'9') || c == u'.') {
                kept.append(c);
                if (i < pos)
                    ++keptBeforeCaret;
            }
        }
        input = kept;
        pos = keptBeforeCaret;
        return Acceptable;
    }
};

// One filter serves all number inputs, as it holds no state. QLineEdit does not take ownership of
// its validator, so destroying an input leaves the filter alone.
QValidator *decimalFilter()
{
    static DecimalFilter filter;
    return &filter;
}

// A stored value as the input shows it: whole values without a fraction.
QString numberText(double value)
{
    // The 'f' format matters: a large value written with an exponent would lose its "e" to the
    // filter at the first edit. 2.0 gives "2" and 0.1 gives "0.1".
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

// The value of a number input's text; none for "", ".", "1.2.3" or an overflow.
std::optional<double> readNumber(const QString &text)
{
    const std::optional<double> value = models::parseDoubleLiteral(text);
    // An infinite quantity would otherwise spread through the line's amount into the subtotal.
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

// The "invalid" property is the state that hasInvalidInput() reads; the red border and the tooltip
// only show it. An empty style sheet gives the border back to the inherited style.
void markInvalid(QLineEdit *edit, bool invalid)
{
    edit->setProperty("invalid", invalid);
    edit->setStyleSheet(invalid ? QStringLiteral("QLineEdit { border-color: %1; }").arg(theme::css(palette::red)) : QString());
    edit->setToolTip(invalid ? i18n::tr(QStringLiteral("validate.number")) : QString());
}

// A compact input under its caption, filled from the line.
QWidget *captioned(const QString &key, QLineEdit *edit)
{
    edit->setAccessibleName(i18n::tr(key));
    edit->setFont(theme::font(13.5));
    return ui::labeled(i18n::tr(key), edit, nullptr, ui::Density::compact);
}

// Clearing the field reports no value rather than an empty string, so a line never gets an empty
// text from here.
QWidget *textInput(const QString &key, const QString &name, const std::optional<QString> &value,
                   std::function<void(std::optional<QString>)> onText)
{
    auto *edit = new QLineEdit(value.value_or(QString()));
    edit->setObjectName(name);
    QObject::connect(edit, &QLineEdit::textChanged, edit, [onText](const QString &text) {
        onText(text.isEmpty() ? std::nullopt : std::optional(text));
    });
    return captioned(key, edit);
}

// Reports each change of its text as the value read, or `fallback` while the
// text reads as no number (the field then shows the error).
QWidget *numberInput(const QString &key, const QString &name, double value, double fallback,
                     std::function<void(double)> onValue)
{
    auto *edit = new QLineEdit(numberText(value));
    edit->setObjectName(name);
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Set after the first text, so a stored value keeps its sign.
    edit->setValidator(decimalFilter());
    // `last` starts as the text the field was filled with, and the connection comes after that
    // filling, so building an input never writes to the line.
    QObject::connect(edit, &QLineEdit::textChanged, edit,
                     [edit, fallback, onValue, last = edit->text()](const QString &text) mutable {
                         // A dropped character leaves the text as it was: no change.
                         if (text == last)
                             return;
                         last = text;
                         const std::optional<double> read = readNumber(text);
                         // Marked before the value is reported, so an owner that calls
                         // hasInvalidInput() from its callback sees the state of the present text.
                         markInvalid(edit, !read);
                         // The previous value is not kept: when "1.2" becomes "1.2.", the line
                         // gets the fallback, and removing the last point writes 1.2 again.
                         onValue(read.value_or(fallback));
                     });
    return captioned(key, edit);
}

QHBoxLayout *twoColumns(QWidget *left, QWidget *right)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(left, 1);
    row->addWidget(right, 1);
    return row;
}

// The cast is unchecked and relies on the box coming from makeLineBox(), which gives it its
// column.
QVBoxLayout *boxColumn(QFrame *box) { return static_cast<QVBoxLayout *>(box->layout()); }

} // namespace

// ---- LineItemsEditor --------------------------------------------------------

LineItemsEditor::LineItemsEditor(std::function<void()> onChanged, QWidget *parent)
    : QWidget(parent), onChanged_(std::move(onChanged))
{
    auto *column = ui::bareColumn(this, 8);

    auto *header = ui::rowIn(column);
    header->addWidget(colouredLabel(i18n::tr(QStringLiteral("rec.items")), 12.5, QFont::Bold, T::muted));
    header->addStretch(1);
    auto *add = new QPushButton(icons::icon(QStringLiteral("add"), &T::accent),
                                i18n::tr(QStringLiteral("rec.addItem")));
    add->setObjectName(QStringLiteral("addLine"));
    add->setProperty("variant", QStringLiteral("text"));
    add->setAccessibleName(add->text());
    // In a dialog, Enter pressed in an input would otherwise trigger this button and open the
    // picker.
    add->setAutoDefault(false);
    connect(add, &QPushButton::clicked, this, [this] { utils::detached(addLine(), "add line"); });
    header->addWidget(add);

    empty_ = colouredLabel(i18n::tr(QStringLiteral("rec.noItems")), 13, QFont::Normal, T::muted);
    empty_->setObjectName(QStringLiteral("noLines"));
    column->addWidget(empty_);
    // The boxes have a layout of their own because rebuild() empties it completely; header, empty
    // text and footer stay outside it.
    lines_ = new QVBoxLayout;
    lines_->setSpacing(8);
    column->addLayout(lines_);
}

// Asks the inputs and not the list, since the list holds the fallback, which looks like any other
// number. An input that was never marked has no such property and counts as valid. Boxes dropped
// by rebuild() have lost their parent, so they no longer count even before they are deleted.
bool LineItemsEditor::hasInvalidInput() const
{
    const QList<QLineEdit *> edits = findChildren<QLineEdit *>();
    return std::any_of(edits.begin(), edits.end(),
                       [](const QLineEdit *edit) { return edit->property("invalid").toBool(); });
}

void LineItemsEditor::rebuild()
{
    // The box of a pressed delete button is still in its click: it goes later,
    // but leaves the editor at once.
    while (QLayoutItem *item = lines_->takeAt(0)) {
        if (QWidget *box = item->widget()) {
            box->hide();
            box->setParent(nullptr);
            box->deleteLater();
        }
        // takeAt() hands over the layout item, and deleting it does not delete the widget it held.
        delete item;
    }
    for (int i = 0; i < lineCount(); ++i)
        lines_->addWidget(buildLine(i));
    empty_->setVisible(lineCount() == 0);
    rebuilt();
}

// The callback may be empty, and calling an empty std::function throws.
void LineItemsEditor::notifyChanged() const
{
    if (onChanged_)
        onChanged_();
}

QFrame *LineItemsEditor::makeLineBox(int index, const std::optional<QString> &name, QWidget *badge)
{
    QFrame *box = ui::roundedBox(QStringLiteral("lineBox"), T::field, T::border, 10);
    auto *column = ui::paddedColumn(box, {12, 8, 8, 12}, 8);

    auto *top = ui::rowIn(column, 8);
    auto *title = new ElidedLabel(name.value_or(i18n::tr(QStringLiteral("rec.item"))));
    title->setObjectName(QStringLiteral("lineName"));
    title->setFont(theme::font(14, QFont::DemiBold));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(T::text)));
    top->addWidget(title, 1);
    if (badge)
        top->addWidget(badge);
    auto *remove = new QToolButton;
    remove->setObjectName(QStringLiteral("removeLine"));
    remove->setIcon(icons::icon(QStringLiteral("delete_outline"), palette::red));
    remove->setIconSize(QSize(20, 20));
    remove->setAccessibleName(i18n::tr(QStringLiteral("common.delete")));
    // `this->` is needed because the local button `remove` hides the method of the same name.
    connect(remove, &QToolButton::clicked, this, [this, index] { this->remove(index); });
    top->addWidget(remove);
    return box;
}

// The constructor put the lines' layout last in this column, so what is appended here lands below
// the boxes.
void LineItemsEditor::addFooter(QWidget *footer)
{
    layout()->addWidget(footer);
}

QCoro::Task<> LineItemsEditor::addLine()
{
    // The editor can be destroyed while the picker is open. After the co_await, `self` must be
    // checked before any member is touched.
    QPointer self(this);
    const std::optional<PickedProduct> product = co_await product_picker::pickProduct(this);
    if (!self || !product)
        co_return;
    // The list changes first, the boxes follow it, and the owner hears last, when both agree.
    // Without a product none of this happens.
    appendProduct(*product);
    rebuild();
    notifyChanged();
}

void LineItemsEditor::remove(int index)
{
    // removeLine() passes the index to removeAt(), which needs one inside the list.
    if (index < 0 || index >= lineCount())
        return;
    removeLine(index);
    rebuild();
    notifyChanged();
}

// ---- OrderItemsEditor -------------------------------------------------------

OrderItemsEditor::OrderItemsEditor(QList<OrderItem> &items, std::function<void()> onChanged,
                                   QString currency, QWidget *parent)
    : LineItemsEditor(std::move(onChanged), parent), items_(items), currency_(std::move(currency))
{
    footer_ = new QWidget;
    auto *column = ui::paddedColumn(footer_, {0, 4, 0, 0}, 8);
    column->addWidget(makeDivider());
    auto *row = ui::rowIn(column);
    row->addStretch(1);
    row->addWidget(colouredLabel(i18n::tr(QStringLiteral("rec.subtotal")) + QStringLiteral(": "), 14,
                              QFont::Normal, T::muted));
    subtotal_ = colouredLabel(QString(), 14, QFont::Bold, T::text);
    subtotal_->setObjectName(QStringLiteral("subtotal"));
    row->addWidget(subtotal_);
    addFooter(footer_);
    // Must come after the footer is made: rebuild() ends in rebuilt(), which uses footer_ and
    // subtotal_. The owner is not notified of this first build.
    rebuild();
}

// Three pieces at 10 with a discount of 5 and a tax of 2 give 3 × 10 − 5 + 2 = 27. Nothing is
// clamped, so a discount larger than the rest gives a negative amount.
double OrderItemsEditor::lineAmount(const OrderItem &item)
{
    return item.quantity * item.unitPrice - item.discountAmount + item.taxAmount;
}

// Adds the amounts without rounding in between; an empty list gives 0.
double OrderItemsEditor::subtotal(const QList<OrderItem> &items)
{
    double sum = 0.0;
    for (const OrderItem &item : items)
        sum += lineAmount(item);
    return sum;
}

QString OrderItemsEditor::money(double amount) const
{
    return entity_list::money(amount, currency_);
}

QFrame *OrderItemsEditor::buildLine(int index)
{
    const OrderItem &item = items_.at(index);
    QLabel *amount = colouredLabel(money(lineAmount(item)), 14, QFont::Bold, T::accent);
    amount->setObjectName(QStringLiteral("lineAmount"));
    QFrame *box = makeLineBox(index, item.itemName, amount);

    using Field = double OrderItem::*;
    const auto input = [this, index, amount](const char *key, const char *name, Field field) {
        return numberInput(QString::fromLatin1(key), QString::fromLatin1(name), items_.at(index).*field, 0.0,
                           [this, index, amount, field](double value) {
                               items_[index].*field = value;
                               edited(index, amount);
                           });
    };
    boxColumn(box)->addLayout(twoColumns(input("rec.qty", "qty", &OrderItem::quantity),
                                   input("rec.unitPrice", "unitPrice", &OrderItem::unitPrice)));
    boxColumn(box)->addLayout(twoColumns(input("rec.discount", "discount", &OrderItem::discountAmount),
                                   input("rec.tax", "tax", &OrderItem::taxAmount)));
    return box;
}

// The price is copied into the line, where it can be edited. With quantity 1 and no discount or
// tax, the new line's amount equals that price.
void OrderItemsEditor::appendProduct(const PickedProduct &product)
{
    OrderItem item;
    item.productId = product.id;
    item.itemName = product.name;
    item.quantity = 1.0;
    item.unitPrice = product.price;
    item.discountAmount = 0.0;
    item.taxAmount = 0.0;
    items_.append(item);
}

// Added and removed lines reach the subtotal here, since they do not pass through edited().
void OrderItemsEditor::rebuilt()
{
    footer_->setVisible(!items_.isEmpty());
    subtotal_->setText(money(subtotal(items_)));
}

// Updates the two labels in place. A rebuild() here would replace the input being typed in and
// lose its focus and caret.
void OrderItemsEditor::edited(int index, QLabel *amount)
{
    amount->setText(money(lineAmount(items_.at(index))));
    subtotal_->setText(money(subtotal(items_)));
    notifyChanged();
}

// ---- RequestItemsEditor -----------------------------------------------------

RequestItemsEditor::RequestItemsEditor(QList<RequestItem> &items, std::function<void()> onChanged,
                                       QWidget *parent)
    : LineItemsEditor(std::move(onChanged), parent), items_(items)
{
    rebuild();
}

QFrame *RequestItemsEditor::buildLine(int index)
{
    const RequestItem &item = items_.at(index);
    QFrame *box = makeLineBox(index, item.itemName, nullptr);
    // The fallback is 1 here, not 0 as in the order lines: an emptied quantity field leaves the
    // line asking for one.
    QWidget *quantity = numberInput(QStringLiteral("rec.qty"), QStringLiteral("qty"), item.quantity, 1.0,
                                    [this, index](double value) { items_[index].quantity = value; });
    QWidget *unit = textInput(QStringLiteral("rec.unit"), QStringLiteral("unit"), item.unit,
                              [this, index](std::optional<QString> text) { items_[index].unit = std::move(text); });
    boxColumn(box)->addLayout(twoColumns(quantity, unit));
    boxColumn(box)->addWidget(textInput(QStringLiteral("rec.special"), QStringLiteral("special"),
                                        item.specialRequirements, [this, index](std::optional<QString> text) {
                                            items_[index].specialRequirements = std::move(text);
                                        }));
    return box;
}

// Unit and special requirements start without a value, so their inputs come up empty.
void RequestItemsEditor::appendProduct(const PickedProduct &product)
{
    RequestItem item;
    item.productId = product.id;
    item.itemName = product.name;
    item.quantity = 1.0;
    item.unit = std::nullopt;
    item.specialRequirements = std::nullopt;
    items_.append(item);
}
