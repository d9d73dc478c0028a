/*
 * Turns an autonumber field's options object into an editable form and back again. The controller
 * parses the stored JSON into a list of series and three flags; the widget's inputs write straight
 * into that shared controller as the user edits, so toJson() can check and serialise the current
 * state without asking the widgets. Adding or removing a series changes the list first and then
 * rebuilds the row widgets from it. With a field id, the constructor goes on to create the
 * counters box, the area object that loads and syncs the counters, and the sync button. The
 * members for that part stay null otherwise.
 */
#include "widgets/autonumber_editor.h"

#include "areas/custom_fields/autonumber_area.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/flow_layout.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/progress_spinner.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>
#include <limits>

using namespace models;

namespace {

// The shares of the prefix, label, digits and start columns.
constexpr int kStretch[] = {11, 16, 7, 8};
constexpr int kColumnGap = 6;
// Used both as the side of the remove button and as the blank at the end of the title row, so that
// the titles stay above their columns.
constexpr int kRemoveSize = 32;

// A whole decimal integer, from a number or a numeric text; `fallback` otherwise.
int integerOr(const Json &value, int fallback)
{
    if (value.is_null())
        return fallback;
    const std::optional<qint64> number = parseIntLiteral(textForm(value));
    // The literal is parsed as 64 bits and narrowed only after this test. A value such as
    // 3000000000 fits qint64 but not int, so it yields the fallback instead of a wrapped number.
    const bool fits = number && *number >= std::numeric_limits<int>::min() && *number <= std::numeric_limits<int>::max();
    return fits ? int(*number) : fallback;
}

// Only a JSON boolean counts: the number 1, the text "true" and null all give false, because the
// type is tested before the value is read.
bool isTrue(const Json &value)
{
    return value.is_boolean() && value.get<bool>();
}

QPushButton *outlinedButton(const QString &icon, const QString &text)
{
    auto *button = new QPushButton(icons::icon(icon, &T::text), text);
    button->setProperty("variant", QStringLiteral("outlined"));
    button->setIconSize(QSize(15, 15));
    button->setFont(theme::font(12.5, QFont::DemiBold));
    button->setStyleSheet(QStringLiteral("QPushButton { padding: 7px 12px; text-align: left; font-size: 12.5px; }"));
    button->setAccessibleName(text);
    // Qt makes push buttons inside a dialog auto-default, so Enter in one of the inputs could
    // press this button and add a series or start a sync.
    button->setAutoDefault(false);
    return button;
}

QHBoxLayout *columnsRow()
{
    auto *row = ui::bareRow(nullptr, kColumnGap);
    return row;
}

QLineEdit *seriesInput(const QString &name, const QString &text, const QString &hint, const QString &accessible)
{
    auto *edit = new QLineEdit(text);
    edit->setObjectName(name);
    edit->setPlaceholderText(hint);
    edit->setAccessibleName(accessible);
    edit->setFont(theme::font(13.5));
    edit->setMinimumWidth(0);
    return edit;
}

// The handler keeps the bare pointer, so the bool must outlive the box. The callers pass fields of
// the controller, which the editor holds through a shared_ptr.
QCheckBox *checkRow(const QString &name, const QString &textKey, bool *value)
{
    auto *box = new QCheckBox(i18n::tr(textKey));
    box->setObjectName(name);
    box->setAccessibleName(box->text());
    box->setFont(theme::font(13));
    box->setChecked(*value);
    QObject::connect(box, &QCheckBox::toggled, box, [value](bool on) { *value = on; });
    return box;
}

} // namespace

// ---- AutonumberEditorController ----------------------------------------------------

