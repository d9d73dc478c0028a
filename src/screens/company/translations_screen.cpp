/*
 * Shows a paged table of interface texts for one language at a time, each key with its default
 * wording beside a field for a custom one, and saves or resets the custom texts. TranslationsArea
 * holds the texts, filter, page and unsaved typing; the screen passes actions to it and redraws on
 * its signals. A general change redraws the page's state, replaced texts also force new rows and
 * sections, and an edit touches one row and the Save button. Rows are rebuilt only when the page's
 * keys differ from shownKeys_, so typing keeps its field, and new texts under the same keys need
 * shownKeys_ cleared first.
 */
#include "screens/company/translations_screen.h"

#include "areas/company/translations_area.h"
#include "i18n/i18n.h"
#include "models/text_overrides.h"
#include "screens/company/settings_card.h"
#include "theme.h"
#include "ui/accessible_control.h"
#include "ui/boxes.h"
#include "ui/busy_button.h"
#include "ui/clear_layout.h"
#include "ui/field_icons.h"
#include "ui/flow_layout.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/plain_tooltip.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/page_head.h"
#include "widgets/paging_bar.h"
#include "widgets/status_view.h"

#include <QButtonGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <chrono>

namespace {

// The code names the language to the area; the tag and the name are UTF-8 texts shown on its tab.
struct TabLanguage {
    const char *code;
    const char *tag;
    const char *name;
};

// The order here is the order of the tabs, and showLanguages matches a tab to its entry by index,
// so both must keep the same order.
constexpr TabLanguage kTabLanguages[] = {
    {"hy", "ՀԱՅ", "Հայերեն"}, {"ru", "РУС", "Русский"}, {"en", "ENG", "English"},
    {"es", "ESP", "Español"}, {"fr", "FRA", "Français"},
};

constexpr auto kDefaultTipDelay = std::chrono::milliseconds(600);
const QColor kUnsavedTint = QColor::fromRgb(0xF97316);

QString trText(const char *key) { return i18n::tr(QString::fromLatin1(key)); }

// A text with its {count} filled (outside the coroutines: their frames cannot hold an initializer list).
QString countedText(const char *key, int count) { return i18n::trv(QString::fromLatin1(key), {{QStringLiteral("count"), count}}); }

// The look of every row, set once on the rows' holder: a sheet per row would
// be styled apart from all the others, each time the page of keys changes.
QString rowsSheet()
{
    // HexArgb keeps the opacity as #AARRGGBB, which style sheets understand; the default form of
    // name() would drop it and paint a solid colour.
    const auto tint = [](const QColor &color, double opacity) { return theme::withOpacity(color, opacity).name(QColor::HexArgb); };
    // The plain badge rule already has the look of a stored text, so only the unsaved mark needs a
    // rule of its own. A row without a mark stays transparent.
    return QStringLiteral("#trpRow { background: transparent; border-top: 1px solid %1; }"
                          "#trpRow[mark='stored'] { background: %2; }"
                          "#trpRow[mark='unsaved'] { background: %3; }"
                          "#trpKey { color: %4; }"
                          "#trpDefault { color: %5; }"
                          "#trpBadge { color: %4; background: %6; border-radius: 6px; padding: 1px 6px; }"
                          "#trpBadge[mark='unsaved'] { color: %7; background: %8; }")
        .arg(theme::css(T::border), tint(T::accent, 0.06), tint(kUnsavedTint, 0.08), theme::css(T::accent),
             theme::css(T::muted), tint(T::accent, 0.14), theme::css(kUnsavedTint), tint(kUnsavedTint, 0.14));
}

// The language tabs' look, set once on their holder.
QString tabsSheet()
{
    return QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2; "
                          "border-radius: 10px; padding: 6px 12px; }"
                          "QPushButton:checked { background: %3; color: white; border: 1px solid %3; font-weight: 600; }")
        .arg(theme::css(T::text), theme::css(T::border), theme::css(T::accent));
}

