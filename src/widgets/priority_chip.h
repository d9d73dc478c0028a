#pragma once
// A task's priority as a small pill in the priority's colour.

#include <QColor>
#include <QLabel>
#include <QString>

class PriorityChip final : public QLabel
{
    Q_OBJECT
public:
    explicit PriorityChip(QString priority, QWidget *parent = nullptr);

    QString priority() const { return priority_; }
    static QColor colorOf(const QString &priority);

private:
    QString priority_;
};
