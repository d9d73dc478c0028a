/*
 * Lets a supplier's price list be shared through a link, and lets what came back through that link
 * be answered. The functions in supplier_shares open the widgets as modals or as a page and wait
 * for them to close. The create sheet collects a price list, an expiry and four permissions, sends
 * them through the supplier area, then swaps its form for the new address. The review page redraws
 * from its own area whenever that area reports a change, and its two answers close the page on
 * success. The coroutines here outlive button clicks, so they hold a QPointer to their widget and
 * test it after a wait before touching members.
 */
#include "screens/suppliers/share_screens.h"

#include "ui/boxes.h"
#include "widgets/supplier_kit.h"

#include "areas/suppliers/share_review_area.h"
#include "areas/suppliers/supplier_area.h"
#include "i18n/i18n.h"
#include "models/suppliers.h"
#include "theme.h"
#include "ui/busy_button.h"
#include "ui/clear_layout.h"
#include "ui/elided_label.h"
#include "ui/icons.h"
#include "ui/modal_route.h"
#include "ui/plain_label.h"
#include "ui/plain_tooltip.h"
#include "ui/responsive.h"
#include "ui/rounded_box.h"
#include "utils/detached.h"
#include "widgets/app_dialog.h"
#include "widgets/form/date_input.h"
#include "widgets/form/form_frame.h"
#include "widgets/page_header.h"
#include "widgets/responsive_table.h"
#include "widgets/status_view.h"
#include "ui/icon_button.h"

#include <QClipboard>
#include <QDateTime>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using supplier_common::kNone;

namespace {

// Breakpoint for the review's item table, which is given both columns and a card builder so the
// same rows can be laid out either way.
constexpr int kShareTableFrom = 560;

// Puts the stretch in first, so the buttons gather at the far end in list order: for {cancel,
// send}, send is outermost. The footer has no parent yet; the scaffold it is passed to takes it
// in.
QWidget *footerOf(const QList<QPushButton *> &buttons)
{
    auto *footer = new QWidget;
    auto *row = ui::bareRow(footer, 10);
    row->addStretch(1);
    for (QPushButton *button : buttons)
        row->addWidget(button);
    return footer;
}

// The view serves as the connection's context as well as the widget to pop, so the click handler
// is dropped with it. Making the button means making it the route's primary one too, so call this
// once for a view.
QPushButton *closeButton(QWidget *view)
{
    QPushButton *close = ui::labelButton(QStringLiteral("supShareClose"), i18n::tr("sup.c_close"), QString(),
                                         {.size = ui::ButtonSize::regular});
    QObject::connect(close, &QPushButton::clicked, view, [view] { responsive::maybePop(view); });
    setRoutePrimary(close);
    return close;
}

// The prompt of a change request: the message typed, as it is, once sent.
class MessagePrompt final : public QWidget
{
public:
    explicit MessagePrompt(QWidget *parent) : QWidget(parent)
    {
        auto *body = new QWidget;
        QVBoxLayout *column = ui::bareColumn(body, 0);
        field_ = new QPlainTextEdit;
        field_->setObjectName(QStringLiteral("supShareMessage"));
        field_->setPlaceholderText(i18n::tr("sup.share_request_prompt2"));
        field_->setAccessibleName(i18n::tr("sup.share_request_prompt2"));
        // A plain text edit normally keeps Tab as a typed character. Handing it to focus instead
        // lets the keyboard get from the message to the buttons.
        field_->setTabChangesFocus(true);
        // Room for three lines of text plus 18 pixels for frame and margins. With a line spacing
        // of 16 that gives 16 * 3 + 18 = 66.
        field_->setFixedHeight(field_->fontMetrics().lineSpacing() * 3 + 18);
        column->addWidget(field_);
        auto *cancel = new QPushButton(i18n::tr("sup.c_cancel"));
        cancel->setObjectName(QStringLiteral("supShareMessageCancel"));
        cancel->setProperty("variant", QStringLiteral("outlined"));
        // Inside a QDialog push buttons become auto-default by themselves, and Enter could then
        // land on cancel. Turning it off leaves that to the route's primary button.
        cancel->setAutoDefault(false);
        connect(cancel, &QPushButton::clicked, this, [this] { responsive::maybePop(this); });
        QPushButton *send = ui::labelButton(QStringLiteral("supShareMessageSend"), i18n::tr("sup.c_send"),
                                            QStringLiteral("send"), {.size = ui::ButtonSize::regular});
        // The text is handed over untrimmed, and empty text still counts as an answer:
        // requestChanges() gives up on a missing value, not on an empty one.
        connect(send, &QPushButton::clicked, this, [this] { responsive::closeRoute(this, field_->toPlainText()); });
        setRoutePrimary(send);
        ui::bareColumn(this, 0)->addWidget(
            new SupModalScaffold(i18n::tr("sup.return_changes2"), body, {}, QString(), footerOf({cancel, send})));
        form::focusOnFirstShow(this, field_);
    }

private:
    QPlainTextEdit *field_;
};

} // namespace

