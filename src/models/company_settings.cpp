/*
 * Reads the company's settings map into the values that forms and rows show, and turns an edited
 * text back into JSON. GeneralSettings::fromMap takes the keys of the general form, while
 * freeSettings lists the keys that reservedKeys does not name; a key that gets its own form field
 * has to be added there, or it also shows up as a free row. The text from freeValueText comes back
 * through freeValueToSend together with the previous value, whose kind decides how the text is
 * read. Free rows point into the map, so it must outlive them and stay unchanged meanwhile.
 */
#include "models/company_settings.h"

#include "i18n/dash.h"
#include "models/readers.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <limits>

namespace company_settings {

QStringList settingList(const Json &value)
{
    QStringList result;
    if (value.is_array()) {
        for (const Json &element : value) {
            if (result.size() == kMaxListItems)
                break;
            result.append(models::textForm(element));
        }
        return result;
    }
    if (!value.is_string())
        return result;
    const QString text = models::textForm(value);
    qsizetype start = 0;
    // The limit counts kept pieces, not commas, so empty pieces use none of it: " a,,b " gives "a"
    // and "b". A text without a further comma ends the loop by moving start past its end.
    while (start <= text.size() && result.size() < kMaxListItems) {
        qsizetype comma = text.indexOf(u',', start);
        if (comma < 0)
            comma = text.size();
        const QString piece = text.mid(start, comma - start).trimmed();
        if (!piece.isEmpty())
            result.append(piece);
        start = comma + 1;
    }
    return result;
}

bool settingBool(const Json &value)
{
    if (value.is_boolean())
        return value.get<bool>();
    // The kind must be tested first, since get_ref throws when the value is no string.
    return value.is_string() && value.get_ref<const std::string &>() == "true";
}

bool boolOr(const Json &value, bool fallback) { return value.is_null() ? fallback : models::asBool(value); }

const QStringList &itemsPerPageChoices()
{
    static const QStringList choices{QStringLiteral("10"), QStringLiteral("25"), QStringLiteral("50"),
                                     QStringLiteral("100")};
    return choices;
}

QString itemsPerPageOf(const Json &value)
{
    const QString text = QString::number(models::asInt(value, 25));
    // The number is compared as text with the choices, so a readable 30 still ends as "25".
    return itemsPerPageChoices().contains(text) ? text : QStringLiteral("25");
}

QStringList currencyChoices(const QString &current)
{
    QStringList choices{QStringLiteral("AMD"), QStringLiteral("USD"), QStringLiteral("EUR"), QStringLiteral("RUB")};
    // Offering the stored currency lets the form show it without switching to another. The
    // comparison is exact, so "usd" is listed beside "USD".
    if (!choices.contains(current))
        choices.append(current);
    return choices;
}

GeneralSettings GeneralSettings::fromMap(const Json &map)
{
    using models::member;
    GeneralSettings general;
    general.currency = models::asString(member(map, "currency"), QStringLiteral("AMD"));
    general.emailNotifications = boolOr(member(map, "email_notifications"), true);
    general.taskReminders = boolOr(member(map, "task_reminders"), true);
    general.marketingAlerts = boolOr(member(map, "marketing_alerts"), true);
    general.itemsPerPage = itemsPerPageOf(member(map, "items_per_page"));
    general.compactMode = boolOr(member(map, "compact_mode"), false);
    if (const Json &icons = member(map, "nav_icons"); icons.is_object()) {
        // Entries that are no text are skipped one by one, without giving up the rest of the map.
        for (const auto &[key, value] : icons.items()) {
            if (value.is_string())
                general.navIcons.insert(QString::fromStdString(key), models::textForm(value));
        }
    }
    // Has to come after the loop, because the older key only fills a gap. A products entry in
    // nav_icons that is null was not inserted above, so the older icon is used then as well.
    const Json &productsIcon = member(map, "products_nav_icon");
    if (productsIcon.is_string() && !general.navIcons.contains(QStringLiteral("products")))
        general.navIcons.insert(QStringLiteral("products"), models::textForm(productsIcon));
    return general;
}

const QStringList &reservedKeys()
{
    // The keys are one text split at single spaces, so each piece but the last must end in a
    // space; without it two keys would merge into one and both would appear in the free list.
    static const QStringList keys = QString::fromLatin1(
        "date_format time_format currency email_notifications task_reminders marketing_alerts items_per_page "
        "compact_mode frequency_cap_days nav_icons products_nav_icon customer_profile_tabs_hidden "
        "contact_to_product_enabled contact_to_product_hide contact_delete_reason_required "
        "product_autotranslate_enabled product_autotranslate_langs product_image_logo_enabled "
        "product_image_logo_position product_image_logo_size product_image_logo_opacity "
        "product_image_logo_backdrop product_image_logo_extra product_hidden_fields product_list_hidden_fields "
        "customer_hidden_fields customer_list_hidden_fields lead_hidden_fields lead_list_hidden_fields "
        "phone_allowed_countries phone_default_country allowed_currencies")
        .split(u' ');
    return keys;
}

FreeSettings freeSettings(const Json &map, int cap)
{
    FreeSettings listed;
    if (!map.is_object())
        return listed;
    // A set built once, because the lookup below runs for each key of the map.
    static const QSet<QString> reserved(reservedKeys().cbegin(), reservedKeys().cend());
    QList<FreeSetting> all;
    for (const auto &[key, value] : map.items()) {
        QString name = QString::fromStdString(key);
        if (!reserved.contains(name))
            all.append({std::move(name), &value});
    }
    // A negative cap counts as 0 and one above the size as the size. Only that many rows are put
    // in order, which is less work than sorting a large map: 250 free keys with a cap of 200 give
    // 200 sorted rows.
    const qsizetype kept = std::min<qsizetype>(all.size(), std::max(cap, 0));
    // QString's operator< compares code units, with no locale rules.
    std::partial_sort(all.begin(), all.begin() + kept, all.end(),
                      [](const FreeSetting &a, const FreeSetting &b) { return a.key < b.key; });
    // Taken before the resize, which drops the rows being counted.
    listed.notShown = all.size() - kept;
    all.resize(kept);
    listed.shown = std::move(all);
    return listed;
}

QStringList freeKeys(const Json &map)
{
    QStringList keys;
    // Goes through freeSettings with a cap that cuts nothing, so the keys and the rows follow the
    // same order and the same reserved list.
    for (const FreeSetting &setting : freeSettings(map, std::numeric_limits<int>::max()).shown)
        keys.append(setting.key);
    return keys;
}

bool isEditableFree(const Json &value) { return !value.is_structured(); }

QString freeValueShown(const Json &value)
{
    if (value.is_structured())
        return QStringLiteral("{…}");
    return models::asString(value, i18n::kDash);
}

QString freeValueText(const Json &value) { return models::asString(value); }

Json freeValueToSend(const Json &previous, const QString &text)
{
    // The trimmed form serves only to recognize a value; a text that is not recognized is returned
    // with its blanks.
    const QString word = text.trimmed();
    // The previous kind limits what is tried: a former boolean edited to "1" or "yes" is sent as
    // text, not as a number or a switch.
    if (previous.is_boolean()) {
        if (word.compare(u"true", Qt::CaseInsensitive) == 0)
            return true;
        if (word.compare(u"false", Qt::CaseInsensitive) == 0)
            return false;
    }
    if (previous.is_number()) {
        static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
        // Integers are tried first so that "42" is sent as 42 and not as a floating-point number.
        // If the integer reading gives nothing, or the text is like "12.5", the double reading
        // gets its turn.
        if (integer.match(word).hasMatch()) {
            if (const std::optional<qint64> whole = models::parseIntLiteral(word))
                return *whole;
        }
        if (const std::optional<double> number = models::finiteNumber(word))
            return *number;
    }
    return text;
}

QString settingKeyFrom(const QString &typed)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Trimming comes before the replacement, or blanks at the ends would turn into underscores: "
    // My  Key " gives "my_key".
    return typed.trimmed().toLower().replace(blanks, QStringLiteral("_"));
}

AttachableForm AttachableForm::fromJson(const Json &object)
{
    // The id becomes part of the key, "form_7" for id 7, so forms without a readable id share
    // "form_0".
    return AttachableForm{
        .tabKey = QStringLiteral("form_") + QString::number(models::asInt(models::member(object, "id"))),
        .name = models::asString(models::member(object, "name")),
    };
}

QList<AttachableForm> attachableForms(const Json &reply)
{
    return models::dataRows(reply, &AttachableForm::fromJson, kMaxListItems);
}

} // namespace company_settings
