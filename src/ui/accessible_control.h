#pragma once
// What a widget that works as a control (a clickable card or row, a painted
// chip) is to assistive technology: a role, a name, its checked or expanded
// state and a press action, instead of the plain widget's "filler".

#include <QObject>
#include <functional>

class QWidget;

class AccessibleControl final : public QObject
{
    Q_OBJECT
public:
    // A plain button, one choice of several, an on/off choice, or a section
    // header that opens and closes what it heads.
    enum class Role { button, radioButton, checkBox, expander };
    Q_ENUM(Role)

    // Makes `target` a control of `role`, named by its accessible name or else
    // by the texts of its labels (which then describe it when it has a name);
    // its press action calls `press`. It lives as long as the widget.
    static AccessibleControl *attach(QWidget *target, Role role, std::function<void()> press);
    // The control made of `target`, if any.
    static AccessibleControl *of(const QWidget *target);

    Role role() const { return role_; }
    // Checked for a radio button or check box, expanded for an expander; the
    // widget keeps it in step with what it shows.
    void setOn(bool on);
    bool isOn() const { return on_; }
    // What the press action does: `press`, unless the widget is disabled.
    void press() const;

private:
    AccessibleControl(QWidget *target, Role role, std::function<void()> press);

    QWidget *target_;
    Role role_;
    std::function<void()> press_;
    bool on_ = false;
};
