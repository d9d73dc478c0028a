/*
 * Holds the inline editors for a condition's fields, an action's texts and a schedule, together
 * with the scans that find field references in SQL and placeholders in messages. An edit calls
 * updateSave, which enables the button while changed() sees a difference from the stored values. A
 * click hands over to FormSave, which calls back into the editor's send() and, on success, its
 * saved(). The field mapper adds a check and a confirmation to that path, and the check must run
 * before the other two because it fills the pending SQL they read. Condition references are tied
 * together throughout by an id of the form kind:key.
 */
#include "screens/automations/editors.h"

#include "areas/automations/automation_area.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "screens/automations/common.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/clear_layout.h"
#include "ui/date_time_pickers.h"
#include "ui/elided_label.h"
#include "ui/flow_layout.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

namespace {

using automation_screens::twoDigits;

// References to these columns get no row and are never rewritten. custom_fields belongs here
// because the column scan also hits the "c.custom_fields" at the start of a custom field
// reference, which the custom scans already report. Entries must be lower case, as keys are
// lowered before the lookup.
const QStringList kSkippedColumns = {QStringLiteral("id"), QStringLiteral("company_id"), QStringLiteral("is_active"),
                                     QStringLiteral("contact_type"), QStringLiteral("custom_fields")};
// Serves three uses: the order of the choices, the values stored and sent, and the endings of the
// "a2.freq." translation keys. A new entry needs its translation too.
const QStringList kFrequencies = {QStringLiteral("hourly"), QStringLiteral("daily"), QStringLiteral("weekly"),
                                  QStringLiteral("monthly")};
// Compared with the names msgVars returns, so they are written without a "custom_fields." prefix.
const QStringList kAppointmentVars = {QStringLiteral("appointment_date"), QStringLiteral("appointment_time"),
                                      QStringLiteral("appointment_datetime")};


// One scan for references: its pattern and the kind it finds.
struct RefScan {
    QRegularExpression pattern;
    const char *kind;
};

// Group 1 must capture the key in each pattern, since eachReference reads no other. The order
// decides how references are listed: custom fields in arrow form, then in json_extract form, then
// columns.
const QList<RefScan> &refScans()
{
    static const QList<RefScan> scans = {
        {QRegularExpression(QStringLiteral(R"((?:c\.)?custom_fields\s*->>?\s*'\$\.([a-z0-9_]+)')"),
                            QRegularExpression::CaseInsensitiveOption), "custom"},
        {QRegularExpression(QStringLiteral(R"(json_extract\s*\(\s*(?:c\.)?custom_fields\s*,\s*'\$\.([a-z0-9_]+)'\s*\))"),
                            QRegularExpression::CaseInsensitiveOption), "custom"},
        {QRegularExpression(QStringLiteral(R"(\bc\.([a-z_][a-z0-9_]*)\b)"), QRegularExpression::CaseInsensitiveOption),
         "column"},
    };
    return scans;
}

// Where each quoted literal of the condition sits: a name inside one is text, not a reference.
// A doubled quote or a backslash escapes a quote inside a literal.
QList<std::pair<qsizetype, qsizetype>> quotedLiterals(const QString &sql)
{
    // Ranges include the opening quote and end one past the closing one. In "a = 'it''s'" the
    // quote opens at 4, the doubled pair at 7 and 8 is stepped over, and the one at 10 closes,
    // giving 4 to 11.
    QList<std::pair<qsizetype, qsizetype>> literals;
    qsizetype open = -1;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        // The escaped character is skipped whatever it is, so \' does not close the literal.
        // Outside a literal a backslash has no such effect.
        if (open >= 0 && sql.at(i) == u'\\') {
            ++i;
        } else if (sql.at(i) == u'\'') {
            if (open < 0) {
                open = i;
            } else if (i + 1 < sql.size() && sql.at(i + 1) == u'\'') {
                ++i;
            } else {
                literals.append({open, i + 1});
                open = -1;
            }
        }
    }
    // A literal that is never closed reaches to the end of the text, so names after a stray quote
    // are not taken for references.
    if (open >= 0)
        literals.append({open, sql.size()});
    return literals;
}