namespace supplier_shares {

// Today by the local clock, worked out at each call. The create sheet gives it to its date input
// together with the default expiry.
QDate firstExpiry() { return QDate::currentDate(); }

QString defaultExpiry()
{
    // Adds 2,592,000 seconds, thirty days of 24 hours, to the current moment and keeps the date
    // part. Noon on 1 March gives 31 March. The result is text because the date input takes and
    // returns its value that way.
    return QDateTime::currentDateTime().addSecs(30 * 24 * 3600).date().toString(QStringLiteral("yyyy-MM-dd"));
}

QCoro::Task<> openCreateSheet(QWidget *context, SupplierArea *area, QList<PriceList> priceLists)
{
    // The area belongs to someone else and may be gone by the time the builder runs. The guarded
    // pointer then yields null instead of a dangling address, and create() checks for null before
    // using it.
    const QPointer<SupplierArea> lent(area);
    const responsive::ContentBuilder build = [lent, priceLists](QWidget *parent) -> QWidget * {
        return new SupShareCreateSheet(lent, priceLists, parent);
    };
    responsive::AppModalOptions options;
    options.maxWidth = 640;
    options.showCloseButton = false;
    co_await responsive::showAppModal<QVariant>(context, build, options);
}

// The address is taken by value and copied again into the builder, so it stays valid while this
// coroutine is suspended, whatever the caller does with its own string.
QCoro::Task<> showAddress(QWidget *context, QString url)
{
    const responsive::ContentBuilder build = [url](QWidget *parent) -> QWidget * { return new SupShareUrlDialog(url, parent); };
    responsive::AppModalOptions options;
    options.maxWidth = 560;
    co_await responsive::showAppModal<QVariant>(context, build, options);
}

// Opens as a pushed page rather than a modal and resumes once that page is done. No result is
// passed back, since the page reports its outcome itself.
QCoro::Task<> openReview(QWidget *context, qint64 supplierId, ShareLink share)
{
    const responsive::ContentBuilder page = [supplierId, share](QWidget *parent) -> QWidget * {
        return new SupShareReviewScreen(supplierId, share, parent);
    };
    co_await responsive::pushPage(context, page);
}

// Gives the typed message, or no value when the prompt is closed without sending. Callers must
// keep those two apart, because a sent message may be empty.
QCoro::Task<std::optional<QString>> promptMessage(QWidget *context)
{
    const responsive::ContentBuilder build = [](QWidget *parent) -> QWidget * { return new MessagePrompt(parent); };
    responsive::AppModalOptions options;
    options.maxWidth = 480;
    options.showCloseButton = false;
    co_return co_await responsive::showAppModal<QString>(context, build, options);
}

} // namespace supplier_shares

// ---- The address and its copy -------------------------------------------------------------

