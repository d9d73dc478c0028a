#pragma once
// Plain text wrapped over at most so many lines, the last one cut with an
// ellipsis when the text goes on (a card's title, a template's description).

#include <QStringList>
#include <QWidget>

class ClampedLabel final : public QWidget
{
    Q_OBJECT
public:
    // `lineHeight`: the distance of the lines as a multiple of the font's line spacing.
    ClampedLabel(QString text, int maxLines, double lineHeight = 1.0, QWidget *parent = nullptr);

    QString text() const { return text_; }
    // The lines as they show at a width, the last one with its ellipsis.
    QStringList linesAt(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int lineStep() const;

    QString text_;
    int maxLines_;
    double lineHeight_;
};
