/*
 * Holds the shared machinery of the card dialogs: a form beside a live preview, one checked
 * payload per save, and the picture upload. The area gets a callback to the virtual payload(), so
 * a preview reads the inputs as they are when it is asked for. A change restarts a timer, the
 * timer calls refreshPreview(), and previewChanged makes the pane show the new address. A derived
 * dialog calls buildFrame() once for the layout and titleSlugRow() when it is ready to show those
 * inputs, which may be later.
 */
#include "screens/business_cards/card_frame.h"

#include "areas/business_cards/business_cards_area.h"
#include "areas/business_cards/card_editor_area.h"
#include "i18n/i18n.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/file_dialogs.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/progress_spinner.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/dialog_shell.h"
#include "widgets/web_preview.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

namespace {

// A picture file chosen by the user, or none.
QCoro::Task<std::optional<QString>> pickImage(QWidget *parent)
{
    const QString path = co_await file_dialogs::askOpenPath(parent, i18n::tr("pages.employee_cards.upload_img"),
                                                            QStringLiteral("Images (*.jpg *.jpeg *.png *.gif *.webp *.svg)"));
    // An empty path means the user cancelled, which callers see as no value.
    co_return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
}

} // namespace

namespace card_frame {

QLabel *caption(const QString &text)
{
    QLabel *label = mutedLabel(text, 12, QFont::Bold);
    label->setContentsMargins(0, 0, 0, 4);
    return label;
}

} // namespace card_frame

// ---- The preview column -----------------------------------------------------------

CardPreviewPane::CardPreviewPane(CardEditorArea *area, QWidget *parent)
    : QWidget(parent), area_(area), openButton_(nullptr), stack_(new QStackedWidget)
{
    setObjectName(QStringLiteral("cardPreviewPane"));
    auto *column = ui::paddedColumn(this, {12, 10, 12, 12}, 8);
    auto *header = ui::rowIn(column);
    QLabel *title = mutedLabel(i18n::tr("pages.employee_cards.preview").toUpper(), 11, QFont::Bold);
    title->setObjectName(QStringLiteral("cardPreviewTitle"));
    header->addWidget(title);
    header->addStretch(1);
    QToolButton *open = ui::iconButton(QStringLiteral("cardPreviewOpen"), QStringLiteral("open_in_new"),
                                   i18n::tr("ec.open_browser"), ui::IconTone::muted, 18);
    // The address is read at the click, so the button opens the latest preview and not the one
    // from when the pane was built.
    connect(open, &QToolButton::clicked, this, [this] {
        if (area_->previewUrl())
            web_preview::openExternalUrl(*area_->previewUrl());
    });
    header->addWidget(open);
    QToolButton *refresh = ui::iconButton(QStringLiteral("cardPreviewRefresh"), QStringLiteral("refresh"),
                                      i18n::tr("common.refresh"), ui::IconTone::muted, 18);
    connect(refresh, &QToolButton::clicked, area_, &CardEditorArea::refreshPreview);
    header->addWidget(refresh);
    // Has to be set before the first present() below, which shows or hides this button.
    openButton_ = open;
    auto *waiting = new QWidget;
    auto *centre = new QVBoxLayout(waiting);
    centre->addWidget(new ProgressSpinner(28), 0, Qt::AlignCenter);
    // The spinner must be the first page, since present() returns to it by index 0.
    stack_->addWidget(waiting);
    stack_->setStyleSheet(QStringLiteral("QStackedWidget { background: #ffffff; }"));
    column->addWidget(stack_, 1);
    connect(area_, &CardEditorArea::previewChanged, this, &CardPreviewPane::present);
    // Shows the present state at once instead of waiting for the first previewChanged.
    present();
}

void CardPreviewPane::present()
{
    const std::optional<QString> &url = area_->previewUrl();
    openButton_->setVisible(url.has_value());
    // Without an address the spinner comes back and the open button goes. An existing web view
    // stays in the stack for the next address.
    if (!url) {
        stack_->setCurrentIndex(0);
        return;
    }
    WebPreviewParams params;
    params.url = *url;
    params.javaScript = true;
    params.fallbackText = i18n::tr("ec.no_preview");
    params.openLabel = i18n::tr("ec.open_browser");
    // The web view is created with the first address and then reused with new parameters, so the
    // stack holds two pages at most.
    if (!preview_) {
        preview_ = new WebPreview(params);
        preview_->setObjectName(QStringLiteral("cardPreview"));
        stack_->addWidget(preview_);
    } else {
        preview_->setParams(params);
    }
    stack_->setCurrentWidget(preview_);
}

