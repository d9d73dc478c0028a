#pragma once
// The frame a form hosted in a dialog route (ui/dialog_hosted.h) draws itself
// in: title (and a subtitle under it), header actions and a close button on top, the scrolling body, an
// optional footer under a divider.

#include <QFrame>
#include <QList>
#include <QMargins>
#include <QString>

class ElidedLabel;
class QToolButton;

class DialogShell final : public QFrame
{
    Q_OBJECT
public:
    DialogShell(QString title, QWidget *body, QList<QWidget *> headerActions = {},
                QWidget *footer = nullptr, QMargins bodyPadding = QMargins(16, 16, 16, 16),
                QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;
    // A muted line under the title; an empty one hides it.
    void setSubtitle(const QString &subtitle);

protected:
    bool event(QEvent *event) override;

private:
    QWidget *close_;
    ElidedLabel *title_;
    ElidedLabel *subtitle_;
};

// A 1 px line in the border colour.
QFrame *makeDivider(QWidget *parent = nullptr);
