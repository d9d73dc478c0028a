/*
 * Offers templates as cards grouped by category, with a search field above a scrolling box. A new
 * search text, marked key or box width leads to rebuild(), which filters the templates, groups
 * them, works out the columns and swaps a whole new grid into the scroll area; existing cards are
 * not updated. The filter, the grouping and the column arithmetic are free functions that touch no
 * widgets. A click only passes the template to the picked_ callback, and the mark is set
 * separately through setMarked().
 */
#include "screens/agents/template_picker.h"

#include "i18n/i18n.h"
#include "models/agent.h"
#include "screens/agents/agent_helpers.h"
#include "ui/boxes.h"
#include "ui/elided_label.h"
#include "theme.h"
#include "ui/field_icons.h"
#include "ui/hover_feedback.h"
#include "ui/plain_label.h"

#include <QBoxLayout>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>

using agent_screens::kAccent;

namespace {

constexpr int kBoxPadding = 10;
constexpr int kGap = 10;

QString categoryTitle(const AgentLabelled &category)
{
    const QString dictionaryKey = QStringLiteral("ag.cat.") + category.key;
    // Getting the key itself back is taken as having no translation; the category's own label is
    // used then, with its key as the fallback.
    if (const QString text = i18n::tr(dictionaryKey); text != dictionaryKey)
        return text;
    return agent_screens::labelOf(category, category.key);
}

// Every card of a row takes the height of the tallest.
void equalHeights(const QList<QWidget *> &row, int width)
{
    // Measured at the column width, because wrapped names and descriptions make the height depend
    // on it. Heights of 96, 120 and 104 all become 120.
    int tallest = 0;
    for (QWidget *card : row)
        tallest = qMax(tallest, card->layout()->totalHeightForWidth(width));
    for (QWidget *card : row)
        card->setFixedHeight(tallest);
}

} // namespace

namespace template_picker {

bool matches(const AgentTemplate &tmpl, const QString &search)
{
    // Outer spaces and case don't count: " Report " searches for "report", and a search of spaces
    // alone matches every template.
    const QString query = search.trimmed().toLower();
    if (query.isEmpty())
        return true;
    return agent_screens::tplText(tmpl, QStringLiteral("name")).toLower().contains(query) ||
           agent_screens::tplText(tmpl, QStringLiteral("desc")).toLower().contains(query) ||
           tmpl.key.contains(query);
}

Columns columnsFor(int innerWidth, int cards)
{
    // One column per 235 px, but no more than there are cards, and from 1 to 4. For 800 px and 5
    // cards: 800 / 235 gives 3 columns, and (800 - 2 * 10) / 3 makes each 260 wide. At 200 px the
    // division gives 0, which the lower bound lifts to 1, so the count can be divided by.
    const int count = qBound(1, qMin(innerWidth / 235, cards), 4);
    return {count, (innerWidth - (count - 1) * double(kGap)) / count};
}

QList<Group> groups(const QList<AgentTemplate> &matching, const QList<AgentLabelled> &categories)
{
    // Without categories all matches form one group with no title, for which rebuild() draws no
    // heading. No matches give no group at all, which rebuild() takes as the sign to show the
    // empty text.
    if (categories.isEmpty())
        return matching.isEmpty() ? QList<Group>() : QList<Group>{{QString(), QString(), matching}};
    QList<Group> out;
    // Groups follow the order of the categories, and templates keep their own order inside each. A
    // template whose category isn't listed lands in no group.
    for (const AgentLabelled &category : categories) {
        Group group{categoryTitle(category), agent_screens::faIcon(category.icon), {}};
        for (const AgentTemplate &tmpl : matching) {
            if (tmpl.category == category.key)
                group.templates.append(tmpl);
        }
        // A category that the search has emptied gets no heading.
        if (!group.templates.isEmpty())
            out.append(group);
    }
    return out;
}

} // namespace template_picker

