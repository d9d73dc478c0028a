/*
 * Builds the dialogs and the input through which an image address or a colour reaches the website
 * form. The two pick functions open a modal around a content widget, and that widget ends the
 * modal by handing a text to responsive::closeRoute, which comes back as the co_await result;
 * Cancel goes through maybePop and carries no text. SiteImageInput starts its coroutines from
 * button clicks and writes a result into both the form and the visible field. Those coroutines can
 * outlast the widget, so they check a QPointer after a wait before they touch members again.
 */
#include "screens/website/site_pickers.h"

#include "areas/dynamic_website/dynamic_website_area.h"
#include "i18n/i18n.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/elided_label.h"
#include "ui/file_dialogs.h"
#include "ui/icon_button.h"
#include "ui/modal_route.h"
#include "ui/network_image.h"
#include "ui/plain_label.h"
#include "ui/responsive.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/color_picker_field.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace dw_picker_parts {

const QString kImageFilter = QStringLiteral("Images (*.jpg *.jpeg *.png *.gif)");

// A footer of buttons at the right.
QWidget *buttonRow(const QList<QWidget *> &buttons)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 8, 0, 0);
    row->addStretch(1);
    for (QWidget *button : buttons)
        row->addWidget(button);
    return box;
}

// One library image: its picture over its label; a click picks it.
QPushButton *stockTile(DynamicWebsiteArea *area, const StockImage &image, int index)
{
    auto *tile = new QPushButton;
    tile->setObjectName(QStringLiteral("dwStockTile-") + QString::number(index));
    tile->setFlat(true);
    tile->setCursor(Qt::PointingHandCursor);
    // An image without a label is announced by its address, so the button never lacks a name when
    // the image has one of the two.
    tile->setAccessibleName(image.label.isEmpty() ? image.url : image.label);
    // The picture is 140 wide and the margins take 2 on both sides, 144 of the 146. In height 92
    // for the picture, 4 of spacing and 4 of margins leave 24 for the label.
    tile->setFixedSize(146, 124);
    auto *column = ui::paddedColumn(tile, {2, 2, 2, 2}, 4);
    NetworkImageOptions options;
    options.radius = 8;
    options.description = tile->accessibleName();
    auto *picture = new NetworkImage(QUrl(area->imageUrl(image.url)), QSize(140, 92), options);
    // The picture and the label lie on top of the button. Without this attribute they could take
    // the press themselves and the tile's clicked signal would not fire there.
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(picture);
    auto *label = new ElidedLabel(image.label);
    label->setProperty("kind", QStringLiteral("muted"));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(label);
    return tile;
}

} // namespace dw_picker_parts

namespace site_pickers {

QCoro::Task<std::optional<QString>> pickStockImage(QWidget *context, DynamicWebsiteArea *area)
{
    const responsive::ContentBuilder build = [area](QWidget *parent) -> QWidget * {
        return new StockImagePicker(area, parent);
    };
    responsive::AppModalOptions options;
    options.maxWidth = 700;
    co_return co_await responsive::showAppModal<QString>(context, build, options);
}

QCoro::Task<std::optional<QString>> pickColour(QWidget *context, QString title, QString current)
{
    // The title and colour are copied into the builder, and the coroutine takes them by value too,
    // so a caller may pass temporaries that are gone before the dialog closes.
    const responsive::ContentBuilder build = [title, current](QWidget *parent) -> QWidget * {
        return new SiteColourDialog(title, current, parent);
    };
    responsive::AppModalOptions options;
    options.maxWidth = 360;
    co_return co_await responsive::showAppModal<QString>(context, build, options);
}

} // namespace site_pickers

// ---- The image input ------------------------------------------------------------

SiteImageInput::SiteImageInput(SiteBindings *bind, const QString &objectName, FormText ref, bool withPicker,
                               QWidget *parent)
    : QWidget(parent), bind_(bind), ref_(ref), edit_(bind->line(objectName, ref, QStringLiteral("/uploads/... / https://...")))
{
    setObjectName(objectName + QStringLiteral("Row"));
    auto *row = ui::bareRow(this, 6);
    row->addWidget(edit_, 1);
    // Focus given to the whole row lands in the address field, so callers can treat the row as if
    // it were the line edit.
    setFocusProxy(edit_);
    if (withPicker) {
        pick_ = ui::labelButton(objectName + QStringLiteral("Pick"), i18n::tr("dw.pick_image"),
                                QStringLiteral("photo_library"), ui::ButtonFill::outlined);
        connect(pick_, &QPushButton::clicked, this, [this] { utils::detached(pick(), "site image pick"); });
        row->addWidget(pick_);
    }
    upload_ = ui::labelButton(objectName + QStringLiteral("Upload"), i18n::tr("dw.upload_file"),
                              QStringLiteral("attach_file"), ui::ButtonFill::outlined);
    connect(upload_, &QPushButton::clicked, this, [this] { utils::detached(upload(), "site image upload"); });
    row->addWidget(upload_);
    // Sets the first enabled state from canEdit(); it must come after both buttons are made, since
    // it uses upload_ without a check.
    setUploading(false);
}

// Both buttons are on only when editing is allowed and no upload runs. Without edit rights the end
// of an upload therefore does not switch them on. pick_ stays null when the row was made without a
// picker.
void SiteImageInput::setUploading(bool on)
{
    const bool free = bind_->canEdit() && !on;
    upload_->setEnabled(free);
    if (pick_)
        pick_->setEnabled(free);
}

// Writes the form directly as well as the field, because QLineEdit::setText does not emit
// textEdited and a handler for typing would not hear of the change.
void SiteImageInput::setAddress(const QString &address)
{
    ref_(bind_->area()->form()) = address;
    edit_->setText(address);
}

