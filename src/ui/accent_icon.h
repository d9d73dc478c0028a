#pragma once
// A Material icon in the theme's accent colour, following theme changes.

#include <QString>
#include <QWidget>

class AccentIcon final : public QWidget
{
    Q_OBJECT
public:
    AccentIcon(QString name, int size, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {size_, size_}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString name_;
    int size_;
};
