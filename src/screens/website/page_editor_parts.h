#pragma once
// Pieces of the page editor's side panel: the products display tile, which
// edits how the products script shows the company's products on the page.

#include "models/page_editor.h"

#include <QList>
#include <QWidget>

class ExpansionTile;
class Pill;
class QComboBox;
class QLineEdit;
class SwitchToggle;

class ProductsTile final : public QWidget
{
    Q_OBJECT
public:
    explicit ProductsTile(QWidget *parent = nullptr);

    // The categories offered after "All categories".
    void setCategories(const QList<ProductCategoryChoice> &categories);
    void setDisplay(const ProductsDisplay &display);
    ProductsDisplay display() const;
    ExpansionTile *tile() const { return tile_; }

Q_SIGNALS:
    // Any change but typing the count.
    void changed();

private:
    void refresh();

    ExpansionTile *tile_;
    Pill *on_;
    SwitchToggle *enabled_;
    QWidget *details_;
    QComboBox *layout_;
    QComboBox *category_;
    QLineEdit *count_;
    QComboBox *sort_;
    SwitchToggle *featured_;
    SwitchToggle *search_;
    SwitchToggle *price_;
};
