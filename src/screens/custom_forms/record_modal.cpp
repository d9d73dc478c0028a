/*
 * Builds the dialog that adds or edits one record of a form whose fields are known only at run
 * time. Each field gets a block, and input() picks the widget by its type; the widgets write into
 * one JSON object, values_, which save() sends to the area. Inputs whose look depends on the value
 * are made anew by rebuild(), with the label and help text left in place. Relation and upload
 * fields run coroutines that may outlast the dialog, so they check a guard after each wait. A
 * refusal that names a field is marked at that field's block.
 */
#include "screens/custom_forms/record_modal.h"

#include "areas/custom_forms/custom_form_records.h"
#include "areas/custom_forms/custom_form_records_area.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "screens/custom_forms/custom_forms_kit.h"
#include "screens/custom_forms/record_inputs.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/clear_layout.h"
#include "ui/field_icons.h"
#include "ui/file_dialogs.h"
#include "ui/flow_layout.h"
#include "ui/growing_text_edit.h"
#include "ui/icons.h"
#include "ui/network_image.h"
#include "ui/plain_label.h"
#include "ui/progress_spinner.h"
#include "ui/width_grid.h"
#include "utils/detached.h"
#include "widgets/form/field_problems.h"
#include "widgets/form/form_frame.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

using namespace custom_forms_common;
namespace rules = custom_form_records;

