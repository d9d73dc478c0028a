/*
 * Draws one contact as a card and runs the actions offered on it. The data sits in a LeadArea:
 * when it emits changed, present() refreshes the title, buttons and status view, discards the old
 * body and builds a new one from the free functions at the top. User actions are coroutines
 * started detached. Those that open a dialog hold a QPointer to the card across the wait, and a
 * successful edit or logged communication ends in reload(), which brings new data back through the
 * same signal.
 */
#include "screens/contacts/lead_card.h"

#include "areas/contacts/lead_area.h"
#include "custom_fields/values.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "screens/contacts/contact_actions.h"
#include "screens/contacts/contact_form.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/dialog_hosted.h"
#include "ui/flow_layout.h"
#include "ui/icons.h"
#include "ui/initials_avatar.h"
#include "ui/network_image.h"
#include "ui/plain_label.h"
#include "ui/icon_button.h"
#include "ui/scroll_body.h"
#include "utils/detached.h"
#include "ui/responsive.h"
#include "widgets/app_dialog.h"
#include "widgets/comm_log_sheet.h"
#include "widgets/dialog_shell.h"
#include "widgets/entity_list.h"
#include "widgets/pill.h"
#include "widgets/status_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

// Warnings and worse are logged by default; debug and info messages of this category stay off
// until a logging rule enables them.
Q_LOGGING_CATEGORY(lcLeadCard, "kelo.leadcard", QtWarningMsg)

namespace {

constexpr int kAvatar = 56;
// fromRgb() ignores the alpha byte and gives an opaque colour, so six hex digits are enough here.
const QColor kLeadAvatarFill = QColor::fromRgb(0xFFE0B2);
const QColor kCustomerAvatarFill = QColor::fromRgb(0xC8E6C9);
const QColor kOutbound = QColor::fromRgb(0x3B82F6);

// Without an AppState every permission counts as refused, so the buttons and menu entries that
// depend on one stay hidden.
bool can(const char *permission)
{
    const AppState *state = AppState::instance();
    return state && state->can(QString::fromLatin1(permission));
}

QFrame *card()
{
    auto *frame = new QFrame;
    frame->setProperty("kind", QStringLiteral("card"));
    return frame;
}

// Folds an empty text into "no value", so callers test one condition for both. Blanks are not
// trimmed: a text of one space still counts as a value.
std::optional<QString> nonEmpty(const std::optional<QString> &text)
{
    return text && !text->isEmpty() ? text : std::nullopt;
}

// A dense row: the icon, then the label over the value.
QWidget *detailRow(const QString &icon, const QString &label, const QString &value, const QString &name)
{
    auto *row = new QWidget;
    row->setObjectName(name);
    auto *line = ui::paddedRow(row, {0, 4, 0, 4}, 14);
    // Aligned to the top so that the icon stays beside the caption when a long value wraps over
    // several lines.
    line->addWidget(iconLabel(icon, T::muted, 20), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    QLabel *caption = plainLabel(label, 12);
    caption->setObjectName(QStringLiteral("caption"));
    caption->setProperty("kind", QStringLiteral("muted"));
    texts->addWidget(caption);
    QLabel *shown = plainLabel(value, 14);
    shown->setObjectName(QStringLiteral("value"));
    shown->setWordWrap(true);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    texts->addWidget(shown);
    line->addLayout(texts, 1);
    return row;
}

QWidget *header(const Contact &c)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("leadCardHeader"));
    auto *row = ui::bareRow(box, 14);

