/*
 * Builds the editing control for one custom field, chosen by its field type, and the preview of
 * the next autonumber code. An input shows the value held by the shared controller, and on a user
 * change writes the new value back before calling the callback, so the callback finds the
 * controller up to date. Starting values are put in before the signals are connected, so building
 * an input writes nothing. Pickers, dialogs and uploads run as detached coroutines that can
 * outlast their widget, so they test a guarded pointer after a wait before touching members.
 */
#include "widgets/custom_field_editors.h"

#include "areas/custom_fields/autonumber_area.h"
#include "areas/custom_fields/custom_fields_area.h"
#include "custom_fields/controller.h"
#include "custom_fields/values.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/chips.h"
#include "ui/date_time_pickers.h"
#include "ui/file_dialogs.h"
#include "ui/flow_layout.h"
#include "ui/hover_feedback.h"
#include "ui/icons.h"
#include "ui/progress_spinner.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <cmath>

using namespace models;

namespace {

// The number is read as alpha, red, green, blue: FF is fully opaque and EF4444 the red. The style
// sheet below takes it through name(), which gives "#ef4444" without the alpha.
const QColor kErrorRed = QColor::fromRgba(0xFFEF4444);

using Controller = std::shared_ptr<CustomFieldsController>;
using Changed = std::function<void()>;

// The object name by which an input can be found. The suffix tells apart two edits of one field: a
// field "place" gives "cfInput_place" for the GPS box and "cfInput_place_lat" for its latitude
// edit.
QString inputName(const CustomFieldDef &def, const char *suffix = "")
{
    return QStringLiteral("cfInput_") + def.fieldName + QLatin1String(suffix);
}

// Makes the edit without a parent. The caller has to give it one, either with setParent or by
// putting it into a layout, otherwise nobody owns it.
QLineEdit *lineEdit(const CustomFieldDef &def, const QString &text)
{
    auto *edit = new QLineEdit(text);
    edit->setObjectName(inputName(def));
    edit->setAccessibleName(def.fieldLabel);
    edit->setPlaceholderText(def.placeholder.value_or(QString()));
    edit->setEnabled(!def.isReadonly);
    return edit;
}

// The red line under an input whose text is not a number.
QLabel *errorLine(const CustomFieldDef &def)
{
    auto *label = new QLabel(i18n::tr(QStringLiteral("cf.notANumber")));
    label->setObjectName(QStringLiteral("cfError_") + def.fieldName);
    label->setTextFormat(Qt::PlainText);
    label->setFont(theme::font(11.5));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(kErrorRed.name()));
    // Hidden explicitly, so that showing the parent does not bring it up. The callers switch it on
    // when a text cannot be read.
    label->setVisible(false);
    return label;
}

// Stacks the widgets with a gap of 4. Adding them to the layout makes the box their parent, so it
// owns parentless edits and labels from then on.
QWidget *column(QWidget *parent, QList<QWidget *> children)
{
    auto *box = new QWidget(parent);
    auto *layout = ui::bareColumn(box, 4);
    for (QWidget *child : children)
        layout->addWidget(child);
    return box;
}

// Text, url, e-mail, phone and form relation (a record id): the whole text, untrimmed.
QWidget *textInput(const CustomFieldDef &def, Controller c, Changed changed, QWidget *parent)
{
    QLineEdit *edit = lineEdit(def, asString(c->value(def.fieldName)));
    edit->setParent(parent);
    if (def.fieldType == CfType::url)
        edit->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    else if (def.fieldType == CfType::email)
        edit->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    else if (def.fieldType == CfType::phone)
        edit->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    else if (def.fieldType == CfType::form)
        edit->setInputMethodHints(Qt::ImhDigitsOnly);
    // The lambda keeps copies of the name, the controller pointer and the callback, because the
    // definition is only a reference valid during the call. With the edit as context object the
    // connection ends together with it.
    QObject::connect(edit, &QLineEdit::textChanged, edit, [name = def.fieldName, c, changed](const QString &text) {
        c->set(name, text);
        changed();
    });
    return edit;
}

