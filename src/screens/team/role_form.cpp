/*
 * Builds the role form once in the constructor and then keeps it in step with its RoleFormArea,
 * which holds the values, the selection and the load state. Typing, ticking and choosing a
 * template go straight to the area; its changed signal runs present(), which writes a text back
 * only where it differs. showCatalogue() builds the permission tiles on the first loaded state and
 * again for a new search; other changes only update their ticks. The area is started at the end of
 * the constructor, once widgets and connections exist.
 */
#include "screens/team/role_form.h"

#include "areas/team/role_form_area.h"
#include "i18n/i18n.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/field_icons.h"
#include "ui/plain_label.h"
#include "ui/plain_tooltip.h"
#include "ui/progress_spinner.h"
#include "ui/width_grid.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

constexpr int kIndentFrom = 620;

// A category's tiles, indented under its icon when the section is wide.
class TileGrid final : public QWidget
{
public:
    TileGrid()
    {
        // n columns need 262n − 12 px, so 511 px gives one column and 512 two; the clamp keeps at
        // least one in a very narrow section.
        grid_ = new WidthGridLayout([](int width) { return std::clamp((width + 12) / 262, 1, 6); }, 12, this);
        grid_->setContentsMargins(0, 0, 0, 0);
    }
    WidthGridLayout *grid() const { return grid_; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        // The indent is settled before the base class handles the event, and set only when it
        // changes, since new margins invalidate the layout.
        const int indent = role_form::tileIndent(event->size().width());
        if (grid_->contentsMargins().left() != indent)
            grid_->setContentsMargins(indent, 0, 0, 0);
        QWidget::resizeEvent(event);
    }

private:
    WidthGridLayout *grid_;
};

QLabel *note(const QString &text)
{
    QLabel *label = mutedLabel(text, 11.5);
    label->setWordWrap(true);
    return label;
}

// The selectors go by object name, so they reach only the boxes that section() names permTile.
QString tileStyle()
{
    return QStringLiteral("QCheckBox#permTile { border: 1px solid %1; border-radius: 8px; padding: 8px 10px; background: %2; }"
                          "QCheckBox#permTile:checked { border-color: %3; background: %4; }")
        .arg(theme::css(T::border), theme::css(T::card), theme::css(T::accent),
             theme::css(theme::withOpacity(T::accent, 0.08)));
}

} // namespace

namespace role_form {

int tileIndent(int width) { return width >= kIndentFrom ? 44 : 0; }

// The indent comes off first: 800 px leaves 756, and 768 / 262 gives 2 columns, where the full
// width would give 3. TileGrid repeats the 12, 262 and 1 to 6, so change both together.
int tileColumns(int width) { return std::clamp((width - tileIndent(width) + 12) / 262, 1, 6); }

} // namespace role_form

