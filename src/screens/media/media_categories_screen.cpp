/*
 * Shows the media categories as coloured cards and opens the form that creates or edits one. The
 * screen keeps no rows of its own: present() redraws from the area whenever the area signals a
 * change. Form and delete hand their work to the area and never touch the cards, so what the user
 * sees depends on that signal. CategoryForm gathers its values in input() and sends them through
 * saveCategory(). The create, edit and delete buttons are built only for users with the matching
 * right.
 */
#include "screens/media/media_categories_screen.h"

#include "areas/media/media_categories_area.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/clear_layout.h"
#include "ui/elided_label.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/responsive.h"
#include "ui/scroll_body.h"
#include "ui/width_grid.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/color_picker_field.h"
#include "widgets/status_view.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Fixed, so that cards with and without a description line up in the grid.
constexpr int kCardHeight = 96;
constexpr int kCardGap = 14;
const QString kCategoriesCreate = QStringLiteral("media_categories.create");
const QString kCategoriesEdit = QStringLiteral("media_categories.edit");
const QString kCategoriesDelete = QStringLiteral("media_categories.delete");

// Shared by the bar and the empty page, so both add buttons look and read the same; only the
// object names differ.
QPushButton *addButton(const QString &objectName)
{
    return ui::labelButton(objectName, i18n::tr("m2.addCategory"), QStringLiteral("add"), ui::ButtonFill::filled);
}

// A small square outlined button of a card.
QToolButton *cardAction(const QString &objectName, const QString &icon, const QString &label, const QColor &color)
{
    QToolButton *button = ui::iconButton(objectName, icon, label, color, 16);
    button->setFixedSize(30, 30);
    button->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 7px; }").arg(theme::css(T::border)));
    return button;
}

// The name a card shows: "—" when the category has none.
QString shownName(const MediaCategory &category) { return category.name.value_or(i18n::kDash); }

} // namespace

namespace media_categories {

// One column for each full 320 px, from 1 to 4: 319 px gives 1, 700 px gives 2, and 1280 px or
// more gives 4. Even a width of 0 gives one column, so the layout always has one to fill.
int gridColumns(int width) { return qBound(1, width / 320, 4); }

const QStringList &presetColors()
{
    static const QStringList colors{QStringLiteral("#6B7280"), QStringLiteral("#3B82F6"), QStringLiteral("#22C55E"),
                                    QStringLiteral("#F59E0B"), QStringLiteral("#EF4444"), QStringLiteral("#8B5CF6"),
                                    QStringLiteral("#EC4899"), QStringLiteral("#06B6D4")};
    return colors;
}

// Without a category the form starts empty and creates one; with a category it edits that one. The
// result is true only if the route ends with true, so closing the form without a result gives
// false.
QCoro::Task<bool> openForm(QWidget *context, MediaCategoriesArea *area, std::optional<MediaCategory> category)
{
    const QPointer<MediaCategoriesArea> lent(area);
    // The builder owns a copy of the category and a guarded pointer to the area, so it does not
    // depend on the caller's variables when it runs.
    const responsive::ContentBuilder build = [lent, category](QWidget *parent) -> QWidget * {
        return new CategoryForm(lent, category, parent);
    };
    responsive::FormRouteOptions options;
    options.maxWidth = 460;
    options.fitHeight = true;
    const std::optional<bool> saved = co_await responsive::openFormRoute<bool>(context, build, options);
    co_return saved.value_or(false);
}

} // namespace media_categories

namespace {

// A free coroutine with parameters by value: the area pointer, input and id are kept in its own
// frame, so the save needs nothing from the form once it has started. A text as the result is the
// message of a failure.
QCoro::Task<std::optional<QString>> saveCategory(QPointer<MediaCategoriesArea> area, MediaCategoryInput input,
                                                 std::optional<qint64> id)
{
    // With the area gone there is nothing to save through, so the form gets the general error text
    // instead of a null access.
    if (!area)
        co_return i18n::tr("common.error");
    co_return co_await area->save(std::move(input), id);
}

} // namespace

