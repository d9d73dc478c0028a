#include "screens/contacts/contacts_table.h"

#include "api/api_client.h"
#include "i18n/i18n.h"
#include "i18n/strings_contacts2.h"
#include "theme.h"
#include "ui/elided_label.h"
#include "ui/initials_avatar.h"
#include "ui/network_image.h"
#include "widgets/custom_fields.h"
#include "widgets/pill.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const QColor kCyan = QColor::fromRgb(0x06B6D4);
const QColor kIndigo = QColor::fromRgb(0x6366F1);
const QColor kLeadAvatar = QColor::fromRgb(0xEA580C);
const QColor kCustomerAvatar = QColor::fromRgb(0x16A34A);
constexpr double kBreakpoint = 760;
constexpr double kDefaultWidth = 170;
constexpr int kActionWidth = 36;   // one cell button with its gap
constexpr int kActionPadding = 28;
constexpr int kTileAvatar = 40;
constexpr int kClampSlack = 10;

QString trKey(const char *key) { return i18n::tr(QString::fromLatin1(key)); }
QString tr2(const char *key) { return strings_contacts2::tr2(QString::fromLatin1(key)); }

QString orDash(const std::optional<QString> &text)
{
    return text && !text->trimmed().isEmpty() ? *text : QStringLiteral("—");
}

// The mobile number, else the phone number; none when both are empty.
std::optional<QString> reachNumber(const Contact &c)
{
    for (const auto *number : {&c.mobile, &c.phone}) {
        if (*number && !(*number)->trimmed().isEmpty())
            return **number;
    }
    return std::nullopt;
}

TableCell clamped(const std::optional<QString> &text, int maxChars)
{
    return TableCell::of(contact_cells::clamp(text.value_or(QString()), maxChars));
}

PillInfo badge(const QString &label, const QColor &color) { return PillInfo{label, color, false}; }

QString avatarName(const Contact &c)
{
    const QString name = QString(c.firstName.trimmed() + QLatin1Char(' ') + c.lastName.trimmed()).trimmed();
    return name.isEmpty() ? QStringLiteral("#") : name;
}

// The contact's picture over its initials, or the initials alone.
QWidget *avatar(const Contact &c, int size)
{
    auto *initials = new InitialsAvatar(avatarName(c), size, c.isLead() ? kLeadAvatar : kCustomerAvatar);
    const QString url = models::asString(models::member(c.raw, "avatar_url"));
    if (url.isEmpty())
        return initials;
    NetworkImageOptions options;
    options.circle = true;
    options.description = c.fullName();
    auto *image = new NetworkImage(QUrl(ApiClient::instance().publicUrl(url)), QSize(size, size), options);
    image->setFallback(initials);
    return image;
}

QLabel *plainLabel(const QString &text, double pixels, QFont::Weight weight = QFont::Normal)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(theme::font(pixels, weight));
    return label;
}

} // namespace

// ---- Cells ------------------------------------------------------------------------

namespace contact_cells {

QString clamp(const QString &text, int maxChars)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("—");
    if (trimmed.size() <= maxChars)
        return trimmed;
    QString cut = trimmed.left(maxChars);
    const qsizetype blank = cut.lastIndexOf(QRegularExpression(QStringLiteral("\\s")));
    if (blank >= 0 && blank >= maxChars - kClampSlack)
        cut.truncate(blank);
    // Never half of a surrogate pair at the cut.
    if (!cut.isEmpty() && cut.back().isHighSurrogate())
        cut.chop(1);
    return cut.trimmed() + QStringLiteral("…");
}