namespace {

QString modalTr(const char *key) { return i18n::tr(QStringLiteral("pages.custom_form_view.") + QLatin1String(key)); }

using Pick = std::pair<qint64, QString>;

// The records of the related form to choose one from: a search box over the
// list, a clear entry when asked for.
class RelationPicker final : public QWidget
{
public:
    RelationPicker(qint64 formId, QList<qint64> exclude, bool allowClear)
        : search_(new RelationSearch(formId, std::move(exclude), this)), allowClear_(allowClear)
    {
        setObjectName(QStringLiteral("cfRelationPicker"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(14, 14, 14, 14);
        box_ = ui::searchField(QStringLiteral("cfRelationSearch"));
        box_->setPlaceholderText(modalTr("rel_search"));
        box_->setAccessibleName(modalTr("rel_search"));
        column->addWidget(box_);
        list_ = new QWidget;
        rows_ = ui::paddedColumn(list_, {0, 6, 0, 0}, 2);
        column->addWidget(list_, 1);
        pause_.setSingleShot(true);
        // Each keystroke restarts the wait, so keys less than 250 ms apart lead to one search:
        // "a", "b", "c" at 100 ms steps search once, for "abc", 250 ms after the last.
        pause_.setInterval(250);
        connect(&pause_, &QTimer::timeout, this, [this] { search_->search(box_->text()); });
        connect(box_, &QLineEdit::textEdited, this, [this] { pause_.start(); });
        connect(search_, &RelationSearch::changed, this, [this] { present(); });
        form::focusOnFirstShow(this, box_);
        // The empty search fills the list before anything is typed; present() follows so that the
        // picker shows its state at once instead of waiting for the next changed().
        search_->search(QString());
        present();
    }

private:
    QPushButton *entry(const QString &name, const QString &text, bool muted)
    {
        auto *button = new QPushButton(text);
        button->setObjectName(name);
        button->setFlat(true);
        button->setStyleSheet(QStringLiteral("text-align: left; padding: 6px 8px;"));
        if (muted) {
            QPalette colours = button->palette();
            colours.setColor(QPalette::ButtonText, T::muted);
            button->setPalette(colours);
        }
        rows_->addWidget(button);
        return button;
    }

    void present()
    {
        // Drawn from scratch out of the search's current state. The spinner stands alone only
        // while there is nothing to show yet; a load with items still at hand keeps them in the
        // list.
        ui::clearLayout(rows_);
        const QList<rules::RelationOption> &items = search_->items();
        if (search_->isLoading() && items.isEmpty()) {
            rows_->addWidget(new ProgressSpinner(24), 0, Qt::AlignCenter);
            rows_->addStretch(1);
            return;
        }
        if (allowClear_) {
            QPushButton *clear = entry(QStringLiteral("cfRelationClear"), modalTr("rel_clear"), true);
            // Id 0 with an empty text is the sign for "cleared", which choose() tests for, so 0
            // cannot stand for a record here.
            connect(clear, &QPushButton::clicked, this, [this] { responsive::closeRoute(this, QVariantList{0, QString()}); });
        }
        if (items.isEmpty() && !search_->isLoading())
            entry(QStringLiteral("cfRelationNone"), modalTr("rel_none"), true)->setEnabled(false);
        for (const rules::RelationOption &item : items) {
            QPushButton *row = entry(QStringLiteral("cfRelationItem"), item.label, false);
            // The item is captured by value, so the click does not depend on the list behind
            // items().
            connect(row, &QPushButton::clicked, this,
                    [this, item] { responsive::closeRoute(this, QVariantList{item.id, item.label}); });
        }
        rows_->addStretch(1);
    }

    RelationSearch *search_;
    bool allowClear_;
    QLineEdit *box_;
    QWidget *list_;
    QVBoxLayout *rows_;
    QTimer pause_;
};

QCoro::Task<std::optional<Pick>> pickRelation(QWidget *context, qint64 formId, QList<qint64> exclude, bool allowClear)
{
    const responsive::ContentBuilder build = [formId, exclude, allowClear](QWidget *) -> QWidget * {
        return new RelationPicker(formId, exclude, allowClear);
    };
    responsive::AppModalOptions options;
    options.maxWidth = 440;
    const std::optional<QVariantList> picked = co_await responsive::showAppModal<QVariantList>(context, build, options);
    // A dismissed picker gives no value. Both closing paths send exactly an id and a label, so
    // at(0) and at(1) are read only from such a pair.
    if (!picked || picked->size() != 2)
        co_return std::nullopt;
    co_return Pick{picked->at(0).toLongLong(), picked->at(1).toString()};
}

// A small removable chip: a text (or a picture) and a cross.
QWidget *removableChip(QWidget *content, const QString &removeName, std::function<void()> remove)
{
    auto *chip = new QFrame;
    chip->setObjectName(QStringLiteral("cfChip"));
    chip->setProperty("kind", QStringLiteral("chip"));
    auto *row = ui::paddedRow(chip, {8, 4, 4, 4}, 4);
    row->addWidget(content);
    row->addWidget(cfIconBtn(QStringLiteral("cfChipRemove"), QStringLiteral("close"), removeName, std::move(remove)));
    return chip;
}

// values_ is the one record of what has been entered; widgets show it and write back through
// set(). The maps are keyed by fieldKey: blocks_ holds a field's whole frame, where a refusal is
// marked, and slots_ the inner column that rebuild() empties and fills. Uploads are tracked apart:
// while uploading_ names any field, readyToSave() refuses and the save button is off.
class RecordModal final : public FormFrame
{
public:
    // Members are initialised in declaration order, and values_ is computed from fields_ and
    // record_, so it must stay below both. The base reads record.has_value() before record is
    // moved.
    RecordModal(CustomFormRecordsArea *area, QList<CustomFormField> fields, std::optional<CustomFormRecord> record,
                QMap<qint64, QString> relationLabels, QWidget *parent)
        : FormFrame("cfRecordModal", [this] { return save(); }, record.has_value(), parent, HeaderSave::none),
          area_(area), fields_(std::move(fields)), record_(std::move(record)), relLabels_(std::move(relationLabels)),
          values_(rules::initialValues(fields_, record_))
    {
        saveStep()->setQuietWhenSaved();
        auto *body = new QWidget;
        // Two columns from a width of 560, one below it: at 600 two neighbouring "half" fields
        // share a row, at 500 they stand one above the other.
        grid_ = new WidthGridLayout([](int width) { return width >= 560 ? 2 : 1; }, 14, body);
        grid_->setContentsMargins(0, 0, 0, 0);
        QSet<int> full;
        for (int i = 0; i < fields_.size(); ++i) {
            const CustomFormField &field = fields_[i];
            grid_->addWidget(block(field));
            // i is the widget's position in the grid as well, because each field adds exactly one
            // block. Any width other than "half" takes a whole row.
            if (field.width != u"half")
                full.insert(i);
        }
        grid_->setFullWidth(full);
        QWidget *footer = cancelSaveFooter(QStringLiteral("cfRecord"), QStringLiteral("save"));
        // Found by object name, so a change to the footer's naming would leave save_ null and
        // lockDuringUploads() without effect.
        save_ = footer->findChild<QPushButton *>(QStringLiteral("cfRecordSave"));
        // A save while a file is still on its way would send the record without it.
        connect(saveStep(), &FormSave::busyChanged, this, [this] { lockDuringUploads(); }, Qt::QueuedConnection);
        QWidget *first = fields_.isEmpty() ? nullptr : firstInputs_.value(fields_.first().fieldKey);
        setFrame(modalTr(record_ ? "edit_record" : "add_record"), body, first, footer, cfBodyPadding());
    }

    // Called here, where the members and overrides of this class still exist; the base destructor
    // runs only after they are gone.
    ~RecordModal() override { releaseFrame(); }

private:
    // ---- Values ----------------------------------------------------------------

    const Json &valueOf(const QString &key) const { return rules::valueAt(values_, key); }

    // Stores a value and, if the last refusal named this field, removes its mark, since the
    // refused value has been replaced. Edits of other fields leave the mark. The uploads write to
    // values_ directly and so skip this.
    void set(const QString &key, Json value)
    {
        rules::setValue(values_, key, std::move(value));
        if (errorField_ == key) {
            errorField_.reset();
            if (QWidget *b = blocks_.value(key))
                form::clearProblem(b);
        }
    }

    // Holds back a save that does not come through the disabled button.
    bool readyToSave() override { return uploading_.isEmpty(); }

    // Both conditions are tested on each call, so the end of an upload cannot enable the button
    // during a save, nor the end of a save during an upload. Through the queued busyChanged
    // connection it runs after the directly connected handlers, and so has the last word on the
    // button.
    void lockDuringUploads()
    {
        if (save_)
            save_->setEnabled(!isBusy() && uploading_.isEmpty());
    }

    QCoro::Task<std::optional<QString>> save()
    {
        // The dialog may be destroyed while the area saves, so self is tested before errorField_
        // is written; refusal belongs to the coroutine and can be returned either way.
        QPointer self(this);
        if (!area_)
            co_return i18n::tr(QStringLiteral("common.error"));
        const std::optional<qint64> id = record_ ? std::optional<qint64>(record_->id) : std::nullopt;
        const std::optional<CustomFormRecordsArea::SaveRefusal> refusal = co_await area_->saveRecord(id, values_);
        if (!refusal)
            co_return std::nullopt;
        if (self && refusal->field)
            errorField_ = refusal->field;
        co_return refusal->text;
    }

    // Relies on save() having set errorField_ before it returned the text. With errorField_ empty,
    // or a key that no block has, only the base's handling takes place.
    void refused(const QString &text) override
    {
        FormFrame::refused(text);
        if (QWidget *b = errorField_ ? blocks_.value(*errorField_) : nullptr)
            faultAt(b, text);
    }

    // ---- Layout ----------------------------------------------------------------

    QWidget *block(const CustomFormField &field)
    {
        auto *frame = new QFrame;
        frame->setObjectName(QStringLiteral("cfRecordField_") + field.fieldKey);
        auto *column = ui::bareColumn(frame, 6);
        QString caption = field.label;
        if (field.isRequired)
            caption += QStringLiteral(" *");
        QLabel *label = mutedLabel(caption, 12.5, QFont::DemiBold);
        column->addWidget(label);
        // The slot keeps the input apart from the label and help text, so rebuild() can replace
        // the input without disturbing their order.
        auto *slot = ui::addSlot(column);
        slots_.insert(field.fieldKey, slot);
        QWidget *input = this->input(field);
        slot->addWidget(input);
        label->setBuddy(input);
        // Serves the constructor's choice of the first input. rebuild() does not update it, so a
        // pointer from here should not be used once the dialog is in use.
        firstInputs_.insert(field.fieldKey, input);
        if (field.helpText && !field.helpText->isEmpty())
            column->addWidget(cfHelp(*field.helpText));
        blocks_.insert(field.fieldKey, frame);
        return frame;
    }

    // Builds the input of a field again, for those whose look follows the value.
    void rebuild(const CustomFormField &field)
    {
        QVBoxLayout *slot = slots_.value(field.fieldKey);
        if (!slot)
            return;
        // The stars and the chip crosses get here from a click inside the slot being emptied, so
        // nothing after the call may rely on the clicked widget.
        ui::clearLayout(slot);
        slot->addWidget(input(field));
    }

    QLineEdit *line(const CustomFormField &field)
    {
        auto *edit = new QLineEdit(models::asString(valueOf(field.fieldKey)));
        edit->setObjectName(QStringLiteral("cfRecordInput_") + field.fieldKey);
        edit->setPlaceholderText(field.placeholder.value_or(QString()));
        edit->setAccessibleName(field.label);
        return edit;
    }

    // Chooses the widget by fieldType and wires it to the field's key. rebuild() calls it again,
    // so each branch must start from the stored value and not from an earlier widget. Types
    // without a branch, unknown ones included, end up as a single text line.
    QWidget *input(const CustomFormField &field)
    {
        const QString key = field.fieldKey;
        const QString type = field.fieldType;
        const Json &value = valueOf(key);
        if (type == u"textarea") {
            auto *edit = new GrowingTextEdit(3, 8);
            edit->setObjectName(QStringLiteral("cfRecordInput_") + key);
            edit->setPlainText(models::asString(value));
            edit->setPlaceholderText(field.placeholder.value_or(QString()));
            edit->setAccessibleName(field.label);
            edit->setTabChangesFocus(true);
            // Connected after the text is filled in, so the stored value is not reported as an
            // edit; QPlainTextEdit has no signal for user edits alone.
            connect(edit, &QPlainTextEdit::textChanged, this, [this, key, edit] { set(key, edit->toPlainText()); });
            return edit;
        }
        if (type == u"number" || type == u"decimal" || type == u"money") {
            QLineEdit *edit = line(field);
            const bool whole = type == u"number";
            // The pattern limits the characters, not their order: "number" takes digits and minus,
            // the other two also dot and comma. The value is handed on as text, for those two
            // through decimalText() first.
            edit->setValidator(new QRegularExpressionValidator(
                QRegularExpression(whole ? QStringLiteral("[-0-9]*") : QStringLiteral("[-0-9.,]*")), edit));
            edit->setInputMethodHints(whole ? Qt::ImhPreferNumbers : Qt::ImhFormattedNumbersOnly);
            connect(edit, &QLineEdit::textEdited, this,
                    [this, key, whole](const QString &text) { set(key, whole ? text : rules::decimalText(text)); });
            return edit;
        }
        if (type == u"date")
            return named(new DatePickField(models::asString(value), [this, key](const QString &day) { set(key, day); }), field);
        if (type == u"time")
            return named(new TimePickField(models::asString(value), [this, key](const QString &t) { set(key, t); }), field);
        if (type == u"datetime")
            return dateTimeInput(field);
        if (type == u"select")
            return selectInput(field);
        if (type == u"radio")
            return radioInput(field);
        if (type == u"multiselect")
            return multiInput(field);
        if (type == u"checkbox") {
            // A checkbox has no use for a placeholder, so that text becomes the caption beside the
            // box, with a plain yes as the fallback.
            const QString label = field.placeholder && !field.placeholder->isEmpty() ? *field.placeholder : modalTr("yes");
            QCheckBox *box = cfCheck(QStringLiteral("cfRecordInput_") + key, label, models::asBool(value),
                                     [this, key](bool on) { set(key, on); });
            box->setAccessibleName(field.label);
            return box;
        }
        if (type == u"rating")
            return ratingInput(field);
        if (type == u"gps")
            return gpsInput(field);
        if (type == u"color")
            return colorInput(field);
        if (type == u"image" || type == u"gallery" || type == u"file")
            return uploadInput(field);
        if (type == u"relation")
            return relationInput(field);
        QLineEdit *edit = line(field);
        // Of the types that get here, "text" and those missing from filterableTypes() stop at 500
        // characters; the others keep QLineEdit's own limit.
        if (type == u"text" || !rules::filterableTypes().contains(type))
            edit->setMaxLength(500);
        if (type == u"email")
            edit->setInputMethodHints(Qt::ImhEmailCharactersOnly);
        else if (type == u"phone")
            edit->setInputMethodHints(Qt::ImhDialableCharactersOnly);
        else if (type == u"url")
            edit->setInputMethodHints(Qt::ImhUrlCharactersOnly);
        connect(edit, &QLineEdit::textEdited, this, [this, key](const QString &text) { set(key, text); });
        return edit;
    }

    QWidget *named(QWidget *input, const CustomFormField &field)
    {
        input->setObjectName(QStringLiteral("cfRecordInput_") + field.fieldKey);
        input->setAccessibleName(field.label);
        return input;
    }

    QWidget *dateTimeInput(const CustomFormField &field)
    {
        const QString key = field.fieldKey;
        const auto [date, time] = rules::dateTimeParts(models::asString(valueOf(key)));
        auto *row = new QWidget;
        auto *layout = ui::bareRow(row, 8);
        // No callbacks yet: each handler needs both pickers, so they are attached with
        // setOnChanged() once both exist.
        auto *day = new DatePickField(date, nullptr);
        auto *clock = new TimePickField(time, nullptr);
        const auto store = [this, key, day, clock](QString d, QString t) {
            set(key, rules::dateTimeValue(d, t));
            // setValue() does not report a change, so writing both displays here cannot call store
            // again. Clearing the day empties the clock too, because a time is shown only next to
            // a date.
            day->setValue(d);
            clock->setValue(d.isEmpty() ? QString() : t);
        };
        day->setObjectName(QStringLiteral("cfRecordInput_") + key + QStringLiteral("_date"));
        clock->setObjectName(QStringLiteral("cfRecordInput_") + key + QStringLiteral("_time"));
        day->setAccessibleName(field.label);
        clock->setAccessibleName(field.label + QStringLiteral(" ") + i18n::tr(QStringLiteral("common.selectTime")));
        layout->addWidget(day, 3);
        layout->addWidget(clock, 2);
        QPointer<DatePickField> dayGuard(day);
        QPointer<TimePickField> clockGuard(clock);
        dayChanged_.insert(key, [store, clockGuard](const QString &d) { store(d, clockGuard ? clockGuard->text() : QString()); });
        timeChanged_.insert(key, [store, dayGuard](const QString &t) {
            // A time picked before any date is today's; a cleared one keeps the date as it is.
            QString d = dayGuard ? dayGuard->text() : QString();
            if (d.isEmpty() && !t.isEmpty())
                d = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
            store(d, t);
        });
        // value() returns a copy of the handler, and both maps were filled above; an absent key
        // would give an empty function, and calling that throws.
        day->setOnChanged([this, key](const QString &d) { dayChanged_.value(key)(d); });
        clock->setOnChanged([this, key](const QString &t) { timeChanged_.value(key)(t); });
        return row;
    }

    QWidget *selectInput(const CustomFormField &field)
    {
        const QString key = field.fieldKey;
        // The first entry carries an empty string, so choosing the dash passes an empty text to
        // set(), as does a selection without a value.
        QList<CfItem> items = {{QString(), i18n::kDash}};
        for (const QString &choice : field.choices())
            items.append({choice, models::textForm(field.choiceLabel(Json(choice)))});
        // Null is passed on as an invalid QVariant; anything else is compared in its text form,
        // the form the choices have.
        const Json &value = valueOf(key);
        QComboBox *box = cfDropdown(QStringLiteral("cfRecordInput_") + key, items,
                                    value.is_null() ? QVariant() : QVariant(models::textForm(value)),
                                    [this, key](const QVariant &chosen) { set(key, chosen.isValid() ? chosen.toString() : QString()); });
        box->setAccessibleName(field.label);
        return box;
    }

    // The row of a field's choices, wrapping; `flow` takes them.
    QWidget *choiceGroup(const CustomFormField &field, FlowLayout *&flow)
    {
        auto *group = new QWidget;
        group->setObjectName(QStringLiteral("cfRecordInput_") + field.fieldKey);
        group->setAccessibleName(field.label);
        flow = ui::paddedFlow(group, {}, 14, 4);
        return group;
    }

    QWidget *radioInput(const CustomFormField &field)
    {
        const QString key = field.fieldKey;
        FlowLayout *flow = nullptr;
        QWidget *group = choiceGroup(field, flow);
        auto *buttons = new QButtonGroup(group);
        // A stored value that matches no choice leaves all buttons unchecked, and it stays in
        // values_ until one is clicked.
        const QString current = models::asString(valueOf(key));
        for (const QString &choice : field.choices()) {
            auto *radio = new QRadioButton(models::textForm(field.choiceLabel(Json(choice))));
            radio->setChecked(choice == current);
            buttons->addButton(radio);
            connect(radio, &QRadioButton::clicked, this, [this, key, choice] { set(key, choice); });
            flow->addWidget(radio);
        }
        // One Tab stop for the group, on its choice (the arrows move between them).
        const auto oneStop = [buttons] {
            // Without a checked button the first takes the Tab stop; with no choices stop is null
            // and the loop has nothing to do. The others keep ClickFocus, so the mouse still
            // reaches them. buttonToggled runs this again, so the stop moves with the choice.
            QAbstractButton *stop = buttons->checkedButton() ? buttons->checkedButton()
                                                             : (buttons->buttons().isEmpty() ? nullptr : buttons->buttons().first());
            for (QAbstractButton *b : buttons->buttons())
                b->setFocusPolicy(b == stop ? Qt::StrongFocus : Qt::ClickFocus);
        };
        connect(buttons, &QButtonGroup::buttonToggled, group, oneStop);
        oneStop();
        return group;
    }

    QWidget *multiInput(const CustomFormField &field)
    {
        const QString key = field.fieldKey;
        FlowLayout *flow = nullptr;
        QWidget *group = choiceGroup(field, flow);
        QStringList selected;
        for (const Json &item : rules::listOf(valueOf(key)))
            selected.append(models::textForm(item));
        for (const QString &choice : field.choices()) {
            flow->addWidget(cfCheck(QStringLiteral("cfRecordChoice"), models::textForm(field.choiceLabel(Json(choice))),
                                    selected.contains(choice), [this, key, choice](bool on) {
                                        // Reads the value anew on each click, as the other boxes
                                        // may have changed it since the build. The choice is
                                        // removed before it is appended, so it can't be there
                                        // twice: from ["a", "b"], unticking "a" and ticking it
                                        // again gives ["b", "a"]. Stored entries that no choice
                                        // matches are kept.
                                        QStringList now;
                                        for (const Json &item : rules::listOf(valueOf(key)))
                                            now.append(models::textForm(item));
                                        now.removeAll(choice);
                                        if (on)
                                            now.append(choice);
                                        Json list = Json::array();
                                        for (const QString &c : now)
                                            list.push_back(c);
                                        set(key, list);
                                    }));
        }
        return group;
    }

    QWidget *ratingInput(const CustomFormField &field)
    {
        const QString key = field.fieldKey;
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("cfRecordInput_") + key);
        row->setAccessibleName(field.label);
        auto *layout = ui::bareRow(row, 2);
        const int stars = rules::starCount(field.options);
        const int rating = int(models::asInt(valueOf(key)));
        for (int star = 1; star <= stars; ++star) {
            // With a rating of 3, stars 1 to 3 are filled and 4 and up are outlines.
            const bool filled = rating >= star;
            // The current rating is read at the click, and ratingAfterTap() decides what it
            // becomes. rebuild() then draws the row anew, as icon and colour are fixed when a star
            // is made.
            QToolButton *button = cfIconBtn(QStringLiteral("cfRecordStar"), filled ? QStringLiteral("star") : QStringLiteral("star_border"),
                                            field.label + u' ' + QString::number(star), [this, field, star] {
                                                set(field.fieldKey, rules::ratingAfterTap(int(models::asInt(valueOf(field.fieldKey))), star));
                                                rebuild(field);
                                            }, filled ? palette::amber : T::muted);
            button->setProperty("filled", filled);
            layout->addWidget(button);
        }
        layout->addStretch(1);
        return row;
    }

    QWidget *gpsInput(const CustomFormField &field)
    {
        const QString key = field.fieldKey;
        const std::optional<rules::GeoPoint> stored = rules::gpsOf(valueOf(key));
        auto *box = new QWidget;
        auto *column = ui::bareColumn(box, 8);
        NetworkImageOptions options;
        options.radius = 8;
        options.description = field.label;
        // The image starts without an address; show() gives it one when there is a point to show.
        auto *preview = new NetworkImage(QUrl(), QSize(640, 180), options);
        preview->setObjectName(QStringLiteral("cfGpsPreview"));
        preview->setFixedHeight(180);
        preview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        preview->setFallback(new QWidget);
        column->addWidget(preview);
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        const auto coordinate = [&](const char *suffix, const char *hint, std::optional<double> shown) {
            auto *edit = new QLineEdit(shown ? models::textForm(Json(*shown)) : QString());
            edit->setObjectName(QStringLiteral("cfRecordInput_") + key + u'_' + QLatin1String(suffix));
            edit->setPlaceholderText(modalTr(hint));
            edit->setAccessibleName(field.label + u' ' + modalTr(hint));
            edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
            row->addWidget(edit, 1);
            return edit;
        };
        QLineEdit *lat = coordinate("lat", "latitude", stored ? std::optional<double>(stored->lat) : std::nullopt);
        QLineEdit *lng = coordinate("lng", "longitude", stored ? std::optional<double>(stored->lng) : std::nullopt);
        QToolButton *open = cfIconBtn(QStringLiteral("cfGpsOpen"), QStringLiteral("open_in_new"), QStringLiteral("OpenStreetMap"),
                                      [this, key] {
                                          // The point is read at the click, so the link follows
                                          // the latest edit and not the value at the time of
                                          // building.
                                          if (const std::optional<rules::GeoPoint> p = rules::gpsOf(valueOf(key)))
                                              cfOpenUrl(this, rules::webMapLink(*p));
                                      });
        row->addWidget(open);
        column->addLayout(row);
        // Reads the point back from values_ instead of the two lines, so the preview and the
        // button follow what would be saved. Without a readable point the preview is hidden, the
        // button is off, and the last address stays in the hidden image.
        const auto show = [this, key, preview, open] {
            const std::optional<rules::GeoPoint> p = rules::gpsOf(valueOf(key));
            preview->setVisible(p.has_value());
            open->setEnabled(p.has_value());
            if (p)
                preview->setUrl(QUrl(rules::pointPreviewUrl(*p)));
        };
        // An edit of either line stores both, since a point is one value made of the two texts.
        for (QLineEdit *edit : {lat, lng}) {
            connect(edit, &QLineEdit::textEdited, this, [this, key, lat, lng, show] {
                set(key, rules::gpsValue(lat->text(), lng->text()));
                show();
            });
        }
        show();
        return box;
    }

    QWidget *colorInput(const CustomFormField &field)
    {
        const QString key = field.fieldKey;
        const QString stored = models::asString(valueOf(key));
        auto *box = new QWidget;
        auto *column = ui::bareColumn(box, 8);
        auto *row = ui::rowIn(column, 10);
        auto *swatch = new QFrame;
        swatch->setObjectName(QStringLiteral("cfColorSwatch"));
        swatch->setFixedSize(40, 40);
        row->addWidget(swatch);
        auto *edit = new QLineEdit(stored);
        edit->setObjectName(QStringLiteral("cfRecordInput_") + key);
        edit->setPlaceholderText(QStringLiteral("#2d5ee5"));
        // Long enough for "#" and eight hex digits, such as "#ff2d5ee5".
        edit->setMaxLength(9);
        edit->setAccessibleName(field.label);
        row->addWidget(edit, 1);
        auto *presets = new QWidget;
        auto *flow = ui::paddedFlow(presets, {}, 6, 6);
        QList<QToolButton *> buttons;
        for (const QString &preset : rules::colorPresets()) {
            auto *button = new QToolButton;
            button->setObjectName(QStringLiteral("cfColorPreset"));
            button->setProperty("color", preset);
            button->setFixedSize(24, 24);
            button->setAccessibleName(preset);
            button->setToolTip(preset);
            button->setCursor(Qt::PointingHandCursor);
            buttons.append(button);
            flow->addWidget(button);
        }
        column->addWidget(presets);
        const auto show = [swatch, buttons](const QString &text) {
            // An empty value is drawn as the first preset, which is then also marked as chosen,
            // but nothing is stored: values_ stays as it is until the user types or clicks. Text
            // that is no colour gives a transparent swatch.
            const QString shown = text.isEmpty() ? rules::colorPresets().first() : text;
            const QColor colour = rules::parseColor(shown).value_or(QColor(Qt::transparent));
            swatch->setStyleSheet(QStringLiteral("QFrame#cfColorSwatch { border-radius: 8px; border: 1px solid %1; background: %2; }")
                                      .arg(T::border.name(), colour.name(QColor::HexArgb)));
            for (QToolButton *button : buttons) {
                const QString preset = button->property("color").toString();
                // Case is ignored, so a typed "#2D5EE5" marks a preset written "#2d5ee5".
                const bool chosen = preset.compare(shown.trimmed(), Qt::CaseInsensitive) == 0;
                button->setProperty("chosen", chosen);
                button->setStyleSheet(QStringLiteral("QToolButton { border-radius: 5px; background: %1; border: %2px solid %3; }")
                                          .arg(preset, chosen ? QStringLiteral("2") : QStringLiteral("1"),
                                               (chosen ? T::accent : T::border).name()));
            }
        };
        connect(edit, &QLineEdit::textEdited, this, [this, key, show](const QString &text) {
            set(key, text.trimmed());
            show(text.trimmed());
        });
        for (QToolButton *button : buttons) {
            connect(button, &QToolButton::clicked, this, [this, key, edit, button, show] {
                const QString preset = button->property("color").toString();
                // setText() does not emit textEdited, so the value and the swatch have to be
                // updated here as well.
                edit->setText(preset);
                set(key, preset);
                show(preset);
            });
        }
        show(stored);
        return box;
    }

    // ---- Uploads ---------------------------------------------------------------

    QWidget *uploadInput(const CustomFormField &field)
    {
        const QString key = field.fieldKey;
        const QString type = field.fieldType;
        auto *box = new QWidget;
        auto *column = ui::bareColumn(box, 8);
        // Read once when the widget is built; pickAndUpload() therefore rebuilds the input after
        // it adds the key and again after it removes it.
        const bool busy = uploading_.contains(key);
        QPushButton *area = cfSecondaryBtn(QStringLiteral("cfRecordUpload_") + key, modalTr("upload_hint"),
                                           busy ? QStringLiteral("hourglass_top") : QStringLiteral("cloud_upload"));
        area->setAccessibleName(field.label + QStringLiteral(": ") + modalTr("upload_hint"));
        area->setEnabled(!busy);
        area->setMinimumHeight(56);
        connect(area, &QPushButton::clicked, this, [this, field] { utils::detached(pickAndUpload(field), "record upload"); });
        column->addWidget(area);
        const Json &value = valueOf(key);
        QList<Json> files;
        // Entries that are not objects are left out, so the position given to fileChip() counts
        // objects only and can differ from the position in the stored list.
        if (type == u"gallery" && value.is_array()) {
            for (const Json &item : value) {
                if (item.is_object())
                    files.append(item);
            }
        } else if (type != u"gallery" && value.is_object()) {
            files.append(value);
        }
        if (!files.isEmpty()) {
            auto *chips = new QWidget;
            auto *flow = ui::paddedFlow(chips, {}, 8, 8);
            for (int i = 0; i < files.size(); ++i)
                flow->addWidget(fileChip(field, files[i], i));
            column->addWidget(chips);
        }
        return box;
    }

    QWidget *fileChip(const CustomFormField &field, const Json &file, int index)
    {
        const QString name = models::asString(models::member(file, "name"), QStringLiteral("file"));
        const auto remove = [this, field, index] {
            if (field.fieldType == u"gallery") {
                Json list = valueOf(field.fieldKey).is_array() ? valueOf(field.fieldKey) : Json::array();
                int objects = -1;
                for (auto it = list.begin(); it != list.end(); ++it) {
                    // Counts objects the way uploadInput() did. In [{A}, null, {B}] index 1 passes
                    // {A} as 0, skips null and erases {B}. The loop must stop there, as erase()
                    // invalidates the iterator.
                    if (it->is_object() && ++objects == index) {
                        list.erase(it);
                        break;
                    }
                }
                set(field.fieldKey, list);
            } else {
                set(field.fieldKey, Json());
            }
            rebuild(field);
        };
        const QString removeName = i18n::tr(QStringLiteral("common.delete")) + u' ' + name;
        if (field.fieldType == u"file") {
            QLabel *text = plainLabel(name, 12.5);
            text->setObjectName(QStringLiteral("cfFileName"));
            text->setMaximumWidth(220);
            auto *content = new QWidget;
            auto *row = new QHBoxLayout(content);
            row->setContentsMargins(0, 0, 0, 0);
            row->addWidget(iconLabel(QStringLiteral("attach_file"), T::muted, 15));
            row->addWidget(text);
            return removableChip(content, removeName, remove);
        }
        NetworkImageOptions options;
        options.radius = 8;
        options.description = name;
        auto *thumb = new NetworkImage(QUrl(CustomFormRecordsArea::publicUrl(models::asString(models::member(file, "url")))),
                                       QSize(84, 84), options);
        thumb->setObjectName(QStringLiteral("cfThumb"));
        thumb->setFixedSize(84, 84);
        return removableChip(thumb, removeName, remove);
    }

    // field is taken by value because the coroutine goes on after the caller has returned.
    QCoro::Task<> pickAndUpload(CustomFormField field)
    {
        QPointer self(this);
        const QString key = field.fieldKey;
        const bool images = field.fieldType != u"file";
        const QString filter = images ? QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.webp *.bmp)") : QString();
        QStringList paths;
        if (field.fieldType == u"gallery") {
            paths = co_await file_dialogs::askOpenPaths(this, field.label, filter);
        } else {
            const QString path = co_await file_dialogs::askOpenPath(this, field.label, filter);
            if (!path.isEmpty())
                paths.append(path);
        }
        if (!self || paths.isEmpty())
            co_return;
        // The key must be in uploading_ before the next two calls, since both read it: one turns
        // the save button off, the other draws the busy upload button.
        uploading_.append(key);
        lockDuringUploads();
        rebuild(field);
        for (const QString &path : paths) {
            // Files go up one at a time, so the gallery keeps the chosen order. If the second of
            // three fails, the first is already in values_ and stays, and the third is not sent.
            const Fetched<Json> stored = co_await CustomFormRecordsArea::upload(path);
            if (!self)
                co_return;
            if (!stored.ok()) {
                cfToast(this, *stored.failure, true);
                break;
            }
            // Straight into the values: an outline the server drew stays.
            if (field.fieldType == u"gallery") {
                // The list is fetched again for each file, because chips can be removed while an
                // upload is on its way.
                Json list = valueOf(key).is_array() ? valueOf(key) : Json::array();
                list.push_back(stored.value);
                values_[key.toStdString()] = list;
            } else {
                values_[key.toStdString()] = stored.value;
            }
        }
        // Reached after a failure as well as after the last file, so the field does not stay
        // locked.
        uploading_.removeAll(key);
        lockDuringUploads();
        rebuild(field);
    }

