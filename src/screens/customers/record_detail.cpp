#include "screens/customers/record_detail.h"

#include "areas/customers/records_area.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "screens/customers/record_forms.h"
#include "theme.h"
#include "ui/detail_rows.h"
#include "ui/dialog_hosted.h"
#include "ui/plain_label.h"
#include "ui/progress_spinner.h"
#include "ui/scroll_body.h"
#include "utils/detached.h"
#include "ui/responsive.h"
#include "widgets/dialog_shell.h"
#include "widgets/entity_list.h"
#include "widgets/pill.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr int kLabelWidth = 140;
constexpr int kStateBoxHeight = 120;


const Json &field(const Json &record, const char *key) { return models::member(record, key); }

// A line-list or amount read as a decimal number: 0 when it is not one.
double decimalOf(const Json &value) { return models::asDouble(value); }

// The label of a coded value, or the code in readable form when the dictionary lacks it.
QString coded(const Json &record, const char *key, const char *prefix)
{
    const QString value = models::asString(field(record, key));
    if (value.trimmed().isEmpty())
        return entity_list::kDash;
    return i18n::codeLabel(QString::fromLatin1(prefix), value);
}

QString plain(const Json &record, const char *key)
{
    const Json &value = field(record, key);
    return value.is_null() ? entity_list::kDash : models::asString(value);
}

QString dateOf(const Json &record, const char *key)
{
    const std::optional<QDateTime> at = models::asDate(field(record, key));
    return at ? i18n::fmtDate(*at) : entity_list::kDash;
}

// A name key, or the two name parts when the key is missing or null.
QString nameOf(const Json &record, const char *key, const char *firstKey, const char *lastKey)
{
    const Json &name = field(record, key);
    return name.is_null() ? entity_list::fullName(record, firstKey, lastKey) : models::asString(name);
}

QString customerOf(const Json &record)
{
    return nameOf(record, "customer_name", "customer_first_name", "customer_last_name");
}

QString assigneeOf(const Json &record)
{
    return nameOf(record, "assigned_to_name", "assigned_first_name", "assigned_last_name");
}

// The record's currency, "AMD" when it has none.
Json currencyOf(const Json &record)
{
    const QString currency = models::asString(field(record, "currency"));
    return Json(currency.isEmpty() ? QStringLiteral("AMD") : currency);
}

QString quantityOf(const Json &line) { return record_forms::trimNumber(decimalOf(field(line, "quantity"))); }

QList<const Json *> linesOf(const Json &record)
{
    QList<const Json *> lines;
    const Json &items = field(record, "items");
    if (items.is_array()) {
        for (const Json &line : items) {
            if (line.is_object())
                lines.append(&line);
        }
    }
    return lines;
}

// The first non-empty text of the keys, "—" when all are empty.
QString firstText(const Json &line, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const QString text = models::asString(field(line, key));
        if (!text.isEmpty())
            return text;
    }
    return entity_list::kDash;
}

// Builds the blocks of one record into a column.
class Blocks
{
public:
    Blocks(const Json &record, QVBoxLayout *column) : record_(record), column_(column) {}

    void build(const QString &kind)
    {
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
        auto *card = new QFrame;
        card->setObjectName(QStringLiteral("section_") + QString::fromLatin1(headingKey));
        card->setProperty("kind", QStringLiteral("card"));
        auto *rows = new QVBoxLayout(card);
        rows->setContentsMargins(14, 14, 14, 14);
        rows->setSpacing(0);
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
        ui::addDetailRow(rows, i18n::tr(labelKey), value, kLabelWidth)
            ->setObjectName(QStringLiteral("value_") + QString::fromLatin1(labelKey));
    }