// A property the holder's sheet selects on, and the widget styled again when it changed.
void setMark(QWidget *widget, const QString &mark)
{
    // markRow runs again for each edit, and most edits leave the mark as it was, so the costly
    // restyling is skipped. An unset property reads as an empty string, so a new row without a
    // mark returns here too.
    if (widget->property("mark").toString() == mark)
        return;
    widget->setProperty("mark", mark);
    // Qt does not evaluate property selectors again when a dynamic property changes; unpolishing
    // and polishing makes the sheet apply anew.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

// One colour serves both parts: in full for the text and at 14 percent opacity behind it.
QLabel *badgeLabel(const QString &objectName, const QString &text, const QColor &color)
{
    QLabel *badge = plainLabel(text, 10.5, QFont::Bold);
    badge->setObjectName(objectName);
    badge->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 6px; padding: 1px 6px;")
                             .arg(theme::css(color), theme::withOpacity(color, 0.14).name(QColor::HexArgb)));
    return badge;
}

QLabel *columnHeading(const char *key)
{
    QLabel *label = plainLabel(trText(key).toUpper(), 11, QFont::Bold);
    label->setStyleSheet(QStringLiteral("color: %1; letter-spacing: 0.4px;").arg(theme::css(T::muted)));
    return label;
}

QFrame *cardFrame(const QString &objectName)
{
    auto *card = new QFrame;
    card->setObjectName(objectName);
    card->setProperty("kind", QStringLiteral("card"));
    return card;
}

} // namespace

TranslationsScreen::TranslationsScreen(QWidget *parent) : QWidget(parent), area_(new TranslationsArea(this))
{
    setObjectName(QStringLiteral("translationsScreen"));
    setProperty("kind", QStringLiteral("page"));
    // A QWidget subclass does not paint a style sheet background unless this attribute is set.
    setAttribute(Qt::WA_StyledBackground);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    status_ = new StatusView(QStringLiteral("trp"), buildPage(), [this] { area_->start(); });
    column->addWidget(status_, 1);
    // On macOS Qt reads Ctrl as the Command key and Meta as the Control key, so the pair covers
    // both keys there.
    for (const QKeySequence &keys : {QKeySequence(QStringLiteral("Ctrl+S")), QKeySequence(QStringLiteral("Meta+S"))}) {
        auto *shortcut = new QShortcut(keys, this);
        // The shortcut works only while the focus is on this page or inside it, which is why the
        // page takes the focus below.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { utils::detached(save(), "text overrides save"); });
    }
    connect(area_, &TranslationsArea::changed, this, &TranslationsScreen::present);
    // The page takes the keyboard once its texts are there, so its Ctrl+S works at once.
    setFocusPolicy(Qt::ClickFocus);
    connect(area_, &TranslationsArea::textsReplaced, this, [this] {
        // Focus is taken only when nothing on the page has it, so someone typing in the search box
        // is not interrupted. A hidden page leaves the focus where it is.
        if (isVisible() && !isAncestorOf(QApplication::focusWidget()))
            setFocus(Qt::OtherFocusReason);
        // Another language can have the same keys on its page; without this showRows would keep
        // the old rows with the previous language's texts.
        shownKeys_.clear();
        showSections();
        present();
    });
    connect(area_, &TranslationsArea::editsChanged, this, [this](const QString &key) {
        // A full present is not needed for typing: only this key's mark and the count on the Save
        // button can differ.
        markRow(key);
        showSaveButton();
    });
    // Started after the signals are connected, so no report of the area is missed. The present
    // that follows draws the state at once, without waiting for a signal.
    area_->start();
    present();
}

// Null when the key is not on the page shown, so callers have to check.
QLineEdit *TranslationsScreen::fieldOf(const QString &key) const
{
    const auto it = rows_.constFind(key);
    return it == rows_.cend() ? nullptr : it->field.data();
}

