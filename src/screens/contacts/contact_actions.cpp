/*
 * Runs the flows behind the contact list's buttons as coroutines: each opens a dialog or card, may
 * send a request, and then tells the list through hooks what to reload. Single-contact flows
 * started by start() pass through guarded(), which keeps the contact's id in running_ until the
 * flow ends; the bulk delete has its own flag. The page can close during any wait, so each flow
 * holds a QPointer to this object and tests it before touching members again. Deletions also take
 * the contacts out of the shared selection.
 */
#include "screens/contacts/contact_actions.h"

#include "areas/contacts/contact_requests.h"
#include "i18n/i18n.h"
#include "models/lookup.h"
#include "screens/contacts/contact_form.h"
#include "screens/contacts/contact_selection.h"
#include "screens/contacts/contact_view_sheet.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"
#include "ui/responsive.h"
#include "widgets/app_dialog.h"
#include "widgets/contact_links.h"

// The two type changes differ only in their texts.
struct ContactActions::Change {
    // Translation keys, not texts: changeType() looks them up on each run, so its static instances
    // hold no language.
    const char *title;
    const char *message;
    const char *done;
};

// The screen is both the parent and the place where dialogs open, so the actions end with it. The
// selection is held by reference and must outlive this object. The two reload hooks are called
// without a test and must be set; the other two may be empty.
ContactActions::ContactActions(QWidget *screen, ContactSelection &selection, Hooks hooks)
    : QObject(screen), screen_(screen), selection_(selection), hooks_(std::move(hooks))
{
}

void ContactActions::deselect(const QList<qint64> &ids)
{
    for (const qint64 id : ids)
        selection_.deselect(id);
    // Called once after the whole list, not once per id.
    if (hooks_.selectionChanged)
        hooks_.selectionChanged();
}

void ContactActions::start(QCoro::Task<> (ContactActions::*flow)(Contact), const Contact &contact)
{
    // A QCoro task runs at once up to its first wait, so guarded() has already entered the id when
    // start() returns. A second click on contact 7 therefore stops here while the first flow still
    // waits, but contact 8 can start.
    if (running_.contains(contact.id))
        return;
    utils::detached(guarded(flow, contact), "contact action");
}

// Takes the contact by value: the caller's reference may be gone by the time the coroutine
// resumes.
QCoro::Task<> ContactActions::guarded(QCoro::Task<> (ContactActions::*flow)(Contact), Contact contact)
{
    QPointer self(this);
    // Kept apart because the contact is moved into the flow, and the id is needed again
    // afterwards.
    const qint64 id = contact.id;
    running_.insert(id);
    std::exception_ptr failure;
    try {
        co_await (this->*flow)(std::move(contact));
    } catch (...) {
        // Held back until the id has been released, then thrown on to the caller. Without this a
        // failed flow would leave its contact locked for as long as the page lives.
        failure = std::current_exception();
    }
    if (self)
        running_.remove(id);
    if (failure)
        std::rethrow_exception(failure);
}

void ContactActions::startBulkDelete()
{
    // The flag is set inside bulkDelete(), not here, so that an empty selection leaves nothing to
    // reset.
    if (!bulkRunning_)
        utils::detached(bulkDelete(), "bulk delete");
}

QCoro::Task<> ContactActions::openLeadCard(Contact contact)
{
    if (!hooks_.openLeadCard)
        co_return;
    QPointer self(this);
    // The card returns no result, so the list reloads whether or not something was changed in it.
    co_await hooks_.openLeadCard(screen_, contact.id);
    if (self)
        hooks_.reloadCurrentPage();
}

QCoro::Task<> ContactActions::openCustomerCard(Contact contact)
{
    QPointer self(this);
    co_await contact_links::openCustomerCard(screen_, contact.id);
    if (self)
        hooks_.reloadCurrentPage();
}

QCoro::Task<> ContactActions::openCommunications(Contact contact)
{
    QPointer self(this);
    co_await contact_links::openCommunications(screen_, contact.id, contact.fullName());
    if (self)
        hooks_.reloadCurrentPage();
}

QCoro::Task<> ContactActions::addTask(Contact contact)
{
    QPointer self(this);
    const PickedContact preset{contact.id, contact.fullName()};
    const bool saved = co_await contact_links::openNewTask(screen_, preset);
    if (self && screen_ && saved)
        SnackBar::enqueue(screen_, i18n::tr("c2.taskCreated"));
}

