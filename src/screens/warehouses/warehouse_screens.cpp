/*
 * Builds the common parts of the warehouse pages: list frames, id drop-downs, narrow-layout cards,
 * dialog buttons and a small form frame. A page calls ListPage::build for its widgets, then hands
 * its loader to follow() to show the loader's state. idChoice stores ids as item data and chosenId
 * reads them back; WarehouseFilter depends on that pairing. The filter starts with its one
 * valueless item and fills in the rest from a background load.
 */
#include "screens/warehouses/warehouse_screens.h"

#include "areas/warehouses/warehouse_requests.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/busy_button.h"
#include "ui/elided_label.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/menu_position.h"
#include "ui/modal_route.h"
#include "ui/plain_label.h"
#include "ui/plain_tooltip.h"
#include "ui/responsive.h"
#include "utils/detached.h"
#include "widgets/entity_list.h"
#include "widgets/paging_bar.h"
#include "widgets/responsive_table.h"
#include "widgets/status_view.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QHBoxLayout>
#include <QMenu>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace warehouse_screens {

// Parses in the C locale, whatever the user's own: " 1.5 " gives 1.5, "1,5" gives none. Sign and
// range are left to the caller, so "-2" comes back as -2.
std::optional<double> parseDecimal(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The id travels as item data, so two options with the same label stay distinct. The box has no
// parent yet; the caller's layout takes it over.
QComboBox *idChoice(const char *name, const QString &caption, const QList<PickOption> &options,
                    const std::optional<QString> &noneLabel, std::optional<qint64> current)
{
    auto *box = new QComboBox;
    box->setObjectName(QString::fromLatin1(name));
    box->setAccessibleName(caption);
    // Added without data, which is how chosenId tells this item from a real id, even from id 0.
    if (noneLabel)
        box->addItem(*noneLabel);
    for (const PickOption &option : options)
        box->addItem(option.label, QVariant::fromValue(option.id));
    // findData gives -1 for an id that no option has, and the first item is then selected. With
    // options 4 and 7 and `current` 7 the index is 1, or 2 when a noneLabel item stands before
    // them.
    const int index = current ? box->findData(QVariant::fromValue(*current)) : -1;
    box->setCurrentIndex(index >= 0 ? index : 0);
    return box;
}

// An empty box has no current item, so its data is invalid and the result is none here too.
std::optional<qint64> chosenId(const QComboBox *box)
{
    const QVariant value = box->currentData();
    if (!value.isValid())
        return std::nullopt;
    return value.toLongLong();
}

// `trailing` may be null; otherwise the card's layout takes it over as a child of the card.
QWidget *rowCard(const QString &icon, const QColor &iconColor, const QString &title, const QString &subtitle,
                 QWidget *trailing)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("rowCard"));
    auto *row = ui::paddedRow(card, {12, 8, 8, 8}, 12);
    row->addWidget(iconLabel(icon, iconColor, 22));
    auto *texts = ui::columnIn(row, 2, 1);
    auto *titleLabel = new ElidedLabel(title);
    titleLabel->setObjectName(QStringLiteral("rowTitle"));
    texts->addWidget(titleLabel);
    auto *subtitleLabel = new ElidedLabel(subtitle);
    subtitleLabel->setObjectName(QStringLiteral("rowSubtitle"));
    // Changes a copy of the palette and sets it back, touching only the role the label draws its
    // text with.
    QPalette muted = subtitleLabel->palette();
    muted.setColor(subtitleLabel->foregroundRole(), T::muted);
    subtitleLabel->setPalette(muted);
    // A hidden label takes no room in the layout, so a card without a subtitle leaves no blank
    // line.
    subtitleLabel->setVisible(!subtitle.isEmpty());
    texts->addWidget(subtitleLabel);
    if (trailing)
        row->addWidget(trailing);
    return card;
}

// Skipping empty parts avoids stray separators: "", "3 ×" and "A" give "3 × · A".
QString joinParts(const QStringList &parts)
{
    QStringList kept;
    for (const QString &part : parts) {
        if (!part.isEmpty())
            kept.append(part);
    }
    return kept.join(QStringLiteral(" · "));
}

// Only a missing text becomes the dash; one that is present but empty stays empty.
QString orDash(const std::optional<QString> &text) { return text.value_or(i18n::kDash); }

// The row belongs to no widget yet: the caller must add it to a layout or set it on a widget,
// which then becomes the parent of both buttons.
QHBoxLayout *dialogButtons(QWidget *owner, const char *cancelName, QPushButton *primary)
{
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *cancel = new QPushButton(i18n::tr("common.cancel"));
    cancel->setObjectName(QString::fromLatin1(cancelName));
    cancel->setProperty("variant", QStringLiteral("text"));
    QObject::connect(cancel, &QPushButton::clicked, owner, [owner] { responsive::maybePop(owner); });
    row->addWidget(cancel);
    row->addWidget(primary);
    setRoutePrimary(primary);
    return row;
}

QPushButton *pageButton(const char *name, const QString &text, const QString &icon)
{
    return ui::labelButton(QString::fromLatin1(name), text, icon, {.size = ui::ButtonSize::regular});
}

