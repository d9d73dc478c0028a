/*
 * Turns the server's JSON for custom forms into plain structs: menu entries, form definitions,
 * records, pages of records and map points. Each fromJson reads its members through the shared
 * readers and settles the fallback where a member is missing or unfit, so later code works with
 * finished values. Free-form trees such as options, settings and record data stay as Json and are
 * read on demand by small accessors, which share the helpers for menu group, map switch and
 * numbers. Looking up a record's member goes through an index that is built at the first request
 * and shared by copies of the record.
 */
#include "models/custom_form.h"

#include "models/custom_field.h"
#include "models/readers.h"

using namespace models;

namespace {

const QString defaultIcon = QStringLiteral("fa-rectangle-list");

Json jsonMap(const Json &value)
{
    return custom_field::readCustomFields(value);
}

// Matching is exact and case-sensitive: "finance" stays, while "Finance" or "sales" becomes
// "forms". CustomFormMenuItem and CustomForm both come through here, so a stored group always
// names an existing one.
QString menuGroupOrForms(const QString &group)
{
    return custom_form::menuGroups().contains(group) ? group : QStringLiteral("forms");
}

// An id-to-text map from an object (or a text holding one): keys through asInt.
QMap<qint64, QString> idTextMap(const Json &value)
{
    QMap<qint64, QString> map;
    const Json object = jsonMap(value);
    // Keys that convert to the same number fall together, and the later text replaces the earlier
    // one.
    for (const auto &[key, text] : object.items())
        map.insert(asInt(Json(key)), asString(text));
    return map;
}

// The "map" settings object, or null when there is none.
const Json &mapSettings(const Json &settings)
{
    // Static because the function returns a reference. When a map object is found, the result may
    // point into `settings`, which must then outlive it.
    static const Json none;
    const Json &map = member(settings, "map");
    return map.is_object() ? map : none;
}

bool mapSwitchedOn(const Json &settings)
{
    return asBool(member(mapSettings(settings), "enabled"));
}

std::optional<double> optionNumber(const Json &options, const char *key)
{
    const Json &value = member(options, key);
    // The value is turned into text first, so a stored number 5 and a stored text "5" take the
    // same parse. Text that is no number gives none, just as an absent or null member does.
    return value.is_null() ? std::nullopt : parseDoubleLiteral(textForm(value));
}

} // namespace

namespace custom_form {

const QStringList &menuGroups()
{
    // A group added here is also accepted by menuGroupOrForms at once; one removed sends its forms
    // back under "forms".
    static const QStringList groups{
        QStringLiteral("forms"),     QStringLiteral("contacts"),  QStringLiteral("customers"),
        QStringLiteral("products"),  QStringLiteral("warehouse"), QStringLiteral("marketing"),
        QStringLiteral("finance"),   QStringLiteral("comms"),     QStringLiteral("automation"),
        QStringLiteral("tasks"),     QStringLiteral("media"),     QStringLiteral("company"),
    };
    return groups;
}

} // namespace custom_form

CustomFormMenuItem CustomFormMenuItem::fromJson(const Json &o)
{
    return CustomFormMenuItem{
        .id = asInt(member(o, "id")),
        .name = asString(member(o, "name")),
        .icon = asString(member(o, "icon"), defaultIcon),
        .color = asStringOrNull(member(o, "color")),
        .menuParent = menuGroupOrForms(asString(member(o, "menu_parent"), QStringLiteral("forms"))),
        .sortOrder = asInt(member(o, "sort_order")),
    };
}

Json CustomFormMenuItem::toJson() const
{
    // The keys must match those fromJson reads, since a key renamed on one side only would come
    // back from the cache as its fallback.
    Json o = Json::object();
    o["id"] = id;
    o["name"] = name;
    o["icon"] = icon;
    o["color"] = orNull(color);
    o["menu_parent"] = menuParent;
    o["sort_order"] = sortOrder;
    return o;
}

QString CustomFormMenuItem::pageId() const
{
    return QStringLiteral("custom-form-") + QString::number(id);
}

