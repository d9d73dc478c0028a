#include "screens/suppliers/supplier_price_compare_screen.h"

#include "screens/suppliers/supplier_import_screen.h"
#include "ui/boxes.h"
#include "widgets/supplier_kit.h"

#include "areas/suppliers/price_compare_area.h"
#include "i18n/i18n.h"
#include "models/suppliers.h"
#include "nav/app_nav.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/clear_layout.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/responsive.h"
#include "utils/detached.h"
#include "widgets/page_header.h"
#include "widgets/status_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

using namespace supplier_common;
namespace cmp = supplier_compare;

namespace {

constexpr int kRowHeight = 60;
constexpr int kPad = 10;

QString phrase(const char *key) { return i18n::tr(QString::fromLatin1(key)); }

QString money(const std::optional<double> &value, const QString &currency)
{
    return value ? supMoney(Json(*value), currency) : kNone;
}

struct Availability {
    QString label;
    QColor colour;
};

Availability availabilityOf(const QString &availability)
{
    if (availability == u"available" || availability == u"in_stock")
        return {phrase("sup.available"), palette::green};
    if (availability == u"preorder" || availability == u"backorder")
        return {phrase("sup.cmp_preorder"), palette::amber};
    if (availability == u"unavailable" || availability == u"out_of_stock")
        return {phrase("sup.x_stock_out"), palette::red};
    return {phrase("sup.c_unknown"), palette::amber};
}

// How a row's premium reads and in which colour.
std::pair<QString, QColor> premiumLook(const ComparedOffer &row)
{
    if (!row.premium)
        return {kNone, T::muted};
    if (const std::optional<QString> text = cmp::premiumText(*row.premium))
        return {*text, palette::red};
    return {phrase("sup.cmp_best_short"), palette::green};
}

QString dateText(const QString &value) { return supDate(value.isEmpty() ? Json() : Json(value.toStdString())); }

} // namespace

// ---- The model ----------------------------------------------------------------------------

void ComparedOfferModel::setRows(QList<ComparedOffer> rows, QString currency)
{
    beginResetModel();
    rows_ = std::move(rows);
    currency_ = std::move(currency);
    endResetModel();
}

bool ComparedOfferModel::startsGroup(int row) const
{
    return row > 0 && rows_.at(row).groupKey != rows_.at(row - 1).groupKey;
}

int ComparedOfferModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant ComparedOfferModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const ComparedOffer &row = rows_.at(index.row());
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        QStringList parts{row.productName, row.supplierName, money(row.unitPrice, row.offerCurrency),
                          row.comparable ? money(row.value, currency_) : kNone, premiumLook(row).first,
                          availabilityOf(row.availability).label};
        if (row.best)
            parts << phrase("sup.cmp_best");
        return parts.join(QStringLiteral(", "));
    }
    return {};
}

// ---- The painted rows ---------------------------------------------------------------------

QList<QRect> ComparedOfferDelegate::columns(const QRect &row)
{
    int parts = 0;
    for (int p : supplier_price_compare_screen::kColumnParts)
        parts += p;
    QList<QRect> rects;
    const int width = row.width() - 2 * kPad;
    int x = row.left() + kPad;
    int used = 0;
    for (int p : supplier_price_compare_screen::kColumnParts) {
        used += p;
        const int right = row.left() + kPad + width * used / parts;
        rects.append(QRect(x, row.top(), right - x, row.height()).adjusted(4, 0, -4, 0));
        x = right;
    }
    return rects;
}

QSize ComparedOfferDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(option.rect.width(), kRowHeight);
}

void ComparedOfferDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = static_cast<const ComparedOfferModel *>(index.model());
    const ComparedOffer &row = model->at(index.row());
    const QRect r = option.rect;
    painter->save();
    if (row.best) {
        QColor tint = palette::green;
        tint.setAlphaF(0.06);
        painter->fillRect(r, tint);
    }
    if (option.state & QStyle::State_HasFocus) {
        QColor focus = T::accent;
        focus.setAlphaF(0.10);
        painter->fillRect(r, focus);
    }
    painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), T::border);
    if (model->startsGroup(index.row()))
        painter->fillRect(QRect(r.left(), r.top(), r.width(), 2), T::border);

    const QList<QRect> cols = columns(r.adjusted(0, 8, 0, -8));
    QFont regular = theme::font(12.5);
    QFont bold = theme::font(13, QFont::Bold);
    QFont small = theme::font(11.5);
    const auto top = [](const QRect &c) { return QRect(c.left(), c.top(), c.width(), c.height() / 2 + 2); };
    const auto bottom = [](const QRect &c) { return QRect(c.left(), c.top() + c.height() / 2 + 2, c.width(), c.height() / 2 - 2); };
    const auto draw = [painter](const QRect &rect, const QString &text, const QFont &font, const QColor &colour,
                                Qt::Alignment align) {
        painter->setFont(font);
        painter->setPen(colour);
        const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, rect.width());
        painter->drawText(rect, int(align | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
    };
    const Qt::Alignment left = Qt::AlignLeft, right = Qt::AlignRight;

    draw(top(cols[0]), row.productName, bold, T::text, left);
    draw(bottom(cols[0]), row.productSku, small, T::muted, left);

    QRect supplierRect = top(cols[1]);
    if (row.preferred) {
        icons::paint(*painter, QRectF(supplierRect.right() - 14, supplierRect.center().y() - 7, 14, 14),
                     QStringLiteral("star"), palette::amber);
        supplierRect.setRight(supplierRect.right() - 18);
    }
    draw(supplierRect, row.supplierName, regular, T::text, left);
    draw(bottom(cols[1]), row.priceList, small, T::muted, left);

    draw(top(cols[2]), row.sku.value_or(kNone), regular, T::text, left);
    draw(bottom(cols[2]), row.unit, small, T::muted, left);

    draw(top(cols[3]), money(row.unitPrice, row.offerCurrency), regular, T::text, right);
    if (row.shipping != 0)
        draw(bottom(cols[3]),
             i18n::trv(QStringLiteral("sup.cmp_shipping_x"),
                       {{QStringLiteral("amount"), money(row.shipping, row.offerCurrency)}}),
             small, T::muted, right);

    draw(top(cols[4]), row.comparable ? money(row.value, model->currency()) : kNone, bold, T::text, right);
    if (row.best)
        draw(bottom(cols[4]), phrase("sup.cmp_best"), theme::font(11, QFont::DemiBold), palette::green, right);

    const auto [premium, premiumColour] = premiumLook(row);
    draw(cols[5], premium, theme::font(12.5, QFont::DemiBold), premiumColour, right);

    const Availability availability = availabilityOf(row.availability);
    draw(cols[6], availability.label, theme::font(11.5, QFont::DemiBold), availability.colour, left);

    draw(top(cols[7]), dateText(row.validFrom), regular, T::text, left);
    draw(bottom(cols[7]), i18n::trv(QStringLiteral("sup.cmp_until_x"), {{QStringLiteral("date"), dateText(row.validTo)}}),
         small, T::muted, left);
    painter->restore();
}

// ---- The page -----------------------------------------------------------------------------

SupplierPriceCompareScreen::SupplierPriceCompareScreen(QWidget *parent)
    : QWidget(parent), area_(new PriceCompareArea(this)), model_(new ComparedOfferModel(this))
{
    setObjectName(QStringLiteral("supplierPriceCompareScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#supplierPriceCompareScreen { background: %1; }").arg(theme::css(T::bg)));
    auto *outer = ui::bareColumn(this);
    header_ = new PageHeader(phrase("sup.cmp_title"));
    header_->setSubtitle(phrase("sup.cmp_subtitle"));
    if (AppState::userCan(QStringLiteral("suppliers.import")) && AppState::userCan(QStringLiteral("supplier_prices.edit"))) {
        QToolButton *import = header_->addIconButton(QStringLiteral("upload_file"), phrase("sup.cmp_import_prices"));
        import->setObjectName(QStringLiteral("supCmpImport"));
        connect(import, &QToolButton::clicked, this, [this] { utils::detached(pushImport(), "price import"); });
    }
    outer->addWidget(header_);

    auto *content = new QWidget;
    auto *column = ui::paddedColumn(content, {20, 12, 20, 20}, 14);
    outer->addWidget(content, 1);
    statsSlot_ = new QVBoxLayout;
    column->addLayout(statsSlot_);

    auto *filters = new QWidget;
    auto *row = ui::bareRow(filters, 12);
    search_ = supplier_common::supSearchField(QStringLiteral("supCmpSearch"), phrase("sup.cmp_search_placeholder"));
    row->addWidget(ui::labeled(phrase("sup.x_search"), search_), 3, Qt::AlignBottom);
    QList<SupDropdownItem> currencies;
    for (const char *code : {"AMD", "USD", "EUR", "RUB", "GEL"})
        currencies.append({QString::fromLatin1(code), QString::fromLatin1(code)});
    currency_ = new SupDropdown(phrase("sup.x_currency2"), QStringLiteral("AMD"), currencies,
                                [this](const std::optional<QString> &value) { area_->setCurrency(value.value_or(QString())); });
    currency_->combo()->setObjectName(QStringLiteral("supCmpCurrency"));
    row->addWidget(currency_, 1, Qt::AlignBottom);
    sort_ = new SupDropdown(phrase("sup.cmp_sort"), QStringLiteral("landed"),
                            {{QStringLiteral("landed"), phrase("sup.cmp_sort_landed")},
                             {QStringLiteral("unit"), phrase("sup.cmp_sort_unit")},
                             {QStringLiteral("supplier"), phrase("sup.cmp_sort_supplier")}},
                            [this](const std::optional<QString> &value) {
                                sortMode_ = cmp::sortOf(value.value_or(QStringLiteral("landed")));
                                showRows();
                            });
    sort_->combo()->setObjectName(QStringLiteral("supCmpSort"));
    row->addWidget(sort_, 1, Qt::AlignBottom);
    available_ = new SupCheckLine(false, [this](bool on) {
        availableOnly_ = on;
        available_->setValue(on);
        showRows();
    }, phrase("sup.cmp_available_only"));
    available_->box()->setObjectName(QStringLiteral("supCmpAvailable"));
    row->addWidget(available_, 0, Qt::AlignBottom);
    QToolButton *refresh = ui::iconButton(QStringLiteral("supCmpRefresh"), QStringLiteral("refresh"), phrase("sup.c_refresh"),
                                          ui::IconTone::muted);
    connect(refresh, &QToolButton::clicked, this, [this] { area_->reload(); });
    row->addWidget(refresh, 0, Qt::AlignBottom);
    column->addWidget(new SupCard(filters));

    auto *legend = new QHBoxLayout;
    legend->setSpacing(6);
    legend->addWidget(iconLabel(QStringLiteral("emoji_events"), palette::amber, 16));
    legend->addWidget(mutedLabel(phrase("sup.cmp_best_legend"), 12));
    legend->addSpacing(16);
    legend->addWidget(iconLabel(QStringLiteral("info_outline"), T::muted, 16));
    QLabel *hint = mutedLabel(phrase("sup.cmp_landed_hint"), 12);
    hint->setWordWrap(true);
    legend->addWidget(hint, 1);
    column->addLayout(legend);

    table_ = new QListView;
    table_->setObjectName(QStringLiteral("supCmpTable"));
    table_->setAccessibleName(phrase("sup.cmp_title"));
    table_->setModel(model_);
    table_->setItemDelegate(new ComparedOfferDelegate(table_));
    table_->setUniformItemSizes(true);
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table_->setFrameShape(QFrame::NoFrame);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    StatusViewOptions options;
    options.emptyText = phrase("sup.cmp_empty_title") + u'\n' + phrase("sup.cmp_empty_hint");
    status_ = new StatusView(QStringLiteral("supCmp"), table_, [this] { area_->reload(); }, options);
    column->addWidget(new SupCard(status_, QMargins(0, 0, 0, 0)), 1);

    searchPause_ = new QTimer(this);
    searchPause_->setSingleShot(true);
    searchPause_->setInterval(supplier_price_compare_screen::kSearchPause);
    connect(search_, &QLineEdit::textChanged, searchPause_, qOverload<>(&QTimer::start));
    connect(searchPause_, &QTimer::timeout, this, [this] { area_->setSearch(search_->text()); });

    connect(area_, &PriceCompareArea::changed, this, &SupplierPriceCompareScreen::present);
    area_->reload();
    present();
}