TemplatePicker::TemplatePicker(QList<AgentTemplate> templates, QList<AgentLabelled> categories, Picked picked, QWidget *parent)
    : QWidget(parent), templates_(std::move(templates)), categories_(std::move(categories)),
      picked_(std::move(picked)), title_(new QLabel), search_(new QLineEdit), scroll_(new QScrollArea)
{
    setObjectName(QStringLiteral("templatePicker"));
    title_->setObjectName(QStringLiteral("templatePickerTitle"));
    title_->setTextFormat(Qt::PlainText);
    auto *content = new QWidget;
    auto *column = ui::bareColumn(content, 8);
    search_->setObjectName(QStringLiteral("templateSearch"));
    search_->setPlaceholderText(i18n::tr("ag.templateSearch"));
    search_->setAccessibleName(i18n::tr("ag.templateSearch"));
    ui::addFieldIcon(search_, QStringLiteral("search"), i18n::tr("ag.templateSearch"), QLineEdit::LeadingPosition);
    connect(search_, &QLineEdit::textChanged, this, [this] { rebuild(); });
    column->addWidget(search_);
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("templateBox"));
    // The fixed height keeps the form from jumping as a search changes the number of cards; the
    // grid scrolls inside.
    box->setFixedHeight(330);
    box->setStyleSheet(QStringLiteral("QFrame#templateBox { background: #FAFBFD; border: 1px solid #EEF1F6; "
                                      "border-radius: 12px; }"));
    auto *boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(kBoxPadding, kBoxPadding, kBoxPadding, kBoxPadding);
    scroll_->setObjectName(QStringLiteral("templateScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    boxColumn->addWidget(scroll_);
    // The viewport is watched rather than the picker, because its width is what the columns are
    // computed from, and it also changes when the vertical scroll bar comes or goes.
    scroll_->viewport()->installEventFilter(this);
    column->addWidget(box);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(agent_screens::formSection(QStringLiteral("layers"), title_, i18n::tr("ag.pickTemplateHint"), content));
    // The first grid is built for whatever width the viewport has before layout; the resize that
    // follows corrects it.
    rebuild();
}

QString TemplatePicker::title() const { return title_->text(); }

void TemplatePicker::setMarked(const QString &key)
{
    // Marking the same key again must not rebuild, or the fade would play once more.
    if (marked_ == key)
        return;
    marked_ = key;
    // The mark is drawn only as a card is made, so changing it needs new cards.
    rebuild();
}

// Rebuilds for a new viewport width, but from the event loop: rebuild() replaces the scroll area's
// widget, which shouldn't happen in the middle of that area's resize. The event itself is passed
// on as usual.
bool TemplatePicker::eventFilter(QObject *watched, QEvent *event)
{
    // The grid follows the width inside the box.
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize && scroll_->viewport()->width() != builtWidth_)
        QTimer::singleShot(0, this, [this] {
            // Checked again, since several resizes can queue several calls; the first one stores
            // the new width and the rest then do nothing.
            if (scroll_->viewport()->width() != builtWidth_)
                rebuild();
        });
    return QWidget::eventFilter(watched, event);
}

void TemplatePicker::rebuild()
{
    QList<AgentTemplate> matching;
    for (const AgentTemplate &tmpl : templates_) {
        if (template_picker::matches(tmpl, search_->text()))
            matching.append(tmpl);
    }
    // Matches out of all templates: 3 of 12 ends the title with "(3/12)".
    title_->setText(i18n::tr("ag.pickTemplate") + QStringLiteral("  (") + QString::number(matching.size()) +
                    QLatin1Char('/') + QString::number(templates_.size()) + QLatin1Char(')'));
    // Read before the swap below, which would lose it; on the first build there is no widget and
    // so no position.
    const int scrolled = scroll_->widget() ? scroll_->verticalScrollBar()->value() : 0;
    // Stored for eventFilter(), which compares it with the viewport to tell whether this grid is
    // out of date.
    builtWidth_ = scroll_->viewport()->width();
    auto *grid = new QWidget;
    auto *column = ui::bareColumn(grid);
    const QList<template_picker::Group> groups = template_picker::groups(matching, categories_);
    if (groups.isEmpty()) {
        QLabel *none = mutedLabel(i18n::tr("ag.noTemplates"), 13);
        none->setObjectName(QStringLiteral("templatesNone"));
        none->setAlignment(Qt::AlignCenter);
        column->addWidget(none, 1);
    }
    for (const template_picker::Group &group : groups) {
        // Worked out for each group, so a small one gets wider cards: at 800 px a group of 2 has
        // two columns of 395, a group of 5 three of 260.
        const template_picker::Columns columns = template_picker::columnsFor(builtWidth_, int(group.templates.size()));
        if (!group.title.isEmpty())
            column->addWidget(groupTitle(group.icon, group.title));
        auto *cards = new QGridLayout;
        cards->setContentsMargins(0, 0, 0, 0);
        cards->setHorizontalSpacing(kGap);
        cards->setVerticalSpacing(kGap);
        QList<QWidget *> row;
        for (int i = 0; i < group.templates.size(); ++i) {
            row << templateCard(group.templates[i], columns.width);
            // With 3 columns, card 4 goes to row 1, column 1, both counted from 0.
            cards->addWidget(row.last(), i / columns.count, i % columns.count, Qt::AlignLeft | Qt::AlignTop);
            // The last card closes a row that isn't full: 5 cards in 3 columns are levelled as a
            // row of 3 and a row of 2.
            if (row.size() == columns.count || i == group.templates.size() - 1) {
                equalHeights(row, int(columns.width));
                row.clear();
            }
        }
        // An empty column after the last one takes the spare width, so the cards stay together at
        // the left.
        cards->setColumnStretch(columns.count, 1);
        column->addLayout(cards);
        column->addSpacing(kGap);
    }
    // Takes the spare height, so that a few groups stay at the top of the box.
    column->addStretch(1);
    // Later: a tap on one of the old cards may be what asked for the new grid.
    if (QWidget *old = scroll_->takeWidget()) {
        // takeWidget() hands the old grid over, so it must be deleted here. Left in place, it
        // would be deleted at once by setWidget(), perhaps while one of its cards is still
        // handling the click. Hidden, it doesn't show until then.
        old->hide();
        old->deleteLater();
    }
    scroll_->setWidget(grid);
    // Marking a card rebuilds the grid, and this keeps the reader's place. The bar clamps a value
    // beyond its range.
    scroll_->verticalScrollBar()->setValue(scrolled);
}

