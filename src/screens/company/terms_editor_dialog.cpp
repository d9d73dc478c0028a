/*
 * Shows a modal table in which translations of collected terms are typed, one column per language,
 * and sends the changed cells together. TermsEditorArea holds the terms, the filters and the typed
 * edits; the table model arranges the visible terms as rows and reads cell values straight from
 * the area, while the delegate writes each keystroke back through the model. Loading fills the
 * group chips, then the rows, then the status and footer. The model's rows store positions in the
 * area's list, so its refresh has to follow a change of the list or of a filter. The dialog
 * answers true only after a successful save.
 */
#include "screens/company/terms_editor_dialog.h"

#include "areas/company/autotranslate_area.h"
#include "i18n/i18n.h"
#include "models/autotranslate.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/busy_button.h"
#include "ui/chips.h"
#include "ui/close_button.h"
#include "ui/field_icons.h"
#include "ui/plain_label.h"
#include "ui/plain_tooltip.h"
#include "ui/responsive.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "widgets/status_view.h"

#include <QAbstractTableModel>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kTermColumnWidth = 200;
constexpr int kMaxCellLength = 500;
// The term's source text of a language cell, as it is (its tooltip is marked up).
constexpr int kSourceRole = Qt::UserRole;

QString editorText(const char *key) { return i18n::tr(QString::fromLatin1(key)); }

// Groups with a rank have a translated label, so "all" is looked up as "cset.terms_group_all". An
// unknown group shows its raw name instead of an untranslated key.
QString groupLabel(const QString &group)
{
    if (group == u"all" || autotranslate::groupRank(group) >= 0)
        return i18n::tr(QStringLiteral("cset.terms_group_") + group);
    return group;
}

// Edits a cell in a line of at most 500 characters; every keystroke goes to the model at once.
class TermCellDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // An empty cell shows the term's source as a hint. The accessible name brings the term and
    // language along, since the line edit has no label of its own.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        auto *edit = new QLineEdit(parent);
        edit->setObjectName(QStringLiteral("termsCell"));
        edit->setMaxLength(kMaxCellLength);
        edit->setFrame(false);
        edit->setPlaceholderText(index.data(kSourceRole).toString());
        edit->setAccessibleName(index.data(Qt::AccessibleTextRole).toString());
        // textEdited reports typing only, so filling the editor in setEditorData is not written
        // back. Emitting commitData makes the view call setModelData while the editor stays open.
        // The cast is needed because createEditor is const and the signal is not.
        connect(edit, &QLineEdit::textEdited, this, [this, edit] { Q_EMIT const_cast<TermCellDelegate *>(this)->commitData(edit); });
        return edit;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *edit = static_cast<QLineEdit *>(editor);
        const QString text = index.data(Qt::EditRole).toString();
        // The view calls this again when dataChanged names the cell being edited, which happens
        // while typing. Setting the same text would throw the cursor to the end of the line and
        // clear its undo history.
        if (edit->text() != text)
            edit->setText(text);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // The whole text of the line is passed each time, not the difference made by the last key.
        model->setData(index, static_cast<QLineEdit *>(editor)->text(), Qt::EditRole);
    }
};

} // namespace

