/*
 * Builds the shared widgets of the supplier screens from Qt widgets, layouts and the application's
 * theme colours. The drop-down and the check line report a user's action through a callback, while
 * values set by code go in with signals blocked, so a refresh does not come back as an edit. The
 * drop-down reads its items from a SupChoiceList, its own or one the caller shares, and present()
 * installs that list before it looks up the value's row in it. The grids and the side-by-side row
 * choose their arrangement from the width they get.
 */
#include "widgets/supplier_kit.h"

#include "i18n/i18n.h"
#include "models/supplier_prices.h"
#include "models/suppliers.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/elided_label.h"
#include "ui/field_icons.h"
#include "ui/flow_layout.h"
#include "ui/icons.h"
#include "ui/modal_route.h"
#include "ui/plain_label.h"
#include "ui/responsive.h"
#include "ui/rounded_box.h"
#include "ui/snack_bar.h"
#include "ui/width_grid.h"
#include "widgets/dialog_shell.h"
#include "widgets/form/date_input.h"
#include "widgets/paging_bar.h"
#include "widgets/pill.h"
#include "widgets/status_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The gap in pixels of both the statistic grid and the form grid.
constexpr int kKitGap = 12;

} // namespace

namespace supplier_common {

QColor supStatusColor(const QString &status) { return supToneColor(supStatus(status).tone); }

QColor supToneColor(StatusTone tone)
{
    switch (tone) {
    case StatusTone::green: return palette::green;
    case StatusTone::red: return palette::red;
    case StatusTone::amber: return palette::amber;
    case StatusTone::accent: return T::accent;
    case StatusTone::violet: return palette::violet;
    // Muted leaves the switch and shares the return below with a value outside the enum, so the
    // function gives a colour in either case.
    case StatusTone::muted: break;
    }
    return T::muted;
}

Pill *supBadge(const QString &text, const QColor &color) { return new Pill(text, color); }

Pill *supPill(const QString &status)
{
    const QString shown = status.isEmpty() ? QStringLiteral("inactive") : status;
    return supBadge(supStatusLabel(shown), supStatusColor(shown));
}

QWidget *supPillColumn(Pill *pill, const QStringList &labels)
{
    auto *box = new QWidget;
    // A widest label of 96 px still gives 110, and one of 134 gives 134. The pill's own dot
    // setting goes into the measure, so the pills of one list should agree on it.
    box->setFixedWidth(qMax(110, Pill::widestFor(labels, pill->hasDot())));
    ui::bareRow(box)->addWidget(pill, 0, Qt::AlignLeft);
    return box;
}

bool supCan(const char *permission) { return AppState::userCan(QString::fromLatin1(permission)); }

void supSnack(QWidget *context, const QString &message)
{
    if (context)
        SnackBar::enqueue(context, message);
}

QVBoxLayout *supPageColumn(QWidget *page)
{
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    // The content follows the width of the viewport; without this it would keep its own size and
    // the blocks would not stretch with the page.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *content = new QWidget;
    auto *column = ui::paddedColumn(content, {20, 16, 20, 20}, 16);
    // Set only after the content has its layout, since a scroll area does not show a widget that
    // gets its layout later. Blocks may still be added to the returned column afterwards.
    scroll->setWidget(content);
    return column;
}

QLineEdit *supSearchField(const QString &objectName, const QString &hint)
{
    QLineEdit *search = ui::searchField(objectName, hint);
    ui::enableClearButton(search);
    return search;
}

// The box with the rows becomes the content page of the status view, and the view becomes the
// child of the card. Whatever is added to the returned `rows` is therefore hidden together with
// them while the spinner, the error or the empty text shows.
SupRowsCard supRowsCard(const QString &prefix, const QString &emptyText, std::function<void()> retry)
{
    auto *box = new QWidget;
    auto *rows = ui::bareColumn(box);
    StatusViewOptions options;
    options.emptyText = emptyText;
    auto *status = new StatusView(prefix, box, std::move(retry), options);
    return {new SupCard(status, QMargins(0, 0, 0, 0)), rows, status};
}

PagingBar *supPagingBar(const QString &prefix, std::function<QString(int page, int pages, qint64 total)> caption,
                        bool shownOnOnePage)
{
    PagingBarOptions options;
    options.nearNumbers = true;
    options.shownOnOnePage = shownOnOnePage;
    options.caption = std::move(caption);
    // Designated initialisers have to keep the order in which the fields are declared.
    options.names = {.previous = prefix + QStringLiteral("Previous"),
                     .text = prefix + QStringLiteral("Pagination"),
                     .next = prefix + QStringLiteral("Next"),
                     .number = prefix + QStringLiteral("Page")};
    return new PagingBar(prefix + QStringLiteral("Pager"), std::move(options));
}

DateInput *supDateInput(const QString &objectName, const QString &label, const QString &text, QDate first)
{
    DateInput::Options options;
    // An invalid `first`, which is also the default argument, falls back to the module's first
    // day.
    options.first = first.isValid() ? first : supplier_prices::kFirstDay;
    options.last = supplier_prices::kLastDay;
    options.emptyText = kNone;
    return new DateInput(objectName, label, text, options);
}

} // namespace supplier_common

