/*
 * Builds the modal in which the user picks a picture style, adds wording and sends both to the
 * media library area. open() shows the dialog as a route and turns its result into a plain bool.
 * The constructor wires the tiles and buttons to style_ and generate(). The look of the widgets
 * follows from style_ and generating_ alone, through present(), so code that changes either must
 * call present() afterwards. generate() runs one request at a time and ends the route with true
 * when the area returns no refusal.
 */
#include "screens/media/ai_image_dialog.h"

#include "areas/media/media_library_area.h"
#include "i18n/i18n.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/icons.h"
#include "ui/modal_route.h"
#include "ui/plain_label.h"
#include "ui/progress_spinner.h"
#include "ui/responsive.h"
#include "ui/snack_bar.h"
#include "ui/width_grid.h"
#include "utils/detached.h"
#include "widgets/ai_tile.h"
#include "widgets/dialog_shell.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kColumns = 4;
// A tile 115 px wide is to be 100 px high.
constexpr double kTileWidthToHeight = 1.15;

} // namespace

namespace ai_image {

const QList<Style> &styles()
{
    // Holds translation keys rather than texts, so the words are looked up anew each time a dialog
    // is built.
    static const QList<Style> rows = {
        {QStringLiteral("professional"), QStringLiteral("m2.styleProfessional"), QStringLiteral("m2.styleProfessionalDesc"),
         QStringLiteral("business_center")},
        {QStringLiteral("creative"), QStringLiteral("m2.styleCreative"), QStringLiteral("m2.styleCreativeDesc"),
         QStringLiteral("palette")},
        {QStringLiteral("minimal"), QStringLiteral("m2.styleMinimal"), QStringLiteral("m2.styleMinimalDesc"),
         QStringLiteral("radio_button_unchecked")},
        {QStringLiteral("vibrant"), QStringLiteral("m2.styleVibrant"), QStringLiteral("m2.styleVibrantDesc"),
         QStringLiteral("star_border")},
        {QStringLiteral("elegant"), QStringLiteral("m2.styleElegant"), QStringLiteral("m2.styleElegantDesc"),
         QStringLiteral("diamond")},
        {QStringLiteral("modern"), QStringLiteral("m2.styleModern"), QStringLiteral("m2.styleModernDesc"),
         QStringLiteral("rocket_launch")},
        {QStringLiteral("natural"), QStringLiteral("m2.styleNatural"), QStringLiteral("m2.styleNaturalDesc"),
         QStringLiteral("eco")},
        {QStringLiteral("bold"), QStringLiteral("m2.styleBold"), QStringLiteral("m2.styleBoldDesc"), QStringLiteral("bolt")},
    };
    return rows;
}

QCoro::Task<bool> open(QWidget *context, MediaLibraryArea *area)
{
    // The builder holds a guarded pointer, so it hands the dialog null instead of a dangling
    // address if the area is gone by then.
    const QPointer<MediaLibraryArea> lent(area);
    const responsive::ContentBuilder build = [lent](QWidget *parent) -> QWidget * { return new AiImageDialog(lent, parent); };
    responsive::AppModalOptions options;
    options.maxWidth = 600;
    options.dismissible = false;
    options.showCloseButton = false;
    const std::optional<bool> made = co_await responsive::showAppModal<bool>(context, build, options);
    // A route that ends without a result counts as no picture made.
    co_return made.value_or(false);
}

} // namespace ai_image

