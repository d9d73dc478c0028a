/*
 * Shows contacts found by type and search text, and keeps a selection that outlives each search. A
 * chip change loads at once and typing loads after a pause; both go through startLoad, which runs
 * fetch with a ticket so that a late reply can be told from the newest. results_ holds what the
 * list shows and selected_ what is ticked, and a change of either ends in present, which rebuilds
 * the rows. The add button closes the modal with the selection.
 */
#include "screens/team_chat/share_contacts_modal.h"

#include "i18n/i18n.h"
#include "areas/team_chat/team_chat_area.h"
#include "screens/team_chat/comms_screens.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/chips.h"
#include "ui/field_icons.h"
#include "ui/hover_feedback.h"
#include "ui/modal_route.h"
#include "ui/plain_label.h"
#include "ui/progress_spinner.h"
#include "ui/responsive.h"
#include "widgets/dialog_shell.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>

namespace {

constexpr int kSearchDelayMs = 350;
constexpr int kListHeight = 380;

const QColor kBlue = QColor::fromRgb(0x2196F3);

} // namespace

// The selection starts as the caller's list, so contacts chosen earlier count as selected even
// when the current results don't contain them.
ShareContactsModal::ShareContactsModal(const QList<ChatContact> &initial, QWidget *parent)
    : QWidget(parent), selected_(initial)
{
    setObjectName(QStringLiteral("shareContactsModal"));

    auto *column = ui::paddedColumn(this, {18, 16, 18, 14}, 10);
    auto *head = ui::rowIn(column);
    head->addWidget(iconLabel(QStringLiteral("person_add"), kBlue, 22));
    head->addSpacing(8);
    QLabel *title = plainLabel(i18n::tr("chat.shareContacts"), 16, QFont::Bold);
    head->addWidget(title, 1);
    setRouteTitle(this, title->text());
    head->addWidget(responsive::routeCloseButton(QStringLiteral("shareContactsClose"), 18, this));

    // The chip keys are the numbers stored in filter_: 0 for all, 1 for customers and 2 for leads.
    // fetch turns them into the type it asks for.
    auto *chips = new ChipGroup({{QStringLiteral("0"), i18n::tr("common.all")},
                                 {QStringLiteral("1"), i18n::tr("contacts.customers")},
                                 {QStringLiteral("2"), i18n::tr("contacts.leads")}},
                                ChipGroup::Mode::choice);
    chips->setObjectName(QStringLiteral("shareContactsFilter"));
    chips->setSelected({QStringLiteral("0")});
    // Connected after the initial choice is set, so that choice can't start a load here. startLoad
    // calls present, which needs count_, body_ and rows_, and these don't exist yet.
    connect(chips, &ChipGroup::selectionChanged, this, [this, chips] {
        const QStringList chosen = chips->selected();
        // With no chip chosen the filter falls back to 0, all types.
        filter_ = chosen.isEmpty() ? 0 : chosen.constFirst().toInt();
        startLoad();
    });
    column->addWidget(chips);

    search_ = ui::searchField(QStringLiteral("shareContactsSearch"), i18n::tr("chat.searchContacts"));
    debounce_.setSingleShot(true);
    debounce_.setInterval(kSearchDelayMs);
    connect(&debounce_, &QTimer::timeout, this, &ShareContactsModal::startLoad);
    // Each change restarts the single-shot timer: edits at 0, 200 and 400 ms lead to one load at
    // 750 ms.
    connect(search_, &QLineEdit::textChanged, this, [this] { debounce_.start(); });
    column->addWidget(search_);

    // The order in which pages are added is fixed by present, which selects them by index: 0 the
    // spinner, 1 the empty text, 2 the list.
    body_ = new QStackedWidget;
    body_->setMaximumHeight(kListHeight);
    auto *spinnerBox = new QWidget;
    auto *spinnerRow = new QVBoxLayout(spinnerBox);
    spinnerRow->addWidget(new ProgressSpinner(28), 0, Qt::AlignCenter);
    body_->addWidget(spinnerBox);
    QLabel *empty = mutedLabel(i18n::tr("contacts.notFound"), 13);
    empty->setObjectName(QStringLiteral("shareContactsEmpty"));
    empty->setAlignment(Qt::AlignCenter);
    body_->addWidget(empty);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("shareContactsList"));
    scroll->setWidgetResizable(true);
    auto *list = new QWidget;
    rows_ = ui::bareColumn(list);
    scroll->setWidget(list);
    body_->addWidget(scroll);
    body_->setMinimumHeight(220);
    column->addWidget(body_, 1);
    column->addWidget(makeDivider());

    auto *foot = ui::rowIn(column);
    count_ = mutedLabel(QString(), 12.5);
    count_->setObjectName(QStringLiteral("shareContactsCount"));
    foot->addWidget(count_, 1);
    auto *cancel = new QPushButton(i18n::tr("common.cancel"));
    cancel->setObjectName(QStringLiteral("shareContactsCancel"));
    cancel->setAccessibleName(cancel->text());
    cancel->setProperty("variant", QStringLiteral("text"));
    connect(cancel, &QPushButton::clicked, this, [this] { responsive::maybePop(this); });
    foot->addWidget(cancel);
    foot->addSpacing(8);
    auto *add = new QPushButton(i18n::tr("common.add"));
    add->setObjectName(QStringLiteral("shareContactsAdd"));
    add->setAccessibleName(add->text());
    // The selection is read at the moment of the click. Adding with nothing ticked gives an empty
    // list, which the caller can tell from the missing value of a cancelled picker.
    connect(add, &QPushButton::clicked, this,
            [this] { responsive::closeRoute(this, QVariant::fromValue(chosen())); });
    foot->addWidget(add);

    present();
    // The first load runs without any action by the user, with filter 0 and an empty search field.
    startLoad();
}