SupPageHeader::SupPageHeader(const QString &title, const QString &subtitle, const QList<QWidget *> &actions,
                             QToolButton *leading, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("supPageHeader"));
    auto *row = ui::bareRow(this, 10);
    if (leading)
        row->addWidget(leading, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *titleLabel = wrappedLabel(title, 20, QFont::Bold);
    titleLabel->setObjectName(QStringLiteral("supPageTitle"));
    texts->addWidget(titleLabel);
    if (!subtitle.isEmpty()) {
        QLabel *sub = mutedLabel(subtitle, 13);
        sub->setWordWrap(true);
        texts->addWidget(sub);
    }
    row->addLayout(texts, 1);
    // Without actions no group is made, so the row does not spend its spacing on an empty widget.
    // With them, the flow layout wraps the buttons while the texts take the spare width.
    if (!actions.isEmpty()) {
        auto *group = new QWidget;
        auto *flow = new FlowLayout(group, 8, 8);
        for (QWidget *action : actions)
            flow->addWidget(action);
        row->addWidget(group, 0, Qt::AlignTop);
    }
}

SupStatCard::SupStatCard(const QString &icon, const QColor &color, const QString &value, const QString &label,
                         QWidget *parent)
    : QWidget(parent)
{
    auto *frame = new QFrame;
    frame->setProperty("kind", QStringLiteral("card"));
    ui::bareColumn(this)->addWidget(frame);
    auto *row = ui::paddedRow(frame, {14, 12, 14, 12}, 12);
    auto *tile = new QFrame;
    tile->setObjectName(QStringLiteral("supStatTile"));
    tile->setFixedSize(40, 40);
    // The selector names the tile, so the background and the radius do not spread to the icon
    // label inside it.
    tile->setStyleSheet(QStringLiteral("#supStatTile { background: %1; border-radius: 10px; border: none; }")
                            .arg(theme::css(theme::withOpacity(color, 0.13))));
    ui::centreOn(tile, iconLabel(icon, color, 22));
    row->addWidget(tile);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    ElidedLabel *valueLine = elidedLine(value, 20, T::text, QFont::Bold);
    valueLine->setObjectName(QStringLiteral("supStatValue"));
    // A figure of several parts (sums in several currencies) wraps rather than being cut.
    valueLine->setMaxLines(2);
    texts->addWidget(valueLine);
    ElidedLabel *labelLine = elidedLine(label, 12.5, T::muted);
    labelLine->setMaxLines(2);
    texts->addWidget(labelLine);
    row->addLayout(texts, 1);
}

// Takes the columns the width allows, but no more than there are cards, and at least one. 1000 px
// with 3 cards gives 3, 600 px with 5 cards gives 2, and no cards at all still give 1.
int SupStatGrid::columnsFor(int width, int cards)
{
    const int columns = width >= 900 ? 4 : width >= 560 ? 2 : 1;
    return std::max(1, std::min(columns, cards));
}

