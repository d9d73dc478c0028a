#pragma once
// One line of plain text, cut with an ellipsis when it does not fit.

#include <QColor>
#include <QFont>
#include <QWidget>

class ElidedLabel final : public QWidget
{
    Q_OBJECT
public:
    explicit ElidedLabel(QString text = QString(), QWidget *parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString &text);
    // True when the text is cut at the current width.
    bool isElided() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString text_;
};

// A line of the theme's font at `pixels` in `color`, as wide as its place
// allows (it never widens the row it is in).
ElidedLabel *elidedLine(const QString &text, double pixels, const QColor &color,
                        QFont::Weight weight = QFont::Normal);