    const QString name = models::personName(c.firstName, c.lastName);
    // The initials come from the person name alone, with "#" when that is empty, while the title
    // below uses fullName(). The avatar is made in either case: it is the picture itself when
    // there is no image address, and the fallback of the network image otherwise.
    auto *initials = new InitialsAvatar(name.isEmpty() ? QStringLiteral("#") : name, kAvatar,
                                        c.isLead() ? kLeadAvatarFill : kCustomerAvatarFill);
    initials->setObjectName(QStringLiteral("leadCardInitials"));
    const QString &avatarUrl = c.avatarUrl;
    if (avatarUrl.isEmpty()) {
        row->addWidget(initials, 0, Qt::AlignTop);
    } else {
        NetworkImageOptions options;
        options.circle = true;
        options.description = c.fullName();
        auto *picture = new NetworkImage(QUrl(avatarUrl), QSize(kAvatar, kAvatar), options);
        picture->setObjectName(QStringLiteral("leadCardAvatar"));
        picture->setFallback(initials);
        row->addWidget(picture, 0, Qt::AlignTop);
    }

    auto *column = new QVBoxLayout;
    column->setSpacing(6);
    QLabel *title = plainLabel(c.fullName(), 20, QFont::Bold);
    title->setObjectName(QStringLiteral("leadCardName"));
    title->setWordWrap(true);
    column->addWidget(title);
    auto *chips = new QHBoxLayout;
    chips->setSpacing(6);
    auto *type = new Pill(i18n::tr(c.isLead() ? "contacts.lead" : "contacts.customer"), T::accent);
    type->setObjectName(QStringLiteral("leadCardType"));
    chips->addWidget(type);
    if (const auto status = nonEmpty(c.statusName)) {
        // A missing or unreadable status colour falls back to the muted one, so the status name is
        // shown even then.
        auto *pill = new Pill(*status, entity_list::parseHexColor(c.statusColor).value_or(T::muted));
        pill->setObjectName(QStringLiteral("leadCardStatus"));
        chips->addWidget(pill);
    }
    chips->addStretch(1);
    column->addLayout(chips);
    row->addLayout(column, 1);
    return box;
}

// Goes through a fixed table in display order and leaves out rows without a value, so a contact
// with just an email and a city gets two rows. When nothing is left, one muted line takes their
// place and the card is not an empty frame.
QWidget *infoCard(const Contact &c)
{
    struct Row {
        const char *icon;
        const char *label;
        std::optional<QString> value;
    };
    // The label is a translation key and also forms the row's object name, as in
    // "info_contacts.mobile". Renaming a key therefore renames the widget too.
    const QList<Row> rows{
        {"smartphone", "contacts.mobile", c.mobile},
        {"phone", "contacts.phone", c.phone},
        {"email", "contacts.email", c.email},
        {"business", "contacts.company", c.contactCompanyName},
        {"work", "contacts.jobTitle", c.jobTitle},
        {"location_on", "contacts.city", c.city},
        {"flag", "contacts.country", c.country},
        {"source", "contacts.leadSource", c.sourceName},
        {"person", "contacts.assignedTo", c.assignedName},
        {"notes", "contacts.notes", c.notes},
    };
    QFrame *box = card();
    box->setObjectName(QStringLiteral("leadCardInfo"));
    auto *column = ui::paddedColumn(box, {16, 10, 16, 10}, 0);
    int shown = 0;
    for (const Row &row : rows) {
        if (const auto value = nonEmpty(row.value)) {
            column->addWidget(detailRow(QString::fromLatin1(row.icon), i18n::tr(row.label), *value,
                                        QStringLiteral("info_") + QString::fromLatin1(row.label)));
            ++shown;
        }
    }
    if (shown == 0) {
        QLabel *none = plainLabel(i18n::tr("contacts.noDetails"), 14);
        none->setObjectName(QStringLiteral("leadCardNoDetails"));
        none->setProperty("kind", QStringLiteral("muted"));
        column->addWidget(none);
    }
    return box;
}

// Strings are taken out as plain text, since the JSON form would put quotes around them; numbers,
// booleans and nested values use their text form. Null gives the dash.
QString valueText(const Json &value)
{
    if (value.is_null())
        return i18n::kDash;
    return value.is_string() ? models::asString(value) : models::textForm(value);
}