QWidget *textAreaInput(const CustomFieldDef &def, Controller c, Changed changed, QWidget *parent)
{
    auto *edit = new QPlainTextEdit(asString(c->value(def.fieldName)), parent);
    edit->setObjectName(inputName(def));
    edit->setAccessibleName(def.fieldLabel);
    edit->setPlaceholderText(def.placeholder.value_or(QString()));
    edit->setEnabled(!def.isReadonly);
    // Tab moves on to the next input of the form instead of putting a tab character into the text.
    edit->setTabChangesFocus(true);
    const QFontMetrics metrics(edit->font());
    // Room for four lines plus the document margin above and below and 14 pixels for the frame and
    // padding. With a line spacing of 16 and a margin of 4 that is 64 + 8 + 14 = 86.
    edit->setFixedHeight(metrics.lineSpacing() * 4 + 2 * int(edit->document()->documentMargin()) + 14);
    // This signal carries no text, unlike the one of a line edit, so the lambda reads the whole
    // text from the edit itself.
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, name = def.fieldName, c, changed] {
        c->set(name, edit->toPlainText());
        changed();
    });
    return edit;
}

// Number and decimal: only their characters can be typed; a text that is still
// not a number ("-", "1-2", "1.2.3") is flagged under the input.
QWidget *numberInput(const CustomFieldDef &def, Controller c, Changed changed, QWidget *parent)
{
    const bool decimal = def.fieldType == CfType::decimal;
    QLineEdit *edit = lineEdit(def, asString(c->value(def.fieldName)));
    // The pattern limits the characters and not their order, so "1-2" can be typed. That leaves
    // half-typed numbers such as "-" possible and hands the real judgement to the check below. The
    // point is accepted for decimals only.
    const QRegularExpression allowed(decimal ? QStringLiteral("[0-9.\\-]*") : QStringLiteral("[0-9-]*"));
    edit->setValidator(new QRegularExpressionValidator(allowed, edit));
    edit->setInputMethodHints(decimal ? Qt::ImhFormattedNumbersOnly : Qt::ImhDigitsOnly);
    QLabel *error = errorLine(def);
    QWidget *box = column(parent, {edit, error});
    // Shows or hides the red line for a value. It captures the label by pointer, which stays valid
    // for the connection below because edit and label are children of the same box.
    const auto check = [error, type = def.fieldType](const Json &value) {
        error->setVisible(!custom_fields::readsAsNumber(type, value));
    };
    // Flags a stored value that is no number right away, before any typing. It has to come after
    // the label got its parent: a parentless widget made visible would open as a window of its
    // own.
    check(c->value(def.fieldName));
    QObject::connect(edit, &QLineEdit::textChanged, edit, [name = def.fieldName, c, changed, check](const QString &text) {
        c->set(name, text);
        // Reads the value back from the controller, so that the flag judges what the controller
        // now holds and not the raw text.
        check(c->value(name));
        changed();
    });
    return box;
}

// Date and datetime: the stored text as it is, and a picker on a click.
class DateBox final : public QFrame
{
public:
    DateBox(const CustomFieldDef &def, Controller c, Changed changed, QWidget *parent)
        : QFrame(parent), def_(def), controller_(std::move(c)), changed_(std::move(changed))
    {
        setObjectName(inputName(def));
        setAccessibleName(def.fieldLabel);
        setAttribute(Qt::WA_StyledBackground);
        setProperty("dateBox", true);
        // The selector asks for the dateBox property because QLabel is a QFrame too: a plain
        // QFrame rule would also draw the border around the text and the icon inside. The property
        // is set before the sheet, so the rule matches at once.
        setStyleSheet(QStringLiteral("QFrame[dateBox=\"true\"] { background: %1; border: 1px solid %2; border-radius: 9px; }")
                          .arg(T::field.name(QColor::HexArgb), T::border.name(QColor::HexArgb)));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(10, 8, 10, 8);
        text_ = new QLabel;
        text_->setObjectName(QStringLiteral("cfDateText_") + def.fieldName);
        text_->setTextFormat(Qt::PlainText);
        row->addWidget(text_, 1);
        auto *icon = new QLabel;
        icon->setPixmap(icons::icon(QStringLiteral("calendar_today"), &T::muted).pixmap(18, 18));
        row->addWidget(icon);
        setEnabled(!def.isReadonly);
        // A read-only box gets no hover feedback and no click handler, so the picker cannot be
        // opened from it.
        if (!def.isReadonly) {
            HoverFeedback *feedback = HoverFeedback::attach(this, 9);
            QObject::connect(feedback, &HoverFeedback::clicked, this,
                             [this] { utils::detached(pick(), "custom field date picker"); });
        }
        refresh();
    }

private:
    // Shows the controller's value again, called once at construction and after a pick. A null or
    // empty value gives the placeholder, or a dash where the definition has none, in the muted
    // style.
    void refresh()
    {
        const Json &value = controller_->value(def_.fieldName);
        const bool empty = value.is_null() || textForm(value).isEmpty();
        text_->setText(empty ? def_.placeholder.value_or(i18n::kDash) : textForm(value));
        text_->setProperty("kind", empty ? QStringLiteral("muted") : QString());
        // A changed dynamic property does not restyle a widget by itself. Polishing again makes
        // the style look at "kind" anew, so the text loses its muted look after the first pick.
        text_->style()->polish(text_);
    }

