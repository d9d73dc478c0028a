/*
 * Builds the card that lists the loose settings and the dialog that edits or adds one. The
 * constructor reads company_settings::freeSettings once and makes a row for each shown setting; a
 * press on an editable row or on the add button starts openForm as a detached task, with that key
 * or with none. The form saves through the area's saveFreeSetting. Its check for an empty key, its
 * question before a replace and its save all take the name from key(), so they agree on it.
 */
#include "screens/company/free_settings_card.h"

#include "areas/company/company_settings_area.h"
#include "i18n/i18n.h"
#include "models/company_settings.h"
#include "models/readers.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/elided_label.h"
#include "ui/glyph.h"
#include "ui/hover_feedback.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/responsive.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/dialog_shell.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

FreeSettingsCard::FreeSettingsCard(CompanySettingsArea *area, QWidget *parent)
    : SettingsCard(QStringLiteral("csetFreeCard"), QStringLiteral("tune"), i18n::tr("cmp.customSettings"), QString(),
                   parent),
      area_(area)
{
    auto *add = new QPushButton(icons::icon(QStringLiteral("add"), &T::accent), i18n::tr("cmp.addSetting"));
    add->setObjectName(QStringLiteral("csetFreeAdd"));
    add->setProperty("variant", QStringLiteral("text"));
    add->setAccessibleName(add->text());
    connect(add, &QPushButton::clicked, this,
            [this] { utils::detached(free_settings::openForm(this, area_, std::nullopt), "new setting"); });
    setTrailing(add);
    body()->addWidget(makeDivider());
    const company_settings::FreeSettings listed = company_settings::freeSettings(*area->settings());
    if (listed.shown.isEmpty()) {
        QLabel *none = mutedLabel(i18n::tr("cmp.noCustomSettings"), 13);
        none->setObjectName(QStringLiteral("csetFreeNone"));
        body()->addWidget(none);
        return;
    }
    for (const company_settings::FreeSetting &setting : listed.shown)
        body()->addWidget(row(setting.key, *setting.value));
    if (listed.notShown > 0) {
        QLabel *more = mutedLabel(
            i18n::trv(QStringLiteral("cmp.freeNotShown"), {{QStringLiteral("count"), QString::number(listed.notShown)}}), 12);
        more->setObjectName(QStringLiteral("csetFreeNotShown"));
        body()->addWidget(more);
    }
}

// Makes the line of one setting. The early return leaves objects and lists without the pencil, the
// action name and the hover feedback, so a press on them opens nothing.
QWidget *FreeSettingsCard::row(const QString &key, const Json &value)
{
    auto *line = new QWidget;
    line->setObjectName(QStringLiteral("csetFree_") + key);
    auto *row = ui::paddedRow(line, {6, 6, 6, 6}, 12);
    row->addWidget(new Glyph(QStringLiteral("tune"), 18, &T::muted));
    auto *texts = ui::columnIn(row, 1, 1);
    ElidedLabel *title = elidedLine(key, 13.5, T::text, QFont::Medium);
    title->setObjectName(QStringLiteral("csetFreeKey"));
    texts->addWidget(title);
    ElidedLabel *shown = elidedLine(company_settings::freeValueShown(value), 12, T::muted);
    shown->setObjectName(QStringLiteral("csetFreeValue"));
    texts->addWidget(shown);
    if (!company_settings::isEditableFree(value))
        return line;
    row->addWidget(new Glyph(QStringLiteral("edit"), 16, &T::muted));
    // Named by what a press does, on which key (a key alone reads as a code).
    line->setAccessibleName(ui::rowActionName(i18n::tr("common.edit"), key));
    line->setAccessibleDescription(shown->text());
    HoverFeedback *feedback = HoverFeedback::attach(line, 8);
    // The key is captured by value, since the reference passed to row() need not last until the
    // click.
    connect(feedback, &HoverFeedback::clicked, this,
            [this, key] { utils::detached(free_settings::openForm(this, area_, key), "setting edit"); });
    return line;
}

// The save callback reaches the base before area_, editedKey_ and the fields are set. It reads
// them only when it runs, so it must not be called before this constructor has finished.
FreeSettingForm::FreeSettingForm(CompanySettingsArea *area, std::optional<QString> key, QWidget *parent)
    : FormFrame("csetFreeForm", [this] { return area_->saveFreeSetting(this->key(), value_->text()); }, key.has_value(),
                parent, HeaderSave::none),
      area_(area), editedKey_(std::move(key))
{
    // The page reloads and shows the value.
    saveStep()->setQuietWhenSaved();
    saveStep()->setProceed([this] { return confirmReplace(); });
    auto *body = new QWidget;
    auto *column = ui::bareColumn(body, 10);
    value_ = new QLineEdit;
    value_->setObjectName(QStringLiteral("csetFreeValueField"));
    QWidget *first = value_;
    // The name of an existing key cannot be changed here: only its value gets a field and key_
    // stays null, so key() has to test editedKey_ before it touches key_.
    if (editedKey_) {
        value_->setText(company_settings::freeValueText(models::member(*area_->settings(), editedKey_->toUtf8().constData())));
        value_->setAccessibleName(*editedKey_);
        column->addWidget(value_);
    } else {
        key_ = new QLineEdit;
        key_->setObjectName(QStringLiteral("csetFreeKeyField"));
        key_->setPlaceholderText(QStringLiteral("my_setting"));
        column->addWidget(ui::labeled(i18n::tr("cmp.settingKey"), key_));
        column->addWidget(ui::labeled(i18n::tr("cmp.settingValue"), value_));
        first = key_;
    }
    setFrame(editedKey_ ? *editedKey_ : i18n::tr("cmp.addSetting"), body, first, cancelSaveFooter(QStringLiteral("csetFree")));
}

// A given key is used exactly as it is, while typed text goes through settingKeyFrom, so what is
// checked, asked about and saved is the stored form and not the raw text.
QString FreeSettingForm::key() const { return editedKey_ ? *editedKey_ : company_settings::settingKeyFrom(key_->text()); }

bool FreeSettingForm::readyToSave()
{
    if (key().isEmpty())
        return faultAt(key_, i18n::tr("common.required"));
    return true;
}

// Gives true when the save may go on. An edited key is meant to be replaced, and a new key that
// the map lacks replaces nothing, so both pass without a question; otherwise the answer to the
// dialog decides.
QCoro::Task<bool> FreeSettingForm::confirmReplace()
{
    const QString stored = key();
    if (editedKey_ || !area_->settings()->contains(stored.toStdString()))
        co_return true;
    const QString message = i18n::trv(QStringLiteral("cmp.overwriteSetting"), {{QStringLiteral("key"), stored}});
    co_return co_await app_dialog::showAppConfirm(this, message, i18n::tr("common.save"));
}

namespace free_settings {

// The builder holds the area through a QPointer, so it hands the form null and not a dangling
// address if the area is gone when it runs. The key is copied into the builder as well.
QCoro::Task<> openForm(QWidget *context, CompanySettingsArea *area, std::optional<QString> key)
{
    const QPointer<CompanySettingsArea> lent(area);
    const responsive::ContentBuilder build = [lent, key](QWidget *parent) -> QWidget * {
        return new FreeSettingForm(lent, key, parent);
    };
    responsive::FormRouteOptions options;
    options.fitHeight = true;
    options.maxWidth = 480;
    co_await responsive::openFormRoute<bool>(context, build, options);
}

} // namespace free_settings