CustomFormField CustomFormField::fromJson(const Json &o)
{
    // Missing flags differ: is_searchable and is_active count as true, is_required and
    // show_in_list do not. A width is "half" only on an exact match, so "third" becomes "full".
    // The initialisers have to follow the order of the struct's declaration.
    return CustomFormField{
        .id = asInt(member(o, "id")),
        .fieldKey = asString(member(o, "field_key")),
        .label = asString(member(o, "label")),
        .fieldType = asString(member(o, "field_type"), QStringLiteral("text")),
        .options = jsonMap(member(o, "options")),
        .placeholder = asStringOrNull(member(o, "placeholder")),
        .helpText = asStringOrNull(member(o, "help_text")),
        .defaultValue = asStringOrNull(member(o, "default_value")),
        .relationFormId = asIntOrNull(member(o, "relation_form_id")),
        .isRequired = asBool(member(o, "is_required")),
        .showInList = asBool(member(o, "show_in_list")),
        .isSearchable = asBoolOrTrue(member(o, "is_searchable")),
        .width = asString(member(o, "width"), QStringLiteral("full")) == u"half" ? QStringLiteral("half")
                                                                                 : QStringLiteral("full"),
        .isActive = asBoolOrTrue(member(o, "is_active")),
        .i18n = jsonMap(member(o, "i18n")),
        .choicesLocalized = textForms(optionalList(o, "choices_localized")),
    };
}

// Builds a new list from `options` on each call, and choiceLabel calls it once per value.
QStringList CustomFormField::choices() const
{
    return textForms(optionalList(options, "choices"));
}

Json CustomFormField::choiceLabel(const Json &value) const
{
    const QStringList all = choices();
    // Only a text can match a choice, so a number 5 comes back unchanged even when "5" is listed.
    // Of two equal choices the first gives the position.
    const qsizetype i = value.is_string() ? all.indexOf(textForm(value)) : -1;
    if (i < 0)
        return value;
    // Choices and localised labels pair up by position, and the second list may be shorter or have
    // blanks. With choices red, blue and the single label Rouge, "red" gives "Rouge", while "blue"
    // at position 1 is past the end and stays "blue".
    if (i < choicesLocalized.size() && !choicesLocalized[i].isEmpty())
        return choicesLocalized[i];
    return all[i];
}

std::optional<double> CustomFormField::min() const
{
    return optionNumber(options, "min");
}

std::optional<double> CustomFormField::max() const
{
    return optionNumber(options, "max");
}

bool CustomFormField::relationMultiple() const
{
    return asBool(member(options, "multiple"));
}

CustomForm CustomForm::fromJson(const Json &o)
{
    // Entries of "fields" that are not objects are left out, but inactive fields are kept, unlike
    // in CustomFormRecordsPage. The default icon is the one the menu entry uses.
    return CustomForm{
        .id = asInt(member(o, "id")),
        .formKey = asString(member(o, "form_key")),
        .name = asString(member(o, "name")),
        .description = asStringOrNull(member(o, "description")),
        .icon = asString(member(o, "icon"), defaultIcon),
        .showInMenu = asBoolOrTrue(member(o, "show_in_menu")),
        .isActive = asBoolOrTrue(member(o, "is_active")),
        .titleFieldId = asIntOrNull(member(o, "title_field_id")),
        .fieldCount = asInt(member(o, "field_count")),
        .recordCount = asInt(member(o, "record_count")),
        .settings = jsonMap(member(o, "settings")),
        .i18n = jsonMap(member(o, "i18n")),
        .fields = parseObjects(optionalList(o, "fields"), &CustomFormField::fromJson, NonObjects::Skip),
        .relationForms = idTextMap(member(o, "relation_forms")),
    };
}

bool CustomForm::mapEnabled() const
{
    return mapSwitchedOn(settings);
}

std::optional<qint64> CustomForm::mapFieldId() const
{
    const Json &map = mapSettings(settings);
    // The id is given whether or not the map is switched on, and without checking that `fields`
    // holds such a field; mapEnabled answers the first question separately.
    return map.is_null() ? std::nullopt : asIntOrNull(member(map, "field_id"));
}

QString CustomForm::menuParent() const
{
    return menuGroupOrForms(asString(member(settings, "menu_parent"), QStringLiteral("forms")));
}

CustomFormRecord CustomFormRecord::fromJson(const Json &o)
{
    // Filled by assignment because the private index member keeps this struct from being an
    // aggregate, so the braces used for the other types would not compile.
    CustomFormRecord record;
    record.id = asInt(member(o, "id"));
    record.data = jsonMap(member(o, "data"));
    record.createdAt = asStringOrNull(member(o, "created_at"));
    return record;
}

