/*
 * Lays out one of three pagers, chosen by the options at construction, and then redraws it from a
 * page, a page count, a total and a loading flag. follow() and showPage() both end in present(),
 * which raises low numbers to 1, shows or hides the parts and has the number buttons rebuilt when
 * the page or count changed. A click does not move the bar to another page: it emits pageWanted,
 * and the page shown changes when the owner next calls follow() or showPage(). The bar stays
 * hidden until one of those calls shows it.
 */
#include "widgets/paging_bar.h"

#include "i18n/i18n.h"
#include "services/list_loader.h"
#include "theme.h"
#include "ui/accessible_control.h"
#include "ui/boxes.h"
#include "ui/corner_clearance.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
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
    // Polishing applies the style and style sheet, which may change the font, so it has to come
    // before the metrics are read.
    field->ensurePolished();
    const QFontMetrics fm = field->fontMetrics();
    const QMargins margins = field->textMargins() + field->contentsMargins();
    QStyleOptionFrame option;
    option.initFrom(field);
    // initFrom fills only the general part of the option; the frame width is set by hand because
    // the style adds the frame to the content size from it.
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
    // showNumbers reads this property back to keep the current page's button enabled during a
    // load.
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
    // The target is a function run at click time, not a number fixed here: the last button must
    // ask for the pages_ of that moment, which is still 1 while the bar is being built.
    const auto button = [this, &objectName](const char *part, const char *icon, const char *label,
                                            std::function<int()> target) {
        QToolButton *made = ui::iconButton(objectName + QLatin1String(part), QLatin1String(icon), i18n::tr(label));
        connect(made, &QToolButton::clicked, this, [this, target = std::move(target)] { Q_EMIT pageWanted(target()); });
        return made;
    };
    // The short run wins when both kinds of numbers are asked for, so such a bar gets no first,
    // last or go-to parts.
    const bool near = options_.nearNumbers;
    const bool window = options_.pageNumbers && !near;
    // Worded steps and the short run stand apart; the icons sit close around their text.
    const int gap = near ? 6 : options_.wordButtons ? 8 : 2;
    auto *line = ui::paddedRow(this, near ? QMargins(12, 12, 12, 12) : QMargins(0, 6, 0, 6), gap);
    corner::keepClear(this);
    // Made ahead of its place, since each layout puts it elsewhere: before the buttons in the
    // window, between the steps in the plain bar, after next in the short run.
    text_ = mutedLabel(QString(), 12.5);
    text_->setObjectName(partName(options_.names.text, "Text"));
    if (!options_.pageSizes.isEmpty())
        line->addWidget(buildPageSizes());
    if (window)
        line->addWidget(text_);
    // In the window this is the only stretch and pushes the buttons to the end. The other two
    // layouts add a second one after their last part, which centres the pager in the room left.
    line->addStretch(1);
    if (window)
        line->addWidget(first_ = button("First", "first_page", "list.firstPage", [] { return 1; }));
    previous_ = stepButton(false);
    line->addWidget(previous_);
    if (window || near) {
        numbers_ = new QHBoxLayout;
        numbers_->setSpacing(near ? 6 : 2);
        line->addLayout(numbers_);
    } else {
        line->addWidget(text_);
    }
    next_ = stepButton(true);
    line->addWidget(next_);
    if (window) {
        line->addWidget(last_ = button("Last", "last_page", "list.lastPage", [this] { return pages_; }));
        line->addWidget(buildGoTo());
    } else {
        if (near)
            line->addWidget(text_);
        line->addStretch(1);
    }
    // An explicit hide also keeps the bar out of sight when its parent is shown, until present()
    // decides otherwise.
    hide();
}

// Falls back on objectName(), so the constructor must set the bar's name before it makes any part.
QString PagingBar::partName(const QString &given, const char *part) const
{
    return given.isEmpty() ? objectName() + QLatin1String(part) : given;
}