    // ---- Relations -------------------------------------------------------------

    QString relLabel(qint64 id) const { return relLabels_.value(id, u'#' + QString::number(id)); }

    QWidget *relationInput(const CustomFormField &field)
    {
        const QString key = field.fieldKey;
        const QList<qint64> selected = rules::selectedIds(valueOf(key));
        const bool multiple = field.relationMultiple();
        auto *box = new QWidget;
        auto *column = ui::bareColumn(box, 6);
        const QString hint = modalTr(field.relationFormId ? "rel_search" : "rel_missing");
        // A single relation shows its chosen record on the button itself; a multiple one keeps the
        // search hint there and lists its records as chips below.
        auto *button = new QPushButton(!multiple && !selected.isEmpty() ? relLabel(selected.first()) : hint);
        button->setObjectName(QStringLiteral("cfRecordInput_") + key);
        button->setAccessibleName(field.label);
        button->setIcon(icons::icon(QStringLiteral("search"), T::muted));
        button->setLayoutDirection(Qt::RightToLeft);
        button->setStyleSheet(QStringLiteral("text-align: left; padding: 9px 12px;"));
        // Without a linked form there is nothing to search, so the button carries the
        // "rel_missing" text and is disabled.
        button->setEnabled(field.relationFormId.has_value());
        if (field.relationFormId)
            button->setCursor(Qt::PointingHandCursor);
        connect(button, &QPushButton::clicked, this, [this, field] { utils::detached(choose(field), "relation pick"); });
        column->addWidget(button);
        if (multiple && !selected.isEmpty()) {
            auto *chips = new QWidget;
            auto *flow = ui::paddedFlow(chips, {}, 6, 6);
            for (qint64 id : selected) {
                QLabel *text = plainLabel(relLabel(id), 12.5);
                text->setObjectName(QStringLiteral("cfRelationChip"));
                flow->addWidget(removableChip(text, i18n::tr(QStringLiteral("common.delete")) + u' ' + relLabel(id), [this, field, id] {
                    Json rest = Json::array();
                    // The ids are read at the click; removing 7 from [4, 7, 9] stores [4, 9].
                    for (qint64 kept : rules::selectedIds(valueOf(field.fieldKey))) {
                        if (kept != id)
                            rest.push_back(kept);
                    }
                    set(field.fieldKey, rest);
                    rebuild(field);
                }));
            }
            column->addWidget(chips);
        }
        return box;
    }

