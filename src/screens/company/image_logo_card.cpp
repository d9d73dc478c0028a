/*
 * Lets the user place a logo stamp, and extra ones, on a preview and saves each finished change.
 * state_ is the one source the controls and the preview are drawn from: a change goes into it,
 * present() redraws everything, and startSave sends the setting concerned. A slider being dragged
 * only updates state_, its label and the preview until it is let go. The logo takes its own path,
 * from loadLogo() through the shared ImageCache to showLogo(). Redraws must not look like user
 * input, so the sliders, chips and position boxes are set with their signals blocked.
 */
#include "screens/company/image_logo_card.h"

#include "areas/company/setting_card_loads.h"
#include "i18n/i18n.h"
#include "screens/company/logo_stamp_preview.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/chips.h"
#include "ui/clear_layout.h"
#include "ui/glyph.h"
#include "ui/icon_button.h"
#include "ui/network_image.h"
#include "ui/plain_label.h"
#include "ui/rounded_box.h"
#include "ui/side_by_side.h"
#include "utils/detached.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

namespace {

// These keys name the settings both to the binding and in each startSave call. The main stamp has
// one key per property, while all extra stamps share the last one as a single list.
const QString kLogoEnabled = QStringLiteral("product_image_logo_enabled");
const QString kLogoPosition = QStringLiteral("product_image_logo_position");
const QString kLogoSize = QStringLiteral("product_image_logo_size");
const QString kLogoOpacity = QStringLiteral("product_image_logo_opacity");
const QString kLogoBackdrop = QStringLiteral("product_image_logo_backdrop");
const QString kLogoExtra = QStringLiteral("product_image_logo_extra");

QLabel *valuePill(const QString &objectName)
{
    QLabel *pill = namedLabel(objectName, 12, QFont::Bold, nullptr);
    pill->setStyleSheet(QStringLiteral("QLabel { background: %1; border: 1px solid %2; border-radius: 10px; color: %3;"
                                       " padding: 1px 8px; }")
                            .arg(theme::css(T::card), theme::css(T::border), theme::css(T::accent)));
    pill->setAlignment(Qt::AlignCenter);
    return pill;
}

// The title with its value at the end, over a muted description.
QWidget *rowHead(const char *titleKey, const char *descriptionKey, QLabel *value)
{
    auto *head = new QWidget;
    auto *column = ui::bareColumn(head, 3);
    auto *line = ui::rowIn(column);
    line->addWidget(plainLabel(i18n::tr(titleKey), 13.5, QFont::DemiBold), 1);
    line->addWidget(value);
    QLabel *description = mutedLabel(i18n::tr(descriptionKey), 11.5);
    description->setWordWrap(true);
    column->addWidget(description);
    return head;
}

// Each chip's connection holds its own copy of the callback and of its value, since the options
// and the callback passed in need not outlive this call.
ChipGroup *choiceChips(const QString &objectName, const QList<ChipOption> &options, bool canManage,
                       const std::function<void(const QString &)> &tapped)
{
    auto *group = new ChipGroup(options, ChipGroup::Mode::choice);
    group->setObjectName(objectName);
    for (const ChipOption &option : options) {
        Chip *chip = group->chip(option.value);
        chip->setEnabled(canManage);
        const QString value = option.value;
        QObject::connect(chip, &QAbstractButton::clicked, group, [tapped, value] { tapped(value); });
    }
    return group;
}

QList<ChipOption> backdropOptions()
{
    QList<ChipOption> options;
    for (const QString &backdrop : logo_stamp::backdrops())
        options.append({backdrop, i18n::tr(logo_stamp::backdropLabelKey(backdrop))});
    return options;
}

// A value without a chip clears the selection, so a size that matches no preset leaves the presets
// unmarked.
void showChoice(ChipGroup *group, const QString &value)
{
    const QSignalBlocker quiet(group);
    group->setSelected(group->chip(value) ? QStringList{value} : QStringList{});
}

void showSlider(QSlider *slider, int value, int step)
{
    const QSignalBlocker quiet(slider);
    slider->setValue(int(std::lround(double(value) / step)));
}

QString percent(int value) { return QString::number(value) + u'%'; }

struct StampRange {
    int min;
    int max;
    int step;
};

// The range a slider of a stamp's size or opacity covers.
StampRange rangeOf(int logo_stamp::Stamp::*field)
{
    if (field == &logo_stamp::Stamp::size)
        return {logo_stamp::kMinSize, logo_stamp::kMaxSize, 1};
    return {logo_stamp::kMinOpacity, logo_stamp::kMaxOpacity, logo_stamp::kOpacityStep};
}

} // namespace