// Every match of the three scans outside quoted literals, scan by scan, each left to right.
template <typename Visit>
void eachReference(const QString &sql, Visit visit)
{
    const auto literals = quotedLiterals(sql);
    // Only the start of a match is tested. "c.custom_fields->>'$.city'" contains a literal itself,
    // so a test for overlap would throw out the custom field references.
    const auto quoted = [&literals](qsizetype at) {
        return std::any_of(literals.begin(), literals.end(),
                           [at](const auto &range) { return at > range.first && at < range.second; });
    };
    for (const RefScan &scan : refScans()) {
        for (auto it = scan.pattern.globalMatch(sql); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            if (quoted(m.capturedStart(0)))
                continue;
            // Lowering the key makes "c.Name" and "c.name" one reference with one id.
            const QString key = m.captured(1).toLower();
            // The exclusion is for columns alone; a custom field that happens to be called id is
            // still reported.
            if (QLatin1String(scan.kind) == u"column" && kSkippedColumns.contains(key))
                continue;
            visit(QString::fromLatin1(scan.kind), key, m);
        }
    }
}

// The scaled size is cut to whole pixels, so 11.5 at a text scale of 1 gives 11.
QFont monoFont(double pixels)
{
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(int(pixels * theme::textScale()));
    return mono;
}

// One colour serves both the text and, at the given opacity, the background behind it.
QLabel *tinted(const QString &text, const QColor &color, double opacity, bool mono)
{
    QLabel *label = plainLabel(text, 11);
    if (mono)
        label->setFont(monoFont(11.5));
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 6px; padding: 2px 7px; }")
                             .arg(theme::css(color), theme::css(theme::withOpacity(color, opacity))));
    return label;
}

} // namespace

namespace automation_screens {

// Gives one entry per id and collects its distinct spellings. "c.name = 'x' or C.NAME = 'y'"
// yields the single reference column:name with the matches "c.name" and "C.NAME". Entries follow
// the order of the scans, not their position in the SQL.
QList<AutFieldRef> autParseConditionFields(const QString &sql)
{
    QList<AutFieldRef> refs;
    eachReference(sql, [&refs](const QString &kind, const QString &key, const QRegularExpressionMatch &m) {
        const QString id = kind + u':' + key;
        auto found = std::find_if(refs.begin(), refs.end(), [&id](const AutFieldRef &r) { return r.id() == id; });
        if (found == refs.end()) {
            refs.append({kind, key, {}});
            // Appending may move the list's storage, so the iterator has to be taken again.
            found = refs.end() - 1;
        }
        if (!found->matches.contains(m.captured(0)))
            found->matches.append(m.captured(0));
    });
    return refs;
}

// Unlike autParseConditionFields this keeps each occurrence, with its position, because a rewrite
// has to touch them all. The result is sorted by start and free of overlaps, which rewriteSql
// relies on.
QList<AutFieldSpan> autFieldSpans(const QString &sql)
{
    QList<AutFieldSpan> spans;
    eachReference(sql, [&spans](const QString &kind, const QString &key, const QRegularExpressionMatch &m) {
        spans.append({kind + u':' + key, m.capturedStart(0), m.capturedLength(0)});
    });
    // The scans run one after another, so their finds arrive out of text order. Stability lets the
    // earlier scan win when two spans start at the same place.
    std::stable_sort(spans.begin(), spans.end(), [](const AutFieldSpan &a, const AutFieldSpan &b) { return a.start < b.start; });
    QList<AutFieldSpan> apart;
    for (const AutFieldSpan &span : spans) {
        // A span is kept only if it starts at or after the end of the last one kept: after one at
        // 5 with length 10, the next may start at 15 but not at 14.
        if (apart.isEmpty() || span.start >= apart.back().start + apart.back().length)
            apart.append(span);
    }
    return apart;
}

// "Hi {{ name }}, {{custom_fields.city}} {{name}}" gives name and city: spaces inside the braces
// are ignored, repeats are dropped and the order is that of first appearance.
QStringList msgVars(const QString &text)
{
    static const QRegularExpression re(QStringLiteral(R"(\{\{\s*([\w.]+)\s*\}\})"));
    QStringList names;
    for (auto it = re.globalMatch(text); it.hasNext();) {
        QString name = it.next().captured(1);
        // The 14 cut off below is the length of "custom_fields.", so the two must change together.
        if (name.startsWith(u"custom_fields."))
            name = name.mid(14);
        if (!names.contains(name))
            names.append(name);
    }
    return names;
}

} // namespace automation_screens

// ---- What the editors share ------------------------------------------------------

AutEditor::AutEditor(const QString &boxName, int top, QWidget *parent) : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, top, 0, 0);
    auto *box = new QFrame;
    box->setObjectName(boxName);
    // The rule names the box because QLabel is itself a QFrame, and a rule for plain QFrame would
    // draw a border around the labels inside too.
    box->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid %2; border-radius: 10px; }")
                           .arg(boxName, theme::css(T::border)));
    outer->addWidget(box);
    column_ = new QVBoxLayout(box);
    column_->setContentsMargins(12, 10, 12, 10);
    column_->setSpacing(8);
}

