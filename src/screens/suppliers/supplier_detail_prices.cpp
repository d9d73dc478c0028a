// The price lists and share links tabs of one supplier's page.
#include "screens/suppliers/supplier_detail_screen.h"

#include "screens/suppliers/price_forms.h"
#include "screens/suppliers/price_list_screen.h"
#include "screens/suppliers/share_screens.h"
#include "ui/boxes.h"
#include "widgets/supplier_kit.h"

#include "areas/suppliers/supplier_area.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "models/suppliers.h"
#include "theme.h"
#include "ui/clear_layout.h"
#include "ui/flow_layout.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/plain_label.h"
#include "ui/responsive.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/pill.h"
#include "widgets/status_view.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using supplier_common::supCan;

namespace {

// The name must match the placeholder inside the translated text: withValue("sup.share_visits_x",
// "count", "3") hands trv the single pair count = 3. Numbers are turned into strings by the caller
// first.
QString withValue(const char *key, const char *name, const QString &value)
{
    return i18n::trv(QString::fromLatin1(key), {{QString::fromLatin1(name), value}});
}

// The pointer comes in by value, so the coroutine keeps its own guarded copy while it is
// suspended. The price list page calls this later through its loader, when the area may already
// have been destroyed.
QCoro::Task<QList<CatalogItem>> catalogOf(QPointer<SupplierArea> area)
{
    // A destroyed area gives an empty list, so the caller gets a result of the same type and needs
    // no case of its own.
    if (!area)
        co_return QList<CatalogItem>();
    co_return co_await area->catalogItems();
}

// A share's action, outlined with its icon in the accent, or all in the danger red.
QPushButton *linkAction(const QString &name, const QString &icon, const QString &label, bool danger)
{
    ui::ButtonLook look{.fill = ui::ButtonFill::outlined, .size = ui::ButtonSize::regular, .ink = &T::accent,
                        .iconSize = 15};
    // The danger look replaces the whole struct instead of changing a field, so the accent ink set
    // above does not carry over and the red tone decides the colour. The size and icon size have
    // to be repeated for the same reason.
    if (danger)
        look = {.fill = ui::ButtonFill::outlined, .size = ui::ButtonSize::regular, .tone = palette::red,
                .iconSize = 15};
    return ui::labelButton(name, label, icon, look);
}

// The four parts of a link's line: its list, its base, its last day and its visits.
QString shareMeta(const ShareLink &link)
{
    // A link without a list name is told by its list's id, so with id 7 the first part is the
    // numbered text filled with 7.
    const QString list = link.priceListName.isEmpty() ? withValue("sup.share_price_list_num", "id", link.priceListId)
                                                      : link.priceListName;
    const QString base = link.baseVersion.isEmpty() ? i18n::tr("sup.share_new_list")
                                                    : withValue("sup.share_base_x", "version", link.baseVersion);
    // The date is tested for emptiness before it is formatted, so a link without a last day gets
    // its own text and supDate is not asked to read an empty value.
    const QString until = link.expiresAt.isEmpty()
                              ? i18n::tr("sup.share_no_expiry")
                              : withValue("sup.share_until_x", "date", supplier_common::supDate(Json(link.expiresAt)));
    const QString visits = withValue("sup.share_visits_x", "count", QString::number(link.visits));
    // List, base and date each have a fallback text, so the line keeps its four parts and three
    // dots even for a link with no list name, no base version and no last day.
    return QStringList{list, base, until, visits}.join(QStringLiteral(" \u00B7 "));
}

} // namespace

// Redraws the price lists tab from what the area holds now. present() calls it on each change of
// the area, whichever tab is open, so it has to cope with lists that have not been read yet.
void SupplierDetailScreen::showPriceLists()
{
    // The constructor sets this pointer only for a user with the view right; for others a locked
    // page stands in the tab and there is nothing to fill.
    if (!pricesStatus_)
        return;
    const std::optional<QList<PriceList>> &lists = area_->priceLists();
    // An absent list means not read yet and shows as loading, while a list that is there but empty
    // shows the empty text. No error is passed from here.
    pricesStatus_->present(!lists.has_value(), std::nullopt, lists && lists->isEmpty());
    if (!lists)
        return;
    // The cards are built anew on each pass, and the stretch of the last pass has to go with them
    // or the stretches would pile up. Clearing comes after the check above, so cards already built
    // stay in the layout while the lists are absent.
    ui::clearLayout(pricesContent_);
    for (const PriceList &list : *lists)
        pricesContent_->addWidget(priceListCard(list));
    // A short list keeps its cards' heights.
    pricesContent_->addStretch(1);
}

