/*
 * Shows a change batch as a list of rows that can be ticked and edited in place. Ticks go into a
 * selection set owned by the caller and edits go into the shared batch, so the table keeps no copy
 * of either and the caller sees each change at once. Clicks change the set first and then
 * syncChecks() redraws the boxes from it. One row at most is in edit mode, tracked by editingRow_:
 * startEdit() opens it, and Enter or Escape closes it. Applying and rejecting are only signalled
 * to the outside.
 */
#include "widgets/ai_chat/changes_table.h"

#include "i18n/i18n.h"
#include "models/readers.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/elided_label.h"
#include "ui/glyph.h"
#include "ui/hover_feedback.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/plain_tooltip.h"
#include "ui/rounded_box.h"
#include "widgets/ai_chat/change_batch.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ai_chat {

// Picks the badge by the start of the action, so "create_product" and "create_customer" look the
// same. An action with no known start shows its raw text in muted colours.
ActionBadge actionBadge(const QString &action)
{
    struct Rule {
        const char *prefix;
        const char *key;
        QRgb foreground;
        QRgb fill;
    };
    static const Rule rules[] = {
        {"create_", "ai.actionCreate", 0x15803D, 0xDCFCE7}, {"update_", "ai.actionUpdate", 0x1D4ED8, 0xDBEAFE},
        {"delete_", "ai.actionDelete", 0xB91C1C, 0xFEE2E2}, {"check_", "ai.actionCheck", 0xA16207, 0xFEF9C3},
        {"query_", "ai.actionQuery", 0x7E22CE, 0xF3E8FF},
    };
    for (const Rule &rule : rules) {
        // The table's colours carry no alpha; QColor::fromRgb() ignores that part and makes them
        // opaque.
        if (action.startsWith(QLatin1String(rule.prefix)))
            return {i18n::tr(rule.key), QColor::fromRgb(rule.foreground), QColor::fromRgb(rule.fill)};
    }
    return {action, T::muted, T::field};
}

namespace {

QLabel *badgeLabel(const QString &action)
{
    const ActionBadge badge = actionBadge(action);
    QLabel *label = plainLabel(badge.text, 11, QFont::Bold);
    label->setObjectName(QStringLiteral("aiActionBadge"));
    label->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 6px; padding: 2px 7px;")
                             .arg(theme::css(badge.foreground), theme::css(badge.fill)));
    return label;
}

QLabel *entityChip(const QString &type)
{
    QLabel *label = plainLabel(type, 11);
    label->setObjectName(QStringLiteral("aiEntityChip"));
    label->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 6px; padding: 2px 7px;")
                             .arg(theme::css(T::muted), theme::css(T::field)));
    return label;
}

} // namespace

// `selected` is not owned and must outlive the table. The rows are added in item order, so a row's
// position in rows_ is also its position in the batch. syncChecks() comes last because it needs
// both the header's box and the rows.
ChangesTable::ChangesTable(std::shared_ptr<Json> batch, std::set<qint64> *selected, QWidget *parent)
    : QFrame(parent), batch_(std::move(batch)), selected_(selected)
{
    setObjectName(QStringLiteral("aiChangesTable"));
    ui::styleRoundedBox(this, T::card, T::border, 10);
    auto *column = ui::paddedColumn(this, {10, 8, 10, 10}, 6);
    column->addWidget(header());
    const Json &items = models::member(*batch_, "items");
    for (int i = 0; i < int(items.size()); ++i)
        column->addWidget(row(i));
    column->addWidget(buttons());
    syncChecks();
}

// Null while no row is being edited.
QLineEdit *ChangesTable::editor() const { return editingRow_ ? rows_[*editingRow_].field : nullptr; }

// Gives a writable reference into the shared batch even though the method is const, so a change
// made through it reaches the batch's other holders. The row must be within the items.
Json &ChangesTable::itemAt(int row) const { return (*batch_)["items"][size_t(row)]; }