QWidget *TranslationsScreen::buildPage()
{
    const auto [scroll, column] = company_settings_cards::pageColumn(QStringLiteral("trpScroll"), 12);
    column->addWidget(buildHeader());
    viewOnly_ = cardFrame(QStringLiteral("trpViewOnly"));
    auto *lockLine = new QHBoxLayout(viewOnly_);
    lockLine->setContentsMargins(14, 10, 14, 10);
    lockLine->addWidget(iconLabel(QStringLiteral("lock"), T::muted, 18));
    lockLine->addWidget(wrappedLabel(trText("trp.view_only"), 13), 1);
    column->addWidget(viewOnly_);
    column->addWidget(buildFilters());
    column->addWidget(buildTable());
    // Takes up the spare height, so the cards stay at the top when the page is short.
    column->addStretch(1);
    return scroll;
}

QWidget *TranslationsScreen::buildHeader()
{
    auto *bar = new PageHead(QStringLiteral("trp"), trText("trp.title"));
    bar->setSubtitle(trText("trp.subtitle"));
    resetAll_ = new QPushButton(icons::icon(QStringLiteral("rotate_left"), &T::accent), trText("trp.reset_all"));
    resetAll_->setObjectName(QStringLiteral("trpResetAll"));
    resetAll_->setProperty("variant", QStringLiteral("outlined"));
    resetAll_->setAccessibleName(resetAll_->text());
    connect(resetAll_, &QPushButton::clicked, this, [this] { utils::detached(resetAll(), "text overrides reset"); });
    bar->addButton(resetAll_);
    // No label is set here: showSaveButton writes it together with the number of unsaved texts.
    save_ = new BusyButton(QStringLiteral("trpSave"), 16);
    save_->setLeadingIcon(QStringLiteral("save"));
    connect(save_, &QPushButton::clicked, this, [this] { utils::detached(save(), "text overrides save"); });
    bar->addButton(save_);
    return bar;
}

QWidget *TranslationsScreen::buildFilters()
{
    QFrame *card = cardFrame(QStringLiteral("trpFilters"));
    auto *column = ui::paddedColumn(card, {14, 12, 14, 12}, 10);
    auto *labelRow = ui::rowIn(column, 6);
    labelRow->addWidget(iconLabel(QStringLiteral("translate"), T::muted, 16));
    labelRow->addWidget(mutedLabel(trText("trp.editing_language"), 12.5, QFont::DemiBold));
    labelRow->addStretch(1);

    auto *tabsHolder = new QWidget;
    tabsHolder->setStyleSheet(tabsSheet());
    auto *tabs = ui::paddedFlow(tabsHolder, {}, 8, 8);
    auto *choice = new QButtonGroup(tabsHolder);
    // A click checks the new tab at once, before the language has changed, so a switch that does
    // not take place has to check the old tab again through showLanguages.
    choice->setExclusive(true);
    for (const TabLanguage &language : kTabLanguages) {
        auto *tab = new QPushButton;
        const QString code = QString::fromLatin1(language.code);
        tab->setObjectName(QStringLiteral("trpLang-") + code);
        tab->setCheckable(true);
        tab->setCursor(Qt::PointingHandCursor);
        // Connected to clicked and not to toggled, so checking a tab in code does not start a
        // switch.
        connect(tab, &QPushButton::clicked, this, [this, code] { utils::detached(switchLanguage(code), "language switch"); });
        choice->addButton(tab);
        AccessibleControl::attachChoice(tab);
        tabs->addWidget(tab);
        languageTabs_.append(tab);
    }
    column->addWidget(tabsHolder);

    auto *filters = ui::rowIn(column, 10);
    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("trpSearch"));
    search_->setPlaceholderText(trText("trp.search_placeholder"));
    search_->setAccessibleName(search_->placeholderText());
    search_->setClearButtonEnabled(true);
    ui::addFieldIcon(search_, QStringLiteral("search"), trText("common.search"), QLineEdit::LeadingPosition);
    // textChanged also covers the clear button, which then lifts the search at once.
    connect(search_, &QLineEdit::textChanged, area_, &TranslationsArea::setSearch);
    filters->addWidget(search_, 3);
    sections_ = new QComboBox;
    sections_->setObjectName(QStringLiteral("trpSection"));
    sections_->setAccessibleName(trText("trp.section_all"));
    // activated comes from the user alone, so refilling the box in showSections does not change
    // the filter.
    connect(sections_, &QComboBox::activated, this,
            [this](int index) { area_->setSection(sections_->itemData(index).toString()); });
    filters->addWidget(sections_, 2);
    onlyModified_ = new QCheckBox(trText("trp.filter_modified"));
    onlyModified_->setObjectName(QStringLiteral("trpOnlyModified"));
    connect(onlyModified_, &QCheckBox::toggled, area_, &TranslationsArea::setOnlyModified);
    filters->addWidget(onlyModified_);
    modifiedCount_ = badgeLabel(QStringLiteral("trpModifiedCount"), QString(), T::accent);
    filters->addWidget(modifiedCount_);
    filters->addStretch(1);
    range_ = mutedLabel(QString(), 12.5);
    range_->setObjectName(QStringLiteral("trpRange"));
    filters->addWidget(range_);
    return card;
}