// Builds up to two parts, the tag pills and then the custom field card, and leaves out a part
// whose stored value is empty or of another JSON type. The widgets have no parent yet, so the
// caller has to put each one into a layout, which then owns it.
QList<QWidget *> tagsAndCustomFields(const Json &raw, const QList<CustomFieldDef> &defs)
{
    QList<QWidget *> parts;
    // Both keys may hold either real JSON or JSON kept as text. decodedValue() evens that out: the
    // text ["vip","new"] and the array itself both give two pills.
    const Json tags = lead_card::decodedValue(raw, "tags");
    if (tags.is_array() && !tags.empty()) {
        auto *box = new QWidget;
        box->setObjectName(QStringLiteral("leadCardTags"));
        auto *flow = ui::paddedFlow(box, {}, 6, 6);
        for (const Json &tag : tags) {
            auto *pill = new Pill(valueText(tag), T::muted);
            pill->setObjectName(QStringLiteral("leadCardTag"));
            flow->addWidget(pill);
        }
        parts.append(box);
    }
    const Json fields = lead_card::decodedValue(raw, "custom_fields");
    if (fields.is_object() && !fields.empty()) {
        QFrame *box = card();
        box->setObjectName(QStringLiteral("leadCardCustomFields"));
        auto *column = ui::paddedColumn(box, {16, 10, 16, 10}, 0);
        for (const auto &[key, value] : fields.items()) {
            const QString name = QString::fromStdString(key);
            // A stored value may have no matching definition. It still gets a row; just the
            // hasNoValue() test, which needs the definition, is skipped.
            const auto def = std::find_if(defs.begin(), defs.end(), [&name](const CustomFieldDef &d) { return d.fieldName == name; });
            // A code the server has not issued yet shows as none, not as its series choice.
            const bool none = def != defs.end() && custom_fields::hasNoValue(*def, value);
            column->addWidget(detailRow(QStringLiteral("tune"), custom_field::labelOf(defs, name),
                                        none ? i18n::kDash : valueText(value), QStringLiteral("cf_") + name));
        }
        parts.append(box);
    }
    return parts;
}

// Returns the first text with content, in the order given. With an empty subject and the type name
// "Call" the result is "Call"; with nothing usable it is the fallback.
QString firstNonEmpty(std::initializer_list<std::optional<QString>> texts, const QString &fallback)
{
    for (const auto &text : texts) {
        if (const auto value = nonEmpty(text))
            return *value;
    }
    return fallback;
}

QWidget *interactionTile(const Interaction &item)
{
    QFrame *box = card();
    box->setObjectName(QStringLiteral("leadCardInteraction"));
    auto *row = ui::paddedRow(box, {14, 10, 14, 10}, 14);
    // Just the exact text "inbound" counts as incoming. Any other direction is drawn as outgoing,
    // in icon, colour and object name alike.
    const bool inbound = item.direction == u"inbound";
    QLabel *icon = iconLabel(inbound ? QStringLiteral("call_received") : QStringLiteral("call_made"),
                             inbound ? palette::green : kOutbound, 22);
    icon->setObjectName(inbound ? QStringLiteral("inbound") : QStringLiteral("outbound"));
    row->addWidget(icon, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    // The channel is a stored code: its name in the communication log, else readable.
    const std::optional<QString> channel =
        nonEmpty(item.channel) ? std::optional(i18n::codeLabel(QStringLiteral("comm.ch."), *item.channel)) : std::nullopt;
    // The title falls back from the subject to the type name, then to the channel label, and to
    // the dash when all three are missing.
    QLabel *title = plainLabel(firstNonEmpty({item.subject, item.typeName, channel}, i18n::kDash), 14,
                               QFont::DemiBold);
    title->setObjectName(QStringLiteral("interactionTitle"));
    title->setWordWrap(true);
    texts->addWidget(title);
    // The text and the local time share one label, one below the other. If either is missing its
    // line is left out, so no blank line appears.
    QStringList lines;
    const QString text = firstNonEmpty({item.summary, item.content}, QString());
    if (!text.isEmpty())
        lines.append(text);
    if (item.createdAt)
        lines.append(i18n::fmtDateTime(item.createdAt->toLocalTime()));
    QLabel *subtitle = plainLabel(lines.join(QLatin1Char('\n')), 13);
    subtitle->setObjectName(QStringLiteral("interactionSubtitle"));
    subtitle->setProperty("kind", QStringLiteral("muted"));
    subtitle->setWordWrap(true);
    // The height follows the font in use: with a line spacing of 16 pixels the limit is 3 * 16 + 2
    // = 50. Longer text is cut off there, and that includes a time line that comes after it.
    subtitle->setMaximumHeight(subtitle->fontMetrics().lineSpacing() * 3 + 2);   // three lines at most
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    return box;
}

QString deleteQuestion(const QString &name)
{
    return i18n::trv(QStringLiteral("contacts.deleteConfirm"), {{QStringLiteral("name"), name}});
}

} // namespace