const Json &CustomFormRecord::at(const QString &key) const
{
    // A static null gives absent keys something to refer to after the call. A reference to a found
    // member is good only until `data` changes or the record goes away.
    static const Json none;
    if (!data.is_object())
        return none;
    // ordered_json keeps its members in one vector, so a member's place stays put when the record is copied.
    const auto &members = static_cast<const Json::object_t::Container &>(data.get_ref<const Json::object_t &>());
    // Three outcomes: the static null when the index lacks the key, the member when the indexed
    // place still holds that key, and nullptr when the place no longer fits and the index must be
    // rebuilt. For data with members a, b the index is a:0, b:1, so "b" is checked against the
    // member at place 1.
    const auto lookUp = [&]() -> const Json * {
        const qsizetype place = keys_->value(key, -1);
        if (place < 0)
            return &none;
        if (size_t(place) < members.size() && members[size_t(place)].first == key.toStdString())
            return &members[size_t(place)].second;
        return nullptr;
    };
    const Json *found = keys_ && keys_->size() == qsizetype(members.size()) ? lookUp() : nullptr;
    if (found)
        return *found;
    // A new index is built and swapped in rather than the old one changed, because copies of the
    // record may share the old one. This writes to keys_ inside a const method, so calls on one
    // record must not overlap between threads.
    auto keys = std::make_shared<QHash<QString, qsizetype>>();
    keys->reserve(qsizetype(members.size()));
    for (size_t i = 0; i < members.size(); ++i)
        keys->insert(QString::fromStdString(members[i].first), qsizetype(i));
    keys_ = std::move(keys);
    // lookUp reads keys_ through the object, so this second call sees the new index.
    return *lookUp();
}

CustomFormRecordsPage CustomFormRecordsPage::fromJson(const Json &o)
{
    CustomFormRecordsPage page;
    page.form = formHeader(member(o, "form"));
    for (const CustomFormField &field :
         parseObjects(optionalList(o, "fields"), &CustomFormField::fromJson, NonObjects::Skip)) {
        // Dropping inactive fields here is what lets mapEnabled look at the field type alone.
        if (field.isActive)
            page.fields.append(field);
    }
    page.records = parseObjects(optionalList(o, "records"), &CustomFormRecord::fromJson, NonObjects::Skip);
    page.relationLabels = idTextMap(member(o, "relation_labels"));
    page.total = asInt(member(o, "total"));
    return page;
}

Json CustomFormRecordsPage::formHeader(const Json &value)
{
    // Without a header object the page keeps an empty one, and the accessors below then give their
    // fallbacks.
    return value.is_object() ? value : Json::object();
}

QString CustomFormRecordsPage::formName() const
{
    return asString(member(form, "name"));
}

QString CustomFormRecordsPage::formIcon() const
{
    return asString(member(form, "icon"), defaultIcon);
}

std::optional<QString> CustomFormRecordsPage::formDescription() const
{
    return asStringOrNull(member(form, "description"));
}

Json CustomFormRecordsPage::formSettings() const
{
    return jsonMap(member(form, "settings"));
}

bool CustomFormRecordsPage::mapEnabled() const
{
    // Needs more than CustomForm::mapEnabled, which checks the switch alone; a page without fields
    // is never enabled. The temporary settings live until the full expression ends, and only a
    // bool is taken from them.
    return mapSwitchedOn(formSettings())
           && std::any_of(fields.cbegin(), fields.cend(),
                          [](const CustomFormField &field) { return field.fieldType == u"gps"; });
}

CustomFormMapPoint CustomFormMapPoint::fromJson(const Json &o)
{
    return CustomFormMapPoint{
        .id = asInt(member(o, "id")),
        .label = asString(member(o, "label")),
        .lat = asDouble(member(o, "lat")),
        .lng = asDouble(member(o, "lng")),
        .info = parseObjects(optionalList(o, "info"),
                             [](const Json &pair) {
                                 // Rows go into a list, not a map, so two rows may carry the same
                                 // label.
                                 return Info{asString(member(pair, "label")), asString(member(pair, "value"))};
                             },
                             NonObjects::Skip),
    };
}