QWidget *TemplatePicker::groupTitle(const QString &icon, const QString &title)
{
    auto *line = new QWidget;
    line->setObjectName(QStringLiteral("templateGroup"));
    line->setAccessibleName(title);
    auto *row = ui::paddedRow(line, {0, 10, 0, 10}, 8);
    row->addWidget(iconLabel(icon, QColor::fromRgba(kAccent), 14));
    // Only the text shown is in capitals; the accessible name above keeps the title as written.
    QLabel *text = plainLabel(title.toUpper(), 11.5, QFont::Bold);
    text->setObjectName(QStringLiteral("templateGroupTitle"));
    QFont font = text->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    text->setFont(font);
    text->setStyleSheet(QStringLiteral("color: #64748B;"));
    row->addWidget(text);
    auto *rule = new QFrame;
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background: #E2E8F0;"));
    // The rule has the only stretch in the row, so it fills the line after the title.
    row->addWidget(rule, 1);
    return line;
}

QWidget *TemplatePicker::templateCard(const AgentTemplate &tmpl, double width)
{
    const bool marked = tmpl.key == marked_;
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("templateCard"));
    card->setProperty("templateKey", tmpl.key);
    card->setProperty("marked", marked);
    // Rounded down as in the call to equalHeights(), so the height is measured for the width the
    // card really has: 260.67 gives 260. The minimum of 1 covers a viewport too narrow for any
    // card.
    card->setFixedWidth(qMax(1, int(width)));
    // The marked look fades in over 200 ms.
    const QString border = marked ? QColor::fromRgba(kAccent).name() : QStringLiteral("#E2E8F0");
    // Captures by value, as the animation calls it after this method has returned. The selector
    // names the card, so the border isn't drawn on the labels inside it.
    const auto paint = [card, border](const QColor &fill) {
        card->setStyleSheet(QStringLiteral("QFrame#templateCard { background: %1; border: 1.5px solid %2; "
                                           "border-radius: 12px; }")
                                .arg(fill.name(), border));
    };
    // The final look of an unmarked card and the first frame of a marked one.
    paint(Qt::white);
    if (marked) {
        // Owned by the card, so if a rebuild deletes the card during the fade, the animation goes
        // with it.
        auto *fade = new QVariantAnimation(card);
        fade->setDuration(200);
        fade->setStartValue(QColor(Qt::white));
        fade->setEndValue(QColor::fromRgba(0xFFF5F3FF));
        connect(fade, &QVariantAnimation::valueChanged, card, [paint](const QVariant &fill) { paint(fill.value<QColor>()); });
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }
    const QString name = agent_screens::tplText(tmpl, QStringLiteral("name"));
    card->setAccessibleName(name);
    auto *column = ui::paddedColumn(card, {14, 13, 14, 13}, 6);
    auto *head = ui::rowIn(column, 8);
    head->addWidget(iconLabel(agent_screens::faIcon(tmpl.icon), QColor::fromRgba(kAccent), 16),
                    0, Qt::AlignTop);
    auto *title = new ElidedLabel(name);
    // The limits on lines, two here and three for the description, keep one long text from making
    // its whole row tall.
    title->setMaxLines(2);
    title->setObjectName(QStringLiteral("templateName"));
    title->setFont(theme::font(13, QFont::Bold));
    agent_screens::setInk(title, QColor::fromRgba(0xFF1E293B));
    head->addWidget(title, 1);
    auto *desc = new ElidedLabel(agent_screens::tplText(tmpl, QStringLiteral("desc")));
    desc->setMaxLines(3);
    desc->setLineHeight(1.45);
    desc->setObjectName(QStringLiteral("templateDesc"));
    desc->setFont(theme::font(11.5));
    agent_screens::setInk(desc, QColor::fromRgba(0xFF64748B));
    column->addWidget(desc);
    // Absorbs the height that equalHeights() adds, so in a shorter card the text stays at the top.
    column->addStretch(1);
    // The template is copied into the handler, so the click doesn't depend on the group list,
    // which is gone once rebuild() returns.
    connect(HoverFeedback::attach(card, 12), &HoverFeedback::clicked, this, [this, tmpl] { picked_(tmpl); });
    return card;
}