SupStatGrid::SupStatGrid(const QList<QWidget *> &cards, QWidget *parent) : QWidget(parent)
{
    // The count is taken once here, so a card added later through grid() does not raise the limit
    // on columns.
    const int count = int(cards.size());
    grid_ = new WidthGridLayout([count](int width) { return columnsFor(width, count); }, kKitGap, this);
    for (QWidget *card : cards)
        grid_->addWidget(card);
}

SupSideBySide::SupSideBySide(QWidget *main, const QList<Part> &parts, int from, Qt::Alignment align, QWidget *parent)
    : QWidget(parent), row_(new QBoxLayout(QBoxLayout::LeftToRight, this)), parts_(parts), from_(from)
{
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(12);
    // Only the main part has a stretch, so it takes the spare width while the parts beside it keep
    // theirs.
    row_->addWidget(main, 3, align);
    for (const Part &part : parts_)
        row_->addWidget(part.widget, 0, align);
}

void SupSideBySide::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Decided anew on each resize from the new size. With `from` 700 and a part of 180, a width of
    // 720 puts the part at the side, fixed to 180, and 690 puts it below.
    const bool wide = event->size().width() >= from_;
    row_->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    for (const Part &part : parts_) {
        if (wide && part.width > 0) {
            part.widget->setFixedWidth(part.width);
        } else {
            // Undoes setFixedWidth(), which sets both limits; otherwise a part would stay narrow
            // once it is stacked. A part's own width limits do not survive this, so a width has to
            // be given through Part.
            part.widget->setMinimumWidth(0);
            part.widget->setMaximumWidth(QWIDGETSIZE_MAX);
        }
    }
}

SupCard::SupCard(QWidget *child, QMargins padding, QWidget *parent) : QWidget(parent)
{
    // The card look hangs on the "kind" property of this inner frame, and the outer widget only
    // holds it.
    auto *frame = new QFrame;
    frame->setProperty("kind", QStringLiteral("card"));
    ui::bareColumn(this)->addWidget(frame);
    auto *inside = ui::bareColumn(frame);
    inside->setContentsMargins(padding);
    inside->addWidget(child);
}

SupEmpty::SupEmpty(const QString &icon, const QString &title, const QString &hint, QWidget *parent) : QWidget(parent)
{
    auto *column = ui::bareColumn(this, 8);
    column->setContentsMargins(16, 24, 16, 24);
    column->addWidget(iconLabel(icon, T::accent, 40), 0, Qt::AlignHCenter);
    QLabel *titleLabel = wrappedLabel(title, 15, QFont::DemiBold);
    titleLabel->setObjectName(QStringLiteral("supEmptyTitle"));
    titleLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(titleLabel);
    if (!hint.isEmpty()) {
        QLabel *hintLabel = mutedLabel(hint, 12.5);
        hintLabel->setWordWrap(true);
        hintLabel->setAlignment(Qt::AlignCenter);
        column->addWidget(hintLabel);
    }
}

SupNote::SupNote(const QString &icon, const QString &text, QWidget *parent) : QWidget(parent)
{
    QFrame *frame = ui::roundedBox(QStringLiteral("supNote"), theme::withOpacity(T::accent, 0.08),
                                   theme::withOpacity(T::accent, 0.25), 9);
    ui::bareColumn(this)->addWidget(frame);
    auto *row = ui::paddedRow(frame, {12, 10, 12, 10}, 10);
    // Held at the top, so the icon stays beside the first line when the text wraps.
    row->addWidget(iconLabel(icon, T::accent, 16), 0, Qt::AlignTop);
    QLabel *line = wrappedLabel(text, 12);
    line->setObjectName(QStringLiteral("supNoteText"));
    row->addWidget(line, 1);
}

SupLabel::SupLabel(const QString &text, QWidget *parent) : QWidget(parent)
{
    auto *column = ui::bareColumn(this);
    column->setContentsMargins(0, 0, 0, 6);
    label_ = mutedLabel(text, 12, QFont::DemiBold);
    column->addWidget(label_);
}

