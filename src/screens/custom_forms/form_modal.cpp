// The dialog of a form's header: name, description, icon, menu place and, for
// a stored form with GPS fields, its map.
#include "screens/custom_forms/custom_forms_dialogs.h"

#include "areas/custom_forms/custom_forms_area.h"
#include "i18n/i18n.h"
#include "screens/custom_forms/custom_forms_kit.h"
#include "theme.h"
#include "ui/accessible_control.h"
#include "ui/boxes.h"
#include "ui/flow_layout.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/rounded_box.h"
#include "widgets/form/form_frame.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

using namespace custom_forms_common;

namespace {

// The label keys of the menu places, in the order custom_form::menuGroups() lists them.
const char *const kGroupLabels[] = {"nav.custom_forms", "nav.contacts", "nav.customers", "nav.products",
                                    "nav.warehouse",    "nav.marketing", "nav.finance",  "nav.comms",
                                    "nav.automation",   "nav.tasks",     "nav.media",    "nav.company"};

// The bordered, lightly filled box the icon grid and the map settings sit in.
QFrame *softBox(const QString &objectName, int padding)
{
    QFrame *box = ui::roundedBox(objectName, theme::withOpacity(T::field, 0.35), T::border, 10);
    // The column installed here is what box->layout() returns later: iconGrid() adds its tiles to
    // it, and mapBox() casts it to QVBoxLayout, so it must stay one.
    ui::paddedColumn(box, {padding, padding, padding, padding}, 6);
    return box;
}

// A tile's icon: muted, or in the accent colour while its tile is chosen.
QIcon tileIcon(const QString &glyph)
{
    // Holds both looks in one icon, so the button switches colour by itself: Qt paints the On
    // pixmap while a checkable button is checked and the Off one otherwise. The size of 18 matches
    // the icon size set on the tiles.
    QIcon icon;
    icon.addPixmap(icons::icon(glyph, T::muted).pixmap(18, 18), QIcon::Normal, QIcon::Off);
    icon.addPixmap(icons::icon(glyph, T::accent).pixmap(18, 18), QIcon::Normal, QIcon::On);
    return icon;
}

// "fa-house-chimney" read as "house chimney".
QString spokenIcon(const QString &name)
{
    QString words = name.startsWith(u"fa-") ? name.mid(3) : name;
    return words.replace(u'-', u' ');
}

// Checkboxes, dropdowns and icon tiles write into input_ at once; name and description stay in
// their lines until input() adds them. The dialog's own answer is only whether it saved, so save()
// puts the created id into saved_, which openFormModal() shares and reads after the dialog has
// closed.
class FormModal final : public FormFrame
{
public:
    // form.has_value() reaches the base before form is moved from, because bases are initialised
    // first. input_ is read from form_, so form_ must stay declared above it.
    FormModal(CustomFormsArea *area, std::optional<CustomForm> form, std::shared_ptr<custom_forms_dialogs::FormSaved> saved,
              QWidget *parent)
        : FormFrame("cfFormModal", [this] { return save(); }, form.has_value(), parent, HeaderSave::none),
          area_(area), form_(std::move(form)), saved_(std::move(saved)), input_(CustomFormInput::of(form_))
    {
        saveStep()->setQuietWhenSaved();
        auto *body = new QWidget;
        auto *column = ui::bareColumn(body, 14);

        name_ = new QLineEdit(input_.name);
        name_->setObjectName(QStringLiteral("cfFormName"));
        name_->setPlaceholderText(cfTr("f_name_ph"));
        name_->setMaxLength(191);
        column->addWidget(ui::labeled(cfTr("f_name"), name_));

        desc_ = new QLineEdit(input_.description);
        desc_->setObjectName(QStringLiteral("cfFormDescription"));
        desc_->setMaxLength(500);
        column->addWidget(ui::labeled(cfTr("f_desc"), desc_));

        QWidget *grid = iconGrid();
        column->addWidget(ui::labeled(cfTr("f_icon"), grid));

        auto *checks = new QWidget;
        auto *flow = ui::paddedFlow(checks, {}, 18, 4);
        flow->addWidget(cfCheck(QStringLiteral("cfFormInMenu"), cfTr("f_in_menu"), input_.showInMenu,
                                [this](bool on) { input_.showInMenu = on; }));
        // A new form gets no such box and keeps the isActive that CustomFormInput::of() gave it.
        if (form_)
            flow->addWidget(cfCheck(QStringLiteral("cfFormActive"), cfTr("f_active"), input_.isActive,
                                    [this](bool on) { input_.isActive = on; }));
        column->addWidget(checks);

        QList<CfItem> groups;
        const QStringList &values = custom_form::menuGroups();
        // Index i reads both lists, so a place added to menuGroups() needs its label at the same
        // position in kGroupLabels. There are 12 labels, so i may go up to 11.
        for (qsizetype i = 0; i < values.size(); ++i)
            groups.append({values.at(i), i18n::tr(QLatin1String(kGroupLabels[i]))});
        QComboBox *group = cfDropdown(QStringLiteral("cfFormMenuParent"), groups, input_.menuParent,
                                      [this](const QVariant &value) {
                                          input_.menuParent = value.isValid() ? value.toString() : QStringLiteral("forms");
                                      });
        auto *groupBlock = new QWidget;
        auto *groupColumn = ui::bareColumn(groupBlock);
        groupColumn->addWidget(ui::labeled(cfTr("f_menu_parent"), group));
        groupColumn->addWidget(cfHelp(cfTr("f_menu_parent_hint")));
        column->addWidget(groupBlock);

        // form_ is tested first because gpsFields() and mapBox() read through it. A form without a
        // GPS field has nothing to choose for the map, so the box is left out.
        if (form_ && !custom_forms::gpsFields(*form_).isEmpty())
            column->addWidget(mapBox());

        setFrame(cfTr(form_ ? "edit_form" : "new_form"), body, name_, cancelSaveFooter(QStringLiteral("cfForm"), QStringLiteral("save")),
                 cfBodyPadding());
    }

private:
    QWidget *iconGrid()
    {
        QFrame *box = softBox(QStringLiteral("cfIconGrid"), 8);
        // Appended to the sheet the box already carries; setting the tile rules alone would drop
        // the look softBox() gave it.
        box->setStyleSheet(box->styleSheet()
                           + QStringLiteral("QToolButton { background: %1; border: 1px solid %2; border-radius: 8px; }"
                                            "QToolButton:checked { background: %3; border: 1.6px solid %4; }")
                                 .arg(theme::css(T::card), theme::css(T::border),
                                      theme::css(theme::withOpacity(T::accent, 0.16)), theme::css(T::accent)));
        auto *tiles = new QWidget;
        auto *flow = ui::paddedFlow(tiles, {}, 6, 6);
        auto *group = new QButtonGroup(box);
        // In an exclusive group a click on the chosen tile can't uncheck it, so after the first
        // choice one tile stays chosen. The group also accepts a start with no tile checked.
        group->setExclusive(true);
        for (const QString &name : cfIconNames()) {
            auto *tile = new QToolButton;
            tile->setObjectName(QStringLiteral("cfIcon_") + name);
            tile->setAccessibleName(spokenIcon(name));
            tile->setFixedSize(38, 38);
            tile->setIcon(tileIcon(cfIcon(name)));
            tile->setIconSize(QSize(18, 18));
            tile->setCheckable(true);
            tile->setCursor(Qt::PointingHandCursor);
            // A stored icon outside the grid stays until a tile is chosen.
            tile->setChecked(name == input_.icon);
            group->addButton(tile);
            // One icon of the grid's: a radio button to a reader.
            AccessibleControl::attachChoice(tile);
            // toggled would also fire for the tile that loses its check, whose name must not be
            // stored. The name is captured by value, since the loop variable is gone by the time
            // of a click.
            connect(tile, &QToolButton::clicked, this, [this, name] { input_.icon = name; });
            flow->addWidget(tile);
        }
        box->layout()->addWidget(tiles);
        return box;
    }

