/*
 * Shows a paged list of records with optional heading, search field, filter chips, sorting and
 * selection, as a table when columns are given and as built row widgets otherwise. User actions
 * change a small piece of state (sort, chip, page size, search text) and call startLoad; the
 * loader then asks buildQuery for the parameters of the page. Its changed callback leads to
 * updateState, which picks the visible page and sets the paging controls, and its afterLoad
 * callback leads to loaded, which renders the rows. The selection is kept apart from the loaded
 * page, so it outlasts page changes.
 */
#include "widgets/entity_list_view.h"

#include "i18n/i18n.h"
#include "theme.h"
#include "ui/chips.h"
#include "ui/field_icons.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/plain_tooltip.h"
#include "widgets/dialog_shell.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int kChipStripHeight = 38;
const QString kAsc = QStringLiteral("asc");
const QString kDesc = QStringLiteral("desc");

// Adds a query parameter, or replaces the value a former step gave it.
void setParam(Query &query, const QString &key, const QString &value)
{
    // The first item with the key keeps its place in the query and just gets the new value, so a
    // later step overrides an earlier one instead of sending the key twice.
    for (auto &item : query) {
        if (item.first == key) {
            item.second = value;
            return;
        }
    }
    query.append({key, value});
}

void mute(QWidget *widget)
{
    // HexArgb writes the alpha as well, so a translucent muted colour stays translucent in the
    // style sheet.
    widget->setStyleSheet(QStringLiteral("color: %1;").arg(T::muted.name(QColor::HexArgb)));
}

// Full colour while enabled, the muted colour at 40 % while disabled.
// The width of a field that shows `text` whole in its font and style, so a
// larger font widens the field rather than cutting the text.
int widthShowing(QLineEdit *field, const QString &text)
{
    // Applies the style sheet's font before anything is measured; without it the width could be
    // worked out from the default font.
    field->ensurePolished();
    const QFontMetrics fm = field->fontMetrics();
    const QMargins margins = field->textMargins() + field->contentsMargins();
    QStyleOptionFrame option;
    option.initFrom(field);
    // initFrom does not fill in the frame width, and the style needs it to add the border around
    // the content.
    option.lineWidth = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field);
    // The two characters: the cursor and the field's own inner margin.
    const QSize content(fm.horizontalAdvance(text) + 2 * fm.averageCharWidth() + margins.left() + margins.right(),
                        fm.height());
    return field->style()->sizeFromContents(QStyle::CT_LineEdit, &option, content, field).width();
}

QIcon pagingIcon(const QString &name)
{
    // With both looks in one icon, a paging button changes its appearance through setEnabled
    // alone.
    QIcon icon;
    icon.addPixmap(icons::icon(name, T::text).pixmap(20, 20), QIcon::Normal);
    icon.addPixmap(icons::icon(name, theme::withOpacity(T::muted, 0.4)).pixmap(20, 20), QIcon::Disabled);
    return icon;
}

} // namespace

// The other initializers read options_ after the argument has been moved into it, so the class
// must declare options_ ahead of sortKey_, sortOrder_ and loader_, whatever the order written
// here.
EntityListView::EntityListView(EntityListOptions options, QWidget *parent)
    : QWidget(parent), options_(std::move(options)), sortKey_(options_.initialSort),
      sortOrder_(options_.initialOrder),
      loader_(options_.path, [this](int page) { return buildQuery(page); }, options_.dataKey)
{
    // Both callbacks are in place before the first startLoad below, so no change of the loader
    // goes unseen.
    loader_.changed = [this] { updateState(); };
    loader_.afterLoad = [this] { return loaded(); };
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    if (options_.showHeading)
        buildHeading(column);
    // The caller's header widget is handed over here: the layout makes it a child of this view.
    if (options_.header)
        column->addWidget(options_.header);
    if (options_.showSearch || !options_.filters.isEmpty())
        buildSearchRow(column);
    column->addWidget(buildBody(), 1);

    // Each keystroke restarts this timer, so one load begins after typing pauses rather than one
    // per letter.
    searchDebounce_.setSingleShot(true);
    searchDebounce_.setInterval(kSearchDebounceMs);
    connect(&searchDebounce_, &QTimer::timeout, this, [this] { startLoad(1); });
    // The order matters: the body must exist before rows are shown, and the empty state is drawn
    // before the first load begins.
    showRows();
    updateState();
    startLoad(1);
}