// Builds one list's card: texts on the left, then edit and delete for those with the edit right,
// then open for everyone who sees the tab. The card has no parent yet; the layout it is added to
// gives it one.
QWidget *SupplierDetailScreen::priceListCard(const PriceList &list)
{
    auto *inner = new QWidget;
    auto *row = ui::bareRow(inner, 8);
    auto *texts = ui::columnIn(row, 3, 1);
    QLabel *name = plainLabel(list.shownName(), 14, QFont::Bold);
    name->setObjectName(QStringLiteral("supPriceListName"));
    texts->addWidget(name);
    QLabel *meta = mutedLabel(list.shownCurrency() + QStringLiteral(" \u00B7 ")
                                  + withValue("sup.versions_count_x", "count", QString::number(list.versionsCount)),
                              12);
    meta->setObjectName(QStringLiteral("supPriceListMeta"));
    texts->addWidget(meta);
    // The right is read while the card is built, so a change of rights shows at the next redraw
    // and not on a card already standing.
    if (supCan("supplier_prices.edit")) {
        // The list's name is part of the button's label, since the same icons repeat on each card
        // and would otherwise be told apart by position alone.
        QToolButton *edit = ui::iconButton(QStringLiteral("supPriceListEdit"), QStringLiteral("edit"),
                                           i18n::tr("sup.c_edit") + QStringLiteral(": ") + list.shownName(),
                                           ui::IconTone::muted, 17);
        // The lambda copies the whole list. The parameter refers to an element of the area's own
        // list, which need not last until the click.
        connect(edit, &QToolButton::clicked, this, [this, list] { utils::detached(priceListForm(list), "price list edit"); });
        row->addWidget(edit);
        QToolButton *remove = ui::iconButton(QStringLiteral("supPriceListDelete"), QStringLiteral("delete_outline"),
                                             i18n::tr("sup.c_delete") + QStringLiteral(": ") + list.shownName(),
                                             palette::red, 17);
        // Deleting needs the id alone, so the lambda copies that and not the list.
        const qint64 id = list.id;
        connect(remove, &QToolButton::clicked, this, [this, id] { utils::detached(deletePriceList(id), "price list delete"); });
        row->addWidget(remove);
    }
    auto *open = new QPushButton(icons::icon(QStringLiteral("open_in_new"), QColor(Qt::white)), i18n::tr("sup.open"));
    open->setObjectName(QStringLiteral("supPriceListOpen"));
    open->setAccessibleName(i18n::tr("sup.open") + QStringLiteral(": ") + list.shownName());
    connect(open, &QPushButton::clicked, this, [this, list] { utils::detached(openPriceList(list), "price list page"); });
    row->addWidget(open);
    auto *card = new SupCard(inner, QMargins(16, 12, 16, 12));
    card->setObjectName(QStringLiteral("supPriceListCard"));
    return card;
}

// Redraws the share links tab in the same way as the price lists: absent links load, no links show
// the empty text, and otherwise the cards are rebuilt.
void SupplierDetailScreen::showShares()
{
    // This stays unset for a user without the right to manage shares, whose tab holds the locked
    // page.
    if (!sharesStatus_)
        return;
    const std::optional<QList<ShareLink>> &links = area_->shares();
    sharesStatus_->present(!links.has_value(), std::nullopt, links && links->isEmpty());
    if (!links)
        return;
    // Rebuilding each card also reads its busy state and its status by today's clock again,
    // neither of which is kept in the card.
    ui::clearLayout(sharesContent_);
    for (const ShareLink &link : *links)
        sharesContent_->addWidget(shareCard(link));
    sharesContent_->addStretch(1);
}