    void statusRow(QVBoxLayout *rows) const
    {
        auto *holder = new QWidget;
        auto *line = new QHBoxLayout(holder);
        line->setContentsMargins(0, 0, 0, 0);
        Pill *pill = entity_list::makePill(entity_list::recordStatusPill(record_));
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

    void textSection(const char *headingKey, const char *key)
    {
        const QString paragraph = models::asString(field(record_, key));
        if (!paragraph.isEmpty())
            text(section(headingKey), paragraph);
    }

    // A compact list row: title over subtitle, an optional widget at the right.
    static void lineRow(QVBoxLayout *rows, const QString &title, const QString &subtitle, QWidget *trailing)
    {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("lineRow"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 4, 0, 4);
        line->setSpacing(10);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(1);
        QLabel *name = wrappedLabel(title, 13.5, QFont::Medium);
        name->setObjectName(QStringLiteral("lineTitle"));
        texts->addWidget(name);
        QLabel *detail = mutedLabel(subtitle, 12);
        detail->setObjectName(QStringLiteral("lineSubtitle"));
        texts->addWidget(detail);
        line->addLayout(texts, 1);
        if (trailing) {
            trailing->setObjectName(QStringLiteral("lineTrailing"));
            line->addWidget(trailing, 0, Qt::AlignVCenter);
        }
        rows->addWidget(row);
    }

    QString money(const Json &value) const { return entity_list::money(value, currencyOf(record_)); }
    QString money(const char *key) const { return money(field(record_, key)); }

    // ---- Layouts -----------------------------------------------------------------------

    void request()
    {
        QVBoxLayout *main = section("rec.mainInfo");
        kv(main, "rec.customer", customerOf(record_));
        kv(main, "req.type", coded(record_, "request_type", "recf.rt."));
        kv(main, "recf.priority", coded(record_, "priority", "recf.prio."));
        statusRow(main);

        QVBoxLayout *extra = section("rec.extraInfo");
        kv(extra, "req.desiredDate", dateOf(record_, "desired_date"));
        kv(extra, "req.sourceChannel", coded(record_, "source_channel", "recf.sc."));
        const Json &estimate = field(record_, "estimated_value");
        // The estimate is always in the home currency.
        kv(extra, "req.estimatedValue", estimate.is_null() ? entity_list::kDash : entity_list::money(estimate, Json("AMD")));
        kv(extra, "recf.assignedTo", assigneeOf(record_));
        kv(extra, "rec.createdAt", dateOf(record_, "created_at"));

        textSection("req.subject", "subject");
        textSection("common.description", "description");

        const QList<const Json *> lines = linesOf(record_);
        if (!lines.isEmpty()) {
            QVBoxLayout *items = section("rec.items");
            for (const Json *line : lines) {
                QString subtitle = quantityOf(*line) + QLatin1Char(' ') + models::asString(field(*line, "unit"));
                const QString needs = models::asString(field(*line, "special_requirements"));
                if (!needs.isEmpty())
                    subtitle += QStringLiteral(" · ") + needs;
                lineRow(items, firstText(*line, {"item_name", "product_name", "custom_item_name"}), subtitle, nullptr);
            }
        }
        textSection("contacts.notes", "notes");
    }

    void order()
    {
        QVBoxLayout *info = section("rec.orderInfo");
        kv(info, "rec.customer", customerOf(record_));
        kv(info, "rec.orderType", coded(record_, "order_type", "recf.ot."));
        statusRow(info);
        kv(info, "rec.createdAt", dateOf(record_, "created_at"));

        QVBoxLayout *payment = section("rec.paymentInfo");
        kv(payment, "rec.total", money("total_amount"));
        kv(payment, "rec.amountPaid", money("amount_paid"));
        kv(payment, "rec.amountDue", money("amount_due"));
        kv(payment, "recf.paymentStatus", coded(record_, "payment_status", "recf.ps."));
        kv(payment, "rec.paymentDueDate", dateOf(record_, "payment_due_date"));

        QVBoxLayout *delivery = section("rec.deliveryInfo");
        kv(delivery, "rec.requiresDelivery",
           i18n::tr(models::asBool(field(record_, "requires_delivery")) ? "common.yes" : "common.no"));
        kv(delivery, "recf.deliveryType", coded(record_, "delivery_type", "recf.dt."));
        kv(delivery, "rec.requestedDate", dateOf(record_, "requested_delivery_date"));
        kv(delivery, "contacts.addressLine1", plain(record_, "delivery_address_line1"));
        kv(delivery, "contacts.city", plain(record_, "delivery_city"));

        kv(section("rec.assignment"), "recf.assignedTo", assigneeOf(record_));

        const QList<const Json *> lines = linesOf(record_);
        if (!lines.isEmpty()) {
            QVBoxLayout *items = section("rec.items");
            for (const Json *line : lines) {
                QStringList parts{QString(quantityOf(*line) + QStringLiteral(" × ") + money(field(*line, "unit_price")))};
                const Json &discount = field(*line, "discount_amount");
                if (decimalOf(discount) > 0)
                    parts.append(i18n::tr("rec.discount") + QStringLiteral(": ") + money(discount));
                const Json &tax = field(*line, "tax_amount");
                if (decimalOf(tax) > 0)
                    parts.append(i18n::tr("rec.tax") + QStringLiteral(": ") + money(tax));
                QLabel *total = wrappedLabel(money(field(*line, "line_total")), 13.5, QFont::DemiBold);
                total->setWordWrap(false);
                lineRow(items, firstText(*line, {"item_name", "product_name"}), parts.join(QStringLiteral(" · ")),
                        total);
            }
            items->addSpacing(7);
            items->addWidget(makeDivider());
            items->addSpacing(7);
            kv(items, "rec.subtotal", money("subtotal"));
            kv(items, "rec.discount", QStringLiteral("-") + money("discount_amount"));
            kv(items, "rec.shipping", money("shipping_amount"));
            kv(items, "rec.total", money("total_amount"));
        }
        textSection("rec.internalNotes", "notes");
        textSection("rec.customerNotes", "customer_notes");
    }

    void delivery()
    {
        QVBoxLayout *info = section("rec.deliveryInfo");
        kv(info, "rec.order", plain(record_, "order_number"));
        kv(info, "rec.customer", customerOf(record_));
        kv(info, "recf.deliveryType", coded(record_, "delivery_type", "recf.dt."));
        statusRow(info);

        QVBoxLayout *schedule = section("rec.schedule");
        kv(schedule, "deliv.scheduledDate", dateOf(record_, "scheduled_date"));
        QStringList slot;
        for (const char *key : {"scheduled_time_start", "scheduled_time_end"}) {
            const QString time = models::asString(field(record_, key));
            if (!time.isEmpty())
                slot.append(time);
        }
        kv(schedule, "deliv.timeSlot", slot.isEmpty() ? entity_list::kDash : slot.join(QStringLiteral(" – ")));
        kv(schedule, "recf.assignedTo", assigneeOf(record_));

        QVBoxLayout *extra = section("rec.extraInfo");
        kv(extra, "deliv.carrier", plain(record_, "carrier"));
        kv(extra, "deliv.tracking", plain(record_, "tracking_number"));
        kv(extra, "contacts.addressLine1", plain(record_, "delivery_address_line1"));
        kv(extra, "contacts.city", plain(record_, "delivery_city"));

        const QList<const Json *> lines = linesOf(record_);
        if (!lines.isEmpty()) {
            QVBoxLayout *items = section("rec.items");
            for (const Json *line : lines) {
                QString status = models::asString(field(*line, "status"));
                if (status.isEmpty())
                    status = QStringLiteral("pending");
                lineRow(items, firstText(*line, {"item_name"}), quantityOf(*line),
                        entity_list::makePill(entity_list::statusPill(status)));
            }
        }
        textSection("contacts.notes", "notes");
    }

    void transaction()
    {
        QVBoxLayout *main = section("rec.mainInfo");
        kv(main, "rec.customer", customerOf(record_));
        kv(main, "rec.order", plain(record_, "order_number"));
        kv(main, "rec.txnType", coded(record_, "transaction_type", "recf.tt."));
        statusRow(main);

        QVBoxLayout *payment = section("rec.paymentInfo");
        kv(payment, "rec.amount", money("amount"));
        kv(payment, "rec.payMethod", coded(record_, "payment_method", "recf.pm."));
        kv(payment, "rec.date", dateOf(record_, "transaction_date"));
        kv(payment, "rec.reference", plain(record_, "payment_reference"));
        kv(payment, "rec.processedBy",
           nameOf(record_, "processed_by_name", "processed_by_first_name", "processed_by_last_name"));

        textSection("contacts.notes", "notes");
    }

    void generic()
    {
        kv(column_, "rec.customer", customerOf(record_));
        statusRow(column_);
        if (!field(record_, "total_amount").is_null())
            kv(column_, "rec.total", money("total_amount"));
        const QString notes = models::asString(field(record_, "notes"));
        if (!notes.isEmpty())
            kv(column_, "contacts.notes", notes);
    }

    const Json &record_;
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
    setObjectName(QStringLiteral("recordDetail"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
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
    rebuild();
    utils::detached(load(), "record detail");
}

QCoro::Task<void> RecordDetailScreen::load()
{
    QPointer self(this);
    Fetched<Json> stored = co_await RecordsArea::loadRecord(kind_, id_);
    if (!self)
        co_return;
    if (stored.ok())
        record_ = stored.value.is_object() ? std::move(stored.value) : Json::object();
    else
        error_ = stored.failure;
    rebuild();
}

void RecordDetailScreen::rebuild()
{
    if (content_)
        content_->deleteLater();
    content_ = buildBody();
    slot_->addWidget(content_, hosted_ ? 0 : 1);
}

QWidget *RecordDetailScreen::buildBody()
{
    const int boxHeight = hosted_ ? kStateBoxHeight : 0;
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
    auto *column = new QVBoxLayout(blocks);
    column->setSpacing(0);
    column->setContentsMargins(hosted_ ? QMargins() : QMargins(16, 16, 16, 16));
    Blocks(*record_, column).build(kind_);
    if (hosted_)
        return blocks;
    column->addStretch(1);
    return new ScrollBody(blocks);
}

namespace record_detail {

QCoro::Task<void> open(QWidget *parent, QString kind, int id, QString title)
{
    const responsive::ContentBuilder build = [kind, id, title](QWidget *host) -> QWidget * {
        return new RecordDetailScreen(kind, id, title, host);
    };
    responsive::FormRouteOptions options;
    options.barrierDismissible = true;
    options.fitHeight = true;
    options.maxWidth = 800;
    co_await responsive::openFormRoute<bool>(parent, build, options);
}

} // namespace record_detail