QAbstractButton *PagingBar::stepButton(bool forward)
{
    const QString name = forward ? partName(options_.names.next, "Next") : partName(options_.names.previous, "Previous");
    const QString icon = forward ? QStringLiteral("chevron_right") : QStringLiteral("chevron_left");
    QAbstractButton *made = nullptr;
    if (options_.wordButtons) {
        auto *worded = new QPushButton(icons::icon(icon, &T::accent), i18n::tr(forward ? "list.next" : "list.previous"));
        worded->setObjectName(name);
        worded->setProperty("variant", QStringLiteral("outlined"));
        // In a dialog an auto-default button can be pressed by Enter from another field; a step
        // should not be.
        worded->setAutoDefault(false);
        worded->setAccessibleName(worded->text());
        // The arrow after the word, pointing the way it goes.
        if (forward)
            worded->setLayoutDirection(Qt::RightToLeft);
        made = worded;
    } else {
        made = ui::iconButton(name, icon, i18n::tr(forward ? "list.nextPage" : "list.previousPage"));
    }
    // The page is worked out at the click from the current page_. Nothing is clamped here:
    // present() turns previous off on page 1 and next off on the last page, which keeps 0 and
    // pages_ + 1 from being asked for.
    connect(made, &QAbstractButton::clicked, this, [this, forward] { Q_EMIT pageWanted(forward ? page_ + 1 : page_ - 1); });
    return made;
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
    // activated fires only on a user's choice, so showPageSize can set the index without asking
    // the owner for a reload.
    connect(sizes_, &QComboBox::activated, this, [this](int index) { Q_EMIT pageSizeWanted(sizes_->itemData(index).toInt()); });
    row->addWidget(sizes_);
    return box;
}