namespace lead_card {

Json decodedValue(const Json &contactJson, const char *key)
{
    const Json &value = models::member(contactJson, key);
    // Values that are not text, null among them, are already decoded and go back unchanged.
    if (!value.is_string())
        return value;
    const QString text = models::asString(value);
    if (text.isEmpty())
        return Json();
    // A failed parse shows up here as a discarded value, not as an exception. It is turned into
    // null so that the is_array() and is_object() tests of the callers simply find nothing to
    // draw.
    const Json parsed = json::parse(text.toUtf8());
    return parsed.is_discarded() ? Json() : parsed;
}

QCoro::Task<> open(QWidget *context, qint64 contactId)
{
    responsive::FormRouteOptions options;
    options.fitHeight = true;
    options.barrierDismissible = true;
    const responsive::ContentBuilder build = [contactId](QWidget *parent) {
        return new LeadCard(contactId, parent);
    };
    // The route's result is dropped: closing the card, by whatever way, just ends the wait.
    co_await responsive::openFormRoute<bool>(context, build, options);
}

} // namespace lead_card

// ---- The card -------------------------------------------------------------------

LeadCard::LeadCard(qint64 contactId, QWidget *parent)
    : QWidget(parent), area_(new LeadArea(contactId, this)),
      actions_(new ContactActions(this, selection_, {[this] { utils::detached(reload(), "lead card reload"); },
                                                      [this] { utils::detached(reload(), "lead card reload"); },
                                                      [] {}}))
{
    // The buttons and the body are made first and placed afterwards, because the same widgets go
    // into either of two frames. Adding them to a layout gives them their parent.
    setObjectName(QStringLiteral("leadCard"));

    editButton_ = ui::iconButton(QStringLiteral("leadCardEdit"), QStringLiteral("edit"), i18n::tr("common.edit"),
                                 ui::IconTone::text, 19);
    connect(editButton_, &QToolButton::clicked, this, [this] { utils::detached(edit(), "lead card edit"); });

    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("leadCardMenu"));
    menuButton_ = ui::iconButton(QStringLiteral("leadCardMore"), QStringLiteral("more_vert"), i18n::tr("common.actions"),
                                 ui::IconTone::text, 19);
    menuButton_->setPopupMode(QToolButton::InstantPopup);
    menuButton_->setMenu(menu_);

    logButton_ = new QPushButton(icons::icon(QStringLiteral("add_comment"), QColor(Qt::white)),
                                 i18n::tr("contacts.logInteraction"));
    logButton_->setObjectName(QStringLiteral("leadCardLog"));
    logButton_->setAccessibleName(logButton_->text());
    connect(logButton_, &QPushButton::clicked, this, [this] { utils::detached(addInteraction(), "lead card log"); });

    auto *content = new QWidget;
    // The slot outlives the bodies put into it: present() swaps the widget inside and leaves the
    // layout and the StatusView around it in place.
    bodySlot_ = new QVBoxLayout(content);
    bodySlot_->setContentsMargins(0, 0, 0, 0);
    auto *bodyHost = new StatusView(QStringLiteral("leadCard"), content, [this] { utils::detached(reload(), "lead card retry"); });
    status_ = bodyHost;

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The parent decides the frame. In a dialog the shell takes the title, the two header buttons
    // and the footer; elsewhere the card lays out its own bar, scrolling body and bottom row. Just
    // one of shell_ and pageTitle_ is set afterwards, and updateActions() relies on that.
    if (DialogHosted::of(parent)) {
        auto *footer = new QWidget;
        auto *row = new QHBoxLayout(footer);
        row->setContentsMargins(0, 0, 0, 0);
        row->addStretch(1);
        row->addWidget(logButton_);
        shell_ = new DialogShell(QString(), bodyHost, {editButton_, menuButton_}, footer, QMargins(20, 16, 20, 16));
        layout->addWidget(shell_);
    } else {
        auto *bar = new QHBoxLayout;
        bar->setContentsMargins(20, 12, 12, 12);
        pageTitle_ = plainLabel(QString(), 19, QFont::Bold);
        pageTitle_->setObjectName(QStringLiteral("leadCardTitle"));
        bar->addWidget(pageTitle_, 1);
        bar->addWidget(editButton_);
        bar->addWidget(menuButton_);
        layout->addLayout(bar);
        layout->addWidget(makeDivider());
        auto *padded = new QWidget;
        auto *column = new QVBoxLayout(padded);
        column->setContentsMargins(20, 16, 20, 16);
        column->addWidget(bodyHost);
        layout->addWidget(new ScrollBody(padded), 1);
        auto *bottom = new QHBoxLayout;
        bottom->setContentsMargins(20, 8, 20, 16);
        bottom->addStretch(1);
        bottom->addWidget(logButton_);
        layout->addLayout(bottom);
    }
    // The order matters. The frame must exist before present(), which writes the title into it,
    // and the signal must be connected before the load starts, or its first changes would not be
    // drawn. The direct present() call shows the state before any data has come.
    connect(area_, &LeadArea::changed, this, &LeadCard::present);
    present();
    utils::detached(reload(), "lead card load");
}

