/*
 * Builds the form for one custom field, shows it in a modal and reports whether it was saved.
 * editField hands showAppModal a builder for FieldDialog, which fills its inputs from the row's
 * JSON, or from defaults when there is no row. For saving, the dialog gives its FormFrame base a
 * callback that reads the inputs back through fieldInput and passes them to
 * CustomFieldsArea::saveField; readyToSave holds the checks on them. type_ ties the parts
 * together: it decides which type-specific inputs are visible, which checks apply and what
 * options() returns.
 */
#include "widgets/custom_fields_inline_dialog.h"

#include "areas/custom_fields/custom_fields_area.h"
#include "i18n/i18n.h"
#include "models/custom_field.h"
#include "models/custom_field_row.h"
#include "models/readers.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/clear_layout.h"
#include "ui/plain_label.h"
#include "ui/responsive.h"
#include "ui/rounded_box.h"
#include "widgets/autonumber_editor.h"
#include "widgets/form/form_frame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace models;

namespace {

// editField allows the modal 40 px more, 560 in all, which matches the 20 px left and right in the
// margins given to setFrame.
constexpr int kContentWidth = 520;

// Field keys are lower case; anything but a-z, 0-9 and "_" is dropped as typed.
class FieldKeyValidator final : public QValidator
{
public:
    using QValidator::QValidator;

    // Rewrites the text in place instead of refusing it, so pasted text is cleaned too. The cursor
    // moves back by the number of characters dropped before it: "My Key!" with the cursor at 3
    // becomes "mykey" with the cursor at 2. The result is Acceptable even when nothing is left, so
    // the check for an empty key is up to readyToSave.
    State validate(QString &input, int &pos) const override
    {
        QString kept;
        int newPos = 0;
        const QString lower = input.toLower();
        for (int i = 0; i < lower.size(); ++i) {
            const QChar c = lower.at(i);
            if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_') {
                kept.append(c);
                if (i < pos)
                    ++newPos;
            }
        }
        input = kept;
        pos = newPos;
        return Acceptable;
    }
};

QLineEdit *input(const QString &name, const QString &text, const QString &hint, const QString &accessible)
{
    auto *edit = new QLineEdit(text);
    edit->setObjectName(name);
    edit->setPlaceholderText(hint);
    edit->setAccessibleName(accessible);
    return edit;
}

// Has a value exactly when there is a row, so isNew() agrees with the row.has_value() passed to
// the base class.
std::optional<qint64> rowId(const std::optional<Json> &row)
{
    return row ? std::optional<qint64>(asInt(member(*row, "id"))) : std::nullopt;
}

