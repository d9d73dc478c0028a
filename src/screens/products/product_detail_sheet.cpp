/*
 * Gathers what the sheet needs before it opens, then builds it once from that data. dataFrom()
 * resolves the picture addresses and custom field definitions, show() wraps the widget in a modal,
 * and the constructor lays out header, gallery, panels, description, custom fields and footer from
 * data_. After that only two things change: a clicked thumbnail goes through showImage(), and a
 * resize goes through placePanels(), which sets the two panels side by side or one above the
 * other.
 */
#include "screens/products/product_detail_sheet.h"

#include "areas/products/product_area.h"
#include "custom_fields/cache.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "services/product_field_visibility.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/hover_feedback.h"
#include "ui/network_image.h"
#include "ui/plain_label.h"
#include "ui/responsive.h"
#include "widgets/custom_fields.h"
#include "widgets/entity_list.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kMainImageHeight = 260;
constexpr int kThumbSide = 64;
// The least width, with the sheet's side margins taken off, at which the two panels stand next to
// each other.
constexpr int kSideBySideWidth = 560;

using Row = std::pair<QString, QString>;

// An empty text counts as missing, so a row never shows a blank value for it.
QString orDash(const std::optional<QString> &text)
{
    return text && !text->isEmpty() ? *text : i18n::kDash;
}

// The shown picture gets a 2 px accent border, the others 1 px. The rule names the frame's object
// name so that it does not reach the widgets inside the frame.
QString thumbSheet(bool shown)
{
    return QStringLiteral("QFrame#productThumb { border: %1px solid %2; border-radius: 8px; }")
        .arg(shown ? 2 : 1)
        .arg(theme::css(shown ? T::accent : T::border));
}

} // namespace

namespace product_detail {

// Takes the product by value because the coroutine is suspended while the definitions load, when a
// reference to the caller's object could go stale.
QCoro::Task<DetailData> dataFrom(Product product)
{
    DetailData data;
    data.defs = co_await CustomFieldsCache::load(QStringLiteral("product"));
    for (const QString &path : product.imagePaths())
        data.images.append(ProductArea::mediaUrl(path));
    // Moved last: the loop above still reads the product's picture paths.
    data.product = std::move(product);
    co_return data;
}

QCoro::Task<> show(QWidget *context, DetailData data)
{
    // Holds its own copy of the data, so the sheet does not depend on the caller's.
    const responsive::ContentBuilder build = [data](QWidget *parent) -> QWidget * {
        return new ProductDetailSheet(data, parent);
    };
    responsive::AppModalOptions options;
    options.maxWidth = 760;
    // buildHeader() supplies a close button of its own.
    options.showCloseButton = false;
    co_await responsive::showAppModal<bool>(context, build, options);
}

} // namespace product_detail

ProductDetailSheet::ProductDetailSheet(product_detail::DetailData data, QWidget *parent)
    : QWidget(parent), data_(std::move(data))
{
    setObjectName(QStringLiteral("productDetail"));
    auto *column = ui::paddedColumn(this, {20, 16, 20, 16}, 14);
    column->addWidget(buildHeader());
    if (!data_.images.isEmpty())
        column->addWidget(buildGallery());

    // Both panels and the grid have to exist before placePanels(), which uses all three pointers.
    basic_ = panel("basicPanel", i18n::tr("prod.basicInfo"), basicRows());
    pricing_ = panel("pricingPanel", i18n::tr("prod.pricingStock"), pricingRows());
    panels_ = new QGridLayout;
    panels_->setSpacing(12);
    column->addLayout(panels_);
    placePanels();

    const Product &p = data_.product;
    // The full description wins; a missing or empty one falls back to the short one, and with
    // neither there is no label at all.
    const QString description = p.fullDescription && !p.fullDescription->isEmpty()
                                    ? *p.fullDescription
                                    : p.shortDescription.value_or(QString());
    if (!description.isEmpty()) {
        QLabel *text = wrappedLabel(description, 13.5);
        text->setObjectName(QStringLiteral("productDescription"));
        column->addWidget(text);
    }
    if (!data_.defs.isEmpty())
        column->addWidget(new CustomFieldsView(data_.defs, data_.product.customFields));

    auto *footer = ui::rowIn(column);
    footer->addStretch(1);
    auto *close = new QPushButton(i18n::tr("common.close"));
    close->setObjectName(QStringLiteral("productDetailClose"));
    close->setAccessibleName(close->text());
    connect(close, &QPushButton::clicked, this, [this] { responsive::maybePop(this); });
    footer->addWidget(close);
}