LeadCard::~LeadCard() = default;

qint64 LeadCard::contactId() const { return area_->contactId(); }
const std::optional<Contact> &LeadCard::contact() const { return area_->contact(); }
bool LeadCard::isLoading() const { return area_->isLoading(); }

bool LeadCard::mayConvert() const
{
    // As on the contacts list: converting edits the lead, and asks first.
    const std::optional<Contact> &contact = area_->contact();
    // Either permission is enough, and a contact that is not a lead cannot be converted. Someone
    // with just "leads.edit" gets the convert entry but no edit button, which asks for
    // "contacts.edit".
    return contact && contact->isLead() && (can("contacts.edit") || can("leads.edit"));
}

// Sets the title, the buttons and the menu from the current contact and permissions. It does not
// look at loading or error, so a contact still held by the area keeps its actions usable during a
// reload.
void LeadCard::updateActions()
{
    const std::optional<Contact> &contact = area_->contact();
    const QString title = contact ? contact->fullName() : QString();
    if (shell_)
        shell_->setTitle(title);
    else
        pageTitle_->setText(title);
    editButton_->setVisible(contact && can("contacts.edit"));
    // The menu is filled anew each time, as a converted contact must lose its convert entry.
    // clear() deletes the actions the menu owns, and their connections go with them, so repeated
    // calls do not pile up handlers.
    menu_->clear();
    if (mayConvert()) {
        QAction *convert = menu_->addAction(i18n::tr("contacts.convert"));
        convert->setObjectName(QStringLiteral("leadCardConvert"));
        connect(convert, &QAction::triggered, this, [this] {
            // The contact is looked up again on the click, since it may have changed or gone after
            // the menu was filled.
            if (area_->contact())
                actions_->start(&ContactActions::convertContact, *area_->contact());
        });
    }
    if (contact && can("contacts.delete")) {
        QAction *deleteItem = menu_->addAction(i18n::tr("common.delete"));
        deleteItem->setObjectName(QStringLiteral("leadCardDelete"));
        connect(deleteItem, &QAction::triggered, this, [this] { utils::detached(this->remove(), "lead card delete"); });
    }
    // An empty menu offers nothing: it is not shown.
    menuButton_->setVisible(!menu_->isEmpty());
    logButton_->setVisible(contact.has_value());
}

