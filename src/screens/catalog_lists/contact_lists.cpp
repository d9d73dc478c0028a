/*
 * Shows the contact statuses and the lead sources as two list pages, each with its own add and
 * edit form. A page constructor puts the endpoint, the user's permissions and two callbacks into a
 * PageSetup, from which the shared list helpers derive the options, the actions column and the row
 * cards. The callbacks start form() and remove() as detached coroutines. form() opens a RefForm
 * subclass that supplies body() and readyToSave(), and remove() asks, deletes and then refreshes
 * the list. The status form also opens a colour dialog and keeps the result until it is saved.
 */
#include "screens/catalog_lists/contact_lists.h"

#include "i18n/i18n.h"
#include "models/readers.h"
#include "screens/catalog_lists/catalog_screens.h"
#include "screens/catalog_lists/list_parts.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/responsive.h"
#include "utils/detached.h"
#include "widgets/dialog_shell.h"
#include "widgets/entity_list_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using namespace models;

namespace {

// The forms and the deletes use these base paths; the lists load from the same path with "/all"
// added.
const QString kStatuses = QStringLiteral("/contacts/statuses");
const QString kSources = QStringLiteral("/contacts/lead-sources");
// This must stay above kStatusPresets, which copies it: statics of one source file are initialised
// from top to bottom.
const QString kDefaultColor = QStringLiteral("#6B7280");
const QStringList kStatusPresets = {kDefaultColor,           QStringLiteral("#3B82F6"), QStringLiteral("#22C55E"),
                                    QStringLiteral("#F59E0B"), QStringLiteral("#EF4444"), QStringLiteral("#8B5CF6"),
                                    QStringLiteral("#EC4899"), QStringLiteral("#06B6D4")};

bool userCan(const char *permission) { return AppState::userCan(QString::fromLatin1(permission)); }

// The colour dialog of the status form: presets and the hexadecimal field;
// it gives "#" and six upper-case digits, or nothing.
QCoro::Task<std::optional<QString>> pickColor(QWidget *context, QString color)
{
    // The builder keeps its own copy of the colour, so it does not depend on the form's member.
    const responsive::ContentBuilder build = [color](QWidget *parent) -> QWidget * {
        auto *content = new QWidget(parent);
        content->setObjectName(QStringLiteral("statusColorDialog"));
        auto *outer = new QVBoxLayout(content);
        outer->setContentsMargins(0, 0, 0, 0);
        auto *picker = new ColorPickerField(color, kStatusPresets);
        // The picker holds its own colour in this dialog. This connection must come before the one
        // that updates the Save button: slots run in connection order, and valid() reads
        // picker->color(), which would otherwise still be the previous colour.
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
        // Judges the colour the picker holds, not the text in its field. With a stored "red" Save
        // starts disabled; picking a preset or typing six digits enables it. Half-typed text
        // changes nothing, so Save then still gives the last accepted colour.
        const auto valid = [picker] { return catalog_screens::normalHex(picker->color()); };
        save->setEnabled(valid().has_value());
        QObject::connect(picker, &ColorPickerField::changed, save, [save, valid] { save->setEnabled(valid().has_value()); });
        QObject::connect(save, &QPushButton::clicked, content, [content, valid] {
            // Normalises even an untouched colour: a stored "#6b7280" comes back as "#6B7280".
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
    co_return co_await responsive::showAppModal<QString>(context, build, options);
}

// Edits one status. The type and the colour live in type_ and color_, not in their widgets, so a
// stored value that the widgets cannot show survives a save.
class StatusForm final : public RefForm
{
public:
    StatusForm(std::optional<Json> row, QWidget *parent) : RefForm("statusForm", kStatuses, row, parent)
    {
        // The parameter `row` hides the base class method of the same name, hence `this->`.
        const Json &r = this->row();
        // RefForm was given a copy, so the parameter still tells a new status from an edit.
        const bool isNew = !row;
        auto *content = new QWidget;
        QVBoxLayout *column = catalog_lists::formColumn(content);
        name_ = line("statusName", textAt(r, "status_name"), i18n::tr("status.statusName"));
        column->addWidget(ui::labeled(i18n::tr("status.statusName"), name_));

        type_ = asString(member(r, "status_type"), QStringLiteral("both"));
        auto *type = new QComboBox;
        type->setObjectName(QStringLiteral("statusType"));
        type->setAccessibleName(i18n::tr("status.type"));
        type->addItem(i18n::tr("status.typeBothOption"), QStringLiteral("both"));
        type->addItem(i18n::tr("status.typeLead"), QStringLiteral("lead"));
        type->addItem(i18n::tr("status.typeCustomer"), QStringLiteral("customer"));
        // A stored type of none of the three shows no entry and is sent back unchanged.
        type->setCurrentIndex(type->findData(type_));
        // `activated` fires when the user chooses an entry, not on setCurrentIndex(). With
        // currentIndexChanged a change made by code could overwrite type_ as well.
        connect(type, &QComboBox::activated, this, [this, type](int index) { type_ = type->itemData(index).toString(); });
        column->addWidget(ui::labeled(i18n::tr("status.type"), type));

        // Only a missing colour takes the default.
        const Json &stored = member(r, "color");
        // A stored text that is no hexadecimal colour, such as "red", stays in color_ and is sent
        // back by body(), while the bar is painted in the accent colour.
        color_ = stored.is_null() ? kDefaultColor : asString(stored);
        colorBar_ = new QPushButton;
        colorBar_->setObjectName(QStringLiteral("statusColor"));
        colorBar_->setAccessibleName(i18n::tr("status.color"));
        colorBar_->setIcon(icons::icon(QStringLiteral("colorize"), QColor(Qt::white)));
        colorBar_->setLayoutDirection(Qt::RightToLeft);
        colorBar_->setMinimumHeight(36);
        // A click handler cannot await, so the dialog's coroutine runs detached.
        connect(colorBar_, &QPushButton::clicked, this, [this] { utils::detached(chooseColor(), "status colour"); });
        showColor();
        sort_ = line("statusSort", QString::number(asInt(member(r, "sort_order"))), i18n::tr("status.sortOrder"));
        // This is a hint for on-screen keyboards and does not stop other characters from a real
        // one; body() reads the field through sortValue().
        sort_->setInputMethodHints(Qt::ImhDigitsOnly);
        column->addWidget(form::sideBySide({ui::labeled(i18n::tr("status.color"), colorBar_),
                                            ui::labeled(i18n::tr("status.sortOrder"), sort_)}));
        default_ = check("statusDefault", i18n::tr("status.setAsDefault"), asBool(member(r, "is_default")));
        column->addWidget(default_);
        frame(i18n::tr(isNew ? "status.addTitle" : "status.editTitle"), content, nullptr);
    }

    QString color() const { return color_; }

private:
    // A blank name holds the save back without a message from here, unlike the lead source form,
    // which marks the field.
    bool readyToSave() override { return !name_->text().trimmed().isEmpty(); }

    Json body() const override
    {
        // All five values are sent on every save, changed or not.
        Json b = Json::object();
        b["status_name"] = name_->text().trimmed();
        b["status_type"] = type_;
        b["color"] = color_;
        b["sort_order"] = sortValue(sort_);
        b["is_default"] = default_->isChecked();
        return b;
    }

    QCoro::Task<> chooseColor()
    {
        // The form can be destroyed while the dialog is open. After the await `self` must be
        // tested before any member is touched; a cancelled dialog leaves the colour as it was.
        QPointer self(this);
        const std::optional<QString> chosen = co_await pickColor(this, color_);
        if (!self || !chosen || chosen->isEmpty())
            co_return;
        color_ = *chosen;
        showColor();
    }

    void showColor()
    {
        // The colour goes through hexColor() first, so the style sheet receives a valid "#RRGGBB"
        // whatever text is stored. The border is written with its alpha, which the plain name()
        // would lose. The selector depends on the object name "statusColor"; renaming the button
        // would remove its colour.
        colorBar_->setStyleSheet(QStringLiteral("QPushButton#statusColor { background: %1; border: 1px solid %2; border-radius: 8px; }")
                                     .arg(catalog_screens::hexColor(color_).name(), T::border.name(QColor::HexArgb)));
    }

    QString type_;
    QString color_;
    QLineEdit *name_ = nullptr;
    QPushButton *colorBar_ = nullptr;
    QLineEdit *sort_ = nullptr;
    QCheckBox *default_ = nullptr;
};

// Edits one lead source: a required name and a free description of several lines.
class LeadSourceForm final : public RefForm
{
public:
    LeadSourceForm(std::optional<Json> row, QWidget *parent) : RefForm("leadSourceForm", kSources, row, parent)
    {
        const Json &r = this->row();
        auto *content = new QWidget;
        QVBoxLayout *column = catalog_lists::formColumn(content);
        name_ = line("sourceName", textAt(r, "source_name"), i18n::tr("common.name"));
        // Created before the name row is laid out, because ui::labeled places it together with the
        // field.
        problem_ = ui::errorLine(QStringLiteral("sourceNameProblem"));
        column->addWidget(ui::labeled(i18n::tr("common.name"), name_, problem_));
        desc_ = lines("sourceDescription", textAt(r, "description"), i18n::tr("common.description"), 3);
        column->addWidget(ui::labeled(i18n::tr("common.description"), desc_));
        frame(i18n::tr(row ? "common.edit" : "contacts.leadSource"), content, name_);
    }

private:
    bool readyToSave() override
    {
        // Spaces alone count as blank, in line with the trimming in body(). The fault is reported
        // at the name field, and faultAt's result is the answer to the save.
        if (name_->text().trimmed().isEmpty())
            return faultAt(name_, i18n::tr("common.required"));
        return true;
    }

    Json body() const override
    {
        Json b = Json::object();
        // The name is sent without outer spaces, so " Fair " is stored as "Fair".
        b["source_name"] = name_->text().trimmed();
        b["description"] = trimmed(desc_);
        return b;
    }

    QLineEdit *name_ = nullptr;
    QLabel *problem_ = nullptr;
    QPlainTextEdit *desc_ = nullptr;
};

} // namespace

// ---- Contact statuses ------------------------------------------------------------

ContactStatusesScreen::ContactStatusesScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("contactStatusesScreen"));
    // The permissions are read once, when the page is built; a later change in the user's rights
    // does not reach this setup. The callbacks wrap their coroutines in detached() because the
    // caller expects a plain function.
    catalog_lists::PageSetup setup{"nav.contacts.statuses", kStatuses + QStringLiteral("/all"), userCan("contact_statuses.create"),
                                   userCan("contact_statuses.edit"), userCan("contact_statuses.delete"),
                                   [this](std::optional<Json> row) { utils::detached(form(row), "status form"); },
                                   [this](QWidget *context, Json row) { utils::detached(remove(context, row), "status delete"); }};
    EntityListOptions options = catalog_lists::listOptions(this, setup);
    options.columns = {
        catalog_lists::column("status.color", [](const Json &row) {
            TableCell cell;
            CellPicture picture;
            picture.circle = false;
            picture.fallbackIcon = QStringLiteral("stop");
            // A colour that cannot be read is drawn in the accent, as on the form's colour bar.
            picture.fallbackColor = catalog_screens::hexColor(member(row, "color"));
            cell.picture = picture;
            return cell;
        }, false, 80),
        catalog_lists::column("status.statusName", [](const Json &row) { return TableCell::of(textAt(row, "status_name")); }),
        catalog_lists::column("status.type", [](const Json &row) { return TableCell::of(typeLabel(textAt(row, "status_type"))); }),
        catalog_lists::column("status.defaultCol", [](const Json &row) {
            // The default status gets a green check mark, any other a muted dash, so the cell is
            // never blank.
            if (asBool(member(row, "is_default"))) {
                TableCell cell = TableCell::of(QStringLiteral("✓"));
                cell.color = QColor::fromRgb(0x22C55E);
                return cell;
            }
            TableCell cell = TableCell::of(QStringLiteral("—"));
            cell.color = T::muted;
            return cell;
        }),
        catalog_lists::column("status.sortOrder", [](const Json &row) {
            return TableCell::of(QString::number(asInt(member(row, "sort_order"))));
        }, true),
        catalog_lists::actionsColumn(this, setup),
    };
    // The setup is captured by value because the list calls this builder after the constructor has
    // returned and its local is gone. The card repeats the table's data in compact form: the
    // colour as an icon tint, the rest in the subtitle.
    options.rowBuilder = [setup](const Json &row) {
        return catalog_lists::card(iconLabel(QStringLiteral("label"), catalog_screens::hexColor(member(row, "color")), 22),
                                   textAt(row, "status_name"), cardSubtitle(row), catalog_lists::rowActions(setup, row));
    };
    // The options are moved, so this has to be their last use.
    list_ = catalog_lists::placeList(this, std::move(options));
}

QString ContactStatusesScreen::typeLabel(const QString &type)
{
    if (type == u"lead")
        return i18n::tr("status.typeLead");
    if (type == u"customer")
        return i18n::tr("status.typeCustomer");
    // "both" and any unknown or empty type end up here. The form differs on purpose of display:
    // for an unknown type its box shows no entry.
    return i18n::tr("status.typeBoth");
}

QString ContactStatusesScreen::cardSubtitle(const Json &row)
{
    // A default lead status with sort order 3 reads as the lead label, "#3" and "★" with the
    // default label, joined by " · ". The last part is left out for other statuses.
    QStringList parts{typeLabel(textAt(row, "status_type")), u'#' + QString::number(asInt(member(row, "sort_order")))};
    if (asBool(member(row, "is_default")))
        parts.append(QStringLiteral("★ ") + i18n::tr("status.default"));
    return parts.join(QStringLiteral(" · "));
}

QCoro::Task<> ContactStatusesScreen::form(std::optional<Json> row)
{
    // No row builds an empty form for a new status. The row is copied into the builder, so the
    // form does not depend on the list keeping it.
    const std::function<QWidget *(QWidget *)> build = [row](QWidget *parent) -> QWidget * { return new StatusForm(row, parent); };
    co_await catalog_lists::openForm(this, list_, build);
}

QCoro::Task<> ContactStatusesScreen::remove(QWidget *context, Json row)
{
    // The list is watched apart from `context`, since either may be destroyed while the question
    // or the request is pending.
    const QPointer<EntityListView> view(list_);
    // The order of the two tests matters: `view` is looked at after the await, when it shows
    // whether the list still exists. A cancelled or failed delete skips the refresh, so the list
    // keeps its rows.
    if (co_await catalog_screens::confirmAndDelete(context, textAt(row, "status_name"), catalog_lists::idPath(kStatuses, row))
        && view)
        co_await view->refresh();
}

// ---- Lead sources ----------------------------------------------------------------

LeadSourcesScreen::LeadSourcesScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("leadSourcesScreen"));
    // Same wiring as the statuses page, with the permissions of lead sources and the other
    // endpoint.
    catalog_lists::PageSetup setup{"nav.contacts.lead_sources", kSources + QStringLiteral("/all"), userCan("lead_sources.create"),
                                   userCan("lead_sources.edit"), userCan("lead_sources.delete"),
                                   [this](std::optional<Json> row) { utils::detached(form(row), "lead source form"); },
                                   [this](QWidget *context, Json row) { utils::detached(remove(context, row), "lead source delete"); }};
    EntityListOptions options = catalog_lists::listOptions(this, setup);
    options.columns = {
        catalog_lists::column("common.name", [](const Json &row) {
            TableCell cell = TableCell::of(textAt(row, "source_name"));
            CellPicture picture;
            // Sources carry no colour or image of their own, so each name gets the same icon.
            picture.fallbackIcon = QStringLiteral("source");
            cell.picture = picture;
            return cell;
        }),
        catalog_lists::column("common.description", [](const Json &row) { return catalog_lists::oneLine(textAt(row, "description")); }),
        catalog_lists::actionsColumn(this, setup),
    };
    // Captured by value for the same reason as on the statuses page. The card receives the
    // description as stored, while the table column passes it through oneLine().
    options.rowBuilder = [setup](const Json &row) {
        return catalog_lists::card(iconLabel(QStringLiteral("source"), T::muted, 22), textAt(row, "source_name"),
                                   textAt(row, "description"), catalog_lists::rowActions(setup, row));
    };
    list_ = catalog_lists::placeList(this, std::move(options));
}

QCoro::Task<> LeadSourcesScreen::form(std::optional<Json> row)
{
    // The presence of a row also decides the form's title: edit with one, the lead source label
    // without.
    const std::function<QWidget *(QWidget *)> build = [row](QWidget *parent) -> QWidget * { return new LeadSourceForm(row, parent); };
    co_await catalog_lists::openForm(this, list_, build);
}

QCoro::Task<> LeadSourcesScreen::remove(QWidget *context, Json row)
{
    // Guards the refresh below in case the list goes away during the delete.
    const QPointer<EntityListView> view(list_);
    if (co_await catalog_screens::confirmAndDelete(context, textAt(row, "source_name"), catalog_lists::idPath(kSources, row))
        && view)
        co_await view->refresh();
}
