/*
 * Shows the stored provider keys as rows of a settings card and runs the dialog that adds or edits
 * one. The card keeps no key data itself: the area holds it and signals a change, and the whole
 * content is then rebuilt from the area's current state. Switching and deleting go from a row to
 * the area in detached coroutines, while adding and editing open the form, which saves through the
 * same area and makes the card reload on success. Handlers and coroutines carry copies of the key
 * data, because a rebuild can delete a row while its request or dialog is still open.
 */
#include "screens/company/ai_keys_section.h"

#include "areas/company/ai_keys_area.h"
#include "i18n/i18n.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/color_dot.h"
#include "ui/elided_label.h"
#include "ui/field_icons.h"
#include "ui/glyph.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/modal_route.h"
#include "ui/plain_label.h"
#include "ui/progress_spinner.h"
#include "ui/responsive.h"
#include "ui/rounded_box.h"
#include "ui/snack_bar.h"
#include "ui/switch_toggle.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/pill.h"

#include <QAction>
#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor kPartner(0xF97316);

QWidget *hintBox()
{
    QFrame *box = ui::roundedBox(QStringLiteral("aikHint"), theme::withOpacity(T::accent, 0.08),
                                 theme::withOpacity(T::accent, 0.3), 8);
    auto *row = ui::paddedRow(box, {10, 8, 10, 8}, 8);
    row->addWidget(new Glyph(QStringLiteral("info_outline"), 16, &T::accent), 0, Qt::AlignTop);
    QLabel *text = mutedLabel(i18n::tr("aik.hint"), 12);
    text->setWordWrap(true);
    row->addWidget(text, 1);
    return box;
}

// A group of the key dialog: its muted label, the field, and the hint under it.
QWidget *formGroup(const QString &label, QWidget *field, QLabel *hint)
{
    QWidget *group = ui::labeled(label, field);
    // A null hint adds no line, as for the key field of a new key. The hint goes into the layout
    // that ui::labeled made, below the field.
    if (hint) {
        hint->setWordWrap(true);
        group->layout()->addWidget(hint);
    }
    return group;
}

} // namespace

AiKeysSection::AiKeysSection(bool canManage, QWidget *parent)
    : SettingsCard(QStringLiteral("aikCard"), QStringLiteral("smart_toy"), i18n::tr("aik.title"), i18n::tr("aik.desc"),
                   parent),
      area_(new AiKeysArea(this)), canManage_(canManage)
{
    // Without canManage_ the button is never made and add_ stays null, which is why present()
    // tests the pointer first.
    if (canManage_) {
        add_ = new QPushButton(icons::icon(QStringLiteral("add"), QColor(Qt::white)), i18n::tr("aik.add"));
        add_->setObjectName(QStringLiteral("aikAdd"));
        add_->setAccessibleName(add_->text());
        add_->setStyleSheet(QStringLiteral("QPushButton { padding: 7px 14px; }"));
        // Hidden until present() has seen from the area that there is a provider to add a key for.
        add_->hide();
        connect(add_, &QPushButton::clicked, this, [this] { utils::detached(openForm(std::nullopt), "AI key form"); });
        setTrailing(add_);
    }
    body()->addWidget(hintBox());
    // A fixed place under the hint box. present() swaps the one widget in it, so the rest of the
    // card stays put.
    slot_ = new QVBoxLayout;
    slot_->setContentsMargins(0, 4, 0, 0);
    body()->addLayout(slot_);
    // Connected before start(), so a change signalled while starting is not missed.
    connect(area_, &AiKeysArea::changed, this, &AiKeysSection::present);
    if (canManage_)
        area_->start();
    // Draws the first state without waiting for a signal. Without canManage_ nothing was started,
    // so this call is what puts up the locked line.
    present();
}