// The shown terms as rows, a heading row before each group; the source
// column, then one column per language.
class TermsTableModel final : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The area is only borrowed; TermsEditor is the parent of both objects.
    explicit TermsTableModel(TermsEditorArea *area, QObject *parent) : QAbstractTableModel(parent), area_(area) {}

    // Reads the shown terms again (a filter changed, the list came).
    void refresh()
    {
        // A full reset is needed because the number of rows, their kind and the number of
        // languages may all change. Its end emits modelReset, on which the editor sets the heading
        // spans and row heights again.
        beginResetModel();
        lines_.clear();
        QString group;
        // Without this flag a first term with an empty group name would equal the empty starting
        // value and get no heading.
        bool first = true;
        // A heading is added wherever the group differs from the term before, so visible() has to
        // keep a group's terms together to give it one heading. Groups a, a, b make five lines:
        // heading, two terms, heading, one term.
        for (int position : area_->visible()) {
            const QString &termGroup = area_->list().terms.at(position).group;
            if (first || termGroup != group)
                lines_.append({-1, termGroup});
            first = false;
            group = termGroup;
            lines_.append({position, termGroup});
        }
        endResetModel();
    }

    // A row out of range is simply not a heading, so callers need no check of their own.
    bool isHeading(int row) const { return row >= 0 && row < lines_.size() && lines_.at(row).term < 0; }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(lines_.size()); }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        // The extra column is the source text: three languages make four columns. A valid parent
        // has none, because a table has no child items.
        return parent.isValid() ? 0 : int(area_->list().langs.size()) + 1;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        if (section == 0)
            return editorText("cset.terms_col_source").toUpper();
        // Section 1 is the first language, at index 0. value() yields an empty code for a section
        // past the list.
        const QString code = area_->list().langs.value(section - 1);
        return QString(autotranslate::languageName(code).toUpper() + QStringLiteral("  ") + code.toUpper());
    }

    // Nothing is cached here; cell texts and their changed state are asked of the area at each
    // call, so a stored edit shows without being copied into the model.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= lines_.size())
            return {};
        const Line &line = lines_.at(index.row());
        if (line.term < 0) {
            if (role == Qt::FontRole)
                return theme::font(12, QFont::Bold);
            if (role == Qt::BackgroundRole)
                return T::bg;
            // A heading has text in its first column only, which the table stretches over the
            // whole row.
            return index.column() == 0 && (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) ? QVariant(groupLabel(line.group))
                                                                                                      : QVariant();
        }
        const autotranslate::Term &term = area_->list().terms.at(line.term);
        if (index.column() == 0) {
            if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
                return {};
            // Placeholders and options get their field's label on a second line: source "Yes" with
            // the label "Consent" reads "Yes", then "Consent" below it.
            const bool labelled = (term.group == u"placeholder" || term.group == u"option") && !term.fieldLabel.isEmpty();
            return labelled ? QString(term.source + QLatin1Char('\n') + term.fieldLabel) : term.source;
        }
        // A cell is known to the area by the term's position and the language code, so column 2
        // stands for the language at index 1.
        const autotranslate::Cell cell{line.term, area_->list().langs.value(index.column() - 1)};
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            // Display and edit share one value, so the editor opens with exactly the text the cell
            // shows.
            return area_->current(cell);
        case Qt::ToolTipRole:
            return ui::plainToolTip(term.source);
        case kSourceRole:
            return term.source;
        case Qt::AccessibleTextRole:
            return QString(term.source + QStringLiteral(", ") + autotranslate::languageName(cell.lang));
        case Qt::BackgroundRole:
            return area_->isChanged(cell) ? QVariant(theme::withOpacity(T::accent, 0.12)) : QVariant();
        default:
            return {};
        }
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        if (!index.isValid() || isHeading(index.row()))
            return Qt::ItemIsEnabled;
        // Only language cells of term rows can be edited; setData relies on this flag.
        return index.column() == 0 ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        // The flag check also turns away heading rows, whose term of -1 must not reach the area as
        // a position, and the source column, for which the language index would be -1.
        if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
            return false;
        const autotranslate::Cell cell{lines_.at(index.row()).term, area_->list().langs.value(index.column() - 1)};
        // Only a flip of the cell's changed state repaints it and the footer.
        if (area_->setCell(cell, value.toString())) {
            Q_EMIT dataChanged(index, index, {Qt::BackgroundRole});
            Q_EMIT changedCellsChanged();
        }
        // True even without a flip, as the text was accepted and only the repaint was spared.
        return true;
    }

Q_SIGNALS:
    void changedCellsChanged();

private:
    // A position counts in the area's full term list, not among the visible ones, and holds until
    // that list is replaced.
    struct Line {
        int term;   // -1: a group heading
        QString group;
    };

    TermsEditorArea *area_;
    QList<Line> lines_;
};

