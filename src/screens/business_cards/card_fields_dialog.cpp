/*
 * Turns the values found in a stored card's code into rows of inputs and saves the result to that
 * card or as a new one. The constructor shows a spinner and starts load(), and showLoaded() then
 * swaps the spinner for the rows. From there an edit runs from the input through onChange() into
 * the area's field list, then back through present() to the row and on to a delayed preview. The
 * same payload() feeds previews, saves and the hand-over to the code editor. open() wraps it all
 * as a route and turns its closing value into a FieldsResult.
 */
#include "screens/business_cards/card_fields_dialog.h"

#include "api/public_url.h"
#include "areas/business_cards/business_cards_area.h"
#include "areas/business_cards/card_editor_area.h"
#include "i18n/i18n.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/icons.h"
#include "ui/network_image.h"
#include "ui/plain_label.h"
#include "ui/progress_spinner.h"
#include "ui/responsive.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"

#include <QCheckBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using card_fields::Field;
using card_fields::FieldGroup;
using card_fields::FieldKind;

// Lets a FieldsResult travel in a QVariant: toEditor() closes the route with one and open() takes
// it out again.
Q_DECLARE_METATYPE(FieldsResult)

namespace {

// The longest value, in UTF-16 units, that still gets a one-line box: 70 is short, 71 is long.
constexpr int kLongValue = 70;

struct GroupLook {
    const char *key;
    const char *icon;
};

GroupLook lookOf(FieldGroup group)
{
    switch (group) {
    case FieldGroup::images: return {"pages.employee_cards.dup_g_images", "image"};
    case FieldGroup::texts: return {"pages.employee_cards.dup_g_texts", "text_fields"};
    case FieldGroup::links: return {"pages.employee_cards.dup_g_links", "link"};
    // Data leaves the switch for the return below, which also gives the function a result for a
    // value outside the enum.
    case FieldGroup::data: break;
    }
    return {"pages.employee_cards.dup_g_data", "storage"};
}

QWidget *groupHeader(FieldGroup group)
{
    const GroupLook look = lookOf(group);
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("cardFieldGroup"));
    auto *row = ui::paddedRow(header, {0, 8, 0, 6}, 6);
    row->addWidget(iconLabel(QString::fromLatin1(look.icon), T::muted, 16));
    row->addWidget(mutedLabel(i18n::tr(look.key).toUpper(), 11.5, QFont::Bold), 1);
    return header;
}

// A line break makes even a short value long, so "a\nb" gets the taller box although it has only
// three characters.
bool isLong(const QString &value) { return value.size() > kLongValue || value.contains(u'\n'); }

