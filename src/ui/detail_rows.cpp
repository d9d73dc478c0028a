#include "ui/detail_rows.h"

#include "ui/boxes.h"
#include "ui/plain_label.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>

namespace ui {

namespace {

constexpr double kMostOfRow = 0.4;

class DetailRow final : public QWidget
{
public:
    DetailRow(const QString &label, QWidget *value, int labelWidth)
    {
        auto *line = ui::bareRow(this, 8);
        name_ = mutedLabel(label, 13);
        name_->setWordWrap(true);
        // The column never cuts a word longer than it (a label wraps only
        // between words): it is at least as wide as the longest word.
        const QFontMetrics metrics(name_->font());
        least_ = labelWidth;
        for (const QString &word : label.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            least_ = qMax(least_, metrics.horizontalAdvance(word) + 2);
        oneLine_ = metrics.horizontalAdvance(label) + 2;
        name_->setFixedWidth(least_);
        line->addWidget(name_, 0, Qt::AlignTop);
        line->addWidget(value, 1, Qt::AlignTop);
    }

protected:
    bool event(QEvent *event) override
    {
        // A row joining its siblings may widen their column.
        if (event->type() == QEvent::Show)
            forEachSibling([](DetailRow *row) { row->fitColumn(); });
        else if (event->type() == QEvent::Resize)
            fitColumn();
        return QWidget::event(event);
    }

private:
    template <typename Visit>
    void forEachSibling(Visit visit)
    {
        if (!parentWidget()) {
            visit(this);
            return;
        }
        for (QObject *child : parentWidget()->children()) {
            if (auto *row = dynamic_cast<DetailRow *>(child))
                visit(row);
        }
    }

    void fitColumn()
    {
        int wanted = oneLine_;
        forEachSibling([&wanted](DetailRow *row) {
            if (!row->isHidden())
                wanted = qMax(wanted, row->oneLine_);
        });
        const int most = int(width() * kMostOfRow);
        const int fitted = qMax(least_, qMin(wanted, most));
        if (name_->width() != fitted || name_->minimumWidth() != fitted)
            name_->setFixedWidth(fitted);
    }

    QLabel *name_;
    int least_ = 0;     // the caller's width, or the longest word
    int oneLine_ = 0;   // the whole label on one line
};

} // namespace

QWidget *detailRow(const QString &label, QWidget *value, int labelWidth)
{
    return new DetailRow(label, value, labelWidth);
}

QLabel *addDetailRow(QBoxLayout *column, const QString &label, const QString &value, int labelWidth)
{
    QLabel *shown = wrappedLabel(value, 13.5);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(detailRow(label, shown, labelWidth));
    return shown;
}

} // namespace ui