QWidget *ProductDetailSheet::buildHeader()
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    QLabel *title = plainLabel(i18n::tr("prod.detailsTitle"), 17, QFont::DemiBold);
    title->setObjectName(QStringLiteral("productDetailTitle"));
    row->addWidget(title, 1);
    row->addWidget(responsive::routeCloseButton(QStringLiteral("productDetailX"), 20, this));
    return header;
}

// Needs at least one picture, which the constructor checks. A single picture gets no strip, so
// thumbs_ stays empty and shown_ stays 0.
QWidget *ProductDetailSheet::buildGallery()
{
    auto *gallery = new QWidget;
    auto *column = ui::bareColumn(gallery, 8);
    NetworkImageOptions mainOptions;
    mainOptions.fit = true;
    mainOptions.radius = 10;
    mainOptions.description = data_.product.productName;
    mainImage_ = new NetworkImage(QUrl(data_.images.first()), QSize(kMainImageHeight, kMainImageHeight), mainOptions);
    mainImage_->setObjectName(QStringLiteral("productMainImage"));
    mainImage_->setFixedHeight(kMainImageHeight);
    mainImage_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(mainImage_);
    if (data_.images.size() < 2)
        return gallery;

    auto *strip = new QScrollArea;
    strip->setObjectName(QStringLiteral("productThumbs"));
    strip->setFrameShape(QFrame::NoFrame);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // 64 + 14 = 78 px: a horizontal scroll bar takes its height from the strip, and the extra
    // leaves it room below the thumbnails.
    strip->setFixedHeight(kThumbSide + 14);
    auto *content = new QWidget;
    auto *row = ui::bareRow(content, 8);
    for (int i = 0; i < int(data_.images.size()); ++i) {
        auto *frame = new QFrame;
        frame->setObjectName(QStringLiteral("productThumb"));
        frame->setFixedSize(kThumbSide, kThumbSide);
        frame->setAccessibleName(i18n::tr("prod.images") + QStringLiteral(" ") + QString::number(i + 1));
        auto *inner = new QVBoxLayout(frame);
        inner->setContentsMargins(2, 2, 2, 2);
        NetworkImageOptions thumbOptions;
        thumbOptions.radius = 6;
        thumbOptions.fallbackIcon = QStringLiteral("image");
        // 64 - 4 = 60 px, the frame's side less its 2 px margin on both sides.
        inner->addWidget(new NetworkImage(QUrl(data_.images.at(i)), QSize(kThumbSide - 4, kThumbSide - 4), thumbOptions));
        // The index is captured by value and stays right because data_.images does not change
        // after construction.
        connect(HoverFeedback::attach(frame, 8), &HoverFeedback::clicked, this, [this, i] { showImage(i); });
        thumbs_.append(frame);
        row->addWidget(frame);
    }
    row->addStretch(1);
    strip->setWidget(content);
    column->addWidget(strip);
    // Comes after the loop because it also gives the finished thumbnails their borders.
    showImage(0);
    return gallery;
}

// Brings an index outside the list to the nearest end, so 5 among three pictures shows the last,
// index 2. The list must not be empty, or the upper bound would be -1. The thumbnails are restyled
// together, which clears the border of the one shown before.
void ProductDetailSheet::showImage(int index)
{
    shown_ = qBound(0, index, int(data_.images.size()) - 1);
    if (mainImage_)
        mainImage_->setUrl(QUrl(data_.images.at(shown_)));
    for (int i = 0; i < int(thumbs_.size()); ++i)
        thumbs_.at(i)->setStyleSheet(thumbSheet(i == shown_));
}