// One line, or 3 to 8 for a long value.
void fitLines(QPlainTextEdit *input)
{
    // The style sheet sets the frame; measured before it applies, the box would be too low.
    input->ensurePolished();
    const QString value = input->toPlainText();
    // Lines are counted by line breaks, not by wrapping. An 80-character value without a break
    // counts 1 and is raised to 3, four breaks give 5, and ten breaks give 11, cut to 8.
    const int lines = isLong(value) ? std::clamp(int(value.count(u'\n')) + 1, 3, 8) : 1;
    // The height is the text plus the document margin and the frame, each counted at top and
    // bottom. With a line spacing of 17, a margin of 4 and a frame of 1, three lines come to 51 +
    // 8 + 2 = 61 pixels.
    input->setFixedHeight(input->fontMetrics().lineSpacing() * lines + int(2 * input->document()->documentMargin())
                          + 2 * input->frameWidth());
    // A scroll bar has no room in a box one line high; a taller box needs one once its text passes
    // the eight lines.
    input->setVerticalScrollBarPolicy(lines == 1 ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

} // namespace

CardFieldsDialog::CardFieldsDialog(qint64 cardId, FieldsMode mode, std::optional<QString> baseUrl, QSet<QString> taken,
                                   QWidget *parent)
    : CardFrame("cardFieldsDialog", mode == FieldsMode::edit, std::move(baseUrl), parent), cardId_(cardId), mode_(mode),
      taken_(std::move(taken)), rows_(new QVBoxLayout)
{
    saveStep()->setSavedText(i18n::tr(isEdit() ? "ec.common_saved" : "pages.employee_cards.dup_created"));
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("cardFieldsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget;
    page->setLayout(rows_);
    rows_->setContentsMargins(16, 14, 16, 14);
    rows_->setSpacing(10);
    // The spinner is an ordinary item of rows_, so showLoaded() removes it by emptying the layout.
    rows_->addWidget(new ProgressSpinner(28), 0, Qt::AlignCenter);
    rows_->addStretch(1);
    scroll->setWidget(page);

    auto *cancel = outlinedButton(QStringLiteral("cardCancel"), QString(), i18n::tr("common.cancel"));
    connect(cancel, &QPushButton::clicked, this, [this] { responsive::maybePop(this); });
    toCode_ = outlinedButton(QStringLiteral("cardToCode"), QStringLiteral("code"),
                             i18n::tr(isEdit() ? "pages.employee_cards.open_code" : "pages.employee_cards.dup_open_editor"));
    // Both this button and the main one stay disabled until the card is loaded, because payload()
    // would otherwise read empty inputs and code that is not there yet.
    toCode_->setEnabled(false);
    connect(toCode_, &QPushButton::clicked, this, &CardFieldsDialog::toEditor);
    main_ = new QPushButton(icons::icon(QString::fromLatin1(isEdit() ? "save" : "content_copy"), QColor(Qt::white)),
                            i18n::tr(isEdit() ? "common.save" : "pages.employee_cards.dup_create"));
    main_->setObjectName(QStringLiteral("cardSave"));
    main_->setAccessibleName(main_->text());
    main_->setAutoDefault(false);
    main_->setEnabled(false);
    setRoutePrimary(main_);
    connect(main_, &QPushButton::clicked, this, [this] { submit(); });
    // The end of a save enables the button again only if a card is loaded, so a busy change cannot
    // undo the lock set above.
    connect(saveStep(), &FormSave::busyChanged, main_, [this](bool busy) { main_->setEnabled(!busy && area()->isLoaded()); });
    buildFrame(i18n::tr(isEdit() ? "common.edit" : "pages.employee_cards.dup_title"), scroll, nullptr,
               {cancel, toCode_, main_});

    // Only what the user changes once the card is shown asks for a preview.
    connect(title_, &QLineEdit::textChanged, this, [this] {
        // showLoaded() fills the title and the active box while filled_ is still false, so its own
        // setText and setChecked ask for nothing. The slug has no such connection: typing there
        // only updates the line under it.
        if (filled_)
            schedulePreview();
    });
    connect(active_, &QCheckBox::toggled, this, [this] {
        if (filled_)
            schedulePreview();
    });
    // Started last, because the coroutine can run at once and works on rows_, toCode_ and main_,
    // which have to exist by then.
    utils::detached(load(), "card fields");
}

QCoro::Task<> CardFieldsDialog::load()
{
    // The dialog can be closed and destroyed during a wait. The guarded pointer turns null then,
    // and it is tested after each co_await before a member is touched.
    QPointer self(this);
    const std::optional<QString> failure = co_await area()->loadCard(cardId_);
    if (!self)
        co_return;
    // A card that failed to load leaves nothing to edit, so the dialog closes itself once the
    // alert is answered. The user may have closed it meanwhile, hence the second test of self.
    if (failure) {
        co_await app_dialog::showAppAlert(this, i18n::tr("common.error"), app_dialog::AlertOptions{.type = ConfirmType::error});
        if (self)
            responsive::maybePop(this);
        co_return;
    }
    showLoaded();
}

// Runs once the area holds the card. It fills the inputs first, builds the rows from the area's
// fields, and only then enables the buttons and sets filled_.
void CardFieldsDialog::showLoaded()
{
    const CardPayload &card = area()->card();
    // An edit keeps the stored title even when it is empty. A copy needs a name of its own: the
    // title, or the slug when there is none, then a space and the translated suffix.
    title_->setText(isEdit() ? card.title
                             : (card.title.isEmpty() ? card.slug : card.title) + u' '
                                   + i18n::tr("pages.employee_cards.dup_suffix"));
    // A copy cannot keep the original's slug, since that one is in taken_ and ready() would refuse
    // it.
    slug_->setText(isEdit() ? card.slug : business_cards::freeSlug(card.slug, taken_, QDateTime::currentMSecsSinceEpoch()));
    active_->setChecked(card.isActive);
    // The subtitle names the stored card, for example "Sales  ·  /sales", and does not follow what
    // is typed later.
    setSubtitle((card.title.isEmpty() ? card.slug : card.title) + QStringLiteral("  ·  /") + card.slug);

    // takeAt() hands over the layout item but not its widget, so both are deleted. For the
    // stretch, widget() is null and deleting it does nothing.
    while (QLayoutItem *item = rows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // This gives title_ and slug_ their parent. Until then they belong to no widget and the
    // CardFrame destructor has to free them.
    rows_->addWidget(titleSlugRow());
    QLabel *note = wrappedLabel(i18n::tr(isEdit() ? "pages.employee_cards.edit_note" : "pages.employee_cards.dup_note"), 12);
    note->setObjectName(QStringLiteral("cardFieldsNote"));
    note->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 8px 10px;")
                            .arg(theme::css(T::muted), theme::css(T::card)));
    rows_->addWidget(note);
    const QList<Field> &fields = area()->fields();
    if (fields.isEmpty()) {
        auto *none = new QWidget;
        none->setObjectName(QStringLiteral("cardFieldsNone"));
        auto *line = new QHBoxLayout(none);
        line->setContentsMargins(0, 8, 0, 0);
        line->addWidget(iconLabel(QStringLiteral("info_outline"), T::muted, 18), 0, Qt::AlignTop);
        line->addWidget(wrappedLabel(i18n::tr(isEdit() ? "pages.employee_cards.edit_none" : "pages.employee_cards.dup_none"),
                                     13),
                        1);
        rows_->addWidget(none);
    }
    // Starts empty so that the first field gets a header whatever its group. A header is added at
    // each change of group, so fields of one group must be adjacent: images, texts, images would
    // give three headers.
    std::optional<FieldGroup> group;
    for (const Field &field : fields) {
        if (group != field.group)
            rows_->addWidget(groupHeader(field.group));
        group = field.group;
        rows_->addWidget(fieldRow(field));
    }
    rows_->addStretch(1);
    toCode_->setEnabled(true);
    main_->setEnabled(!isBusy());
    // From here on a change of title or active box counts as the user's and schedules a preview.
    filled_ = true;
    // The first preview is asked for directly, as there is no typing to wait for.
    area()->refreshPreview();
}

// Builds the row of one field and registers it under the field's index, the key by which
// onChange(), present() and the buttons find it again. The reference to the field is used only
// while building; the connections keep the index.
QWidget *CardFieldsDialog::fieldRow(const Field &field)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("cardFieldRow"));
    auto *outer = ui::bareRow(row, 8);
    auto *bar = new QFrame;
    bar->setObjectName(QStringLiteral("cardFieldChanged"));
    bar->setFixedWidth(3);
    outer->addWidget(bar);

    auto *labels = new QHBoxLayout;
    QLabel *where = mutedLabel(field.labels.join(QStringLiteral(" · ")), 11.5);
    QFont mono = where->font();
    mono.setFamilies({QStringLiteral("Consolas"), QStringLiteral("Courier New"), QStringLiteral("monospace")});
    where->setFont(mono);
    labels->addWidget(where, 1);
    auto *reset = new QPushButton(icons::icon(QStringLiteral("undo"), T::accent), i18n::tr("pages.employee_cards.dup_reset"));
    reset->setObjectName(QStringLiteral("cardFieldReset%1").arg(field.index));
    reset->setAccessibleName(reset->text() + QStringLiteral(": ") + field.labels.value(0));
    reset->setProperty("variant", QStringLiteral("text"));
    reset->setAutoDefault(false);
    labels->addWidget(reset);

    // The value goes in before textChanged is connected, so building a row does not count as an
    // edit.
    auto *input = new QPlainTextEdit(field.value);
    input->setObjectName(QStringLiteral("cardField%1").arg(field.index));
    // The section's title first: a label alone may be one letter ("a").
    input->setAccessibleName(i18n::tr(lookOf(field.group).key) + QStringLiteral(" · ") + field.labels.join(QStringLiteral(" · ")));
    // Tab moves on to the next control instead of typing a tab character into the value.
    input->setTabChangesFocus(true);
    QFont inputFont = input->font();
    inputFont.setPixelSize(13);
    input->setFont(inputFont);
    // Both maps must have their entry before present() at the end, which looks up the row and the
    // input there.
    inputs_.insert(field.index, input);
    marks_.insert(field.index, row);
    const int index = field.index;
    // The field is looked up at the click, not captured. Setting the initial text fires
    // textChanged, so onChange() stores it, hides this button and schedules the preview.
    connect(reset, &QPushButton::clicked, this, [this, index] {
        for (const Field &f : area()->fields()) {
            if (f.index == index)
                inputs_.value(index)->setPlainText(f.initial);
        }
    });
    connect(input, &QPlainTextEdit::textChanged, this, [this, index, input] { onChange(index, input->toPlainText()); });

    auto *content = new QVBoxLayout;
    content->setSpacing(4);
    content->addLayout(labels);
    content->addWidget(input);
    if (field.kind == FieldKind::image) {
        // Created without an address; present() sets it, at first and after each change.
        auto *picture = new NetworkImage(QUrl(), QSize(72, 72),
                                         NetworkImageOptions{.radius = 8, .fit = true, .description = input->accessibleName()});
        picture->setObjectName(QStringLiteral("cardFieldImage"));
        picture->setStyleSheet(QStringLiteral("background: #ffffff;"));
        outer->addWidget(picture, 0, Qt::AlignTop);
        QPushButton *replace = outlinedButton(QStringLiteral("cardFieldReplace%1").arg(index), QStringLiteral("upload"),
                                              i18n::tr("pages.employee_cards.dup_replace_img"));
        replace->setAccessibleName(replace->text() + QStringLiteral(": ") + field.labels.value(0));
        connect(replace, &QPushButton::clicked, this,
                [this, index] { utils::detached(replaceImage(index), "card image replace"); });
        content->addWidget(replace, 0, Qt::AlignLeft);
    }
    // Adding the column puts its widgets under the row. present() finds the reset button with
    // findChild(), so it must come after this.
    outer->addLayout(content, 1);
    present(index);
    return row;
}

