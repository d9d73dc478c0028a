#pragma once
// A push button that shows a progress circle while its request runs, and is
// disabled meanwhile. With an icon, the circle takes the icon's place and the
// label stays; without one, the circle replaces the label. The keyboard focus
// shows as a ring inside its fill.

#include <QPointer>
#include <QPushButton>
#include <QString>

class QColor;

class ProgressSpinner;

class BusyButton final : public QPushButton
{
    Q_OBJECT
public:
    // The circle is named after the button: objectName + "Spinner".
    BusyButton(const QString &objectName, int spinnerSize, QWidget *parent = nullptr);

    void setLabel(const QString &label);
    // White on the filled look; an outlined button gives a theme colour (`&T::accent`).
    void setLeadingIcon(const QString &iconName, const QColor *liveColor = nullptr);
    void setBusy(bool busy);
    bool isBusy() const { return busy_; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    void placeSpinner();

    ProgressSpinner *spinner_;
    QString label_;
    QString iconName_;
    const QColor *iconColor_ = nullptr;
    bool busy_ = false;
    QPointer<QWidget> focusMovedTo_;   // where the keyboard went when the button turned off
};