SupShareAddressBox::SupShareAddressBox(const QString &url, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("supShareAddressBox"));
    auto *row = ui::bareRow(this, 10);
    QFrame *box = ui::roundedBox(QStringLiteral("supShareAddressFrame"), T::field, T::border, 9);
    auto *inside = new QHBoxLayout(box);
    inside->setContentsMargins(12, 8, 12, 8);
    ElidedLabel *address = elidedLine(url, 12.5, T::text);
    address->setObjectName(QStringLiteral("supShareAddress"));
    // The line shown may be cut after two lines, so the whole address also goes into the
    // accessible name and the tooltip.
    address->setMaxLines(2);
    address->setAccessibleName(url);
    ui::setPlainToolTip(address, url);
    inside->addWidget(address, 1);
    row->addWidget(box, 1);
    QPushButton *copy = ui::labelButton(QStringLiteral("supShareCopy"), i18n::tr("sup.c_copy"),
                                        QStringLiteral("content_copy"), {.size = ui::ButtonSize::regular});
    // Copies the captured address rather than the label's text, so shortening on screen can't
    // reach the clipboard.
    connect(copy, &QPushButton::clicked, this, [this, url] {
        QGuiApplication::clipboard()->setText(url);
        supplier_common::supSnack(this, i18n::tr("sup.share_copied"));
    });
    row->addWidget(copy, 0, Qt::AlignVCenter);
}

// ---- The new link ------------------------------------------------------------------------

SupShareCreateSheet::SupShareCreateSheet(SupplierArea *area, QList<PriceList> priceLists, QWidget *parent)
    : QWidget(parent), area_(area), priceLists_(std::move(priceLists))
{
    setObjectName(QStringLiteral("supShareCreateSheet"));
    // The column outlives the view inside it. showReady() relies on that to replace the form with
    // the finished address in the same sheet.
    column_ = ui::bareColumn(this, 0);
    view_ = formView();
    column_->addWidget(view_);
}

// Builds the form and fills in the field, button and check line pointers that create() works with,
// so it has to run before a click can arrive. The choices themselves live in the sheet's members,
// which the controls write to.
QWidget *SupShareCreateSheet::formView()
{
    auto *body = new QWidget;
    QVBoxLayout *column = ui::bareColumn(body, 14);
    // The first entry has an empty id and acts as the prompt. Choosing it again stores an empty
    // string rather than no value, and create() refuses both alike.
    QList<SupDropdownItem> lists{{QString(), i18n::tr("sup.choose_price_list")}};
    for (const PriceList &list : std::as_const(priceLists_))
        lists.append({QString::number(list.id), list.choiceText()});
    listBox_ = new SupDropdown(i18n::tr("sup.share_price_list_label"), priceListId_, lists,
                               [this](const std::optional<QString> &value) { priceListId_ = value; });
    listBox_->setObjectName(QStringLiteral("supShareList"));
    column->addWidget(listBox_);
    expires_ = supplier_common::supDateInput(QStringLiteral("supShareExpires"), i18n::tr("sup.share_expires"),
                                             supplier_shares::defaultExpiry(), supplier_shares::firstExpiry());
    column->addWidget(new SupFormGrid({ui::labeled(i18n::tr("sup.share_expires"), expires_)}, 2));
    column->addWidget(new SupSectionTitle(QStringLiteral("tune"), i18n::tr("sup.share_permissions")));
    // Ties an object name and a translation key to the member flag a check line switches. A
    // pointer to member lets one loop build the lines; a further permission also needs its flag
    // copied into the input in create().
    struct Right {
        const char *name;
        const char *key;
        bool SupShareCreateSheet::*flag;
    };
    const Right rights[] = {
        {"supShareAllowAdd", "sup.share_allow_add", &SupShareCreateSheet::allowAdd_},
        {"supShareAllowEdit", "sup.share_allow_edit", &SupShareCreateSheet::allowEdit_},
        {"supShareAllowDelete", "sup.share_allow_delete", &SupShareCreateSheet::allowDelete_},
        {"supShareAllowImport", "sup.share_allow_import", &SupShareCreateSheet::allowImport_},
    };
    for (const Right &right : rights) {
        // Read before the append, so it is the index the new line is about to get: 0 for the
        // first, 3 for the fourth. The handler captures this index because the line's own pointer
        // doesn't exist yet while its constructor arguments are being made.
        const qsizetype at = rightLines_.size();
        bool SupShareCreateSheet::*flag = right.flag;
        // The line keeps no value: the sheet does, and shows it back.
        auto *line = new SupCheckLine(this->*flag, [this, flag, at](bool on) {
            this->*flag = on;
            rightLines_.at(at)->setValue(on);
        }, i18n::tr(right.key));
        line->setObjectName(QString::fromLatin1(right.name));
        rightLines_.append(line);
        column->addWidget(line);
    }
    column->addStretch(1);

    cancelButton_ = new QPushButton(i18n::tr("sup.c_cancel"));
    cancelButton_->setObjectName(QStringLiteral("supShareCancel"));
    cancelButton_->setProperty("variant", QStringLiteral("outlined"));
    cancelButton_->setAutoDefault(false);
    connect(cancelButton_, &QPushButton::clicked, this, [this] { responsive::maybePop(this); });
    createButton_ = new BusyButton(QStringLiteral("supShareCreate"), 14);
    createButton_->setLabel(i18n::tr("sup.share_create_secure"));
    createButton_->setLeadingIcon(QStringLiteral("lock"));
    createButton_->setAutoDefault(false);
    // A click handler can't await, so the coroutine is let go to run by itself, with a label to
    // identify it. The review page starts its two answers the same way.
    connect(createButton_, &QPushButton::clicked, this, [this] { utils::detached(create(), "share link create"); });
    setRoutePrimary(createButton_);
    auto *view = new SupModalScaffold(i18n::tr("sup.share_modal_title"), body, {}, QString(),
                                      footerOf({cancelButton_, createButton_}));
    form::focusOnFirstShow(this, listBox_->combo());
    return view;
}