    // Asks for a day and, for a datetime field, then for a time, and stores the result as text.
    // The picking_ flag turns away clicks while a picker is open; wherever the box survives a wait
    // and the coroutine ends, the flag is cleared again. A cancelled day picker leaves the stored
    // value alone.
    QCoro::Task<> pick()
    {
        if (picking_)
            co_return;
        picking_ = true;
        QPointer self(this);
        const bool withTime = def_.fieldType == CfType::datetime;
        const std::optional<QDateTime> stored = asDate(controller_->value(def_.fieldName));
        // The pickers start at the stored moment in local time, or at the present one when the
        // value is missing or cannot be read as a date.
        const QDateTime initial = stored ? stored->toLocalTime() : QDateTime::currentDateTime();
        const int year = QDate::currentDate().year();
        // The range runs from 1 January ten years back to 1 January ten years ahead: in 2025 that
        // is 2015-01-01 to 2035-01-01.
        const std::optional<QDate> day =
            co_await pickers::showDatePicker(this, initial.date(), QDate(year - 10, 1, 1), QDate(year + 10, 1, 1));
        // The box may have been destroyed while the picker was open, for instance with its form.
        // Then no member may be touched, not even picking_.
        if (!self)
            co_return;
        if (!day) {
            picking_ = false;
            co_return;
        }
        // Midnight stands unless a time is chosen, so closing the time picker without a choice
        // still stores the picked day, with 00:00.
        QTime time(0, 0);
        if (withTime) {
            const QTime start(initial.time().hour(), initial.time().minute());
            const std::optional<QTime> chosen = co_await pickers::showTimePicker(this, start);
            if (!self)
                co_return;
            if (chosen)
                time = QTime(chosen->hour(), chosen->minute());
        }
        picking_ = false;
        // The seconds are the literal text "00" in the format. 5 March 2025 at 14:30 becomes
        // "2025-03-05 14:30:00" for a datetime field and "2025-03-05" for a date field.
        const QString text = withTime ? QDateTime(*day, time).toString(QStringLiteral("yyyy-MM-dd HH:mm:00"))
                                      : day->toString(QStringLiteral("yyyy-MM-dd"));
        controller_->set(def_.fieldName, text);
        refresh();
        changed_();
    }

    CustomFieldDef def_;
    Controller controller_;
    Changed changed_;
    QLabel *text_;
    bool picking_ = false;
};

QWidget *selectInput(const CustomFieldDef &def, Controller c, Changed changed, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(inputName(def));
    combo->setAccessibleName(def.fieldLabel);
    combo->addItems(def.options);
    combo->setPlaceholderText(def.placeholder.value_or(QString()));
    const Json &value = c->value(def.fieldName);
    // Adding the first item makes it current, so the index is set explicitly. A null value, or one
    // that is no longer among the options, gives -1: nothing is selected, and the controller keeps
    // the old value until the user chooses.
    combo->setCurrentIndex(value.is_null() ? -1 : int(def.options.indexOf(textForm(value))));
    combo->setEnabled(!def.isReadonly);
    // The activated signal comes from a choice by the user and not from setCurrentIndex, so
    // setting the index in code writes nothing.
    QObject::connect(combo, &QComboBox::activated, combo, [combo, name = def.fieldName, c, changed](int index) {
        if (index < 0)
            return;
        c->set(name, combo->itemText(index));
        changed();
    });
    return combo;
}