QWidget *TranslationsScreen::buildTable()
{
    QFrame *card = cardFrame(QStringLiteral("trpTable"));
    auto *column = ui::paddedColumn(card, {0, 0, 0, 10}, 0);
    auto *heading = new QFrame;
    heading->setObjectName(QStringLiteral("trpHeading"));
    heading->setStyleSheet(QStringLiteral("#trpHeading { background: %1; border-top-left-radius: 12px; border-top-right-radius: 12px; }")
                               .arg(theme::css(T::field)));
    auto *headingRow = ui::paddedRow(heading, {14, 8, 14, 8}, 12);
    // The stretches 3, 4 and 4, the side margins and the 40 pixels at the end repeat those of
    // makeRow; change them together, or the headings no longer stand over their columns.
    headingRow->addWidget(columnHeading("trp.col_key"), 3);
    headingRow->addWidget(columnHeading("trp.col_default"), 4);
    headingRow->addWidget(columnHeading("trp.col_custom"), 4);
    headingRow->addSpacing(40);
    column->addWidget(heading);
    rowsHolder_ = new QWidget;
    rowsHolder_->setStyleSheet(rowsSheet());
    rowsSlot_ = ui::bareColumn(rowsHolder_);
    column->addWidget(rowsHolder_);
    noResults_ = new QWidget;
    noResults_->setObjectName(QStringLiteral("trpNoResults"));
    auto *none = new QVBoxLayout(noResults_);
    none->setContentsMargins(0, 28, 0, 28);
    none->addWidget(iconLabel(QStringLiteral("search_off"), T::muted, 28), 0, Qt::AlignHCenter);
    none->addWidget(mutedLabel(trText("trp.no_results"), 13), 0, Qt::AlignHCenter);
    column->addWidget(noResults_);
    column->addWidget(buildPager());
    return card;
}

QWidget *TranslationsScreen::buildPager()
{
    PagingBarOptions options{.wordButtons = true, .caption = &PagingBar::slashCaption};
    options.names = {.previous = QStringLiteral("trpPrev"), .text = QStringLiteral("trpPage"), .next = QStringLiteral("trpNext")};
    pager_ = new PagingBar(QStringLiteral("trpPager"), std::move(options));
    pager_->setContentsMargins(14, 4, 14, 0);
    // The bar only reports which page is wanted; the page it displays is set in present from the
    // area's own number.
    connect(pager_, &PagingBar::pageWanted, this, [this](int page) { area_->setPage(page); });
    return pager_;
}