// Checks the choices, locks the sheet for the length of the request, then either unlocks it with a
// message or moves on to the address. A failed attempt leaves the form and its values in place for
// another try.
QCoro::Task<> SupShareCreateSheet::create()
{
    // A second click during a running request ends here, so one press can't produce two links.
    if (saving_)
        co_return;
    // Covers both a choice not yet made and the empty prompt entry. Past this check the optional
    // holds a usable id, which is why it can be dereferenced below.
    if (priceListId_.value_or(QString()).isEmpty()) {
        supplier_common::supSnack(this, i18n::tr("sup.choose_price_list"));
        co_return;
    }
    if (!area_)
        co_return;
    QPointer self(this);
    ShareInput input;
    input.priceListId = *priceListId_;
    input.expiresAt = expires_->text();
    input.allowAdd = allowAdd_;
    input.allowEdit = allowEdit_;
    input.allowDelete = allowDelete_;
    input.allowImport = allowImport_;
    // Everything is locked before the wait begins, since control goes back to the event loop there
    // and further clicks can arrive.
    saving_ = true;
    createButton_->setBusy(true);
    cancelButton_->setEnabled(false);
    // The address is shown once: the sheet stays until it is.
    holdRoute(this, true);
    const Fetched<QString> made = co_await area_->createShare(input);
    // The sheet may have been destroyed during the request. From here on even resetting the flags
    // would touch freed memory, so this test must stay directly after the wait.
    if (!self)
        co_return;
    // The lock is undone before the outcome is looked at, so failure and success both leave a
    // sheet that can be closed.
    holdRoute(this, false);
    saving_ = false;
    createButton_->setBusy(false);
    cancelButton_->setEnabled(true);
    if (made.failure) {
        supplier_common::supSnack(this, *made.failure);
        co_return;
    }
    // Must be stored before showReady(), which dereferences it without a check.
    createdUrl_ = made.value;
    showReady();
}