// A search still waiting for its delay must not start a load while the view is being taken down.
EntityListView::~EntityListView() { searchDebounce_.stop(); }

// ---- Building -------------------------------------------------------------------

void EntityListView::buildHeading(QVBoxLayout *column)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    title_ = plainLabel(options_.title, 21, QFont::Bold);
    title_->setObjectName(QStringLiteral("listTitle"));
    texts->addWidget(title_);
    if (options_.subtitle) {
        QLabel *subtitle = plainLabel(*options_.subtitle, 12.5);
        subtitle->setObjectName(QStringLiteral("listSubtitle"));
        mute(subtitle);
        texts->addWidget(subtitle);
    }
    row->addLayout(texts, 1);
    for (QWidget *action : options_.actions)
        row->addWidget(action);
    auto *refresh = new QToolButton;
    refresh->setObjectName(QStringLiteral("listRefresh"));
    refresh->setIcon(icons::icon(QStringLiteral("refresh"), &T::text));
    refresh->setIconSize(QSize(20, 20));
    const QString refreshText = i18n::tr(QStringLiteral("common.refresh"));
    refresh->setToolTip(ui::plainToolTip(refreshText));
    refresh->setAccessibleName(refreshText);
    // Reloads the page in view, unlike a new search or filter, which goes back to page 1.
    connect(refresh, &QToolButton::clicked, this, [this] { startLoad(loader_.page()); });
    row->addWidget(refresh);
    column->addLayout(row);
}

void EntityListView::buildSearchRow(QVBoxLayout *column)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    if (options_.showSearch) {
        search_ = new QLineEdit;
        search_->setObjectName(QStringLiteral("listSearch"));
        const QString hint = i18n::tr(QStringLiteral("common.search"));
        search_->setPlaceholderText(hint);
        search_->setAccessibleName(hint);
        ui::addSearchIcon(search_);
        connect(search_, &QLineEdit::textChanged, this, [this] { searchDebounce_.start(); });
        // With both present, the search field and the chips share the width 2 to 3; either one
        // alone takes it all.
        row->addWidget(search_, options_.filters.isEmpty() ? 1 : 2);
    }
    if (!options_.filters.isEmpty()) {
        auto *strip = new QWidget;
        auto *chipsRow = new QHBoxLayout(strip);
        chipsRow->setContentsMargins(0, 0, 0, 0);
        chipsRow->setSpacing(8);
        chips_ = new QButtonGroup(this);
        chips_->setExclusive(true);
        const auto addChip = [this, chipsRow](const QString &label, int id) {
            auto *chip = new Chip(label, false);
            chip->setObjectName(QStringLiteral("listChip%1").arg(id));
            chips_->addButton(chip, id);
            chipsRow->addWidget(chip);
        };
        // Id 0 means no filter, so filter i gets id i + 1 and the click handler subtracts one: the
        // third filter has index 2 and id 3, and is read back with at(2).
        addChip(i18n::tr(QStringLiteral("common.all")), 0);
        for (qsizetype i = 0; i < options_.filters.size(); ++i)
            addChip(options_.filters.at(i).label, int(i) + 1);
        chipsRow->addStretch(1);
        // Checking a chip from code does not emit idClicked, so this starts no load.
        chips_->button(0)->setChecked(true);
        connect(chips_, &QButtonGroup::idClicked, this, [this](int id) {
            chooseChip(id == 0 ? std::nullopt : std::optional<QString>(options_.filters.at(id - 1).id));
        });
        auto *scroll = new QScrollArea;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setFixedHeight(kChipStripHeight);
        scroll->setWidget(strip);
        row->addWidget(scroll, options_.showSearch ? 3 : 1);
    }
    column->addLayout(row);
}