AutonumberEditorController::AutonumberEditorController(const std::optional<Json> &options)
{
    // Absent options and any JSON that is not an object are replaced by an empty object, so the
    // lookups below need no case of their own for a new field.
    const Json object = options && options->is_object() ? *options : Json::object();
    const Json &list = member(object, "series");
    if (list.is_array()) {
        for (const Json &s : list) {
            if (!s.is_object())
                continue;
            // A pad or start that integerOr() cannot read becomes 4 or 1, the same defaults as in
            // a new AutonumberSeries. Out-of-range numbers are kept: a stored pad of 25 stays 25
            // here and is limited only in toJson().
            series.append({asString(memberElse(s, "prefix", "key")), asString(member(s, "label")),
                           integerOr(member(s, "pad"), 4), integerOr(member(s, "start"), 1)});
        }
    }
    // Upholds the rule that the list is never empty, so the editor has at least one row to show.
    if (series.isEmpty())
        series.append(AutonumberSeries{});
    yearly = isTrue(member(object, "yearly"));
    fillName = isTrue(member(object, "fill_name"));
    fillSku = isTrue(member(object, "fill_sku"));
}

// Letter case is kept, so "Au" and "au" are different keys. " Au/24 " becomes "Au24", and a prefix
// made only of other characters becomes an empty key, which toJson() treats as an unused row.
QString AutonumberEditorController::keyFor(const QString &prefix)
{
    static const QRegularExpression removed(QStringLiteral("[^A-Za-z0-9_-]"));
    return prefix.trimmed().remove(removed);
}

std::optional<Json> AutonumberEditorController::toJson()
{
    // Cleared on every call, so a message from an earlier failed attempt does not outlive the
    // correction.
    error.reset();
    Json list = Json::array();
    QStringList keys;
    for (const AutonumberSeries &s : std::as_const(series)) {
        const QString key = keyFor(s.prefix);
        // A row without a usable prefix is dropped without an error, even if its label is filled
        // in. The error comes only when no row at all is left.
        if (key.isEmpty())
            continue;
        // The cleaned keys are compared, not the typed prefixes: "A 1" and "A1" both give "A1" and
        // count as duplicates. The first clash ends the whole conversion, so no partial object is
        // returned.
        if (keys.contains(key)) {
            error = i18n::tr(QStringLiteral("cset.an_series_dup"));
            return std::nullopt;
        }
        keys.append(key);
        Json entry = Json::object();
        entry["key"] = key;
        // The prefix keeps characters that the key loses: "Au/" is stored with key "Au" and prefix
        // "Au/".
        entry["prefix"] = s.prefix.trimmed();
        entry["label"] = s.label.trimmed();
        // The inputs accept any digits, so the ranges are enforced here: a pad of 0 becomes 1 and
        // 25 becomes 10, while a start of 0 becomes 1. The controller's own values are left as
        // typed.
        entry["pad"] = qBound(1, s.pad, 10);
        entry["start"] = s.start >= 1 ? s.start : 1;
        list.push_back(std::move(entry));
    }
    if (list.empty()) {
        error = i18n::tr(QStringLiteral("cset.an_series_required"));
        return std::nullopt;
    }
    Json result = Json::object();
    result["series"] = std::move(list);
    result["yearly"] = yearly;
    result["fill_name"] = fillName;
    result["fill_sku"] = fillSku;
    return result;
}

// ---- AutonumberEditor ---------------------------------------------------------------