// Replaces the content as a whole, so no row has to be kept in step with the area. The order of
// the branches matters: no permission, first load, error, no keys, rows. An error counts only when
// nothing is loading, so a retry shows the spinner if there are no keys, or the rows if there are
// some, in place of the old error.
void AiKeysSection::present()
{
    // The rebuild can start from a click inside the old content, such as Retry, so that widget
    // must outlive its own signal: deleteLater() waits for the event loop. It is hidden first, or
    // old and new content would both be visible until then.
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    content_ = new QWidget;
    auto *column = ui::bareColumn(content_, 6);
    slot_->addWidget(content_);
    // During the first load the key list is empty and says nothing yet about which providers are
    // free, so the button waits for the reply. It also stays away while there is an error, or when
    // every provider has a key.
    if (add_)
        add_->setVisible(!(area_->isLoading() && area_->keys().isEmpty()) && !area_->error()
                         && ai_keys::freeProvider(area_->keys()).has_value());
    if (!canManage_) {
        auto *line = ui::rowIn(column);
        line->addWidget(new Glyph(QStringLiteral("lock_outline"), 16, &T::muted));
        QLabel *locked = mutedLabel(i18n::tr("aik.noPermission"), 13);
        locked->setObjectName(QStringLiteral("aikNoPermission"));
        line->addWidget(locked, 1);
    } else if (area_->isLoading() && area_->keys().isEmpty()) {
        // A reload keeps the rows on screen until its reply is in.
        auto *spinner = new ProgressSpinner(22);
        spinner->setObjectName(QStringLiteral("aikSpinner"));
        column->addWidget(spinner, 0, Qt::AlignHCenter);
    } else if (area_->error() && !area_->isLoading()) {
        QLabel *error = wrappedLabel(*area_->error(), 13);
        error->setObjectName(QStringLiteral("aikErrorText"));
        error->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(palette::red)));
        column->addWidget(error);
        auto *retry = new QPushButton(i18n::tr("common.retry"));
        retry->setObjectName(QStringLiteral("aikRetry"));
        retry->setProperty("variant", QStringLiteral("text"));
        connect(retry, &QPushButton::clicked, area_, &AiKeysArea::reload);
        column->addWidget(retry, 0, Qt::AlignLeft);
    } else if (area_->keys().isEmpty()) {
        QLabel *none = mutedLabel(i18n::tr("aik.noKeys"), 13);
        none->setObjectName(QStringLiteral("aikNone"));
        none->setWordWrap(true);
        column->addWidget(none);
    } else {
        for (const AiKey &key : area_->keys())
            column->addWidget(keyRow(key));
    }
    // A widget added to a parent already on screen is not visible at once, so it is shown
    // explicitly.
    content_->show();
}

// Builds the row from a snapshot of the key. It is never updated later: the next present() throws
// it away and builds another. Object names end in the provider id, which tells the rows apart as
// long as a provider has one key.
QWidget *AiKeysSection::keyRow(const AiKey &key)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("aikRow_") + key.provider);
    auto *line = ui::paddedRow(row, {0, 6, 0, 6}, 10);
    line->addWidget(new ColorDot(key.isActive ? palette::green : T::muted, 9));
    auto *texts = ui::columnIn(line, 2, 1);
    auto *head = ui::rowIn(texts, 8);
    const QString label = ai_keys::providerLabel(key.provider);
    head->addWidget(elidedLine(label, 13.5, T::text, QFont::DemiBold));
    if (key.setByPartner) {
        auto *partner = new Pill(QStringLiteral("Partner"), kPartner);
        partner->setObjectName(QStringLiteral("aikPartner"));
        head->addWidget(partner);
    }
    head->addStretch(1);
    ElidedLabel *summary = elidedLine(key.summary(), 12, T::muted);
    summary->setObjectName(QStringLiteral("aikSummary"));
    texts->addWidget(summary);

    auto *active = new SwitchToggle(QString());
    active->setObjectName(QStringLiteral("aikActive_") + key.provider);
    active->setChecked(key.isActive);
    active->setAccessibleName(ui::rowActionName(i18n::tr("aik.active"), label));
    active->setToolTip(i18n::tr(key.isActive ? "aik.active" : "aik.frozen"));
    active->setEnabled(canManage_);
    // The switch shows the server's state: it moves once the reload after the request is in.
    connect(active, &QCheckBox::clicked, this, [this, active, provider = key.provider](bool on) {
        // The click has already flipped the switch, so this turns it back. With an active key a
        // click gives on = false: the switch returns to true and false is what gets sent.
        // setChecked() does not emit clicked, so no second request starts.
        active->setChecked(!on);
        utils::detached(toggle(provider, on), "AI key switch");
    });
    line->addWidget(active);
    if (canManage_) {
        QToolButton *edit = ui::iconButton(QStringLiteral("aikEdit_") + key.provider, QStringLiteral("edit"),
                                           i18n::tr("common.edit"), &T::muted, 18);
        ui::nameForRow(edit, label);
        connect(edit, &QToolButton::clicked, this, [this, key] { utils::detached(openForm(key), "AI key form"); });
        line->addWidget(edit);
        QToolButton *remove = ui::iconButton(QStringLiteral("aikDelete_") + key.provider, QStringLiteral("delete_outline"),
                                             i18n::tr("common.delete"), palette::red, 18);
        ui::nameForRow(remove, label);
        // The local button named remove hides the method of that name, hence this->remove.
        connect(remove, &QToolButton::clicked, this, [this, key] { utils::detached(this->remove(key), "AI key delete"); });
        line->addWidget(remove);
    }
    if (!key.isActive) {
        // The effect draws the row and all in it at 60 % opacity. It changes the look alone: the
        // switch still takes clicks, so a paused key can be turned on again.
        auto *dimmed = new QGraphicsOpacityEffect(row);
        dimmed->setOpacity(0.6);
        row->setGraphicsEffect(dimmed);
    }
    return row;
}

