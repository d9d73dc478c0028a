#pragma once
// How a form learns it is hosted in a dialog route (DialogHosted), and the frame
// it then draws itself in (DialogShell): title, header actions and a close
// button on top, the scrolling body, an optional footer under a divider.

#include <QFrame>
#include <QList>
#include <QMargins>
#include <QString>

class ElidedLabel;
class QToolButton;

// The marker around a form opened by responsive::openFormRoute.
class DialogHosted final : public QWidget
{
    Q_OBJECT
public:
    explicit DialogHosted(QWidget *parent = nullptr);
    void setForm(QWidget *form);

    // True when a DialogHosted lies above `widget` (or is it).
    static bool of(const QWidget *widget);
};

class DialogShell final : public QFrame
{
    Q_OBJECT
public:
    DialogShell(QString title, QWidget *body, QList<QWidget *> headerActions = {},
                QWidget *footer = nullptr, QMargins bodyPadding = QMargins(16, 16, 16, 16),
                QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;

private:
    ElidedLabel *title_;
};

// A 1 px line in the border colour.
QFrame *makeDivider(QWidget *parent = nullptr);
