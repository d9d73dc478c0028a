#pragma once
// The head of a page: its title (an optional icon before it, an optional line
// under it) at the left and the page's own buttons at the right. While both
// do not fit on one line the buttons stand under the texts and wrap there; a
// title or line longer than its room is cut with an ellipsis, never clipped.
// A page pads its head with setContentsMargins; only the room inside counts.

#include <QString>
#include <QWidget>

class ElidedLabel;
class FlowLayout;
class QBoxLayout;

class PageHead final : public QWidget
{
    Q_OBJECT
public:
    // `prefix` names the title (prefix + "Title") and the line under it (prefix + "Subtitle").
    explicit PageHead(const QString &prefix, const QString &title, QWidget *parent = nullptr);

    ElidedLabel *titleLabel() const { return title_; }
    void setTitle(const QString &title);
    // A blank line hides.
    void setSubtitle(const QString &subtitle);
    // A widget before the texts (the area's icon); one only.
    void setLeading(QWidget *leading);
    // A control at the end, after the ones added before.
    void addButton(QWidget *button);
    // True while the buttons stand under the texts.
    bool isStacked() const;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange();

    QBoxLayout *layout_;
    QWidget *texts_;
    QBoxLayout *textsRow_;
    ElidedLabel *title_;
    ElidedLabel *subtitle_;
    QWidget *buttons_;
    FlowLayout *flow_;
};
