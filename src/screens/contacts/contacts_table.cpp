/*
 * Turns contacts into what the list shows: a set of columns for the wide table and a card for a
 * narrow window. `columns` chooses the columns by view and gives each a function that makes one
 * cell from one contact; many of these go through the helpers in contact_cells, which settle text,
 * colour and the dash for missing data. Actions and finance summaries are copied into those
 * functions, so cells do not depend on the input struct after the call. The tile takes the reach
 * number and the status colour from the same helpers as the table and reports ticks through its
 * callback.
 */
#include "screens/contacts/contacts_table.h"

#include "areas/contacts/contact_requests.h"
#include "custom_fields/values.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/elided_label.h"
#include "ui/initials_avatar.h"
#include "ui/network_image.h"
#include "ui/plain_label.h"
#include "utils/detached.h"
#include "widgets/clamp_text.h"
#include "widgets/custom_fields.h"
#include "widgets/pill.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <limits>

namespace {

const QColor kCyan = QColor::fromRgb(0x06B6D4);
using contacts_table::kIndigo;
const QColor kViolet = QColor::fromRgb(0x8B5CF6);
const QColor kLeadAvatar = QColor::fromRgb(0xEA580C);
const QColor kCustomerAvatar = QColor::fromRgb(0x16A34A);
constexpr int kActionWidth = 36;   // one cell button with its gap
// Added once to the actions column, whatever the number of buttons: three buttons need 3 * 36 + 28
// = 136.
constexpr int kActionPadding = 28;
constexpr int kTileAvatar = 40;
// `clamp` and `clampedCell` pass the same slack, so a text that shows "…" is also the one that
// gets the click.
constexpr int kClampSlack = 10;


// Blanks alone count as empty, but a text that has content is returned as it is, untrimmed.
QString orDash(const std::optional<QString> &text)
{
    return text && !text->trimmed().isEmpty() ? *text : i18n::kDash;
}

// The mobile number, else the phone number; none when both are empty.
std::optional<QString> reachNumber(const Contact &c)
{
    // The order of the list is the preference: the phone is looked at when the mobile is unset or
    // blank.
    for (const auto *number : {&c.mobile, &c.phone}) {
        if (*number && !(*number)->trimmed().isEmpty())
            return **number;
    }
    return std::nullopt;
}

// An unset text becomes an empty one, so both reach the clamping in the same form.
TableCell clamped(const std::optional<QString> &text, int maxChars)
{
    return contact_cells::clampedCell(text.value_or(QString()), maxChars);
}

PillInfo badge(const QString &label, const QColor &color) { return PillInfo{label, color, false}; }

QString avatarName(const Contact &c)
{
    // The outer trim removes the joining blank when one of the names is empty; with both empty the
    // avatar gets "#" instead of nothing.
    const QString name = QString(c.firstName.trimmed() + QLatin1Char(' ') + c.lastName.trimmed()).trimmed();
    return name.isEmpty() ? QStringLiteral("#") : name;
}

// The contact's picture over its initials, or the initials alone.
QWidget *avatar(const Contact &c, int size)
{
    // Built in either case: it is the whole avatar without a picture URL and the fallback of the
    // image with one.
    auto *initials = new InitialsAvatar(avatarName(c), size, c.isLead() ? kLeadAvatar : kCustomerAvatar);
    const QString &url = c.avatarUrl;
    if (url.isEmpty())
        return initials;
    NetworkImageOptions options;
    options.circle = true;
    options.description = c.fullName();
    auto *image = new NetworkImage(contact_requests::publicUrl(url), QSize(size, size), options);
    image->setFallback(initials);
    return image;
}

} // namespace

// ---- Cells ------------------------------------------------------------------------