QWidget *ChangesTable::header()
{
    auto *bar = new QWidget;
    auto *line = new QHBoxLayout(bar);
    line->setContentsMargins(0, 0, 0, 0);
    selectAll_ = new QCheckBox(i18n::tr("ai.selectAll"));
    selectAll_->setObjectName(QStringLiteral("aiSelectAll"));
    // clicked is used rather than toggled because setChecked() doesn't emit it, so the update in
    // syncChecks() can't call back into this handler. The rows don't exist yet when the header is
    // built; the handler reads them at click time.
    connect(selectAll_, &QCheckBox::clicked, this, [this](bool on) {
        if (!on) {
            selected_->clear();
        } else {
            for (const Row &row : std::as_const(rows_))
                selected_->insert(row.index);
        }
        syncChecks();
    });
    line->addWidget(selectAll_);
    line->addStretch(1);
    const qsizetype count = models::member(*batch_, "items").size();
    QLabel *total = mutedLabel(QString::number(count) + u' ' + i18n::tr("ai.changesCount"), 12);
    total->setObjectName(QStringLiteral("aiChangesCount"));
    line->addWidget(total);
    return bar;
}

// Two numbers are at work here: `position` is the row's place in rows_ and in the batch, used for
// editing, while the item's own index is what the selection stores. They need not be equal.
QWidget *ChangesTable::row(int position)
{
    const Json &item = itemAt(position);
    Row r;
    r.index = itemIndex(item);
    const QString description = models::asString(models::member(item, "description"));

    auto *rowWidget = new QWidget;
    rowWidget->setObjectName(QStringLiteral("aiChangeRow"));
    auto *line = ui::bareRow(rowWidget, 8);

    r.box = new QCheckBox;
    r.box->setObjectName(QStringLiteral("aiChangeCheck"));
    r.box->setAccessibleName(description);
    // Copied to a local so that the handler holds the value itself; `r` is gone once this method
    // returns.
    const qint64 index = r.index;
    connect(r.box, &QCheckBox::clicked, this, [this, index](bool on) {
        if (on)
            selected_->insert(index);
        else
            selected_->erase(index);
        syncChecks();
    });
    line->addWidget(r.box);
    // Indexes are shown counting from one: the item with index 0 is numbered 1.
    line->addWidget(mutedLabel(QString::number(r.index + 1), 12));

    r.view = new QWidget;
    r.view->setObjectName(QStringLiteral("aiChangeDescription"));
    auto *viewLine = ui::paddedRow(r.view, {4, 2, 4, 2}, 4);
    r.description = wrappedLabel(description, 13);
    viewLine->addWidget(r.description, 1);
    viewLine->addWidget(new Glyph(QStringLiteral("edit"), 14, &T::muted));
    ui::setPlainToolTip(r.view, i18n::tr("ai.editHint"));
    HoverFeedback *feedback = HoverFeedback::attach(r.view, 6);
    connect(feedback, &HoverFeedback::clicked, this, [this, position] { startEdit(position); });
    line->addWidget(r.view, 1);

    // The editor is built together with the row and kept hidden. It shares the row's free width
    // with the description, and showEditor() swaps the two.
    r.editorRow = new QWidget;
    auto *editLine = ui::bareRow(r.editorRow, 4);
    r.prefix = new ElidedLabel;
    r.prefix->setObjectName(QStringLiteral("aiEditPrefix"));
    r.prefix->setMaximumWidth(160);
    r.prefix->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(T::muted)));
    editLine->addWidget(r.prefix);
    r.field = new QLineEdit;
    r.field->setObjectName(QStringLiteral("aiChangeEditor"));
    r.field->setAccessibleName(i18n::tr("ai.colDescription"));
    // The filter lets the table see Escape before the field does; Enter comes through
    // returnPressed instead.
    r.field->installEventFilter(this);
    connect(r.field, &QLineEdit::returnPressed, this, &ChangesTable::storeEdit);
    editLine->addWidget(r.field, 1);
    r.editorRow->hide();
    line->addWidget(r.editorRow, 1);

    line->addWidget(badgeLabel(models::asString(models::member(item, "action"))), 0, Qt::AlignVCenter);
    const QString entity = models::asString(models::member(item, "entity_type"));
    if (!entity.isEmpty())
        line->addWidget(entityChip(entity), 0, Qt::AlignVCenter);
    // Appended once the row is complete. The order matters, since startEdit() looks the row up by
    // position.
    rows_.append(r);
    return rowWidget;
}

