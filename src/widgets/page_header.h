#pragma once
// The top bar of a pushed page: a back button that closes the page, the title
// with an optional subtitle under it, and the page's own buttons at the end.

#include <QString>
#include <QWidget>

class ElidedLabel;
class QHBoxLayout;
class QToolButton;

class PageHeader final : public QWidget
{
    Q_OBJECT
public:
    explicit PageHeader(QString title, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    // A blank subtitle hides its line.
    void setSubtitle(const QString &subtitle);
    QString title() const;
    QString subtitle() const;

    // An icon button at the end of the bar, after the ones added before.
    QToolButton *addIconButton(const QString &icon, const QString &tooltip);
    // Any other control at the end of the bar (a button with a label), after the ones added before.
    void addAction(QWidget *action);

private:
    ElidedLabel *title_;
    ElidedLabel *subtitle_;
    QHBoxLayout *actions_;
};
