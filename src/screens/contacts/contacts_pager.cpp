/*
 * Draws a pagination bar from the state given to present() and turns clicks into signals. The bar
 * never moves to another page by itself: page_ and pages_ change only in present(), so the owner
 * has to answer pageRequested by calling it again with the new state. Each such call also rebuilds
 * the row of page number buttons from pageWindow().
 */
#include "screens/contacts/contacts_pager.h"

#include "i18n/i18n.h"
#include "i18n/strings_contacts2.h"
#include "theme.h"
#include "ui/flow_layout.h"
#include "ui/icons.h"
#include "ui/plain_tooltip.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

QString tr2(const char *key) { return strings_contacts2::tr2(QString::fromLatin1(key)); }
QString pageWord() { return i18n::tr(QStringLiteral("common.page")); }

QLabel *mutedLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setProperty("kind", QStringLiteral("muted"));
    label->setFont(theme::font(13));
    return label;
}

// A group of the bar: its parts side by side.
QWidget *group(QHBoxLayout *&row)
{
    // The layout goes back through the reference, which lets the constructor fill one group after
    // another with the same variable.
    auto *box = new QWidget;
    row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    return box;
}

// Full colour while enabled, faded while disabled.
QIcon navIcon(const QString &name)
{
    // Both states are drawn at 20 by 20, the icon size that navButton() sets.
    QIcon icon;
    icon.addPixmap(icons::icon(name, T::text).pixmap(20, 20), QIcon::Normal);
    icon.addPixmap(icons::icon(name, theme::withOpacity(T::muted, 0.4)).pixmap(20, 20), QIcon::Disabled);
    return icon;
}

} // namespace

const QList<int> &ContactsPager::pageSizes()
{
    static const QList<int> sizes{10, 25, 50, 100};
    return sizes;
}

// Shows up to two pages on either side of `page`, plus the first and last page. Page 6 of 10 has
// start 4 and end 8 and gives 1, 0, 4, 5, 6, 7, 8, 0, 10. Page 4 of 10 has start 2, which touches
// page 1, so no gap is put there: 1, 2, 3, 4, 5, 6, 0, 10. `pages` must be at least 1, because it
// is the upper bound of a range that starts at 1.
QList<int> ContactsPager::pageWindow(int page, int pages)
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

ContactsPager::ContactsPager(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("contactsPager"));
    auto *flow = new FlowLayout(this, 16, 8);
    flow->setContentsMargins(4, 6, 4, 6);

    QHBoxLayout *row = nullptr;
    QWidget *sizeGroup = group(row);
    row->addWidget(mutedLabel(tr2("c2.perPage")));
    size_ = new QComboBox;
    size_->setObjectName(QStringLiteral("pageSize"));
    size_->setAccessibleName(tr2("c2.perPage"));
    for (const int size : pageSizes())
        size_->addItem(QString::number(size), size);
    // activated comes only from a choice by the user, so the setCurrentIndex() in present() does
    // not send pageSizeChosen back to the owner.
    connect(size_, &QComboBox::activated, this,
            [this](int index) { Q_EMIT pageSizeChosen(size_->itemData(index).toInt()); });
    row->addWidget(size_);
    flow->addWidget(sizeGroup);

    navigation_ = group(row);
    first_ = navButton("pageFirst", QStringLiteral("first_page"), pageWord() + QStringLiteral(" 1"));
    previous_ = navButton("pagePrevious", QStringLiteral("chevron_left"), i18n::tr(QStringLiteral("common.previous")));
    row->addWidget(first_);
    row->addWidget(previous_);
    numbers_ = new QHBoxLayout;
    numbers_->setSpacing(2);
    row->addLayout(numbers_);
    next_ = navButton("pageNext", QStringLiteral("chevron_right"), i18n::tr(QStringLiteral("common.next")));
    last_ = navButton("pageLast", QStringLiteral("last_page"), pageWord());
    row->addWidget(next_);
    row->addWidget(last_);
    // The lambdas read page_ and pages_ at the click, not at construction. The steps to page_ - 1
    // and page_ + 1 need no bounds because present() disables these buttons at the first and last
    // page.
    connect(first_, &QToolButton::clicked, this, [this] { Q_EMIT pageRequested(1); });
    connect(previous_, &QToolButton::clicked, this, [this] { Q_EMIT pageRequested(page_ - 1); });
    connect(next_, &QToolButton::clicked, this, [this] { Q_EMIT pageRequested(page_ + 1); });
    connect(last_, &QToolButton::clicked, this, [this] { Q_EMIT pageRequested(pages_); });
    flow->addWidget(navigation_);

    jump_ = group(row);
    jumpField_ = new QLineEdit;
    jumpField_->setObjectName(QStringLiteral("goToPage"));
    jumpField_->setPlaceholderText(tr2("c2.goToPage"));
    jumpField_->setAccessibleName(tr2("c2.goToPage"));
    jumpField_->setInputMethodHints(Qt::ImhDigitsOnly);
    jumpField_->setFixedWidth(80);
    connect(jumpField_, &QLineEdit::returnPressed, this, &ContactsPager::goToPage);
    row->addWidget(jumpField_);
    auto *go = new QPushButton(tr2("c2.go"));
    go->setObjectName(QStringLiteral("goButton"));
    go->setProperty("variant", QStringLiteral("text"));
    go->setAccessibleName(go->text());
    connect(go, &QPushButton::clicked, this, &ContactsPager::goToPage);
    row->addWidget(go);
    flow->addWidget(jump_);

    summary_ = mutedLabel(QString());
    summary_->setObjectName(QStringLiteral("pageSummary"));
    flow->addWidget(summary_);
}

