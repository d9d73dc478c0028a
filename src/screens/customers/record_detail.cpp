/*
 * Shows one customer record read-only: a widget that starts on a spinner, fetches the record once
 * and then swaps in its details or the failure text. The constructor sets up the frame and draws a
 * first body before it starts load(), which fills either record_ or error_ and has rebuild()
 * replace that body. buildBody() decides by those two fields and hands a loaded record to Blocks,
 * which picks a layout by the kind string and appends to one column in call order. hosted_ is
 * settled at construction and switches framing, margins and scrolling between dialog and page.
 */
#include "screens/customers/record_detail.h"

#include "areas/customers/records_area.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "screens/customers/record_forms.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/detail_rows.h"
#include "ui/dialog_hosted.h"
#include "ui/plain_label.h"
#include "ui/progress_spinner.h"
#include "ui/scroll_body.h"
#include "utils/detached.h"
#include "ui/responsive.h"
#include "utils/money.h"
#include "widgets/dialog_shell.h"
#include "widgets/entity_list.h"
#include "widgets/pill.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr int kLabelWidth = 140;
// Used only in a dialog, whose height follows its content: without a fixed height a lone spinner
// or short message would leave it almost flat.
constexpr int kStateBoxHeight = 120;


// Only an absent value turns into the dash; a present but empty string passes through unchanged.
QString dashIfNone(const std::optional<QString> &text) { return text.value_or(i18n::kDash); }

// The label of a coded value, or the code in readable form when the dictionary lacks it.
QString coded(const QString &value, const char *prefix)
{
    // A code of nothing but spaces counts as none and skips the lookup. Otherwise the value goes
    // on untrimmed, with a prefix such as "recf.prio." that selects its group of labels.
    if (value.trimmed().isEmpty())
        return i18n::kDash;
    return i18n::codeLabel(QString::fromLatin1(prefix), value);
}

QString dateOf(const std::optional<QDateTime> &at) { return at ? i18n::fmtDate(*at) : i18n::kDash; }

QString quantityOf(const RecordDetailLine &line) { return record_forms::trimNumber(line.quantity); }

// The first non-empty text, "—" when all are empty.
QString firstText(std::initializer_list<QString> texts)
{
    // Callers list the preferred name first: {"", "Lamp", "Spare part"} gives "Lamp". Nothing is
    // trimmed, so a text of spaces would count as found.
    for (const QString &text : texts) {
        if (!text.isEmpty())
            return text;
    }
    return i18n::kDash;
}

// Builds the blocks of one record into a column.
class Blocks
{
public:
    Blocks(const RecordDetail &record, QVBoxLayout *column) : record_(record), column_(column) {}

    void build(const QString &kind)
    {
        // The match is exact and case-sensitive, so a singular or capitalised kind ends up in
        // generic().
        if (kind == u"requests")
            request();
        else if (kind == u"orders")
            order();
        else if (kind == u"deliveries")
            delivery();
        else if (kind == u"transactions")
            transaction();
        else
            generic();
    }

private:
    // ---- Building blocks ---------------------------------------------------------------

    QVBoxLayout *section(const char *headingKey)
    {
        // The card has no parent until addWidget() below hands it to the column's widget. It joins
        // the column at once, still empty, so the order of section() calls is the order on the
        // page; the caller then fills the returned layout.
        auto *card = new QFrame;
        card->setObjectName(QStringLiteral("section_") + QString::fromLatin1(headingKey));
        card->setProperty("kind", QStringLiteral("card"));
        auto *rows = ui::paddedColumn(card, {14, 14, 14, 14}, 0);
        QLabel *heading = mutedLabel(i18n::tr(headingKey), 12, QFont::Bold);
        heading->setObjectName(QStringLiteral("sectionHeading"));
        rows->addWidget(heading);
        rows->addSpacing(4);
        column_->addWidget(card);
        column_->addSpacing(12);
        return rows;
    }