// state_ reads the map through settings_, and enable_ takes its first value from state_, so these
// have to be initialised in that order.
ImageLogoCard::ImageLogoCard(CompanySettingsArea *area, bool canManage, QWidget *parent)
    : SettingsCard(QStringLiteral("csetLogoCard"), QStringLiteral("branding_watermark"), i18n::tr("cset.image_logo"),
                   i18n::tr("cset.image_logo_description"), parent),
      settings_(new SettingsBinding(area, canManage, this,
                                    {kLogoEnabled, kLogoPosition, kLogoSize, kLogoOpacity, kLogoBackdrop, kLogoExtra},
                                    [this] { reread(); })),
      state_(logo_stamp::Settings::fromMap(settings_->map())),
      enable_(new SwitchListRow(QStringLiteral("csetLogoEnable"), i18n::tr("cset.image_logo_enable"),
                                i18n::tr("cset.image_logo_enable_description"), state_.enabled, canManage)),
      preview_(new LogoStampPreview(canManage))
{
    body()->addWidget(enable_);
    connect(enable_, &SwitchListRow::toggled, this, &ImageLogoCard::toggle);
    // The studio has to be built before present() runs, which writes to the labels, sliders and
    // chips made in it.
    studio_ = buildStudio();
    body()->addWidget(studio_);
    connect(preview_, &LogoStampPreview::positionPicked, this, &ImageLogoCard::setPosition);
    ImageCache &cache = ImageCache::instance();
    // The cache is shared, so its signals tell of other pictures too; only the logo's own address
    // counts. logoUrl_ has no value until loadLogo() has its answer.
    connect(&cache, &ImageCache::loaded, this, [this](const QUrl &url) {
        if (logoUrl_ && url == *logoUrl_)
            showLogo();
    });
    // Once logoFailed_ is set, further failures are ignored. The timer has the card as its
    // context, so the delayed call is dropped if the card goes first.
    connect(&cache, &ImageCache::failed, this, [this](const QUrl &url) {
        if (!logoUrl_ || url != *logoUrl_ || logoFailed_)
            return;
        // The placeholder from the next frame on, in every stamp.
        QTimer::singleShot(0, this, [this] {
            logoFailed_ = true;
            showLogo();
        });
    });
    present();
    utils::detached(loadLogo(), "company logo");
}

// logoUrl_ has three states: no value while the address is being fetched, an empty address when
// there is no logo, and a real one. A logo still loading counts as present until its picture
// fails.
bool ImageLogoCard::hasLogo() const { return logoUrl_ && !logoUrl_->isEmpty() && !logoFailed_; }

// Puts the preview with its hints on one side and the controls on the other. The line that says
// there is no logo is kept in noLogo_, because showLogo() shows and hides it.
QWidget *ImageLogoCard::buildStudio()
{
    QFrame *studio = ui::roundedBox(QStringLiteral("csetLogoStudio"), T::bg, T::border, 12);
    auto *frame = new QVBoxLayout(studio);
    frame->setContentsMargins(16, 16, 16, 16);

    auto *previewColumn = new QWidget;
    auto *column = ui::bareColumn(previewColumn, 8);
    column->addWidget(preview_);
    noLogo_ = new QWidget;
    noLogo_->setObjectName(QStringLiteral("csetLogoNoLogo"));
    auto *noLogoLine = ui::bareRow(noLogo_, 6);
    noLogoLine->addWidget(new Glyph(QStringLiteral("info"), 13, &T::muted), 0, Qt::AlignTop);
    QLabel *noLogoText = mutedLabel(i18n::tr("cset.image_logo_no_logo_hint"), 11.5);
    noLogoText->setWordWrap(true);
    noLogoLine->addWidget(noLogoText, 1);
    column->addWidget(noLogo_);
    QLabel *hint = mutedLabel(i18n::tr("cset.image_logo_preview_hint"), 11.5);
    hint->setWordWrap(true);
    column->addWidget(hint);

    frame->addWidget(new SideBySide(600, 300, 24, 16, previewColumn, buildControls()));
    return studio;
}