class FieldDialog final : public FormFrame
{
public:
    // The base is constructed before id_ and the inputs exist, so it must not run the save
    // callback during construction. The callback captures this and reads the inputs when it is
    // called, not when it is made.
    FieldDialog(std::optional<Json> row, CustomFieldsInlineConfig config, QWidget *parent)
        : FormFrame("cfxDialog", [this] { return CustomFieldsArea::saveField(fieldInput(), id_); }, row.has_value(),
                    parent, HeaderSave::none),
          id_(rowId(row)), config_(std::move(config))
    {
        // The conditional yields a temporary, a copy of the row or an empty object, and the
        // reference keeps it alive to the end of the constructor. With the empty object the
        // readers below fall back to their defaults, such as "text" for the type.
        const Json &r = row ? *row : Json::object();
        const CustomFieldDef def = CustomFieldDef::fromJson(r);
        type_ = asString(member(r, "field_type"), QStringLiteral("text"));
        // Only options stored as an object go to the autonumber controller. A list of choices is
        // no object and reaches the form through def.options instead.
        const std::optional<Json> raw = def.rawOptions && def.rawOptions->is_object() ? def.rawOptions : std::nullopt;
        // The controller exists for every type, while its editor widget is created only once
        // autonumber is chosen.
        auto_ = std::make_shared<AutonumberEditorController>(raw);

        auto *content = new QWidget;
        content->setMinimumWidth(kContentWidth);
        column_ = ui::bareColumn(content, 14);

        label_ = input(QStringLiteral("cfxLabel"), asString(member(r, "field_label")), i18n::tr(config_.labelPlaceholderKey),
                       i18n::tr(QStringLiteral("cfx.label")));
        key_ = input(QStringLiteral("cfxKey"), asString(member(r, "field_name")), i18n::tr(config_.keyPlaceholderKey),
                     i18n::tr(QStringLiteral("cfx.key")));
        key_->setValidator(new FieldKeyValidator(key_));
        // The key can be set only while the field is new. The disabled input keeps its text, so
        // fieldInput still sends the existing key on an edit.
        key_->setEnabled(isNew());
        QLabel *keyHint = mutedLabel(i18n::tr(QStringLiteral("cfx.keyHint")), 11);
        column_->addWidget(form::sideBySide({ui::labeled(i18n::tr(QStringLiteral("cfx.label")) + QStringLiteral(" *"), label_),
                                             ui::labeled(i18n::tr(QStringLiteral("cfx.key")) + QStringLiteral(" *"), key_, keyHint)}));

        typeBox_ = new QComboBox;
        typeBox_->setObjectName(QStringLiteral("cfxType"));
        typeBox_->setAccessibleName(i18n::tr(QStringLiteral("cfx.type")));
        // Adding the first item to an empty combo box selects it. setCurrentIndex below has to
        // undo that for a type that is not offered, where indexOf gives -1 and the box shows no
        // selection.
        for (const QString &type : custom_fields_inline::offeredTypes())
            typeBox_->addItem(i18n::tr(QStringLiteral("cf.type.") + type), type);
        // A type made elsewhere ("color") shows no choice and is kept unless one is made.
        typeBox_->setCurrentIndex(int(custom_fields_inline::offeredTypes().indexOf(type_)));
        // activated fires only when the user picks an entry, not on setCurrentIndex, so type_
        // keeps a type that is not offered until a choice is made.
        connect(typeBox_, &QComboBox::activated, this, [this](int index) {
            type_ = index < 0 ? QStringLiteral("text") : typeBox_->itemData(index).toString();
            showTypeParts();
        });
        placeholder_ = input(QStringLiteral("cfxPlaceholder"), asString(member(r, "placeholder")),
                             i18n::tr(QStringLiteral("cfx.hintPlaceholder")), QStringLiteral("Placeholder"));
        column_->addWidget(form::sideBySide({ui::labeled(i18n::tr(QStringLiteral("cfx.type")) + QStringLiteral(" *"), typeBox_),
                                             ui::labeled(QStringLiteral("Placeholder"), placeholder_)}));

        // Reserves the editor's place between the type and the options, since showTypeParts may
        // add it much later.
        autoSlot_ = ui::addSlot(column_);

        // One choice per line; options() splits the text the same way when saving.
        options_ = new QPlainTextEdit(def.options.join(u'\n'));
        options_->setObjectName(QStringLiteral("cfxOptions"));
        options_->setPlaceholderText(i18n::tr(QStringLiteral("cfx.optionsPlaceholder")));
        options_->setAccessibleName(i18n::tr(QStringLiteral("cfx.options")));
        // Otherwise Tab would insert a tab character and keep the keyboard focus in this input.
        options_->setTabChangesFocus(true);
        const int line = QFontMetrics(options_->font()).lineSpacing();
        // Room for three to five lines plus 20 px: with a line spacing of 16 the height lies
        // between 68 and 100.
        options_->setMinimumHeight(line * 3 + 20);
        options_->setMaximumHeight(line * 5 + 20);
        optionsBlock_ = ui::labeled(i18n::tr(QStringLiteral("cfx.options")) + QStringLiteral("  ")
                                  + i18n::tr(QStringLiteral("cfx.onePerLine")),
                              options_);
        column_->addWidget(optionsBlock_);

        default_ = input(QStringLiteral("cfxDefault"), asString(member(r, "default_value")),
                         i18n::tr(QStringLiteral("cfx.defaultPlaceholder")), i18n::tr(QStringLiteral("cfx.defaultValue")));
        column_->addWidget(ui::labeled(i18n::tr(QStringLiteral("cfx.defaultValue")), default_));

        QFrame *checks = ui::roundedBox(QStringLiteral("cfxChecks"), T::field, T::border, 8);
        auto *checkColumn = new QVBoxLayout(checks);
        checkColumn->setContentsMargins(14, 6, 14, 6);
        required_ = check(QStringLiteral("cfxRequired"), QStringLiteral("cfx.requiredField"), asBool(member(r, "is_required")));
        showInList_ = check(QStringLiteral("cfxShowInList"), config_.showInListKey, asBool(member(r, "show_in_list")));
        // A new field starts out searchable; an existing one shows its stored flag.
        searchable_ = check(QStringLiteral("cfxSearchable"), QStringLiteral("cfx.searchable"),
                            isNew() || asBool(member(r, "is_searchable")));
        readonly_ = check(QStringLiteral("cfxReadonly"), QStringLiteral("cfx.readonly"), asBool(member(r, "is_readonly")));
        for (QCheckBox *box : {required_, showInList_, searchable_, readonly_})
            checkColumn->addWidget(box);
        column_->addWidget(checks);

        sort_ = input(QStringLiteral("cfxSort"), QString::number(asInt(member(r, "sort_order"))), QString(),
                      i18n::tr(QStringLiteral("cfx.sortOrder")));
        sort_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), sort_));
        sort_->setInputMethodHints(Qt::ImhDigitsOnly);
        sort_->setFixedWidth(120);
        auto *sortBox = ui::labeled(i18n::tr(QStringLiteral("cfx.sortOrder")), sort_);
        sortBox->layout()->setAlignment(sort_, Qt::AlignLeft);
        column_->addWidget(sortBox);

        auto *footer = new QWidget;
        auto *actions = new QHBoxLayout(footer);
        actions->setContentsMargins(0, 0, 0, 0);
        actions->addStretch(1);
        auto *cancel = new QPushButton(i18n::tr(QStringLiteral("common.cancel")));
        cancel->setObjectName(QStringLiteral("cfxCancel"));
        cancel->setProperty("variant", QStringLiteral("text"));
        cancel->setAccessibleName(cancel->text());
        cancel->setAutoDefault(false);
        connect(cancel, &QPushButton::clicked, this, [this] { responsive::maybePop(this); });
        save_ = new QPushButton(i18n::tr(QStringLiteral("common.save")));
        setRoutePrimary(save_);
        save_->setObjectName(QStringLiteral("cfxSave"));
        save_->setAccessibleName(save_->text());
        save_->setAutoDefault(false);
        connect(save_, &QPushButton::clicked, this, &FieldDialog::submit);
        lockWhileBusy(save_);
        actions->addWidget(cancel);
        actions->addWidget(save_);

        const QString title = i18n::tr(isNew() ? QStringLiteral("cfx.addField") : QStringLiteral("cfx.editField"));
        setFrame(title, content, label_, footer, QMargins(20, 16, 20, 16));
        // Has to come last: it uses autoSlot_ and optionsBlock_, and it gives the parts their
        // first visibility for the type that was loaded.
        showTypeParts();
    }