    static void kv(QVBoxLayout *rows, const char *labelKey, const QString &value)
    {
        // The value is named after its label key, as in "value_rec.total". These names are not
        // unique: an order with lines shows its total both under payment and under the items, so a
        // lookup has to start from the right section.
        ui::addDetailRow(rows, i18n::tr(labelKey), value, kLabelWidth)
            ->setObjectName(QStringLiteral("value_") + QString::fromLatin1(labelKey));
    }

    void statusRow(QVBoxLayout *rows) const
    {
        // kv() takes text only, so the pill gets a holder of its own; the stretch after it keeps
        // the pill at its natural width instead of filling the row.
        auto *holder = new QWidget;
        auto *line = new QHBoxLayout(holder);
        line->setContentsMargins(0, 0, 0, 0);
        Pill *pill = entity_list::makePill(
            entity_list::recordStatusPill(record_.statusName, record_.statusColor, record_.status));
        pill->setObjectName(QStringLiteral("statusPill"));
        line->addWidget(pill);
        line->addStretch(1);
        rows->addWidget(ui::detailRow(i18n::tr("common.status"), holder, kLabelWidth));
    }

    static void text(QVBoxLayout *rows, const QString &paragraph)
    {
        QLabel *shown = wrappedLabel(paragraph, 13.5);
        shown->setObjectName(QStringLiteral("textBlock"));
        shown->setContentsMargins(0, 3, 0, 3);
        shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
        rows->addWidget(shown);
    }

    void textSection(const char *headingKey, const QString &paragraph)
    {
        // The check comes before section() because that call already puts a card on the page; an
        // empty text would otherwise leave a heading with nothing below it.
        if (!paragraph.isEmpty())
            text(section(headingKey), paragraph);
    }