// One chip per option; the value is the selected set as a list, in the order the
// elements joined it (stored ones first, also those that are no option).
class MultiSelectChips final : public QWidget
{
public:
    MultiSelectChips(const CustomFieldDef &def, Controller c, Changed changed, QWidget *parent)
        : QWidget(parent), name_(def.fieldName), controller_(std::move(c)), changed_(std::move(changed))
    {
        setObjectName(inputName(def));
        setAccessibleName(def.fieldLabel);
        const Json &value = controller_->value(name_);
        // Collects the stored elements from a list or from comma-separated text, then drops empty
        // and repeated ones: "a, b,,a" splits into "a", "b", "", "a" and leaves "a", "b". Any
        // other kind of value starts with nothing selected.
        QStringList start;
        if (value.is_array())
            start = textForms(value);
        else if (value.is_string() && !textForm(value).isEmpty())
            for (const QString &part : textForm(value).split(u','))
                start.append(part.trimmed());
        for (const QString &element : std::as_const(start)) {
            if (!element.isEmpty() && !selected_.contains(element))
                selected_.append(element);
        }
        auto *flow = ui::paddedFlow(this, {}, 7, 7);
        for (const QString &option : def.options) {
            auto *chip = new Chip(option, true, this);
            chip->setObjectName(QStringLiteral("cfChip_") + option);
            // Checked before the connection below is made, so the starting state does not run
            // toggle and rewrite the value.
            chip->setChecked(selected_.contains(option));
            chip->setEnabled(!def.isReadonly);
            QObject::connect(chip, &QAbstractButton::toggled, this, [this, chip, option](bool on) {
                chip->updateGeometry();
                toggle(option, on);
            });
            flow->addWidget(chip);
        }
    }

private:
    // Takes the option out and, when switched on, adds it at the end, so it cannot be listed
    // twice. With "a", "b" selected, switching "a" off and on again gives "b", "a". The whole list
    // is written, including stored elements without a chip; with nothing left it is an empty list,
    // not null.
    void toggle(const QString &option, bool on)
    {
        selected_.removeAll(option);
        if (on)
            selected_.append(option);
        Json list = Json::array();
        for (const QString &element : std::as_const(selected_))
            list.push_back(element);
        controller_->set(name_, std::move(list));
        changed_();
    }

    QString name_;
    Controller controller_;
    Changed changed_;
    QStringList selected_;
};

// The box carries the field label as its own text, which is why the form puts no caption above it.
// It writes a real boolean, whatever form the stored value had; until it is toggled the stored
// value stays as it was.
QWidget *checkboxInput(const CustomFieldDef &def, Controller c, Changed changed, QWidget *parent)
{
    auto *box = new QCheckBox(def.fieldLabel, parent);
    box->setObjectName(inputName(def));
    box->setAccessibleName(def.fieldLabel);
    box->setFont(theme::font(13.5));
    box->setChecked(custom_fields::isTicked(c->value(def.fieldName)));
    box->setEnabled(!def.isReadonly);
    QObject::connect(box, &QCheckBox::toggled, box, [name = def.fieldName, c, changed](bool on) {
        c->set(name, on);
        changed();
    });
    return box;
}

// Reads a coordinate, or gives none for a text that is no number. Infinity and NaN are refused as
// well, since JSON has no number for them.
std::optional<double> readCoordinate(const QString &text)
{
    const std::optional<double> number = parseDoubleLiteral(text);
    return number && std::isfinite(*number) ? number : std::nullopt;
}

// The starting coordinates of a GPS value: an object's lat/lng (or
// latitude/longitude), or a "lat, lng" text.
std::pair<std::optional<double>, std::optional<double>> coordinatesOf(const Json &value)
{
    if (value.is_object()) {
        const auto read = [&value](const char *key, const char *longKey) -> std::optional<double> {
            const Json &c = memberElse(value, key, longKey);
            return c.is_null() ? std::nullopt : readCoordinate(textForm(c));
        };
        return {read("lat", "latitude"), read("lng", "longitude")};
    }
    // The comma test guarantees two parts, so at(1) exists. "50.08, 14.43" gives 50.08 and 14.43;
    // parts after the second are ignored, and a half that cannot be read is none without affecting
    // the other.
    if (value.is_string() && textForm(value).contains(u',')) {
        const QStringList parts = textForm(value).split(u',');
        return {readCoordinate(parts.at(0).trimmed()), readCoordinate(parts.at(1).trimmed())};
    }
    return {};
}