QCoro::Task<> AiKeysSection::toggle(QString provider, bool active)
{
    // The section can be destroyed while the request is under way. The pointer is null then, and
    // the refusal is dropped instead of being shown on a dead widget.
    QPointer self(this);
    const std::optional<QString> refusal = co_await area_->setActive(provider, active);
    if (self && refusal)
        SnackBar::enqueue(this, *refusal);
}

QCoro::Task<> AiKeysSection::remove(AiKey key)
{
    const QString message =
        i18n::trv(QStringLiteral("aik.deleteConfirm"), {{QStringLiteral("provider"), ai_keys::providerLabel(key.provider)}});
    // Handed over as a callable, so the request is made when the dialog helper calls it and not
    // here. It captures the area and the provider id, not the row.
    const app_dialog::Delete remove = [area = area_, provider = key.provider] { return area->remove(provider); };
    const app_dialog::ActOptions options{.question = {.title = i18n::tr("aik.deleteTitle"),
                                                      .type = ConfirmType::danger},
                                         .done = i18n::tr("aik.removed")};
    // No member is used after this wait, so there is no QPointer check as in toggle() and
    // openForm().
    co_await app_dialog::confirmedAct(this, message, i18n::tr("common.delete"), remove, options);
}

QCoro::Task<> AiKeysSection::openForm(std::optional<AiKey> existing)
{
    QPointer self(this);
    const QPointer<AiKeysArea> lent(area_);
    // A stored key opens on its own provider, a new one on the first free provider, or on the
    // first of the list when none is free. value_or() evaluates its argument even when it is not
    // needed, so providers() must not be empty for a new key.
    const QString provider = existing ? existing->provider
                                      : ai_keys::freeProvider(area_->keys()).value_or(ai_keys::providers().first());
    // The builder captures copies and a QPointer to the area, not the section itself.
    const responsive::ContentBuilder build = [lent, existing, provider](QWidget *parent) -> QWidget * {
        return new AiKeyForm(lent, existing, provider, parent);
    };
    responsive::FormRouteOptions options;
    options.fitHeight = true;
    options.maxWidth = 520;
    const std::optional<bool> saved = co_await responsive::openFormRoute<bool>(this, build, options);
    // A dialog closed without a result gives no value, which counts as not saved, so nothing is
    // reloaded.
    if (self && saved.value_or(false))
        area_->reload();
}

