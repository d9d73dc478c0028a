#pragma once
// A row of joined buttons of which exactly one is selected (view modes,
// periods); a reader meets radio buttons.

#include <QList>
#include <QString>
#include <QWidget>

class QButtonGroup;
class QPushButton;

struct Segment {
    QString value;
    QString label;
    QString icon;   // a Material icon name, or empty
};

class SegmentedControl final : public QWidget
{
    Q_OBJECT
public:
    SegmentedControl(QList<Segment> segments, QString current, QWidget *parent = nullptr);

    QString current() const;
    void setCurrent(const QString &value);
    QPushButton *button(const QString &value) const;

Q_SIGNALS:
    void currentChanged(const QString &value);

private:
    QList<Segment> segments_;
    QList<QPushButton *> buttons_;
    QButtonGroup *group_;
};
