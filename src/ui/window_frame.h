#pragma once
// The frame controls of the frameless window, which draws its own title bar:
// the drag area (a press-drag moves the window, a double click maximises or
// restores it) and the minimise, maximise and close buttons.

#include <QWidget>

namespace window_frame {

inline constexpr int kBarHeight = 44;

void toggleMaximized(QWidget *inside);

// Makes `area` a drag area of its window. Presses on its child controls stay
// theirs.
void makeDragArea(QWidget *area);

// Minimise, maximise or restore, close; the buttons are named `prefix` +
// "Minimize", "Maximize" and "Close".
class WindowButtons final : public QWidget
{
public:
    explicit WindowButtons(const QString &prefix, QWidget *parent = nullptr);

    // The names in the current language.
    void refresh();

private:
    QWidget *minimize_;
    QWidget *maximize_;
    QWidget *close_;
};

// What the window keeps above a page that covers its title bar: a bar of the
// title bar's height, all drag area, with the window buttons at its end.
QWidget *frameBar(const QString &prefix, QWidget *parent = nullptr);

} // namespace window_frame