QWidget *EntityListView::buildBody()
{
    auto *card = new QFrame;
    card->setProperty("kind", QStringLiteral("card"));
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(1, 1, 1, 1);
    // Holds the error, rows and empty pages; updateState chooses among them after each change of
    // the loader.
    body_ = new QStackedWidget;
    cardLayout->addWidget(body_);

    errorView_ = new QWidget;
    auto *errorColumn = new QVBoxLayout(errorView_);
    errorColumn->addStretch(1);
    errorText_ = plainLabel(QString(), 14);
    errorText_->setObjectName(QStringLiteral("listError"));
    errorText_->setWordWrap(true);
    errorText_->setAlignment(Qt::AlignCenter);
    mute(errorText_);
    errorColumn->addWidget(errorText_);
    auto *retry = new QPushButton(i18n::tr(QStringLiteral("common.retry")));
    retry->setObjectName(QStringLiteral("listRetry"));
    retry->setAccessibleName(retry->text());
    connect(retry, &QPushButton::clicked, this, [this] { startLoad(loader_.page()); });
    errorColumn->addWidget(retry, 0, Qt::AlignHCenter);
    errorColumn->addStretch(1);
    body_->addWidget(errorView_);

    rowsView_ = new QWidget;
    auto *rowsColumn = new QVBoxLayout(rowsView_);
    rowsColumn->setContentsMargins(0, 0, 0, 0);
    rowsColumn->setSpacing(0);
    // This choice is made once. Exactly one of table_ and list_ gets created, and later code tests
    // table_ to know which kind of view it has.
    if (!options_.columns.isEmpty()) {
        table_ = new ResponsiveTable;
        table_->setObjectName(QStringLiteral("listTable"));
        table_->setAccessibleName(options_.title);
        rowsColumn->addWidget(table_, 1);
    } else {
        auto *scroll = new QScrollArea;
        scroll->setObjectName(QStringLiteral("listRows"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list_ = scroll;
        rowsColumn->addWidget(scroll, 1);
    }
    progress_ = new QProgressBar;
    progress_->setObjectName(QStringLiteral("listProgress"));
    // An empty range makes the bar a busy indicator without a percentage.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setFixedHeight(2);
    progress_->setAccessibleName(i18n::tr(QStringLiteral("common.refresh")));
    // The bar belongs to the rows page, so it can be seen during a first load just because
    // updateState shows that page while loading.
    rowsColumn->addWidget(progress_);
    rowsColumn->addWidget(buildPagingBar());
    body_->addWidget(rowsView_);

    emptyView_ = plainLabel(options_.emptyText.value_or(i18n::tr(QStringLiteral("common.noData"))), 14);
    emptyView_->setObjectName(QStringLiteral("listEmpty"));
    emptyView_->setAlignment(Qt::AlignCenter);
    mute(emptyView_);
    body_->addWidget(emptyView_);
    return card;
}

QWidget *EntityListView::buildPagingBar()
{
    pagingBar_ = new QWidget;
    pagingBar_->setObjectName(QStringLiteral("listPaging"));
    auto *column = new QVBoxLayout(pagingBar_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeDivider());
    auto *row = new QHBoxLayout;
    row->setContentsMargins(14, 6, 10, 6);
    pagingText_ = plainLabel(QString(), 12.5);
    pagingText_->setObjectName(QStringLiteral("listPagingText"));
    mute(pagingText_);
    if (!options_.pageSizes.isEmpty())
        row->addWidget(buildPageSizes());
    row->addWidget(pagingText_, 1);
    pagingNavigation_ = new QWidget;
    auto *navigation = new QHBoxLayout(pagingNavigation_);
    navigation->setContentsMargins(0, 0, 0, 0);
    navigation->setSpacing(2);
    const auto addButton = [this, navigation](const QString &icon, const char *name, const char *textKey,
                                              std::function<int()> target) {
        auto *button = new QToolButton;
        button->setObjectName(QLatin1String(name));
        const QString text = i18n::tr(textKey);
        button->setAccessibleName(text);
        button->setToolTip(text);
        button->setIcon(pagingIcon(icon));
        button->setIconSize(QSize(20, 20));
        connect(button, &QToolButton::clicked, this, [this, target] { startLoad(target()); });
        pagingButtons_.append(button);
        navigation->addWidget(button);
    };
    // updateState relies on this order: the first two buttons lead back, the last two forward.
    addButton(QStringLiteral("first_page"), "pageFirst", "list.firstPage", [] { return 1; });
    addButton(QStringLiteral("chevron_left"), "pagePrevious", "list.previousPage", [this] { return loader_.page() - 1; });
    if (options_.pageNumbers) {
        pageNumbers_ = new QHBoxLayout;
        pageNumbers_->setSpacing(2);
        navigation->addLayout(pageNumbers_);
    }
    addButton(QStringLiteral("chevron_right"), "pageNext", "list.nextPage", [this] { return loader_.page() + 1; });
    addButton(QStringLiteral("last_page"), "pageLast", "list.lastPage", [this] { return loader_.pages(); });
    row->addWidget(pagingNavigation_);
    if (options_.pageNumbers)
        row->addWidget(buildJump());
    column->addLayout(row);
    return pagingBar_;
}

QWidget *EntityListView::buildPageSizes()
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 12, 0);
    row->setSpacing(6);
    const QString caption = i18n::tr(QStringLiteral("list.perPage"));
    QLabel *label = plainLabel(caption, 12.5);
    mute(label);
    row->addWidget(label);
    pageSizeBox_ = new QComboBox;
    pageSizeBox_->setObjectName(QStringLiteral("pageSize"));
    pageSizeBox_->setAccessibleName(caption);
    label->setBuddy(pageSizeBox_);
    QList<int> sizes = options_.pageSizes;
    // The size in force is added so that updateState can find it in the box. Sizes 50, 20 and 100
    // with a current size of 20 give 20, 20, 50, 100 after sorting, and unique then drops the
    // second 20; it removes just neighbours, hence the sort before it.
    sizes.append(options_.pageSize);
    std::sort(sizes.begin(), sizes.end());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    for (const int size : sizes)
        pageSizeBox_->addItem(QString::number(size), size);
    // activated comes from the user's choice alone, so the setCurrentIndex call in updateState
    // does not start another load.
    connect(pageSizeBox_, &QComboBox::activated, this,
            [this](int index) { setPageSize(pageSizeBox_->itemData(index).toInt()); });
    row->addWidget(pageSizeBox_);
    return box;
}