// An editor that never calls this has no button, and updateSave then does nothing; read-only
// mappers and action cards work that way. The button goes at the end of the column as it stands,
// so call it after the inputs are added.
void AutEditor::addSaveButton(const QString &objectName, const QString &label)
{
    save_ = new QPushButton(icons::icon(QStringLiteral("save"), QColor(Qt::white)), label);
    save_->setObjectName(objectName);
    save_->setAccessibleName(label);
    // In a dialog, a button with auto-default could be pressed by Enter in a text field and save
    // by accident.
    save_->setAutoDefault(false);
    connect(save_, &QPushButton::clicked, this, &AutEditor::save);
    auto *row = ui::rowIn(column_);
    row->addStretch(1);
    row->addWidget(save_);
}

// Joins an editor to its save: send does the request, check may refuse it beforehand and before
// may ask the user. Editors that need neither of the last two leave them out. Call it once, from
// the constructor of the editor.
void AutEditor::setSaveStep(FormSave::AreaSave send, QString savedText, FormSave::Check check, FormSave::Proceed before)
{
    saveStep_ = new FormSave(std::move(send), true, this);
    saveStep_->setSavedText(std::move(savedText));
    saveStep_->setCheck(std::move(check));
    saveStep_->setProceed(std::move(before));
    // The editor stays in its sheet: the button comes back for the next change.
    saveStep_->setStaysOpen();
    connect(saveStep_, &FormSave::busyChanged, this, &AutEditor::updateSave);
    connect(saveStep_, &FormSave::failed, this, [this](const QString &text) { SnackBar::enqueue(this, text); });
    // saved() comes first because it can move the stored values that changed() compares with; the
    // button is judged after that. The editor is still used once saved() returns, so an onSaved
    // callback must not delete it on the spot.
    connect(saveStep_, &FormSave::saved, this, [this] {
        saved();
        updateSave();
    });
}

// Without a save step nothing can be under way, so this also answers correctly while an editor is
// still being built.
bool AutEditor::isSaving() const { return saveStep_ && saveStep_->isBusy(); }

void AutEditor::save()
{
    if (saveStep_)
        saveStep_->submit();
}

// changed() is only asked when there is a button, and it reads the subclass's inputs. A subclass
// must therefore have created them before its first call here.
void AutEditor::updateSave()
{
    if (save_)
        save_->setEnabled(changed() && !isSaving());
}

// ---- Field mapper -------------------------------------------------------------

AutFieldMapper::AutFieldMapper(qint64 automationId, QString sql, AutomationFields available, bool canEdit,
                               std::function<void()> onSaved, QWidget *parent)
    : AutEditor(QStringLiteral("autFieldMapperBox"), 8, parent), automationId_(automationId), sql_(std::move(sql)),
      available_(std::move(available)), canEdit_(canEdit), onSaved_(std::move(onSaved))
{
    setObjectName(QStringLiteral("autFieldMapper"));
    QVBoxLayout *column = this->column();
    auto *head = ui::rowIn(column, 6);
    head->addWidget(iconLabel(QStringLiteral("checklist"), T::accent, 16));
    head->addWidget(plainLabel(i18n::tr("a2.fmTitle"), 13, QFont::Bold), 1);
    QLabel *hint = mutedLabel(i18n::tr("a2.fmHint"), 11.5);
    hint->setWordWrap(true);
    column->addWidget(hint);
    // The rows have a layout of their own, so rebuild can empty it and leave the title, hint and
    // button in place.
    rows_ = new QVBoxLayout;
    rows_->setSpacing(10);
    column->addLayout(rows_);
    if (canEdit_)
        addSaveButton(QStringLiteral("autFieldMapperSave"), i18n::tr("a2.fmSave"));
    // Runs when a save is submitted and keeps the rewritten text in pendingSql_, so the SQL the
    // user confirms is the SQL that is sent. It refuses when no choice leads to a replacement, for
    // instance when the chosen field carries no SQL expression.
    const FormSave::Check rewritten = [this] {
        const std::optional<QString> sql = rewriteSql();
        if (!sql) {
            SnackBar::enqueue(this, i18n::tr("a2.fmNoChange"));
            return false;
        }
        pendingSql_ = *sql;
        return true;
    };
    setSaveStep([this] { return send(); }, i18n::tr("a2.fmSaved"), rewritten, [this] { return confirm(); });
    // Comes last because it fills rows_ and sets the state of the save button.
    rebuild();
}

