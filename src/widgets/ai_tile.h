#pragma once
// A tile to choose for an AI request (a kind of post, a style of picture): an
// icon over a label of at most two lines, or over a one-line label and a
// description of at most two; filled and framed in the accent colour while
// chosen. Its owner gives it its size.

#include <QAbstractButton>
#include <QString>

class AiTile final : public QAbstractButton
{
    Q_OBJECT
public:
    AiTile(const QString &objectName, QString icon, const QString &label, QString description = QString(),
           QWidget *parent = nullptr);

    QString description() const { return description_; }
    // Keeps the tile `ratio` times as wide as it is high, in a layout that asks.
    void setWidthToHeight(double ratio);

    bool hasHeightForWidth() const override { return ratio_ > 0; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString icon_;
    QString description_;
    double ratio_ = 0;
};