namespace contact_cells {

QString clamp(const QString &text, int maxChars)
{
    // The cut is reported beside the text, so the ellipsis is added here and just for a text that
    // was really shortened.
    const ClampText::Piece piece = ClampText::clamp(text, maxChars, kClampSlack);
    return piece.clamped ? piece.text + QStringLiteral("…") : piece.text;
}

TableCell clampedCell(const QString &text, int maxChars)
{
    TableCell cell = TableCell::of(clamp(text, maxChars));
    // Clamped a second time because the cell's string no longer tells a cut from a text that ends
    // in "…" by itself.
    if (ClampText::clamp(text, maxChars, kClampSlack).clamped) {
        // The handler holds its own copy of the full text, since the click comes long after `text`
        // has gone out of scope.
        const QString whole = text.trimmed();
        cell.onTextTap = [whole](QWidget *table) { utils::detached(ClampText::openFull(table, whole), "full text"); };
    }
    return cell;
}

QColor statusColor(const std::optional<QString> &color)
{
    // Static, so the pattern is built once and not for every cell. The anchors demand the whole
    // form: "#1A2B3C" passes, while "#FFF" and "red" fall back to the accent.
    static const QRegularExpression hex(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    if (color && hex.match(*color).hasMatch())
        return QColor(*color);
    return T::accent;
}

TableCell status(const Contact &c)
{
    // Without a status name there is no pill, even if a colour is set.
    if (!c.statusName)
        return TableCell::of(i18n::kDash);
    return TableCell::ofPill(badge(*c.statusName, statusColor(c.statusColor)));
}

TableCell type(const Contact &c)
{
    // There are two outcomes: a contact that is not a lead is labelled a customer.
    return TableCell::ofPill(c.isLead() ? badge(i18n::tr("contacts.leads"), palette::amber)
                                        : badge(i18n::tr("contacts.customers"), palette::green));
}

TableCell score(std::optional<qint64> score)
{
    // A missing score is shown as 0 and so gets a red pill, whereas the tile leaves a missing
    // score out. The limits belong to the upper band: 70 is green, 69 and 40 are amber, 39 is red.
    const qint64 value = score.value_or(0);
    const QColor color = value >= 70 ? palette::green : value >= 40 ? palette::amber : palette::red;
    return TableCell::ofPill(badge(QString::number(value), color));
}

TableCell money(const std::optional<FinanceSummary> &summary, const QString &kind)
{
    // No summary is kept apart from a summary of zeros: the first gives a muted dash, the second a
    // muted "0.00 AMD".
    if (!summary) {
        TableCell cell = TableCell::of(i18n::kDash);
        cell.color = T::muted;
        return cell;
    }
    // A kind other than "debit" and "credit" reads the balance here, but the colour below needs
    // the exact word "balance".
    const double value = kind == u"debit" ? summary->debit : kind == u"credit" ? summary->credit : summary->balance;
    QColor color = T::muted;
    // Debit is red and credit green when above zero. The balance goes by its sign: 1500 is red,
    // -1500 is green, and both are bold; zero stays muted and plain.
    if (kind == u"debit" && value > 0)
        color = palette::red;
    else if (kind == u"credit" && value > 0)
        color = palette::green;
    else if (kind == u"balance" && value != 0)
        color = value > 0 ? palette::red : palette::green;
    TableCell cell = TableCell::of(QString::number(value, 'f', 2) + QStringLiteral(" AMD"));
    cell.color = color;
    cell.bold = value != 0;
    return cell;
}

int communicationsCount(const Contact &c)
{
    // Added as 64-bit numbers and then held between 0 and the largest int, so the narrowing cast
    // cannot wrap a huge sum into a negative badge.
    const qint64 count = c.communicationsCount + c.socialMessagesCount;
    return int(qBound(qint64(0), count, qint64(std::numeric_limits<int>::max())));
}

TableCell lastContacted(const Contact &c)
{
    const std::optional<QDateTime> &at = c.lastContactedAt;
    // A missing date reads as the translated "never" instead of the dash used in other columns.
    return TableCell::of(at ? i18n::fmtShortDate(*at) : i18n::tr("customers.never"));
}

} // namespace contact_cells

// ---- Columns and tiles ---------------------------------------------------------------

namespace contacts_table {

QList<TableColumnDef<Contact>> columns(const ContactsColumnsInput &input)
{
    using Col = TableColumnDef<Contact>;
    QList<Col> cols;
    // Columns appear in the order of these calls. The name has to stay first, because kFrozenLeft
    // freezes one column, and the actions last.
    const auto add = [&cols](const QString &label, std::function<TableCell(const Contact &)> cell,
                             std::optional<double> width = std::nullopt) {
        cols.append(Col{label, std::move(cell), false, width, std::nullopt});
    };
    add(i18n::tr("common.name"), [](const Contact &c) { return contact_cells::clampedCell(c.fullName(), 26); },
        210);
    add(i18n::tr("contacts.mobile"), [](const Contact &c) { return TableCell::of(orDash(reachNumber(c))); });
    // One column for each listed definition, placed between the mobile number and the email. The
    // definition is captured by value because the function runs after this loop has ended.
    for (const CustomFieldDef &def : input.listDefs) {
        add(def.fieldLabel, [def](const Contact &c) {
            const Json values = custom_field::readCustomFields(models::member(c.raw, "custom_fields"));
            // A named variable keeps the UTF-8 bytes alive while `constData` points into them.
            const QByteArray key = def.fieldName.toUtf8();
            return contact_cells::clampedCell(
                custom_fields::cfListCellValue(def, models::member(values, key.constData())), 30);
        });
    }
    add(i18n::tr("contacts.email"), [](const Contact &c) { return clamped(c.email, 26); });
    add(i18n::tr("contacts.company"), [](const Contact &c) { return clamped(c.contactCompanyName, 34); });

    // A copy of the hash that the money cells capture in turn; a contact whose id is not in it
    // gets the dash from `money`.
    const auto finance = input.finance;
    const auto moneyColumn = [&](const char *label, const QString &kind) {
        add(i18n::tr(label), [finance, kind](const Contact &c) {
            const auto it = finance.constFind(c.id);
            return contact_cells::money(it == finance.cend() ? std::nullopt : std::optional(*it), kind);
        });
    };
    // Each view adds its own columns here, between the company and the columns shared further
    // down.
    switch (input.view) {
    case ContactsView::customers:
        moneyColumn("customers.debit", QStringLiteral("debit"));
        moneyColumn("customers.credit", QStringLiteral("credit"));
        moneyColumn("customers.balance", QStringLiteral("balance"));
        add(i18n::tr("customers.lastPurchase"), &contact_cells::lastContacted);
        break;
    case ContactsView::leads:
        add(i18n::tr("contacts.leadSource"), [](const Contact &c) { return clamped(c.sourceName, 24); });
        add(i18n::tr("contacts.status"), &contact_cells::status);
        add(i18n::tr("leads.score"), [](const Contact &c) { return contact_cells::score(c.leadScore); });
        break;
    case ContactsView::all:
        add(i18n::tr("contacts.type"), &contact_cells::type);
        add(i18n::tr("contacts.status"), &contact_cells::status);
        add(i18n::tr("contacts.assignedTo"), [](const Contact &c) { return clamped(c.displayAssignees(), 40); });
        break;
    }
    if (input.view != ContactsView::customers) {
        add(i18n::tr("c2.created"), [](const Contact &c) {
            return TableCell::of(c.createdAt ? i18n::fmtDate(*c.createdAt) : i18n::kDash);
        }, 110);
    }

    // The buttons a row may show: at most one of convert and revert.
    const ContactRowActions actions = input.actions;
    // Setting `open` adds a button in the customers view alone; in the other views it neither
    // shows in this column nor counts towards its width.
    const bool profileButton = input.view == ContactsView::customers && actions.open;
    // Counts the buttons for the column width, with convert and revert as one since isLead decides
    // between them. In the customers view with every action set this is 7, so the column is 7 * 36
    // + 28 = 280 wide. A new button in the list below has to be counted here too.
    const int offered = int(profileButton) + int(bool(actions.communications)) + int(bool(actions.addTask))
                        + int(bool(actions.view)) + int(bool(actions.edit))
                        + int(bool(actions.convert) || bool(actions.revert)) + int(bool(actions.remove));
    const auto action = [](const char *icon, const QColor &color, const QString &tip,
                           const std::function<void(const Contact &)> &run, const Contact &c) {
        // The click holds copies of the handler and the contact, so it still works after the page
        // of rows is replaced, with the contact as it was when the cell was made.
        return CellAction{QString::fromLatin1(icon), color, tip, [run, c] { run(c); }};
    };
    add(i18n::tr("common.actions"), [actions, action, profileButton](const Contact &c) {
        QList<CellAction> list;
        if (profileButton)
            list.append(action("person", T::accent, i18n::tr("nav.company.profile"), actions.open, c));
        if (actions.communications) {
            CellAction comms = action("forum", T::accent, i18n::tr("c2.communications"), actions.communications, c);
            comms.count = contact_cells::communicationsCount(c);
            list.append(comms);
        }
        if (actions.view)
            list.append(action("visibility", kCyan, i18n::tr("common.view"), actions.view, c));
        if (actions.addTask)
            list.append(action("event_available", kViolet, i18n::tr("c2.addTask"), actions.addTask, c));
        if (actions.edit)
            list.append(action("edit", kIndigo, i18n::tr("common.edit"), actions.edit, c));
        // Convert needs a lead and revert a contact that is not one, so even in the mixed view a
        // row shows the one that fits it.
        if (actions.convert && c.isLead())
            list.append(action("how_to_reg", palette::green, i18n::tr("contacts.convert"), actions.convert, c));
        if (actions.revert && !c.isLead())
            list.append(action("person_remove", palette::amber, i18n::tr("c2.revert"), actions.revert, c));
        if (actions.remove)
            list.append(action("delete", palette::red, i18n::tr("common.delete"), actions.remove, c));
        // With no action set the width is still that of one button, 1 * 36 + 28 = 64.
        return TableCell::ofActions(list);
    }, qMax(offered, 1) * kActionWidth + kActionPadding);
    return cols;
}

// The tile is returned without a parent, so the caller has to place it in a layout or delete it.
QWidget *tile(const Contact &c, bool selected, std::function<void(bool selected)> toggle)
{
    auto *tile = new QFrame;
    tile->setObjectName(QStringLiteral("contactTile"));
    tile->setAccessibleName(c.fullName());
    auto *row = ui::paddedRow(tile, {12, 10, 14, 10}, 10);

    auto *tick = new QCheckBox;
    tick->setObjectName(QStringLiteral("tileCheck"));
    tick->setAccessibleName(c.fullName());
    // `setChecked` does not emit `clicked`, so giving the box its first state does not report a
    // change of selection.
    tick->setChecked(selected);
    // Queued: the new selection rebuilds the cards, this one included.
    QObject::connect(tick, &QCheckBox::clicked, tick, [toggle = std::move(toggle)](bool on) { toggle(on); },
                     Qt::QueuedConnection);
    row->addWidget(tick);
    row->addWidget(avatar(c, kTileAvatar));

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *title = plainLabel(c.fullName(), 14, QFont::DemiBold);
    title->setObjectName(QStringLiteral("tileTitle"));
    texts->addWidget(title);
    // Absent parts are skipped before joining, so no separator is left hanging. A lead with no
    // number, an email, a company and a score of 82 reads "email · company · ★ 82".
    QStringList parts;
    if (const auto reach = reachNumber(c))
        parts.append(*reach);
    else if (c.email && !c.email->isEmpty())
        parts.append(*c.email);
    if (c.contactCompanyName && !c.contactCompanyName->isEmpty())
        parts.append(*c.contactCompanyName);
    if (c.isLead() && c.leadScore)
        parts.append(QStringLiteral("★ ") + QString::number(*c.leadScore));
    auto *subtitle = new ElidedLabel(parts.join(QStringLiteral(" · ")));
    subtitle->setObjectName(QStringLiteral("tileSubtitle"));
    subtitle->setFont(theme::font(12.5));
    subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(T::muted.name(QColor::HexArgb)));
    texts->addWidget(subtitle);
    // The stretch gives the texts the spare width, which pushes the status pill to the right edge.
    row->addLayout(texts, 1);
    if (c.statusName)
        row->addWidget(new Pill(*c.statusName, contact_cells::statusColor(c.statusColor)));
    return tile;
}

} // namespace contacts_table
