#include "widgets/paging_bar.h"

#include "i18n/i18n.h"
#include "services/list_loader.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/corner_clearance.h"
#include "ui/icon_button.h"
#include "ui/plain_label.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>
#include <functional>

namespace {

// The width of a field that shows `text` whole in its font and style, so a
// larger font widens the field rather than cutting the text.
int widthShowing(QLineEdit *field, const QString &text)
{
    field->ensurePolished();
    const QFontMetrics fm = field->fontMetrics();
    const QMargins margins = field->textMargins() + field->contentsMargins();
    QStyleOptionFrame option;
    option.initFrom(field);
    option.lineWidth = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field);
    // The two characters: the cursor and the field's own inner margin.
    const QSize content(fm.horizontalAdvance(text) + 2 * fm.averageCharWidth() + margins.left() + margins.right(),
                        fm.height());
    return field->style()->sizeFromContents(QStyle::CT_LineEdit, &option, content, field).width();
}

QPushButton *numberButton(int n, bool current)
{
    auto *button = new QPushButton(QString::number(n));
    button->setAccessibleName(i18n::tr("common.page") + QLatin1Char(' ') + QString::number(n));
    button->setProperty("current", current);
    button->setStyleSheet(current ? QStringLiteral("QPushButton { padding: 4px 10px; font-weight: 700; }")
                                  : QStringLiteral("QPushButton { padding: 4px 10px; font-weight: 500; "
                                                   "background: transparent; color: %1; }")
                                        .arg(T::text.name(QColor::HexArgb)));
    return button;
}

} // namespace

PagingBar::PagingBar(const QString &objectName, PagingBarOptions options, QWidget *parent)
    : QWidget(parent), options_(std::move(options))
{
    setObjectName(objectName);
    const auto button = [this, &objectName](const char *part, const char *icon, const char *label,
                                            std::function<int()> target) {
        QToolButton *made = ui::iconButton(objectName + QLatin1String(part), QLatin1String(icon), i18n::tr(label));
        connect(made, &QToolButton::clicked, this, [this, target = std::move(target)] { Q_EMIT pageWanted(target()); });
        return made;
    };
    auto *line = ui::paddedRow(this, {0, 6, 0, 6}, 2);
    corner::keepClear(this);
    text_ = mutedLabel(QString(), 12.5);
    text_->setObjectName(objectName + QStringLiteral("Text"));
    if (!options_.pageSizes.isEmpty())
        line->addWidget(buildPageSizes());
    if (options_.pageNumbers)
        line->addWidget(text_);
    line->addStretch(1);
    if (options_.pageNumbers)
        line->addWidget(first_ = button("First", "first_page", "list.firstPage", [] { return 1; }));
    previous_ = button("Previous", "chevron_left", "list.previousPage", [this] { return page_ - 1; });
    line->addWidget(previous_);
    if (options_.pageNumbers) {
        numbers_ = new QHBoxLayout;
        numbers_->setSpacing(2);
        line->addLayout(numbers_);
    } else {
        line->addWidget(text_);
    }
    next_ = button("Next", "chevron_right", "list.nextPage", [this] { return page_ + 1; });
    line->addWidget(next_);
    if (options_.pageNumbers) {
        line->addWidget(last_ = button("Last", "last_page", "list.lastPage", [this] { return pages_; }));
        line->addWidget(buildGoTo());
    } else {
        line->addStretch(1);
    }
    hide();
}

QWidget *PagingBar::buildPageSizes()
{
    auto *box = new QWidget;
    auto *row = ui::paddedRow(box, {0, 0, 12, 0}, 6);
    const QString caption = i18n::tr("list.perPage");
    QLabel *label = mutedLabel(caption, 12.5);
    row->addWidget(label);
    sizes_ = new QComboBox;
    sizes_->setObjectName(objectName() + QStringLiteral("Size"));
    sizes_->setAccessibleName(caption);
    label->setBuddy(sizes_);
    for (const int size : options_.pageSizes)
        sizes_->addItem(QString::number(size), size);
    connect(sizes_, &QComboBox::activated, this, [this](int index) { Q_EMIT pageSizeWanted(sizes_->itemData(index).toInt()); });
    row->addWidget(sizes_);
    return box;
}

