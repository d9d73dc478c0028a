#pragma once
// The forms the custom-forms tests share: a company's "Properties" with a
// choice, bounds, GPS points and a relation to "Builders", the paths of the
// designer's calls, and the fixtures of a client signed in as a designer.

#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"

#include <QList>
#include <QString>
#include <memory>
#include <utility>

namespace test::custom_forms {

// What every custom-forms test reads with.
using namespace test::verbs;
using test::dumped;
using test::quoted;

inline const QString kForms = QStringLiteral("/api/v1/custom-forms");
inline const QString kMenu = QStringLiteral("/api/v1/custom-forms/menu");
inline const QString kBuilder = QStringLiteral("/api/v1/custom-forms/ai-builder");
inline QString formPath(qint64 id) { return kForms + u'/' + QString::number(id); }

// Builders (id 4): one text field.
inline Json builders()
{
    return quoted("{'id': 4, 'form_key': 'builders', 'name': 'Builders', 'icon': 'fa-helmet-safety',"
                  " 'field_count': 1, 'record_count': 3,"
                  " 'fields': [{'id': 40, 'field_key': 'company', 'label': 'Company', 'field_type': 'text'}]}");
}

// Properties (id 7): a title, a choice with translations, a bounded price,
// an inactive and an active GPS field and a relation to Builders; the map on
// the inactive GPS field; settings with a key of the server's own.
inline Json properties()
{
    return quoted(
        "{'id': 7, 'form_key': 'properties', 'name': 'Properties', 'description': 'Homes for sale', 'icon': 'fa-building',"
        " 'show_in_menu': true, 'is_active': true, 'title_field_id': 71, 'field_count': 6, 'record_count': 12,"
        " 'settings': {'menu_parent': 'products', 'columns': 3, 'map': {'enabled': true, 'field_id': 74}},"
        " 'relation_forms': {'4': 'Builders'},"
        " 'i18n': {'en': {'name': 'Homes', 'description': ''}},"
        " 'fields': ["
        "  {'id': 71, 'field_key': 'title', 'label': 'Title', 'field_type': 'text', 'is_required': true,"
        "   'show_in_list': true, 'placeholder': 'Short title', 'i18n': {'ru': {'label': 'Заголовок'}}},"
        "  {'id': 72, 'field_key': 'kind', 'label': 'Kind', 'field_type': 'select',"
        "   'options': {'choices': ['Flat', 'House', 'Office']},"
        "   'i18n': {'ru': {'label': 'Тип', 'choices': ['Квартира', null, 'Офис']}}},"
        "  {'id': 73, 'field_key': 'price', 'label': 'Price', 'field_type': 'money', 'help_text': 'In AMD',"
        "   'options': {'min': 0, 'max': 10.0, 'step': 1000}},"
        "  {'id': 74, 'field_key': 'old_spot', 'label': 'Old spot', 'field_type': 'gps', 'is_active': false},"
        "  {'id': 75, 'field_key': 'spot', 'label': 'Spot', 'field_type': 'gps'},"
        "  {'id': 76, 'field_key': 'builder', 'label': 'Builder', 'field_type': 'relation', 'relation_form_id': 4,"
        "   'options': {'multiple': true}}]}");
}

// A form's reply of one GET.
inline Json formReply(const Json &form) { return envelope(form); }

// The records of Properties (id 7) and of Builders (id 4).
inline QString recordsPath(qint64 formId) { return formPath(formId) + QStringLiteral("/records"); }
inline QString recordPath(qint64 formId, qint64 recordId) { return recordsPath(formId) + u'/' + QString::number(recordId); }
inline const QString kUpload = QStringLiteral("/api/v1/custom-forms/upload");

// A record of Properties: its title and builders.
inline Json propertyRecord(qint64 id, const QString &title, const Json &builders = Json::array())
{
    Json record = quoted("{'created_at': '2026-03-02 10:20:00', 'data': {'kind': 'Flat', 'spot': {'lat': 40.18, 'lng': 44.51}}}");
    record["id"] = id;
    record["data"]["title"] = title;
    record["data"]["builder"] = builders;
    return record;
}

// One page of Properties' records: its header with the map on, its fields and
// the labels of two builders.
inline Json recordsReply(const Json &records, qint64 total, bool mapOn = true)
{
    Json data = quoted("{'relation_labels': {'1': 'Ararat Shin'}}");
    Json form = properties();
    data["fields"] = form["fields"];
    form.erase("fields");
    form["settings"]["map"] = quoted("{'enabled': true, 'field_id': 75}");
    form["settings"]["map"]["enabled"] = mapOn;
    data["form"] = form;
    data["records"] = records;
    data["total"] = total;
    return envelope(data);
}

// Sites (id 8): a field of every type, keyed by its type, with a single
// relation to Builders and a five-star rating; a half-width pair. The map on.
inline Json sitesReply(const Json &records, qint64 total = 1)
{
    Json fields = Json::array();
    qint64 id = 80;
    for (const char *type : {"text", "textarea", "number", "decimal", "money", "date", "datetime", "time", "email", "phone",
                             "url", "select", "multiselect", "radio", "checkbox", "gps", "image", "gallery", "file",
                             "relation", "rating", "color"}) {
        Json field = Json::object();
        field["id"] = ++id;
        field["field_key"] = type;
        field["label"] = QString::fromLatin1(type).toUpper();
        field["field_type"] = type;
        field["show_in_list"] = true;
        fields.push_back(field);
    }
    fields[11]["options"] = quoted("{'choices': ['Alpha', 'Beta']}");
    fields[12]["options"] = quoted("{'choices': ['Alpha', 'Beta', 'Gamma']}");
    fields[13]["options"] = quoted("{'choices': ['Alpha', 'Beta']}");
    fields[19]["relation_form_id"] = 4;
    fields[0]["width"] = "half";
    fields[1]["width"] = "half";
    Json data = quoted("{'form': {'id': 8, 'name': 'Sites', 'icon': 'fa-city', 'title_field_id': 81,"
                       " 'settings': {'map': {'enabled': true}}}, 'relation_labels': {'1': 'Ararat Shin'}}");
    data["fields"] = fields;
    data["records"] = records;
    data["total"] = total;
    return envelope(data);
}

// The records of a related form as a relation asks for them.
inline Json relationReply(const QList<std::pair<qint64, QString>> &rows)
{
    Json list = Json::array();
    for (const auto &[id, label] : rows) {
        Json row = Json::object();
        row["id"] = id;
        row["label"] = label;
        list.push_back(row);
    }
    return envelope(list);
}

// A custom-forms test against the fake server.
class CustomFormsFixture : protected ScreenFixture
{
protected:
    // Signs in as a manager who may design the forms.
    [[nodiscard]] bool signInAsDesigner()
    {
        return signIn(QStringLiteral("manager"), {QStringLiteral("custom_forms.manage")});
    }
    // Before each case: a fresh client, signed in as a designer.
    [[nodiscard]] bool startAsDesigner()
    {
        startClient();
        return signInAsDesigner();
    }
};

// A test of an area without a window: the area goes before the client.
template <typename Area>
class CustomFormsAreaFixture : protected CustomFormsFixture
{
protected:
    std::unique_ptr<Area> area_;

    void endAreaCase()
    {
        area_.reset();
        endClient();
    }
};

} // namespace test::custom_forms