// Runs on each change of the area, and once from the constructor. The body is replaced as a whole,
// so nothing kept only in its widgets, such as a text selection, survives a change.
void LeadCard::present()
{
    updateActions();
    status_->present(area_->isLoading(), area_->error(), !area_->contact());
    // The old body is hidden at once so that it does not show beside its successor, and deleted
    // from the event loop, which leaves it intact for any of its own code still running further up
    // the stack.
    if (body_) {
        body_->hide();
        body_->deleteLater();
        body_ = nullptr;
    }
    // buildLoaded() reads the contact without a check, so this condition has to hold before it is
    // called. While loading or after an error there is no body, and the StatusView has the place
    // to itself.
    if (!area_->isLoading() && !area_->error() && area_->contact()) {
        body_ = buildLoaded();
        bodySlot_->addWidget(body_);
    }
}

// Stacks the header, the details, the stored tags and custom fields, and then the interactions in
// the order the area gives them. A contact must be present.
QWidget *LeadCard::buildLoaded() const
{
    auto *box = new QWidget;
    auto *column = ui::bareColumn(box, 14);
    const Contact &contact = *area_->contact();
    column->addWidget(header(contact));
    column->addWidget(infoCard(contact));
    for (QWidget *part : tagsAndCustomFields(contact.raw, area_->fieldDefs()))
        column->addWidget(part);
    column->addWidget(plainLabel(i18n::tr("contacts.interactions"), 15, QFont::Bold));
    if (area_->interactions().isEmpty()) {
        QLabel *none = plainLabel(i18n::tr("contacts.noInteractions"), 14);
        none->setObjectName(QStringLiteral("leadCardNoInteractions"));
        none->setProperty("kind", QStringLiteral("muted"));
        column->addWidget(none);
    }
    for (const Interaction &item : area_->interactions())
        column->addWidget(interactionTile(item));
    return box;
}

// ---- Loading and actions --------------------------------------------------------

QCoro::Task<> LeadCard::load() { return area_->load(); }

// The form of load() meant for detached callers: nobody awaits them, so an exception is logged
// here and goes no further. Code that calls load() itself gets the exception.
QCoro::Task<> LeadCard::reload()
{
    try {
        co_await load();
    } catch (const std::exception &e) {
        qCWarning(lcLeadCard) << "loading failed:" << e.what();
    }
}

QCoro::Task<> LeadCard::edit()
{
    // The card can be destroyed while the form is open. The pointer lives in the coroutine and
    // turns null then, so it is tested before any member is used again. Closing the form without
    // saving causes no reload.
    QPointer self(this);
    if (!area_->contact())
        co_return;
    const bool saved = co_await contact_form::open(this, *area_->contact());
    if (self && saved)
        co_await reload();
}

QCoro::Task<> LeadCard::remove()
{
    QPointer self(this);
    const std::optional<Contact> &contact = area_->contact();
    // The name is copied into the question before the wait, so a contact replaced during it does
    // not change what the user was asked about.
    const QString message = deleteQuestion(contact ? contact->fullName() : QString());
    const QString title = i18n::tr("contacts.deleteTitle");
    // Asked only while the card (and so its area) is there.
    const app_dialog::DeleteWithReason remove = [area = area_](std::optional<QString> reason) {
        return area->remove(std::move(reason));
    };
    const bool deleted = co_await app_dialog::deleteConfirmed(this, title, message, remove);
    // A deleted contact has nothing left to show, so the card asks its route to close and does not
    // reload. After a cancelled question it stays as it is.
    if (self && deleted)
        responsive::maybePop(this);
}

QCoro::Task<> LeadCard::addInteraction()
{
    QPointer self(this);
    // No value, as well as false, means that nothing was logged, and then the interactions are not
    // read again.
    const std::optional<bool> saved = co_await comm_log_sheet::showCommLogModal(this, area_->contactId());
    if (self && saved.value_or(false))
        co_await reload();
}