namespace terms_editor_dialog {

QCoro::Task<bool> showTermsEditorDialog(QWidget *context)
{
    const responsive::ContentBuilder build = [](QWidget *parent) -> QWidget * { return new TermsEditor(parent); };
    responsive::AppModalOptions options;
    options.maxWidth = 1100;
    options.fillHeight = true;
    options.scrollsItself = true;
    options.showCloseButton = false;
    const std::optional<bool> saved = co_await responsive::showAppModal<bool>(context, build, options);
    // A dialog closed without an answer yields no value, which counts as not saved.
    co_return saved.value_or(false);
}

} // namespace terms_editor_dialog

// The load starts last: it ends in present, which needs the status view and the footer's widgets,
// and the signals have to be connected before the area can report a change.
TermsEditor::TermsEditor(QWidget *parent)
    : QWidget(parent), area_(new TermsEditorArea(this)), model_(new TermsTableModel(area_, this))
{
    setObjectName(QStringLiteral("termsEditor"));
    auto *column = ui::paddedColumn(this, {20, 16, 20, 14}, 10);
    auto *header = ui::rowIn(column);
    auto *titles = ui::columnIn(header, 2, 1);
    titles->addWidget(plainLabel(editorText("cset.terms_editor_title"), 17, QFont::Bold));
    titles->addWidget(mutedLabel(editorText("cset.terms_editor_sub"), 12.5));
    QToolButton *close = closeButton(QStringLiteral("termsClose"), 19);
    connect(close, &QToolButton::clicked, this, [this] { responsive::closeRoute(this, false); });
    header->addWidget(close, 0, Qt::AlignTop);
    column->addWidget(buildFilters());

    table_ = new QTableView;
    table_->setObjectName(QStringLiteral("termsTable"));
    table_->setProperty("kind", QStringLiteral("grid"));
    table_->setAccessibleName(editorText("cset.terms_editor_title"));
    table_->setModel(model_);
    table_->setItemDelegate(new TermCellDelegate(table_));
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->horizontalHeader()->setDefaultSectionSize(kTermColumnWidth);
    table_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A single click or a key press opens the editor; headings and source cells stay shut through
    // their item flags.
    table_->setEditTriggers(QAbstractItemView::AllEditTriggers);
    table_->setWordWrap(true);
    table_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    table_->setMinimumHeight(220);
    connect(model_, &QAbstractItemModel::modelReset, table_, [this] {
        // Spans belong to row numbers, so those of the previous rows must go before the new
        // headings are spanned. With one column there is nothing to span. Heights are measured
        // last, because long sources wrap within the fixed column width.
        table_->clearSpans();
        for (int row = 0; row < model_->rowCount(); ++row) {
            if (model_->isHeading(row) && model_->columnCount() > 1)
                table_->setSpan(row, 0, 1, model_->columnCount());
        }
        table_->resizeRowsToContents();
    });
    connect(model_, &TermsTableModel::changedCellsChanged, this, &TermsEditor::showFooter);
    StatusViewOptions none;
    none.emptyText = editorText("cset.autotranslate_terms_none");
    status_ = new StatusView(QStringLiteral("terms"), table_, [this] { utils::detached(load(), "terms list"); }, none);
    column->addWidget(status_, 1);
    column->addWidget(buildFooter());
    connect(area_, &TermsEditorArea::changed, this, &TermsEditor::present);
    utils::detached(load(), "terms list");
}

QWidget *TermsEditor::buildFilters()
{
    auto *bar = new QWidget;
    auto *row = ui::bareRow(bar, 10);
    search_ = new QLineEdit;
    search_->setObjectName(QStringLiteral("termsSearch"));
    search_->setPlaceholderText(editorText("common.search"));
    search_->setAccessibleName(search_->placeholderText());
    search_->setMaximumWidth(260);
    ui::addFieldIcon(search_, QStringLiteral("search"), editorText("common.search"), QLineEdit::LeadingPosition);
    connect(search_, &QLineEdit::textChanged, this, [this](const QString &text) {
        // The filter has to be set before the refresh, which reads the area's visible terms.
        area_->setSearch(text);
        model_->refresh();
    });
    row->addWidget(search_);
    // Stays empty until the list has loaded, since the chips depend on the groups its terms use.
    groupsSlot_ = new QWidget;
    auto *slot = new QHBoxLayout(groupsSlot_);
    slot->setContentsMargins(0, 0, 0, 0);
    row->addWidget(groupsSlot_, 1);
    return bar;
}

