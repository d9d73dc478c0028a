#pragma once
// A round dot of one colour: a legend's key, a category's colour.

#include <QColor>
#include <QWidget>

class ColorDot final : public QWidget
{
public:
    ColorDot(QColor color, int size, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor color_;
};