// The save callback reads area_, id_ and the fields, all set up after the FormFrame base, so it
// must not run before this constructor is done. An empty id_ stands for a new category. The colour
// starts as the stored one, or as the default when the category is new or has none.
CategoryForm::CategoryForm(MediaCategoriesArea *area, std::optional<MediaCategory> category, QWidget *parent)
    : FormFrame("categoryForm", [this] { return saveCategory(area_, input(), id_); }, category.has_value(), parent,
                HeaderSave::none),
      area_(area), id_(category ? std::optional<qint64>(category->id) : std::nullopt),
      color_(category && category->color ? *category->color : media::kDefaultCategoryColor)
{
    auto *body = new QWidget;
    auto *column = ui::bareColumn(body, 14);
    name_ = new QLineEdit(category ? category->label() : QString());
    name_->setObjectName(QStringLiteral("categoryName"));
    column->addWidget(ui::labeled(i18n::tr("common.name") + QStringLiteral(" *"), name_));
    description_ = new QLineEdit(category ? category->description : QString());
    description_->setObjectName(QStringLiteral("categoryDescription"));
    column->addWidget(ui::labeled(i18n::tr("common.description"), description_));
    picker_ = new ColorPickerField(color_, media_categories::presetColors());
    // input() sends color_ and not the picker's state, so each choice is copied there; the picker
    // is then given the same colour to keep the two in step.
    connect(picker_, &ColorPickerField::changed, this, [this](const QString &color) {
        color_ = color;
        picker_->setColor(color);
    });
    column->addWidget(picker_);
    setFrame(i18n::tr(category ? "m2.editCategory" : "m2.addCategory"), body, name_,
             cancelSaveFooter(QStringLiteral("category"), QStringLiteral("save")), QMargins(20, 16, 20, 16));
}

// Reads the fields at the moment of the call, so a save sends what is in them then. The texts are
// handed over as typed, outer spaces included.
MediaCategoryInput CategoryForm::input() const
{
    return MediaCategoryInput{
        .name = name_->text(),
        .description = description_->text(),
        .color = color_,
    };
}

// Trims for the test alone: three spaces count as blank, while a name with a space at its end
// passes and is left as it is.
bool CategoryForm::readyToSave()
{
    // A blank name is refused at the field; what was typed stays.
    if (name_->text().trimmed().isEmpty())
        return faultAt(name_, i18n::tr("common.required"));
    return true;
}

// The area is a child of the screen and lives as long as it does. It is made before the bar, whose
// refresh button connects to it.
MediaCategoriesScreen::MediaCategoriesScreen(QWidget *parent) : QWidget(parent), area_(new MediaCategoriesArea(this))
{
    setObjectName(QStringLiteral("mediaCategoriesScreen"));
    setProperty("kind", QStringLiteral("page"));
    // Without this attribute a plain QWidget subclass does not paint a background given by a style
    // sheet.
    setAttribute(Qt::WA_StyledBackground);
    auto *column = ui::paddedColumn(this, {20, 16, 20, 12}, 12);
    column->addWidget(buildBar());

    content_ = new QStackedWidget;
    cards_ = new QWidget;
    auto *cardsColumn = ui::bareColumn(cards_, 12);
    QLabel *subtitle = mutedLabel(i18n::tr("m2.catSubtitle"), 13);
    subtitle->setObjectName(QStringLiteral("mediaCategoriesSubtitle"));
    cardsColumn->addWidget(subtitle);
    auto *gridBox = new QWidget;
    gridBox->setObjectName(QStringLiteral("mediaCategoriesGrid"));
    grid_ = new WidthGridLayout(media_categories::gridColumns, kCardGap, gridBox);
    cardsColumn->addWidget(gridBox);
    // Takes up the spare height, so a few cards stay at the top and are not spread over the page.
    cardsColumn->addStretch(1);
    // The scroll body, not cards_ itself, becomes page 0 of the stack. present() fetches that page
    // by its index, so it must be added first.
    content_->addWidget(new ScrollBody(cards_));
    empty_ = buildEmpty();
    content_->addWidget(empty_);
    // The status view wraps the whole stack and gets a reload callback, so loading and errors are
    // handled in one place for both pages.
    status_ = new StatusView(QStringLiteral("mediaCategories"), content_, [this] { area_->reload(); });
    column->addWidget(status_, 1);

    // Connected before the first reload so that no change is missed. The present() in between
    // gives the screen a defined state before the area starts to load.
    connect(area_, &MediaCategoriesArea::changed, this, &MediaCategoriesScreen::present);
    present();
    area_->reload();
}

