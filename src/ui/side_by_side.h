#pragma once
// Two widgets side by side from a width on, else the first above the second;
// both stand at the top. The first can keep a fixed width while side by side
// (a preview column beside its controls), or both share the width.

#include <QWidget>

class QBoxLayout;

class SideBySide final : public QWidget
{
public:
    // `leadWidth` 0: the two share the width.
    SideBySide(int threshold, int leadWidth, int wideGap, int stackedGap, QWidget *lead, QWidget *rest,
               QWidget *parent = nullptr);

    bool isSideBySide() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(bool wide);

    int threshold_;
    int leadWidth_;
    int wideGap_;
    int stackedGap_;
    QWidget *lead_;
    QBoxLayout *layout_;
};
