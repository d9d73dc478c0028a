// The company's contacts and leads: the list with its filters and paging, one
// contact, creating and editing behind a duplicate check, converting and
// reverting, deleting one or many into the archive and restoring them, the
// lead sources and campaigns the filters offer, and each customer's finance
// summary.
#include "demo_collection.h"
#include "demo_custom_fields.h"
#include "demo_seed.h"

#include "models/readers.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <algorithm>
#include <memory>

using namespace models;

namespace {

// One live contact of the demo data as plain text and ids. The texts must be real strings, since
// seededContact reads the first character of the e-mail and mobile to tell whether they are empty;
// a null pointer there would crash.
struct ContactSeed {
    const char *type;
    const char *first;
    const char *last;
    const char *email;     // "" for none
    const char *mobile;    // "" for none
    const char *phone;     // "" for none
    const char *company;   // "" for none
    const char *job;       // "" for none
    const char *city;
    // Looked up in the data's contact statuses by decorate; an id that is not found leaves the
    // status name and colour null.
    qint64 statusId;
    // The place in kSources counted from 1, because seed numbers the sources in that order: 4 is
    // "Referral".
    qint64 sourceId;
    qint64 assignee;       // 0: nobody
    // Also sets how long ago the last contact was and which campaigns the contact can have
    // received.
    int daysAgo;           // created
    // A seeded customer with 80 or more is marked VIP in its custom fields.
    int score;
};

// The first twelve are the customers the seeded follow-ups name (ids 101 to 112).
const ContactSeed kContacts[] = {
    {"customer", "Mariam", "Harutyunyan", "mariam.h@yandex.ru", "+37499678901", "", "", "", "Yerevan", 4, 2, 2, 160, 82},
    {"customer", "Tigran", "Mkrtchyan", "tigran@arcotrade.am", "+37477345678", "010545454", "Arco Trade", "Director", "Yerevan", 4, 4, 2, 150, 75},
    {"customer", "Gayane", "Sahakyan", "gayane.sahakyan@gmail.com", "+37494112233", "", "", "", "Abovyan", 3, 1, 3, 140, 64},
    {"customer", "Armen", "Vardanyan", "armen.vardanyan@mail.am", "+37491223344", "", "Vardanyan Dental", "Owner", "Yerevan", 4, 6, 2, 131, 88},
    {"customer", "Narek", "Avagyan", "narek@sevanhotel.am", "+37455567890", "026124455", "Sevan Lake Hotel", "Purchasing manager", "Sevan", 3, 5, 1, 122, 71},
    {"customer", "Lusine", "Grigoryan", "lusine.g@gmail.com", "+37493334455", "", "", "", "Vanadzor", 4, 2, 3, 118, 59},
    {"customer", "Հասմիկ", "Պետրոսյան", "", "+37498445566", "", "", "", "Gyumri", 4, 4, 2, 109, 66},
    {"customer", "Anna", "Smith", "anna.smith@northwind.co.uk", "", "", "Northwind Imports", "Buyer", "London", 3, 2, 1, 101, 48},
    {"customer", "Davit", "Karapetyan", "d.karapetyan@hotelani.am", "+37441556677", "010593300", "Hotel Ani", "Operations manager", "Yerevan", 4, 5, 2, 96, 90},
    {"customer", "Sona", "Hovhannisyan", "sona.hovhannisyan@mail.ru", "+37477667788", "", "", "", "Dilijan", 5, 3, 0, 90, 22},
    {"customer", "Karen", "Manukyan", "karen.manukyan@gmail.com", "+37499778899", "", "Manukyan & Sons", "Owner", "Ashtarak", 4, 6, 2, 84, 77},
    {"customer", "John", "Miller", "john.miller@designstudio.com", "", "", "Miller Design Studio", "Interior designer", "Yerevan", 3, 4, 1, 80, 69},
    {"lead", "Ani", "Martirosyan", "ani.martirosyan@gmail.com", "+37494889900", "", "", "", "Yerevan", 1, 2, 2, 75, 35},
    {"lead", "Hovhannes", "Karapetyan", "", "+37441890123", "", "Karapetyan Build", "Site manager", "Abovyan", 2, 6, 2, 71, 52},
    {"lead", "Sona", "Vardanyan", "sona@ararat-events.am", "+37498901234", "", "Ararat Events", "Event planner", "Yerevan", 3, 5, 1, 68, 80},
    {"lead", "Gor", "Sahakyan", "gor.sahakyan@outlook.com", "+37491012345", "", "", "", "Ijevan", 5, 3, 0, 64, 12},
    {"lead", "Արամ", "Ղազարյան", "", "+37493123450", "", "", "", "Gyumri", 1, 1, 3, 60, 40},
    {"lead", "Lilit", "Avetisyan", "lilit.avetisyan@mail.am", "+37477234561", "", "Lilit Flowers", "Owner", "Yerevan", 2, 2, 2, 57, 61},
    {"lead", "Vahe", "Stepanyan", "vahe.stepanyan@gmail.com", "", "060274411", "Stepanyan Cafe", "Manager", "Yerevan", 1, 4, 0, 53, 28},
    {"lead", "Nane", "Hakobyan", "nane.hakobyan@yahoo.com", "+37455345672", "", "", "", "Kapan", 2, 3, 3, 49, 44},
    {"lead", "Artur", "Sargsyan", "artur@dilijanwood.am", "+37494456783", "", "Dilijan Wood", "Founder", "Dilijan", 3, 5, 1, 45, 73},
    {"lead", "Tatevik", "Mkhitaryan", "tatevik.m@gmail.com", "+37499567894", "", "", "", "Goris", 1, 1, 2, 42, 30},
    {"lead", "Elena", "Petrova", "elena.petrova@mail.ru", "+37433678905", "", "Petrova Interiors", "Designer", "Yerevan", 2, 4, 1, 38, 56},
    {"lead", "Samvel", "Ghukasyan", "", "+37491789016", "", "", "", "Armavir", 1, 6, 0, 35, 18},
    {"lead", "Marine", "Davtyan", "marine.davtyan@mail.am", "+37477890127", "", "Davtyan Kindergarten", "Director", "Yerevan", 3, 2, 2, 31, 67},
    {"lead", "Ruben", "Aghajanyan", "ruben.aghajanyan@gmail.com", "+37498901238", "", "", "", "Hrazdan", 2, 3, 3, 27, 46},
    {"lead", "Անուշ", "Բաղդասարյան", "anush.baghdasaryan@gmail.com", "", "", "", "", "Yerevan", 1, 2, 2, 24, 38},
    {"lead", "Levon", "Harutyunyan", "levon@artbridge.am", "+37455012349", "", "ArtBridge Gallery", "Curator", "Yerevan", 3, 5, 1, 21, 84},
    {"lead", "Inna", "Sokolova", "inna.sokolova@yandex.ru", "+37441123450", "", "", "", "Tsaghkadzor", 5, 4, 0, 18, 9},
    {"lead", "Arsen", "Melkonyan", "arsen.melkonyan@gmail.com", "+37493234561", "", "Melkonyan Auto", "Owner", "Vagharshapat", 2, 6, 2, 15, 58},
    {"lead", "Knarik", "Simonyan", "", "+37494345672", "", "", "", "Sisian", 1, 1, 3, 12, 33},
    {"lead", "Edgar", "Khachatryan", "edgar.khachatryan@outlook.com", "+37499456783", "", "EK Consulting", "Consultant", "Yerevan", 3, 4, 1, 9, 76},
    {"lead", "Mane", "Zakaryan", "mane.zakaryan@gmail.com", "+37477567894", "", "", "", "Yerevan", 1, 2, 0, 6, 41},
    {"lead", "Robert", "Hayrapetyan", "robert@hayrapetyan.law", "", "010567890", "Hayrapetyan Law Firm", "Partner", "Yerevan", 2, 5, 2, 4, 63},
    {"lead", "Shushan", "Yeghiazaryan", "shushan.y@gmail.com", "+37498678905", "", "", "", "Ararat", 1, 3, 3, 2, 26},
    {"lead", "Emma", "Wilson", "emma.wilson@northwind.co.uk", "", "", "Northwind Imports", "Category manager", "London", 1, 4, 1, 0, 50},
    // Came to the showroom today, so the month has a new customer on any day.
    {"customer", "Ani", "Mkrtchyan", "ani.mkrtchyan@gmail.com", "+37491778899", "", "", "", "Yerevan", 3, 1, 2, 0, 58},
};

// Contacts deleted before the server starts, with who added, last changed and deleted them.
struct ArchivedSeed {
    // Goes through the same seededContact as a live one; the people below then replace the creator
    // and updater it sets.
    ContactSeed contact;
    qint64 creator;
    qint64 updater;   // 0: nobody
    qint64 deleter;
    // Kept smaller than the contact's own daysAgo, so a contact is not deleted before it was
    // created.
    int deletedDaysAgo;
};

// The number of rows fixes their ids: six rows take 95 to 100, and a seventh would make the first
// one 94. The live contacts still start after them.
const ArchivedSeed kArchived[] = {
    {{"lead", "Ruben", "Aslanyan", "ruben.aslanyan@gmail.com", "+37494221100", "", "", "", "Yerevan", 2, 1, 0, 40, 30},
     2, 1, 1, 2},
    {{"customer", "Milena", "Hayrapetyan", "milena.h@mail.am", "+37477110022", "", "", "", "Yerevan", 4, 2, 0, 60, 55},
     1, 2, 1, 5},
    {{"lead", "", "", "info@yerevanbakery.am", "", "", "Yerevan Bakery", "", "Yerevan", 1, 4, 0, 70, 20}, 2, 0, 2, 9},
    {{"lead", "Գևորգ", "Մարտիրոսյան", "", "+37491556600", "", "", "", "Gyumri", 1, 6, 0, 80, 15}, 4, 0, 1, 13},
    {{"customer", "Peter", "Johnson", "peter.johnson@gmail.com", "", "", "", "", "London", 3, 4, 0, 100, 60}, 1, 1, 2, 21},
    {{"lead", "", "", "", "+37455009988", "", "", "", "Yerevan", 1, 6, 0, 110, 10}, 2, 0, 2, 30},
};

// The position gives the id, starting at 1. Add new names at the end: one put in the middle would
// shift the ids after it and change the source of the seeded contacts that use them.
const char *const kSources[] = {"Website", "Instagram", "Facebook", "Referral", "Expo Yerevan", "Phone call"};

// A campaign already sent. The list filter compares these values with what the query asks, so the
// channel has to be spelled exactly as the client sends it.
struct CampaignSeed {
    // Also enters the rule in seed that picks which contacts received the campaign, so a new
    // number changes who got it.
    qint64 id;
    const char *name;
    const char *channel;
    int daysAgo;
};
const CampaignSeed kCampaigns[] = {
    {1, "Spring sale: 15% off sofas", "sms", 40},
    {2, "New Year gifts", "viber", 20},
    {3, "Kitchen collection newsletter", "email", 8},
};

// Indexed with n % 3 in seededContact, so the length and that divisor must change together; with
// fewer entries the index would run past the end.
const char *const kLanguages[] = {"Հայերեն", "Русский", "English"};

// What the contact routes need besides the contacts themselves. It is filled once by seed and then
// read through a shared pointer held by the handlers, so a contact created later has no campaigns
// in it and passes as "not received".
struct ContactsState {
    Json sources = Json::array();
    Json campaigns = Json::array();
    // Contact id to the campaigns it received: campaign id and days ago.
    QHash<qint64, QList<std::pair<qint64, int>>> received;
};

// "leads", "customers" or "contacts": the area whose permissions govern a contact type.
QString areaOf(const QString &type)
{
    // A type other than the two, an empty one included, falls to "contacts", where mayChange then
    // asks for the same permission twice.
    return type == u"lead" ? QStringLiteral("leads") : type == u"customer" ? QStringLiteral("customers")
                                                                           : QStringLiteral("contacts");
}

// Either the right over all contacts or the right over the contact's own area is enough: editing a
// lead passes with "contacts.edit" or with "leads.edit".
bool mayChange(const DemoRequest &r, const QString &type, const char *action)
{
    return r.allows(QStringLiteral("contacts.") + QLatin1String(action))
           || r.allows(areaOf(type) + QLatin1Char('.') + QLatin1String(action));
}

// The names and colours the list shows, filled from the ids a contact holds.
void decorate(Json &c, const DemoData &data, const ContactsState &state)
{
    const qint64 statusId = asInt(member(c, "status_id"));
    // Cleared before the search, so that a status id without a match does not keep the name and
    // colour of the previous status.
    c["status_name"] = nullptr;
    c["status_color"] = nullptr;
    for (const Json &s : data.contactStatuses) {
        if (asInt(member(s, "id")) == statusId) {
            c["status_name"] = s["status_name"];
            c["status_color"] = s["color"];
        }
    }
    const qint64 sourceId = asInt(member(c, "lead_source_id"));
    c["source_name"] = nullptr;
    for (const Json &s : state.sources) {
        if (asInt(member(s, "id")) == sourceId)
            c["source_name"] = s["source_name"];
    }
    // Rebuilds the assignees from the users that exist: an id without a user is dropped, and the
    // order of the ids is kept, which decides who counts as the first assignee.
    QStringList names;
    Json ids = Json::array();
    for (const Json &id : member(c, "assigned_to_ids")) {
        for (const DemoUser &u : data.users) {
            if (u.id == asInt(id)) {
                names.append(u.firstName + u' ' + u.lastName);
                ids.push_back(u.id);
            }
        }
    }
    // Written back after the loop, because the loop reads this same field.
    c["assigned_to_ids"] = ids;
    // The single assignee is derived from the list and not kept on its own, so the two cannot
    // disagree; an empty list gives null.
    c["assigned_to"] = ids.empty() ? Json() : ids.front();
    c["assignee_names"] = names.join(QStringLiteral(", "));
    // Stays null when nobody is assigned, and both name fields then become null. The check for an
    // empty list must come before front(), which needs an element.
    const DemoUser *first = nullptr;
    for (const DemoUser &u : data.users) {
        if (!ids.empty() && u.id == ids.front().get<qint64>())
            first = &u;
    }
    c["assigned_first_name"] = first ? Json(first->firstName) : Json();
    c["assigned_last_name"] = first ? Json(first->lastName) : Json();
}

// A seeded contact; `n` varies its consents, notes and custom fields.
Json seededContact(const ContactSeed &s, int n, const DemoData &data, const ContactsState &state)
{
    // The variations come from remainders of n and not from chance, so a given n gives the same
    // consents, notes and fields at each start.
    Json c = Json::object();
    c["contact_type"] = s.type;
    c["first_name"] = s.first;
    c["last_name"] = s.last;
    c["email"] = textOrNull(s.email);
    c["phone"] = textOrNull(s.phone);
    c["mobile"] = textOrNull(s.mobile);
    c["contact_company_name"] = textOrNull(s.company);
    c["job_title"] = textOrNull(s.job);
    c["city"] = s.city;
    c["country"] = QString::fromLatin1(s.city) == u"London" ? "United Kingdom" : "Armenia";
    c["status_id"] = s.statusId;
    c["lead_source_id"] = s.sourceId;
    // Left empty when the assignee is 0, which is what the "0" value of the assignee filter looks
    // for.
    Json assignees = Json::array();
    if (s.assignee)
        assignees.push_back(s.assignee);
    // The check against 1 keeps the owner from being listed twice. With n = 3 and assignee 2 the
    // list becomes 2, 1; with n = 31 the assignee is already 1 and stays alone.
    if (n % 7 == 3 && s.assignee != 1)
        assignees.push_back(1);   // the owner follows a few contacts too
    c["assigned_to_ids"] = assignees;
    c["lead_score"] = s.score;
    c["notes"] = n % 5 == 0 ? Json("Prefers a call after 18:00.") : Json();
    // Consent needs an address to write to: the first character is zero for an empty string, so a
    // contact without an e-mail has no e-mail consent. The mobile decides the SMS consent in the
    // same way.
    c["email_consent"] = *s.email != 0;
    c["sms_consent"] = *s.mobile != 0 && n % 4 != 1;
    c["phone_consent"] = n % 3 != 2;
    c["avatar_url"] = nullptr;
    c["created_at"] = daysAgo(s.daysAgo);
    // About a quarter of the contact's age: created 160 days ago gives 39 days. A contact 2 days
    // old would give -1, which qMax raises to 0. One contact in six was not contacted at all.
    c["last_contacted_at"] = n % 6 == 5 ? Json() : Json(daysAgo(qMax(0, s.daysAgo / 4 - 1), 15));
    c["communications_count"] = 0;   // counted from the communication log when served
    c["social_messages_count"] = n % 4 == 0 ? 2 : 0;
    Json cf = Json::object();
    cf["preferred_language"] = kLanguages[n % 3];
    // The remainders keep the date valid: years 1975 to 2002, months 1 to 12 and days 1 to 28,
    // which exist in February too. For n = 3 it is 1996-04-16. One contact in three has no birth
    // date.
    if (n % 3 != 2)
        cf["birth_date"] = QDate(1975 + (n * 7) % 28, 1 + n % 12, 1 + (n * 5) % 28).toString(Qt::ISODate);
    // A lead gets no "vip" field at all, which is different from a customer whose field is false:
    // a score of 82 gives true, 75 gives false.
    if (QString::fromLatin1(s.type) == u"customer")
        cf["vip"] = s.score >= 80;
    c["custom_fields"] = cf;
    setPerson(c, "creator", userById(data, 1));
    setPerson(c, "updater", nullptr);
    // Comes last, since it reads the status, source and assignees set above. It also needs the
    // sources to be in the state already.
    decorate(c, data, state);
    return c;
}

// Fills the state and the collection in a fixed order: sources first, because decorate looks their
// names up, then the archived contacts, then the live ones, whose ids follow on from the archived.
std::shared_ptr<ContactsState> seed(DemoCollection &contacts, const DemoData &data)
{
    auto state = std::make_shared<ContactsState>();
    qint64 sourceId = 1;
    for (const char *name : kSources) {
        Json s = Json::object();
        s["id"] = sourceId++;
        s["source_name"] = name;
        state->sources.push_back(s);
    }
    for (const CampaignSeed &c : kCampaigns) {
        Json campaign = Json::object();
        campaign["id"] = c.id;
        campaign["campaign_name"] = c.name;
        campaign["channel"] = c.channel;
        campaign["sent_at"] = daysAgo(c.daysAgo, 10);
        state->campaigns.push_back(campaign);
    }
    // The archived ones are older (ids below 101), so the live ones keep their ids.
    qint64 archivedId = 101 - qint64(std::size(kArchived));
    // With six rows the ids run from 95 to 100, and the id also serves as n for the variations.
    for (const ArchivedSeed &a : kArchived) {
        Json c = seededContact(a.contact, int(archivedId), data, *state);
        // Set by hand before the row is added. The live contacts below are added without an id and
        // read theirs from the row that add returns.
        c["id"] = archivedId++;
        setPerson(c, "creator", userById(data, a.creator));
        setPerson(c, "updater", userById(data, a.updater));
        setPerson(c, "deleter", userById(data, a.deleter));
        // The archive list sorts by this time unless the query asks for another order.
        c["deleted_at"] = daysAgo(a.deletedDaysAgo, 16);
        contacts.add(c);
    }
    int n = 0;
    for (const ContactSeed &s : kContacts) {
        // The id is taken from the added row and not computed from n, so the campaigns below are
        // filed under the id the contact really has.
        const qint64 id = asInt(member(contacts.add(seededContact(s, n, data, *state)), "id"));
        for (const CampaignSeed &campaign : kCampaigns) {
            // The first part leaves out one of the three campaigns for each contact, the second
            // drops those sent 30 days or more before the contact was created. For n = 0 campaign
            // 3 is left out and 1 and 2 are received. The last contact, created today, misses 3 by
            // the first part and 1 by the second (40 is not below 30), so it received campaign 2
            // alone.
            if ((n + int(campaign.id)) % 3 != 0 && campaign.daysAgo < s.daysAgo + 30)
                state->received[id].append({campaign.id, campaign.daysAgo});
        }
        // Moves in step with the contacts; both the variations and the campaign rule depend on it.
        ++n;
    }
    return state;
}

// ---- The list -------------------------------------------------------------------------

bool searchMatches(const Json &c, const QString &search)
{
    if (search.isEmpty())
        return true;
    // First and last name form one line, so a search for both together finds the contact. The line
    // breaks between the fields keep a search from matching the end of one and the start of the
    // next.
    const QString haystack = QStringList{textOf(c, "first_name") + u' ' + textOf(c, "last_name"), textOf(c, "email"),
                                         textOf(c, "mobile"), textOf(c, "phone"), textOf(c, "contact_company_name"),
                                         textOf(c, "city")}
                                 .join(u'\n');
    return haystack.contains(search, Qt::CaseInsensitive);
}

// Looks in the full name alone, unlike the general search, and lets each contact through when
// nothing is asked.
bool nameMatches(const Json &c, const QString &wanted)
{
    return wanted.isEmpty()
           || QString(textOf(c, "first_name") + u' ' + textOf(c, "last_name")).contains(wanted, Qt::CaseInsensitive);
}

// Looks through all assignees and not just the first, so a contact shared by two people is found
// under both. The value "0" asks for contacts without an assignee.
bool assigneeMatches(const Json &c, const QString &wanted)
{
    if (wanted.isEmpty())
        return true;
    const Json &ids = member(c, "assigned_to_ids");
    if (wanted == u"0")
        return ids.empty();
    // Compared as text, so a value that is not a plain number matches nobody instead of turning
    // into some id.
    return std::any_of(ids.begin(), ids.end(), [&](const Json &id) { return QString::number(asInt(id)) == wanted; });
}

// Compares calendar days in the server's local time, both ends included: from and to on the same
// date give that whole day. A bound that is empty or not an ISO date does not filter.
bool createdMatches(const Json &c, const QString &from, const QString &to)
{
    const QDate day = asDate(member(c, "created_at")).value_or(QDateTime()).toLocalTime().date();
    const QDate first = QDate::fromString(from, Qt::ISODate);
    const QDate last = QDate::fromString(to, Qt::ISODate);
    return (!first.isValid() || day >= first) && (!last.isValid() || day <= last);
}

// Channel and days narrow the campaign filter and have no effect without a campaign id.
bool campaignMatches(const ContactsState &state, const Json &c, const DemoRequest &r)
{
    const QString campaign = r.queryText("campaign_id");
    if (campaign.isEmpty())
        return true;
    const QString channel = r.queryText("campaign_channel");
    // Stays false for an empty or non-numeric value, and the age of the campaign is then not
    // limited.
    bool daysOk = false;
    const int days = r.queryText("campaign_days").toInt(&daysOk);
    bool got = false;
    // A contact without an entry gives an empty list, so the loop does not run and it counts as
    // not having received the campaign.
    for (const auto &[campaignId, ago] : state.received.value(asInt(member(c, "id")))) {
        const Json *seeded = rowById(state.campaigns, campaignId);
        const bool channelOk = channel.isEmpty() || (seeded && textOf(*seeded, "channel") == channel);
        if (QString::number(campaignId) == campaign && channelOk && (!daysOk || ago <= days))
            got = true;
    }
    // The reversal covers the whole condition, days included. A contact that got campaign 1 forty
    // days ago is listed by "not_received" with 30 days, because within those days it did not get
    // it. Other values of the mode mean received.
    return r.queryText("campaign_mode") == u"not_received" ? !got : got;
}

// Each "cf[name]" item of the query must be found in the contact's custom field of that name, as
// part of its text and in either letter case; a blank value lets the contact through.
bool customFieldsMatch(const Json &c, const DemoRequest &r)
{
    const Json &cf = member(c, "custom_fields");
    for (const auto &[key, value] : r.query.queryItems(QUrl::FullyDecoded)) {
        if (!key.startsWith(u"cf[") || !key.endsWith(u']'))
            continue;
        // Cuts off the three characters in front and the bracket behind: "cf[birth_date]" has 14
        // characters, so 10 are taken from position 3. The bytes are held in a variable because
        // the lookup uses a pointer into them.
        const QByteArray field = key.mid(3, key.size() - 4).toUtf8();
        if (!textForm(member(cf, field.constData())).contains(value.trimmed(), Qt::CaseInsensitive))
            return false;
    }
    return true;
}

// The last calls, messages and meetings with a contact, newest first: a few
// per contact, varied by its id so the cards differ.
// A contact's recent interactions: what its communication log holds (scheduled
// actions aside), newest first, so the card agrees with the contact's communications page.
DemoCollection::Rows loggedOf(const DemoServer &server, qint64 contactId)
{
    // Looked up at each call and not kept from the start, so the contacts work whether or not the
    // log is registered; without it a contact has no interactions and a count of 0.
    const DemoCollection *log = server.findCollection(QStringLiteral("/customer-interactions/communications"));
    if (!log)
        return {};
    DemoCollection::Rows rows = log->where([contactId](const Json &a) {
        return asInt(member(a, "contact_id")) == contactId && asString(member(a, "action_type")) != u"scheduled_action";
    });
    // The order matters to recentInteractions, which takes the rows from the front.
    DemoCollection::sortRows(rows, QStringLiteral("created_at"), false);
    return rows;
}

// Expects rows sorted newest first and takes at most five. With eight logged the card shows five,
// while the count beside it is made from all eight.
Json recentInteractions(const DemoCollection::Rows &logged)
{
    Json list = Json::array();
    for (const Json &a : logged) {
        if (list.size() >= 5)
            break;
        Json item = Json::object();
        item["id"] = a["id"];
        item["channel"] = a["channel"];
        // An action type other than "inbound" is shown as outbound.
        item["direction"] = member(a, "action_type") == "inbound" ? "inbound" : "outbound";
        item["subject"] = a["message_title"];
        item["content"] = a["message_content"];
        item["created_at"] = a["created_at"];
        list.push_back(item);
    }
    return list;
}

// A contact is listed when it passes all the filters together. The plain field tests stand before
// the campaign and custom field ones, which have to walk through lists and are not reached once an
// earlier test fails.
bool listed(const ContactsState &state, const Json &c, const DemoRequest &r)
{
    return searchMatches(c, r.queryText("search")) && matches(c, "contact_type", r.queryText("contact_type"))
           && containsSearch(c, r.queryText("mobile"), {"mobile"}) && containsSearch(c, r.queryText("email"), {"email"})
           && containsSearch(c, r.queryText("company"), {"contact_company_name"}) && nameMatches(c, r.queryText("name"))
           && matches(c, "status_id", r.queryText("status_id"))
           && matches(c, "lead_source_id", r.queryText("lead_source_id"))
           && assigneeMatches(c, r.queryText("assigned_to"))
           && createdMatches(c, r.queryText("created_from"), r.queryText("created_to"))
           && campaignMatches(state, c, r) && customFieldsMatch(c, r);
}

// ---- Writing ----------------------------------------------------------------------------

const char *const kWritable[] = {"contact_type", "first_name", "last_name", "email", "phone", "mobile",
                                 "contact_company_name", "job_title", "status_id", "lead_source_id", "notes",
                                 "email_consent", "sms_consent", "phone_consent", "custom_fields",
                                 "assigned_to_ids", "city", "country"};

// Matches on the same e-mail or mobile block a save; the same phone or name only warns.
std::pair<Json, Json> duplicatesOf(const DemoCollection &contacts, const Json &probe, qint64 excludeId)
{
    // Compares the probe with the stored contacts and returns the blocking matches first, the
    // warnings second. The save and the duplicate check route both use it, so they judge by the
    // same rule.
    Json blocking = Json::array();
    Json warning = Json::array();
    // Ignores spaces around the value and letter case. An empty value matches nothing; without
    // that, two contacts without an e-mail would count as duplicates.
    const auto same = [](const Json &a, const Json &b, const char *key) {
        const QString x = asString(member(a, key)).trimmed();
        return !x.isEmpty() && x.compare(asString(member(b, key)).trimmed(), Qt::CaseInsensitive) == 0;
    };
    for (const Json &c : contacts.where([](const Json &) { return true; })) {
        // A contact being edited must not be found as its own duplicate. For a new one the id is
        // 0, which no seeded contact has.
        if (asInt(member(c, "id")) == excludeId)
            continue;
        const Json match = picked(c, {"id", "first_name", "last_name", "contact_type", "email", "mobile", "phone"});
        // Trimmed after joining, so a contact with a first name alone compares without the space
        // that follows it, and a probe without a name becomes empty and raises no name warning.
        const QString probeName = QString(textOf(probe, "first_name") + u' ' + textOf(probe, "last_name")).trimmed();
        const QString name = QString(textOf(c, "first_name") + u' ' + textOf(c, "last_name")).trimmed();
        // A contact lands in one list at most and blocking wins: with the same mobile and the same
        // name it is reported as blocking and not again as a warning.
        if (same(probe, c, "email") || same(probe, c, "mobile"))
            blocking.push_back(match);
        else if (same(probe, c, "phone") || (!probeName.isEmpty() && probeName.compare(name, Qt::CaseInsensitive) == 0))
            warning.push_back(match);
    }
    return {blocking, warning};
}

// Puts the query into the shape of a contact body, so that duplicatesOf can read it like one being
// saved.
Json probeOf(const DemoRequest &r)
{
    Json probe = Json::object();
    for (const char *key : {"first_name", "last_name", "email", "phone", "mobile"})
        probe[key] = r.queryText(key);
    return probe;
}

// Tells why a save cannot go ahead, or nothing when it can. The body is checked first, since the
// comparison reads fields from it. Warnings do not stop a save.
std::optional<DemoReply> saveRefusal(const DemoCollection &contacts, const DemoRequest &r, const Json *existing)
{
    if (!r.body.is_object())
        return DemoReply::fail(400, QStringLiteral("Contact data is required"));
    // Given a stored contact, its own id is left out of the comparison; a null pointer means a new
    // contact.
    const qint64 id = existing ? asInt(member(*existing, "id")) : 0;
    if (!duplicatesOf(contacts, r.body, id).first.empty())
        return DemoReply::fail(409, QStringLiteral("A contact with this e-mail or mobile already exists"),
                               QStringLiteral("duplicate_blocked"));
    return std::nullopt;
}

void fillContact(Json &contact, const DemoRequest &r, bool creating, const DemoData &data, const ContactsState &state)
{
    if (creating) {
        // These fields are set by the server at creation. They are not in kWritable, so a body
        // that carries them has no effect.
        contact["created_at"] = nowText();
        contact["last_contacted_at"] = nullptr;
        contact["communications_count"] = 0;
        contact["social_messages_count"] = 0;
        contact["lead_score"] = 20;
        contact["avatar_url"] = nullptr;
        setPerson(contact, "creator", r.user);
        setPerson(contact, "updater", nullptr);
    } else {
        setPerson(contact, "updater", r.user);
    }
    // Fields missing from the body keep their stored value, so an edit may send just what changed;
    // a field sent as null does overwrite. A list such as the custom fields is replaced whole, not
    // merged.
    for (const char *key : kWritable) {
        if (r.body.contains(key))
            contact[key] = r.body[key];
    }
    // A client may send one assignee instead of a list. The list wins when both are there, and a
    // null assignee leaves the stored list as it was.
    if (!member(r.body, "assigned_to_ids").is_array() && !member(r.body, "assigned_to").is_null()) {
        Json ids = Json::array();
        ids.push_back(asInt(member(r.body, "assigned_to")));
        contact["assigned_to_ids"] = ids;
    }
    // A missing or unknown type is stored as a lead, so a saved contact is one or the other.
    if (asString(member(contact, "contact_type")) != u"customer")
        contact["contact_type"] = "lead";
    contact["updated_at"] = nowText();
    // Runs after the new ids are in place, so the names follow them and assignees that do not
    // exist are dropped.
    decorate(contact, data, state);
}

// One of the three fields is enough; spaces alone do not count as a value.
bool hasIdentity(const Json &contact)
{
    for (const char *key : {"first_name", "email", "phone"}) {
        if (!asString(member(contact, key)).trimmed().isEmpty())
            return true;
    }
    return false;
}

// Leads come in under "contacts.import", customers under "customers.import".
bool mayImport(const DemoRequest &request, const QString &type)
{
    return request.allows(type == u"customer" ? QStringLiteral("customers.import") : QStringLiteral("contacts.import"));
}

// Every row is checked before any is added; a row without a name, e-mail or phone,
// or one that duplicates a stored contact, is skipped.
DemoReply importContacts(DemoCollection &stored, const DemoRequest &request)
{
    const Json &contacts = member(request.body, "contacts");
    if (!contacts.is_array() || contacts.empty())
        return DemoReply::fail(400, QStringLiteral("No contacts to import"), QStringLiteral("NO_CONTACTS"));
    // Looks for what refuses the whole import. Rows without an identity are passed over here,
    // since they will be skipped anyway and their type should not stop the others.
    for (std::size_t i = 0; i < contacts.size(); ++i) {
        const Json &contact = contacts.at(i);
        if (!contact.is_object() || !hasIdentity(contact))
            continue;
        const QString type = asString(member(contact, "contact_type"));
        // The message counts rows from 1, while "skipped_rows" in the reply counts from 0.
        if (type != u"lead" && type != u"customer")
            return DemoReply::fail(422, QStringLiteral("Row %1: unknown contact type").arg(i + 1),
                                   QStringLiteral("INVALID_CONTACT_TYPE"));
        if (!mayImport(request, type))
            return DemoReply::fail(403, QStringLiteral("You do not have permission to import contacts"),
                                   QStringLiteral("FORBIDDEN"));
    }
    int imported = 0;
    Json skipped = Json::array();
    for (std::size_t i = 0; i < contacts.size(); ++i) {
        // A copy of the request with the row as its body, so the row is stored on behalf of the
        // same user.
        DemoRequest row = request;
        row.body = contacts.at(i);
        // The shape and identity are tested again, because the first pass merely went past such
        // rows. A row that store does not answer with 200 is skipped and the import goes on.
        if (row.body.is_object() && hasIdentity(row.body) && stored.store(row, nullptr).status == 200)
            ++imported;
        else
            skipped.push_back(int(i));
    }
    Json counts = Json::object();
    counts["imported"] = imported;
    counts["skipped"] = int(skipped.size());
    counts["skipped_rows"] = skipped;
    Json reply = Json::object();
    reply["message"] = skipped.empty()
                           ? request.worded(QStringLiteral("Ներմուծվեց %1 կոնտակտ"), QStringLiteral("%1 contacts imported")).arg(imported)
                           : request.worded(QStringLiteral("Ներմուծվեց %1 կոնտակտ, բաց թողնվեց %2"),
                                      QStringLiteral("%1 contacts imported, %2 skipped"))
                                 .arg(imported)
                                 .arg(skipped.size());
    reply["data"] = counts;
    return DemoReply::okWith(reply);
}

// A lead becomes a customer or back; a status of the other type only gives way to one of both.
DemoReply changeType(DemoCollection &contacts, const ContactsState &state, const DemoData &data, const DemoRequest &r,
                     bool toCustomer)
{
    // Changed in place through the pointer, which is why all refusals come before the first write:
    // a refused contact stays as it was.
    Json *c = contacts.find(r.capturedId());
    if (!c)
        return DemoReply::fail(404, QStringLiteral("Contact not found"));
    const QString from = toCustomer ? QStringLiteral("lead") : QStringLiteral("customer");
    // Asks for the right over the type the contact must have now: converting needs the edit right
    // for leads, reverting the one for customers, or in both cases the one for all contacts.
    if (!mayChange(r, from, "edit"))
        return DemoReply::fail(403, QStringLiteral("You do not have permission to change this contact"));
    if (asString(member(*c, "contact_type")) != from)
        return DemoReply::fail(400, toCustomer ? QStringLiteral("Only a lead can be converted")
                                               : QStringLiteral("Only a customer can be reverted"));
    (*c)["contact_type"] = toCustomer ? "customer" : "lead";
    const qint64 status = asInt(member(*c, "status_id"));
    // Statuses 3 and 4 are kept on conversion and others become 3: a lead with status 1 ends with
    // 3.
    if (toCustomer && status != 3 && status != 4)
        (*c)["status_id"] = 3;
    // On the way back just status 4 gives way; a customer with status 5 is still at 5 as a lead.
    if (!toCustomer && status == 4)
        (*c)["status_id"] = 3;
    (*c)["updated_at"] = nowText();
    // The status may have changed above, so its name and colour must be looked up again before the
    // reply.
    decorate(*c, data, state);
    return DemoReply::ok(*c);
}

// Nothing is missing while the company setting is off. When it is on, a reason made of spaces
// counts as none.
bool reasonMissing(const DemoData &data, const DemoRequest &r)
{
    const bool required = asBool(member(data.companySettings, "contact_delete_reason_required"));
    return required && asString(member(r.body, "reason")).trimmed().isEmpty();
}

// A customer's figures summed from the records themselves, so the card, the list and
// the record tabs agree: what the orders cost (debit), the completed payments and refunds.
Json summaryOf(const DemoServer &server, qint64 contactId)
{
    // Takes the contact's rows in AMD, a row without a currency included. The sums carry one
    // currency and nothing is converted, so rows in others stay out. A collection that is not
    // registered gives no rows and sums of 0.
    const auto rowsOf = [&server, contactId](const char *kind) {
        const DemoCollection *records = server.findCollection(QStringLiteral("/customer-interactions/") + QLatin1String(kind));
        return records ? records->where([contactId](const Json &row) {
            return asInt(member(row, "contact_id")) == contactId && asString(member(row, "currency"), QStringLiteral("AMD")) == u"AMD";
        }) : DemoCollection::Rows();
    };
    double debit = 0;
    // A cancelled order and one whose money went back owe nothing.
    for (const Json &order : rowsOf("orders")) {
        if (asString(member(order, "status")) != u"canceled" && asString(member(order, "payment_status")) != u"refunded")
            debit += asDouble(member(order, "total_amount"));
    }
    double paid = 0;
    double refunded = 0;
    for (const Json &t : rowsOf("transactions")) {
        // A payment that is pending or failed has moved no money and must not change the balance.
        if (asString(member(t, "status")) != u"completed")
            continue;
        // A transaction without a type counts as a payment; types other than payment and refund
        // enter neither sum.
        const QString type = asString(member(t, "transaction_type"), QStringLiteral("payment"));
        if (type == u"payment")
            paid += asDouble(member(t, "amount"));
        else if (type == u"refund")
            refunded += asDouble(member(t, "amount"));
    }
    Json s = Json::object();
    s["contact_id"] = contactId;
    // Sent as text with two decimals, unlike the other sums, which are numbers.
    s["total_debit"] = QString::number(debit, 'f', 2);
    s["total_payment"] = paid;
    s["total_refund"] = refunded;
    // What the customer still owes. Orders of 100000, payments of 60000 and refunds of 10000 give
    // 50000, since returned money no longer pays for anything. An order refunded in full adds no
    // debit, and its payment and refund cancel out to 0.
    s["balance"] = debit - paid + refunded;
    s["currency"] = "AMD";
    return s;
}

} // namespace

