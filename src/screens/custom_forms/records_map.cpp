/*
 * Builds a foldable card: a static map picture, a wrapping flow of chips under it and a count
 * badge in the head row. setPoints stores the points, rebuilds the badge and chips, and ends in
 * updatePicture, which works out the picture's address from the stored points and the card's
 * present width. Resizing and unfolding lead to the same updatePicture, so the address is derived
 * in one place. While folded the picture is left alone, and unfolding catches up.
 */
#include "screens/custom_forms/records_map.h"

#include "areas/custom_forms/custom_form_records.h"
#include "i18n/i18n.h"
#include "screens/custom_forms/custom_forms_kit.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/clear_layout.h"
#include "ui/flow_layout.h"
#include "ui/icons.h"
#include "ui/network_image.h"
#include "ui/plain_label.h"
#include "ui/plain_tooltip.h"
#include "ui/progress_spinner.h"
#include "ui/scroll_body.h"
#include "widgets/pill.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace custom_forms_common;
namespace rules = custom_form_records;

namespace {

QString viewTr(const char *key) { return i18n::tr(QStringLiteral("pages.custom_form_view.") + QLatin1String(key)); }

// One panel for both the loading spinner and the failure icon, so the two states share a
// background. The layout gives `inner` the panel as its parent.
QWidget *mapPlaceholder(QWidget *inner)
{
    auto *box = new QWidget;
    // A plain child widget doesn't paint its Window colour by itself; without this the palette set
    // below would not show.
    box->setAutoFillBackground(true);
    QPalette colours = box->palette();
    colours.setColor(QPalette::Window, T::field);
    box->setPalette(colours);
    auto *column = new QVBoxLayout(box);
    column->addWidget(inner, 0, Qt::AlignCenter);
    return box;
}

} // namespace

RecordsMapCard::RecordsMapCard(std::function<void(qint64)> onOpen, QWidget *parent)
    : QFrame(parent), onOpen_(std::move(onOpen))
{
    setObjectName(QStringLiteral("cfMapCard"));
    setProperty("kind", QStringLiteral("card"));
    auto *column = ui::paddedColumn(this, {14, 10, 10, 12}, 10);

    auto *head = ui::rowIn(column, 8);
    head->addWidget(iconLabel(QStringLiteral("map"), T::muted, 17));
    head->addWidget(plainLabel(viewTr("map_title"), 14, QFont::Bold));
    count_ = cfBadge(QStringLiteral("0"));
    count_->setObjectName(QStringLiteral("cfMapCount"));
    head->addWidget(count_);
    head->addStretch(1);
    toggle_ = cfIconBtn(QStringLiteral("cfMapToggle"), QStringLiteral("expand_less"), viewTr("map_title"), [this] { toggle(); });
    head->addWidget(toggle_);

    body_ = new QWidget;
    auto *bodyColumn = ui::bareColumn(body_, 8);
    NetworkImageOptions options;
    options.radius = 8;
    options.description = viewTr("map_title");
    picture_ = new NetworkImage(QUrl(), QSize(rules::kMapMinWidth, rules::kMapHeight), options);
    picture_->setObjectName(QStringLiteral("cfMapPicture"));
    picture_->setFixedHeight(rules::kMapHeight);
    picture_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    picture_->setPlaceholder(mapPlaceholder(new ProgressSpinner(22)));
    picture_->setFallback(mapPlaceholder(iconLabel(QStringLiteral("map"), T::muted, 40)));
    bodyColumn->addWidget(picture_);
    auto *chipRows = new QWidget;
    chipFlow_ = ui::paddedFlow(chipRows, {}, 6, 6);
    // Many markers scroll in three rows' room, so the records below keep theirs.
    auto *scroll = new ScrollBody(chipRows);
    scroll->setMaximumHeight(96);
    chips_ = scroll;
    bodyColumn->addWidget(chips_);
    column->addWidget(body_);
    // Has to come last, since it uses count_, chips_, chipFlow_ and picture_. The empty list hides
    // the badge and the chips.
    setPoints({});
}

void RecordsMapCard::setPoints(const QList<CustomFormMapPoint> &points)
{
    // Stored first, because updatePicture at the end reads points_ and not the argument.
    points_ = points;
    count_->setVisible(!points.isEmpty());
    if (!points.isEmpty()) {
        Pill *fresh = cfBadge(QString::number(points.size()));
        fresh->setObjectName(QStringLiteral("cfMapCount"));
        // The head row is item 0 of the card's column. replaceWidget hands back the old layout
        // item, which the caller must delete; the old badge is a separate object and goes by
        // deleteLater.
        if (auto *row = qobject_cast<QHBoxLayout *>(layout()->itemAt(0)->layout()))
            delete row->replaceWidget(count_, fresh);
        count_->deleteLater();
        count_ = fresh;
    }
    ui::clearLayout(chipFlow_);
    // A chip per marker of the picture; the points past them are counted in one more chip.
    for (const CustomFormMapPoint &point : points.mid(0, rules::kMaxMarkers)) {
        auto *chip = new QToolButton;
        chip->setObjectName(QStringLiteral("cfMapChip"));
        chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        chip->setIcon(icons::icon(QStringLiteral("location_on"), palette::red));
        chip->setIconSize(QSize(15, 15));
        chip->setText(point.label);
        chip->setAccessibleName(rules::recordName(point.label, point.id));
        chip->setToolTip(ui::plainToolTip(rules::pointTooltip(point)));
        chip->setProperty("recordId", point.id);
        if (onOpen_) {
            chip->setCursor(Qt::PointingHandCursor);
            // Copied out, because `point` refers into a temporary list that is gone by the time of
            // a click.
            const qint64 id = point.id;
            connect(chip, &QToolButton::clicked, this, [this, id] { onOpen_(id); });
        } else {
            // Nothing to click here, but Tab still reaches the chip, so its summary stays
            // available from the keyboard.
            chip->setFocusPolicy(Qt::TabFocus);
        }
        chipFlow_->addWidget(chip);
    }
    // The head badge shows the full total, this one the rest: three points more than kMaxMarkers
    // give 3.
    if (points.size() > rules::kMaxMarkers) {
        Pill *more = cfBadge(i18n::trv(QStringLiteral("pages.custom_form_view.map_more"),
                                       {{QStringLiteral("count"), QString::number(points.size() - rules::kMaxMarkers)}}));
        more->setObjectName(QStringLiteral("cfMapMore"));
        chipFlow_->addWidget(more);
    }
    chips_->setVisible(!points.isEmpty());
    updatePicture();
}

void RecordsMapCard::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    updatePicture();
}

void RecordsMapCard::toggle()
{
    open_ = !open_;
    body_->setVisible(open_);
    toggle_->setIcon(icons::icon(open_ ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), T::muted));
    // Points or widths that changed while folded were skipped by updatePicture, so they are
    // applied now.
    if (open_)
        updatePicture();
}

void RecordsMapCard::updatePicture()
{
    if (!open_)
        return;
    // 24 is the column's left and right padding, 14 + 10, which contentsRect doesn't take off: 400
    // leaves 376. The lower bound keeps a very narrow card from giving a negative width.
    const int available = std::max(0, contentsRect().width() - 24);
    const QUrl url(rules::staticMapUrl(points_, available));
    // Many resize steps may give the same address; the picture is set again only when it differs.
    if (url != picture_->url())
        picture_->setUrl(url);
}