AutonumberEditor::AutonumberEditor(std::shared_ptr<AutonumberEditorController> controller, bool isProduct,
                                   std::optional<qint64> fieldId, QWidget *parent)
    : QWidget(parent), controller_(std::move(controller)), isProduct_(isProduct), fieldId_(fieldId)
{
    setObjectName(QStringLiteral("autonumberEditor"));
    auto *column = ui::bareColumn(this);

    // The hint under the title, not beside it: a wrapped label beside another
    // one is given one line's height in a narrow dialog.
    column->addWidget(plainLabel(i18n::tr(QStringLiteral("cset.an_series")), 13.5, QFont::DemiBold));
    column->addSpacing(2);
    QLabel *hint = mutedLabel(i18n::tr(QStringLiteral("cset.an_series_hint")), 12.5);
    hint->setWordWrap(true);
    column->addWidget(hint);
    column->addSpacing(8);

    // The titles use the same gap and stretch shares as the inputs in seriesRow(); changing one
    // without the other would move the titles off their columns.
    QHBoxLayout *titles = columnsRow();
    const char *titleKeys[] = {"cset.an_prefix", "cset.an_label", "cset.an_pad", "cset.an_start"};
    for (int i = 0; i < 4; ++i) {
        QFont font = theme::font(10.5, QFont::DemiBold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
        QLabel *title = mutedLabel(i18n::tr(QLatin1String(titleKeys[i])).toUpper(), 10.5, QFont::DemiBold);
        title->setFont(font);
        title->setMinimumWidth(0);
        titles->addWidget(title, kStretch[i]);
    }
    titles->addSpacing(kRemoveSize);
    column->addLayout(titles);
    column->addSpacing(4);

    // The series rows get a layout of their own, so rebuildRows() can empty and refill it without
    // touching the rest of the column.
    rows_ = new QVBoxLayout;
    rows_->setSpacing(6);
    column->addLayout(rows_);
    column->addSpacing(6);
    rebuildRows();

    QPushButton *add = outlinedButton(QStringLiteral("add"), i18n::tr(QStringLiteral("cset.an_add_series")));
    add->setObjectName(QStringLiteral("anAddSeries"));
    connect(add, &QPushButton::clicked, this, [this] {
        controller_->series.append(AutonumberSeries{});
        rebuildRows();
    });
    column->addWidget(add, 0, Qt::AlignLeft);
    column->addSpacing(10);

    column->addWidget(checkRow(QStringLiteral("anYearly"), QStringLiteral("cset.an_yearly"), &controller_->yearly));
    // Without these boxes the two flags keep the values loaded from the options, and toJson()
    // still writes them.
    if (isProduct_) {
        column->addWidget(checkRow(QStringLiteral("anFillName"), QStringLiteral("cset.an_fill_name"),
                                   &controller_->fillName));
        column->addWidget(checkRow(QStringLiteral("anFillSku"), QStringLiteral("cset.an_fill_sku"),
                                   &controller_->fillSku));
    }
    // For a new field the constructor ends here and the pointers set below stay null.
    // rebuildCounters(), showSyncing() and sync() use them unchecked, so they may be called only
    // once the part below has run.
    if (!fieldId_)
        return;

    column->addSpacing(10);
    countersBox_ = new QWidget;
    countersBox_->setObjectName(QStringLiteral("anCounters"));
    ui::paddedFlow(countersBox_, {}, 8, 6);
    column->addWidget(countersBox_);
    autonumber_ = new AutonumberArea(*fieldId_, this);
    connect(autonumber_, &AutonumberArea::changed, this, &AutonumberEditor::rebuildCounters);
    // Needs both countersBox_ and autonumber_ to be set. While there are no counters, this call
    // hides the box.
    rebuildCounters();
    column->addSpacing(8);
    syncButton_ = outlinedButton(QStringLiteral("sync"), i18n::tr(QStringLiteral("cset.an_sync")));
    syncButton_->setObjectName(QStringLiteral("anSync"));
    // The spinner is a child of the button and belongs to no layout, so it is placed by hand over
    // the icon; showSyncing() sets its height position.
    syncSpinner_ = new ProgressSpinner(14, syncButton_);
    syncSpinner_->move(12, 0);
    syncSpinner_->setVisible(false);
    connect(syncButton_, &QPushButton::clicked, this, [this] { utils::detached(sync(), "autonumber sync"); });
    column->addWidget(syncButton_, 0, Qt::AlignLeft);
    column->addSpacing(4);
    QLabel *syncHint = mutedLabel(i18n::tr(QStringLiteral("cset.an_sync_hint")), 11);
    syncHint->setWordWrap(true);
    column->addWidget(syncHint);
    // Started after the changed signal is connected, so that a change reported by the area finds
    // its handler.
    utils::detached(autonumber_->loadCounters(), "autonumber counters");
}

QWidget *AutonumberEditor::seriesRow(int index)
{
    // This reference serves only while the row is being built. The handlers look the series up by
    // index instead, because appending to or removing from a QList can move its elements.
    AutonumberSeries &s = controller_->series[index];
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("anRow_%1").arg(index));
    QHBoxLayout *layout = columnsRow();
    row->setLayout(layout);

    // Each input writes into its series by position; the rows are rebuilt
    // whenever the number of series changes, so the positions stay right.
    const auto series = [c = controller_, index]() -> AutonumberSeries & { return c->series[index]; };
    QLineEdit *prefix = seriesInput(QStringLiteral("anPrefix"), s.prefix, QStringLiteral("Au"),
                                    i18n::tr(QStringLiteral("cset.an_prefix")));
    prefix->setMaxLength(20);
    // textEdited fires for the user's edits only, not for text set by code.
    connect(prefix, &QLineEdit::textEdited, row, [series](const QString &text) { series().prefix = text; });
    QLineEdit *name = seriesInput(QStringLiteral("anLabel"), s.label, i18n::tr(QStringLiteral("cset.an_label_ph")),
                                  i18n::tr(QStringLiteral("cset.an_label")));
    name->setMaxLength(60);
    connect(name, &QLineEdit::textEdited, row, [series](const QString &text) { series().label = text; });
    const auto number = [](const QString &objectName, int value, const QString &accessible) {
        QLineEdit *edit = seriesInput(objectName, QString::number(value), QString(), accessible);
        // Only digits or an empty text get through, so the conversions below fail just for an
        // empty input or a number too large for int. The default is then stored in the series,
        // while the input keeps showing what was typed.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
        edit->setInputMethodHints(Qt::ImhDigitsOnly);
        return edit;
    };
    QLineEdit *pad = number(QStringLiteral("anPad"), s.pad, i18n::tr(QStringLiteral("cset.an_pad")));
    connect(pad, &QLineEdit::textEdited, row, [series](const QString &text) {
        bool ok = false;
        const int value = text.toInt(&ok);
        series().pad = ok ? value : 4;
    });
    QLineEdit *start = number(QStringLiteral("anStart"), s.start, i18n::tr(QStringLiteral("cset.an_start")));
    connect(start, &QLineEdit::textEdited, row, [series](const QString &text) {
        bool ok = false;
        const int value = text.toInt(&ok);
        series().start = ok ? value : 1;
    });

    auto *remove = new QToolButton;
    remove->setObjectName(QStringLiteral("anRemove"));
    remove->setFixedSize(kRemoveSize, kRemoveSize);
    remove->setIcon(icons::icon(QStringLiteral("close"), palette::red));
    remove->setIconSize(QSize(15, 15));
    remove->setAccessibleName(i18n::tr(QStringLiteral("cset.an_remove")));
    remove->setToolTip(remove->accessibleName());
    remove->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 8px; }")
                              .arg(theme::withOpacity(palette::red, 0.6).name(QColor::HexArgb)));
    // The last series cannot be removed, which keeps the list non-empty. The click handler tests
    // the count again before it removes anything.
    remove->setEnabled(controller_->series.size() >= 2);
    connect(remove, &QToolButton::clicked, this, [this, index] {
        if (controller_->series.size() < 2)
            return;
        // Removing a series shifts those after it: of three, removing index 1 turns index 2 into
        // 1. The rows must be rebuilt straight away, or their handlers would write into the wrong
        // series.
        controller_->series.removeAt(index);
        rebuildRows();
    });

    layout->addWidget(prefix, kStretch[0]);
    layout->addWidget(name, kStretch[1]);
    layout->addWidget(pad, kStretch[2]);
    layout->addWidget(start, kStretch[3]);
    layout->addWidget(remove);
    return row;
}

