/*
 * Turns the replies about company categories and companies into plain records, and builds the
 * queries, request bodies and hand-over that are sent back. The record readers go through the
 * shared models readers, and a list member that is no list reads as empty. The cdb functions keep
 * no state between calls; the only shared data are a constant text and two function-local statics,
 * the empty list and the compiled icon table. companiesQuery and bulkFilters apply the same tests
 * to one CdbCompanyFilter, so a change to either belongs in both, or a bulk send would no longer
 * match the list on screen.
 */
#include "models/company_db.h"

#include "i18n/dash.h"
#include "models/readers.h"

#include <QRegularExpression>

using models::asBool;
using models::asInt;
using models::asString;
using models::member;

namespace {

const QString kLink = QStringLiteral("link");

// The elements of a list member; anything that is not a list reads as empty.
const Json &listMember(const Json &object, const char *key)
{
    // The result is a reference, so the empty fallback has to outlive the call; a plain local
    // would leave the caller with a dangling one.
    static const Json empty = Json::array();
    const Json &value = member(object, key);
    return value.is_array() ? value : empty;
}

// Texts of a list whose elements are texts or objects holding the text under `key`.
QStringList textsOf(const Json &list, const char *key, const char *otherKey = nullptr)
{
    QStringList texts;
    for (const Json &element : list) {
        // An element that is no object is read as the text itself, so with the key "phone" the
        // list ["a", {"phone": "b"}] gives "a" and "b".
        const Json &value = !element.is_object() ? element
                            : otherKey           ? models::memberElse(element, key, otherKey)
                                                 : member(element, key);
        const QString text = asString(value);
        // Elements without text are dropped, so positions in the result need not match positions
        // in the JSON list.
        if (!text.isEmpty())
            texts.append(text);
    }
    return texts;
}

struct IconRule {
    QRegularExpression pattern;
    QString icon;
};

const QList<IconRule> &iconRules()
{
    // The lambda runs on the first call only; later calls reuse the compiled patterns instead of
    // building over thirty of them for each category.
    static const QList<IconRule> rules = [] {
        // The order of the rows decides between overlapping words, because categoryIcon stops at
        // the first match. The patterns are not anchored and also match inside longer words. "Pet
        // shop" gets "shopping_cart", since the row with "shop" stands above the one with "pet";
        // moving a row can change icons of existing categories.
        const std::pair<const char16_t *, const char *> table[] = {
            {u"անշարժ|realty|real estate|недвиж", "home_work"},
            {u"հյուրանոց|hostel|hotel|отел|гостин", "hotel"},
            {u"ռեստորան|սրճարան|խորտկարան|restaurant|cafe|кафе|ресторан", "restaurant"},
            {u"տուրիզմ|տուրիստ|զբոսաշրջ|tour|travel|туризм", "flight"},
            {u"շինարար|կառուցապատ|construction|строит", "engineering"},
            {u"բժշկ|կլինիկա|հիվանդանոց|ստոմատոլոգ|ատամ|medical|clinic|dental|медицин|клиник", "medical_services"},
            {u"դեղատ|դեղագործ|pharmacy|аптек", "medication"},
            {u"գեղեցկ|վարսավիր|սալոն|beauty|salon|салон|красот", "content_cut"},
            {u"ավտո|մեքենա|auto|car|авто", "directions_car"},
            {u"կրթ|դպրոց|համալսարան|ուսումն|դասընթաց|school|education|курс|образован|школ", "school"},
            {u"բանկ|վարկ|ֆինանս|bank|финанс|кредит", "account_balance"},
            {u"ապահովագր|insurance|страхов", "shield"},
            {u"իրավաբան|փաստաբան|նոտար|law|legal|юрид|нотариус|адвокат", "balance"},
            {u"համակարգչ|ծրագրավոր|ինտերնետ|телеком|программ|software|computer", "laptop_mac"},
            {u"խանութ|առևտր|վաճառ|shop|store|trade|магазин|торгов", "shopping_cart"},
            {u"ծաղիկ|ծաղկ|flower|цвет", "local_florist"},
            {u"կահույք|furniture|мебел", "chair"},
            {u"հագուստ|նորաձև|clothes|fashion|одежд|мода", "checkroom"},
            {u"տրանսպորտ|բեռնափոխադր|լոգիստ|transport|logistic|перевозк|логистик", "local_shipping"},
            {u"սպորտ|մարզ|ֆիթնես|sport|fitness|фитнес|спорт", "fitness_center"},
            {u"գյուղատնտես|ագրո|agro|farm|сельск|агро", "agriculture"},
            {u"տպագր|պոլիգրաֆ|print|полиграф|печат", "print"},
            {u"ոսկերչ|զարդ|jewel|ювелир", "diamond"},
            {u"երաժշտ|ժամանց|ակումբ|entertainment|music|club|развлеч|музык", "music_note"},
            {u"մանկա|խաղալիք|kids|toy|детск|игрушк", "toys"},
            {u"կենդանի|անասնաբ|pet|vet|животн|ветеринар", "pets"},
            {u"էներգ|էլեկտր|energy|electric|энерг|электр", "bolt"},
            {u"գովազդ|մարկետինգ|advertis|marketing|реклам|маркетинг", "campaign"},
            {u"անվտանգ|պահակ|security|охран|безопасн", "security"},
            {u"թարգման|translat|перевод", "translate"},
            {u"լուսանկար|ֆոտո|photo|фото", "photo_camera"},
            {u"սնունդ|պարեն|food|продукт|питани", "lunch_dining"},
            {u"գին(ի|ու)|ալկոհոլ|խմիչք|wine|drink|напитк|алкогол", "wine_bar"},
            {u"քիմմաքր|լվացք|clean|чист|прачеч", "local_laundry_service"},
            {u"վերանորոգ|նորոգ|repair|ремонт", "build"},
        };
        QList<IconRule> compiled;
        // The patterns are written in small letters and rely on the case-insensitive option to
        // match capitalized names.
        for (const auto &[pattern, icon] : table)
            compiled.append({QRegularExpression(QString::fromUtf16(pattern), QRegularExpression::CaseInsensitiveOption),
                             QString::fromLatin1(icon)});
        return compiled;
    }();
    return rules;
}

} // namespace