// Derives everything shown from sql_ and starts each reference out pointing at itself, which means
// unchanged. Choices not yet saved are lost. With no reference in the condition the whole editor
// hides.
void AutFieldMapper::rebuild()
{
    refs_ = automation_screens::autParseConditionFields(sql_);
    selection_.clear();
    for (const AutFieldRef &ref : refs_)
        selection_.insert(ref.id(), ref.id());
    ui::clearLayout(rows_);
    for (const AutFieldRef &ref : refs_)
        rows_->addWidget(row(ref));
    setVisible(!refs_.isEmpty());
    updateSave();
}

void AutFieldMapper::fillOptions(QComboBox *box) const
{
    // A combo box uses a QStandardItemModel unless given another, and the group titles need its
    // items to be styled and disabled. Setting a different model on the box would break this cast.
    auto *model = qobject_cast<QStandardItemModel *>(box->model());
    const auto addGroup = [box, model](const QList<AutomationField> &list, const char *titleKey, const QString &kind) {
        if (list.isEmpty())
            return;
        // Titles are ordinary entries whose data starts with "__group_", a mark the choice handler
        // in row() also knows. A group without fields gets no title.
        box->addItem(i18n::tr(titleKey), QString(QStringLiteral("__group_") + kind));
        QStandardItem *title = model->item(box->count() - 1);
        title->setFlags(title->flags() & ~(Qt::ItemIsSelectable | Qt::ItemIsEnabled));
        QFont bold = theme::font(11, QFont::Bold);
        title->setFont(bold);
        title->setForeground(T::muted);
        for (const AutomationField &field : list) {
            // The field's own kind goes before that of its group. The value has the shape of a
            // reference id, such as "custom:city", so findData and changed() can compare the two
            // directly.
            const QString value = field.kind.value_or(kind) + u':' + field.key;
            QString label = field.label;
            if (field.unpopulated)
                label += QStringLiteral(" ⚠");
            box->addItem(label, value);
        }
    };
    addGroup(available_.columns, "a2.fmColumns", QStringLiteral("column"));
    addGroup(available_.custom, "a2.fmCustom", QStringLiteral("custom"));
}

// Builds one row: the reference as it is now on top, the choice of its replacement below, and a
// warning if there is cause for one. The choice is kept in selection_ under the reference's id,
// not read from the box later.
QWidget *AutFieldMapper::row(const AutFieldRef &ref)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("autFieldRow"));
    row->setProperty("refId", ref.id());
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *head = ui::rowIn(column, 8);
    const bool custom = ref.kind == u"custom";
    const QColor badgeColor = custom ? palette::violet : T::accent;
    head->addWidget(tinted(custom ? QStringLiteral("custom") : QStringLiteral("field"), badgeColor, 0.14, false));
    QLabel *key = plainLabel(ref.key, 12);
    key->setFont(monoFont(12));
    head->addWidget(key);
    // Null when the available fields do not include this reference. The label then stays empty and
    // the last warning below applies.
    const AutomationField *own = available_.find(ref.kind, ref.key);
    auto *label = new ElidedLabel(own ? own->label : QString());
    label->setObjectName(QStringLiteral("autFieldLabel"));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(T::muted)));
    head->addWidget(label, 1);
    head->addWidget(iconLabel(QStringLiteral("arrow_forward"), T::muted, 16));

    auto *box = new QComboBox;
    box->setObjectName(QStringLiteral("autFieldChoice"));
    box->setAccessibleName(ref.key);
    fillOptions(box);
    // A reference that is not among the options gives index -1 and an empty box. Its entry in
    // selection_ still names itself, so it counts as unchanged until the user picks something.
    box->setCurrentIndex(box->findData(selection_.value(ref.id())));
    box->setEnabled(canEdit_);
    // The id is copied for the handler because ref points into refs_, which rebuild replaces.
    const QString id = ref.id();
    // activated reports only the user's choices, so setting the index in code does not come
    // through here.
    connect(box, &QComboBox::activated, this, [this, box, id](int index) {
        const QString value = box->itemData(index).toString();
        if (value.isEmpty() || value.startsWith(u"__group_"))
            return;
        selection_.insert(id, value);
        updateSave();
    });
    column->addWidget(box);

    // Three cases: a known field that holds no data gets the amber warning, an unknown one the
    // muted warning, and a known field with data none.
    QLabel *warning = nullptr;
    if (own && own->unpopulated) {
        warning = plainLabel(QStringLiteral("⚠ ") + i18n::tr("a2.fmEmptyWarn"), 11.5);
        warning->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(palette::amber)));
    } else if (!own) {
        warning = mutedLabel(QStringLiteral("? ") + i18n::tr("a2.fmUnknownWarn"), 11.5);
    }
    if (warning) {
        warning->setObjectName(QStringLiteral("autFieldWarning"));
        warning->setWordWrap(true);
        column->addWidget(warning);
    }
    return row;
}