QColor statusColor(const std::optional<QString> &color)
{
    static const QRegularExpression hex(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    if (color && hex.match(*color).hasMatch())
        return QColor(*color);
    return T::accent;
}

TableCell status(const Contact &c)
{
    if (!c.statusName)
        return TableCell::of(QStringLiteral("—"));
    return TableCell::ofPill(badge(*c.statusName, statusColor(c.statusColor)));
}

TableCell type(const Contact &c)
{
    return TableCell::ofPill(c.isLead() ? badge(trKey("contacts.leads"), palette::amber)
                                        : badge(trKey("contacts.customers"), palette::green));
}

TableCell score(std::optional<qint64> score)
{
    const qint64 value = score.value_or(0);
    const QColor color = value >= 70 ? palette::green : value >= 40 ? palette::amber : palette::red;
    return TableCell::ofPill(badge(QString::number(value), color));
}

TableCell money(const std::optional<FinanceSummary> &summary, const QString &kind)
{
    if (!summary) {
        TableCell cell = TableCell::of(QStringLiteral("—"));
        cell.color = T::muted;
        return cell;
    }
    const double value = kind == u"debit" ? summary->debit : kind == u"credit" ? summary->credit : summary->balance;
    QColor color = T::muted;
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

TableCell lastContacted(const Contact &c)
{
    const std::optional<QDateTime> at = models::asDate(models::member(c.raw, "last_contacted_at"));
    return TableCell::of(at ? i18n::fmtShortDate(*at) : trKey("customers.never"));
}

} // namespace contact_cells

// ---- The body ------------------------------------------------------------------------

ContactsTable::ContactsTable(ContactsView view, Hooks hooks, QWidget *parent)
    : QWidget(parent), view_(view), hooks_(std::move(hooks)),
      stack_(new QStackedWidget(this))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(stack_);

    errorView_ = new QWidget;
    auto *errorColumn = new QVBoxLayout(errorView_);
    errorColumn->addStretch(1);
    errorText_ = plainLabel(QString(), 14);
    errorText_->setObjectName(QStringLiteral("contactsError"));
    errorText_->setWordWrap(true);
    errorText_->setAlignment(Qt::AlignCenter);
    errorColumn->addWidget(errorText_);
    auto *retry = new QPushButton(trKey("common.retry"));
    retry->setObjectName(QStringLiteral("contactsRetry"));
    retry->setAccessibleName(retry->text());
    connect(retry, &QPushButton::clicked, this, [this] { hooks_.retry(); });
    errorColumn->addWidget(retry, 0, Qt::AlignHCenter);
    errorColumn->addStretch(1);
    stack_->addWidget(errorView_);

    emptyView_ = new QWidget;
    auto *emptyColumn = new QVBoxLayout(emptyView_);
    emptyColumn->setContentsMargins(0, 40, 0, 0);
    QLabel *empty = plainLabel(trKey("contacts.notFound"), 14);
    empty->setObjectName(QStringLiteral("contactsEmpty"));
    empty->setProperty("kind", QStringLiteral("muted"));
    empty->setAlignment(Qt::AlignHCenter);
    emptyColumn->addWidget(empty);
    emptyColumn->addStretch(1);
    stack_->addWidget(emptyView_);

    auto *card = new QFrame;
    card->setProperty("kind", QStringLiteral("card"));
    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(1, 1, 1, 1);
    cardColumn->setSpacing(0);
    progress_ = new QProgressBar;
    progress_->setObjectName(QStringLiteral("contactsProgress"));
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setFixedHeight(2);
    progress_->setAccessibleName(trKey("common.loading"));
    // Keeps its place while hidden, so the rows do not jump when a load starts.
    QSizePolicy keep = progress_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    progress_->setSizePolicy(keep);
    cardColumn->addWidget(progress_);
    table_ = new ResponsiveTable;
    table_->setObjectName(QStringLiteral("contactsTable"));
    table_->setAccessibleName(trKey("nav.contacts.all"));
    cardColumn->addWidget(table_, 1);
    tableView_ = card;
    stack_->addWidget(tableView_);
    present(ContactsBody());
}

void ContactsTable::present(ContactsBody body)
{
    body_ = std::move(body);
    errorText_->setText(body_.error.value_or(QString()));
    if (body_.error && body_.items.isEmpty())
        stack_->setCurrentWidget(errorView_);
    else if (body_.items.isEmpty() && !body_.loading)
        stack_->setCurrentWidget(emptyView_);
    else
        stack_->setCurrentWidget(tableView_);
    progress_->setVisible(body_.loading);

    TableSetup<Contact> setup;
    setup.rows = body_.items;
    setup.columns = columns();
    setup.cardBuilder = [this](const Contact &c) { return tile(c); };
    setup.rowId = [](const Contact &c) { return c.id; };
    setup.selectedIds = body_.selected;
    setup.onToggle = [this](qint64 id, bool selected) {
        for (const Contact &c : std::as_const(body_.items)) {
            if (c.id == id) {
                hooks_.toggle(c, selected);
                return;
            }
        }
    };
    setup.onToggleAll = [this] { hooks_.togglePage(); };
    setup.breakpoint = kBreakpoint;
    setup.frozenLeft = 1;
    setup.frozenRight = true;
    setup.defaultColumnWidth = kDefaultWidth;
    table_->configure(std::move(setup));
}