// ---- Records --------------------------------------------------------------------

CdbCategory CdbCategory::fromJson(const Json &json)
{
    CdbCategory c;
    c.id = asInt(member(json, "id"));
    c.name = asString(member(json, "name"));
    const Json &nameHy = member(json, "name_hy");
    // The test is on the JSON value and not on the text read from it, which keeps an empty text
    // apart from null. The name must already be read at this point, as it is the fallback.
    c.nameHy = nameHy.is_null() ? c.name : asString(nameHy);
    c.companiesCount = asInt(member(json, "companies_count"));
    c.hasAccess = asBool(member(json, "has_access"));
    c.pendingRequest = asBool(member(json, "pending_request"));
    return c;
}

CategoryAccess CdbCategory::access() const
{
    if (hasAccess)
        return CategoryAccess::open;
    return pendingRequest ? CategoryAccess::pending : CategoryAccess::toBuy;
}

CdbCategories CdbCategories::fromReply(const Json &reply)
{
    CdbCategories result;
    // A row that is no object is skipped, so there can be fewer categories than rows in the reply.
    result.categories = models::parseObjects(listMember(reply, "data"), &CdbCategory::fromJson,
                                             models::NonObjects::Skip);
    // The fallback is the constant that also initializes the field, so a default-built record and
    // a reply without a price agree.
    result.unitPrice = asInt(member(reply, "unit_price"), kDefaultUnitPrice);
    return result;
}

CdbCompany CdbCompany::fromJson(const Json &json)
{
    CdbCompany c;
    c.id = asInt(member(json, "id"));
    c.name = asString(member(json, "name"), i18n::kDash);
    c.phones = textsOf(listMember(json, "phones"), "phone");
    c.email = asString(member(json, "email"));
    c.categoryName = asString(member(json, "category_name"));
    c.city = asString(member(json, "city"));
    c.address = asString(member(json, "address"));
    c.country = asString(member(json, "country"));
    c.description = asString(member(json, "description"));
    for (const Json &element : listMember(json, "social_media")) {
        // The element is first taken as a bare address with the generic platform; an object then
        // replaces both parts, and one that names no platform still gets "link".
        CdbSocialLink link{kLink, asString(element)};
        if (element.is_object())
            link = {asString(member(element, "platform"), kLink), asString(member(element, "url"))};
        // A link without an address is dropped even when its platform is known.
        if (!link.url.isEmpty())
            c.socialLinks.append(link);
    }
    // An image object may hold its address under either of two keys, while a phone object has just
    // one.
    c.images = textsOf(listMember(json, "images"), "url", "image_url");
    return c;
}

// ---- Rules ----------------------------------------------------------------------

namespace cdb {

// Tries the rules in table order and returns the icon of the first that matches. An empty text
// matches none, as every alternative needs at least one character, and so gets "apartment".
QString categoryIcon(const QString &text)
{
    for (const IconRule &rule : iconRules()) {
        if (rule.pattern.match(text).hasMatch())
            return rule.icon;
    }
    return QStringLiteral("apartment");
}

QString groupDigits(qint64 value)
{
    const QString digits = QString::number(value < 0 ? -value : value);
    QString grouped;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // The difference is the number of digits still to write, this one included. For 1234567 it
        // is 6 at index 1 and 3 at index 4, so spaces go in there; the test on i keeps "123" from
        // starting with a space.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped.append(QLatin1Char(' '));
        grouped.append(digits.at(i));
    }
    // The sign is added after the grouping so that it never counts as a position: -123456 gives
    // "-123 456", not "- 123 456".
    return value < 0 ? QString(QLatin1Char('-') + grouped) : grouped;
}

