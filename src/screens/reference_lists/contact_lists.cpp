/*
 * Builds the two reference pages for contacts, one for statuses and one for lead sources, with the
 * add and edit form of each. A page's constructor creates its area, fills a PageSetup with
 * permissions and callbacks, derives table columns and a card builder from it, and hands
 * everything to placeList and shows. The setup callbacks start coroutines detached, since a plain
 * callback cannot await: one opens a form over the page's area, the other asks before deleting. A
 * form copies the row into its controls once, then readyToSave gates the save and input gathers
 * the values to send. The status form also awaits a colour dialog of its own.
 */
#include "screens/reference_lists/contact_lists.h"

#include "areas/reference_lists/reference_lists.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "widgets/color_picker_field.h"
#include "screens/reference_lists/list_parts.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/responsive.h"
#include "utils/detached.h"
#include "widgets/dialog_shell.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Stands in for a status without a colour and is also the first preset. It must stay above
// kStatusPresets, because globals in one source file are initialised from top to bottom and the
// list copies it.
const QString kDefaultColor = QStringLiteral("#6B7280");
const QStringList kStatusPresets = {kDefaultColor,           QStringLiteral("#3B82F6"), QStringLiteral("#22C55E"),
                                    QStringLiteral("#F59E0B"), QStringLiteral("#EF4444"), QStringLiteral("#8B5CF6"),
                                    QStringLiteral("#EC4899"), QStringLiteral("#06B6D4")};

// Takes a plain literal so that the calls below stay short. The pages ask while they are being
// constructed and keep the answers as flags in their setup, so a later change of rights does not
// alter those flags.
bool userCan(const char *permission) { return AppState::userCan(QString::fromLatin1(permission)); }

// The colour dialog of the status form: presets and the hexadecimal field;
// it gives "#" and six upper-case digits, or nothing.
QCoro::Task<std::optional<QString>> pickColor(QWidget *context, QString color)
{
    // The builder holds its own copy of the colour, and the coroutine takes its parameter by
    // value, so neither depends on the form's color_ while the dialog is open.
    const responsive::ContentBuilder build = [color](QWidget *parent) -> QWidget * {
        auto *content = new QWidget(parent);
        content->setObjectName(QStringLiteral("statusColorDialog"));
        auto *outer = new QVBoxLayout(content);
        outer->setContentsMargins(0, 0, 0, 0);
        auto *picker = new ColorPickerField(color, kStatusPresets);
        // Feeds each change back into the picker so that picker->color() is the new colour. Slots
        // run in the order they were connected, so this has to stay ahead of the connection below
        // that reads the colour to enable Save.
        QObject::connect(picker, &ColorPickerField::changed, picker, &ColorPickerField::setColor);
        auto *footer = new QWidget;
        auto *buttons = new QHBoxLayout(footer);
        buttons->setContentsMargins(0, 0, 0, 0);
        buttons->addStretch(1);
        auto *cancel = new QPushButton(i18n::tr("common.cancel"));
        cancel->setObjectName(QStringLiteral("colorCancel"));
        cancel->setProperty("variant", QStringLiteral("text"));
        cancel->setAccessibleName(cancel->text());
        QObject::connect(cancel, &QPushButton::clicked, content, [content] { responsive::maybePop(content); });
        auto *save = new QPushButton(i18n::tr("common.save"));
        save->setObjectName(QStringLiteral("colorSave"));
        save->setAccessibleName(save->text());
        setRoutePrimary(save);
        // Reads the picker at the moment of the call, not when the lambda is made, so both the
        // enabling of Save and the click see the current colour. It gives no value when the text
        // cannot be brought to the normal form.
        const auto valid = [picker] { return color_picker::normalHex(picker->color()); };
        // Sets the starting state, since changed has not fired yet; a stored colour that has no
        // normal form opens the dialog with Save disabled.
        save->setEnabled(valid().has_value());
        QObject::connect(picker, &ColorPickerField::changed, save, [save, valid] { save->setEnabled(valid().has_value()); });
        // The value is worked out again on the click, so what closes the dialog is the normalised
        // text, not the raw text of the field. Without a value the dialog stays open.
        QObject::connect(save, &QPushButton::clicked, content, [content, valid] {
            if (const std::optional<QString> hex = valid())
                responsive::closeRoute(content, *hex);
        });
        buttons->addWidget(cancel);
        buttons->addWidget(save);
        outer->addWidget(new DialogShell(i18n::tr("status.color"), picker, {}, footer));
        return content;
    };
    responsive::AppModalOptions options;
    options.maxWidth = 420;
    options.showCloseButton = false;
    // The builder and the options are locals of the coroutine, so they live on in its frame until
    // the dialog has ended.
    co_return co_await responsive::showAppModal<QString>(context, build, options);
}

