// The company database: a directory of Armenian businesses by category with
// pictures of some, the cities it covers, and the requests to buy access to a
// category (they stay pending, as the service's staff approve them).
#include "demo_collection.h"
#include "demo_seed.h"

#include "models/readers.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <algorithm>
#include <iterator>
#include <memory>

using namespace models;

namespace {

// Seed row for one category. seedCompanyDb turns it into the JSON that the categories route
// serves, and listedCount is read only when access is false; otherwise the number comes from the
// seeded companies.
struct CategorySeed {
    qint64 id;
    const char *name;
    const char *nameHy;
    qint64 listedCount;   // shown for categories without seeded companies
    bool access;
    bool pending;
};

// The ids are the contract here: company records carry them in category_id, and purchase keys end
// in them. Rows 1 and 2 are the ones with access, and seedCompanyDb fills exactly those two,
// repeating their names as literals, so a rename has to be made in both places.
const CategorySeed kCategories[] = {
    {1, "Restaurants and cafes", "Ռեստորաններ և սրճարաններ", 0, true, false},
    {2, "Pharmacies", "Դեղատներ", 0, true, false},
    {3, "IT and software companies", "Ծրագրավորման ընկերություններ", 486, false, true},
    {4, "Construction companies", "Շինարարական ընկերություններ", 1234, false, false},
    {5, "Hotels and hostels", "Հյուրանոցներ", 318, false, false},
    {6, "Dental clinics", "Ստոմատոլոգիական կլինիկաներ", 402, false, false},
    {7, "Beauty salons", "Գեղեցկության սրահներ", 655, false, false},
    {8, "Car services", "Ավտոսպասարկման կենտրոններ", 547, false, false},
    {9, "Real estate agencies", "Անշարժ գույքի գործակալություններ", 289, false, false},
    {10, "Travel agencies", "Տուրիստական գործակալություններ", 233, false, false},
    {11, "Flower shops", "Ծաղկի խանութներ", 171, false, false},
    {12, "Wineries", "Գինու գործարաններ", 96, false, false},
    {13, "Law firms", "Իրավաբանական ընկերություններ", 208, false, false},
    {14, "Logistics and cargo", "Բեռնափոխադրում և լոգիստիկա", 144, false, false},
    {15, "Jewellery workshops", "Ոսկերչական արհեստանոցներ", 0, false, false},
};

// Eighteen names, each used once per branch, so three branches give 54 companies. Adding or
// removing a name shifts the ids of the companies that follow, and with them the details derived
// from those ids.
const char *const kRestaurants[] = {
    "Tavern Yerevan", "Lavash", "Sherep", "Dolmama", "Ararat Hall", "Pandok Yerevan", "Kharpert",
    "Gata House", "Mayrig", "Anteb", "Karas", "Tumanyan Shawarma", "Jazzve", "Artbridge Cafe",
    "Cafe Central", "Lagonid", "Old Erivan", "Yasaman",
};
const char *const kPharmacies[] = {
    "Natali Pharm", "Alfa Pharm", "Vita Pharm", "Gedeon Pharm", "Arpimed", "Nor Pharm",
    "Leda Pharm", "Aram Pharm", "Medical Plaza Pharmacy",
};
// The position in this list is the branch number and also the index into kAreaCodes, so the two
// arrays must keep the same length and order.
const char *const kCities[] = {"Yerevan", "Gyumri", "Vanadzor", "Dilijan", "Abovyan", "Vagharshapat",
                               "Hrazdan", "Kapan", "Goris", "Sevan", "Ijevan", "Ashtarak"};
// Armenian area codes for each city above (Yerevan first).
const char *const kAreaCodes[] = {"10", "312", "322", "268", "222", "231", "223", "285", "284", "261", "263", "232"};

// Lower-cases the name and keeps letters and digits only, so "Cafe Central" becomes "cafecentral".
// The test is Unicode-wide, so non-Latin letters would stay.
QString slug(const QString &name)
{
    QString s;
    for (const QChar ch : name.toLower()) {
        if (ch.isLetterOrNumber())
            s.append(ch);
    }
    return s;
}

// Every detail is computed from the id and the branch, with no randomness, so the same seed order
// gives the same records on each start. The remainders decide which optional parts a company has:
// id 5001 gets the address "Tumanyan st. 22, Yerevan" (5001 % 5 = 1, 3 + 5001 % 47 = 22), two
// pictures, no mobile and no description.
Json company(qint64 id, qint64 categoryId, const QString &categoryName, const QString &name, int branch)
{
    // The remainder keeps the index inside the table if there are ever more branches than cities;
    // branch 12 would be in Yerevan again.
    const int city = branch % int(std::size(kCities));
    const QString place = QString::fromLatin1(kCities[city]);
    // The first branch keeps the bare name and later ones add their city: "Lavash", then "Lavash
    // Gyumri" and "Lavash Vanadzor".
    const QString title = branch == 0 ? name : QString(name + QStringLiteral(" ") + place);
    Json c = Json::object();
    c["id"] = id;
    c["name"] = title;
    c["category_id"] = categoryId;
    c["category_name"] = categoryName;
    c["city"] = place;
    c["country"] = "Armenia";
    c["address"] = QStringLiteral("%1 st. %2, %3")
                       .arg(QStringList{QStringLiteral("Abovyan"), QStringLiteral("Tumanyan"), QStringLiteral("Mashtots"),
                                        QStringLiteral("Sayat-Nova"), QStringLiteral("Komitas")}
                                .at(int(id % 5)))
                       .arg(3 + id % 47)
                       .arg(place);
    Json phones = Json::array();
    // The remainder binds tighter than the sum, so the number stays between 500000 and 599998,
    // always six digits. Id 5001 gives 500000 + 55767, that is "+374 10 555767".
    phones.push_back(QStringLiteral("+374 %1 %2").arg(QLatin1String(kAreaCodes[city])).arg(500000 + id * 731 % 99999));
    // The landline is a plain string but the mobile is an object with a "phone" field, so code
    // that reads the list has to accept both shapes, as matchesSearch does. Ids divisible by 3
    // have the landline alone.
    if (id % 3 != 0) {
        Json mobile = Json::object();
        mobile["phone"] = QStringLiteral("+374 9%1 %2").arg(id % 9 + 1).arg(100000 + id * 977 % 899999);
        phones.push_back(mobile);
    }
    c["phones"] = phones;
    // Built from the name and not the title, so all branches of a business share one mailbox,
    // while the social links below differ by branch. Every fourth id has an empty email.
    c["email"] = id % 4 == 0 ? QString() : QString(QStringLiteral("info@") + slug(name) + QStringLiteral(".am"));
    if (id % 2 == 0)
        c["description"] = QString(title + QStringLiteral(" serves guests in ") + place
                                   + QStringLiteral(" every day; orders and bookings by phone."));
    Json social = Json::array();
    Json facebook = Json::object();
    facebook["platform"] = "facebook";
    facebook["url"] = QString(QStringLiteral("https://facebook.com/") + slug(title));
    social.push_back(facebook);
    if (id % 3 == 1) {
        Json instagram = Json::object();
        instagram["platform"] = "instagram";
        instagram["url"] = QString(QStringLiteral("https://instagram.com/") + slug(title));
        social.push_back(instagram);
    }
    c["social_media"] = social;
    Json images = Json::array();
    // The id test sits in the loop condition, so other ids leave the loop at once with an empty
    // list. These URLs must keep the form that the picture route matches, because that route
    // compares them with the requested path.
    for (int n = 1; id % 4 == 1 && n <= 2; ++n) {
        Json image = Json::object();
        image["url"] = QStringLiteral("/uploads/cdb-companies/%1-%2.png").arg(id).arg(n);
        images.push_back(image);
    }
    c["images"] = images;
    return c;
}

// A company's picture: a tile of its own colour with a window-like pane, as a PNG.
QByteArray companyPicture(qint64 id, int n)
{
    // The picture is drawn on request from the id and the picture number, so no image files are
    // needed. For 5001 and picture 1 the tile's hue is (235047 + 90) % 360 = 57 and the pane's is
    // opposite, 237; picture 2 moves both by 90 degrees.
    QImage image(240, 160, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(int((id * 47 + n * 90) % 360), 90, 200));
    QPainter painter(&image);
    painter.fillRect(QRect(60, 40, 120, 80), QColor::fromHsv(int((id * 47 + n * 90 + 180) % 360), 60, 250));
    // The painter has to let go of the image before its pixels are encoded.
    painter.end();
    return pngBytes(image);
}

// Shared by the route handlers and the purchase hooks through a shared_ptr, so a request that
// marks a category pending shows up in the next category listing.
struct CompanyDbState {
    QList<Json> categories;
};

// Adds the companies first and builds the categories afterwards, because the counts of the
// accessible ones are taken from the collection.
std::shared_ptr<CompanyDbState> seedCompanyDb(DemoCollection &companies)
{
    auto state = std::make_shared<CompanyDbState>();
    // One counter runs through both categories: restaurants take 5001 to 5054 and pharmacies 5055
    // to 5081.
    qint64 nextId = 5001;
    const auto addCompanies = [&](qint64 categoryId, const QString &categoryName, const auto &names, int branches) {
        // Branches form the outer loop, so all the first branches get the lowest ids, then all
        // those in Gyumri, then Vanadzor.
        for (int branch = 0; branch < branches; ++branch) {
            for (const char *name : names)
                companies.add(company(nextId++, categoryId, categoryName, QString::fromUtf8(name), branch));
        }
    };
    addCompanies(1, QStringLiteral("Restaurants and cafes"), kRestaurants, 3);
    addCompanies(2, QStringLiteral("Pharmacies"), kPharmacies, 3);
    for (const CategorySeed &category : kCategories) {
        qint64 count = category.listedCount;
        // Counting the real rows keeps the figure equal to what an unfiltered listing of the
        // category holds: 54 and 27 with the present seeds.
        if (category.access) {
            count = companies.where([&](const Json &c) { return asInt(member(c, "category_id")) == category.id; })
                        .size();
        }
        Json c = Json::object();
        c["id"] = category.id;
        c["name"] = category.name;
        c["name_hy"] = QString::fromUtf8(category.nameHy);
        c["companies_count"] = count;
        c["has_access"] = category.access;
        c["pending_request"] = category.pending;
        state->categories.append(c);
    }
    return state;
}

// The pointer leads into the list itself, so callers can change the category in place; it holds
// only while the list is not resized, and nothing is appended after seeding. Text that fails to
// parse arrives as id 0, which no category has, and gives null.
Json *categoryById(CompanyDbState &state, qint64 id)
{
    for (Json &c : state.categories) {
        if (asInt(member(c, "id")) == id)
            return &c;
    }
    return nullptr;
}

bool matchesSearch(const Json &company, const QString &search)
{
    if (containsSearch(company, search, {"name", "email", "address"}))
        return true;
    // Phones need their own pass because an entry is either a string or an object. An empty search
    // also passes here, since every string contains the empty one and each company has a landline.
    for (const Json &phone : member(company, "phones")) {
        if (asString(phone.is_object() ? member(phone, "phone") : phone).contains(search, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// A purchase request for a category names one of ours and waits alone; other keys are billing's to judge.
std::optional<DemoReply> refuseCategoryPurchase(CompanyDbState &state, const DemoRequest &r)
{
    const QString key = asString(member(r.body, "limit_key"));
    const QString prefix = QStringLiteral("cdb_category_");
    // No value means no objection, which leaves keys of other kinds to the check that billing
    // installed.
    if (!key.startsWith(prefix))
        return std::nullopt;
    // "cdb_category_4" leaves "4" and finds category 4. A tail that is not a number becomes 0 and
    // ends in the 400 reply.
    const Json *category = categoryById(state, key.mid(prefix.size()).toLongLong());
    if (!category)
        return DemoReply::fail(400, QStringLiteral("Unknown limit"));
    // Category 3 is seeded as pending, so a request for it is refused from the start; the others
    // are refused after their first request.
    if (asBool(member(*category, "pending_request")))
        return DemoReply::fail(409, QStringLiteral("A request for this category is already waiting for approval"));
    return std::nullopt;
}

// The limit purchase requests are billing's (routes_billing.cpp, registered
// first); a request for a category is checked here and marks it pending.
void checkCategoryPurchases(DemoServer &server, std::shared_ptr<CompanyDbState> state)
{
    // The collection is there only if billing has registered its routes already. Otherwise nothing
    // is hooked up and category requests go unchecked.
    DemoCollection *requests = server.findCollection(QStringLiteral("/billing/limit-purchase-requests"));
    if (!requests)
        return;
    // The old hook is copied before it is replaced, and the new one holds that copy by value.
    // Calling through requests->refuse instead would make the hook call itself endlessly.
    auto billingCheck = requests->refuse;
    requests->refuse = [state, billingCheck](const DemoRequest &r, DemoVerb verb, const Json *row) -> std::optional<DemoReply> {
        if (std::optional<DemoReply> refusal = refuseCategoryPurchase(*state, r))
            return refusal;
        // Billing's check may be unset, and calling an empty std::function throws, hence the test.
        return billingCheck ? billingCheck(r, verb, row) : std::nullopt;
    };
    auto billingWrite = requests->write;
    // Wraps the write hook in the same way: billing fills in the row first, then the category is
    // marked.
    requests->write = [state, billingWrite](Json &row, const DemoRequest &r, bool creating) {
        if (billingWrite)
            billingWrite(row, r, creating);
        const QString key = asString(member(r.body, "limit_key"));
        // The prefix is tested as well as the id, because cutting thirteen characters off an
        // unrelated key could also leave a valid number.
        if (Json *category = categoryById(*state, key.mid(QStringLiteral("cdb_category_").size()).toLongLong());
            category && key.startsWith(QStringLiteral("cdb_category_")))
            (*category)["pending_request"] = true;
    };
}

} // namespace

void registerCompanyDatabaseRoutes(DemoServer &server)
{
    using namespace demo_method;
    DemoCollection &companies = server.collection(QStringLiteral("/cdb-companies"), QString(), QStringLiteral("Company"),
                                                  {DemoVerb::List});
    auto state = seedCompanyDb(companies);
    companies.defaultLimit = 20;
    companies.maxLimit = 100;
    // A missing, malformed or unknown category_id finds no category and gets the same 403 as one
    // without access, so a listing always has to name an accessible category.
    companies.refuse = [state](const DemoRequest &r, DemoVerb, const Json *) -> std::optional<DemoReply> {
        const Json *category = categoryById(*state, r.queryText("category_id").toLongLong());
        if (category && asBool(member(*category, "has_access")))
            return std::nullopt;
        return DemoReply::fail(403, QStringLiteral("No access to this category"), QStringLiteral("NO_ACCESS"));
    };
    // All three conditions must hold. The city is compared exactly, including case, so clients
    // should send a name as the cities route returns it; an empty city does not filter.
    companies.keep = [](const Json &c, const DemoRequest &r) {
        const QString city = r.queryText("city");
        return matches(c, "category_id", r.queryText("category_id")) && matchesSearch(c, r.queryText("search"))
               && (city.isEmpty() || asString(member(c, "city")) == city);
    };

    // The array is built anew for each request, so it carries the current pending flags.
    server.route(GET, QStringLiteral("/cdb-companies/categories"), [state](const DemoRequest &) {
        Json data = Json::array();
        for (const Json &c : state->categories)
            data.push_back(c);
        Json envelope = Json::object();
        envelope["data"] = data;
        envelope["unit_price"] = 40;
        return DemoReply::okWith(envelope);
    });
    // Returns the whole table, although three branches per name place companies only in the first
    // three cities; filtering by another one gives an empty list.
    server.route(GET, QStringLiteral("/cdb-companies/cities"), [](const DemoRequest &) {
        Json data = Json::array();
        for (const char *city : kCities)
            data.push_back(city);
        return DemoReply::ok(data);
    });
    checkCategoryPurchases(server, state);
    server.file(QStringLiteral("/uploads/cdb-companies/(\\d+)-([12])\\.png"), [&companies](const DemoRequest &r) {
        const Json *company = companies.find(r.capturedId());
        // Mixing a looked-up value with a new array makes the result a temporary, and binding it
        // to a const reference keeps it alive to the end of the handler.
        const Json &images = company ? member(*company, "images") : Json::array();
        // A picture could be drawn for any id, so the company's own image list decides what
        // exists: 5001 has pictures 1 and 2, while 5002 has none and gets a 404. An unknown
        // company has an empty list and ends the same way.
        if (std::none_of(images.begin(), images.end(), [&r](const Json &image) { return textOf(image, "url") == r.path; }))
            return DemoReply::fail(404, QStringLiteral("No such picture"));
        return DemoReply::raw(companyPicture(r.capturedId(), r.match.captured(2).toInt()), "image/png");
    });
}