// The slider counts in steps, not in the setting's own unit, so it can stop only at multiples of
// the step: a range of 10 to 100 with a step of 5 becomes 2 to 20, and position 7 is reported as
// 35. Both callbacks receive the multiplied value, and showSlider() does the reverse.
QSlider *ImageLogoCard::slider(const QString &name, const QString &label, int min, int max, int step,
                               std::function<void(int)> moved, std::function<void(int)> committed)
{
    auto *bar = new QSlider(Qt::Horizontal);
    bar->setObjectName(name);
    bar->setAccessibleName(label);
    bar->setRange(min / step, max / step);
    bar->setPageStep(1);
    bar->setEnabled(settings_->canManage());
    // A drag only redraws; its end, or a change without a drag (keys, a click on the track), saves.
    connect(bar, &QSlider::valueChanged, this, [bar, step, moved, committed](int value) {
        if (bar->isSliderDown())
            moved(value * step);
        else
            committed(value * step);
    });
    // Letting go of the handle need not change the value, so valueChanged alone would never report
    // the end of a drag and the last position would stay unsaved.
    connect(bar, &QSlider::sliderReleased, this, [bar, step, committed] { committed(bar->value() * step); });
    return bar;
}

// Joins a slider to one field of the main stamp. While it is dragged, the value goes straight into
// state_, the label and the preview, without the full present(); at the end the commit method
// bounds it, redraws all and saves. The label is captured as a pointer, so it must exist before
// this call.
QSlider *ImageLogoCard::mainSlider(const QString &name, const char *titleKey, int logo_stamp::Stamp::*field,
                                   QLabel *value, void (ImageLogoCard::*commit)(int))
{
    const StampRange range = rangeOf(field);
    return slider(name, i18n::tr(titleKey), range.min, range.max, range.step,
                  [this, field, value](int n) {
                      state_.main.*field = n;
                      value->setText(percent(n));
                      preview_->setStamps(state_);
                  },
                  [this, commit](int n) { (this->*commit)(n); });
}

// Each value label is made before its slider, because mainSlider() takes the pointer as it is at
// that moment. The column for the extras stays empty here and is filled by presentExtras().
QWidget *ImageLogoCard::buildControls()
{
    auto *controls = new QWidget;
    auto *column = ui::bareColumn(controls);
    const bool manage = settings_->canManage();

    positionValue_ = valuePill(QStringLiteral("csetLogoPositionValue"));
    column->addWidget(rowHead("cset.image_logo_position", "cset.image_logo_position_description", positionValue_));
    column->addSpacing(16);

    sizeValue_ = valuePill(QStringLiteral("csetLogoSizeValue"));
    column->addWidget(rowHead("cset.image_logo_size", "cset.image_logo_size_description", sizeValue_));
    column->addSpacing(8);
    QList<ChipOption> presets;
    // A preset's chip value is its size as text. The callback turns it back into a number, and
    // present() looks the chip up with the same text, so the two forms have to match.
    for (const logo_stamp::SizePreset &preset : logo_stamp::sizePresets())
        presets.append({QString::number(preset.size),
                        i18n::tr(QStringLiteral("cset.image_logo_size_") + QString::fromLatin1(preset.name))});
    presets_ = choiceChips(QStringLiteral("csetLogoPresets"), presets, manage,
                           [this](const QString &size) { setSize(size.toInt()); });
    column->addWidget(presets_);
    size_ = mainSlider(QStringLiteral("csetLogoSize"), "cset.image_logo_size", &logo_stamp::Stamp::size, sizeValue_,
                       &ImageLogoCard::setSize);
    column->addWidget(size_);
    column->addSpacing(8);

    opacityValue_ = valuePill(QStringLiteral("csetLogoOpacityValue"));
    column->addWidget(rowHead("cset.image_logo_opacity", "cset.image_logo_opacity_description", opacityValue_));
    opacity_ = mainSlider(QStringLiteral("csetLogoOpacity"), "cset.image_logo_opacity", &logo_stamp::Stamp::opacity,
                          opacityValue_, &ImageLogoCard::setOpacity);
    column->addWidget(opacity_);
    column->addSpacing(8);

    backdropValue_ = valuePill(QStringLiteral("csetLogoBackdropValue"));
    column->addWidget(rowHead("cset.image_logo_backdrop", "cset.image_logo_backdrop_description", backdropValue_));
    column->addSpacing(8);
    backdrops_ = choiceChips(QStringLiteral("csetLogoBackdrops"), backdropOptions(), manage,
                             [this](const QString &backdrop) { setBackdrop(backdrop); });
    column->addWidget(backdrops_);
    column->addSpacing(16);

    auto *extraLine = ui::rowIn(column);
    extraLine->addWidget(plainLabel(i18n::tr("cset.image_logo_extra"), 13.5, QFont::DemiBold), 1);
    add_ = ui::labelButton(QStringLiteral("csetLogoAdd"), i18n::tr("cset.image_logo_extra_add"), QStringLiteral("add"),
                           ui::ButtonFill::outlined);
    connect(add_, &QPushButton::clicked, this, &ImageLogoCard::addExtra);
    extraLine->addWidget(add_);
    column->addSpacing(3);
    QLabel *extraHint = mutedLabel(i18n::tr("cset.image_logo_extra_description"), 11.5);
    extraHint->setWordWrap(true);
    column->addWidget(extraHint);
    extrasColumn_ = ui::bareColumn(nullptr, 10);
    column->addSpacing(10);
    column->addLayout(extrasColumn_);
    return controls;
}

