#include "ui/tab_order.h"

#include <QApplication>
#include <QEvent>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextEdit>
#include <QWidget>
#include <algorithm>
#include <utility>

namespace tab_order {

namespace {

class TabRules final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Polished before first shown: what its code set is set by then.
        if (event->type() != QEvent::Polish)
            return false;
        auto *area = qobject_cast<QScrollArea *>(watched);
        if (area && area->focusPolicy() == Qt::StrongFocus && area->accessibleName().isEmpty())
            area->setFocusPolicy(Qt::ClickFocus);
        if (auto *plain = qobject_cast<QPlainTextEdit *>(watched))
            plain->setTabChangesFocus(true);
        else if (auto *rich = qobject_cast<QTextEdit *>(watched))
            rich->setTabChangesFocus(true);
        return false;
    }
};

} // namespace

void install()
{
    static TabRules *filter = [] {
        auto *f = new TabRules(qApp);
        qApp->installEventFilter(f);
        return f;
    }();
    Q_UNUSED(filter);
}

bool takesTab(const QWidget *w, const QWidget *within)
{
    return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy() && w->isEnabled()
           && w->isVisibleTo(within);
}

QList<QWidget *> stopsIn(const QWidget *within)
{
    QList<QWidget *> stops;
    for (QWidget *w = within->nextInFocusChain(); w && w != within; w = w->nextInFocusChain()) {
        if (within->isAncestorOf(w) && takesTab(w, within))
            stops.append(w);
    }
    return stops;
}

namespace {

// The shown children of `parent` in the order they stand: rows from the top,
// then left to right. A row holds what starts above the middle of its first
// child (fields side by side differ a little in height). Positions are those
// in the parent, so a scrolled body keeps its order.
QList<QWidget *> childrenInScreenOrder(const QWidget *parent)
{
    QList<QWidget *> children;
    for (QObject *child : parent->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (w && !w->isWindow() && !w->isHidden())
            children.append(w);
    }
    std::stable_sort(children.begin(), children.end(),
                     [](const QWidget *a, const QWidget *b) { return a->y() < b->y(); });
    QList<QWidget *> order;
    for (qsizetype start = 0; start < children.size();) {
        const int middle = children.at(start)->geometry().center().y();
        qsizetype end = start + 1;
        while (end < children.size() && children.at(end)->y() < middle)
            ++end;
        QList<QWidget *> row = children.mid(start, end - start);
        std::stable_sort(row.begin(), row.end(), [](const QWidget *a, const QWidget *b) { return a->x() < b->x(); });
        order.append(row);
        start = end;
    }
    return order;
}

void appendInScreenOrder(const QWidget *parent, const QWidget *within, QList<QWidget *> &order)
{
    for (QWidget *child : childrenInScreenOrder(parent)) {
        if (takesTab(child, within))
            order.append(child);
        appendInScreenOrder(child, within, order);
    }
}

QString keyOf(const QObject *w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// A child's step on the way down: its key and its place among the siblings of that key.
QString stepOf(const QWidget *child)
{
    int index = 0;
    for (const QObject *sibling : child->parent()->children()) {
        if (sibling == child)
            break;
        if (sibling->isWidgetType() && !static_cast<const QWidget *>(sibling)->isHidden() && keyOf(sibling) == keyOf(child))
            ++index;
    }
    return keyOf(child) + u'#' + QString::number(index);
}

} // namespace

QList<QWidget *> stopsOnScreen(const QWidget *within)
{
    QList<QWidget *> order;
    appendInScreenOrder(within, within, order);
    return order;
}

void KeptFocus::note(const QWidget *content)
{
    place_.clear();
    const QWidget *focus = content ? content->window()->focusWidget() : nullptr;
    if (!focus || !content->isVisible() || !content->isAncestorOf(focus))
        return;
    for (const QWidget *w = focus; w != content; w = w->parentWidget())
        place_.prepend(stepOf(w));
}

void KeptFocus::restore(QWidget *content)
{
    const QStringList place = std::exchange(place_, {});
    if (place.isEmpty())
        return;
    QWidget *at = content;
    for (const QString &step : place) {
        QWidget *found = nullptr;
        for (QObject *child : at->children()) {
            if (child->isWidgetType() && !static_cast<QWidget *>(child)->isHidden() && stepOf(static_cast<QWidget *>(child)) == step) {
                found = static_cast<QWidget *>(child);
                break;
            }
        }
        if (!found)
            return;
        at = found;
    }
    if (takesTab(at, content))
        at->setFocus(Qt::OtherFocusReason);
}

bool step(const QList<QWidget *> &order, QWidget *focus, bool next)
{
    if (order.isEmpty())
        return false;
    while (focus && focus->focusProxy())
        focus = focus->focusProxy();
    qsizetype at = order.indexOf(focus);
    // From a control inside a compound one (a combo's field), go on from the compound.
    for (QWidget *w = focus; at < 0 && w; w = w->parentWidget())
        at = order.indexOf(w);
    if (at < 0)
        return false;
    const qsizetype count = order.size();
    QWidget *target = order.at((at + (next ? 1 : count - 1)) % count);
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

} // namespace tab_order