QWidget *PagingBar::buildGoTo()
{
    // Field and button share one holder so that present() can show or hide them together.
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

// The total is unused but stays in the signature so that the function can be given as
// PagingBarOptions::caption.
QString PagingBar::slashCaption(int page, int pages, qint64)
{
    return QString::number(page) + QStringLiteral(" / ") + QString::number(pages);
}

// Shows two pages either side of the current one plus the first and last, with a 0 where pages are
// skipped. Page 5 of 10 gives start 3 and end 7, so 1, 0, 3, 4, 5, 6, 7, 0, 10; page 4 of 10
// starts at 2 and needs no gap before it. `pages` must be at least 1, or the bounds given to
// qBound are out of order.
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

// No total is known here, so 0 is passed, and a bar with one page hides even when it has a size
// box or shownOnOnePage.
void PagingBar::showPage(int page, int pages, bool loading, const QString &suffix)
{
    present(page, pages, 0, loading, suffix);
}

void PagingBar::showPageSize(int size)
{
    // A size that is not among the choices gives index -1, which leaves the box with nothing
    // selected.
    if (sizes_)
        sizes_->setCurrentIndex(sizes_->findData(size));
}

void PagingBar::present(int page, int pages, qint64 total, bool loading, const QString &suffix)
{
    // An empty list may report 0 pages; raising both to 1 keeps the caption at page 1 of 1 and
    // gives goTo a valid range.
    page_ = qMax(1, page);
    pages_ = qMax(1, pages);
    const bool paged = pages_ > 1;
    // With a size box, 1 page and 12 rows the bar shows, but its steps stay hidden unless
    // shownOnOnePage is set; with 0 rows it hides.
    const bool shown = paged || ((sizes_ || options_.shownOnOnePage) && total > 0);
    setVisible(shown);
    // On one page the short run still shows where the list is, its steps off.
    const bool steps = paged || (options_.shownOnOnePage && shown);
    // first_ exists only in the window, hence the null check; the cast gives both list entries one
    // type. The loop below treats last_ the same way.
    for (QAbstractButton *back : {static_cast<QAbstractButton *>(first_), previous_})
        if (back) {
            back->setVisible(steps);
            back->setEnabled(!loading && page_ >= 2);
        }
    for (QAbstractButton *forward : {next_, static_cast<QAbstractButton *>(last_)})
        if (forward) {
            forward->setVisible(steps);
            forward->setEnabled(!loading && page_ < pages_);
        }
    if (goTo_)
        goTo_->setVisible(paged);
    // The suffix belongs to the default text only; an owner's caption replaces the whole and does
    // not receive it.
    text_->setText(options_.caption ? options_.caption(page_, pages_, total)
                                    : i18n::trv(QStringLiteral("mkt2.pageOf"),
                                                {{QStringLiteral("a"), page_}, {QStringLiteral("b"), pages_}})
                                          + suffix);
    // A count of 0 clears the numbers. On a single page the short run still gets its lone "1" if
    // the steps show, while the window gets none.
    if (numbers_)
        showNumbers(options_.nearNumbers ? (steps ? pages_ : 0) : (paged ? pages_ : 0), loading);
}

QAbstractButton *PagingBar::numberAt(int n, bool current)
{
    if (!options_.nearNumbers) {
        QPushButton *number = numberButton(n, current);
        number->setObjectName(objectName() + QStringLiteral("Number_") + QString::number(n));
        return number;
    }
    auto *number = new QToolButton;
    number->setObjectName(partName(options_.names.number, "Number"));
    number->setText(QString::number(n));
    number->setFixedSize(34, 34);
    number->setCursor(Qt::PointingHandCursor);
    number->setProperty("current", current);
    number->setStyleSheet(current ? QStringLiteral("QToolButton { background: %1; color: white; border-radius: 8px; font-weight: 600; }")
                                        .arg(theme::css(T::accent))
                                  : QStringLiteral("QToolButton { background: %1; color: %2; border-radius: 8px; }"
                                                   "QToolButton:disabled { color: %3; }")
                                        .arg(theme::css(T::field), theme::css(T::text), theme::css(T::muted)));
    // The numbers are one choice of several, the page shown the one made.
    number->setCheckable(true);
    number->setAutoExclusive(true);
    number->setChecked(current);
    AccessibleControl::attachChoice(number);
    number->setAccessibleName(i18n::tr("common.page") + QLatin1Char(' ') + QString::number(n));
    return number;
}

void PagingBar::showNumbers(int pages, bool loading)
{
    // Rebuilding only on a change keeps the buttons, and any keyboard focus on them, through a
    // mere loading change. page_ is at least 1, so the initial {0, 0} never matches and the first
    // call always builds.
    if (numbered_ != std::pair(page_, pages)) {
        numbered_ = {page_, pages};
        // Later: the button that asked for the new page may be among them.
        while (QLayoutItem *item = numbers_->takeAt(0)) {
            if (QWidget *widget = item->widget()) {
                // Deletion waits for the event loop, so the old button is hidden now to keep it
                // from showing beside the new ones.
                widget->hide();
                widget->deleteLater();
            }
            delete item;
        }
        QList<int> shown;
        if (options_.nearNumbers) {
            // Page 1 of 10 gives 1 to 3, and page 5 gives 3 to 7; there are no gaps and no first
            // or last page added.
            for (int n = qMax(1, page_ - 2); pages > 0 && n <= qMin(pages, page_ + 2); ++n)
                shown.append(n);
        } else if (pages > 1) {
            shown = pageWindow(page_, pages);
        }
        for (const int n : shown) {
            if (n == 0) {
                numbers_->addWidget(mutedLabel(QStringLiteral("…"), 12.5));
                continue;
            }
            QAbstractButton *number = numberAt(n, n == page_);
            // The current page's button gets no connection, so clicking it asks for nothing.
            if (n != page_)
                connect(number, &QAbstractButton::clicked, this, [this, n] { Q_EMIT pageWanted(n); });
            numbers_->addWidget(number);
        }
    }
    // Runs on every call, also when nothing was rebuilt, because loading can start and end with
    // the same page and count. The "…" labels fail the cast and are skipped.
    for (int i = 0; i < numbers_->count(); ++i) {
        if (auto *number = qobject_cast<QAbstractButton *>(numbers_->itemAt(i)->widget()))
            number->setEnabled(!loading || number->property("current").toBool());
    }
}

// Serves both Enter in the field and the go button. Text that is not a whole number, or is too
// large for an int, stays in the field and asks for nothing; a number out of range is pulled in,
// so with 5 pages 12 asks for page 5 and 0 for page 1.
void PagingBar::goTo()
{
    bool ok = false;
    const int n = goToField_->text().trimmed().toInt(&ok);
    if (!ok)
        return;
    goToField_->clear();
    Q_EMIT pageWanted(qBound(1, n, pages_));
}