// ---- The frame --------------------------------------------------------------------

CardFrame::CardFrame(const char *objectName, bool edit, std::optional<QString> baseUrl, QWidget *parent)
    : FormFrame(objectName, [this] { return area_->save(saveId(), std::exchange(checked_, std::nullopt)); }, edit, parent,
                HeaderSave::none),
      title_(new QLineEdit), slug_(new QLineEdit), active_(new QCheckBox(i18n::tr("pages.employee_cards.active"))),
      area_(new CardEditorArea([this] { return payload(); }, this)), baseUrl_(std::move(baseUrl)),
      previewPause_(new QTimer(this))
{
    previewPause_->setSingleShot(true);
    previewPause_->setInterval(card_frame::kPreviewPauseMs);
    // No payload is captured here: the area fetches it through its callback when the timer fires,
    // so the preview shows the last keystroke.
    connect(previewPause_, &QTimer::timeout, area_, &CardEditorArea::refreshPreview);
    title_->setObjectName(QStringLiteral("cardTitle"));
    title_->setAccessibleName(i18n::tr("pages.employee_cards.f_title"));
    slug_->setObjectName(QStringLiteral("cardSlug"));
    slug_->setAccessibleName(i18n::tr("pages.employee_cards.f_slug"));
    active_->setObjectName(QStringLiteral("cardActive"));
    active_->setAccessibleName(active_->text());
    // A new card starts active; a dialog that loads one sets the stored state afterwards.
    active_->setChecked(true);
    connect(slug_, &QLineEdit::textChanged, this, &CardFrame::showSlugLine);
}

CardFrame::~CardFrame()
{
    // The derived class is already gone at this point and payload() can no longer be called, so no
    // waiting preview may start.
    previewPause_->stop();
    // The title and slug boxes join the form only with the row that shows
    // them; a frame closed before that (its card failed to load) owns them.
    for (QLineEdit *input : {title_, slug_}) {
        // Inputs that have a parent are deleted with it. The active box needs no such care once
        // buildFrame() has placed it in the footer.
        if (!input->parent())
            delete input;
    }
}

// Leaves the accepted payload in checked_, where the save callback given to FormFrame takes it
// with std::exchange. That empties it, so a later save cannot send the data of an earlier one.
bool CardFrame::readyToSave()
{
    // The save sends what was checked: the payload is read once per save.
    checked_ = payload();
    if (ready(*checked_))
        return true;
    // A refused payload is dropped at once, so that it cannot reach a save.
    checked_.reset();
    return false;
}

void CardFrame::buildFrame(const QString &title, QWidget *form, QWidget *first, const QList<QPushButton *> &buttons)
{
    auto *body = new QWidget;
    auto *split = ui::bareRow(body);
    // Form and preview both have stretch 1 and share the width equally; the divider between them
    // keeps its one pixel.
    split->addWidget(form, 1);
    QFrame *divider = makeDivider();
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedWidth(1);
    split->addWidget(divider);
    split->addWidget(new CardPreviewPane(area_), 1);

    auto *footer = new QWidget;
    auto *row = ui::bareRow(footer, 10);
    row->addWidget(active_);
    row->addStretch(1);
    // The buttons stand in the order of the list, at the right end of the footer.
    for (QPushButton *button : buttons)
        row->addWidget(button);
    setFrame(title, body, first, footer, QMargins(0, 0, 0, 0));
    // A subtitle set before the frame existed found no shell to go to, so it is applied now.
    if (!subtitle_.isEmpty())
        setSubtitle(subtitle_);
}

void CardFrame::setSubtitle(const QString &subtitle)
{
    // Kept as well as shown, because findChild() finds no shell before setFrame() has run and
    // buildFrame() then repeats the call.
    subtitle_ = subtitle;
    if (auto *shell = findChild<DialogShell *>())
        shell->setSubtitle(subtitle);
}