QWidget *ChangesTable::buttons()
{
    auto *bar = new QWidget;
    auto *line = ui::paddedRow(bar, {0, 4, 0, 0}, 8);
    QPushButton *apply = ui::labelButton(QStringLiteral("aiApply"), i18n::tr("ai.apply"), QStringLiteral("check"),
                                         {.tone = palette::green});
    QPushButton *reject = ui::labelButton(QStringLiteral("aiReject"), i18n::tr("ai.reject"), QStringLiteral("close"),
                                          {.fill = ui::ButtonFill::outlined, .tone = palette::red,
                                           .border = theme::withOpacity(palette::red, 0.55)});
    // The table neither sends nor drops the batch itself; whoever listens to these two signals
    // does.
    connect(apply, &QPushButton::clicked, this, &ChangesTable::applyRequested);
    connect(reject, &QPushButton::clicked, this, &ChangesTable::rejectRequested);
    line->addWidget(apply);
    line->addWidget(reject);
    line->addStretch(1);
    return bar;
}

// Makes the boxes follow the selection set, which is the one source of truth. "Select all" is
// ticked only when there is at least one row and they are all selected: with two of three ticked
// it is off.
void ChangesTable::syncChecks()
{
    bool all = !rows_.isEmpty();
    for (const Row &row : std::as_const(rows_)) {
        const bool on = selected_->count(row.index) > 0;
        row.box->setChecked(on);
        all = all && on;
    }
    selectAll_->setChecked(all);
}

void ChangesTable::showEditor(Row &row, bool on)
{
    row.view->setVisible(!on);
    row.editorRow->setVisible(on);
}

void ChangesTable::startEdit(int position)
{
    // Opening another row closes the earlier one without storing it, so text typed there is
    // dropped.
    if (editingRow_)
        showEditor(rows_[*editingRow_], false);
    const Json &item = itemAt(position);
    const auto [prefix, rest] = splitPrefix(models::asString(models::member(item, "description")));
    Row &row = rows_[position];
    editingRow_ = position;
    // Kept apart from the label, because storing needs the full prefix to put the description
    // together again. For "Product: Red wine" the field holds just "Red wine" and the prefix
    // stands beside it.
    editPrefix_ = prefix;
    row.prefix->setText(prefix);
    row.prefix->setVisible(!prefix.isEmpty());
    // For a customer item with name parameters the field starts from those parameters rather than
    // from the description's text.
    row.field->setText(editStartText(item, rest));
    showEditor(row, true);
    row.field->setFocus(Qt::OtherFocusReason);
}

void ChangesTable::storeEdit()
{
    if (!editingRow_)
        return;
    const int position = *editingRow_;
    Row &row = rows_[position];
    Json &item = itemAt(position);
    // The namespace is spelled out because the method of the same name hides the free function. A
    // blank edit is refused: the item and its label stay as they were and the editor still closes.
    if (ai_chat::storeEdit(item, editPrefix_, row.field->text()))
        row.description->setText(models::asString(models::member(item, "description")));
    cancelEdit();
}

// Ends editing for stored and abandoned edits alike. It never touches the batch, and text left in
// the field is replaced when the row is next opened.
void ChangesTable::cancelEdit()
{
    if (!editingRow_)
        return;
    showEditor(rows_[*editingRow_], false);
    editingRow_.reset();
}

bool ChangesTable::eventFilter(QObject *watched, QEvent *event)
{
    // editingRow_ is tested before it is used to look up the row, so Escape is handled only for
    // the field being edited.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape
        && editingRow_ && watched == rows_[*editingRow_].field) {
        cancelEdit();
        // Reporting the key as handled keeps it from travelling on to the chat window, where
        // Escape closes the whole chat.
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace ai_chat