void SupShareCreateSheet::showReady()
{
    auto *body = new QWidget;
    QVBoxLayout *column = ui::bareColumn(body, 8);
    QLabel *hint = wrappedLabel(i18n::tr("sup.share_ready_hint"), 14, QFont::Bold);
    column->addWidget(hint);
    QLabel *created = mutedLabel(i18n::tr("sup.share_created_hint"), 12.5);
    created->setWordWrap(true);
    column->addWidget(created);
    column->addSpacing(6);
    column->addWidget(new SupShareAddressBox(*createdUrl_));
    // Creating the close button also makes it the route's primary button, taking over from the
    // create button of the form being removed.
    auto *ready = new SupModalScaffold(i18n::tr("sup.share_ready"), body, {}, QString(), footerOf({closeButton(this)}));
    ready->setObjectName(QStringLiteral("supShareReady"));
    // Hiding takes the form off the screen at once, while deleteLater() leaves its destruction to
    // the event loop. The pointers to its fields and buttons go stale with it and must not be used
    // after this point.
    view_->hide();
    view_->deleteLater();
    view_ = ready;
    column_->addWidget(view_);
}

// ---- A renewed address --------------------------------------------------------------------

SupShareUrlDialog::SupShareUrlDialog(const QString &url, QWidget *parent) : QWidget(parent)
{
    // Shows the same title, address box and close button as the sheet's finished state, without
    // the two hints above the address.
    setObjectName(QStringLiteral("supShareUrlDialog"));
    ui::bareColumn(this, 0)->addWidget(new SupModalScaffold(i18n::tr("sup.share_ready"), new SupShareAddressBox(url), {},
                                                        QString(), footerOf({closeButton(this)})));
}

// ---- The review ---------------------------------------------------------------------------

SupShareReviewScreen::SupShareReviewScreen(qint64 supplierId, ShareLink share, QWidget *parent)
    : QWidget(parent), area_(new ShareReviewArea(supplierId, std::move(share), this))
{
    setObjectName(QStringLiteral("supShareReviewScreen"));
    // A QWidget subclass doesn't paint a style sheet background by itself; without this attribute
    // the rule on the next line would have no visible effect.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#supShareReviewScreen { background: %1; }").arg(theme::css(T::bg)));
    QVBoxLayout *column = ui::bareColumn(this, 0);
    column->addWidget(new PageHeader(i18n::tr("sup.share_review_title")));

    auto *page = new QWidget;
    // present() empties and refills this column. The header, status view and action bar are built
    // once here and merely updated.
    content_ = ui::paddedColumn(page, {16, 16, 16, 16}, 14);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(page);
    status_ = new StatusView(QStringLiteral("supShareReview"), scroll, [this] { area_->start(); });
    column->addWidget(status_, 1);

    // The bar sits below the scroll area rather than inside it, so both answers stay in reach
    // however long the item list is.
    actions_ = new QFrame;
    actions_->setObjectName(QStringLiteral("supShareReviewActions"));
    actions_->setStyleSheet(QStringLiteral("#supShareReviewActions { background: %1; border-top: 1px solid %2; }")
                                .arg(theme::css(T::card), theme::css(T::border)));
    auto *bar = ui::paddedRow(actions_, {16, 10, 16, 10}, 10);
    bar->addStretch(1);
    returnButton_ = ui::labelButton<BusyButton>(QStringLiteral("supShareReturn"), i18n::tr("sup.share_return_changes"),
                                 QStringLiteral("reply"), {.fill = ui::ButtonFill::outlined,
                                                           .size = ui::ButtonSize::regular, .ink = &T::accent});
    connect(returnButton_, &QPushButton::clicked, this, [this] { utils::detached(requestChanges(), "share changes request"); });
    bar->addWidget(returnButton_);
    acceptButton_ = ui::labelButton<BusyButton>(QStringLiteral("supShareAccept"), i18n::tr("sup.share_accept_draft"),
                                 QStringLiteral("check"), {.size = ui::ButtonSize::regular});
    connect(acceptButton_, &QPushButton::clicked, this, [this] { utils::detached(accept(), "share accept"); });
    bar->addWidget(acceptButton_);
    column->addWidget(actions_);

    // Connected before the start, so a change reported while starting is not missed. The direct
    // call to present() afterwards draws the state the area is in by then, even if it has reported
    // nothing.
    connect(area_, &ShareReviewArea::changed, this, &SupShareReviewScreen::present);
    area_->start();
    present();
}

