#pragma once
// Pieces the inbox and the thread view both show: icon buttons and the body
// of a failed load.

#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QToolButton;

namespace email_ui {

// A flat icon button named by its tooltip.
QToolButton *iconButton(const QString &objectName, const QString &icon, const QString &tooltip);

} // namespace email_ui

// The error text of a failed load, centred, over a "common.retry" button.
class LoadErrorView final : public QWidget
{
    Q_OBJECT
public:
    LoadErrorView(const QString &namePrefix, std::function<void()> retry, QWidget *parent = nullptr);
    void setText(const QString &text);

private:
    QLabel *text_;
};