// Builds the controls of one extra stamp and appends them to extras_. The index is fixed in the
// object names and callbacks, so cards have to be built in order from 0 into an emptied extras_,
// and built anew when the list changes its length.
QWidget *ImageLogoCard::extraCard(int index)
{
    const bool manage = settings_->canManage();
    const QString name = QStringLiteral("csetLogoExtra%1").arg(index);
    QFrame *card = ui::roundedBox(name, T::card, T::border, 10);
    auto *column = ui::paddedColumn(card, {14, 10, 14, 12}, 0);
    ExtraControls controls{};

    auto *titleLine = ui::rowIn(column, 6);
    // The main stamp counts as number one, so the extra at index 0 is titled with 2.
    const QString title = i18n::tr("cset.image_logo_extra_item").replace(QStringLiteral("{n}"), QString::number(index + 2));
    titleLine->addWidget(plainLabel(title, 13.5, QFont::DemiBold), 1);
    controls.position = new QComboBox;
    controls.position->setObjectName(name + QStringLiteral("Position"));
    controls.position->setAccessibleName(title + QStringLiteral(" · ") + i18n::tr("cset.image_logo_position"));
    // The choices are read once, when the card is built. That is why presentExtras() rebuilds the
    // cards after any stamp has changed its position.
    for (const QString &position : state_.choicesOf(index))
        controls.position->addItem(i18n::tr(logo_stamp::positionLabelKey(position)), position);
    controls.position->setEnabled(manage);
    connect(controls.position, &QComboBox::activated, this, [this, index](int item) {
        // value() gives a default stamp when the index is past the end, and commitExtra() then
        // refuses that index, so a late signal changes nothing. The box is looked up in extras_ at
        // the click, since the controls are appended only at the end of this method.
        logo_stamp::Stamp stamp = state_.extras.value(index);
        stamp.position = extras_.at(index).position->itemData(item).toString();
        commitExtra(index, stamp);
    });
    titleLine->addWidget(controls.position);
    QToolButton *remove = ui::iconButton(name + QStringLiteral("Delete"), QStringLiteral("delete_outline"),
                                         i18n::tr("common.delete"), ui::IconTone::muted, 18);
    ui::nameForRow(remove, title);
    remove->setEnabled(manage);
    connect(remove, &QToolButton::clicked, this, [this, index] { removeExtra(index); });
    titleLine->addWidget(remove);
    column->addSpacing(6);

    QWidget *sizeBox = extraTuner(index, title, &logo_stamp::Stamp::size, controls.sizeValue, controls.size);
    QWidget *opacityBox = extraTuner(index, title, &logo_stamp::Stamp::opacity, controls.opacityValue, controls.opacity);
    column->addWidget(new SideBySide(420, 0, 16, 6, sizeBox, opacityBox));
    column->addSpacing(4);
    column->addWidget(mutedLabel(i18n::tr("cset.image_logo_backdrop"), 12));
    column->addSpacing(6);
    controls.backdrops = choiceChips(name + QStringLiteral("Backdrops"), backdropOptions(), manage,
                                     [this, index](const QString &backdrop) {
                                         logo_stamp::Stamp stamp = state_.extras.value(index);
                                         stamp.backdrop = backdrop;
                                         commitExtra(index, stamp);
                                     });
    column->addWidget(controls.backdrops);
    // The list takes a copy of the pointers, so this has to come after both extraTuner() calls and
    // the chips have filled them in.
    extras_.append(controls);
    return card;
}