QWidget *TermsEditor::buildFooter()
{
    auto *bar = new QWidget;
    auto *row = ui::paddedRow(bar, {0, 6, 0, 0}, 8);
    count_ = mutedLabel(QString(), 12.5);
    count_->setObjectName(QStringLiteral("termsChanged"));
    row->addWidget(count_, 1);
    cancel_ = new QPushButton(editorText("common.cancel"));
    cancel_->setObjectName(QStringLiteral("termsCancel"));
    cancel_->setProperty("variant", QStringLiteral("text"));
    connect(cancel_, &QPushButton::clicked, this, [this] { responsive::closeRoute(this, false); });
    row->addWidget(cancel_);
    save_ = new BusyButton(QStringLiteral("termsSave"), 16);
    save_->setLabel(editorText("common.save"));
    connect(save_, &QPushButton::clicked, this, [this] { utils::detached(save(), "terms save"); });
    row->addWidget(save_);
    return bar;
}

void TermsEditor::showGroups()
{
    // On the first call this deletes null, which does nothing. Deleting the old group also takes
    // it out of the slot's layout. Only load calls this method; it must not run from the group's
    // own signal, where it would delete the sender.
    delete groups_;
    QList<ChipOption> options{{QStringLiteral("all"), groupLabel(QStringLiteral("all"))}};
    for (const QString &group : area_->groupsInUse())
        options.append({group, groupLabel(group)});
    groups_ = new ChipGroup(options, ChipGroup::Mode::choice);
    groups_->setObjectName(QStringLiteral("termsGroups"));
    groups_->setSelected({area_->group()});
    connect(groups_, &ChipGroup::selectionChanged, this, [this] {
        const QStringList picked = groups_->selected();
        if (picked.isEmpty()) {
            // Choosing the selected chip again leaves it selected.
            groups_->setSelected({area_->group()});
            return;
        }
        area_->setGroup(picked.first());
        model_->refresh();
    });
    groupsSlot_->layout()->addWidget(groups_);
}

// Follows both the number of edits and the saving state: with no edits the text is empty and Save
// is disabled, and during a save neither Save nor Cancel can be pressed.
void TermsEditor::showFooter()
{
    const qsizetype edits = area_->edits().size();
    count_->setText(edits == 0 ? QString()
                               : editorText("cset.terms_changed_n").replace(QStringLiteral("{n}"), QString::number(edits)));
    save_->setBusy(area_->isSaving());
    save_->setEnabled(!area_->isSaving() && edits > 0);
    cancel_->setEnabled(!area_->isSaving());
}

void TermsEditor::present()
{
    // The empty message is asked for only when loading has ended without an error, so a list that
    // has not come yet is not taken for one without matches.
    status_->present(area_->isLoading(), area_->error(), !area_->isLoading() && !area_->error() && area_->visible().isEmpty());
    showFooter();
}

QCoro::Task<> TermsEditor::load()
{
    QPointer self(this);
    const bool editable = co_await area_->load();
    if (!self)
        co_return;
    if (!editable) {
        // The message goes to the parent when there is one, because this widget is about to close.
        SnackBar::enqueue(parentWidget() ? parentWidget() : this, editorText("cset.autotranslate_terms_disabled"));
        responsive::closeRoute(this, false);
        co_return;
    }
    // The chips and rows are read from the fresh list first; present then decides between the
    // table and the empty message.
    showGroups();
    model_->refresh();
    present();
}

QCoro::Task<> TermsEditor::save()
{
    QPointer self(this);
    // Nothing to send: the dialog closes at once and answers false, as after Cancel.
    if (area_->edits().isEmpty()) {
        responsive::closeRoute(this, false);
        co_return;
    }
    const std::optional<QString> refusal = co_await area_->save();
    if (!self)
        co_return;
    // A refusal leaves the dialog open, so the user can correct a cell and save again.
    if (refusal) {
        SnackBar::enqueue(this, *refusal);
        co_return;
    }
    responsive::closeRoute(this, true);
}

#include "terms_editor_dialog.moc"