// The label serves as both tooltip and accessible name, as the button itself shows only an icon.
QToolButton *ContactsPager::navButton(const char *name, const QString &icon, const QString &label)
{
    auto *button = new QToolButton;
    button->setObjectName(QLatin1String(name));
    button->setIcon(navIcon(icon));
    button->setIconSize(QSize(20, 20));
    button->setToolTip(ui::plainToolTip(label));
    button->setAccessibleName(label);
    return button;
}

void ContactsPager::present(int page, int pages, qint64 total, int pageSize, bool loading)
{
    page_ = page;
    pages_ = pages;
    loading_ = loading;
    // A size that is not in pageSizes() gives index -1, which leaves the box without a current
    // entry.
    size_->setCurrentIndex(size_->findData(pageSize));
    const bool paged = pages > 1;
    // With a single page there is nothing to move to, so these two groups go; the size box and the
    // summary stay.
    navigation_->setVisible(paged);
    jump_->setVisible(paged);
    first_->setEnabled(!loading && page > 1);
    previous_->setEnabled(!loading && page > 1);
    next_->setEnabled(!loading && page < pages);
    last_->setEnabled(!loading && page < pages);
    // The number of the last page is known only here, so the name given in the constructor is
    // completed on each call.
    last_->setAccessibleName(pageWord() + QLatin1Char(' ') + QString::number(pages));
    rebuildNumbers();
    summary_->setText(pageWord() + QLatin1Char(' ') + QString::number(page) + QStringLiteral(" / ")
                      + QString::number(pages) + QStringLiteral("  ·  ") + QString::number(total));
}

void ContactsPager::rebuildNumbers()
{
    // Later: the button that asked for the new page may be among them.
    while (QLayoutItem *item = numbers_->takeAt(0)) {
        // takeAt() gives up the layout item but leaves its widget alive, so the two are disposed
        // of separately. Hiding the widget keeps the old button from showing beside the new ones
        // until its deferred deletion.
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // The group is hidden for a single page, and pageWindow() is not called with a page count
    // below 1.
    if (pages_ <= 1)
        return;
    for (const int n : pageWindow(page_, pages_)) {
        if (n == 0) {
            numbers_->addWidget(mutedLabel(QStringLiteral("…")));
            continue;
        }
        auto *button = new QPushButton(QString::number(n));
        button->setObjectName(QStringLiteral("pageNumber_%1").arg(n));
        button->setAccessibleName(pageWord() + QLatin1Char(' ') + QString::number(n));
        const bool current = n == page_;
        button->setStyleSheet(current ? QStringLiteral("QPushButton { padding: 4px 10px; font-weight: 700; }")
                                      : QStringLiteral("QPushButton { padding: 4px 10px; font-weight: 500; "
                                                       "background: transparent; color: %1; }")
                                            .arg(T::text.name(QColor::HexArgb)));
        // The button of the current page is left unconnected, so clicking it does nothing.
        if (!current)
            connect(button, &QPushButton::clicked, this, [this, n] {
                // The number buttons stay enabled during a load, so the flag is tested at the
                // click.
                if (!loading_)
                    Q_EMIT pageRequested(n);
            });
        numbers_->addWidget(button);
    }
}

// Text that does not read as an int, including a number too large for one, stays in the field to
// be corrected. Any other number is cleared and clamped: with 8 pages, 0 asks for page 1 and 99
// for page 8.
void ContactsPager::goToPage()
{
    bool ok = false;
    const int n = jumpField_->text().trimmed().toInt(&ok);
    if (!ok)
        return;
    jumpField_->clear();
    Q_EMIT pageRequested(qBound(1, n, pages_));
}
