/*
 * Searches contacts by text and hands the tapped one back to the coroutine that awaits pick(). One
 * search goes from search(), which shows the spinner and starts fetch() under a new ticket,
 * through the awaited rows to present(), which redraws the body from loading_ and results_. A key
 * press only restarts the single-shot timer, so a burst of typing costs one search after the last
 * key.
 */
#include "screens/social_inbox/contact_search_sheet.h"

#include "areas/social_inbox/social_requests.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "ui/boxes.h"
#include "widgets/chat_lists.h"
#include "ui/clear_layout.h"
#include "ui/elided_label.h"
#include "ui/field_icons.h"
#include "ui/initials_avatar.h"
#include "ui/plain_label.h"
#include "ui/progress_spinner.h"
#include "ui/responsive.h"
#include "widgets/entity_list.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kResultsHeight = 340;

// Joins type, email and mobile and leaves out the blank ones: a type "Lead", no email and the
// mobile "555" give "Lead · 555", and three blanks give an empty line.
QString contactLine(const SocialContact &contact)
{
    QStringList parts{contact.contactType.trimmed(), contact.email.trimmed(), contact.mobile.trimmed()};
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" · "));
}

} // namespace

ContactSearchSheet::ContactSearchSheet(const QString &initialQuery, std::chrono::milliseconds pause, QWidget *parent)
    : QWidget(parent), box_(new QLineEdit(initialQuery)), body_(new QVBoxLayout)
{
    setObjectName(QStringLiteral("socialContactSheet"));
    auto *column = ui::paddedColumn(this, {16, 16, 16, 16}, 12);
    QLabel *title = plainLabel(i18n::tr("act.linkContact"), 17, QFont::DemiBold);
    title->setObjectName(QStringLiteral("socialContactSheetTitle"));
    column->addWidget(title);
    box_->setObjectName(QStringLiteral("socialContactSearch"));
    box_->setPlaceholderText(i18n::tr("social.searchContacts"));
    box_->setAccessibleName(i18n::tr("social.searchContacts"));
    ui::addLeadingIcon(box_, QStringLiteral("search"), i18n::tr("social.searchContacts"));
    column->addWidget(box_);
    column->addLayout(body_);
    column->addStretch(1);

    debounce_.setSingleShot(true);
    debounce_.setInterval(pause);
    connect(&debounce_, &QTimer::timeout, this, &ContactSearchSheet::search);
    // textEdited comes from typing, not from setText(), and start() on a running timer begins the
    // pause anew.
    connect(box_, &QLineEdit::textEdited, this, [this] { debounce_.start(); });
    box_->setFocus();
    search();
}

ContactSearchSheet::~ContactSearchSheet() { debounce_.stop(); }

QCoro::Task<std::optional<SocialContact>> ContactSearchSheet::pick(QWidget *context, QString initialQuery,
                                                           std::chrono::milliseconds pause)
{
    // The builder keeps its own copies of the query and the pause, so it depends on nothing of the
    // caller's.
    const responsive::ContentBuilder build = [initialQuery, pause](QWidget *parent) -> QWidget * {
        return new ContactSearchSheet(initialQuery, pause, parent);
    };
    co_return co_await responsive::showAppModal<SocialContact>(context, build);
}

void ContactSearchSheet::search()
{
    loading_ = true;
    present();
    searches_.start([this](utils::LatestLoad::Ticket ticket) { return fetch(std::move(ticket)); }, "contact search");
}

QCoro::Task<> ContactSearchSheet::fetch(utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    const QList<SocialContact> rows = co_await social_inbox::searchContacts(box_->text().trimmed());
    // The sheet may have been closed, or a newer search started, during the wait. An outdated
    // reply leaves loading_ set, since the newer search still has to end it.
    if (!self || !ticket.current())
        co_return;
    results_ = rows;
    loading_ = false;
    present();
}

void ContactSearchSheet::present()
{
    ui::clearLayout(body_);
    if (loading_) {
        auto *spinner = new ProgressSpinner(28);
        spinner->setObjectName(QStringLiteral("socialContactSpinner"));
        body_->addWidget(spinner, 0, Qt::AlignHCenter);
        return;
    }
    if (results_.isEmpty()) {
        QLabel *none = mutedLabel(i18n::tr("social.noResults"), 13);
        none->setObjectName(QStringLiteral("socialContactNone"));
        none->setAlignment(Qt::AlignCenter);
        body_->addWidget(none);
        return;
    }
    auto *list = new QWidget;
    auto *rows = ui::bareColumn(list);
    for (const SocialContact &contact : results_) {
        const QString name = contact.name().isEmpty() ? i18n::kDash : contact.name();
        // A tap closes the sheet with the contact wrapped in a QVariant, and that is the value
        // pick() returns.
        rows->addWidget(chat_rows::listRow(
            QStringLiteral("socialContactResult"), new InitialsAvatar(name, 32),
            chat_rows::rowLine(QStringLiteral("socialContactName"), name, 13.5, QFont::DemiBold, false),
            chat_rows::rowLine(QStringLiteral("socialContactLine"), contactLine(contact), 12, QFont::Normal, true),
            nullptr, name, [this, contact] { responsive::closeRoute(this, QVariant::fromValue(contact)); }));
    }
    rows->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("socialContactResults"));
    scroll->setWidget(list);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMaximumHeight(kResultsHeight);
    // Each row counts for 52 pixels: 3 results ask for 156, while 7 would ask for 364 and are held
    // to 340, where the list scrolls.
    scroll->setMinimumHeight(qMin(kResultsHeight, int(results_.size()) * 52));
    body_->addWidget(scroll);
}