// Exactly one of line_ and block_ is made, and the other stays null; text() relies on that. A
// `maxLines` of 1 or less gives the one-line field. `keys` has an effect only there.
SupTextField::SupTextField(const QString &label, const QString &text, const QString &hint, Keys keys, int maxLines,
                           QWidget *parent)
    : QWidget(parent)
{
    QWidget *input = nullptr;
    if (maxLines <= 1) {
        line_ = new QLineEdit(text);
        line_->setPlaceholderText(hint);
        // This is a hint for an on-screen keyboard and not a check: other text can still arrive,
        // so the reader of text() has to parse it with care.
        if (keys == Keys::number)
            line_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        // The line's signal fires for the user's edits only, while the block's textChanged below
        // also fires when code replaces the text. A caller that refills a block gets textEdited
        // from it.
        connect(line_, &QLineEdit::textEdited, this, &SupTextField::textEdited);
        input = line_;
    } else {
        // The text goes in before the signal is connected, so the first filling is not reported.
        block_ = new QPlainTextEdit(text);
        block_->setPlaceholderText(hint);
        // Tab moves on to the next field of the form instead of typing a tab into the text.
        block_->setTabChangesFocus(true);
        // With a line spacing of 16 px and 3 lines this gives 16 * 3 + 18 = 66 px. The height is
        // fixed here and does not follow a later change of font.
        block_->setFixedHeight(block_->fontMetrics().lineSpacing() * maxLines + 18);
        connect(block_, &QPlainTextEdit::textChanged, this, [this] { Q_EMIT textEdited(block_->toPlainText()); });
        input = block_;
    }
    ui::bareColumn(this)->addWidget(ui::labeled(label, input));
}

QString SupTextField::text() const { return line_ ? line_->text() : block_->toPlainText(); }

SupChoiceList::SupChoiceList(QList<SupDropdownItem> items, QObject *parent) : QAbstractListModel(parent)
{
    setItems(std::move(items));
}

void SupChoiceList::setItems(QList<SupDropdownItem> items)
{
    // Lists are equal when they have the same length and the same values and texts in the same
    // order; a new order alone counts as a change.
    const bool same = std::equal(items.begin(), items.end(), items_.begin(), items_.end(), [](const auto &a, const auto &b) {
        return a.value == b.value && a.text == b.text;
    });
    if (same)
        return;
    // Items and lookup change between the begin and the end of the reset, so a view does not read
    // one without the other. The reset invalidates the indexes that views hold, so a box needs its
    // value set again, as SupDropdown::present() does.
    beginResetModel();
    items_ = std::move(items);
    rows_.clear();
    rows_.reserve(items_.size());
    for (int row = 0; row < items_.size(); ++row)
        rows_.insert(items_.at(row).value, row);   // keeps the first row of a value
    endResetModel();
}

// The model is flat: a valid parent is one of the rows, and rows have no children.
int SupChoiceList::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(items_.size()); }

QVariant SupChoiceList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= items_.size())
        return {};
    const SupDropdownItem &item = items_.at(index.row());
    // The edit role matters for the search, because a QCompleter matches against it by default.
    if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::AccessibleTextRole)
        return item.text;
    if (role == Qt::UserRole)
        return item.value;
    return {};
}

SupDropdown::SupDropdown(const QString &label, const std::optional<QString> &value, const QList<SupDropdownItem> &items,
                         OnChange onChange, QWidget *parent)
    : QWidget(parent), combo_(new QComboBox), own_(new SupChoiceList({}, this)), onChange_(std::move(onChange))
{
    // Long entries are cut, never widen the form.
    combo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo_->setMinimumContentsLength(6);
    combo_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Without a caption the caller names the box.
    ui::bareColumn(this)->addWidget(label.isEmpty() ? static_cast<QWidget *>(combo_) : ui::labeled(label, combo_));
    // Filled before the connection below is made, so building the box reports no choice.
    present(value, items);
    // A pick from the search's list lands here too (the box sets the row it names).
    connect(combo_, &QComboBox::activated, this, [this](int index) {
        // `activated` comes from a user's pick and not from setCurrentIndex(), so values set by
        // code do not reach onChange_. The callback may be empty, and list_ turns null when a
        // shared list is deleted.
        if (!onChange_ || !list_)
            return;
        const QList<SupDropdownItem> &shown = list_->items();
        onChange_(index >= 0 && index < shown.size() ? std::optional<QString>(shown.at(index).value) : std::nullopt);
    });
}