// The base class is built before area_, so the save callback must not run until the constructor
// has set that member. A role id means editing, none a new role.
RoleFormScreen::RoleFormScreen(std::optional<qint64> roleId, std::optional<qint64> templateId, QWidget *parent)
    : FormFrame("roleForm", [this] { return area_->save(); }, roleId.has_value(), parent, HeaderSave::none),
      area_(new RoleFormArea(roleId, templateId, this))
{
    saveStep()->setSavedText(i18n::tr(roleId ? "role.updated.ok" : "role.created.ok") + QStringLiteral(". ")
                             + i18n::tr("role.savedNote"));
    auto *body = new QWidget;
    auto *column = ui::bareColumn(body, 12);
    auto *spinner = new ProgressSpinner(28);
    spinner->setObjectName(QStringLiteral("roleFormSpinner"));
    column->addWidget(spinner, 0, Qt::AlignHCenter);
    connect(area_, &RoleFormArea::changed, spinner, [this, spinner] { spinner->setVisible(area_->isLoading()); });
    error_ = wrappedLabel(QString(), 13);
    error_->setObjectName(QStringLiteral("roleFormError"));
    error_->setAlignment(Qt::AlignCenter);
    error_->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(palette::red)));
    error_->hide();
    column->addWidget(error_);

    fields_ = new QWidget;
    auto *fields = ui::bareColumn(fields_, 12);
    name_ = new QLineEdit;
    name_->setObjectName(QStringLiteral("roleName"));
    // textEdited fires for typing but not for setText(), so what present() writes is not sent back
    // to the area. For the key below this matters most: a key filled in from the name must not
    // count as typed.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString &text) { area_->setName(text); });
    fields->addWidget(ui::labeled(i18n::tr("role.name") + QStringLiteral(" *"), name_));
    key_ = new QLineEdit;
    key_->setObjectName(QStringLiteral("roleKey"));
    key_->setPlaceholderText(QStringLiteral("sales_rep, support_agent"));
    key_->setEnabled(!roleId);
    connect(key_, &QLineEdit::textEdited, this, [this](const QString &text) { area_->setKey(text); });
    QWidget *keyGroup = ui::labeled(i18n::tr("role.key") + QStringLiteral(" *"), key_);
    keyGroup->layout()->addWidget(note(i18n::tr("role.keyHint")));
    fields->addWidget(keyGroup);
    description_ = new QTextEdit;
    description_->setObjectName(QStringLiteral("roleDescription"));
    description_->setAcceptRichText(false);
    description_->setTabChangesFocus(true);
    description_->setFixedHeight(description_->fontMetrics().lineSpacing() * 3 + 16);
    // QTextEdit has no signal for typing alone, so this one also fires when code sets the text;
    // present() blocks it for that reason.
    connect(description_, &QTextEdit::textChanged, this, [this] { area_->setDescription(description_->toPlainText()); });
    fields->addWidget(ui::labeled(i18n::tr("role.description"), description_));
    template_ = new QComboBox;
    template_->setObjectName(QStringLiteral("roleTemplate"));
    // activated fires only for the user's choice, so present() can set the index without applying
    // the template again. The first entry carries no data, which gives an invalid variant and so
    // no template.
    connect(template_, &QComboBox::activated, this, [this] {
        const QVariant id = template_->currentData();
        utils::detached(area_->applyTemplate(id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt),
                        "role template");
    });
    templateGroup_ = ui::labeled(i18n::tr("role.fromTemplate"), template_);
    templateGroup_->layout()->addWidget(note(i18n::tr("role.templateHint")));
    templateGroup_->hide();
    fields->addWidget(templateGroup_);
    auto *divider = new QFrame;
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(theme::css(T::border)));
    fields->addWidget(divider);
    fields->addWidget(plainLabel(i18n::tr("role.permissions"), 15, QFont::DemiBold));
    fields->addWidget(note(i18n::tr("role.selectPermissionsHint")));
    auto *tools = ui::rowIn(fields);
    auto *search = new QLineEdit;
    search->setObjectName(QStringLiteral("roleSearch"));
    search->setPlaceholderText(i18n::tr("role.searchPermissions"));
    search->setAccessibleName(search->placeholderText());
    ui::addLeadingIcon(search, QStringLiteral("search"), search->placeholderText());
    // Ticks survive the rebuild because the selection lives in the area, not in the boxes.
    connect(search, &QLineEdit::textChanged, this, [this](const QString &text) {
        query_ = text.trimmed();
        showCatalogue();
    });
    tools->addWidget(search, 1);
    auto *all = new QPushButton(i18n::tr("common.selectAll"));
    all->setObjectName(QStringLiteral("roleSelectAll"));
    all->setProperty("variant", QStringLiteral("outlined"));
    connect(all, &QPushButton::clicked, this, [this] { area_->select(area_->allVisibleIds(query_), true); });
    auto *none = new QPushButton(i18n::tr("common.deselectAll"));
    none->setObjectName(QStringLiteral("roleDeselectAll"));
    none->setProperty("variant", QStringLiteral("outlined"));
    connect(none, &QPushButton::clicked, this, [this] { area_->select(area_->allVisibleIds(query_), false); });
    tools->addWidget(all);
    tools->addWidget(none);
    auto *panel = new QFrame;
    panel->setObjectName(QStringLiteral("rolePermissions"));
    panel->setStyleSheet(QStringLiteral("#rolePermissions { border: 1px solid %1; border-radius: 10px; }").arg(theme::css(T::border)));
    catalogueSlot_ = new QVBoxLayout(panel);
    catalogueSlot_->setContentsMargins(14, 14, 14, 14);
    fields->addWidget(panel);
    fields_->hide();
    column->addWidget(fields_);

    QWidget *footer = cancelSaveFooter(QStringLiteral("role"), QString(), i18n::tr("role.saveRole"));
    // The name is the prefix given to the footer plus Save. The two must agree: findChild()
    // returns null without a match, and the pointer is used below untested.
    QPushButton *save = footer->findChild<QPushButton *>(QStringLiteral("roleSave"));
    // Saving needs a finished load and no running save. Each of the two signals reports one side,
    // so each handler asks for the other.
    connect(area_, &RoleFormArea::changed, save, [this, save] { save->setEnabled(!area_->isLoading() && !isBusy()); });
    connect(saveStep(), &FormSave::busyChanged, save, [this, save](bool busy) { save->setEnabled(!busy && !area_->isLoading()); });
    save->setEnabled(false);
    connect(area_, &RoleFormArea::changed, this, &RoleFormScreen::present);
    setFrame(i18n::tr(roleId ? "role.editRole" : "role.addRole"), body, name_, footer);
    area_->start();
}