QWidget *EntityListView::buildJump()
{
    jump_ = new QWidget;
    auto *row = new QHBoxLayout(jump_);
    row->setContentsMargins(8, 0, 0, 0);
    row->setSpacing(4);
    jumpField_ = new QLineEdit;
    jumpField_->setObjectName(QStringLiteral("goToPage"));
    const QString hint = i18n::tr(QStringLiteral("list.goToPage"));
    jumpField_->setPlaceholderText(hint);
    jumpField_->setAccessibleName(hint);
    // This hint merely guides on-screen keyboards; other text can still be typed, and goToPage
    // rejects it.
    jumpField_->setInputMethodHints(Qt::ImhDigitsOnly);
    jumpField_->setFixedWidth(widthShowing(jumpField_, hint));
    connect(jumpField_, &QLineEdit::returnPressed, this, &EntityListView::goToPage);
    row->addWidget(jumpField_);
    auto *go = new QPushButton(i18n::tr(QStringLiteral("list.go")));
    go->setObjectName(QStringLiteral("goButton"));
    go->setProperty("variant", QStringLiteral("text"));
    go->setAccessibleName(go->text());
    connect(go, &QPushButton::clicked, this, &EntityListView::goToPage);
    row->addWidget(go);
    return jump_;
}

QList<int> EntityListView::pageWindow(int page, int pages)
{
    // The window reaches two pages to each side, plus the first and last page, with 0 marking a
    // gap. Page 6 of 12 gives 1, 0, 4, 5, 6, 7, 8, 0, 12; page 4 of 10 gives 1 to 6, 0, 10,
    // because page 2 follows page 1 without a gap. pages must be at least 1, since qBound needs
    // its lower limit not to exceed the upper.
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

void EntityListView::updatePageNumbers()
{
    if (!pageNumbers_)
        return;
    // The buttons are rebuilt just when the page or the page count differs from what they show;
    // the start or end of a load merely changes their enabled state further down.
    if (numbersShown_ != std::pair(loader_.page(), loader_.pages())) {
        numbersShown_ = {loader_.page(), loader_.pages()};
        // Later: the button that asked for the new page may be among them.
        while (QLayoutItem *item = pageNumbers_->takeAt(0)) {
            if (QWidget *widget = item->widget()) {
                // Deletion waits for the event loop, so the old button is hidden now to keep it
                // from showing among the new ones.
                widget->hide();
                widget->deleteLater();
            }
            // takeAt hands over the layout item, which is separate from its widget and has to be
            // deleted as well.
            delete item;
        }
        for (const int n : pageWindow(loader_.page(), loader_.pages())) {
            if (n == 0) {
                QLabel *gap = plainLabel(QStringLiteral("…"), 12.5);
                mute(gap);
                pageNumbers_->addWidget(gap);
                continue;
            }
            auto *button = new QPushButton(QString::number(n));
            button->setObjectName(QStringLiteral("pageNumber_%1").arg(n));
            button->setAccessibleName(i18n::tr(QStringLiteral("common.page")) + QLatin1Char(' ') + QString::number(n));
            const bool current = n == loader_.page();
            button->setProperty("current", current);
            button->setStyleSheet(current ? QStringLiteral("QPushButton { padding: 4px 10px; font-weight: 700; }")
                                          : QStringLiteral("QPushButton { padding: 4px 10px; font-weight: 500; "
                                                           "background: transparent; color: %1; }")
                                                .arg(T::text.name(QColor::HexArgb)));
            if (!current)
                connect(button, &QPushButton::clicked, this, [this, n] { startLoad(n); });
            pageNumbers_->addWidget(button);
        }
    }
    // Runs on every update, rebuilt or not. Page buttons are disabled during a load except the
    // current one, which has no click handler anyway; the cast skips the gap labels.
    for (int i = 0; i < pageNumbers_->count(); ++i) {
        if (auto *button = qobject_cast<QPushButton *>(pageNumbers_->itemAt(i)->widget()))
            button->setEnabled(!loader_.isLoading() || button->property("current").toBool());
    }
}

void EntityListView::goToPage()
{
    bool ok = false;
    // Anything that is not a whole number, or is too large for an int, leaves the field as typed
    // and loads nothing.
    const int n = jumpField_->text().trimmed().toInt(&ok);
    if (!ok)
        return;
    jumpField_->clear();
    // Out-of-range numbers go to the nearest end: with 12 pages, 99 opens page 12 and 0 opens page
    // 1.
    startLoad(qBound(1, n, loader_.pages()));
}

// ---- Showing ----------------------------------------------------------------------

void EntityListView::showRows()
{
    if (table_)
        showTable();
    else
        showList();
}

void EntityListView::showTable()
{
    // The whole setup is put together again from the current state each time, so a load, a sort, a
    // selection change or new columns all need just this one call.
    TableSetup<Json> setup;
    setup.rows = loader_.rows();
    setup.columns = options_.columns;
    setup.cardBuilder = options_.rowBuilder;
    setup.onRowTap = options_.onRowTap;
    setup.sortKey = sortKey_;
    setup.sortAscending = sortOrder_ == kAsc;
    const bool sortable = std::any_of(options_.columns.cbegin(), options_.columns.cend(),
                                      [](const TableColumnDef<Json> &c) { return c.sortKey.has_value(); });
    // Without a sortable column the table gets no sort callback at all.
    if (sortable)
        setup.onSort = [this](const QString &key) { onSort(key); };
    // Selection depends on rowId: without it the table receives neither ids nor toggle callbacks.
    if (options_.rowId) {
        setup.rowId = options_.rowId;
        setup.selectedIds = QSet<qint64>(selectedIds_.cbegin(), selectedIds_.cend());
        setup.onToggle = [this](qint64 id, bool selected) {
            // The table reports just an id, while the selection stores the row itself, so the row
            // is looked up on the loaded page. The loop ends at the first match, which takes ids
            // to be unique within a page.
            for (const Json &row : loader_.rows()) {
                if (options_.rowId(row) == id) {
                    setSelected(row, selected);
                    return;
                }
            }
        };
        setup.onToggleAll = [this] { togglePage(); };
    }
    // Overwrites the TableLayout part of the setup as a whole, so a field of that part set earlier
    // in this function would be lost.
    static_cast<TableLayout &>(setup) = options_.table;
    table_->configure(std::move(setup));
}

void EntityListView::showList()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const QList<Json> &rows = loader_.rows();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Json &row = rows.at(i);
        // Each row is compared with just the one before it, so rows must arrive ordered by group:
        // A, A, B, A would produce three headings, the last one A again. A heading takes the place
        // of the divider.
        const bool newGroup = options_.groupOf
                              && (i == 0 || options_.groupOf(rows.at(i - 1)) != options_.groupOf(row));
        if (newGroup) {
            QLabel *heading = plainLabel(options_.groupOf(row), 12, QFont::Bold);
            heading->setObjectName(QStringLiteral("listGroup"));
            heading->setContentsMargins(14, 6, 14, 6);
            heading->setStyleSheet(QStringLiteral("background: %1; color: %2;")
                                       .arg(T::field.name(QColor::HexArgb), T::muted.name(QColor::HexArgb)));
            column->addWidget(heading);
        } else if (i > 0) {
            column->addWidget(makeDivider());
        }
        // Without a builder, or when it returns null, the row adds no widget, though its heading
        // or divider is already there.
        if (QWidget *view = options_.rowBuilder ? options_.rowBuilder(row) : nullptr)
            column->addWidget(view);
    }
    column->addStretch(1);
    // Replaces (and deletes) the former rows.
    list_->setWidget(content);
}