// Makes one labelled slider of an extra stamp and hands its label and slider back through the two
// reference parameters. The callbacks capture the local pointer shown, because the reference value
// belongs to the caller's local and ends with that call.
QWidget *ImageLogoCard::extraTuner(int index, const QString &title, int logo_stamp::Stamp::*field, QLabel *&value,
                                   QSlider *&bar)
{
    const bool isSize = field == &logo_stamp::Stamp::size;
    const char *titleKey = isSize ? "cset.image_logo_size" : "cset.image_logo_opacity";
    auto *box = new QWidget;
    auto *lines = ui::bareColumn(box, 2);
    auto *head = ui::rowIn(lines);
    head->addWidget(mutedLabel(i18n::tr(titleKey), 12), 1);
    QLabel *shown = plainLabel(QString(), 12, QFont::Bold);
    head->addWidget(shown);
    const StampRange range = rangeOf(field);
    bar = slider(QStringLiteral("csetLogoExtra%1").arg(index) + (isSize ? QStringLiteral("Size") : QStringLiteral("Opacity")),
                 title + QStringLiteral(" · ") + i18n::tr(titleKey), range.min, range.max, range.step,
                 [this, index, field, shown](int n) {
                     // A reread can shorten the list while a handle is held, and operator[] needs
                     // a valid index.
                     if (index >= state_.extras.size())
                         return;
                     state_.extras[index].*field = n;
                     shown->setText(percent(n));
                     preview_->setStamps(state_);
                 },
                 [this, index, field](int n) {
                     logo_stamp::Stamp stamp = state_.extras.value(index);
                     stamp.*field = n;
                     commitExtra(index, stamp);
                 });
    lines->addWidget(bar);
    value = shown;
    return box;
}

// Fetches the logo's address, then its picture if the cache lacks it. The card may be gone after
// the wait, so the QPointer is tested first.
QCoro::Task<> ImageLogoCard::loadLogo()
{
    QPointer self(this);
    const Fetched<QString> logo = co_await setting_card_loads::companyLogoUrl();
    if (!self)
        co_return;
    // A failed request and an empty answer both give an empty address. This is still a value, and
    // it lets showLogo() tell "no logo" from "not known yet".
    logoUrl_ = logo.ok() && !logo.value.isEmpty() ? QUrl(logo.value) : QUrl();
    // logoUrl_ is already set at this point, so the handlers of the cache's signals recognise the
    // address.
    if (!logoUrl_->isEmpty() && !ImageCache::instance().cached(*logoUrl_))
        ImageCache::instance().load(*logoUrl_);
    showLogo();
}

// Gives the preview the cached picture, or none. The hint appears only when the address is known
// and there is no usable logo, so it does not flash up while the address is still being fetched.
void ImageLogoCard::showLogo()
{
    preview_->setLogo(hasLogo() ? ImageCache::instance().cached(*logoUrl_) : std::nullopt);
    noLogo_->setVisible(logoUrl_ && !hasLogo());
}

void ImageLogoCard::toggle(bool on)
{
    state_.enabled = on;
    present();
    settings_->startSave(kLogoEnabled, on);
}

// Both a preset chip and the end of a slider move come here. The value is bounded before it is
// stored, and present() then brings the other control in line with it.
void ImageLogoCard::setSize(int size)
{
    state_.main.size = qBound(logo_stamp::kMinSize, size, logo_stamp::kMaxSize);
    present();
    settings_->startSave(kLogoSize, state_.main.size);
}

void ImageLogoCard::setOpacity(int opacity)
{
    state_.main.opacity = qBound(logo_stamp::kMinOpacity, opacity, logo_stamp::kMaxOpacity);
    present();
    settings_->startSave(kLogoOpacity, state_.main.opacity);
}

// An unknown backdrop is dropped before state_ changes, so nothing is redrawn or sent.
void ImageLogoCard::setBackdrop(const QString &backdrop)
{
    if (!logo_stamp::backdrops().contains(backdrop))
        return;
    state_.main.backdrop = backdrop;
    present();
    settings_->startSave(kLogoBackdrop, backdrop);
}

