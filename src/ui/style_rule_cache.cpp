#include "ui/style_rule_cache.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QTabBar>

namespace style_rule_cache {
namespace {

// The widgets the style sheet style styles through their container, told
// apart as it tells them apart.
bool styledThroughContainer(const QWidget *widget)
{
    const QWidget *parent = widget->parentWidget();
    if (!parent || !widget->styleSheet().isEmpty())
        return false;
    if (qobject_cast<const QLineEdit *>(widget)
        && (qobject_cast<const QComboBox *>(parent) || qobject_cast<const QAbstractSpinBox *>(parent)))
        return true;
    if (const auto *area = qobject_cast<const QAbstractScrollArea *>(parent); area && area->viewport() == widget)
        return true;
    if (qobject_cast<const QFrame *>(widget) && qobject_cast<const QComboBox *>(parent))
        return true;
    return widget->metaObject() == &QWidget::staticMetaObject && qobject_cast<const QTabBar *>(parent);
}

// Holds a widget that the style sheet style does style: its caches listen to
// that widget's destroyed signal and drop the entries of the object it names,
// so the end of each widget styled through its container is passed on through
// it. The widget is never shown and nothing else listens to it.
class Relay final : public QObject
{
public:
    explicit Relay(QObject *parent) : QObject(parent), styled_(new QWidget)
    {
        styled_->setObjectName(QStringLiteral("styleRuleCacheRelay"));
        // Polished under the application style sheet, it is one the caches listen to; a
        // sheet set later polishes it again.
        styled_->ensurePolished();
    }
    ~Relay() override { delete styled_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Polish && watched->isWidgetType()
            && styledThroughContainer(static_cast<QWidget *>(watched)))
            connect(watched, &QObject::destroyed, styled_, &QObject::destroyed, Qt::UniqueConnection);
        return false;
    }

private:
    QWidget *styled_;
};

} // namespace

void install()
{
    static QPointer<Relay> relay;
    if (relay || !qApp)
        return;
    relay = new Relay(qApp);
    qApp->installEventFilter(relay);
}

} // namespace style_rule_cache