    QCoro::Task<> choose(CustomFormField field)
    {
        QPointer self(this);
        if (!field.relationFormId)
            co_return;
        // The selection as it was when the picker opened; the new list below is built from it.
        const QList<qint64> selected = rules::selectedIds(valueOf(field.fieldKey));
        const bool multiple = field.relationMultiple();
        // Locals, not temporaries of the awaited call: GCC 12 destroys those twice.
        const QList<qint64> exclude = multiple ? selected : QList<qint64>();
        // Clearing is offered only for a single relation with a choice; a multiple one hides
        // records already chosen and removes them by their chips.
        const bool allowClear = !multiple && !selected.isEmpty();
        const std::optional<Pick> picked = co_await pickRelation(this, *field.relationFormId, exclude, allowClear);
        if (!self || !picked)
            co_return;
        if (picked->first == 0) {
            set(field.fieldKey, Json());
        } else {
            // The label has to be in the map before rebuild(), or the button or chip would show
            // only "#" and the id.
            relLabels_.insert(picked->first, picked->second);
            if (multiple) {
                Json list = Json::array();
                for (qint64 id : selected)
                    list.push_back(id);
                // From [4, 7], picking 9 stores [4, 7, 9], and an id already there is not added
                // twice. A single relation stores the bare id, not a list.
                if (!selected.contains(picked->first))
                    list.push_back(picked->first);
                set(field.fieldKey, list);
            } else {
                set(field.fieldKey, picked->first);
            }
        }
        rebuild(field);
    }