    QWidget *mapBox()
    {
        QFrame *box = softBox(QStringLiteral("cfFormMap"), 12);
        auto *title = new QHBoxLayout;
        title->setSpacing(6);
        title->addWidget(iconLabel(QStringLiteral("map"), T::muted, 16));
        title->addWidget(plainLabel(cfTr("map_settings"), 13, QFont::DemiBold), 1);
        auto *column = static_cast<QVBoxLayout *>(box->layout());
        column->addLayout(title);
        column->addWidget(cfCheck(QStringLiteral("cfFormMapEnabled"), cfTr("f_map_enable"), input_.mapEnabled,
                                  [this](bool on) { input_.mapEnabled = on; }));
        QList<CfItem> fields;
        for (const CustomFormField &field : custom_forms::gpsFields(*form_))
            fields.append({field.id, field.label});
        // As an invalid QVariant, a missing map field selects no id, and the callback turns an
        // invalid choice back into nullopt.
        const QVariant chosen = input_.mapFieldId ? QVariant(*input_.mapFieldId) : QVariant();
        QComboBox *field = cfDropdown(QStringLiteral("cfFormMapField"), fields, chosen, [this](const QVariant &value) {
            input_.mapFieldId = value.isValid() ? std::optional<qint64>(value.toLongLong()) : std::nullopt;
        });
        // The dropdown has no label of its own beside it, so the title of the box serves as its
        // name for screen readers.
        field->setAccessibleName(cfTr("map_settings"));
        column->addWidget(field);
        column->addWidget(cfHelp(cfTr("f_map_field_hint")));
        return box;
    }