// Adds or edits one contact status. The type and the colour are held as strings beside their
// controls, because a stored value may be one that the control cannot show; input() sends the
// strings, not what is on display.
class StatusForm final : public RefFormOver<ContactStatusesArea, StatusInput>
{
public:
    StatusForm(ContactStatusesArea *area, std::optional<ContactStatusEntry> row, QWidget *parent)
        : RefFormOver("statusForm", area, catalog_lists::idOf(row), parent)
    {
        // Without a row the fields start from a default-constructed entry, so adding and editing
        // share the code below. The base class gets the id from the row itself, and isNew only
        // picks the title.
        const ContactStatusEntry r = row.value_or(ContactStatusEntry());
        const bool isNew = !row;
        auto *content = new QWidget;
        QVBoxLayout *column = catalog_lists::formColumn(content);
        name_ = line("statusName", r.statusName, i18n::tr("status.statusName"));
        column->addWidget(ui::labeled(i18n::tr("status.statusName"), name_));

        type_ = r.statusType;
        auto *type = new QComboBox;
        type->setObjectName(QStringLiteral("statusType"));
        type->setAccessibleName(i18n::tr("status.type"));
        type->addItem(i18n::tr("status.typeBothOption"), QStringLiteral("both"));
        type->addItem(i18n::tr("status.typeLead"), QStringLiteral("lead"));
        type->addItem(i18n::tr("status.typeCustomer"), QStringLiteral("customer"));
        // A stored type of none of the three shows no entry and is sent back unchanged.
        type->setCurrentIndex(type->findData(type_));
        // The activated signal comes from a choice by the user and not from setCurrentIndex. With
        // a stored type such as "other", findData gives -1, the box shows nothing, and type_ stays
        // "other" until an entry is picked.
        connect(type, &QComboBox::activated, this, [this, type](int index) { type_ = type->itemData(index).toString(); });
        column->addWidget(ui::labeled(i18n::tr("status.type"), type));

        // Only a missing colour takes the default.
        color_ = r.color.value_or(kDefaultColor);
        colorBar_ = new QPushButton;
        colorBar_->setObjectName(QStringLiteral("statusColor"));
        colorBar_->setAccessibleName(i18n::tr("status.color"));
        colorBar_->setIcon(icons::icon(QStringLiteral("colorize"), QColor(Qt::white)));
        colorBar_->setLayoutDirection(Qt::RightToLeft);
        colorBar_->setMinimumHeight(36);
        connect(colorBar_, &QPushButton::clicked, this, [this] { utils::detached(chooseColor(), "status colour"); });
        // Paints the button for the first time, which needs both color_ and colorBar_ to be set
        // already.
        showColor();
        sort_ = line("statusSort", QString::number(r.sortOrder), i18n::tr("status.sortOrder"));
        // The hint only steers on-screen keyboards and does not reject letters typed on a real
        // one, so the text still goes through sortValue when the input is gathered.
        sort_->setInputMethodHints(Qt::ImhDigitsOnly);
        column->addWidget(form::sideBySide({ui::labeled(i18n::tr("status.color"), colorBar_),
                                            ui::labeled(i18n::tr("status.sortOrder"), sort_)}));
        default_ = check("statusDefault", i18n::tr("status.setAsDefault"), r.isDefault);
        column->addWidget(default_);
        frame(i18n::tr(isNew ? "status.addTitle" : "status.editTitle"), content, nullptr);
    }

    QString color() const { return color_; }

private:
    // A name made only of spaces counts as empty. input() trims in the same way, so a name that
    // passes here is not sent blank.
    bool readyToSave() override { return !name_->text().trimmed().isEmpty(); }

    StatusInput input() const override
    {
        // The values are matched to the members of StatusInput by position, so their order here
        // must follow the struct.
        return StatusInput{name_->text().trimmed(), type_, color_, sortValue(sort_), default_->isChecked()};
    }

    QCoro::Task<> chooseColor()
    {
        // The form can be destroyed while the colour dialog is open, and then this would dangle
        // after the await. The guarded pointer becomes null in that case.
        QPointer self(this);
        const std::optional<QString> chosen = co_await pickColor(this, color_);
        // The test of self comes first because nothing of the form may be touched once it is gone.
        // A dialog left without a choice, or an empty result, keeps the colour as it was.
        if (!self || !chosen || chosen->isEmpty())
            co_return;
        color_ = *chosen;
        showColor();
    }