// Latitude and longitude side by side; a text that is not a number is written
// as null and keeps the record from saving until fixed.
class GpsInput final : public QWidget
{
public:
    GpsInput(const CustomFieldDef &def, Controller c, Changed changed, QWidget *parent)
        : QWidget(parent), name_(def.fieldName), controller_(std::move(c)), changed_(std::move(changed))
    {
        setObjectName(inputName(def));
        std::tie(lat_, lng_) = coordinatesOf(controller_->value(name_));
        auto *row = ui::bareRow(nullptr, 8);
        // Both edits get their text while being constructed, before their signal is connected. So
        // write() cannot run until the user types, when the second edit and the error line exist
        // too.
        latEdit_ = coordinateEdit(def, "_lat", QStringLiteral("lat"), lat_);
        lngEdit_ = coordinateEdit(def, "_lng", QStringLiteral("lng"), lng_);
        row->addWidget(latEdit_);
        row->addWidget(lngEdit_);
        error_ = errorLine(def);
        auto *layout = ui::bareColumn(this, 4);
        layout->addLayout(row);
        layout->addWidget(error_);
    }

private:
    QLineEdit *coordinateEdit(const CustomFieldDef &def, const char *suffix, const QString &hint,
                              std::optional<double> start)
    {
        auto *edit = new QLineEdit(start ? textForm(Json(*start)) : QString(), this);
        edit->setObjectName(inputName(def, suffix));
        edit->setAccessibleName(def.fieldLabel + u' ' + hint);
        edit->setPlaceholderText(hint);
        edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        edit->setEnabled(!def.isReadonly);
        QObject::connect(edit, &QLineEdit::textChanged, this, [this] { write(); });
        return edit;
    }

    // Runs on a change in either edit and rebuilds the whole object from both. With "50.1" and
    // "abc" it writes lat 50.1 and lng null, marks the field unreadable and shows the red line. An
    // empty edit also gives null but is no error.
    void write()
    {
        const auto unreadable = [](QLineEdit *edit) {
            return !edit->text().trimmed().isEmpty() && !readCoordinate(edit->text());
        };
        lat_ = readCoordinate(latEdit_->text());
        lng_ = readCoordinate(lngEdit_->text());
        Json value = Json::object();
        value["lat"] = orNull(lat_);
        value["lng"] = orNull(lng_);
        controller_->set(name_, std::move(value));
        const bool bad = unreadable(latEdit_) || unreadable(lngEdit_);
        // Set on every write, with true or false, so the mark goes away as soon as both texts are
        // readable or empty.
        controller_->setUnreadable(name_, bad);
        error_->setVisible(bad);
        changed_();
    }

    QString name_;
    Controller controller_;
    Changed changed_;
    std::optional<double> lat_;
    std::optional<double> lng_;
    QLineEdit *latEdit_;
    QLineEdit *lngEdit_;
    QLabel *error_;
};