// Takes each change of an input, typed or set by a reset or an upload. When the area answers
// false, the row and the preview stay as they are.
void CardFieldsDialog::onChange(int index, const QString &text)
{
    if (!area()->setFieldValue(index, text))
        return;
    present(index);
    schedulePreview();
}

// Brings one row in line with its field: change bar, reset button, picture and input height. An
// index that matches no field does nothing.
void CardFieldsDialog::present(int index)
{
    for (const Field &field : area()->fields()) {
        if (field.index != index)
            continue;
        QWidget *row = marks_.value(index);
        // The bar keeps its 3 pixels and only turns transparent, so the row does not shift when a
        // value changes or is reset.
        if (auto *bar = row->findChild<QFrame *>(QStringLiteral("cardFieldChanged")))
            bar->setStyleSheet(QStringLiteral("background: %1;").arg(field.changed() ? theme::css(T::accent)
                                                                                    : QStringLiteral("transparent")));
        if (auto *reset = row->findChild<QPushButton *>(QStringLiteral("cardFieldReset%1").arg(index)))
            reset->setVisible(field.changed());
        // Only image rows contain a NetworkImage, so its presence stands for the field's kind
        // here.
        if (auto *picture = row->findChild<NetworkImage *>()) {
            // An address of blanks alone counts as none and clears the picture. The trimming is
            // for display only; the stored value keeps its spaces.
            const QString address = field.value.trimmed();
            picture->setUrl(address.isEmpty() ? QUrl() : QUrl(api::publicUrlOn(business_cards::origin(), address)));
        }
        fitLines(inputs_.value(index));
    }
}