// Builds a link's card with its title, key hint, status badge, meta line and the actions its state
// allows. The actions run as detached coroutines of this screen, so the card itself holds no state
// beyond its widgets.
QWidget *SupplierDetailScreen::shareCard(const ShareLink &link)
{
    // The status is worked out from the link and the present moment. A card that stands while its
    // link's last day passes keeps the old badge until the next redraw.
    const QString effective = supplier_prices::effectiveStatus(link, QDateTime::currentDateTime());
    auto *inner = new QWidget;
    auto *column = ui::bareColumn(inner, 6);
    auto *head = ui::rowIn(column);
    auto *texts = ui::columnIn(head, 2, 1);
    QLabel *title = plainLabel(link.label.value_or(i18n::tr("sup.share_default_label")), 14, QFont::Bold);
    title->setObjectName(QStringLiteral("supShareTitle"));
    texts->addWidget(title);
    texts->addWidget(mutedLabel(withValue("sup.share_key_x", "hint", link.keyHint), 12));
    const supplier_common::StatusLook look = supplier_prices::shareStatusLook(effective);
    Pill *badge = supplier_common::supBadge(supplier_prices::shareStatusLabel(effective), supplier_common::supToneColor(look.tone));
    badge->setObjectName(QStringLiteral("supShareStatus"));
    head->addWidget(badge, 0, Qt::AlignTop);
    QLabel *meta = mutedLabel(shareMeta(link), 11.5);
    meta->setObjectName(QStringLiteral("supShareMeta"));
    meta->setWordWrap(true);
    column->addWidget(meta);
    column->addSpacing(4);

    auto *buttons = new QWidget;
    auto *flow = ui::paddedFlow(buttons, {}, 8, 8);
    // Read once for the whole card, so while an action on this link is running all its buttons are
    // disabled together; other links' cards are not affected.
    const bool busy = area_->isShareBusy(link.id);
    const qint64 id = link.id;
    // The reference captures are fine because this helper is called only while the card is being
    // built. The function passed in lives on in the connection, so it must hold its own copies, as
    // the lambdas below do.
    const auto add = [&](QPushButton *button, std::function<void()> run) {
        button->setEnabled(!busy);
        connect(button, &QPushButton::clicked, this, std::move(run));
        flow->addWidget(button);
    };
    // Shared by the view and return buttons: both open the review page, where the supplier's
    // changes are accepted or sent back.
    const auto review = [this, link] { utils::detached(reviewShare(link), "share review"); };
    add(linkAction(QStringLiteral("supShareView"), QStringLiteral("visibility"), i18n::tr("sup.share_view_changes"), false),
        review);
    // The same test appears twice, here and at revoke, instead of one block around both, because
    // the return button has its place between them in the row.
    if (link.isOpen())
        add(linkAction(QStringLiteral("supShareRotate"), QStringLiteral("refresh"), i18n::tr("sup.share_rotate"), false),
            [this, id] { utils::detached(rotateShare(id), "share rotate"); });
    // Return depends on the status worked out above and not on isOpen(), so it appears for
    // submitted links alone, next to whichever other buttons apply.
    if (effective == u"submitted")
        add(linkAction(QStringLiteral("supShareReturn"), QStringLiteral("reply"), i18n::tr("sup.return_changes2"), false),
            review);
    if (link.isOpen())
        add(linkAction(QStringLiteral("supShareRevoke"), QStringLiteral("link_off"), i18n::tr("sup.share_revoke"), false),
            [this, id] { utils::detached(revokeShare(id), "share revoke"); });
    add(linkAction(QStringLiteral("supShareDelete"), QStringLiteral("delete"), i18n::tr("sup.share.delete"), true),
        [this, id] { utils::detached(deleteShare(id), "share delete"); });
    column->addWidget(buttons);
    auto *card = new SupCard(inner, QMargins(16, 14, 16, 14));
    card->setObjectName(QStringLiteral("supShareCard"));
    // Lets code that holds the widget tell which link the card stands for, as the object name is
    // the same on each card.
    card->setProperty("shareId", link.id);
    return card;
}

QCoro::Task<> SupplierDetailScreen::priceListForm(std::optional<PriceList> list)
{
    // The supplier's own currency, read from its "default_currency" only.
    QString currency = models::textAt(area_->raw(), "default_currency");
    // A new list needs some currency to start from, so a record whose "default_currency" is empty
    // or missing offers AMD; a record with "USD" offers USD.
    if (currency.isEmpty())
        currency = QStringLiteral("AMD");
    co_await supplier_forms::openPriceListForm(this, area_, std::move(list), currency);
}

// Nothing is deleted here directly: the call is wrapped in a callback and handed to
// confirmedDelete together with the question. The callback holds its own copies of the pointer and
// the id, because it runs after the user has answered.
QCoro::Task<> SupplierDetailScreen::deletePriceList(qint64 id)
{
    QPointer<SupplierArea> area(area_);
    const app_dialog::Delete remove = [area, id]() { return area->deletePriceList(id); };
    co_await app_dialog::confirmedDelete(this, i18n::tr("sup.price_list_delete_confirm"), remove, i18n::tr("sup.c_delete"));
}