// While loading, nothing is filled in and both error and fields are hidden; after that one of the
// two shows, never both.
void RoleFormScreen::present()
{
    const bool loaded = !area_->isLoading();
    error_->setVisible(loaded && area_->error().has_value());
    error_->setText(area_->error().value_or(QString()));
    fields_->setVisible(loaded && !area_->error());
    if (!loaded)
        return;
    // setText() moves the cursor to the end, so it is skipped when the text is already the same;
    // otherwise typing in the middle of the name would throw the cursor out after each letter.
    if (name_->text() != area_->name())
        name_->setText(area_->name());
    if (key_->text() != area_->key())
        key_->setText(area_->key());
    if (description_->toPlainText() != area_->description()) {
        const QSignalBlocker quiet(description_);
        description_->setPlainText(area_->description());
    }
    const QList<RoleTemplate> &templates = area_->templates();
    // Refilled only when the number of templates changes, not on each keystroke. The count starts
    // at -1, so even an empty list gets its "no template" entry.
    if (shownTemplates_ != templates.size()) {
        shownTemplates_ = int(templates.size());
        template_->clear();
        template_->addItem(i18n::tr("role.noTemplate"));
        for (const RoleTemplate &t : templates)
            template_->addItem(t.label(), t.id);
    }
    templateGroup_->setVisible(!area_->isEdit() && !templates.isEmpty());
    const std::optional<qint64> chosen = area_->selectedTemplateId();
    // Entry 0 is "no template", so templates with ids 5 and 9 stand at 1 and 2. findData() gives
    // -1 for an unknown id, which falls back to entry 0.
    const int at = chosen ? template_->findData(*chosen) : 0;
    template_->setCurrentIndex(at < 0 ? 0 : at);
    if (!shownLoaded_) {
        shownLoaded_ = true;
        showCatalogue();
        return;
    }
    for (auto it = tiles_.cbegin(); it != tiles_.cend(); ++it) {
        for (QCheckBox *tile : it.value()) {
            const QSignalBlocker quiet(tile);
            tile->setChecked(area_->isSelected(it.key()));
        }
    }
}

void RoleFormScreen::showCatalogue()
{
    // The old tiles are hidden at once, so they take no room beside the new ones, and deleted once
    // control is back in the event loop.
    if (catalogue_) {
        catalogue_->hide();
        catalogue_->deleteLater();
    }
    tiles_.clear();
    catalogue_ = new QWidget;
    catalogue_->setStyleSheet(tileStyle());
    auto *column = ui::bareColumn(catalogue_, 18);
    for (const PermissionCategory &category : area_->categories()) {
        const QList<CataloguePermission> visible = RoleFormArea::visible(category, query_);
        if (!visible.isEmpty())
            column->addWidget(section(category, visible));
    }
    catalogueSlot_->addWidget(catalogue_);
}

QWidget *RoleFormScreen::section(const PermissionCategory &category, const QList<CataloguePermission> &visible)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("roleCategory"));
    auto *column = ui::bareColumn(box, 10);
    auto *head = ui::rowIn(column, 12);
    auto *icon = new QFrame;
    icon->setObjectName(QStringLiteral("roleCategoryIcon"));
    icon->setFixedSize(32, 32);
    icon->setStyleSheet(QStringLiteral("#roleCategoryIcon { background: %1; border-radius: 8px; }").arg(theme::css(T::accent)));
    ui::centreOn(icon, iconLabel(category.materialIcon(), QColor(Qt::white), 18));
    head->addWidget(icon);
    head->addWidget(plainLabel(category.label(), 14, QFont::DemiBold));
    QLabel *count = mutedLabel(QString::number(visible.size()), 12);
    count->setObjectName(QStringLiteral("roleCategoryCount"));
    head->addWidget(count);
    head->addStretch(1);
    auto *tiles = new TileGrid;
    for (const CataloguePermission &p : visible) {
        auto *tile = new QCheckBox(p.label());
        tile->setObjectName(QStringLiteral("permTile"));
        ui::setPlainToolTip(tile, p.label());
        tile->setChecked(area_->isSelected(p.id));
        const qint64 id = p.id;
        // clicked fires for the user but not for setChecked(), so setting ticks in present()
        // cannot flip the selection. The id is copied because p ends with the loop.
        connect(tile, &QCheckBox::clicked, this, [this, id] { area_->toggle(id); });
        tiles_[id].append(tile);
        tiles->grid()->addWidget(tile);
    }
    column->addWidget(tiles);
    return box;
}

bool RoleFormScreen::readyToSave()
{
    const std::optional<RoleFault> fault = area_->fault();
    if (!fault)
        return true;
    app_dialog::AlertOptions options;
    options.title = fault->title;
    // The kind of alert is told by comparing texts: the translated message for missing fields
    // gives a warning, any other an error. The area must therefore use that same translation key.
    options.type = fault->message == i18n::tr("role.fillRequired") ? ConfirmType::warning : ConfirmType::error;
    utils::detached(app_dialog::showAppAlert(this, fault->message, options), "role form check");
    return false;
}

void RoleFormScreen::refused(const QString &text)
{
    app_dialog::AlertOptions options;
    options.title = i18n::tr("common.error");
    options.type = ConfirmType::error;
    utils::detached(app_dialog::showAppAlert(this, text, options), "role form refusal");
}