void AutonumberEditor::rebuildRows()
{
    // takeAt() hands over the item, so it is deleted here, and returns null once the layout is
    // empty. The widget goes through deleteLater() because this can run inside the clicked signal
    // of a remove button in one of these rows, which must not be destroyed before its signal has
    // returned.
    while (QLayoutItem *item = rows_->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    for (int i = 0; i < controller_->series.size(); ++i)
        rows_->addWidget(seriesRow(i));
}

const QList<AutonumberCounter> &AutonumberEditor::counters() const
{
    // Gives a new field an empty list that lives long enough to be returned by reference.
    static const QList<AutonumberCounter> none;
    return autonumber_ ? autonumber_->counters() : none;
}

void AutonumberEditor::rebuildCounters()
{
    QLayout *flow = countersBox_->layout();
    while (QLayoutItem *item = flow->takeAt(0)) {
        // Unlike the series rows, the plates have no handlers that lead here, so they can be
        // deleted at once.
        delete item->widget();
        delete item;
    }
    const QList<AutonumberCounter> &counters = autonumber_->counters();
    countersBox_->setVisible(!counters.isEmpty());
    if (counters.isEmpty())
        return;
    flow->addWidget(mutedLabel(i18n::tr(QStringLiteral("cset.an_counters")) + u':', 12.5, QFont::DemiBold));
    for (const AutonumberCounter &counter : counters) {
        auto *plate = new QFrame;
        plate->setObjectName(QStringLiteral("anCounterPlate"));
        plate->setAttribute(Qt::WA_StyledBackground);
        // The selector names the plate because QLabel is itself a QFrame: a plain QFrame rule
        // would draw a border around each label inside as well.
        plate->setStyleSheet(QStringLiteral("QFrame#anCounterPlate { border: 1px solid %1; border-radius: 6px; }")
                                 .arg(T::border.name(QColor::HexArgb)));
        auto *row = ui::paddedRow(plate, {8, 3, 8, 3}, 0);
        row->addWidget(mutedLabel(counter.prefix + QStringLiteral(" \u2192 ")
                                 + i18n::tr(QStringLiteral("cset.an_next")) + u' ',
                             12.5));
        QLabel *code = plainLabel(counter.nextCode, 12.5, QFont::Bold);
        code->setObjectName(QStringLiteral("anNextCode"));
        row->addWidget(code);
        flow->addWidget(plate);
    }
}

void AutonumberEditor::showSyncing(bool syncing)
{
    // A disabled button keeps a second sync from being started by a click while one is running.
    syncButton_->setEnabled(!syncing);
    // The ring takes the icon's place; a blank icon keeps the text where it was.
    QPixmap blank(15, 15);
    // A new QPixmap has undefined content, so it must be filled before use.
    blank.fill(Qt::transparent);
    syncButton_->setIcon(syncing ? QIcon(blank) : icons::icon(QStringLiteral("sync"), &T::text));
    // Centred anew on each call, since the button has no final height yet in the constructor. With
    // a button 34 high and a ring 14 high, the ring sits at 10.
    syncSpinner_->move(12, (syncButton_->height() - syncSpinner_->sizeHint().height()) / 2);
    syncSpinner_->setVisible(syncing);
}

QCoro::Task<> AutonumberEditor::sync()
{
    // The editor can be destroyed while the coroutine is suspended, for instance when its dialog
    // closes. The guarded pointer is tested after the await, before any member is touched.
    QPointer self(this);
    showSyncing(true);
    // No value means that the sync succeeded; a value is the text to show instead of the success
    // message.
    const std::optional<QString> refusal = co_await autonumber_->sync();
    if (!self)
        co_return;
    // Made outside the await: GCC 12 destroys the temporaries of a ?: in a coroutine twice.
    const QString said = refusal ? *refusal : i18n::tr(QStringLiteral("cset.an_sync_done"));
    SnackBar::enqueue(this, said);
    showSyncing(false);
}