// An issued code read-only, or the choice of a series with the next code beside it.
QWidget *autonumberInput(const CustomFieldDef &def, Controller c, Changed changed, QWidget *parent)
{
    const Json &value = c->value(def.fieldName);
    // A record that already has its code shows it in a disabled edit with no connection to the
    // controller, so this input cannot change it.
    if (CustomFieldDef::isAutoCode(value)) {
        QLineEdit *edit = lineEdit(def, textForm(value));
        edit->setParent(parent);
        edit->setEnabled(false);
        QFont font = theme::font(13.5, QFont::Bold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
        edit->setFont(font);
        return edit;
    }
    const QList<Json> series = custom_fields::seriesOf(def);
    // Holds one key per series, in the same order, so that an index into the series, the keys and
    // the combo box means the same entry.
    QStringList keys;
    for (const Json &s : series)
        keys.append(asString(member(s, "key")));
    // A choice made earlier but not yet turned into a code is held as "series:" plus the key. The
    // prefix is 7 characters long, so "series:A" gives the key "A". An unknown key falls back to
    // the first series, and without any series nothing is chosen.
    const QString pending = value.is_string() ? textForm(value) : QString();
    std::optional<QString> chosen;
    if (pending.startsWith(u"series:") && keys.contains(pending.mid(7)))
        chosen = pending.mid(7);
    else if (!keys.isEmpty())
        chosen = keys.first();

    auto *box = new QWidget(parent);
    auto *row = ui::bareRow(box, 10);
    auto *combo = new QComboBox(box);
    combo->setObjectName(inputName(def));
    combo->setAccessibleName(def.fieldLabel);
    for (qsizetype i = 0; i < series.size(); ++i) {
        const QString prefix = asString(member(series.at(i), "prefix"));
        const QString label = asString(member(series.at(i), "label"));
        // Prefix "INV" with label "Invoices" reads "INV — Invoices"; without a prefix the key
        // takes its place. The key itself travels as item data, so the shown text can change
        // freely.
        QString text = prefix.isEmpty() ? keys.at(i) : prefix;
        if (!label.isEmpty())
            text += QStringLiteral(" \u2014 ") + label;
        combo->addItem(text, keys.at(i));
    }
    combo->setCurrentIndex(chosen ? int(keys.indexOf(*chosen)) : -1);
    auto *preview = new AutonumberPreview(def.id, chosen, box);
    preview->setObjectName(QStringLiteral("cfPreview_") + def.fieldName);
    row->addWidget(combo, 1);
    row->addWidget(preview);
    // Focus given to the box goes to the combo box. The form also uses this proxy to tie its
    // caption to the real control.
    box->setFocusProxy(combo);
    QObject::connect(combo, &QComboBox::activated, combo,
                     [combo, preview, id = def.id, name = def.fieldName, c, changed](int index) {
                         const QString key = combo->itemData(index).toString();
                         // The controller receives a series text here, on a choice by the user.
                         // The series preselected above is shown and previewed but not written.
                         c->set(name, QString(QStringLiteral("series:") + key));
                         preview->setTarget(id, key);
                         changed();
                     });
    return box;
}

// A colour as typed ("#RRGGBB" by convention), or picked in the colour dialog.
class ColorInput final : public QLineEdit
{
public:
    ColorInput(const CustomFieldDef &def, Controller c, Changed changed, QWidget *parent) : QLineEdit(parent)
    {
        setObjectName(inputName(def));
        setAccessibleName(def.fieldLabel);
        setText(asString(c->value(def.fieldName)));
        setPlaceholderText(def.placeholder.value_or(QStringLiteral("#RRGGBB")));
        setEnabled(!def.isReadonly);
        QAction *pick = addAction(icons::icon(QStringLiteral("palette"), &T::muted), QLineEdit::LeadingPosition);
        pick->setObjectName(QStringLiteral("cfPickColor_") + def.fieldName);
        pick->setText(i18n::tr(QStringLiteral("cf.pickColor")));
        QObject::connect(pick, &QAction::triggered, this, [this] { utils::detached(choose(), "colour dialog"); });
        QObject::connect(this, &QLineEdit::textChanged, this, [name = def.fieldName, c, changed](const QString &text) {
            c->set(name, text);
            changed();
        });
    }

private:
    // Lets the user pick a colour and puts it into the edit. The dialog belongs to the window and
    // not to this edit, so either can disappear during the wait, and both are watched by guarded
    // pointers.
    QCoro::Task<> choose()
    {
        QPointer self(this);
        QPointer dialog = new QColorDialog(QColor::fromString(text().trimmed()), window());
        dialog->setObjectName(QStringLiteral("cfColorDialog"));
        dialog->setOption(QColorDialog::DontUseNativeDialog);
        dialog->open();
        // The wait ends a turn after the dialog closed: it is deleted only once read.
        const int result = co_await qCoro(dialog.data(), &QDialog::finished);
        if (!dialog)
            co_return;
        const QColor chosen = result == QDialog::Accepted ? dialog->selectedColor() : QColor();
        // The colour is read before this, and the dialog is released before the edit is tested, so
        // it does not linger in the window when the edit is gone.
        dialog->deleteLater();
        if (self && chosen.isValid())
            setText(chosen.name(QColor::HexRgb).toUpper());
    }
};

// The address of a file: typed, or set by uploading a picked file.
class FileInput final : public QLineEdit
{
public:
    FileInput(const CustomFieldDef &def, Controller c, Changed changed, QWidget *parent) : QLineEdit(parent)
    {
        setObjectName(inputName(def));
        setAccessibleName(def.fieldLabel);
        setText(asString(c->value(def.fieldName)));
        setPlaceholderText(QStringLiteral("URL"));
        setInputMethodHints(Qt::ImhUrlCharactersOnly);
        setEnabled(!def.isReadonly);
        upload_ = addAction(icons::icon(QStringLiteral("upload_file"), &T::muted), QLineEdit::TrailingPosition);
        upload_->setObjectName(QStringLiteral("cfUpload_") + def.fieldName);
        upload_->setText(i18n::tr(QStringLiteral("cf.uploadFile")));
        QObject::connect(upload_, &QAction::triggered, this, [this] { utils::detached(pickAndUpload(), "custom field upload"); });
        QObject::connect(this, &QLineEdit::textChanged, this, [name = def.fieldName, c, changed](const QString &text) {
            c->set(name, text);
            changed();
        });
    }

private:
    // Asks for a file, uploads it and shows its address. The action stays disabled from the click
    // until the end, so a second upload cannot start meanwhile; it is enabled again on a cancelled
    // choice, a failure and a success.
    QCoro::Task<> pickAndUpload()
    {
        QPointer self(this);
        upload_->setEnabled(false);
        const QString path = co_await file_dialogs::askOpenPath(window(), i18n::tr(QStringLiteral("cf.uploadFile")));
        if (!self)
            co_return;
        if (path.isEmpty()) {
            upload_->setEnabled(true);
            co_return;
        }
        const Fetched<QString> url = co_await CustomFieldsArea::uploadFile(path);
        if (!self)
            co_return;
        upload_->setEnabled(true);
        // A failure is reported and leaves the text as it is. On success the address replaces the
        // text, and textChanged carries it into the controller.
        if (url.failure)
            SnackBar::enqueue(this, *url.failure);
        else
            setText(url.value);
    }

    QAction *upload_;
};

} // namespace