    QPointer<CustomFormRecordsArea> area_;
    QList<CustomFormField> fields_;
    std::optional<CustomFormRecord> record_;
    // Labels known so far, extended by choose(); an id without one is shown as, say, "#12".
    QMap<qint64, QString> relLabels_;
    Json values_;
    QStringList uploading_;
    // Set by save(), read by refused(), and cleared by set() when that field is edited.
    std::optional<QString> errorField_;
    WidthGridLayout *grid_ = nullptr;
    QPointer<QPushButton> save_;
    QMap<QString, QWidget *> blocks_;
    QMap<QString, QWidget *> firstInputs_;
    QMap<QString, QVBoxLayout *> slots_;
    QMap<QString, std::function<void(const QString &)>> dayChanged_;
    QMap<QString, std::function<void(const QString &)>> timeChanged_;
};

} // namespace

namespace record_modal {

// Gives true only for a dialog that reported a save. The fields, record and labels are copied into
// the dialog, so edits do not reach the caller's own.
QCoro::Task<bool> open(QWidget *context, CustomFormRecordsArea *area, QList<CustomFormField> fields,
                       std::optional<CustomFormRecord> record, QMap<qint64, QString> relationLabels)
{
    const responsive::ContentBuilder build = [area, fields, record, relationLabels](QWidget *parent) -> QWidget * {
        return new RecordModal(area, fields, record, relationLabels, parent);
    };
    const std::optional<bool> saved = co_await showCfModal<bool>(context, build, 820);
    co_return saved.value_or(false);
}

} // namespace record_modal