// Picking the original field again makes the selection equal to the id once more, so the save
// button goes off without a save.
bool AutFieldMapper::changed() const
{
    return std::any_of(refs_.begin(), refs_.end(), [this](const AutFieldRef &r) { return selection_.value(r.id()) != r.id(); });
}

std::optional<QString> AutFieldMapper::rewriteSql() const
{
    // Only the places the scan found are rewritten, so re-pointing c.name
    // leaves c.name_full alone; the new text is the server's own expression.
    QHash<QString, QString> replacement;
    for (const AutFieldRef &ref : refs_) {
        const QString chosen = selection_.value(ref.id());
        // For "custom:city" the colon is at 6, giving the kind "custom" and the key "city". Only
        // the first colon splits, so a key may contain more of them.
        const qsizetype colon = chosen.indexOf(u':');
        if (chosen == ref.id() || colon < 0)
            continue;
        const AutomationField *field = available_.find(chosen.left(colon), chosen.mid(colon + 1));
        const QString sql = field ? field->sql : QString();
        // A choice without an expression is left out, so its reference stays as it is rather than
        // being replaced by nothing.
        if (!sql.isEmpty())
            replacement.insert(ref.id(), sql);
    }
    if (replacement.isEmpty())
        return std::nullopt;
    QString out = sql_;
    const QList<AutFieldSpan> spans = automation_screens::autFieldSpans(sql_);
    // Going from the end keeps the earlier positions valid. In "c.name = c.email" the spans start
    // at 0 and 9; replacing the first one first with a longer text would push the second away from
    // 9. sql_ is not touched, so a declined confirmation leaves nothing to undo.
    for (auto it = spans.rbegin(); it != spans.rend(); ++it) {
        if (replacement.contains(it->refId))
            out.replace(it->start, it->length, replacement.value(it->refId));
    }
    return out;
}

// Shows the full rewritten SQL and waits for the answer. The mapper may be destroyed while the
// question is open, hence the guarded pointer: the answer is then no, and no member is read after
// the wait.
QCoro::Task<bool> AutFieldMapper::confirm()
{
    QPointer self(this);
    const app_dialog::ConfirmOptions options{.title = i18n::tr("a2.fmSave"), .type = ConfirmType::info};
    const QString question = i18n::trv(QStringLiteral("a2.fmConfirm"), {{QStringLiteral("sql"), pendingSql_}});
    const bool confirmed = co_await app_dialog::showAppConfirm(this, question, i18n::tr("common.save"), options);
    co_return self && confirmed;
}

// The result carries the text of a failure, or nothing when the condition was saved.
QCoro::Task<std::optional<QString>> AutFieldMapper::send()
{
    co_return co_await AutomationArea::saveCondition(automationId_, pendingSql_);
}

// The sent text becomes the stored one and is scanned afresh, so ids and rows match the new
// references. The callback comes last, when the mapper is consistent again.
void AutFieldMapper::saved()
{
    sql_ = pendingSql_;
    rebuild();
    if (onSaved_)
        onSaved_();
}

// ---- Action card --------------------------------------------------------------

