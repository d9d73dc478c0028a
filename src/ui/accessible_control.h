#pragma once
// What a widget that works as a control (a clickable card or row, a painted
// chip) is to assistive technology: a role, a name, its checked or expanded
// state and a press action, instead of the plain widget's "filler".

#include <QObject>
#include <functional>

class QAbstractButton;
class QWidget;

class AccessibleControl final : public QObject
{
    Q_OBJECT
public:
    // A plain button, one choice of several, an on/off choice, a section
    // header that opens and closes what it heads (or a button that opens and
    // closes a panel), or a checkable button that is either of the first
    // kinds of choice by its group: one of several (a radio button) while it
    // is auto-exclusive or in an exclusive group, else an on/off toggle
    // button (pressed while on). A choice is one control: what it holds
    // only names it.
    enum class Role { button, radioButton, checkBox, expander, toggle };
    Q_ENUM(Role)

    // Makes `target` a control of `role`, named by its accessible name or else
    // by the texts of its labels (which then describe it when it has a name);
    // its press action calls `press`. It lives as long as the widget.
    static AccessibleControl *attach(QWidget *target, Role role, std::function<void()> press);
    // A checkable button (a chip, a segment, a pill) as a toggle whose state
    // follows the button's: Qt alone reads one as a check box. One of several
    // is a single Tab stop, on the chosen option.
    static AccessibleControl *attachChoice(QAbstractButton *button);
    // The control made of `target`, if any.
    static AccessibleControl *of(const QWidget *target);

    Role role() const { return role_; }
    // The role assistive technology meets: a toggle as the choice its group makes it.
    Role shownRole() const;
    // Checked for a radio button or check box, expanded for an expander; the
    // widget keeps it in step with what it shows.
    void setOn(bool on);
    bool isOn() const { return on_; }
    // What the press action does: `press`, unless the widget is disabled.
    void press() const;

    // Makes a panel that floats over the page (the assistant's window) a
    // dialog to assistive technology, named by its accessible name.
    static void exposeAsDialog(QWidget *panel);

    // Starts what this file makes of widgets for the whole application (once):
    // the controls and dialogs above, and progress bars that only report (Qt
    // lets a reader raise and lower them).
    static void install();

private:
    AccessibleControl(QWidget *target, Role role, std::function<void()> press);

    QWidget *target_;
    Role role_;
    std::function<void()> press_;
    bool on_ = false;
};
