#pragma once
// A Material icon as a small widget of its own, in a fixed colour or in a live
// theme colour that it reads at each paint.

#include <QColor>
#include <QString>
#include <QWidget>

class Glyph final : public QWidget
{
public:
    Glyph(QString icon, int size, QColor color, QWidget *parent = nullptr);
    // `liveColor` (a `T` colour) is read at each paint, so the glyph follows theme changes.
    Glyph(QString icon, int size, const QColor *liveColor, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString icon_;
    QColor color_;
    const QColor *liveColor_ = nullptr;
};