QToolButton *menuButton(const QString &objectName, const QString &row, const std::function<QMenu *()> &menu)
{
    QToolButton *button = ui::iconButton(objectName, QStringLiteral("more_vert"), i18n::tr("common.actions"), ui::IconTone::muted);
    ui::nameForRow(button, row);
    // `menu` is copied into the connection and called on every click, so the entries can follow
    // the state of the moment. It must return a newly allocated menu, because the menu deletes
    // itself on closing.
    QObject::connect(button, &QToolButton::clicked, button, [button, menu] {
        QMenu *shown = menu();
        shown->setAttribute(Qt::WA_DeleteOnClose);
        // popup(), not exec(): no nested event loop.
        ui::popUpUnder(shown, button);
    });
    return button;
}

// `page` must not have a layout yet. The returned pointers do not own the widgets, which live in
// the page's widget tree.
ListPage ListPage::build(QWidget *page, const QString &prefix, const QString &title, const QList<QWidget *> &actions,
                         QWidget *header, std::function<void()> refresh)
{
    auto *column = ui::paddedColumn(page, {20, 16, 20, 12}, 12);
    auto *heading = ui::rowIn(column, 8);
    QLabel *titleLabel = plainLabel(title, 21, QFont::Bold);
    titleLabel->setObjectName(QStringLiteral("listTitle"));
    heading->addWidget(titleLabel, 1);
    for (QWidget *action : actions)
        heading->addWidget(action);
    QToolButton *again = ui::iconButton(QStringLiteral("listRefresh"), QStringLiteral("refresh"), i18n::tr("common.refresh"));
    // The connection takes a copy of `refresh`; the original is moved into the StatusView further
    // down, so this must come first.
    QObject::connect(again, &QToolButton::clicked, page, refresh);
    heading->addWidget(again);
    if (header)
        column->addWidget(header);

    ListPage list;
    auto *card = new QFrame;
    card->setProperty("kind", QStringLiteral("card"));
    auto *inCard = new QVBoxLayout(card);
    inCard->setContentsMargins(1, 1, 1, 1);
    list.table = new ResponsiveTable;
    list.table->setObjectName(prefix + QStringLiteral("Table"));
    StatusViewOptions options;
    options.emptyText = i18n::tr("common.noData");
    list.body = new StatusView(prefix, list.table, std::move(refresh), options);
    inCard->addWidget(list.body);
    column->addWidget(card, 1);
    list.pager = new PagingBar(prefix + QStringLiteral("Pager"));
    column->addWidget(list.pager);
    return list;
}

void ListPage::follow(const ListLoader &list) const
{
    body->follow(list);
    pager->follow(list);
}

} // namespace warehouse_screens

// The header gets no Save of its own, as setForm puts one in the footer.
WarehouseForm::WarehouseForm(const char *objectName, FormSave::AreaSave save, bool edit, QWidget *parent)
    : FormFrame(objectName, std::move(save), edit, parent, HeaderSave::none)
{
}

void WarehouseForm::setForm(const QString &title, QWidget *fields, QWidget *first)
{
    auto *footer = new QWidget;
    auto *save = new BusyButton(QStringLiteral("formSave"), 16);
    save->setLabel(i18n::tr("common.save"));
    connect(save, &QPushButton::clicked, this, &WarehouseForm::submit);
    QHBoxLayout *row = dialogButtons(this, "formCancel", save);
    row->setContentsMargins(16, 10, 16, 12);
    // Setting the layout makes both buttons children of the footer. The findChild below finds
    // Cancel only after this.
    footer->setLayout(row);
    lockWhileBusy(save);
    lockWhileBusy(footer->findChild<QPushButton *>(QStringLiteral("formCancel")));
    setFrame(title, fields, first, footer);
}

WarehouseFilter::WarehouseFilter(const char *name, QWidget *parent) : QWidget(parent)
{
    setObjectName(QString::fromLatin1(name) + QStringLiteral("Filter"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    box_ = idChoice(name, i18n::tr("wh.warehouse"), {}, i18n::tr("wh.allWarehouses"), std::nullopt);
    // activated fires only on a choice by the user, so the items that load() adds later do not
    // emit changed().
    connect(box_, &QComboBox::activated, this, &WarehouseFilter::changed);
    column->addWidget(ui::labeled(i18n::tr("wh.warehouse"), box_, nullptr, ui::Density::compact));
    utils::detached(load(), "warehouse options");
}

std::optional<qint64> WarehouseFilter::chosen() const { return chosenId(box_); }

// Appends behind the "all warehouses" item, so the current selection stays where it is while the
// options arrive.
QCoro::Task<> WarehouseFilter::load()
{
    QPointer self(this);
    const QList<PickOption> options = co_await warehouse_requests::warehouses();
    // The filter may have been destroyed while the request ran; no member may be touched before
    // this check.
    if (!self)
        co_return;
    warehouses_ = options;
    for (const PickOption &option : options)
        box_->addItem(option.label, QVariant::fromValue(option.id));
}