// placeMain() moves the main stamp and tells whether an extra had to make way. Only then does the
// list of extras go along, in the same startSave call as the position.
void ImageLogoCard::setPosition(const QString &position)
{
    const bool removed = state_.placeMain(position);
    present();
    QList<std::pair<QString, Json>> values;
    // The extra on that place goes first: refused, the main stamp stays off it.
    if (removed)
        values.append({kLogoExtra, logo_stamp::extrasJson(state_.extras)});
    values.append({kLogoPosition, position});
    settings_->startSave(std::move(values));
}

// When the state takes no further extra there is nothing to redraw or save.
void ImageLogoCard::addExtra()
{
    if (!state_.addExtra())
        return;
    saveExtras();
}

// The extras behind the removed one move down by one index. The shorter list also changes the
// shape that presentExtras() compares, so the remaining cards are rebuilt with their new indexes.
void ImageLogoCard::removeExtra(int index)
{
    if (index < 0 || index >= state_.extras.size())
        return;
    state_.extras.removeAt(index);
    saveExtras();
}

// Stores a finished change of one extra. The check covers a callback whose index has left the list
// since its card was built.
void ImageLogoCard::commitExtra(int index, const logo_stamp::Stamp &stamp)
{
    if (index < 0 || index >= state_.extras.size())
        return;
    state_.extras[index] = stamp;
    saveExtras();
}

// The extras are one setting, so a change to any of them sends the whole list.
void ImageLogoCard::saveExtras()
{
    present();
    settings_->startSave(kLogoExtra, logo_stamp::extrasJson(state_.extras));
}

// Replaces the whole state with the map's values, so a local change that is not in the map is
// lost.
void ImageLogoCard::reread()
{
    state_ = logo_stamp::Settings::fromMap(settings_->map());
    present();
}

// Draws everything from state_ and sends nothing, so both the setters and reread() can call it. It
// has to run after state_ has changed, because it would otherwise put the old values back into the
// controls.
void ImageLogoCard::present()
{
    const bool manage = settings_->canManage();
    enable_->setValue(state_.enabled);
    studio_->setVisible(state_.enabled);
    positionValue_->setText(i18n::tr(logo_stamp::positionLabelKey(state_.main.position)));
    sizeValue_->setText(percent(state_.main.size));
    opacityValue_->setText(percent(state_.main.opacity));
    backdropValue_->setText(i18n::tr(logo_stamp::backdropLabelKey(state_.main.backdrop)));
    showChoice(presets_, QString::number(state_.main.size));
    showChoice(backdrops_, state_.main.backdrop);
    showSlider(size_, state_.main.size, 1);
    showSlider(opacity_, state_.main.opacity, logo_stamp::kOpacityStep);
    add_->setEnabled(manage && state_.canAddExtra());
    preview_->setStamps(state_);
    presentExtras();
    showLogo();
}

// Rebuilds the extra cards only when the list of positions, the main one first, has changed. With
// the main stamp at A and extras at B and C the shape is A, B, C: a new size leaves it alone, so
// the slider that reported the change is kept, while removing C gives A, B and builds new cards.
// The values are written into the cards in either case.
void ImageLogoCard::presentExtras()
{
    QStringList shape{state_.main.position};
    for (const logo_stamp::Stamp &stamp : state_.extras)
        shape.append(stamp.position);
    if (shape != extrasShape_) {
        extrasShape_ = shape;
        ui::clearLayout(extrasColumn_);
        extras_.clear();
        for (int i = 0; i < state_.extras.size(); ++i)
            extrasColumn_->addWidget(extraCard(i));
    }
    // Both lengths are tested, so a card without a stamp, or a stamp without a card, is never
    // read.
    for (int i = 0; i < extras_.size() && i < state_.extras.size(); ++i) {
        const logo_stamp::Stamp &stamp = state_.extras.at(i);
        const ExtraControls &controls = extras_.at(i);
        {
            const QSignalBlocker quiet(controls.position);
            // A position that is not among the card's choices gives -1 and leaves the box without
            // a selection.
            controls.position->setCurrentIndex(controls.position->findData(stamp.position));
        }
        showSlider(controls.size, stamp.size, 1);
        showSlider(controls.opacity, stamp.opacity, logo_stamp::kOpacityStep);
        controls.sizeValue->setText(percent(stamp.size));
        controls.opacityValue->setText(percent(stamp.opacity));
        showChoice(controls.backdrops, stamp.backdrop);
    }
}