AutActionCard::AutActionCard(qint64 automationId, int index, Json action, bool canEdit,
                             std::function<void(Json)> onSaved, QWidget *parent)
    : AutEditor(QStringLiteral("autActionBox"), 0, parent), automationId_(automationId), index_(index),
      type_(models::textAt(action, "type")), canEdit_(canEdit), onSaved_(std::move(onSaved)),
      origSubject_(models::textAt(action, "subject")), origBody_(models::textAt(action, "body")),
      origMessage_(models::textAt(action, "message"))
{
    // Index and type together make the name, for example "act-0-send_email", so two actions of the
    // same type stay distinct.
    setObjectName(QStringLiteral("act-") + QString::number(index) + u'-' + type_);
    QVBoxLayout *column = this->column();

    // Only these two types have texts to edit; the others are shown and nothing more.
    const bool texts = type_ == u"send_email" || type_ == u"send_sms";
    // These defaults stand for a type not handled below, which then shows its raw name as the
    // title. update_field changes the icon and title but keeps the colour.
    QString icon = QStringLiteral("settings");
    QColor color = palette::amber;
    QString title = type_;
    if (isEmail()) {
        icon = QStringLiteral("mail_outline");
        color = T::accent;
        title = i18n::tr("a2.actEmail");
    } else if (type_ == u"send_sms") {
        icon = QStringLiteral("chat_bubble_outline");
        color = palette::green;
        title = i18n::tr("a2.actSms");
    } else if (type_ == u"update_field") {
        icon = QStringLiteral("edit");
        title = i18n::tr("a2.actUpdateField");
    }
    auto *head = ui::rowIn(column, 8);
    QLabel *tile = iconLabel(icon, color, 16);
    tile->setFixedSize(26, 26);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 7px; }").arg(theme::css(theme::withOpacity(color, 0.13))));
    head->addWidget(tile);
    QLabel *heading = plainLabel(title, 13, QFont::Bold);
    heading->setObjectName(QStringLiteral("autActionTitle"));
    head->addWidget(heading);
    if (texts && canEdit_) {
        QLabel *editable = mutedLabel(QStringLiteral("✎ ") + i18n::tr("a2.actEditable"), 10.5);
        editable->setObjectName(QStringLiteral("autActionEditable"));
        head->addWidget(editable);
    }
    head->addStretch(1);

    // Leaves before any input, button or save step is made. The pointers to them stay null, and
    // changed(), save() and updateSave() each check for that.
    if (!texts) {
        if (type_ == u"update_field") {
            QLabel *line = mutedLabel(models::textAt(action, "field") + QStringLiteral(" = ") + models::textAt(action, "value"), 12);
            line->setObjectName(QStringLiteral("autActionField"));
            line->setFont(monoFont(12));
            column->addWidget(line);
        }
        return;
    }
    const auto field = [column](QWidget *input, const char *labelKey) {
        column->addWidget(ui::labeled(i18n::tr(labelKey), input));
    };
    const auto multiLine = [this](const QString &objectName, const QString &text, int lines) {
        auto *edit = new QPlainTextEdit(text);
        edit->setObjectName(objectName);
        edit->setReadOnly(!canEdit_);
        // The height is fixed at a number of text lines plus 16 pixels: with a line spacing of 15,
        // five lines give 91. Longer texts scroll.
        edit->setFixedHeight(edit->fontMetrics().lineSpacing() * lines + 16);
        connect(edit, &QPlainTextEdit::textChanged, this, [this] { updateSave(); });
        return edit;
    };
    if (isEmail()) {
        subject_ = new QLineEdit(origSubject_);
        subject_->setObjectName(QStringLiteral("autActionSubject"));
        subject_->setReadOnly(!canEdit_);
        connect(subject_, &QLineEdit::textChanged, this, [this] { updateSave(); });
        field(subject_, "a2.actSubject");
        body_ = multiLine(QStringLiteral("autActionBody"), origBody_, 5);
        field(body_, "a2.actBody");
    } else {
        message_ = multiLine(QStringLiteral("autActionMessage"), origMessage_, 4);
        field(message_, "a2.actMessage");
    }
    // A layout of its own, above the button, so that showVarHint can refill it after a save
    // without moving anything else.
    hint_ = new QVBoxLayout;
    hint_->setSpacing(4);
    column->addLayout(hint_);
    showVarHint();
    if (canEdit_)
        addSaveButton(QStringLiteral("autActionSave"), i18n::tr("common.save"));
    setSaveStep([this] { return send(); }, i18n::tr("a2.actSaved"));
    // Nothing differs from the stored texts yet, so this call turns the new button off.
    updateSave();
}

// Works from the stored texts, not from what is being typed, so the chips change after a save and
// not with each key. It clears its layout first and can be called again at will; texts without
// placeholders leave it empty.
void AutActionCard::showVarHint()
{
    ui::clearLayout(hint_);
    // The space keeps the two texts apart: a subject ending in "{" and a body starting with
    // "{name}}" would otherwise join into a placeholder that neither contains.
    const QString stored = isEmail() ? origSubject_ + u' ' + origBody_ : origMessage_;
    const QStringList names = automation_screens::msgVars(stored);
    if (names.isEmpty())
        return;
    auto *chips = new QWidget;
    chips->setObjectName(QStringLiteral("autActionVars"));
    auto *flow = ui::paddedFlow(chips, {}, 6, 6);
    for (const QString &name : names) {
        QLabel *chip = tinted(QStringLiteral("{{") + name + QStringLiteral("}}"), palette::violet, 0.13, true);
        chip->setObjectName(QStringLiteral("autActionVar"));
        flow->addWidget(chip);
    }
    hint_->addWidget(chips);
    QLabel *note = mutedLabel(QStringLiteral("ⓘ ") + i18n::tr("a2.varHint"), 11);
    note->setWordWrap(true);
    hint_->addWidget(note);
    // One appointment variable is enough, and the hint appears once however many there are.
    if (std::any_of(names.begin(), names.end(), [](const QString &n) { return kAppointmentVars.contains(n); })) {
        QLabel *appt = mutedLabel(QStringLiteral("📅 ") + i18n::tr("a2.apptVarHint"), 11);
        appt->setObjectName(QStringLiteral("autActionApptHint"));
        appt->setWordWrap(true);
        hint_->addWidget(appt);
    }
}