namespace cf_editors {

QWidget *makeInput(const CustomFieldDef &def, std::shared_ptr<CustomFieldsController> controller,
                   std::function<void()> changed, QWidget *parent)
{
    // The switch has no default: the text-like types are listed and leave it for the plain text
    // input at the end. A new type without a case of its own would end up there too.
    switch (def.fieldType) {
    case CfType::textarea:
        return textAreaInput(def, controller, changed, parent);
    case CfType::number:
    case CfType::decimal:
        return numberInput(def, controller, changed, parent);
    case CfType::date:
    case CfType::datetime:
        return new DateBox(def, controller, changed, parent);
    case CfType::select:
        return selectInput(def, controller, changed, parent);
    case CfType::multiselect:
        return new MultiSelectChips(def, controller, changed, parent);
    case CfType::checkbox:
        return checkboxInput(def, controller, changed, parent);
    case CfType::gps:
        return new GpsInput(def, controller, changed, parent);
    case CfType::autonumber:
        return autonumberInput(def, controller, changed, parent);
    case CfType::color:
        return new ColorInput(def, controller, changed, parent);
    case CfType::file:
        return new FileInput(def, controller, changed, parent);
    case CfType::text:
    case CfType::url:
    case CfType::email:
    case CfType::phone:
    case CfType::form:
        break;
    }
    return textInput(def, controller, changed, parent);
}

} // namespace cf_editors

// ---- AutonumberPreview --------------------------------------------------------------

AutonumberPreview::AutonumberPreview(qint64 fieldId, std::optional<QString> series, QWidget *parent)
    : QWidget(parent), fieldId_(fieldId), series_(std::move(series))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    spinner_ = new ProgressSpinner(14, this);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("cfPreviewText"));
    label_->setTextFormat(Qt::PlainText);
    label_->setFont(theme::font(12.5));
    label_->setProperty("kind", QStringLiteral("muted"));
    row->addWidget(spinner_);
    row->addWidget(label_);
    peek_ = new AutonumberPeekArea(this);
    // Connected before the first request, so that no change of its state is missed. The direct
    // call after it sets the look to begin with.
    connect(peek_, &AutonumberPeekArea::changed, this, &AutonumberPreview::showState);
    showState();
    utils::detached(peek_->peek(fieldId_, series_), "autonumber preview");
}

void AutonumberPreview::setTarget(qint64 fieldId, std::optional<QString> series)
{
    // An unchanged target sends no request, so choosing the same series again does not ask the
    // server once more.
    if (fieldId == fieldId_ && series == series_)
        return;
    fieldId_ = fieldId;
    series_ = std::move(series);
    utils::detached(peek_->peek(fieldId_, series_), "autonumber preview");
}

std::optional<QString> AutonumberPreview::code() const { return peek_->code(); }

// Maps the state of the request to the widgets: no code yet shows the spinner, an empty code shows
// neither, and a code such as "Au0007" shows the label with the translated words before it.
void AutonumberPreview::showState()
{
    const std::optional<QString> &code = peek_->code();
    spinner_->setVisible(!code);
    label_->setVisible(code && !code->isEmpty());
    label_->setText(code ? i18n::tr(QStringLiteral("prod.an_next")) + u' ' + *code : QString());
}
