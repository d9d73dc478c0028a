#pragma once
// A compact on/off switch with its label beside it: a rounded track in the
// accent colour while on, a knob that sits at its end. The whole row is the
// control (a click on the label flips it too); screen readers meet it as a
// check box named by its label.

#include <QCheckBox>
#include <QString>

class SwitchToggle final : public QCheckBox
{
    Q_OBJECT
public:
    explicit SwitchToggle(const QString &label, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    // The track and a label cut short: a long label ends in an ellipsis rather than widen its column.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }
};