void SupplierPriceCompareScreen::present()
{
    if (!area_->isLoading())
        showRows();
    status_->present(area_->isLoading(), area_->error(), !area_->isLoading() && model_->rowCount() == 0);
    if (area_->isLoading()) {
        ui::clearLayout(statsSlot_);
        const cmp::Figures none;
        const QList<QWidget *> cards{
            new SupStatCard(QStringLiteral("grid_view"), T::accent, QStringLiteral("0"), phrase("sup.cmp_stat_products")),
            new SupStatCard(QStringLiteral("sell"), QColor::fromRgb(0x06B6D4), QStringLiteral("0"), phrase("sup.cmp_stat_offers")),
            new SupStatCard(QStringLiteral("local_shipping"), palette::green, QStringLiteral("0"), phrase("sup.nav_suppliers")),
            new SupStatCard(QStringLiteral("trending_down"), palette::amber, QStringLiteral("0.0%"), phrase("sup.cmp_stat_spread")),
        };
        statsSlot_->addWidget(new SupStatGrid(cards));
    }
}

void SupplierPriceCompareScreen::showRows()
{
    model_->setRows(cmp::shown(area_->rows(), area_->search(), availableOnly_, sortMode_), area_->currency());
    const cmp::Figures figures = cmp::figuresOf(model_->rows());
    ui::clearLayout(statsSlot_);
    const QList<QWidget *> cards{
        new SupStatCard(QStringLiteral("grid_view"), T::accent, QString::number(figures.products), phrase("sup.cmp_stat_products")),
        new SupStatCard(QStringLiteral("sell"), QColor::fromRgb(0x06B6D4), QString::number(figures.offers), phrase("sup.cmp_stat_offers")),
        new SupStatCard(QStringLiteral("local_shipping"), palette::green, QString::number(figures.suppliers), phrase("sup.nav_suppliers")),
        new SupStatCard(QStringLiteral("trending_down"), palette::amber, QString::number(figures.spread, 'f', 1) + u'%',
                        phrase("sup.cmp_stat_spread")),
    };
    for (int i = 0; i < cards.size(); ++i)
        cards.at(i)->setObjectName(QStringLiteral("supCmpStat%1").arg(i));
    statsSlot_->addWidget(new SupStatGrid(cards));
    status_->present(area_->isLoading(), area_->error(), !area_->isLoading() && model_->rowCount() == 0);
}

QCoro::Task<> SupplierPriceCompareScreen::pushImport()
{
    if (!app_nav::admit(this, QStringLiteral("supplier-import")))
        co_return;
    co_await responsive::pushPage(this, [](QWidget *parent) -> QWidget * { return new SupplierImportScreen(parent); });
}