void TranslationsScreen::present()
{
    // Every load shows the spinner in place of the page: nothing can be typed
    // into texts the load replaces, nor saved under a language not yet shown.
    status_->present(area_->isLoading(), area_->error());
    // The right to edit is asked for at each call and not stored, so the lock notice and the
    // buttons follow a change of it on the next present.
    const bool canManage = TranslationsArea::mayManage();
    viewOnly_->setVisible(!canManage);
    resetAll_->setVisible(canManage && area_->overrideCount() > 0);
    showSaveButton();
    showLanguages();
    // Setting the value the box already has emits nothing, so this does not send the filter back
    // to the area in a loop.
    onlyModified_->setChecked(area_->filter().onlyModified);
    modifiedCount_->setText(QString::number(area_->overrideCount()));
    modifiedCount_->setVisible(area_->overrideCount() > 0);
    const qsizetype total = area_->visibleKeys().size();
    // Pages count from one. With a page size of 20, page 3 starts at 2 * 20 + 1 = 41; of 45 texts
    // it ends at the smaller of 45 and 60, giving 41 to 45. With no texts the range is left empty,
    // since it would start at 1 of 0.
    const int first = (area_->page() - 1) * text_overrides::kPageSize + 1;
    range_->setText(total == 0 ? QString()
                               : i18n::trv(QStringLiteral("trp.showing"),
                                           {{QStringLiteral("from"), first},
                                            {QStringLiteral("to"), qMin<qsizetype>(total, first + text_overrides::kPageSize - 1)},
                                            {QStringLiteral("total"), total}}));
    // The keys are all read at once; the page is a slice of those the filter lets through.
    pager_->showPage(area_->page(), area_->pageCount());
    // Cheap on most calls, as rows are rebuilt only when the page's keys changed.
    showRows();
}

void TranslationsScreen::showSaveButton()
{
    const int unsaved = area_->unsavedCount();
    // Three unsaved texts add " (3)" to the label; with none the label stands alone.
    save_->setLabel(unsaved > 0 ? trText("trp.save_changes") + QStringLiteral(" (") + QString::number(unsaved) + QLatin1Char(')')
                                : trText("trp.save_changes"));
    save_->setBusy(area_->isSaving());
    save_->setEnabled(unsaved > 0 && TranslationsArea::mayManage() && !area_->isSaving() && !area_->isLoading());
}

// Also serves to undo a click: it checks the tab of the area's language, whatever tab the user
// pressed.
void TranslationsScreen::showLanguages()
{
    for (qsizetype i = 0; i < languageTabs_.size(); ++i) {
        const TabLanguage &language = kTabLanguages[i];
        const QString code = QString::fromLatin1(language.code);
        QPushButton *tab = languageTabs_.at(i);
        const int count = area_->countOf(code);
        // An English tab with four custom texts reads "ENG  English  4"; a count of zero is left
        // out.
        QString text = QString::fromUtf8(language.tag) + QStringLiteral("  ") + QString::fromUtf8(language.name);
        if (count > 0)
            text += QStringLiteral("  ") + QString::number(count);
        tab->setText(text);
        tab->setAccessibleName(text);
        const bool selected = code == area_->language();
        // An exclusive group ignores unchecking its checked button, so a wrongly checked tab is
        // released only when the right one is checked in this loop.
        tab->setChecked(selected);
    }
}

void TranslationsScreen::showSections()
{
    sections_->clear();
    // The first entry carries an empty section, which stands for no section filter.
    sections_->addItem(trText("trp.section_all"), QString());
    for (const auto &[section, count] : text_overrides::sectionCounts(area_->allKeys()))
        sections_->addItem(section + QStringLiteral(" (") + QString::number(count) + QLatin1Char(')'), section);
    // The clear above lost the selection, so it is found again by the section's name, not by its
    // label, whose count may have changed. A section that is no longer there gives -1 and shows
    // the first entry.
    const int current = sections_->findData(area_->filter().section);
    sections_->setCurrentIndex(current < 0 ? 0 : current);
}

void TranslationsScreen::showRows()
{
    const QStringList keys = area_->pageKeys();
    // The message is for a filter that lets nothing through; with no keys at all it stays hidden.
    noResults_->setVisible(keys.isEmpty() && !area_->allKeys().isEmpty());
    // Keeping the rows keeps the focus and the cursor of the field being typed in.
    if (keys == shownKeys_)
        return;
    shownKeys_ = keys;
    // The entries go before the widgets they refer to, so no lookup can find a row that is being
    // removed.
    rows_.clear();
    ui::clearLayout(rowsSlot_);
    const bool canManage = TranslationsArea::mayManage();
    for (const QString &key : keys) {
        QFrame *row = makeRow(key, canManage);
        rowsSlot_->addWidget(row);
        // A widget added to the layout of a visible parent is otherwise shown only on a later turn
        // of the event loop.
        row->show();
    }
}

