/*
 * Holds the state of a role form, fills it from the server or a template, checks it and sends it.
 * load() reads the permission catalogue first, then either the templates or the stored role;
 * applyTemplate needs templates_ filled, because it looks the chosen one up there. keyTouched_
 * decides whether the key may still be derived from other fields. save() runs fault() and then
 * body(), both of which take a new role's key from keyOrFallback.
 */
#include "areas/team/role_form_area.h"

#include "api/api_client.h"
#include "areas/team/roles_area.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "utils/detached.h"

#include <QDateTime>
#include <QPointer>

namespace {

QString millisNow() { return QString::number(QDateTime::currentMSecsSinceEpoch()); }

bool isAuthor(const QString &text) { return text.toLower() == u"author"; }

} // namespace

// A start template counts only for a new role; with a role id it is dropped, so a stored role is
// never prefilled.
RoleFormArea::RoleFormArea(std::optional<qint64> roleId, std::optional<qint64> templateId, QObject *parent)
    : QObject(parent), roleId_(roleId), startTemplateId_(roleId ? std::nullopt : templateId)
{
}

void RoleFormArea::setName(const QString &name)
{
    name_ = name;
    if (!isEdit() && !keyTouched_)
        key_ = slug(name);
    Q_EMIT changed();
}

void RoleFormArea::setKey(const QString &key)
{
    key_ = key;
    // Clearing the key counts as touching it too: it stops following the name here, and
    // keyOrFallback goes back to the name when the role is sent.
    keyTouched_ = true;
}

void RoleFormArea::toggle(qint64 id)
{
    // removeOne tells whether it found the id, so one call both tests and removes. That is enough
    // because the other places that add ids check for duplicates first.
    if (!selected_.removeOne(id))
        selected_.append(id);
    Q_EMIT changed();
}

void RoleFormArea::select(const QList<qint64> &ids, bool on)
{
    for (qint64 id : ids) {
        if (!on)
            selected_.removeAll(id);
        else if (!selected_.contains(id))
            selected_.append(id);
    }
    // Raised once after the whole batch, not for each id.
    Q_EMIT changed();
}

QList<CataloguePermission> RoleFormArea::visible(const PermissionCategory &category, const QString &query)
{
    const QString q = query.trimmed().toLower();
    if (q.isEmpty())
        return category.permissions;
    QList<CataloguePermission> out;
    for (const CataloguePermission &p : category.permissions) {
        if (p.label().toLower().contains(q) || p.key.toLower().contains(q))
            out.append(p);
    }
    return out;
}

QList<qint64> RoleFormArea::allVisibleIds(const QString &query) const
{
    QList<qint64> ids;
    for (const PermissionCategory &category : categories_) {
        for (const CataloguePermission &p : visible(category, query))
            ids.append(p.id);
    }
    return ids;
}

QString RoleFormArea::slug(const QString &text)
{
    // For example "  Sales & Ops 2!" becomes "sales_ops_2": the leading blanks set a gap while out
    // is empty and add nothing, " & " makes a single "_", and the gap left by "!" is never
    // written.
    QString out;
    bool gap = false;
    for (const QChar c : text.toLower()) {
        // Letters outside a-z, accented ones included, count as gaps, so a name written wholly in
        // another script gives an empty slug.
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) {
            if (gap && !out.isEmpty())
                out += u'_';
            out += c;
            gap = false;
        } else {
            gap = true;
        }
    }
    return out;
}

QString RoleFormArea::keyOrFallback() const
{
    // The name steps in only for a blank key. A key of "!!!" is not blank, its slug is empty, and
    // the result is "role_" with the time, which can differ from one call to the next.
    const QString source = key_.trimmed().isEmpty() ? name_ : key_;
    const QString key = slug(source.trimmed());
    return key.isEmpty() ? QStringLiteral("role_") + millisNow() : key;
}

std::optional<QString> RoleFormArea::selectedTemplateKey() const
{
    for (const RoleTemplate &t : templates_) {
        // With no template chosen the optional is empty and equals no id, so the loop falls
        // through to nullopt.
        if (t.id == selectedTemplateId_ && !t.templateKey.isEmpty())
            return t.templateKey;
    }
    return std::nullopt;
}

void RoleFormArea::start() { utils::detached(load(), "role form"); }