    void showColor()
    {
        // The selector matches the object name given to the button in the constructor, so the two
        // must change together. The fill is written as #rrggbb, while the border colour uses the
        // form with alpha so that a translucent theme colour stays translucent. Only the display
        // is derived here; color_ itself is left as stored.
        colorBar_->setStyleSheet(QStringLiteral("QPushButton#statusColor { background: %1; border: 1px solid %2; border-radius: 8px; }")
                                     .arg(color_picker::hexColor(color_).name(), T::border.name(QColor::HexArgb)));
    }

    // The type to be sent, which starts as the stored one and changes only when the user picks an
    // entry.
    QString type_;
    // The colour to be sent, replaced only by a choice in the colour dialog.
    QString color_;
    QLineEdit *name_ = nullptr;
    QPushButton *colorBar_ = nullptr;
    QLineEdit *sort_ = nullptr;
    QCheckBox *default_ = nullptr;
};

// Adds or edits one lead source, which has just a name and a description. Unlike the status form,
// it reports a missing name at the field.
class LeadSourceForm final : public RefFormOver<LeadSourcesArea, LeadSourceInput>
{
public:
    LeadSourceForm(LeadSourcesArea *area, std::optional<LeadSourceEntry> row, QWidget *parent)
        : RefFormOver("leadSourceForm", area, catalog_lists::idOf(row), parent)
    {
        const LeadSourceEntry r = row.value_or(LeadSourceEntry());
        auto *content = new QWidget;
        QVBoxLayout *column = catalog_lists::formColumn(content);
        name_ = line("sourceName", r.sourceName, i18n::tr("common.name"));
        problem_ = ui::errorLine(QStringLiteral("sourceNameProblem"));
        column->addWidget(ui::labeled(i18n::tr("common.name"), name_, problem_));
        desc_ = lines("sourceDescription", r.description, i18n::tr("common.description"), 3);
        column->addWidget(ui::labeled(i18n::tr("common.description"), desc_));
        frame(i18n::tr(row ? "common.edit" : "contacts.leadSource"), content, name_);
    }

private:
    bool readyToSave() override
    {
        // The result of faultAt is passed straight on as the answer, so marking the field and
        // refusing the save happen in one step.
        if (name_->text().trimmed().isEmpty())
            return faultAt(name_, i18n::tr("common.required"));
        return true;
    }

    LeadSourceInput input() const override { return LeadSourceInput{name_->text().trimmed(), trimmed(desc_)}; }

    QLineEdit *name_ = nullptr;
    QLabel *problem_ = nullptr;
    QPlainTextEdit *desc_ = nullptr;
};

} // namespace

// ---- Contact statuses ------------------------------------------------------------

ContactStatusesScreen::ContactStatusesScreen(QWidget *parent)
    : ReferencePage("contactStatusesScreen", parent), area_(new ContactStatusesArea(this))
{
    using Row = ContactStatusEntry;
    // The setup has to be complete before the columns and the card builder are made: the actions
    // column is built from it, and the card lambda copies it, so a later change would not reach
    // the cards.
    catalog_lists::PageSetup<Row> setup;
    setup.titleKey = "nav.contacts.statuses";
    setup.canAdd = userCan("contact_statuses.create");
    setup.canEdit = userCan("contact_statuses.edit");
    setup.canDelete = userCan("contact_statuses.delete");
    // Runs the member coroutine of the same name. An empty row asks for a new status, a filled one
    // for an edit, and the row is moved in because the coroutine keeps its own copy.
    setup.form = [this](std::optional<Row> row) { utils::detached(form(std::move(row)), "status form"); };
    setup.remove = [this](const Row &row) {
        utils::detached(catalog_lists::confirmDelete(this, row.statusName, area_, row.id), "status delete");
    };
    QList<TableColumnDef<Row>> columns{
        catalog_lists::column<Row>("status.color", [](const Row &row) {
            // The cell has no text. Its picture names no image, only a fallback icon with a
            // colour, which serves as the swatch of the status.
            TableCell cell;
            CellPicture picture;
            picture.circle = false;
            picture.fallbackIcon = QStringLiteral("stop");
            picture.fallbackColor = color_picker::hexColor(row.color);
            cell.picture = picture;
            return cell;
        }, false, 80),
        catalog_lists::column<Row>("status.statusName", [](const Row &row) { return TableCell::of(row.statusName); }),
        catalog_lists::column<Row>("status.type", [](const Row &row) { return TableCell::of(typeLabel(row.statusType)); }),
        catalog_lists::column<Row>("status.defaultCol", [](const Row &row) {
            if (row.isDefault) {
                TableCell cell = TableCell::of(QStringLiteral("✓"));
                // The number is read as red, green and blue bytes and the alpha is ignored:
                // 0x22C55E gives 34, 197, 94, fully opaque.
                cell.color = QColor::fromRgb(0x22C55E);
                return cell;
            }
            TableCell cell = TableCell::of(i18n::kDash);
            cell.color = T::muted;
            return cell;
        }),
        catalog_lists::column<Row>("status.sortOrder", [](const Row &row) { return TableCell::of(QString::number(row.sortOrder)); },
                                   true),
        catalog_lists::actionsColumn(this, setup),
    };
    const std::function<QWidget *(const Row &)> card = [setup](const Row &row) {
        return catalog_lists::card(iconLabel(QStringLiteral("label"), color_picker::hexColor(row.color), 22), row.statusName,
                                   cardSubtitle(row), catalog_lists::rowActions(setup, row));
    };
    // The columns are moved away here and must not be used afterwards.
    shows(area_, catalog_lists::placeList(this, area_, setup, std::move(columns), card));
}