void SupDropdown::present(const std::optional<QString> &value, const QList<SupDropdownItem> &items)
{
    {
        // A reset of the list that is on show moves the box's current index, which listeners on
        // the box must not take for a choice.
        const QSignalBlocker quiet(combo_);
        own_->setItems(items);
    }
    present(value, own_);
}

// `list` has to point to a live list. The value comes after the list, because its row is looked up
// in the list now shown.
void SupDropdown::present(const std::optional<QString> &value, SupChoiceList *list)
{
    if (list != list_)
        show(list);
    setValue(value);
}

void SupDropdown::show(SupChoiceList *list)
{
    // Installing a model makes the box select a row by itself; the blocker keeps that quiet until
    // setValue() picks the right one.
    const QSignalBlocker quiet(combo_);
    list_ = list;
    combo_->setModel(list);
    if (list->rowCount() < kSearchedFrom) {
        // Deleting the completer also clears the guarded pointer, so a later long list builds a
        // new one. Deleting when there is none does nothing.
        delete search_;
        combo_->setEditable(false);
        return;
    }
    // Done only on the change to editable: each change makes a new line edit, and running this
    // again for the same one would connect editingFinished twice.
    if (!combo_->isEditable()) {
        combo_->setEditable(true);
        // Typed text is only a search; without this, Enter could add it to the model as an item.
        combo_->setInsertPolicy(QComboBox::NoInsert);
        combo_->lineEdit()->setAccessibleName(combo_->accessibleName());
        // What was typed but not picked gives way to the chosen item's text.
        connect(combo_->lineEdit(), &QLineEdit::editingFinished, this, &SupDropdown::showCurrentText);
    }
    if (!search_) {
        search_ = new QCompleter(this);
        search_->setCompletionMode(QCompleter::PopupCompletion);
        // Together with the next setting, typing "ste" offers "Blue Steel" as well as "Stern".
        search_->setFilterMode(Qt::MatchContains);
        search_->setCaseSensitivity(Qt::CaseInsensitive);
    }
    search_->setModel(list);
    // Replaces the completer Qt gives an editable box, which matches only from the start of a
    // text. The box takes one only while it has a line edit, hence after setEditable().
    combo_->setCompleter(search_);
}

void SupDropdown::setValue(const std::optional<QString> &value)
{
    // No value and a value that no item holds both give -1, which leaves the box without a
    // selection.
    const int index = value ? list_->rowOf(*value) : -1;
    if (combo_->currentIndex() != index) {
        const QSignalBlocker quiet(combo_);
        combo_->setCurrentIndex(index);
    }
    // Called even when the index did not change, since the edit field may still hold search text.
    showCurrentText();
}

// Runs after each setValue() and when typing ends, and puts the selected item's text back, or an
// empty text without a selection. A box that is not editable draws its item itself.
void SupDropdown::showCurrentText()
{
    if (!combo_->isEditable())
        return;
    const int index = combo_->currentIndex();
    const QString text = index >= 0 ? list_->items().at(index).text : QString();
    // Equal text is not written again, as that would move the cursor.
    if (combo_->currentText() != text)
        combo_->setEditText(text);
}

// Reads the selected row and not the edit field, so a search text that was not picked leaves the
// value as it was.
std::optional<QString> SupDropdown::value() const
{
    if (!list_)
        return std::nullopt;
    const int index = combo_->currentIndex();
    const QList<SupDropdownItem> &shown = list_->items();
    return index >= 0 && index < shown.size() ? std::optional<QString>(shown.at(index).value) : std::nullopt;
}