// Builds the row and enters its widgets into rows_, through which markRow and fieldOf reach them
// later. Fields are created disabled for a user who may not edit.
QFrame *TranslationsScreen::makeRow(const QString &key, bool canManage)
{
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("trpRow"));
    auto *line = ui::paddedRow(frame, {14, 8, 14, 8}, 12);
    auto *keyCell = ui::rowIn(line, 6, 3);
    QLabel *keyLabel = plainLabel(key, 12);
    keyLabel->setObjectName(QStringLiteral("trpKey"));
    keyLabel->setFont(theme::monoFont(12));
    keyLabel->setWordWrap(true);
    keyCell->addWidget(keyLabel, 1);
    QLabel *badge = plainLabel(QString(), 10.5, QFont::Bold);
    badge->setObjectName(QStringLiteral("trpBadge"));
    keyCell->addWidget(badge);
    const QString defaultText = area_->defaultOf(key);
    QLabel *shownDefault = plainLabel(defaultText, 12.5);
    shownDefault->setObjectName(QStringLiteral("trpDefault"));
    shownDefault->setWordWrap(true);
    // Leaves room for two lines and two pixels more: a line spacing of 16 gives 34. A longer
    // default is cut there, and the tooltip holds it in full.
    shownDefault->setMaximumHeight(shownDefault->fontMetrics().lineSpacing() * 2 + 2);
    ui::setDelayedPlainToolTip(shownDefault, defaultText, kDefaultTipDelay);
    line->addWidget(shownDefault, 4);
    // The field holds the area's current value for the key; the default is only the hint seen
    // while the field is empty.
    auto *field = new QLineEdit(area_->effectiveValue(key));
    field->setObjectName(QStringLiteral("trpField"));
    field->setPlaceholderText(defaultText);
    // Named by the text it replaces: a reader says the wording, not the key.
    const QString shownAs = defaultText.isEmpty() ? trText("trp.col_custom") : defaultText;
    field->setAccessibleName(trText("trp.col_custom") + QStringLiteral(": ") + shownAs);
    field->setEnabled(canManage);
    // textEdited leaves out setText, so the field update in resetKey is not taken for typing. The
    // key is captured by value because the handler outlives this call.
    connect(field, &QLineEdit::textEdited, this, [this, key](const QString &text) { area_->type(key, text); });
    line->addWidget(field, 4);
    QToolButton *reset = ui::iconButton(QStringLiteral("trpReset"), QStringLiteral("rotate_left"), trText("trp.reset"));
    reset->setAccessibleName(trText("trp.reset") + QStringLiteral(": ") + shownAs);
    connect(reset, &QToolButton::clicked, this, [this, key] { utils::detached(resetKey(key), "text override reset"); });
    auto *resetCell = new QWidget;
    // The cell keeps its width while the button in it is hidden, so the fields stay aligned
    // between rows with and without a reset.
    resetCell->setFixedWidth(40);
    auto *resetLine = new QHBoxLayout(resetCell);
    resetLine->setContentsMargins(0, 0, 0, 0);
    resetLine->addWidget(reset);
    line->addWidget(resetCell);
    // Must come before markRow, which finds the row through this entry.
    rows_.insert(key, Row{frame, badge, field, reset});
    markRow(key);
    return frame;
}