QCoro::Task<> RoleFormArea::load()
{
    QPointer self(this);
    loading_ = true;
    error_.reset();
    Q_EMIT changed();
    try {
        const Json catalogue = co_await ApiClient::instance().get(roles::kRoles + QStringLiteral("/permissions"));
        // The form can be closed during any await, so members are touched again only after this
        // check.
        if (!self)
            co_return;
        categories_ = roles::catalogueOf(catalogue);
        if (!roleId_) {
            const Fetched<QList<RoleTemplate>> list = co_await roles::templates();
            if (!self)
                co_return;
            // A failed template list is not reported as an error: the form opens without
            // templates.
            if (list.ok())
                templates_ = list.value;
            if (startTemplateId_)
                co_await applyTemplate(startTemplateId_, true);
        } else {
            const Json reply = co_await ApiClient::instance().get(roles::rolePath(*roleId_));
            if (!self)
                co_return;
            const Json &data = models::member(reply, "data");
            name_ = models::textAt(data, "role_name");
            key_ = models::textAt(data, "role_key");
            // Marks the key as settled, so that applyTemplate cannot fill one in, even for a role
            // stored without a key.
            keyTouched_ = true;
            description_ = models::textAt(data, "description");
            for (const Json &granted : models::optionalList(data, "permissions")) {
                const qint64 id = granted.is_object() ? models::asInt(models::member(granted, "id"), 0) : 0;
                if (granted.is_object() && !selected_.contains(id))
                    selected_.append(id);
            }
        }
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        error_ = api::failureText(e);
    }
    if (!self)
        co_return;
    loading_ = false;
    Q_EMIT changed();
}

QCoro::Task<> RoleFormArea::applyTemplate(std::optional<qint64> templateId, bool uniqueKey)
{
    QPointer self(this);
    // Set and announced before the request, so the choice shows at once. Passing none clears only
    // the choice; texts and permissions already filled in stay.
    selectedTemplateId_ = templateId;
    Q_EMIT changed();
    if (!templateId)
        co_return;
    for (const RoleTemplate &t : templates_) {
        if (t.id != *templateId)
            continue;
        if (name_.trimmed().isEmpty())
            name_ = t.label();
        if (description_.trimmed().isEmpty())
            description_ = t.description;
        // With uniqueKey, a template key "sales" at a time ending in 4821 gives "sales_4821", and
        // marking it touched keeps later name edits from replacing it. Without uniqueKey the key
        // stays untouched and follows the next change of name.
        if (!keyTouched_ && key_.trimmed().isEmpty()) {
            const QString s = slug(t.templateKey);
            if (uniqueKey && !s.isEmpty()) {
                key_ = s + u'_' + millisNow().right(4);
                keyTouched_ = true;
            } else {
                key_ = s;
            }
        }
        break;
    }
    Q_EMIT changed();
    const QString path = roles::kRoles + QStringLiteral("/templates/") + QString::number(*templateId) + QStringLiteral("/permissions");
    QList<qint64> ids;
    try {
        const Json reply = co_await ApiClient::instance().get(path);
        ids = roles::idsOf(reply);
    } catch (const std::exception &) {
        // The texts filled in above stay; only the template's permissions are missing, and no
        // error is set.
        co_return;
    }
    if (self)
        select(ids, true);
}

std::optional<RoleFault> RoleFormArea::fault() const
{
    const QString name = name_.trimmed();
    // Editing sends no key: only a new role needs one.
    const QString key = isEdit() ? QString() : keyOrFallback();
    if (name.isEmpty())
        return RoleFault{i18n::tr("common.error"), i18n::tr("role.fillRequired")};
    // The slugged key is tested as well as the name, so a new role called "Author!" is refused
    // through its key "author". When editing, only the name counts.
    if (isAuthor(name) || isAuthor(key) || (!isEdit() && isAuthor(key_.trimmed())))
        return RoleFault{i18n::tr("role.reservedTitle"), i18n::tr("role.reservedAuthor")};
    return std::nullopt;
}

Json RoleFormArea::body() const
{
    Json body = Json::object();
    body["role_name"] = name_.trimmed();
    if (!isEdit())
        body["role_key"] = keyOrFallback();
    body["description"] = description_.trimmed();
    if (!isEdit()) {
        if (const std::optional<QString> key = selectedTemplateKey())
            body["template_key"] = *key;
    }
    // Always sent, as an empty array when nothing is selected, and in the order the permissions
    // were added.
    Json ids = Json::array();
    for (qint64 id : selected_)
        ids.push_back(id);
    body["permission_ids"] = ids;
    return body;
}

QCoro::Task<std::optional<QString>> RoleFormArea::save()
{
    if (const std::optional<RoleFault> refused = fault())
        co_return refused->message;
    // Payload and path are local copies made before the await, and only locals are used after it,
    // so this needs no check that the form still exists.
    const Json payload = body();
    const QString path = roleId_ ? roles::rolePath(*roleId_) : roles::kRoles;
    std::optional<QString> refusal = co_await api::refusalOf(api::putOrPost(roleId_.has_value(), path, payload));
    if (refusal) {
        const QString lower = refusal->toLower();
        // Recognised by the server's wording, in any case; a refusal with other words is passed on
        // unchanged.
        if (lower.contains(QStringLiteral("name already exists")))
            refusal = i18n::tr("role.dupName");
        else if (lower.contains(QStringLiteral("key already exists")))
            refusal = i18n::tr("role.dupKey");
    }
    co_return refusal;
}