bool isLandline(const QString &phone)
{
    const QString trimmed = phone.trimmed();
    QString digits;
    // Spaces, brackets and hyphens fall away here, and so does a leading plus, which is why the
    // country test below looks at the trimmed text again.
    for (const QChar ch : trimmed) {
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
            digits.append(ch);
    }
    if (digits.isEmpty())
        return false;
    // The country code goes first and the trunk zero second, so both ways of writing a number end
    // alike: "+374 10 123456" and "010 12-34-56" both become "10123456". The plus is tested only
    // when 374 is absent, otherwise every international Armenian number would count as foreign.
    if (digits.startsWith(u"374"))
        digits.remove(0, 3);
    else if (trimmed.startsWith(QLatin1Char('+')))
        return false;   // another country
    if (digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    // Also guards the access to the first digit below.
    if (digits.size() <= 1)
        return false;
    // The area code decides: 1, 2 and 3 are landlines except 33, and of the numbers in 6 only 60
    // is. "091 234567" is reduced to "91234567" and counts as mobile.
    const QChar first = digits.at(0);
    return first == QLatin1Char('1') || first == QLatin1Char('2')
           || (first == QLatin1Char('3') && !digits.startsWith(u"33")) || digits.startsWith(u"60");
}

// The rows may be plain texts or objects with a "city" member; rows without text are left out.
QStringList citiesFromReply(const Json &reply) { return textsOf(listMember(reply, "data"), "city"); }

Query companiesQuery(int page, const CdbCompanyFilter &filter)
{
    Query query{{QStringLiteral("page"), QString::number(page)},
                {QStringLiteral("limit"), QString::number(kPageSize)}};
    const QString search = filter.search.trimmed();
    // A search of blanks only leaves the parameter out, while the category id is sent in each
    // case, 0 included.
    if (!search.isEmpty())
        query.append({QStringLiteral("search"), search});
    query.append({QStringLiteral("category_id"), QString::number(filter.categoryId)});
    // A city that is not set and one that is empty both mean no narrowing by city. Unlike the
    // search, the city is sent untrimmed.
    if (filter.city && !filter.city->isEmpty())
        query.append({QStringLiteral("city"), *filter.city});
    return query;
}

bool canBuy(const CdbCategory &category) { return category.companiesCount > 0; }

qint64 purchaseTotal(const CdbCategory &category, qint64 unitPrice)
{
    // A count below zero is taken as zero, so it cannot produce a negative price. With 35
    // companies at 40 the total is 1400.
    return qMax<qint64>(0, category.companiesCount) * unitPrice;
}

Json purchaseRequestBody(const CdbCategory &category)
{
    Json body = Json::object();
    body["limit_key"] = QString(QStringLiteral("cdb_category_") + QString::number(category.id));
    // The count goes out as it is, without the floor that purchaseTotal applies, which is why
    // canBuy has to hold before this is called.
    body["quantity"] = category.companiesCount;
    body["note"] = QString(QStringLiteral("Ընկերությունների ցանկ — ") + category.nameHy);
    return body;
}

Json bulkFilters(const QList<qint64> &selected, const CdbCompanyFilter &filter)
{
    Json filters = Json::object();
    // A selection replaces the filter entirely: ids 5 and 9 give just company_ids "5,9", and the
    // search, category and city are not sent.
    if (!selected.isEmpty()) {
        QStringList ids;
        for (const qint64 id : selected)
            ids.append(QString::number(id));
        filters["company_ids"] = ids.join(QLatin1Char(','));
        return filters;
    }
    const QString search = filter.search.trimmed();
    if (!search.isEmpty())
        filters["search"] = search;
    // Written as text, like the ids above and the query parameters of the list.
    filters["category_id"] = QString::number(filter.categoryId);
    if (filter.city && !filter.city->isEmpty())
        filters["city"] = *filter.city;
    return filters;
}

CdbBulkHandOver bulkHandOver(const QList<qint64> &selected, const CdbCompanyFilter &filter,
                             const QString &channel)
{
    const QStringList messaging{QStringLiteral("{company}"), QStringLiteral("{city}"), QStringLiteral("{category}")};
    CdbBulkHandOver handOver;
    handOver.filters = bulkFilters(selected, filter);
    handOver.basePath = QStringLiteral("/cdb-companies");
    handOver.channel = channel;
    handOver.placeholders = {{QStringLiteral("sms"), messaging},
                             {QStringLiteral("viber"), messaging},
                             {QStringLiteral("email"), {QStringLiteral("{company}"), QStringLiteral("{email}")}}};
    // Zero does not mean an empty send: the filters then describe the whole filtered list.
    handOver.selectedCount = int(selected.size());
    return handOver;
}

} // namespace cdb