// Places the existing title_ and slug_ in a new row, which becomes their owner. It is meant to be
// called once per frame: a second row would take the inputs away from the first.
QWidget *CardFrame::titleSlugRow()
{
    auto *row = new QWidget;
    auto *columns = ui::bareRow(row, 14);
    auto *left = ui::columnIn(columns, 0, 1);
    left->addWidget(card_frame::caption(i18n::tr("pages.employee_cards.f_title")));
    left->addWidget(title_);
    left->addStretch(1);
    auto *right = ui::columnIn(columns, 0, 1);
    right->addWidget(card_frame::caption(i18n::tr("pages.employee_cards.f_slug")));
    auto *input = ui::rowIn(right, 4);
    QLabel *base = mutedLabel(business_cards::slugBaseText(baseUrl_, business_cards::origin()), 13);
    base->setObjectName(QStringLiteral("cardSlugBase"));
    input->addWidget(base);
    // The slug takes the spare width, while the address text before it keeps its natural size.
    input->addWidget(slug_, 1);
    slugLine_ = plainLabel(QString(), 11.5);
    slugLine_->setObjectName(QStringLiteral("cardSlugLine"));
    slugLine_->setWordWrap(true);
    right->addWidget(slugLine_);
    right->addStretch(1);
    // The slug may have been filled before the line existed, and those changes were skipped, so
    // the line is brought up to date here.
    showSlugLine();
    return row;
}

void CardFrame::showSlugLine()
{
    // The slug's signal is connected in the constructor, but the line is only made by
    // titleSlugRow().
    if (!slugLine_)
        return;
    const QString text = business_cards::slugPreviewText(baseUrl_, slug_->text(), business_cards::origin());
    // Spaces around the slug do not count against it while typing. An invalid one only turns the
    // line red here; the save is stopped by slugBreaksRule().
    const bool valid = business_cards::isValidSlug(slug_->text().trimmed());
    slugLine_->setText(text);
    slugLine_->setVisible(!text.isEmpty());
    slugLine_->setStyleSheet(QStringLiteral("color: %1;").arg(valid ? theme::css(T::muted) : QStringLiteral("#EF4444")));
}

// Starting a running timer sets it back to the full pause. Changes at 0, 200 and 400 ms therefore
// give a single preview, at 850 ms.
void CardFrame::schedulePreview() { previewPause_->start(); }

// True means the slug is bad and the user has been warned, the reverse of ready(), whose
// implementations return false on it.
bool CardFrame::slugBreaksRule(const CardPayload &typed)
{
    if (business_cards::isValidSlug(typed.slug))
        return false;
    warn(i18n::tr("pages.employee_cards.slug_invalid"));
    return true;
}

void CardFrame::warn(const QString &text)
{
    // The alert runs on its own, so the check that called this can return its answer without
    // waiting for the user.
    utils::detached(app_dialog::showAppAlert(this, text, app_dialog::AlertOptions{.type = ConfirmType::warning}), "card warning");
}

QCoro::Task<std::optional<QString>> CardFrame::uploadPicked()
{
    QPointer self(this);
    const std::optional<QString> path = co_await pickImage(this);
    // The frame may be gone after the file dialog, so self is tested before the path. The same
    // test follows the upload, because the alert needs a living parent.
    if (!self || !path)
        co_return std::nullopt;
    // uploadImage() is static and takes only the path, so the upload does not depend on this frame
    // staying open.
    const Fetched<QString> url = co_await CardEditorArea::uploadImage(*path);
    if (!self)
        co_return std::nullopt;
    // The failure text is shown here and the caller just gets no value, so a caller must not
    // report the error again.
    if (url.failure) {
        co_await app_dialog::showAppAlert(this, *url.failure, app_dialog::AlertOptions{.type = ConfirmType::error});
        co_return std::nullopt;
    }
    co_return url.value;
}

void CardFrame::refused(const QString &text)
{
    // Shown as an error, while warn() is for input stopped before it was sent.
    utils::detached(app_dialog::showAppAlert(this, text, app_dialog::AlertOptions{.type = ConfirmType::error}), "card save refused");
}

QPushButton *CardFrame::outlinedButton(const QString &name, const QString &icon, const QString &text)
{
    return ui::labelButton(name, text, icon, {.fill = ui::ButtonFill::outlined, .size = ui::ButtonSize::regular});
}