QCoro::Task<> CardFieldsDialog::replaceImage(int index)
{
    QPointer self(this);
    const std::optional<QString> address = co_await uploadPicked();
    // No address means that the choice was cancelled or the upload refused. uploadPicked() has
    // already shown a refusal, so nothing more is said here.
    if (!self || !address)
        co_return;
    // Writing into the input sends the new address down the same path as typing: field, picture
    // and preview follow from onChange().
    if (QPlainTextEdit *input = inputs_.value(index))
        input->setPlainText(*address);
    SnackBar::enqueue(this, i18n::tr("pages.employee_cards.img_ok"));
}

CardPayload CardFieldsDialog::payload() const
{
    const card_fields::CardCode code = area()->editedCode();
    return CardPayload::typed(title_->text(), slug_->text(), code.html, code.css, code.js, active_->isChecked());
}

// No id makes the save create a card, which is how a copy comes about.
std::optional<qint64> CardFieldsDialog::saveId() const { return isEdit() ? std::optional<qint64>(cardId_) : std::nullopt; }

// Checks the slug's form first and its uniqueness second, so that one refusal brings one warning.
bool CardFieldsDialog::ready(const CardPayload &typed)
{
    if (slugBreaksRule(typed))
        return false;
    const QString slug = typed.slug.toLower();
    // taken_ includes this card's own slug, so an edit must be let through when it keeps it. With
    // "sales" and "team" taken, editing the card "sales" accepts "SALES" but refuses "team"; a
    // copy is refused both.
    const bool ownSlug = isEdit() && slug == area()->card().slug.toLower();
    if (taken_.contains(slug) && !ownSlug) {
        warn(i18n::tr("pages.employee_cards.slug_taken"));
        return false;
    }
    return true;
}