QCoro::Task<> SiteImageInput::pick()
{
    // The row can be deleted while the picker is open, for example when its page goes away. A
    // member coroutine does not keep its object alive, so self must be tested before setAddress
    // uses any member.
    QPointer self(this);
    const std::optional<QString> chosen = co_await site_pickers::pickStockImage(this, bind_->area());
    if (!self || !chosen)
        co_return;
    setAddress(*chosen);
}

QCoro::Task<> SiteImageInput::upload()
{
    QPointer self(this);
    const QString path = co_await file_dialogs::askOpenPath(this, i18n::tr("dw.upload_file"), dw_picker_parts::kImageFilter);
    // An empty path is a cancelled file dialog and leaves the address as it was.
    if (!self || path.isEmpty())
        co_return;
    SnackBar::enqueue(this, i18n::tr("dw.uploading"), std::nullopt, std::chrono::milliseconds(3000));
    // Set only after a file is chosen, so a cancelled dialog never has to switch the buttons back
    // on.
    setUploading(true);
    const Fetched<QString> uploaded = co_await bind_->area()->uploadImage(path);
    if (!self)
        co_return;
    // The buttons come back before the result is looked at, so a failed upload can be tried again;
    // the notices below are awaited and would otherwise hold them off.
    setUploading(false);
    // On failure the old address stays in the form and in the field.
    if (uploaded.failure) {
        co_await site_kit::notify(this, *uploaded.failure, ConfirmType::error);
        co_return;
    }
    setAddress(uploaded.value);
    co_await site_kit::notify(this, i18n::tr("dw.uploaded"), ConfirmType::success);
}

// ---- The library picker ---------------------------------------------------------

StockImagePicker::StockImagePicker(DynamicWebsiteArea *area, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("dwStockPicker"));
    setRouteTitle(this, i18n::tr("dw.picker_title"));
    auto *column = ui::bareColumn(this, 10);
    auto *grid = new QWidget;
    auto *tiles = new QGridLayout(grid);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(8);
    const QList<StockImage> &images = area->images();
    for (int i = 0; i < images.size(); ++i) {
        QPushButton *tile = dw_picker_parts::stockTile(area, images.at(i), i);
        // The click handler keeps its own copy of the address, so it does not depend on the area's
        // image list staying unchanged while the picker is open.
        const QString url = images.at(i).url;
        connect(tile, &QPushButton::clicked, this, [this, url] { responsive::closeRoute(this, url); });
        // Four tiles to a row: index 5 goes to row 1, column 1.
        tiles->addWidget(tile, i / 4, i % 4);
    }
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("dwStockScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(grid);
    column->addWidget(scroll, 1);

    auto *own = new QLineEdit;
    own->setObjectName(QStringLiteral("dwStockUrl"));
    own->setPlaceholderText(QStringLiteral("https://... / /uploads/..."));
    own->setAccessibleName(i18n::tr("dw.use_custom_url"));
    QPushButton *use = ui::labelButton(QStringLiteral("dwStockUse"), i18n::tr("dw.use_custom_url"), QString(),
                                       ui::ButtonFill::outlined);
    // A text of blanks trims to empty and leaves the picker open, so an empty address is never
    // returned from this button. What is typed is not checked further here.
    connect(use, &QPushButton::clicked, this, [this, own] {
        const QString typed = own->text().trimmed();
        if (!typed.isEmpty())
            responsive::closeRoute(this, typed);
    });
    auto *ownRow = ui::rowIn(column);
    ownRow->addWidget(own, 1);
    ownRow->addWidget(use);
    QPushButton *cancel = ui::labelButton(QStringLiteral("dwStockCancel"), i18n::tr("common.cancel"), QString(),
                                          ui::ButtonFill::outlined);
    connect(cancel, &QPushButton::clicked, this, [this] { responsive::maybePop(this); });
    column->addWidget(dw_picker_parts::buttonRow({cancel}));
}

// ---- The colour dialog ----------------------------------------------------------

SiteColourDialog::SiteColourDialog(const QString &title, const QString &current, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("dwColourDialog"));
    setRouteTitle(this, title);
    auto *column = ui::bareColumn(this, 12);
    auto *picker = new ColorPickerField(current, dynamic_website::presetColours());
    picker->hexField()->setPlaceholderText(QStringLiteral("#2563eb"));
    // The picker's change is handed straight back to its own setColor. The dialog keeps no colour
    // itself; Save reads the hex field.
    connect(picker, &ColorPickerField::changed, picker, &ColorPickerField::setColor);
    // A swatch is the answer at once; a typed text goes with Save.
    connect(picker, &ColorPickerField::presetPicked, this, [this](const QString &colour) {
        responsive::closeRoute(this, colour);
    });
    column->addWidget(picker);
    QPushButton *cancel = ui::labelButton(QStringLiteral("dwColourCancel"), i18n::tr("common.cancel"), QString(),
                                          ui::ButtonFill::outlined);
    connect(cancel, &QPushButton::clicked, this, [this] { responsive::maybePop(this); });
    QPushButton *save = ui::labelButton(QStringLiteral("dwColourSave"), i18n::tr("common.save"), QString(),
                                        ui::ButtonFill::filled);
    // A text that colourText does not accept closes nothing, so the user can correct it; otherwise
    // the form that colourText returns is passed on, not the raw text.
    connect(save, &QPushButton::clicked, this, [this, picker] {
        if (const std::optional<QString> colour = dynamic_website::colourText(picker->hexField()->text()))
            responsive::closeRoute(this, *colour);
    });
    column->addWidget(dw_picker_parts::buttonRow({cancel, save}));
}