void EntityListView::updateState()
{
    const QList<Json> &rows = loader_.rows();
    const int page = loader_.page();
    const int pages = loader_.pages();
    const qint64 total = loader_.total();
    const bool loading = loader_.isLoading();
    const std::optional<QString> error = loader_.error();
    if (title_)
        title_->setText(total >= 1 ? QString(options_.title + QStringLiteral("  ·  ") + QString::number(total))
                                   : options_.title);
    errorText_->setText(error.value_or(QString()));
    // The error page appears just when there is nothing else to show; if a reload fails with rows
    // present, they stay in view. An empty list that is still loading shows the rows page, where
    // the progress bar is, so the "no data" text does not flash up first.
    if (error && rows.isEmpty())
        body_->setCurrentWidget(errorView_);
    else if (!rows.isEmpty() || loading)
        body_->setCurrentWidget(rowsView_);
    else
        body_->setCurrentWidget(emptyView_);
    progress_->setVisible(loading);

    const bool paged = pages > 1;
    // With page sizes on offer, the bar stays even for a single page: 12 records at 50 per page
    // hide the navigation but keep the size box, so a smaller size can still be picked.
    pagingBar_->setVisible(options_.paginated && (paged || (!options_.pageSizes.isEmpty() && total > 0)));
    pagingNavigation_->setVisible(paged);
    if (jump_)
        jump_->setVisible(paged);
    if (pageSizeBox_)
        pageSizeBox_->setCurrentIndex(pageSizeBox_->findData(options_.pageSize));
    updatePageNumbers();
    pagingText_->setText(i18n::tr(QStringLiteral("common.page")) + QLatin1Char(' ') + QString::number(page)
                         + QStringLiteral(" / ") + QString::number(pages) + QStringLiteral("  ·  ")
                         + QString::number(total));
    for (qsizetype i = 0; i < pagingButtons_.size(); ++i)
        pagingButtons_.at(i)->setEnabled(!loading && (i < 2 ? page > 1 : page < pages));
}

