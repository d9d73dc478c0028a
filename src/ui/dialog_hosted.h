#pragma once
// How a form learns it is hosted in a dialog route: the form route puts this
// marker around it.

#include <QWidget>

class DialogHosted final : public QWidget
{
    Q_OBJECT
public:
    explicit DialogHosted(QWidget *parent = nullptr);
    void setForm(QWidget *form);

    // True when a DialogHosted lies above `widget` (or is it).
    static bool of(const QWidget *widget);
};