// The name is put in directly and so is always listed; the other rows pass through `add`, which
// drops those whose key is hidden.
QList<Row> ProductDetailSheet::basicRows() const
{
    const Product &p = data_.product;
    QList<Row> rows{{i18n::tr("common.name"), p.productName}};
    const auto add = [&rows](const char *key, const QString &label, const QString &value) {
        if (!ProductFieldVisibility::isHidden(QLatin1String(key)))
            rows.append({label, value});
    };
    add("sku", QStringLiteral("SKU"), orDash(p.sku));
    add("category", i18n::tr("prod.category"), p.categoryName.value_or(i18n::kDash));
    add("status", i18n::tr("contacts.status"), i18n::tr(p.isActive ? "prod.active" : "products.inactive"));
    add("featured", i18n::tr("prod.featured"), i18n::tr(p.isFeatured ? "common.yes" : "common.no"));
    add("created_by", i18n::tr("prod.createdBy"), orDash(p.createdByName));
    add("assigned_to", i18n::tr("prod.assignedTo"), orDash(p.assignedToName));
    return rows;
}

QList<Row> ProductDetailSheet::pricingRows() const
{
    const Product &p = data_.product;
    QList<Row> rows;
    const auto add = [&rows](const char *key, const QString &label, const QString &value) {
        if (!ProductFieldVisibility::isHidden(QLatin1String(key)))
            rows.append({label, value});
    };
    add("price", i18n::tr("prod.price"), moneyText(p.price));
    // No sale price gives a dash, while a stored price of 0 is still written as an amount.
    add("sale_price", i18n::tr("prod.salePrice"), p.salePrice ? moneyText(*p.salePrice) : i18n::kDash);
    // The status code completes the translation key: "in_stock" looks up "stock.in_stock".
    add("stock_status", i18n::tr("prod.stockStatus"), i18n::tr(QStringLiteral("stock.") + p.stockStatus));
    add("stock_quantity", i18n::tr("prod.stockQty"), QString::number(p.stockQuantity));
    add("currency", i18n::tr("prod.currency"), p.currency);
    return rows;
}

// Follows the default locale with two decimals: 1234.5 in AMD reads "1,234.50 AMD" under US
// English.
QString ProductDetailSheet::moneyText(double amount) const
{
    return QLocale().toString(amount, 'f', 2) + QStringLiteral(" ") + data_.product.currency;
}

// The object name is also the style selector. QLabel is itself a QFrame, so a rule for plain
// QFrame would draw the border round the labels and dividers too.
QFrame *ProductDetailSheet::panel(const char *objectName, const QString &title, const QList<Row> &rows)
{
    auto *box = new QFrame;
    box->setObjectName(QLatin1String(objectName));
    box->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid %2; border-radius: 10px; }")
                           .arg(QLatin1String(objectName), theme::css(T::border)));
    auto *column = ui::paddedColumn(box, {14, 12, 14, 12}, 8);
    QLabel *heading = mutedLabel(title.toUpper(), 11.5, QFont::DemiBold);
    column->addWidget(heading);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Dividers go between rows only: three rows get two.
        if (i > 0) {
            auto *divider = new QFrame;
            divider->setFixedHeight(1);
            divider->setStyleSheet(QStringLiteral("background: %1;").arg(theme::css(T::border)));
            column->addWidget(divider);
        }
        auto *line = ui::rowIn(column);
        QLabel *label = mutedLabel(rows.at(i).first, 13);
        QLabel *value = plainLabel(rows.at(i).second, 13, QFont::DemiBold);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setWordWrap(true);
        line->addWidget(label);
        line->addWidget(value, 1);
    }
    // Keeps the rows at the top when the panel beside this one is taller.
    column->addStretch(1);
    return box;
}

void ProductDetailSheet::placePanels()
{
    // 40 is the constructor's left and right margin of 20 each. A sheet 600 px wide leaves 560 and
    // goes side by side; 599 leaves 559 and stacks.
    const bool wide = contentsRect().width() - 40 >= kSideBySideWidth;
    // Avoids laying out again on each resize that does not cross the limit. The count lets the
    // first call through, when the grid is empty and sideBySide_ still has its default.
    if (wide == sideBySide_ && panels_->count() > 0)
        return;
    sideBySide_ = wide;
    // removeWidget() takes the panels out of the grid without deleting them, so they can be added
    // again at their new cells.
    panels_->removeWidget(basic_);
    panels_->removeWidget(pricing_);
    panels_->addWidget(basic_, 0, 0);
    panels_->addWidget(pricing_, wide ? 0 : 1, wide ? 1 : 0);
    panels_->setColumnStretch(0, 1);
    // When stacked, the second column is empty and must not stretch, or it would take half the
    // width.
    panels_->setColumnStretch(1, wide ? 1 : 0);
}

void ProductDetailSheet::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placePanels();
}
