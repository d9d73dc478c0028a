#pragma once
// The "×" at the end of a dialog's title bar.

#include <QString>

class QToolButton;
class QWidget;

// A muted close icon of `iconSize` pixels, named and tooltipped "Close" for
// screen readers and pointer users.
QToolButton *closeButton(const QString &objectName, int iconSize);