QWidget *PagingBar::buildGoTo()
{
    goTo_ = new QWidget;
    auto *row = ui::paddedRow(goTo_, {8, 0, 0, 0}, 4);
    goToField_ = new QLineEdit;
    goToField_->setObjectName(objectName() + QStringLiteral("GoTo"));
    const QString hint = i18n::tr("list.goToPage");
    goToField_->setPlaceholderText(hint);
    goToField_->setAccessibleName(hint);
    goToField_->setInputMethodHints(Qt::ImhDigitsOnly);
    goToField_->setFixedWidth(widthShowing(goToField_, hint));
    connect(goToField_, &QLineEdit::returnPressed, this, &PagingBar::goTo);
    row->addWidget(goToField_);
    auto *go = new QPushButton(i18n::tr("list.go"));
    go->setObjectName(objectName() + QStringLiteral("Go"));
    go->setProperty("variant", QStringLiteral("text"));
    go->setAccessibleName(go->text());
    connect(go, &QPushButton::clicked, this, &PagingBar::goTo);
    row->addWidget(go);
    return goTo_;
}

QList<int> PagingBar::pageWindow(int page, int pages)
{
    const int start = qBound(1, page - 2, pages);
    const int end = qBound(1, page + 2, pages);
    QList<int> window;
    if (start > 1)
        window.append(1);
    if (start > 2)
        window.append(0);
    for (int n = start; n <= end; ++n)
        window.append(n);
    if (end < pages - 1)
        window.append(0);
    if (end < pages)
        window.append(pages);
    return window;
}

void PagingBar::follow(const ListLoader &list, const QString &suffix)
{
    present(list.page(), list.pages(), list.total(), list.isLoading(), suffix);
}

void PagingBar::showPage(int page, int pages, bool loading, const QString &suffix)
{
    present(page, pages, 0, loading, suffix);
}

void PagingBar::showPageSize(int size)
{
    if (sizes_)
        sizes_->setCurrentIndex(sizes_->findData(size));
}

void PagingBar::present(int page, int pages, qint64 total, bool loading, const QString &suffix)
{
    page_ = qMax(1, page);
    pages_ = qMax(1, pages);
    const bool paged = pages_ > 1;
    setVisible(paged || (sizes_ && total > 0));
    for (QToolButton *back : {first_, previous_})
        if (back) {
            back->setVisible(paged);
            back->setEnabled(!loading && page_ >= 2);
        }
    for (QToolButton *forward : {next_, last_})
        if (forward) {
            forward->setVisible(paged);
            forward->setEnabled(!loading && page_ < pages_);
        }
    if (goTo_)
        goTo_->setVisible(paged);
    text_->setText(i18n::trv(QStringLiteral("mkt2.pageOf"), {{QStringLiteral("a"), page_}, {QStringLiteral("b"), pages_}})
                   + suffix);
    if (numbers_)
        showNumbers(paged ? pages_ : 0, loading);
}

void PagingBar::showNumbers(int pages, bool loading)
{
    if (numbered_ != std::pair(page_, pages)) {
        numbered_ = {page_, pages};
        // Later: the button that asked for the new page may be among them.
        while (QLayoutItem *item = numbers_->takeAt(0)) {
            if (QWidget *widget = item->widget()) {
                widget->hide();
                widget->deleteLater();
            }
            delete item;
        }
        for (const int n : pages > 1 ? pageWindow(page_, pages) : QList<int>()) {
            if (n == 0) {
                numbers_->addWidget(mutedLabel(QStringLiteral("…"), 12.5));
                continue;
            }
            QPushButton *number = numberButton(n, n == page_);
            number->setObjectName(objectName() + QStringLiteral("Number_") + QString::number(n));
            if (n != page_)
                connect(number, &QPushButton::clicked, this, [this, n] { Q_EMIT pageWanted(n); });
            numbers_->addWidget(number);
        }
    }
    for (int i = 0; i < numbers_->count(); ++i) {
        if (auto *number = qobject_cast<QPushButton *>(numbers_->itemAt(i)->widget()))
            number->setEnabled(!loading || number->property("current").toBool());
    }
}

void PagingBar::goTo()
{
    bool ok = false;
    const int n = goToField_->text().trimmed().toInt(&ok);
    if (!ok)
        return;
    goToField_->clear();
    Q_EMIT pageWanted(qBound(1, n, pages_));
}