void TranslationsScreen::markRow(const QString &key)
{
    const auto it = rows_.constFind(key);
    // An edit can concern a key that is not on the page shown, and then there is nothing to mark.
    if (it == rows_.cend() || !it->frame)
        return;
    const bool stored = area_->storedOf(key).has_value();
    const bool unsaved = area_->unsavedOf(key).has_value();
    // Unsaved wins over stored: a stored text that is being changed shows the unsaved mark until
    // it is saved. With neither, the mark is empty, and badge and reset button are hidden.
    const QString mark = unsaved ? QStringLiteral("unsaved") : stored ? QStringLiteral("stored") : QString();
    setMark(it->frame, mark);
    setMark(it->badge, mark);
    it->badge->setVisible(stored || unsaved);
    it->badge->setText(trText(unsaved ? "trp.unsaved_badge" : "trp.modified_badge"));
    it->reset->setVisible((stored || unsaved) && TranslationsArea::mayManage());
}

// Errors get a red icon; other messages keep the default style.
void TranslationsScreen::toast(const QString &text, bool error)
{
    SnackStyle style;
    if (error) {
        style.icon = QStringLiteral("error");
        style.iconColor = QColor::fromRgb(0xD32F2F);
    }
    SnackBar::enqueue(this, text, std::nullopt, SnackBar::defaultDuration, style);
}

QCoro::Task<> TranslationsScreen::save()
{
    // Repeats the conditions of the Save button, because the keyboard shortcuts call this method
    // without passing through it.
    if (area_->unsavedCount() == 0 || area_->isSaving() || area_->isLoading() || !TranslationsArea::mayManage())
        co_return;
    QPointer self(this);
    const TextsSaved saved = co_await area_->save();
    if (!self)
        co_return;
    // A failure carries the text to show; otherwise the message names how many texts were saved.
    if (saved.failure)
        toast(*saved.failure, true);
    else
        toast(countedText("trp.saved", saved.count), false);
}

// The code is taken by value, since the coroutine goes on after the caller's string may be gone.
QCoro::Task<> TranslationsScreen::switchLanguage(QString code)
{
    QPointer self(this);
    if (code == area_->language()) {
        showLanguages();
        co_return;
    }
    // Unsaved texts belong to the language being left, so the user is asked before they are given
    // up.
    if (area_->unsavedCount() > 0) {
        const bool discard = co_await app_dialog::showAppConfirm(this, trText("trp.discard_confirm"), trText("common.confirm"));
        if (!self)
            co_return;
        if (!discard) {
            // The click had already checked the other tab; this returns the check to the language
            // still shown.
            showLanguages();
            co_return;
        }
    }
    // Nothing of the screen is used after this wait, so no further check of self is needed.
    co_await area_->switchLanguage(code);
}

QCoro::Task<> TranslationsScreen::resetKey(QString key)
{
    QPointer self(this);
    // Read before the reset starts, because the reset may remove the stored text and the final
    // message depends on whether there was one.
    const bool stored = area_->storedOf(key).has_value();
    // A QCoro task starts running when it is called, so the area has begun the reset before the
    // field below is read again; the answer is awaited only afterwards.
    QCoro::Task<std::optional<QString>> reset = area_->resetKey(key);
    // The field shows the key's value again at once (its default as hint without a stored text).
    if (QLineEdit *field = fieldOf(key))
        field->setText(area_->effectiveValue(key));
    const std::optional<QString> refusal = co_await std::move(reset);
    if (!self)
        co_return;
    if (refusal)
        toast(*refusal, true);
    else if (stored)
        toast(trText("trp.reset_done"), false);
}

QCoro::Task<> TranslationsScreen::resetAll()
{
    QPointer self(this);
    // The question names the number of overrides at the time of asking.
    const QString question = countedText("trp.reset_all_confirm", area_->overrideCount());
    const bool sure = co_await app_dialog::showAppConfirm(this, question, trText("common.confirm"));
    // self is tested first, as the screen may have been closed while the question was open;
    // declining ends without any request.
    if (!self || !sure)
        co_return;
    const std::optional<QString> refusal = co_await area_->resetAll();
    if (!self)
        co_return;
    // One call covers both outcomes: a refusal shows its own text in the error style, and its
    // absence shows the done message.
    toast(refusal.value_or(trText("trp.reset_done")), refusal.has_value());
}