bool AutActionCard::changed() const
{
    if (isEmail())
        return subject_->text() != origSubject_ || body_->toPlainText() != origBody_;
    // message_ is null on a card without texts, which therefore never counts as changed.
    return message_ && message_->toPlainText() != origMessage_;
}

// The texts are copied out of the inputs before the wait, because the card and its inputs may be
// gone when the answer comes.
QCoro::Task<std::optional<QString>> AutActionCard::send()
{
    QPointer self(this);
    AutomationActionTexts texts;
    texts.index = index_;
    texts.email = isEmail();
    if (texts.email) {
        texts.subject = subject_->text();
        texts.body = body_->toPlainText();
    } else {
        texts.message = message_->toPlainText();
    }
    Fetched<Json> saved = co_await AutomationArea::saveActionTexts(automationId_, std::move(texts));
    // The returned actions are kept for saved() to pass on, and only if the card still exists. The
    // failure is returned either way and needs no member.
    if (saved.ok() && self)
        savedActions_ = std::move(saved.value);
    co_return saved.failure;
}

// Takes the texts in the inputs as the new stored ones, so changed() has a fresh basis. An input
// this card lacks gives an empty text. The hints are rebuilt from the new texts before the owner
// receives the saved actions.
void AutActionCard::saved()
{
    origSubject_ = subject_ ? subject_->text() : QString();
    origBody_ = body_ ? body_->toPlainText() : QString();
    origMessage_ = message_ ? message_->toPlainText() : QString();
    showVarHint();
    if (onSaved_)
        onSaved_(savedActions_);
}

// ---- Schedule editor ----------------------------------------------------------

AutScheduleEditor::AutScheduleEditor(AutomationItem automation, std::function<void()> onSaved, QWidget *parent)
    : AutEditor(QStringLiteral("autScheduleBox"), 8, parent), automation_(std::move(automation)),
      onSaved_(std::move(onSaved))
{
    setObjectName(QStringLiteral("autScheduleEditor"));
    freq_ = storedFrequency();
    // A frequency outside the list is shown as daily. changed() still compares with the stored
    // word, so such an automation can be saved at once, while an empty one already counts as daily
    // and does not.
    if (!kFrequencies.contains(freq_))
        freq_ = QStringLiteral("daily");
    hour_ = int(automation_.scheduleHour);
    minute_ = int(automation_.scheduleMinute);
    dow_ = int(automation_.scheduleDayOfWeek);
    dom_ = int(automation_.scheduleDayOfMonth);

    QVBoxLayout *column = this->column();
    auto *head = ui::rowIn(column, 6);
    head->addWidget(iconLabel(QStringLiteral("schedule"), T::accent, 16));
    head->addWidget(plainLabel(i18n::tr("a2.schedule"), 13, QFont::Bold));
    auto *hint = new ElidedLabel(i18n::tr("a2.schedHint"));
    hint->setFont(theme::font(11));
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(T::muted)));
    head->addWidget(hint, 1);

    auto *controls = new QWidget;
    auto *flow = ui::paddedFlow(controls, {}, 10, 8);
    const auto combo = [](const QString &objectName, int width) {
        auto *c = new QComboBox;
        c->setObjectName(objectName);
        c->setFixedWidth(width);
        return c;
    };
    freqBox_ = combo(QStringLiteral("autScheduleFrequency"), 170);
    // The visible text is translated, and the raw word travels as item data; refresh and the
    // handler below rely on that data, not on the index.
    for (const QString &f : kFrequencies)
        freqBox_->addItem(i18n::tr(QStringLiteral("a2.freq.") + f), f);
    dowBox_ = combo(QStringLiteral("autScheduleWeekday"), 170);
    for (int d = 0; d <= 6; ++d)
        dowBox_->addItem(i18n::tr(QStringLiteral("a2.wd.") + QString::number(d)), d);
    domBox_ = combo(QStringLiteral("autScheduleMonthDay"), 140);
    // Stops at 28 because that is the last day found in every month.
    for (int d = 1; d <= 28; ++d)
        domBox_->addItem(QString::number(d), d);
    time_ = new QPushButton(icons::icon(QStringLiteral("access_time"), &T::muted), QString());
    time_->setObjectName(QStringLiteral("autScheduleTime"));
    time_->setAutoDefault(false);
    time_->setProperty("variant", QStringLiteral("outlined"));
    flow->addWidget(ui::labeled(i18n::tr("a2.frequency"), freqBox_, nullptr, ui::Density::compact));
    flow->addWidget(time_);
    flow->addWidget(ui::labeled(i18n::tr("a2.dayOfWeek"), dowBox_, nullptr, ui::Density::compact));
    flow->addWidget(ui::labeled(i18n::tr("a2.dayOfMonth"), domBox_, nullptr, ui::Density::compact));
    column->addWidget(controls);
    // There is no read-only form of this editor, so the button is always made.
    addSaveButton(QStringLiteral("autScheduleSave"), i18n::tr("a2.saveSchedule"));
    setSaveStep([this] { return send(); }, i18n::tr("a2.schedSaved"));

    // These handlers store the choice in a field and let refresh update the controls. They listen
    // to activated, which setCurrentIndex does not emit, so refresh cannot set them off again.
    connect(freqBox_, &QComboBox::activated, this, [this](int index) {
        freq_ = index < 0 ? QStringLiteral("daily") : freqBox_->itemData(index).toString();
        refresh();
    });
    connect(dowBox_, &QComboBox::activated, this, [this](int index) {
        dow_ = index < 0 ? 1 : dowBox_->itemData(index).toInt();
        refresh();
    });
    connect(domBox_, &QComboBox::activated, this, [this](int index) {
        dom_ = index < 0 ? 1 : domBox_->itemData(index).toInt();
        refresh();
    });
    // The click does not wait for the picker; pickTime goes on by itself and checks on its return
    // that the editor still exists.
    connect(time_, &QPushButton::clicked, this, [this] { utils::detached(pickTime(), "schedule time"); });
    refresh();
}

