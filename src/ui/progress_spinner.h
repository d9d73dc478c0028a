#pragma once

#include <QTimer>
#include <QWidget>

// The circular progress indicator of loading states: an arc in the accent
// colour that turns while the widget is shown.
class ProgressSpinner final : public QWidget
{
    Q_OBJECT
public:
    explicit ProgressSpinner(int diameter = 36, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int diameter_;
    int angle_ = 0;
    QTimer timer_;
};