SupCheckLine::SupCheckLine(bool value, std::function<void(bool)> onChange, const QString &title, const QString &hint,
                           QWidget *parent)
    : QWidget(parent), box_(new QCheckBox(title)), onChange_(std::move(onChange))
{
    auto *column = ui::bareColumn(this, 2);
    box_->setChecked(value);
    box_->setFont(theme::font(13.5, QFont::DemiBold));
    column->addWidget(box_);
    if (!hint.isEmpty()) {
        QLabel *hintLabel = mutedLabel(hint, 12);
        hintLabel->setWordWrap(true);
        // Indents the hint towards the title's text: an icon size of 16 gives 16 + 8 = 24 px.
        hintLabel->setContentsMargins(box_->iconSize().width() + 8, 0, 0, 0);
        column->addWidget(hintLabel);
    }
    // `clicked` is used rather than `toggled`, because setChecked() does not emit it. By then the
    // box has already changed, so `checked` is the new state.
    connect(box_, &QCheckBox::clicked, this, [this](bool checked) {
        if (onChange_)
            onChange_(checked);
    });
}

void SupCheckLine::setValue(bool value)
{
    // Spares listeners on the box's `toggled` a change that came from the caller.
    const QSignalBlocker quiet(box_);
    box_->setChecked(value);
}

// Other buttons are left unaccepted, so their press goes on to the parent.
void SupCheckLine::mousePressEvent(QMouseEvent *event)
{
    // Taken, so the release comes here too.
    event->setAccepted(event->button() == Qt::LeftButton);
}

// This path does not touch the box: with the box checked, a click on the hint calls
// onChange_(false), and the check stays until the caller answers with setValue(false). Letting go
// outside the line reports nothing.
void SupCheckLine::mouseReleaseEvent(QMouseEvent *event)
{
    // A click beside the box, on the hint, toggles as the box would.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onChange_)
        onChange_(!box_->isChecked());
    QWidget::mouseReleaseEvent(event);
}

SupFormGrid::SupFormGrid(const QList<QWidget *> &children, int columns, const QSet<int> &fullWidth, QWidget *parent)
    : QWidget(parent)
{
    // With `columns` 2, a width of 559 gives one column and 560 gives two.
    grid_ = new WidthGridLayout([columns](int width) { return width >= 560 ? columns : 1; }, kKitGap, this);
    grid_->setFullWidth(fullWidth);
    for (QWidget *child : children)
        grid_->addWidget(child);
}

SupSectionTitle::SupSectionTitle(const QString &icon, const QString &title, QWidget *parent) : QWidget(parent)
{
    auto *row = ui::bareRow(this, 8);
    row->addWidget(iconLabel(icon, T::accent, 20));
    QLabel *titleLabel = wrappedLabel(title, 15, QFont::Bold);
    titleLabel->setObjectName(QStringLiteral("supSectionTitle"));
    row->addWidget(titleLabel, 1);
}

SupModalScaffold::SupModalScaffold(const QString &title, QWidget *body, std::function<void()> onSave,
                                   const QString &saveLabel, QWidget *footer, QWidget *parent)
    : QWidget(parent)
{
    // A footer of the form's own skips this block, so save_ and cancel_ stay null and the
    // accessors return null.
    if (!footer) {
        footer = new QWidget;
        auto *row = ui::bareRow(footer, 10);
        row->addStretch();
        cancel_ = new QPushButton(i18n::tr("sup.c_cancel"));
        cancel_->setObjectName(QStringLiteral("supModalCancel"));
        cancel_->setProperty("variant", QStringLiteral("outlined"));
        connect(cancel_, &QPushButton::clicked, this, [this] { responsive::maybePop(this); });
        row->addWidget(cancel_);
        save_ = new QPushButton(icons::icon(QStringLiteral("save"), QColor(Qt::white)),
                                saveLabel.isEmpty() ? i18n::tr("sup.c_save") : saveLabel);
        save_->setObjectName(QStringLiteral("supModalSave"));
        // Save is on only with an action to run. A form that turns it on later through
        // saveButton() has to connect its own handler, as none is connected here without `onSave`.
        save_->setEnabled(bool(onSave));
        if (onSave)
            connect(save_, &QPushButton::clicked, this, [onSave] { onSave(); });
        row->addWidget(save_);
    }
    auto *shell = new DialogShell(title, body, {}, footer, QMargins(18, 18, 18, 18));
    ui::bareColumn(this)->addWidget(shell);
    // Save becomes the route's primary button only if it exists and is enabled now; enabling it
    // later does not come back here.
    if (save_ && save_->isEnabled())
        setRoutePrimary(save_);
}