QString ContactStatusesScreen::typeLabel(const QString &type)
{
    // Everything other than lead and customer is labelled as both, including an empty or unknown
    // type. The list therefore shows a label even for a type that leaves the form's box without an
    // entry.
    if (type == u"lead")
        return i18n::tr("status.typeLead");
    if (type == u"customer")
        return i18n::tr("status.typeCustomer");
    return i18n::tr("status.typeBoth");
}

QString ContactStatusesScreen::cardSubtitle(const ContactStatusEntry &row)
{
    // A default lead status with sort order 3 gives three parts, the lead label, "#3" and the
    // starred default label, joined by dots; a status that is not the default stops after the
    // number.
    QStringList parts{typeLabel(row.statusType), u'#' + QString::number(row.sortOrder)};
    if (row.isDefault)
        parts.append(QStringLiteral("★ ") + i18n::tr("status.default"));
    return parts.join(QStringLiteral(" · "));
}

QCoro::Task<> ContactStatusesScreen::form(std::optional<ContactStatusEntry> row)
{
    // The builder captures the area pointer and a copy of the row instead of the screen, and it
    // stays in the coroutine's frame while the form is open.
    const std::function<QWidget *(QWidget *)> build = [area = area_, row](QWidget *parent) -> QWidget * {
        return new StatusForm(area, row, parent);
    };
    co_await catalog_lists::openForm(this, build);
}

// ---- Lead sources ----------------------------------------------------------------

LeadSourcesScreen::LeadSourcesScreen(QWidget *parent)
    : ReferencePage("leadSourcesScreen", parent), area_(new LeadSourcesArea(this))
{
    using Row = LeadSourceEntry;
    // Filled before the columns and cards are made from it, as on the statuses page, but with the
    // rights for lead sources.
    catalog_lists::PageSetup<Row> setup;
    setup.titleKey = "nav.contacts.lead_sources";
    setup.canAdd = userCan("lead_sources.create");
    setup.canEdit = userCan("lead_sources.edit");
    setup.canDelete = userCan("lead_sources.delete");
    setup.form = [this](std::optional<Row> row) { utils::detached(form(std::move(row)), "lead source form"); };
    setup.remove = [this](const Row &row) {
        utils::detached(catalog_lists::confirmDelete(this, row.sourceName, area_, row.id), "lead source delete");
    };
    QList<TableColumnDef<Row>> columns{
        catalog_lists::column<Row>("common.name", [](const Row &row) {
            // The name carries an icon in the same cell; with no colour set on the picture, the
            // icon keeps the picture's default.
            TableCell cell = TableCell::of(row.sourceName);
            CellPicture picture;
            picture.fallbackIcon = QStringLiteral("source");
            cell.picture = picture;
            return cell;
        }),
        catalog_lists::column<Row>("common.description", [](const Row &row) { return catalog_lists::oneLine(row.description); }),
        catalog_lists::actionsColumn(this, setup),
    };
    // The card is given the whole description, while the table column passes it through oneLine
    // first.
    const std::function<QWidget *(const Row &)> card = [setup](const Row &row) {
        return catalog_lists::card(iconLabel(QStringLiteral("source"), T::muted, 22), row.sourceName, row.description,
                                   catalog_lists::rowActions(setup, row));
    };
    shows(area_, catalog_lists::placeList(this, area_, setup, std::move(columns), card));
}

QCoro::Task<> LeadSourcesScreen::form(std::optional<LeadSourceEntry> row)
{
    // A missing row reaches LeadSourceForm as an empty optional, which makes it start blank and
    // take the title for a new source.
    const std::function<QWidget *(QWidget *)> build = [area = area_, row](QWidget *parent) -> QWidget * {
        return new LeadSourceForm(area, row, parent);
    };
    co_await catalog_lists::openForm(this, build);
}