// ---- Loading --------------------------------------------------------------------------

QCoro::Task<> EntityListView::refresh() { return loader_.load(1); }

// Returns the loader's task, so a caller can await the result; the view's own controls use
// startLoad, which returns nothing.
QCoro::Task<> EntityListView::loadPage(int page) { return loader_.load(page); }

void EntityListView::setPageSize(int size)
{
    // A size below 1 is ignored, with no signal and no load.
    if (size < 1)
        return;
    options_.pageSize = size;
    Q_EMIT pageSizeChanged(size);
    // A page number means other records under another size: page 5 begins at record 81 with 20 per
    // page, but at 401 with 100. Hence the return to page 1.
    startLoad(1);
}

void EntityListView::setColumns(QList<TableColumnDef<Json>> columns)
{
    options_.columns = std::move(columns);
    // Draws the rows already loaded in the new columns without a new request. A view built without
    // columns has no table and stays a list.
    if (table_)
        showTable();
}

void EntityListView::startLoad(int page) { loader_.start(page); }

Query EntityListView::buildQuery(int page) const
{
    // Parameters are laid down in steps, and a later step replaces an equal key of an earlier one:
    // fixed query, query builder, paging, search, chip, sort. A builder can thus change the fixed
    // query but not the page.
    Query query = options_.query;
    if (options_.queryBuilder) {
        for (const auto &[key, value] : options_.queryBuilder())
            setParam(query, key, value);
    }
    if (options_.paginated) {
        setParam(query, QStringLiteral("page"), QString::number(page));
        setParam(query, QStringLiteral("limit"), QString::number(options_.pageSize));
    }
    if (options_.showSearch) {
        // The field is read when the query is built, so each load uses the text as it stands then.
        // Blank text sends no search parameter. search_ exists just when showSearch is set, which
        // the test above ensures.
        const QString text = search_->text().trimmed();
        if (!text.isEmpty())
            setParam(query, options_.searchKey, text);
    }
    if (chipId_)
        setParam(query, options_.filterKey, *chipId_);
    if (sortKey_) {
        setParam(query, QStringLiteral("sort"), *sortKey_);
        setParam(query, QStringLiteral("order"), sortOrder_);
    }
    return query;
}