private:
    bool isNew() const { return !id_; }

    QCheckBox *check(const QString &name, const QString &textKey, bool on)
    {
        auto *box = new QCheckBox(i18n::tr(textKey));
        box->setObjectName(name);
        box->setAccessibleName(box->text());
        box->setFont(theme::font(13.5));
        box->setChecked(on);
        return box;
    }

    // The options and the autonumber editor follow the chosen type; what they
    // hold stays while hidden.
    void showTypeParts()
    {
        const bool isAuto = type_ == u"autonumber";
        // The editor is created when autonumber first applies and from then on only hidden or
        // shown. Switching to another type and back therefore keeps what was entered.
        if (isAuto && !autoEditor_) {
            autoEditor_ = new AutonumberEditor(auto_, config_.entityType == u"product", id_);
            autoSlot_->addWidget(autoEditor_);
        }
        if (autoEditor_)
            autoEditor_->setVisible(isAuto);
        optionsBlock_->setVisible(type_ == u"select" || type_ == u"multiselect");
    }

    // Stops at the first problem, in the order label, key, autonumber. The key is checked only for
    // a new field, because on an edit its input is disabled and the user could not correct it.
    bool readyToSave() override
    {
        const QString required = i18n::tr(QStringLiteral("common.required"));
        if (label_->text().trimmed().isEmpty())
            return faultAt(label_, required);
        if (isNew() && key_->text().trimmed().isEmpty())
            return faultAt(key_, required);
        // The autonumber settings count as invalid when toJson returns nothing. There is no input
        // of this dialog to mark for that, so the controller's error text is shown as a toast.
        if (type_ == u"autonumber" && !auto_->toJson()) {
            toast(auto_->error.value_or(QString()));
            return false;
        }
        return true;
    }

    // The shape follows the type: an array for select and multiselect, the controller's JSON for
    // autonumber and null for the rest. Lines are trimmed and blank ones skipped, so "Red", an
    // empty line and "  Blue " give ["Red", "Blue"]; duplicates stay. Choices still held in the
    // hidden text box are not sent once the type is, say, "text".
    Json options() const
    {
        if (type_ == u"select" || type_ == u"multiselect") {
            Json options = Json::array();
            for (const QString &line : options_->toPlainText().split(u'\n')) {
                if (!line.trimmed().isEmpty())
                    options.push_back(line.trimmed());
            }
            return options;
        }
        if (type_ == u"autonumber")
            return auto_->toJson().value_or(Json());
        return Json();
    }

    // Collects the inputs at the moment of saving. The type comes from type_ and not from the
    // combo box, which has no selection for a type that is not offered.
    CustomFieldInput fieldInput() const
    {
        CustomFieldInput input;
        input.label = label_->text();
        input.name = key_->text();
        input.type = type_;
        input.placeholder = placeholder_->text();
        input.defaultValue = default_->text();
        input.options = options();
        input.required = required_->isChecked();
        input.showInList = showInList_->isChecked();
        input.searchable = searchable_->isChecked();
        input.readonly = readonly_->isChecked();
        // The validator admits digits or nothing, and an empty input converts to 0.
        input.sortOrder = sort_->text().toInt();
        input.entityType = config_.entityType;
        return input;
    }

    std::optional<qint64> id_;   // none for a new field
    CustomFieldsInlineConfig config_;
    // The type that will be saved; it can differ from the combo box, which shows only the offered
    // types.
    QString type_;
    std::shared_ptr<AutonumberEditorController> auto_;
    QVBoxLayout *column_;
    QLineEdit *label_;
    QLineEdit *key_;
    QComboBox *typeBox_;
    QLineEdit *placeholder_;
    QVBoxLayout *autoSlot_;
    // Null until autonumber is chosen or loaded for the first time.
    AutonumberEditor *autoEditor_ = nullptr;
    QPlainTextEdit *options_;
    QWidget *optionsBlock_;
    QLineEdit *default_;
    QCheckBox *required_;
    QCheckBox *showInList_;
    QCheckBox *searchable_;
    QCheckBox *readonly_;
    QLineEdit *sort_;
    QPushButton *save_;
};

} // namespace

namespace custom_fields_inline {

// row and config are taken by value because the coroutine is suspended while the dialog is open
// and may outlast the caller's own copies.
QCoro::Task<bool> editField(QWidget *context, std::optional<Json> row, CustomFieldsInlineConfig config)
{
    responsive::AppModalOptions options;
    options.maxWidth = kContentWidth + 40;
    // The dialog scrolls its body itself, between the fixed title and buttons.
    options.scrollsItself = true;
    // The dialog's footer has its own Cancel button.
    options.showCloseButton = false;
    // The builder copies row and config, so it does not depend on this coroutine's parameters when
    // it is called.
    const responsive::ContentBuilder build = [row, config](QWidget *parent) -> QWidget * {
        return new FieldDialog(row, config, parent);
    };
    // A dialog closed without a result gives no value, which counts as not saved.
    const std::optional<bool> saved = co_await responsive::showAppModal<bool>(context, build, options);
    co_return saved.value_or(false);
}

} // namespace custom_fields_inline