QList<TableColumnDef<Contact>> ContactsTable::columns() const
{
    using Col = TableColumnDef<Contact>;
    QList<Col> cols;
    const auto add = [&cols](const QString &label, std::function<TableCell(const Contact &)> cell,
                             std::optional<double> width = std::nullopt) {
        cols.append(Col{label, std::move(cell), false, width, std::nullopt});
    };
    add(trKey("common.name"), [](const Contact &c) { return TableCell::of(contact_cells::clamp(c.fullName(), 26)); },
        210);
    add(trKey("contacts.mobile"), [](const Contact &c) { return TableCell::of(orDash(reachNumber(c))); });
    for (const CustomFieldDef &def : body_.listDefs) {
        add(def.fieldLabel, [def](const Contact &c) {
            const Json values = custom_field::readCustomFields(models::member(c.raw, "custom_fields"));
            const QByteArray key = def.fieldName.toUtf8();
            return TableCell::of(
                contact_cells::clamp(custom_fields::cfListCellValue(def, models::member(values, key.constData())), 30));
        });
    }
    add(trKey("contacts.email"), [](const Contact &c) { return clamped(c.email, 26); });
    add(trKey("contacts.company"), [](const Contact &c) { return clamped(c.contactCompanyName, 34); });

    const auto finance = body_.finance;
    const auto moneyColumn = [&](const char *label, const QString &kind) {
        add(trKey(label), [finance, kind](const Contact &c) {
            const auto it = finance.constFind(c.id);
            return contact_cells::money(it == finance.cend() ? std::nullopt : std::optional(*it), kind);
        });
    };
    switch (view_) {
    case ContactsView::customers:
        moneyColumn("customers.debit", QStringLiteral("debit"));
        moneyColumn("customers.credit", QStringLiteral("credit"));
        moneyColumn("customers.balance", QStringLiteral("balance"));
        add(trKey("customers.lastPurchase"), &contact_cells::lastContacted);
        break;
    case ContactsView::leads:
        add(trKey("contacts.leadSource"), [](const Contact &c) { return clamped(c.sourceName, 24); });
        add(trKey("contacts.status"), &contact_cells::status);
        add(trKey("leads.score"), [](const Contact &c) { return contact_cells::score(c.leadScore); });
        break;
    case ContactsView::all:
        add(trKey("contacts.type"), &contact_cells::type);
        add(trKey("contacts.status"), &contact_cells::status);
        add(trKey("contacts.assignedTo"), [](const Contact &c) { return clamped(c.displayAssignees(), 40); });
        break;
    }
    if (view_ != ContactsView::customers) {
        add(tr2("c2.created"), [](const Contact &c) {
            return TableCell::of(c.createdAt ? i18n::fmtDate(*c.createdAt) : QStringLiteral("—"));
        }, 110);
    }

    // The buttons a row may show: at most one of convert and revert.
    const ContactRowActions actions = body_.actions;
    const int offered = int(bool(actions.view)) + int(bool(actions.edit))
                        + int(bool(actions.convert) || bool(actions.revert)) + int(bool(actions.remove));
    const auto action = [](const char *icon, const QColor &color, const QString &tip,
                           const std::function<void(const Contact &)> &run, const Contact &c) {
        return CellAction{QString::fromLatin1(icon), color, tip, [run, c] { run(c); }};
    };
    add(trKey("common.actions"), [actions, action](const Contact &c) {
        QList<CellAction> list;
        if (actions.view)
            list.append(action("visibility", kCyan, trKey("common.view"), actions.view, c));
        if (actions.edit)
            list.append(action("edit", kIndigo, trKey("common.edit"), actions.edit, c));
        if (actions.convert && c.isLead())
            list.append(action("how_to_reg", palette::green, trKey("contacts.convert"), actions.convert, c));
        if (actions.revert && !c.isLead())
            list.append(action("person_remove", palette::amber, tr2("c2.revert"), actions.revert, c));
        if (actions.remove)
            list.append(action("delete", palette::red, trKey("common.delete"), actions.remove, c));
        return TableCell::ofActions(list);
    }, qMax(offered, 1) * kActionWidth + kActionPadding);
    return cols;
}

QWidget *ContactsTable::tile(const Contact &c) const
{
    auto *tile = new QFrame;
    tile->setObjectName(QStringLiteral("contactTile"));
    tile->setAccessibleName(c.fullName());
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(12, 10, 14, 10);
    row->setSpacing(10);

    auto *tick = new QCheckBox;
    tick->setObjectName(QStringLiteral("tileCheck"));
    tick->setAccessibleName(c.fullName());
    tick->setChecked(body_.selected.contains(c.id));
    const auto toggle = hooks_.toggle;
    // Queued: the new selection rebuilds the cards, this one included.
    connect(tick, &QCheckBox::clicked, this, [toggle, c](bool on) { toggle(c, on); }, Qt::QueuedConnection);
    row->addWidget(tick);
    row->addWidget(avatar(c, kTileAvatar));

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *title = plainLabel(c.fullName(), 14, QFont::DemiBold);
    title->setObjectName(QStringLiteral("tileTitle"));
    texts->addWidget(title);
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
    row->addLayout(texts, 1);
    if (c.statusName)
        row->addWidget(new Pill(*c.statusName, contact_cells::statusColor(c.statusColor)));
    return tile;
}