// Sets up the collection, its hooks and the extra routes. The handlers hold the server, its data
// and the collection by reference, so these must outlive them; the state is shared and lives as
// long as a handler holds it.
void registerContactsRoutes(DemoServer &server)
{
    DemoData &data = server.data();
    DemoCollection &contacts = server.collection(QStringLiteral("/contacts"), QString(), QStringLiteral("Contact"));
    // Seeded before the hooks and routes are set, because they capture the state.
    const std::shared_ptr<ContactsState> state = seed(contacts, data);
    using namespace demo_method;

    // Leads and customers each have their rights besides those of every contact.
    contacts.mayAccess = [](const DemoRequest &r, DemoVerb verb, const Json *row) {
        switch (verb) {
        case DemoVerb::List:
        case DemoVerb::Get: return true;
        case DemoVerb::Create: return mayChange(r, asString(member(r.body, "contact_type")), "create");
        // Judged by the stored type and not the one in the body, so a user cannot gain the right
        // to edit a customer by sending "lead". Here and for deleting, the row must not be null.
        case DemoVerb::Update: return mayChange(r, asString(member(*row, "contact_type")), "edit");
        case DemoVerb::Delete: return mayChange(r, asString(member(*row, "contact_type")), "delete");
        }
        return false;
    };
    // Holds the rules that depend on the data and not on rights: a delete may need a reason, and a
    // save must not repeat another contact's e-mail or mobile.
    contacts.refuse = [&contacts, &data](const DemoRequest &r, DemoVerb verb, const Json *row) -> std::optional<DemoReply> {
        if (verb == DemoVerb::Delete && reasonMissing(data, r))
            return DemoReply::fail(400, QStringLiteral("A reason is required"), QStringLiteral("reason_required"));
        if (verb == DemoVerb::Create || verb == DemoVerb::Update)
            return saveRefusal(contacts, r, row);
        return std::nullopt;
    };
    contacts.write = [&server, &data, state](Json &contact, const DemoRequest &r, bool creating) {
        // A copy taken before fillContact replaces the custom fields; read afterwards, it would
        // hold the new values.
        const Json stored = member(contact, "custom_fields");
        fillContact(contact, r, creating, data, *state);
        // Without this check the square brackets would add an empty "custom_fields" to a contact
        // that has none.
        if (contact.contains("custom_fields"))
            issueAutonumberCodes(server, QStringLiteral("customer"), contact["custom_fields"], stored);
    };
    contacts.keep = [state](const Json &c, const DemoRequest &r) { return listed(*state, c, r); };
    contacts.order = [](DemoCollection::Rows &rows, const DemoRequest &r) {
        // Sorted by creation time when the query names no other field.
        DemoCollection::sortByQuery(rows, r, QStringLiteral("created_at"));
    };
    // Works on a copy, so the interactions and the count are sent out but not saved in the
    // contact. The log is read once and serves both.
    contacts.present = [&server](const Json &c, const DemoRequest &) {
        Json contact = c;
        const DemoCollection::Rows logged = loggedOf(server, asInt(member(contact, "id")));
        contact["recent_interactions"] = recentInteractions(logged);
        contact["communications_count"] = logged.size();
        return contact;
    };
    // The list needs the count but not the interactions, which are left to the single contact.
    contacts.presentListed = [&server](const Json &c, const DemoRequest &) {
        Json contact = c;
        contact["communications_count"] = loggedOf(server, asInt(member(contact, "id"))).size();
        return contact;
    };
    // A deleted contact waits in the archive with who deleted it.
    contacts.softDelete = true;
    contacts.onDelete = [](Json &c, const DemoRequest &r) { setPerson(c, "deleter", r.user); };

    server.route(GET, QStringLiteral("/contacts/lead-sources"),
                 [state](const DemoRequest &) { return DemoReply::ok(state->sources); });
    server.route(GET, QStringLiteral("/contacts/campaigns"),
                 [state](const DemoRequest &) { return DemoReply::ok(state->campaigns); });
    server.route(GET, QStringLiteral("/contacts/check-duplicate"), [&contacts](const DemoRequest &r) {
        // Without "exclude_id" the conversion gives 0, which leaves out no seeded contact, as
        // wanted when a new one is being typed.
        const auto [blocking, warning] = duplicatesOf(contacts, probeOf(r), r.queryText("exclude_id").toLongLong());
        Json envelope = Json::object();
        envelope["blocking"] = blocking;
        envelope["warning"] = warning;
        return DemoReply::okWith(envelope);
    });
    server.route(POST, QStringLiteral("/contacts/bulk"),
                 [&contacts](const DemoRequest &r) { return importContacts(contacts, r); });
    server.route(POST, QStringLiteral("/contacts/(\\d+)/convert"),
                 [&contacts, state, &data](const DemoRequest &r) { return changeType(contacts, *state, data, r, true); });
    server.route(POST, QStringLiteral("/contacts/(\\d+)/revert"),
                 [&contacts, state, &data](const DemoRequest &r) { return changeType(contacts, *state, data, r, false); });
    server.route(POST, QStringLiteral("/contacts/bulk-delete"), [&contacts, &data](const DemoRequest &r) {
        const Json &ids = member(r.body, "ids");
        if (!ids.is_array() || ids.empty())
            return DemoReply::fail(400, QStringLiteral("No contacts selected"));
        // A right over one area is enough to get past this point, since the ids may mix leads and
        // customers.
        if (!r.allows(QStringLiteral("contacts.delete")) && !r.allows(QStringLiteral("leads.delete"))
            && !r.allows(QStringLiteral("customers.delete")))
            return DemoReply::fail(403, QStringLiteral("You do not have permission to delete contacts"));
        // Checked once before the loop, so a missing reason deletes nothing instead of failing row
        // by row.
        if (reasonMissing(data, r))
            return DemoReply::fail(400, QStringLiteral("A reason is required"), QStringLiteral("reason_required"));
        qint64 deleted = 0;
        for (const Json &id : ids)
            deleted += contacts.removeRow(asInt(id), r) ? 1 : 0;
        Json result = Json::object();
        result["deleted"] = deleted;
        return DemoReply::ok(result);
    });
    server.route(GET, QStringLiteral("/contacts/archive"), [&contacts](const DemoRequest &r) {
        // The same search and type filters as a smaller list, applied to the deleted contacts
        // alone.
        DemoCollection::Rows rows = contacts.deleted([&r](const Json &c) {
            return anyTextContains(c, r.queryText("search")) && matches(c, "contact_type", r.queryText("contact_type"));
        });
        DemoCollection::sortByQuery(rows, r, QStringLiteral("deleted_at"));
        return DemoReply::page(r, rows, 25, 100);
    });
    server.route(POST, QStringLiteral("/contacts/(\\d+)/restore"), [&contacts](const DemoRequest &r) {
        // An id that cannot be restored from the archive is answered with 404.
        if (!contacts.restore(r.capturedId()))
            return DemoReply::fail(404, QStringLiteral("Contact not found in the archive"));
        return DemoReply::ok();
    });
    server.route(GET, QStringLiteral("/customer-interactions/transactions/customer-summary/(\\d+)"),
                 [&contacts, &server](const DemoRequest &r) {
                     // The contact is looked up first, because summaryOf would give sums of 0 for
                     // an unknown id instead of an error.
                     const Json *c = contacts.find(r.capturedId());
                     return c ? DemoReply::ok(summaryOf(server, r.capturedId()))
                              : DemoReply::fail(404, QStringLiteral("Contact not found"));
                 });
}
