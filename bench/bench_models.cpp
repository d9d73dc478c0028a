// How much the model layer adds to reading a large list reply: the bare JSON
// parse of a 10,000-contact page against the parse plus Paged<Contact>.
#include "best_of.h"

#include "models/contact.h"
#include "models/paged.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

// Builds the whole reply in memory and returns it as text, so both timings in main parse identical
// bytes. Fields cycle with the index: contact 3 becomes a "customer" with status 4 and lead score
// 3, while contact 4 is a "lead" with status 5. The remainder plus one keeps status ids within 1
// to 5.
QByteArray contactsReply(int count)
{
    Json data = Json::array();
    for (int i = 1; i <= count; ++i) {
        Json c = Json::object();
        c["id"] = i;
        c["contact_type"] = i % 3 ? "lead" : "customer";
        c["first_name"] = "Anahit";
        c["last_name"] = "Sargsyan";
        c["email"] = "anahit" + std::to_string(i) + "@shop.am";
        c["phone"] = "010123456";
        c["mobile"] = "+37499123456";
        c["contact_company_name"] = "Ararat Home Goods";
        c["city"] = "Yerevan";
        c["status_id"] = i % 5 + 1;
        c["status_name"] = "Qualified";
        c["status_color"] = "#4CAF50";
        c["assigned_to_ids"] = Json::array({2, 3});
        c["assignee_names"] = "Aram Petrosyan, Lilit Hakobyan";
        c["lead_score"] = i % 100;
        c["created_at"] = "2026-11-02T10:15:00Z";
        data.push_back(c);
    }
    Json reply = Json::object();
    reply["success"] = true;
    reply["data"] = data;
    Json pagination = Json::object();
    pagination["page"] = 1;
    pagination["pages"] = 1;
    pagination["total"] = count;
    reply["pagination"] = pagination;
    return json::dump(reply);
}


} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QByteArray bytes = contactsReply(10000);
    // Collects a size from each timed run and is printed at the end, so the compiler cannot drop
    // the parsing as unused work.
    qsizetype sink = 0;
    const double parse = bench::bestOfMs(5, [&] { sink += json::parse(bytes).size(); });
    // Parses the text again inside the timed work, which is why the report subtracts the bare
    // parse to get the model layer: 50 ms against 40 ms would print 10 ms and 0.25x.
    const double models = bench::bestOfMs(5, [&] {
        const auto page = Paged<Contact>::fromJson(json::parse(bytes), &Contact::fromJson);
        sink += page.items.size();
    });
    std::printf("10000 contacts, %lld bytes: JSON parse %.1f ms, parse + Paged<Contact> %.1f ms "
                "(model layer %.1f ms, %.2fx the parse) [%lld]\n",
                static_cast<long long>(bytes.size()), parse, models, models - parse, (models - parse) / parse,
                static_cast<long long>(sink));
    return 0;
}