QCoro::Task<> ContactActions::viewContact(Contact contact)
{
    QPointer self(this);
    // The record is fetched before any sheet appears, and the page may close meanwhile.
    const Json data = co_await contact_requests::record(contact);
    if (!self || !screen_)
        co_return;
    const QString title = contact.fullName();
    // Captures copies, so the builder does not depend on this function's locals.
    const responsive::ContentBuilder build = [title, data](QWidget *parent) {
        return new ContactViewSheet(title, data, parent);
    };
    co_await responsive::showAppModal<bool>(screen_, build);
}

QCoro::Task<> ContactActions::createContact()
{
    QPointer self(this);
    // No contact means a new one. The list then goes to its first page, while editContact()
    // reloads the page the user is on.
    const bool saved = co_await contact_form::open(screen_, std::nullopt);
    if (self && saved)
        hooks_.reloadFirstPage();
}

QCoro::Task<> ContactActions::editContact(Contact contact)
{
    QPointer self(this);
    const bool saved = co_await contact_form::open(screen_, contact);
    if (self && saved)
        hooks_.reloadCurrentPage();
}

QCoro::Task<> ContactActions::convertContact(Contact contact) { return changeType(std::move(contact), true); }
QCoro::Task<> ContactActions::revertContact(Contact contact) { return changeType(std::move(contact), false); }

QCoro::Task<> ContactActions::changeType(Contact contact, bool toCustomer)
{
    static const Change kConvert{"c2.convertConfirmTitle", "c2.convertConfirmMsg", "contacts.converted"};
    static const Change kRevert{"c2.revertConfirmTitle", "c2.revertConfirmMsg", "c2.reverted"};
    const Change &change = toCustomer ? kConvert : kRevert;
    QPointer self(this);
    const app_dialog::ConfirmOptions options{.title = i18n::tr(change.title), .type = ConfirmType::info};
    const QString message = i18n::tr(change.message);
    const QString confirmLabel = i18n::tr("common.confirm");
    const bool confirmed = co_await app_dialog::showAppConfirm(screen_, message, confirmLabel, options);
    if (!self || !screen_ || !confirmed)
        co_return;
    // An empty result means the change was accepted; otherwise it holds the refusal text, which is
    // shown as it is, and the list is not reloaded.
    const std::optional<QString> refusal = co_await contact_requests::changeType(contact.id, toCustomer);
    if (!self || !screen_)
        co_return;
    if (refusal) {
        SnackBar::enqueue(screen_, *refusal);
        co_return;
    }
    const QString done = QString::fromLatin1(change.done);
    SnackBar::enqueue(screen_, i18n::tr(done));
    hooks_.reloadCurrentPage();
}

QCoro::Task<> ContactActions::deleteContact(Contact contact)
{
    QPointer self(this);
    const QString title = i18n::tr("common.delete") + QLatin1Char('?');
    // The dialog gets the request as a function and supplies the reason; only the id is needed
    // from the contact.
    const app_dialog::DeleteWithReason remove = [id = contact.id](std::optional<QString> reason) {
        return contact_requests::remove(id, std::move(reason));
    };
    const bool deleted = co_await app_dialog::deleteConfirmed(screen_, title, contact.fullName(), remove);
    if (!self || !screen_ || !deleted)
        co_return;
    // A deleted contact cannot stay in a selection that bulk actions would send.
    if (selection_.contains(contact.id))
        deselect({contact.id});
    hooks_.reloadCurrentPage();
}

QCoro::Task<> ContactActions::bulkDelete()
{
    QPointer self(this);
    // The ids the user is asked about are the ones sent.
    const QList<qint64> ids = selection_.ids();
    if (ids.isEmpty())
        co_return;
    // No wait lies between the test in startBulkDelete() and this line, so two quick clicks cannot
    // both get through.
    bulkRunning_ = true;
    std::exception_ptr failure;
    try {
        const QString message = QString::number(ids.size()) + QLatin1Char(' ') + i18n::tr("common.selected");
        const app_dialog::DeleteConfirmResult answer = co_await app_dialog::showAppDeleteConfirm(
            screen_, i18n::tr("bulk.deleteConfirm"), message, i18n::tr("common.delete"), i18n::tr("common.cancel"));
        if (self && screen_ && answer.ok) {
            const std::optional<QString> refusal = co_await contact_requests::bulkDelete(ids, answer.reason);
            if (self && screen_ && refusal) {
                SnackBar::enqueue(screen_, *refusal);
            } else if (self && screen_) {
                // Only the ids that were sent leave the selection; contacts ticked while the
                // request ran stay selected. After a refusal nothing is dropped, so the user can
                // try again with the same choice.
                deselect(ids);
                hooks_.reloadFirstPage();
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        bulkRunning_ = false;
    if (failure)
        std::rethrow_exception(failure);
}
