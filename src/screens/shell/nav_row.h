#pragma once

#include <QAbstractButton>
#include <QString>

struct NavEntry;

namespace shell {

// A group's identity in the set of opened groups.
QString groupIdOf(const NavEntry &entry);

bool containsPage(const NavEntry &entry, const QString &page);

// How a navigation row is drawn.
struct RowState {
    int depth = 0;
    bool active = false;        // its page is the current page
    bool holdsActive = false;   // a group with the current page somewhere below
    bool expanded = false;
    bool collapsed = false;     // the narrow sidebar
    bool animateIn = false;     // became active with this page change
};

// One row of the sidebar: a group or a leaf at some depth. Space and Enter
// work it; assistive technology hears whether it is the current page or, for
// a group, whether it is open.
class NavRow final : public QAbstractButton
{
public:
    NavRow(const NavEntry &entry, RowState state, QWidget *parent = nullptr);

    bool isGroup() const { return group_; }
    bool isCurrent() const { return state_.active; }
    bool holdsCurrent() const { return state_.holdsActive; }
    bool isExpanded() const { return state_.expanded; }
    QFont titleFont() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 36}; }
    bool hasHeightForWidth() const override { return true; }
    // Titles take up to two lines.
    int heightForWidth(int width) const override;
    // The title as drawn at the row's width, each line cut to fit, and where it is drawn.
    QStringList titleLines() const;
    QRect titleRect() const;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QStringList titleLinesAt(int width) const;
    // From the content's left edge to the title: the icon (or dot) and the gap after it.
    int titleIndent() const;
    // At least the font's own height, so that descenders are not cut off.
    double lineHeightPx() const;
    QColor titleColor() const;
    QRect contentRect() const;
    static QRectF centred(const QRect &area, double side);

    RowState state_;
    bool group_;
    QString title_;
    QString icon_;
    double tint_;
};

} // namespace shell