QCoro::Task<> EntityListView::loaded()
{
    // Rows and state are on screen before the owner's callbacks run, so those callbacks find the
    // view up to date.
    showRows();
    updateState();
    if (const auto onLoaded = options_.onLoaded)
        onLoaded(loader_.rows(), loader_.total());
    // The local copy lives in the coroutine's frame, so the callable and what it captured stay
    // alive while its task is awaited, even if the option is replaced meanwhile.
    if (const auto afterLoad = options_.afterLoad)
        co_await afterLoad();
}

// ---- User actions ------------------------------------------------------------------------

void EntityListView::onSort(const QString &key)
{
    // A second click on the same column flips the order and a different column starts ascending:
    // "name" ascending, "name" again descending, then "date" ascending. No click leads back to an
    // unsorted list.
    if (sortKey_ == key) {
        sortOrder_ = sortOrder_ == kAsc ? kDesc : kAsc;
    } else {
        sortKey_ = key;
        sortOrder_ = kAsc;
    }
    // The header shows the new order at once; the rows follow with the reply.
    showTable();
    startLoad(loader_.page());
}

void EntityListView::chooseChip(std::optional<QString> id)
{
    // An empty id means the "all" chip, and buildQuery then leaves the filter key out. Loading
    // starts at page 1, because the filtered list may have fewer pages than the one in view.
    chipId_ = std::move(id);
    startLoad(1);
}

// ---- Selection ------------------------------------------------------------------------------

QList<Json> EntityListView::selectedRows() const
{
    // Rows come in the order they were ticked, including those from other pages, each as it was at
    // that moment; a later reload does not refresh the stored copy.
    QList<Json> rows;
    rows.reserve(selectedIds_.size());
    for (const qint64 id : selectedIds_)
        rows.append(selectedRows_.value(id));
    return rows;
}

void EntityListView::setSelected(const Json &row, bool selected)
{
    if (!options_.rowId)
        return;
    const qint64 id = options_.rowId(row);
    // Setting a state the row already has emits no signal and cannot add its id twice.
    if (selected == isSelected(id))
        return;
    if (selected) {
        // The id list keeps the order and the map keeps the rows. They must hold the same ids, so
        // each change to one is paired with a change to the other.
        selectedIds_.append(id);
        selectedRows_.insert(id, row);
    } else {
        selectedIds_.removeOne(id);
        selectedRows_.remove(id);
    }
    selectionEdited();
}

void EntityListView::deselect(const QList<qint64> &ids)
{
    bool changed = false;
    for (const qint64 id : ids) {
        // remove() reports whether the id was held, so unknown ids are skipped. However many go,
        // the signal is sent once at the end.
        if (selectedRows_.remove(id)) {
            selectedIds_.removeOne(id);
            changed = true;
        }
    }
    if (changed)
        selectionEdited();
}

void EntityListView::clearSelection()
{
    // An already empty selection sends no signal.
    if (selectedIds_.isEmpty())
        return;
    selectedIds_.clear();
    selectedRows_.clear();
    selectionEdited();
}

// Every row of the page is ticked, unless all of them were: then none is.
// Rows of other pages keep their state.
void EntityListView::togglePage()
{
    const QList<Json> &rows = loader_.rows();
    // Calls rowId without testing it, so it must be set; showTable wires this up just in that
    // case. On a page of 1, 2, 3 with 2 ticked, all is false, and 1 and 3 join behind it as 2, 1,
    // 3. A second call finds all ticked and removes the three.
    const bool all = std::all_of(rows.cbegin(), rows.cend(),
                                 [this](const Json &row) { return isSelected(options_.rowId(row)); });
    for (const Json &row : rows) {
        const qint64 id = options_.rowId(row);
        if (all) {
            selectedIds_.removeOne(id);
            selectedRows_.remove(id);
        } else if (!isSelected(id)) {
            selectedIds_.append(id);
            selectedRows_.insert(id, row);
        }
    }
    selectionEdited();
}

void EntityListView::selectionEdited()
{
    // The table shows the new ticks before the signal goes out. The list view draws no selection,
    // so it is not rebuilt.
    if (table_)
        showTable();
    Q_EMIT selectionChanged();
}