    // A compact list row: title over subtitle, an optional widget at the right.
    static void lineRow(QVBoxLayout *rows, const QString &title, const QString &subtitle, QWidget *trailing)
    {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("lineRow"));
        auto *line = ui::paddedRow(row, {0, 4, 0, 4}, 10);
        auto *texts = ui::columnIn(line, 1, 1);
        QLabel *name = wrappedLabel(title, 13.5, QFont::Medium);
        name->setObjectName(QStringLiteral("lineTitle"));
        texts->addWidget(name);
        QLabel *detail = mutedLabel(subtitle, 12);
        detail->setObjectName(QStringLiteral("lineSubtitle"));
        texts->addWidget(detail);
        // Null is allowed and leaves the whole width to the two texts. A widget passed in loses
        // any object name it had and belongs to the row from here on.
        if (trailing) {
            trailing->setObjectName(QStringLiteral("lineTrailing"));
            line->addWidget(trailing, 0, Qt::AlignVCenter);
        }
        rows->addWidget(row);
    }

    // Takes minor units and applies the record's own currency; an amount in another currency, such
    // as the estimate in request(), has to bypass it.
    QString money(qint64 minor) const { return ::money::shown(minor, record_.currency); }

    // ---- Layouts -----------------------------------------------------------------------

    void request()
    {
        QVBoxLayout *main = section("rec.mainInfo");
        kv(main, "rec.customer", dashIfNone(record_.customer));
        kv(main, "req.type", coded(record_.requestType, "recf.rt."));
        kv(main, "recf.priority", coded(record_.priority, "recf.prio."));
        statusRow(main);

        QVBoxLayout *extra = section("rec.extraInfo");
        kv(extra, "req.desiredDate", dateOf(record_.desiredDate));
        kv(extra, "req.sourceChannel", coded(record_.sourceChannel, "recf.sc."));
        // The estimate is always in the home currency.
        kv(extra, "req.estimatedValue", record_.estimatedValue ? ::money::shown(*record_.estimatedValue, QStringLiteral("AMD"))
                                                               : i18n::kDash);
        kv(extra, "recf.assignedTo", dashIfNone(record_.assignee));
        kv(extra, "rec.createdAt", dateOf(record_.createdAt));

        textSection("req.subject", record_.subject);
        textSection("common.description", record_.description);

        if (!record_.items.isEmpty()) {
            QVBoxLayout *items = section("rec.items");
            for (const RecordDetailLine &line : record_.items) {
                // With the quantity text "3", the unit "pcs" and the requirement "Fragile" the row
                // reads "3 pcs · Fragile"; without a requirement it stops after the unit.
                QString subtitle = quantityOf(line) + QLatin1Char(' ') + line.unit;
                if (!line.specialRequirements.isEmpty())
                    subtitle += QStringLiteral(" · ") + line.specialRequirements;
                // A request line can name its goods in three ways; the item's name wins over the
                // product's, and the custom name is the last resort.
                lineRow(items, firstText({line.itemName, line.productName, line.customItemName}), subtitle, nullptr);
            }
        }
        textSection("contacts.notes", record_.notes);
    }

    void order()
    {
        QVBoxLayout *info = section("rec.orderInfo");
        kv(info, "rec.customer", dashIfNone(record_.customer));
        kv(info, "rec.orderType", coded(record_.orderType, "recf.ot."));
        statusRow(info);
        kv(info, "rec.createdAt", dateOf(record_.createdAt));

        // A missing total is shown as an amount of 0, not as a dash, and the same figure is used
        // in the payment card and below the lines. generic() treats this differently and drops the
        // row.
        const qint64 total = record_.total.value_or(0);
        QVBoxLayout *payment = section("rec.paymentInfo");
        kv(payment, "rec.total", money(total));
        kv(payment, "rec.amountPaid", money(record_.amountPaid));
        // The due amount is read from the record like the other sums; nothing here derives it from
        // total and paid.
        kv(payment, "rec.amountDue", money(record_.amountDue));
        kv(payment, "recf.paymentStatus", coded(record_.paymentStatus, "recf.ps."));
        kv(payment, "rec.paymentDueDate", dateOf(record_.paymentDueDate));

        QVBoxLayout *delivery = section("rec.deliveryInfo");
        kv(delivery, "rec.requiresDelivery", i18n::tr(record_.requiresDelivery ? "common.yes" : "common.no"));
        kv(delivery, "recf.deliveryType", coded(record_.deliveryType, "recf.dt."));
        kv(delivery, "rec.requestedDate", dateOf(record_.requestedDeliveryDate));
        kv(delivery, "contacts.addressLine1", dashIfNone(record_.addressLine1));
        kv(delivery, "contacts.city", dashIfNone(record_.city));

        kv(section("rec.assignment"), "recf.assignedTo", dashIfNone(record_.assignee));

        if (!record_.items.isEmpty()) {
            QVBoxLayout *items = section("rec.items");
            for (const RecordDetailLine &line : record_.items) {
                // The subtitle starts with quantity × unit price and grows only by amounts above
                // zero: a line with tax but no discount reads "2 × price · tax: amount". The line
                // total comes from the record and is not computed from these parts.
                QStringList parts{QString(quantityOf(line) + QStringLiteral(" × ") + money(line.unitPrice))};
                if (line.discount > 0)
                    parts.append(i18n::tr("rec.discount") + QStringLiteral(": ") + money(line.discount));
                if (line.tax > 0)
                    parts.append(i18n::tr("rec.tax") + QStringLiteral(": ") + money(line.tax));
                QLabel *lineTotal = wrappedLabel(money(line.lineTotal), 13.5, QFont::DemiBold);
                // The amount stays on one line; the title beside it is the part that wraps when
                // space is short.
                lineTotal->setWordWrap(false);
                lineRow(items, firstText({line.itemName, line.productName}), parts.join(QStringLiteral(" · ")), lineTotal);
            }
            // The sums sit inside the items card, so an order without lines shows no subtotal,
            // discount or shipping, only the total in the payment card.
            items->addSpacing(7);
            items->addWidget(makeDivider());
            items->addSpacing(7);
            kv(items, "rec.subtotal", money(record_.subtotal));
            kv(items, "rec.discount", QStringLiteral("-") + money(record_.discount));
            kv(items, "rec.shipping", money(record_.shipping));
            kv(items, "rec.total", money(total));
        }
        textSection("rec.internalNotes", record_.notes);
        textSection("rec.customerNotes", record_.customerNotes);
    }

    void delivery()
    {
        QVBoxLayout *info = section("rec.deliveryInfo");
        kv(info, "rec.order", dashIfNone(record_.orderNumber));
        kv(info, "rec.customer", dashIfNone(record_.customer));
        kv(info, "recf.deliveryType", coded(record_.deliveryType, "recf.dt."));
        statusRow(info);

        QVBoxLayout *schedule = section("rec.schedule");
        kv(schedule, "deliv.scheduledDate", dateOf(record_.scheduledDate));
        // Collects just the ends that are known: "09:00" and "12:00" give "09:00 – 12:00", a lone
        // start gives "09:00" without a separator, and neither gives the dash.
        QStringList slot;
        for (const QString &time : {record_.timeStart, record_.timeEnd}) {
            if (!time.isEmpty())
                slot.append(time);
        }
        kv(schedule, "deliv.timeSlot", slot.isEmpty() ? i18n::kDash : slot.join(QStringLiteral(" – ")));
        kv(schedule, "recf.assignedTo", dashIfNone(record_.assignee));

        QVBoxLayout *extra = section("rec.extraInfo");
        kv(extra, "deliv.carrier", dashIfNone(record_.carrier));
        kv(extra, "deliv.tracking", dashIfNone(record_.trackingNumber));
        kv(extra, "contacts.addressLine1", dashIfNone(record_.addressLine1));
        kv(extra, "contacts.city", dashIfNone(record_.city));

        if (!record_.items.isEmpty()) {
            QVBoxLayout *items = section("rec.items");
            for (const RecordDetailLine &line : record_.items) {
                // A line carries only a status word, not the name and colour that statusRow()
                // passes for the whole record; an empty word is shown as pending so that the row
                // still gets a pill.
                const QString status = line.status.isEmpty() ? QStringLiteral("pending") : line.status;
                lineRow(items, firstText({line.itemName}), quantityOf(line),
                        entity_list::makePill(entity_list::statusPill(status)));
            }
        }
        textSection("contacts.notes", record_.notes);
    }

    void transaction()
    {
        QVBoxLayout *main = section("rec.mainInfo");
        kv(main, "rec.customer", dashIfNone(record_.customer));
        kv(main, "rec.order", dashIfNone(record_.orderNumber));
        kv(main, "rec.txnType", coded(record_.transactionType, "recf.tt."));
        statusRow(main);

        QVBoxLayout *payment = section("rec.paymentInfo");
        // The amount is formatted as stored; the transaction type in the card above does not
        // affect its sign here.
        kv(payment, "rec.amount", money(record_.amount));
        kv(payment, "rec.payMethod", coded(record_.paymentMethod, "recf.pm."));
        kv(payment, "rec.date", dateOf(record_.transactionDate));
        kv(payment, "rec.reference", dashIfNone(record_.paymentReference));
        kv(payment, "rec.processedBy", dashIfNone(record_.processedBy));

        textSection("contacts.notes", record_.notes);
    }

    void generic()
    {
        // An unknown kind gets no cards: the rows go straight into the page column, and total and
        // notes appear only when the record has them.
        kv(column_, "rec.customer", dashIfNone(record_.customer));
        statusRow(column_);
        if (record_.total)
            kv(column_, "rec.total", money(*record_.total));
        if (!record_.notes.isEmpty())
            kv(column_, "contacts.notes", record_.notes);
    }

    // A reference, not a copy: the record must outlive this object. buildBody() ensures that by
    // using Blocks as a temporary within one statement; the widgets it made stay with the column.
    const RecordDetail &record_;
    QVBoxLayout *column_;
};