AiImageDialog::AiImageDialog(MediaLibraryArea *area, QWidget *parent) : QWidget(parent), area_(area)
{
    setObjectName(QStringLiteral("aiImageDialog"));
    auto *body = new QWidget;
    auto *column = ui::bareColumn(body, 12);
    QLabel *caption = mutedLabel(i18n::tr("m2.selectStyle"), 13, QFont::DemiBold);
    column->addWidget(caption);
    auto *grid = new QWidget;
    grid->setObjectName(QStringLiteral("aiImageStyles"));
    auto *layout = new WidthGridLayout([](int) { return kColumns; }, 10, grid);
    for (const ai_image::Style &row : ai_image::styles()) {
        auto *tile = new AiTile(QStringLiteral("aiStyle_") + row.key, row.icon, i18n::tr(row.label), i18n::tr(row.description));
        tile->setWidthToHeight(kTileWidthToHeight);
        // A click sets style_ and lets present() set the check of each tile, which keeps the
        // choice exclusive without a button group. Clicking the chosen tile again leaves it
        // chosen.
        connect(tile, &QAbstractButton::clicked, this, [this, key = row.key] {
            style_ = key;
            present();
        });
        layout->addWidget(tile);
        tiles_.append({row.key, tile});
    }
    column->addWidget(grid);
    prompt_ = new QPlainTextEdit;
    prompt_->setObjectName(QStringLiteral("aiImagePrompt"));
    // Otherwise Tab would put a tab character into the text and keyboard users could not move on
    // to the buttons.
    prompt_->setTabChangesFocus(true);
    // Room for three lines plus 20 px for frame and margins: a line spacing of 16 gives 68 px.
    prompt_->setFixedHeight(QFontMetrics(prompt_->font()).lineSpacing() * 3 + 20);
    column->addWidget(ui::labeled(i18n::tr("m2.additionalPrompt"), prompt_));
    busy_ = new QWidget;
    busy_->setObjectName(QStringLiteral("aiImageBusy"));
    auto *busyLine = new QHBoxLayout(busy_);
    busyLine->setContentsMargins(0, 0, 0, 0);
    busyLine->addStretch(1);
    busyLine->addWidget(new ProgressSpinner(16));
    busyLine->addWidget(mutedLabel(i18n::tr("m2.generating"), 12.5));
    busyLine->addStretch(1);
    column->addWidget(busy_);

    auto *footer = new QWidget;
    auto *actions = new QHBoxLayout(footer);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->addStretch(1);
    cancel_ = new QPushButton(i18n::tr("common.cancel"));
    cancel_->setObjectName(QStringLiteral("aiImageCancel"));
    cancel_->setAccessibleName(cancel_->text());
    cancel_->setProperty("variant", QStringLiteral("text"));
    // Push buttons in a QDialog are auto-default, so Enter pressed elsewhere could click one; both
    // footer buttons turn that off.
    cancel_->setAutoDefault(false);
    connect(cancel_, &QPushButton::clicked, this, [this] { responsive::closeRoute(this, false); });
    actions->addWidget(cancel_);
    generate_ = new QPushButton(icons::icon(QStringLiteral("auto_awesome"), QColor(Qt::white)), i18n::tr("m2.generate"));
    generate_->setObjectName(QStringLiteral("aiImageGenerate"));
    generate_->setAccessibleName(generate_->text());
    generate_->setAutoDefault(false);
    connect(generate_, &QPushButton::clicked, this, [this] { utils::detached(generate(), "media AI image"); });
    actions->addWidget(generate_);

    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(new DialogShell(i18n::tr("m2.aiTitle"), body, {}, footer, QMargins(20, 16, 20, 16)));
    setRouteTitle(this, i18n::tr("m2.aiTitle"));
    // Must come after the widgets are made, since present() uses them all. With no style yet it
    // disables Generate and hides the busy line.
    present();
}

void AiImageDialog::present()
{
    for (const auto &[key, tile] : std::as_const(tiles_)) {
        // An empty style_ equals no key, so no tile is checked before the first choice.
        tile->setChecked(style_ == key);
        tile->setEnabled(!generating_);
    }
    prompt_->setEnabled(!generating_);
    busy_->setVisible(generating_);
    cancel_->setEnabled(!generating_);
    generate_->setEnabled(style_.has_value() && !generating_);
    // Nothing closes the dialog while the picture is being made.
    holdRoute(this, generating_);
}

QCoro::Task<> AiImageDialog::generate()
{
    if (!style_ || generating_ || !area_)
        co_return;
    // Set before the wait, so that a second call meanwhile stops at the check above.
    generating_ = true;
    present();
    // The dialog may be destroyed during the wait; after it, no member may be touched until this
    // pointer is checked.
    QPointer self(this);
    // The copies live in the coroutine and so outlast the dialog's own fields.
    const QString style = *style_;
    const QString prompt = prompt_->toPlainText();
    const std::optional<QString> refusal = co_await area_->generateAiImage(style, prompt);
    if (!self)
        co_return;
    // Released on both outcomes: a refusal leaves the dialog usable, and a success lifts the hold
    // before the route is closed.
    generating_ = false;
    present();
    if (refusal) {
        SnackBar::enqueue(this, *refusal);
        co_return;
    }
    responsive::closeRoute(this, true);
}