// The one place where a missing frequency becomes daily, shared by the constructor and changed()
// so that both see the same stored value.
QString AutScheduleEditor::storedFrequency() const
{
    return automation_.scheduleFrequency.isEmpty() ? QStringLiteral("daily") : automation_.scheduleFrequency;
}

// Replaces only the values compared against. The user's choices in freq_, hour_ and the other
// fields stay, so a reload does not discard an unsaved edit, and after a save the button goes off
// once the new automation matches them.
void AutScheduleEditor::setAutomation(AutomationItem automation)
{
    automation_ = std::move(automation);
    refresh();
}

// The days count only under the frequency that uses them: a different weekday is a change for a
// weekly schedule, but not for a daily or monthly one.
bool AutScheduleEditor::changed() const
{
    if (freq_ != storedFrequency())
        return true;
    if (hour_ != automation_.scheduleHour || minute_ != automation_.scheduleMinute)
        return true;
    if (freq_ == u"weekly" && dow_ != automation_.scheduleDayOfWeek)
        return true;
    return freq_ == u"monthly" && dom_ != automation_.scheduleDayOfMonth;
}

// The only path from the fields to the controls, so call it after changing a field. It also
// decides which controls the frequency needs: no time for hourly, the weekday for weekly, the day
// of the month for monthly.
void AutScheduleEditor::refresh()
{
    freqBox_->setCurrentIndex(freqBox_->findData(freq_));
    const QString time = i18n::tr("a2.time") + QStringLiteral(": ") + twoDigits(hour_) + u':' + twoDigits(minute_);
    time_->setText(time);
    time_->setAccessibleName(time);
    time_->setVisible(freq_ != u"hourly");
    // The clamp affects the display alone: a stored day of the month of 31 selects 28 in its box
    // while dom_ stays 31, so opening the editor does not count as a change.
    dowBox_->setCurrentIndex(dowBox_->findData(std::clamp(dow_, 0, 6)));
    // The label and the box share the parent that ui::labeled made, so hiding the parent hides
    // both.
    dowBox_->parentWidget()->setVisible(freq_ == u"weekly");
    domBox_->setCurrentIndex(domBox_->findData(std::clamp(dom_, 1, 28)));
    domBox_->parentWidget()->setVisible(freq_ == u"monthly");
    updateSave();
}

QCoro::Task<> AutScheduleEditor::pickTime()
{
    QPointer self(this);
    const std::optional<QTime> picked = co_await pickers::showTimePicker(this, QTime(hour_, minute_));
    // No time means the picker was closed without a choice, and the fields keep their values.
    if (!self || !picked)
        co_return;
    hour_ = picked->hour();
    minute_ = picked->minute();
    refresh();
}

QCoro::Task<std::optional<QString>> AutScheduleEditor::send()
{
    // All five values are sent whatever the frequency, including the days that are hidden at the
    // moment.
    const AutomationScheduleInput input{freq_, hour_, minute_, dow_, dom_};
    co_return co_await AutomationArea::saveSchedule(automation_.id, input);
}

// The stored values do not move here. changed() stays true until setAutomation brings in an
// automation with the saved schedule, so the owner has to pass one on for the button to go off.
void AutScheduleEditor::saved()
{
    if (onSaved_)
        onSaved_();
}
