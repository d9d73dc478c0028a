#pragma once

#include "screens/shell/shell.h"

#include <QWidget>

// The narrow layout's sidebar: a panel over the left of the shell, above a
// scrim that closes it.
class AppShell::Drawer final : public QWidget
{
public:
    explicit Drawer(QWidget *parent);

    void hold(QWidget *sidebar);
    bool holds(const QWidget *sidebar) const { return sidebar->parentWidget() == panel_; }
    void open();

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *panel_;
};
