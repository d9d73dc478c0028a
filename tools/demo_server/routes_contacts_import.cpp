// The bulk import of contacts from a CSV file: checks every contact as the
// service does and answers with the counts. The imported contacts are counted
// here only; the contacts list keeps its own seeded rows.
#include "demo_server.h"

#include "models/models.h"

#include <memory>

using namespace models;

namespace {

// One instance lives as long as the server's import route and is shared by its requests.
struct ImportTotals {
    int imported = 0;   // since the server started
};

bool hasIdentity(const Json &contact)
{
    // One filled value is enough, and a value of blanks alone counts as empty.
    for (const char *key : {"first_name", "email", "phone"}) {
        if (!asString(member(contact, key)).trimmed().isEmpty())
            return true;
    }
    return false;
}

// A row without identity is skipped, while an unknown type refuses the whole import. The running
// total is therefore raised after the loop, so a refused import leaves it as it was. With a lead
// that has a phone, an empty object and a customer that has a name, the answer holds imported 2,
// skipped 1 and skipped_rows [1].
DemoReply importContacts(ImportTotals &totals, const DemoRequest &request)
{
    const Json &contacts = member(request.body, "contacts");
    if (!contacts.is_array() || contacts.empty())
        return DemoReply::fail(400, QStringLiteral("No contacts to import"), QStringLiteral("NO_CONTACTS"));
    int imported = 0;
    Json skipped = Json::array();
    for (std::size_t i = 0; i < contacts.size(); ++i) {
        const Json &contact = contacts.at(i);
        if (!contact.is_object() || !hasIdentity(contact)) {
            // The index counts from 0 here; the refusal below counts rows from 1.
            skipped.push_back(int(i));
            continue;
        }
        // The type is read after the identity check, so a skipped row may hold any type.
        const QString type = asString(member(contact, "contact_type"));
        if (type != u"lead" && type != u"customer")
            return DemoReply::fail(422, QStringLiteral("Row %1: unknown contact type").arg(i + 1),
                                   QStringLiteral("INVALID_CONTACT_TYPE"));
        ++imported;
    }
    totals.imported += imported;
    Json data = Json::object();
    data["imported"] = imported;
    data["skipped"] = int(skipped.size());
    data["skipped_rows"] = skipped;
    data["imported_total"] = totals.imported;
    Json reply = Json::object();
    reply["message"] = skipped.empty()
                           ? QStringLiteral("%1 contacts imported").arg(imported)
                           : QStringLiteral("%1 contacts imported, %2 skipped").arg(imported).arg(skipped.size());
    reply["data"] = data;
    return DemoReply::okWith(reply);
}

} // namespace

void registerContactsImportRoutes(DemoServer &server)
{
    // The handler holds a share of the totals, which keeps them alive after this function returns.
    auto totals = std::make_shared<ImportTotals>();
    server.route(QStringLiteral("POST"), QStringLiteral("/contacts/bulk"),
                 [totals](const DemoRequest &r) { return importContacts(*totals, r); });
}