// A state text or spinner centred in a box of the given height (0: as tall as there is room).
QWidget *centred(QWidget *inner, int height)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(inner, 0, Qt::AlignCenter);
    if (height > 0)
        box->setFixedHeight(height);
    return box;
}

} // namespace

RecordDetailScreen::RecordDetailScreen(QString kind, int id, QString title, QWidget *parent)
    : QWidget(parent), kind_(std::move(kind)), id_(id), title_(std::move(title)), hosted_(DialogHosted::of(parent))
{
    // hosted_ was already worked out from the parent in the initializer list, so the parent has to
    // be given at construction; moving the widget into a dialog later would not change its
    // framing.
    setObjectName(QStringLiteral("recordDetail"));
    auto *outer = ui::bareColumn(this);
    auto *holder = new QWidget;
    slot_ = new QVBoxLayout(holder);
    slot_->setContentsMargins(0, 0, 0, 0);
    if (hosted_) {
        outer->addWidget(new DialogShell(title_, holder, {}, nullptr, QMargins(16, 16, 16, 16)));
    } else {
        setProperty("kind", QStringLiteral("page"));
        QLabel *heading = wrappedLabel(title_, 19, QFont::Bold);
        heading->setObjectName(QStringLiteral("recordDetailTitle"));
        heading->setProperty("kind", QStringLiteral("appBarTitle"));
        heading->setContentsMargins(20, 16, 20, 8);
        outer->addWidget(heading);
        outer->addWidget(holder, 1);
    }
    // Neither record_ nor error_ is set yet, so this draws the spinner. It needs slot_ and
    // hosted_, which is why both are ready before this call and before load() starts.
    rebuild();
    utils::detached(load(), "record detail");
}