// Leaves for the code editor without saving and without the checks of ready(), so the payload may
// still hold a slug that a save would refuse. The id goes along for an edit only; a copy stays a
// new card there.
void CardFieldsDialog::toEditor()
{
    result_ = FieldsResult{false, payload(), isEdit() ? std::optional<qint64>(cardId_) : std::nullopt};
    responsive::closeRoute(this, QVariant::fromValue(*result_));
}

namespace card_fields_dialog {

QCoro::Task<std::optional<FieldsResult>> open(QWidget *context, qint64 cardId, FieldsMode mode,
                                              std::optional<QString> baseUrl, QSet<QString> taken)
{
    auto build = [cardId, mode, baseUrl, taken](QWidget *parent) -> QWidget * {
        return new CardFieldsDialog(cardId, mode, baseUrl, taken, parent);
    };
    responsive::FormRouteOptions options;
    options.maxWidth = card_frame::kMaxWidth;
    const std::optional<QVariant> value = co_await responsive::openFormRoute<QVariant>(context, build, options);
    // No value, or an invalid one, means the dialog was dismissed without a result.
    if (!value || !value->isValid())
        co_return std::nullopt;
    // The exact type is compared as well, so that a plain bool is not taken for a FieldsResult.
    // That case is read below, where true means saved and asks for a reload.
    if (value->canConvert<FieldsResult>() && value->metaType() == QMetaType::fromType<FieldsResult>())
        co_return value->value<FieldsResult>();
    if (value->toBool())
        co_return FieldsResult{true, std::nullopt, std::nullopt};
    co_return std::nullopt;
}

} // namespace card_fields_dialog
