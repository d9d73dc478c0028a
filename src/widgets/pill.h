#pragma once
// The small rounded status label of lists and cards: the label in the colour on
// the colour at 14 %, optionally led by a dot.

#include <QColor>
#include <QString>
#include <QStringList>
#include <QWidget>

class Pill final : public QWidget
{
    Q_OBJECT
public:
    Pill(QString label, QColor color, bool dot = false, QWidget *parent = nullptr);

    QString label() const { return label_; }
    QColor color() const { return color_; }
    bool hasDot() const { return dot_; }
    // Where the label starts, from the left edge.
    int labelOffset() const;
    // Fills the pill with `fill` in place of the colour at 14 % (a badge of two set colours).
    void setFill(const QColor &fill);

    // The label as drawn at the pill's width: cut with an ellipsis when the
    // pill is narrower than it (its full text then shows on hover).
    QString shownLabel() const;

    // The size a pill of `label` takes: its whole label, never cut.
    static QSize sizeFor(const QString &label, bool dot);
    // The width of the widest pill of `labels`: a column at least this wide cuts
    // none of them; 0 for no labels.
    static int widestFor(const QStringList &labels, bool dot);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString label_;
    QColor color_;
    bool dot_;
    QColor fill_;
};