    CustomFormInput input() const
    {
        CustomFormInput input = input_;
        input.name = name_->text();
        input.description = desc_->text();
        return input;
    }

    bool readyToSave() override
    {
        // Asks the gathered copy, not input_, whose name is still the one the dialog opened with.
        if (input().nameMissing())
            return faultAt(name_, i18n::tr(QStringLiteral("common.required")));
        return true;
    }

    QCoro::Task<std::optional<QString>> save()
    {
        if (!area_)
            co_return i18n::tr(QStringLiteral("common.error"));
        // Copied into the coroutine so that the result object outlives the dialog, should it be
        // destroyed while the save is under way; after the wait no member is touched.
        const std::shared_ptr<custom_forms_dialogs::FormSaved> saved = saved_;
        const Fetched<std::optional<qint64>> done = co_await area_->saveForm(input(), form_);
        // createdId is written only on success, before the save is reported, so openFormModal()
        // finds it filled in. It takes the area's answer as it is, empty or not.
        if (done.ok())
            saved->createdId = done.value;
        co_return done.failure;
    }

    QPointer<CustomFormsArea> area_;
    std::optional<CustomForm> form_;
    std::shared_ptr<custom_forms_dialogs::FormSaved> saved_;
    CustomFormInput input_;
    QLineEdit *name_ = nullptr;
    QLineEdit *desc_ = nullptr;
};

} // namespace

namespace custom_forms_dialogs {

QCoro::Task<std::optional<FormSaved>> openFormModal(QWidget *context, CustomFormsArea *area, std::optional<CustomForm> form)
{
    // Shared between this coroutine, the builder and the dialog, so it lives as long as whichever
    // ends last.
    auto saved = std::make_shared<FormSaved>();
    const responsive::ContentBuilder build = [area, form, saved](QWidget *parent) -> QWidget * {
        return new FormModal(area, form, saved, parent);
    };
    const std::optional<bool> done = co_await showCfModal<bool>(context, build, 640);
    // A dialog closed without a result means nothing was saved; callers can tell this nullopt from
    // a save whose createdId is empty.
    if (!done)
        co_return std::nullopt;
    co_return *saved;
}

} // namespace custom_forms_dialogs