QWidget *MediaCategoriesScreen::buildBar()
{
    auto *bar = new QWidget;
    auto *row = ui::bareRow(bar, 8);
    QLabel *title = plainLabel(i18n::tr("nav.media.categories"), 20, QFont::Bold);
    title->setObjectName(QStringLiteral("mediaCategoriesTitle"));
    row->addWidget(title, 1);
    // The right is asked once, while the bar is built, so add_ is set only for users who may
    // create categories. Code that uses it must allow for that.
    if (AppState::userCan(kCategoriesCreate)) {
        add_ = addButton(QStringLiteral("mediaCategoryAdd"));
        connect(add_, &QPushButton::clicked, this, [this] { utils::detached(form(std::nullopt), "media category form"); });
        row->addWidget(add_);
    }
    QToolButton *refresh = ui::iconButton(QStringLiteral("mediaCategoriesRefresh"), QStringLiteral("refresh"),
                                          i18n::tr("common.refresh"));
    connect(refresh, &QToolButton::clicked, area_, &MediaCategoriesArea::reload);
    row->addWidget(refresh);
    return bar;
}

QWidget *MediaCategoriesScreen::buildEmpty()
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("mediaCategoriesEmpty"));
    auto *column = new QVBoxLayout(box);
    column->setSpacing(10);
    // One part of the spare height goes above and two below, which puts the block a little over
    // the middle: of 300 px, 100 lie above and 200 below.
    column->addStretch(1);
    column->addWidget(iconLabel(QStringLiteral("folder_open"), theme::withOpacity(T::muted, 0.45), 72), 0, Qt::AlignHCenter);
    QLabel *none = plainLabel(i18n::tr("m2.noCategories"), 18, QFont::DemiBold);
    none->setObjectName(QStringLiteral("mediaCategoriesNone"));
    none->setAlignment(Qt::AlignHCenter);
    column->addWidget(none);
    QLabel *hint = mutedLabel(i18n::tr("m2.noCategoriesHint"), 13);
    hint->setAlignment(Qt::AlignHCenter);
    hint->setWordWrap(true);
    column->addWidget(hint);
    // The same right as for the button in the bar; without it the empty page shows only its texts.
    if (AppState::userCan(kCategoriesCreate)) {
        emptyAdd_ = addButton(QStringLiteral("mediaCategoryAddFirst"));
        connect(emptyAdd_, &QPushButton::clicked, this, [this] { utils::detached(form(std::nullopt), "media category form"); });
        column->addSpacing(6);
        column->addWidget(emptyAdd_, 0, Qt::AlignHCenter);
    }
    column->addStretch(2);
    return box;
}

void MediaCategoriesScreen::present()
{
    status_->present(area_->isLoading(), area_->error());
    // While loading or after an error the cards are left as they were; they are rebuilt only from
    // a finished, successful load.
    if (area_->isLoading() || area_->error())
        return;
    // The cards are built anew each time, so the old ones must go first or each change would add a
    // second set.
    ui::clearLayout(grid_);
    for (const MediaCategory &category : area_->rows())
        grid_->addWidget(card(category));
    // Page 0 is the scroll body around the cards. With no rows the page with the hint takes its
    // place.
    content_->setCurrentWidget(area_->rows().isEmpty() ? empty_ : content_->widget(0));
}