// Brings the whole page in line with the area's state. The status and the buttons are updated on
// each call, and the content is rebuilt from nothing once loading has ended without an error.
void SupShareReviewScreen::present()
{
    status_->present(area_->isLoading(), area_->error());
    // Whether the share can still be answered is judged against the clock at the moment of this
    // call, so the bar may disappear from one redraw to the next.
    actions_->setVisible(area_->answerable(QDateTime::currentDateTime()));
    const bool busy = area_->isBusy();
    returnButton_->setEnabled(!busy);
    // Accepting asks for more than returning does: the items must have finished loading and the
    // area must allow it. With an idle area still loading, return is enabled and accept is not.
    acceptButton_->setEnabled(!busy && !area_->isLoading() && area_->mayAccept());
    // Leaves the previous content in its layout while loading or after an error; the status view
    // has already been told which of these to present.
    if (area_->isLoading() || area_->error())
        return;
    // Without this each change would add another full copy of the note, table and history below
    // the last one. The closing stretch goes too and is added again at the end.
    ui::clearLayout(content_);
    content_->addWidget(new SupNote(QStringLiteral("visibility"), i18n::tr("sup.share_review_hint2")));
    const QList<ShareItem> &items = area_->items();
    if (items.isEmpty()) {
        auto *none = new SupEmpty(QStringLiteral("inventory_2"), i18n::tr("sup.share_no_items2"));
        none->setObjectName(QStringLiteral("supShareNoItems"));
        content_->addWidget(none);
    } else {
        TableSetup<ShareItem> setup;
        setup.breakpoint = kShareTableFrom;
        setup.fitRows = true;
        setup.rows = items;
        setup.columns.append({i18n::tr("sup.x_label_name"), [](const ShareItem &item) {
                                  TableCell cell = TableCell::of(item.name);
                                  cell.bold = true;
                                  // Deleted rows stay in the list with their name struck through,
                                  // so the reviewer sees what accepting would remove. The card
                                  // layout repeats this through the font.
                                  cell.struck = item.isDeleted();
                                  cell.detail = item.sku;
                                  return cell;
                              }});
        setup.columns.append({i18n::tr("sup.x_col_action"), [](const ShareItem &item) {
                                  const supplier_common::StatusLook look = supplier_prices::rowStateLook(item.rowState);
                                  return TableCell::ofPill(PillInfo{supplier_prices::rowStateLabel(item.rowState),
                                                                    supplier_common::supToneColor(look.tone), false});
                              }, false, 140.0});
        setup.columns.append({i18n::tr("sup.shr_f_price"), [](const ShareItem &item) {
                                  TableCell cell = TableCell::of(supplier_common::supMoney(Json(item.price), item.currency));
                                  cell.bold = true;
                                  return cell;
                              }, true, 170.0});
        setup.columns.append({i18n::tr("sup.x_col_availability"), [](const ShareItem &item) {
                                  TableCell cell = TableCell::of(supplier_common::supStatusLabel(item.availability));
                                  cell.color = T::muted;
                                  return cell;
                              }, false, 150.0});
        // Carries the same facts as the columns, in the same order: name with SKU, row state,
        // price, availability. A column added above needs its counterpart here, or it is lost in
        // the card layout.
        setup.cardBuilder = [](const ShareItem &item) -> QWidget * {
            auto *inner = new QWidget;
            QVBoxLayout *rows = ui::bareColumn(inner, 4);
            QLabel *name = plainLabel(item.name, 13, QFont::DemiBold);
            QFont font = name->font();
            font.setStrikeOut(item.isDeleted());
            name->setFont(font);
            rows->addWidget(name);
            rows->addWidget(mutedLabel(item.sku, 12));
            const supplier_common::StatusLook look = supplier_prices::rowStateLook(item.rowState);
            rows->addWidget(supplier_common::supBadge(supplier_prices::rowStateLabel(item.rowState),
                                                      supplier_common::supToneColor(look.tone)),
                            0, Qt::AlignLeft);
            rows->addWidget(plainLabel(supplier_common::supMoney(Json(item.price), item.currency), 13, QFont::Bold));
            rows->addWidget(mutedLabel(supplier_common::supStatusLabel(item.availability), 12));
            return new SupCard(inner, QMargins(12, 10, 12, 10));
        };
        auto *table = new ResponsiveTable;
        table->setObjectName(QStringLiteral("supShareItems"));
        // The setup is moved, not copied, so it must be complete by now and can't be read
        // afterwards.
        table->configure(std::move(setup));
        content_->addWidget(table);
    }
    const QList<ShareEvent> &events = area_->events();
    if (!events.isEmpty()) {
        content_->addWidget(new SupSectionTitle(QStringLiteral("history"), i18n::tr("sup.share_history")));
        auto *lines = new QWidget;
        QVBoxLayout *rows = ui::bareColumn(lines, 6);
        for (const ShareEvent &event : events) {
            auto *row = ui::rowIn(rows);
            QLabel *label = plainLabel(supplier_prices::eventLabel(event.type), 12.5);
            label->setObjectName(QStringLiteral("supShareEvent"));
            row->addWidget(label, 1);
            row->addWidget(mutedLabel(supplier_common::supDate(Json(event.createdAt)), 12));
        }
        content_->addWidget(new SupCard(lines, QMargins(14, 12, 14, 12)));
    }
    // Takes up the spare height, so a short list stays at the top instead of being spread over the
    // page.
    content_->addStretch(1);
}

