/*
 * Shows a form switch and a table toggle for each built-in field of one record kind, and saves the
 * whole list behind a control on every change. hidden_ and listHidden_ name what is hidden, so
 * both controls show the opposite of membership. A click changes the list, present() redraws the
 * rows and save() sends the list detached; reread() replaces both lists from the settings map.
 */
#include "screens/company/builtin_fields_card.h"

#include "i18n/i18n.h"
#include "models/builtin_fields.h"
#include "services/product_field_visibility.h"
#include "theme.h"
#include "ui/accessible_control.h"
#include "ui/boxes.h"
#include "ui/flow_layout.h"
#include "ui/glyph.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "utils/detached.h"

#include <QToolButton>

namespace {

struct CardHeader {
    const char *icon;
    const char *title;
    const char *subtitle;
};

CardHeader headerOf(const QString &kind)
{
    if (kind == u"product")
        return {"inventory_2", "cset.product_builtin_fields", "cset.product_builtin_fields_description"};
    if (kind == u"lead")
        return {"person_search", "cset.lead_builtin_fields", "cset.lead_builtin_fields_description"};
    // Any kind other than the two above gets the customer texts.
    return {"people", "cset.customer_builtin_fields", "cset.customer_builtin_fields_description"};
}

// One save of a list; a product list makes the product screens read the settings again, stored or not.
QCoro::Task<> saveFieldList(QCoro::Task<bool> saving, bool product)
{
    // The result is dropped on purpose of the rule above. Nothing of the card is used after the
    // wait, so no guard is needed here.
    co_await std::move(saving);
    if (product)
        ProductFieldVisibility::invalidate();
}

} // namespace

// The base is built first, so headerOf(kind) still reads the parameter before it is moved into
// kind_. kind_ is declared before settings_, so the setting keys can be made from it; from there
// on only kind_ may be used.
BuiltinFieldsCard::BuiltinFieldsCard(CompanySettingsArea *area, bool canManage, QString kind, QWidget *parent)
    : SettingsCard(QStringLiteral("csetBf-") + kind, QString::fromLatin1(headerOf(kind).icon),
                   i18n::tr(headerOf(kind).title), i18n::tr(headerOf(kind).subtitle), parent),
      kind_(std::move(kind)),
      settings_(new SettingsBinding(area, canManage, this,
                                    {builtin_fields::hiddenKey(kind_), builtin_fields::listHiddenKey(kind_)},
                                    [this] { reread(); }))
{
    hidden_ = builtin_fields::hiddenOf(settings_->map(), kind_);
    listHidden_ = builtin_fields::listHiddenOf(settings_->map(), kind_);
    auto *grid = new QWidget;
    auto *flow = ui::paddedFlow(grid, {}, 10, 10);
    body()->addWidget(grid);
    const QString tableTip = i18n::tr("cset.show_in_table");
    for (const builtin_fields::FieldDef &def : builtin_fields::defs(kind_)) {
        const QString key = QString::fromLatin1(def.key);
        const QString name = objectName() + u'_' + key;
        const QString label = i18n::tr(builtin_fields::labelKey(kind_, def.key));
        QToolButton *table = ui::iconButton(name + QStringLiteral("Table"), QStringLiteral("table_rows"), tableTip,
                                            &T::accent, 16);
        table->setCheckable(true);
        AccessibleControl::attachChoice(table);
        ui::nameForRow(table, label);
        // The true is only a start value; present() at the end of the constructor sets each row
        // from the lists.
        auto *row = new ToggleRow(name, label, true, canManage, 250,
                                  new Glyph(QString::fromLatin1(def.icon), 16, &T::accent), table);
        connect(row, &ToggleRow::toggled, this, [this, key](bool shown) { toggleField(key, shown); });
        // clicked and not toggled: setChecked() in present() does not emit clicked, so a redraw
        // cannot cause a save.
        connect(table, &QToolButton::clicked, this, [this, key] { toggleListField(key); });
        flow->addWidget(row);
        rows_.append({key, row, table});
    }
    present();
}

void BuiltinFieldsCard::present()
{
    for (const Row &row : rows_) {
        const bool shown = !hidden_.contains(row.key);
        const bool inTables = !listHidden_.contains(row.key);
        row.row->setValue(shown);
        row.table->setChecked(inTables);
        // A field hidden from the forms keeps its table choice in listHidden_, but the choice
        // cannot be changed until the field is shown again.
        row.table->setEnabled(settings_->canManage() && shown);
        row.table->setIcon(icons::icon(QStringLiteral("table_rows"), inTables ? &T::accent : &T::muted));
    }
}

void BuiltinFieldsCard::toggleField(const QString &key, bool shown)
{
    // The list holds hidden keys, hence the negation: switching a field off adds its key,
    // switching it on removes it.
    hidden_ = builtin_fields::withKey(hidden_, key, !shown);
    present();
    save(builtin_fields::hiddenKey(kind_), hidden_);
}

void BuiltinFieldsCard::toggleListField(const QString &key)
{
    // The new state comes from the list and not from the button, so a key that is in the list
    // leaves it and one that is not goes in.
    listHidden_ = builtin_fields::withKey(listHidden_, key, !listHidden_.contains(key));
    present();
    save(builtin_fields::listHiddenKey(kind_), listHidden_);
}

void BuiltinFieldsCard::save(const QString &settingKey, const QStringList &keys)
{
    utils::detached(saveFieldList(settings_->save(settingKey, Json(keys)), kind_ == u"product"), "built-in fields");
}

void BuiltinFieldsCard::reread()
{
    hidden_ = builtin_fields::hiddenOf(settings_->map(), kind_);
    listHidden_ = builtin_fields::listHiddenOf(settings_->map(), kind_);
    present();
}