// The list is taken by value because a reference could dangle once the coroutine suspends at the
// page.
QCoro::Task<> SupplierDetailScreen::openPriceList(PriceList list)
{
    // The screen may be closed while the page above it is open, so members may be touched after
    // the await only if this guard still holds.
    QPointer self(this);
    // The rights are filled by position: edit, view, costs, publish. All four are plain yes or no
    // values, so swapping two would compile and quietly grant the wrong one.
    const PriceListRights rights{supCan("supplier_prices.edit"), supCan("supplier_prices.view"),
                                 supCan("supplier_costs.view"), supCan("supplier_prices.publish")};
    const QPointer<SupplierArea> area(area_);
    // The page asks for the catalog when it needs it, and each call starts a fresh catalogOf. It
    // is bound to the guarded area and not to this screen.
    const SupPriceListDetailScreen::CatalogLoader catalog = [area]() { return catalogOf(area); };
    const qint64 id = list.id;
    const responsive::ContentBuilder page = [id, rights, catalog](QWidget *parent) -> QWidget * {
        return new SupPriceListDetailScreen(id, rights, catalog, parent);
    };
    co_await responsive::pushPage(this, page);
    // The page may have added versions: the counts follow.
    if (self)
        area_->reload(SupplierArea::Tab::priceLists);
}

// Reads the lists to choose from before the sheet opens, so the sheet has them from the start. The
// tab reloads once the sheet closes, whether or not a link was made.
QCoro::Task<> SupplierDetailScreen::createShare()
{
    QPointer self(this);
    const QList<PriceList> lists = co_await area_->shareChoices();
    // Each of the two awaits can outlast the screen, so each is followed by its own check.
    if (!self)
        co_return;
    co_await supplier_shares::openCreateSheet(this, area_, lists);
    if (self)
        area_->reload(SupplierArea::Tab::shares);
}

// Opens the review page for a copy of the link and reloads the tab after it closes, whatever was
// decided there, because the link's status may have changed.
QCoro::Task<> SupplierDetailScreen::reviewShare(ShareLink link)
{
    QPointer self(this);
    co_await supplier_shares::openReview(this, area_->id(), std::move(link));
    if (self)
        area_->reload(SupplierArea::Tab::shares);
}

// Asks first, then has the area renew the address, and ends either with a message about the
// failure or with a dialog showing the new address.
QCoro::Task<> SupplierDetailScreen::rotateShare(qint64 shareId)
{
    QPointer self(this);
    const app_dialog::ConfirmOptions options{.title = i18n::tr("sup.share_rotate"),
                                             .cancelText = i18n::tr("sup.c_cancel")};
    const bool confirmed =
        co_await app_dialog::showAppConfirm(this, i18n::tr("sup.share_rotate_confirm"), i18n::tr("sup.x_create"), options);
    // One exit serves both a cancelled question and a screen that closed while the question stood.
    if (!self || !confirmed)
        co_return;
    const Fetched<QString> rotated = co_await area_->rotateShare(shareId);
    if (!self)
        co_return;
    // The failure is looked at before the value, which is used only when there is no failure.
    if (rotated.failure) {
        supplier_common::supSnack(this, *rotated.failure);
        co_return;
    }
    // The list reloads behind the address.
    utils::detached(supplier_shares::showAddress(this, rotated.value), "share address");
}

// Hands the question, the button texts and the action to confirmedAct. The callback copies the
// area's pointer and the id and does not capture this screen.
QCoro::Task<> SupplierDetailScreen::revokeShare(qint64 shareId)
{
    const app_dialog::Delete revoke = [area = area_, shareId] { return area->revokeShare(shareId); };
    const app_dialog::ActOptions options{.question = {.title = i18n::tr("sup.share_revoke"),
                                                      .cancelText = i18n::tr("sup.c_close"),
                                                      .type = ConfirmType::danger}};
    co_await app_dialog::confirmedAct(this, i18n::tr("sup.share_revoke_confirm"), i18n::tr("sup.share_revoke"), revoke,
                                      options);
}

// Built like revokeShare, but it also passes a text for when the deletion is done.
QCoro::Task<> SupplierDetailScreen::deleteShare(qint64 shareId)
{
    const app_dialog::Delete remove = [area = area_, shareId] { return area->deleteShare(shareId); };
    const app_dialog::ActOptions options{.question = {.title = i18n::tr("sup.share.delete"),
                                                      .cancelText = i18n::tr("sup.share.delete_cancel"),
                                                      .type = ConfirmType::danger},
                                         .done = i18n::tr("sup.share.deleted")};
    co_await app_dialog::confirmedAct(this, i18n::tr("sup.share.delete_confirm"), i18n::tr("sup.share.delete_short"),
                                      remove,
                                      options);
}
