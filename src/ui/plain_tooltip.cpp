/*
 * Shows text in tooltips without letting it act as markup. Both setters give the raw text as the
 * accessible description; the first hands the tooltip to Qt, the second leaves it to a DelayedTip,
 * an event filter that lives as a child of the widget and runs its own timer.
 */
#include "ui/plain_tooltip.h"

#include <QCursor>
#include <QEvent>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

namespace {

class DelayedTip final : public QObject
{
public:
    DelayedTip(QWidget *target, QString text, std::chrono::milliseconds delay)
        : QObject(target), target_(target), text_(std::move(text))
    {
        timer_.setSingleShot(true);
        timer_.setInterval(delay);
        connect(&timer_, &QTimer::timeout, this, [this] {
            if (target_->underMouse())
                QToolTip::showText(QCursor::pos(), ui::plainToolTip(text_), target_);
        });
        target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Enter:
            timer_.start();
            break;
        case QEvent::Leave:
        case QEvent::MouseButtonPress:
            // A press also ends the wait, so no tip opens until the pointer enters again.
            timer_.stop();
            QToolTip::hideText();
            break;
        case QEvent::ToolTip:
            return true;   // shown by the timer instead
        default:
            break;
        }
        return false;
    }

private:
    QWidget *target_;
    QString text_;
    QTimer timer_;
};

} // namespace

namespace ui {

QString plainToolTip(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    // pre-wrap keeps the line breaks and runs of spaces that HTML would collapse; escaping turns <
    // into &lt;, which is drawn as < again.
    return QStringLiteral("<p style='white-space:pre-wrap'>") + text.toHtmlEscaped()
           + QStringLiteral("</p>");
}

void setPlainToolTip(QWidget *widget, const QString &text)
{
    widget->setToolTip(plainToolTip(text));
    widget->setAccessibleDescription(text);
}

void setDelayedPlainToolTip(QWidget *widget, const QString &text, std::chrono::milliseconds delay)
{
    widget->setAccessibleDescription(text);
    new DelayedTip(widget, text, delay);
}

} // namespace ui