QCoro::Task<void> RecordDetailScreen::load()
{
    // The user can close the page while the request runs. After the co_await no member may be
    // touched until this pointer has been checked.
    QPointer self(this);
    Fetched<RecordDetail> stored = co_await RecordsArea::loadDetail(kind_, id_);
    if (!self)
        co_return;
    // Exactly one of the two fields gets set, and that ends the loading state for good, since
    // load() has no other caller here.
    if (stored.ok())
        record_ = std::move(stored.value);
    else
        error_ = stored.failure;
    rebuild();
}

void RecordDetailScreen::rebuild()
{
    // The old body goes only when control returns to the event loop, so it shares slot_ with its
    // successor for a moment.
    if (content_)
        content_->deleteLater();
    content_ = buildBody();
    // On a page the body stretches over the free height; in a dialog it keeps its own, which the
    // dialog then follows.
    slot_->addWidget(content_, hosted_ ? 0 : 1);
}

QWidget *RecordDetailScreen::buildBody()
{
    const int boxHeight = hosted_ ? kStateBoxHeight : 0;
    // An error is tested before the missing record, because after a failed load record_ is empty
    // too and the spinner would turn forever.
    if (error_) {
        QLabel *message = wrappedLabel(*error_, 14);
        message->setObjectName(QStringLiteral("recordDetailError"));
        message->setAlignment(Qt::AlignCenter);
        return centred(message, boxHeight);
    }
    if (!record_) {
        auto *spinner = new ProgressSpinner;
        spinner->setObjectName(QStringLiteral("recordDetailSpinner"));
        return centred(spinner, boxHeight);
    }
    auto *blocks = new QWidget;
    blocks->setObjectName(QStringLiteral("recordDetailBlocks"));
    auto *column = ui::paddedColumn(blocks, {hosted_ ? QMargins() : QMargins(16, 16, 16, 16)}, 0);
    Blocks(*record_, column).build(kind_);
    if (hosted_)
        return blocks;
    // The stretch keeps the cards of a short record at the top of the page; a longer one scrolls.
    // The dialog branch returns the bare column instead.
    column->addStretch(1);
    return new ScrollBody(blocks);
}

namespace record_detail {

QCoro::Task<void> open(QWidget *parent, QString kind, int id, QString title)
{
    // The builder holds its own copies of kind, id and title. The host it receives must be passed
    // on as the parent, as the screen finds out through it that it sits in a dialog.
    const responsive::ContentBuilder build = [kind, id, title](QWidget *host) -> QWidget * {
        return new RecordDetailScreen(kind, id, title, host);
    };
    responsive::FormRouteOptions options;
    options.barrierDismissible = true;
    options.fitHeight = true;
    options.maxWidth = 800;
    // The page is read-only and reports nothing back, so the route's bool result is dropped; only
    // its closing matters.
    co_await responsive::openFormRoute<bool>(parent, build, options);
}

} // namespace record_detail
