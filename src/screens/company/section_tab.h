#pragma once
// One tab of the company settings page's tab row: an icon and a label on a
// rounded tab, filled with the page colour and drawn in the accent while it
// is the chosen one, muted and bare otherwise. In an exclusive group a
// reader meets one choice of several.

#include <QAbstractButton>
#include <QString>

class QVariantAnimation;

class SectionTab final : public QAbstractButton
{
    Q_OBJECT
public:
    SectionTab(const QString &objectName, const QString &icon, const QString &label, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString icon_;
    QVariantAnimation *fill_;   // 0 bare, 1 filled: the fill follows the choice in 200 ms
};