// The order of initialisation matters. The base comes first and reads existing before it is moved
// from; its save lambda uses area_, not set yet at that point, so it must not run during
// construction. startProvider_ is declared before provider_ and so copies the id before the move
// empties it.
AiKeyForm::AiKeyForm(AiKeysArea *area, std::optional<AiKey> existing, QString provider, QWidget *parent)
    : FormFrame("aikForm", [this] { return area_->save(input()); }, existing.has_value(), parent, HeaderSave::none),
      area_(area), existing_(std::move(existing)), startProvider_(provider), provider_(std::move(provider))
{
    saveStep()->setSavedText(i18n::tr("aik.saved"));
    // While the key is on its way the dialog stays: no close, no Escape.
    connect(saveStep(), &FormSave::busyChanged, this, [this](bool busy) { holdRoute(this, busy); });
    auto *body = new QWidget;
    auto *column = ui::bareColumn(body, 12);

    providers_ = new QComboBox;
    providers_->setObjectName(QStringLiteral("aikProvider"));
    QStringList ids = ai_keys::providers();
    // A stored key may belong to a provider that the list lacks. Without this entry indexOf()
    // would give -1 and the box would show no choice at all. With three known providers, the extra
    // one lands at index 3.
    if (!ids.contains(provider_))
        ids.append(provider_);
    for (const QString &id : ids)
        providers_->addItem(ai_keys::providerLabel(id), id);
    providers_->setCurrentIndex(int(ids.indexOf(provider_)));
    // A stored key stays with its provider.
    providers_->setEnabled(!existing_);
    // activated comes from the user's choice alone, so the setCurrentIndex() above does not
    // trigger it. The id is read back from the item's data, since the visible text is a label; an
    // item without data falls back to the starting provider.
    connect(providers_, &QComboBox::activated, this, [this] {
        const QString chosen = providers_->currentData().toString();
        provider_ = chosen.isEmpty() ? startProvider_ : chosen;
        showProvider();
    });
    consoleHint_ = mutedLabel(QString(), 11.5);
    consoleHint_->setObjectName(QStringLiteral("aikConsoleHint"));
    column->addWidget(formGroup(i18n::tr("aik.provider") + QStringLiteral(" *"), providers_, consoleHint_));

    key_ = new QLineEdit;
    key_->setObjectName(QStringLiteral("aikKey"));
    key_->setEchoMode(QLineEdit::Password);
    // Asks input methods to treat the text as secret and not to predict or capitalise, since one
    // changed letter makes a different key.
    key_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    key_->setCompleter(nullptr);
    key_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    key_->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 8226; }"));
    ui::addRevealIcon(key_)->setObjectName(QStringLiteral("aikShowKey"));
    QLabel *keep = nullptr;
    // The field starts empty for a stored key too, so this hint tells by the last four characters
    // which key is in place.
    if (existing_) {
        keep = mutedLabel(i18n::trv(QStringLiteral("aik.keyKeepHint"), {{QStringLiteral("last4"), existing_->keyLast4}}), 11.5);
        keep->setObjectName(QStringLiteral("aikKeepHint"));
    }
    column->addWidget(formGroup(i18n::tr("aik.apiKey"), key_, keep));

    model_ = new QLineEdit(existing_ ? existing_->model : QString());
    model_->setObjectName(QStringLiteral("aikModel"));
    model_->setPlaceholderText(QStringLiteral("claude-sonnet-4-6"));
    model_->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    model_->setCompleter(nullptr);
    QLabel *modelHint = mutedLabel(i18n::tr("aik.modelHint"), 11.5);
    column->addWidget(formGroup(i18n::tr("aik.model"), model_, modelHint));
    // Has to come after consoleHint_ and key_ are made, as it writes to both.
    showProvider();
    // The provider box is disabled for a stored key, so the key field is passed in its place. The
    // cast gives both branches one type.
    setFrame(i18n::tr(existing_ ? "aik.edit" : "aik.add"), body, existing_ ? static_cast<QWidget *>(key_) : providers_,
             cancelSaveFooter(QStringLiteral("aik")));
}

// The body runs before the base destructor deletes the child widgets, so key_ still exists here.
AiKeyForm::~AiKeyForm()
{
    // What was typed goes with the dialog.
    key_->clear();
}

// Sets the two texts that depend on the provider. A key already typed stays when the provider
// changes.
void AiKeyForm::showProvider()
{
    consoleHint_->setText(i18n::trv(QStringLiteral("aik.getKeyAt"), {{QStringLiteral("url"), ai_keys::consoleHost(provider_)}}));
    key_->setPlaceholderText(ai_keys::keyFormatHint(provider_));
}

// Both the check before saving and the save itself read the fields through here. Texts go out as
// typed, with no trimming at this point, and an empty key is passed on together with editing,
// which tells a stored key from a new one.
AiKeyInput AiKeyForm::input() const
{
    return AiKeyInput{
        .provider = provider_,
        .apiKey = key_->text(),
        .model = model_->text(),
        .editing = existing_.has_value(),
    };
}

// The rules are in the area's refusal(), which answers at once without a wait. Its text is shown
// at the key field; no text lets the save go on.
bool AiKeyForm::readyToSave()
{
    if (const std::optional<QString> refused = AiKeysArea::refusal(input()))
        return faultAt(key_, *refused);
    return true;
}
