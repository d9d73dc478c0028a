#pragma once
// The contacts' changes and reads that keep no list state: the save of the
// contact form, a type change, a delete (with the reason the company may ask
// for), a bulk delete, the record a summary shows, the lead sources, the
// duplicate check of a save, and a bulk import. Each change ends with the
// server's refusal text or nothing.

#include "api/request_types.h"
#include "models/contact.h"
#include "utils/json.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

namespace contact_requests {

QString contactPath(qint64 id);

// What a save sends: trimmed texts, empty ones as null, the assignees as a
// list and the first of them as the main one (null when none).
Json contactBody(const ContactDetailsInput &input);
// POST "/contacts" for a new contact, PUT its path for an edit. A refusal
// for a duplicate says so in the catalogue's words.
QCoro::Task<std::optional<QString>> save(ContactDetailsInput input, std::optional<qint64> id);
// The duplicate check asks only when there is an e-mail, a phone or a mobile
// to match; it sends the names and numbers typed, and the contact being edited to leave out.
bool duplicateCheckWanted(const ContactDetailsInput &input);
Query duplicateQuery(const ContactDetailsInput &input, std::optional<qint64> excludeId);

// POST ".../convert" (to a customer) or ".../revert" (back to a lead).
QCoro::Task<std::optional<QString>> changeType(qint64 id, bool toCustomer);
QCoro::Task<std::optional<QString>> remove(qint64 id, std::optional<QString> reason);
Json bulkDeleteBody(const QList<qint64> &ids, const std::optional<QString> &reason);
QCoro::Task<std::optional<QString>> bulkDelete(QList<qint64> ids, std::optional<QString> reason);
// The server's current record of `contact`, else the row's own. Never fails.
QCoro::Task<Json> record(Contact contact);
// None when they cannot be had.
QCoro::Task<std::optional<QList<LeadSource>>> leadSources();
// None when the check cannot be made (it then stands in no save's way).
QCoro::Task<std::optional<DuplicateCheck>> checkDuplicate(Query query);
// POST "/contacts/bulk": the server's message (none when it sends no text) or its refusal.
struct ImportOutcome {
    std::optional<QString> message;
    std::optional<QString> refusal;
};
QCoro::Task<ImportOutcome> importRows(Json body);
// Where a contact's picture is read from.
QUrl publicUrl(const QString &path);

} // namespace contact_requests