// Asks for confirmation, sends the acceptance, then reports and closes. The page can vanish during
// either wait, so each one is followed by its own test.
QCoro::Task<> SupShareReviewScreen::accept()
{
    if (area_->isBusy())
        co_return;
    QPointer self(this);
    const app_dialog::ConfirmOptions options{.title = i18n::tr("sup.x_accept"), .cancelText = i18n::tr("sup.c_cancel")};
    const bool confirmed =
        co_await app_dialog::showAppConfirm(this, i18n::tr("sup.share_accept_confirm"), i18n::tr("sup.x_accept"), options);
    if (!self || !confirmed)
        co_return;
    const Fetched<qint64> accepted = co_await area_->accept();
    if (!self)
        co_return;
    if (accepted.failure) {
        // An empty failure text still means failure: nothing is announced, but the page stays open
        // and no success message follows.
        if (!accepted.failure->isEmpty())
            supplier_common::supSnack(this, *accepted.failure);
        co_return;
    }
    // Zero is a success as well, with its own message; a value such as 3 picks the ordinary one.
    // The page closes in both cases, after the message has been raised from it.
    supplier_common::supSnack(this, i18n::tr(accepted.value != 0 ? "sup.share_accepted_ok2" : "sup.share_accepted_empty2"));
    responsive::maybePop(this);
}

// Works like accept(), with the message prompt in place of the confirmation. Closing the prompt
// without sending ends here and leaves the share as it was.
QCoro::Task<> SupShareReviewScreen::requestChanges()
{
    if (area_->isBusy())
        co_return;
    QPointer self(this);
    const std::optional<QString> message = co_await supplier_shares::promptMessage(this);
    if (!self || !message)
        co_return;
    const std::optional<QString> failure = co_await area_->requestChanges(*message);
    if (!self)
        co_return;
    // No value means the request went through. A value is a failure, shown if it has text and
    // passed over silently if it is empty, and the page stays open either way.
    if (failure) {
        if (!failure->isEmpty())
            supplier_common::supSnack(this, *failure);
        co_return;
    }
    supplier_common::supSnack(this, i18n::tr("sup.share_returned"));
    responsive::maybePop(this);
}