// Builds one card from the row's values alone. It is not updated later; a change replaces it
// through present().
QWidget *MediaCategoriesScreen::card(const MediaCategory &category)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("mediaCategoryCard_%1").arg(category.id));
    card->setProperty("kind", QStringLiteral("card"));
    card->setFixedHeight(kCardHeight);
    card->setAccessibleName(shownName(category));
    auto *line = ui::paddedRow(card, {14, 12, 12, 12}, 12);

    auto *swatch = new QFrame;
    swatch->setObjectName(QStringLiteral("mediaCategorySwatch"));
    swatch->setFixedSize(46, 46);
    const QColor color = color_picker::hexColor(category.color);
    // The rule names the swatch because QLabel is a QFrame too: a rule for QFrame alone would also
    // paint the icon's label.
    swatch->setStyleSheet(QStringLiteral("QFrame#mediaCategorySwatch { background: %1; border-radius: 10px; }").arg(theme::css(color)));
    // Keeps the colour readable on the widget, beside the style sheet text.
    swatch->setProperty("color", color);
    ui::centreOn(swatch, iconLabel(QStringLiteral("folder"), Qt::white, 24));
    line->addWidget(swatch);

    // The texts take the width that the swatch and the buttons leave.
    auto *texts = ui::columnIn(line, 3, 1);
    ElidedLabel *name = elidedLine(shownName(category), 15, T::text, QFont::DemiBold);
    name->setObjectName(QStringLiteral("mediaCategoryName"));
    texts->addWidget(name);
    // An empty description gets no label, so the count moves up instead of leaving a blank line.
    if (!category.description.isEmpty()) {
        ElidedLabel *description = elidedLine(category.description, 12, T::muted);
        description->setObjectName(QStringLiteral("mediaCategoryDescription"));
        texts->addWidget(description);
    }
    auto *count = ui::rowIn(texts, 4);
    QLabel *number = plainLabel(QString::number(category.mediaCount), 12.5, QFont::Bold);
    number->setObjectName(QStringLiteral("mediaCategoryCount"));
    count->addWidget(number);
    count->addWidget(mutedLabel(i18n::tr("m2.filesWord"), 12.5));
    count->addStretch(1);

    auto *actions = ui::columnIn(line, 6);
    if (AppState::userCan(kCategoriesEdit)) {
        QToolButton *edit = cardAction(QStringLiteral("mediaCategoryEdit"), QStringLiteral("edit"), i18n::tr("common.edit"), T::accent);
        // The label is the same on each card, so the category's name is passed along to tell the
        // buttons apart.
        ui::nameForRow(edit, shownName(category));
        // Captures a copy: the reference points into the area's rows, which may have changed by
        // the time of the click.
        connect(edit, &QToolButton::clicked, this, [this, category] { utils::detached(form(category), "media category form"); });
        actions->addWidget(edit);
    }
    if (AppState::userCan(kCategoriesDelete)) {
        QToolButton *remove = cardAction(QStringLiteral("mediaCategoryDelete"), QStringLiteral("delete_outline"),
                                         i18n::tr("common.delete"), palette::red);
        ui::nameForRow(remove, shownName(category));
        // Inside this block the button is called remove as well, so the method has to be reached
        // through this.
        connect(remove, &QToolButton::clicked, this, [this, category] { utils::detached(this->remove(category), "media category delete"); });
        actions->addWidget(remove);
    }
    // Keeps the buttons at the top of the card, also when only one of them is there.
    actions->addStretch(1);
    return card;
}

// The saved flag is not used here, since the cards are redrawn on the area's signal and not on the
// form's result.
QCoro::Task<> MediaCategoriesScreen::form(std::optional<MediaCategory> category)
{
    co_await media_categories::openForm(this, area_, std::move(category));
}

QCoro::Task<> MediaCategoriesScreen::remove(MediaCategory category)
{
    // The callback captures the area and the id by value, so it needs neither this screen nor the
    // category.
    MediaCategoriesArea *area = area_;
    const qint64 id = category.id;
    const app_dialog::Delete removal = [area, id] { return area->remove(id); };
    // The label tells the user which category is meant; the deletion itself is handed over as a
    // callback and is not started here.
    co_await app_dialog::confirmedDelete(this, category.label(), removal);
}
