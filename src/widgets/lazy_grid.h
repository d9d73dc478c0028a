#pragma once
// A scrolling grid of equally tall items that builds each item only when it
// first scrolls into view (or near it), with a footer under the last row.

#include <QHash>
#include <QScrollArea>
#include <functional>

class LazyGrid final : public QScrollArea
{
    Q_OBJECT
public:
    // The widget of item `index`, made under `parent`.
    using Builder = std::function<QWidget *(int index, QWidget *parent)>;
    // The number of columns for the width inside the margin.
    using Columns = std::function<int(int width)>;
    // The height of the items for their width (square tiles, a caption under a picture).
    using HeightFor = std::function<int(int itemWidth)>;

    LazyGrid(Builder build, Columns columns, int itemHeight, int spacing, int margin, QWidget *parent = nullptr);

    // Drops the items built so far; `count` are built anew as they show.
    void reset(int count);
    // Adds items after the existing ones, keeping those already built.
    void grow(int count);
    // A widget under the last row (the grid takes it over); none removes it.
    void setFooter(QWidget *footer);
    // The items take the height `heightFor` gives their width, in place of the fixed one.
    void setItemHeightFor(HeightFor heightFor);

    int count() const { return count_; }
    int columns() const { return columns_; }
    int itemWidth() const { return itemWidth_; }
    int itemHeight() const { return itemHeight_; }
    // The items built so far, by index.
    const QHash<int, QWidget *> &built() const { return built_; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void relayout();
    void buildVisible();
    QRect itemRect(int index) const;

    Builder build_;
    Columns columnsOf_;
    HeightFor heightFor_;
    int itemHeight_;
    int spacing_;
    int margin_;
    int count_ = 0;
    int columns_ = 1;
    int itemWidth_ = 0;
    QWidget *canvas_;
    QWidget *footer_ = nullptr;
    QHash<int, QWidget *> built_;
};