QCoro::Task<std::optional<QList<ChatContact>>> ShareContactsModal::open(QWidget *context, QList<ChatContact> initial)
{
    responsive::AppModalOptions options;
    options.maxWidth = 560;
    options.showCloseButton = false;   // its header has one
    const auto build = [initial](QWidget *parent) -> QWidget * { return new ShareContactsModal(initial, parent); };
    co_return co_await responsive::showAppModal<QList<ChatContact>>(context, build, options);
}

// Stopping the timer prevents a second load when a chip is clicked during the search pause, as
// this load already reads the current text. The old results stay in results_ meanwhile, hidden
// behind the spinner.
void ShareContactsModal::startLoad()
{
    debounce_.stop();
    loading_ = true;
    present();
    loads_.start([this](utils::LatestLoad::Ticket ticket) { return fetch(std::move(ticket)); }, "share contacts");
}

// Filter and text are read before the wait, so they belong to this request. If a newer load has
// started by the time the reply comes, the reply is dropped and loading_ stays true: after
// searches for "an" and then "ann", a late answer to "an" neither replaces the list nor ends the
// spinner.
QCoro::Task<> ShareContactsModal::fetch(utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    const QString type = filter_ == 1 ? QStringLiteral("customer") : filter_ == 2 ? QStringLiteral("lead") : QString();
    const QList<ChatContact> rows = co_await TeamChatArea::findContacts(type, search_->text().trimmed());
    if (!self || !ticket.current())
        co_return;
    results_ = rows;
    loading_ = false;
    present();
}

// Contacts are matched by id alone, so one from the caller's list is recognised even if its other
// fields differ from the loaded ones. Ticking again appends at the end: with A, B, C selected,
// switching A off and on gives B, C, A.
void ShareContactsModal::toggle(const ChatContact &contact)
{
    const qint64 id = contact.id;
    const auto it = std::find_if(selected_.begin(), selected_.end(), [id](const ChatContact &c) { return c.id == id; });
    if (it != selected_.end())
        selected_.erase(it);
    else
        selected_.append(contact);
    present();
}

void ShareContactsModal::present()
{
    count_->setText(QString::number(selected_.size()) + u' ' + i18n::tr("chat.selected"));
    // Loading wins over the results: while it runs the spinner shows even if older rows are
    // present.
    body_->setCurrentIndex(loading_ ? 0 : results_.isEmpty() ? 1 : 2);
    // A click on a row can lead here through toggle, so the old rows are hidden now and deleted
    // later by the event loop, not while their own signal is still being handled.
    while (QLayoutItem *item = rows_->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    for (int i = 0; i < results_.size(); ++i) {
        // Copied because the click handlers keep the contact, while the next load replaces
        // results_.
        const ChatContact contact = results_.at(i);
        const qint64 id = contact.id;
        const bool picked = std::any_of(selected_.cbegin(), selected_.cend(), [id](const ChatContact &c) { return c.id == id; });
        // Dividers go between rows only, so three results get two.
        if (i > 0)
            rows_->addWidget(makeDivider());
        auto *row = new QFrame;
        row->setObjectName(QStringLiteral("shareContactsRow_") + QString::number(id));
        row->setProperty("chosen", picked);
        // The selector by object name keeps the tint on the row's frame; a bare rule would also
        // apply to the widgets inside it.
        if (picked)
            row->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; }")
                                   .arg(row->objectName(), theme::css(theme::withOpacity(kBlue, 0.08))));
        auto *line = ui::paddedRow(row, {8, 6, 8, 6}, 10);
        const QString name = contact.shownName();
        QLabel *letter = plainLabel(name.left(1).toUpper(), 14, QFont::Bold);
        letter->setObjectName(QStringLiteral("shareContactsLetter"));
        // A square of 34 with a corner radius of 17 is drawn as a circle. An empty name leaves the
        // circle without a letter.
        letter->setFixedSize(34, 34);
        letter->setAlignment(Qt::AlignCenter);
        letter->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 17px;")
                                  .arg(theme::css(kBlue), theme::css(theme::withOpacity(kBlue, 0.15))));
        line->addWidget(letter);
        auto *texts = ui::columnIn(line, 2, 1);
        auto *top = ui::rowIn(texts, 6);
        QLabel *title = plainLabel(name, 13.5, QFont::Bold);
        title->setObjectName(QStringLiteral("shareContactsName"));
        top->addWidget(title);
        const QString &type = contact.contactType;
        if (!type.isEmpty())
            top->addWidget(comms_screens::contactTypePill(type));
        top->addStretch(1);
        // Empty parts are left out before joining, so the separator appears only when both the
        // reach and the company are known.
        QStringList details;
        for (const QString &part : {contact.reach(), contact.companyName}) {
            if (!part.isEmpty())
                details << part;
        }
        if (!details.isEmpty())
            texts->addWidget(mutedLabel(details.join(QStringLiteral(" · ")), 12));
        auto *check = new QCheckBox;
        check->setObjectName(QStringLiteral("shareContactsCheck"));
        check->setAccessibleName(name);
        check->setChecked(picked);
        // clicked is emitted for user clicks but not by setChecked, so setting the state in code
        // never changes the selection.
        connect(check, &QCheckBox::clicked, this, [this, contact] { toggle(contact); });
        line->addWidget(check);
        HoverFeedback *feedback = HoverFeedback::attach(row, 0, HoverFeedback::Role::checkBox);
        feedback->setOn(picked);
        row->setAccessibleName(name);
        // A click reported for the row does the same as one on its box.
        connect(feedback, &HoverFeedback::clicked, this, [this, contact] { toggle(contact); });
        rows_->addWidget(row);
    }
    rows_->addStretch(1);
}
