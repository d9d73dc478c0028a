/*
 * Checks the user form's input, builds the JSON for it and saves it. loadRoles() fills the roles
 * and may settle the preselected one; createBody() and updateBody() share the personal fields
 * through addPersonFields(). save() wraps send(), which writes the user first and uploads a picked
 * picture after, and turns an exception into a text for the form. `created_` and `createdId_`
 * carry the outcome of a create over to the next call.
 */
#include "areas/team/user_form_area.h"

#include "api/api_client.h"
#include "api/fetched.h"
#include "areas/team/team_area.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "state/app_state.h"
#include "utils/detached.h"
#include "utils/log_redaction.h"

#include <QPointer>

UserFormArea::UserFormArea(std::optional<TeamUser> user, Json raw, QObject *parent)
    : QObject(parent), user_(std::move(user)), raw_(std::move(raw))
{
    if (user_)
        roleId_ = user_->companyRoleId;
}

bool UserFormArea::isOwner() const { return user_ && user_->isOwner(); }

bool UserFormArea::showAuthorVisible() const
{
    const AppState *state = AppState::instance();
    // isOwner() implies that `user_` holds a value, which the dereference below relies on.
    if (!isOwner() || !state || !state->bootstrap())
        return false;
    const User &me = state->bootstrap()->user;
    return me.role == u"author" && me.id == user_->id;
}

bool UserFormArea::initialAuthorVisible() const
{
    const Json &visible = models::member(raw_, "author_visible");
    // Null counts as visible, so the switch starts on unless the row holds a value that reads as
    // false.
    return visible.is_null() || models::asBool(visible);
}

void UserFormArea::start()
{
    utils::detached(loadRoles(), "user form roles");
}

QCoro::Task<> UserFormArea::loadRoles()
{
    QPointer self(this);
    const std::optional<Json> reply = co_await api::quietReply(ApiClient::instance().get(QStringLiteral("/roles")));
    if (!reply)
        co_return;
    if (!self)
        co_return;
    roles_ = models::objectRows(models::optionalList(*reply, "data"), [](const Json &role) {
        return RoleChoice{models::asInt(models::member(role, "id"), 0), models::textAt(role, "role_name")};
    });
    // A row that names its role but has no id gets it by name; the last of equal names wins.
    if (!roleId_ && user_ && user_->companyRoleName) {
        for (const RoleChoice &role : roles_) {
            if (role.name == *user_->companyRoleName)
                roleId_ = role.id;
        }
    }
    Q_EMIT changed();
}

std::optional<QString> UserFormArea::emailFault(const UserInput &input, bool edit)
{
    // The empty password is tested here too, since the message names both fields: "a@b" without a
    // password is a fault. An edit has none.
    if (edit || (input.email.trimmed().contains(u'@') && !input.password.isEmpty()))
        return std::nullopt;
    return i18n::tr("login.email") + QStringLiteral(" / ") + i18n::tr("team.password");
}

std::optional<QString> UserFormArea::passwordFault(const UserInput &input, bool edit)
{
    // For a new user an empty password always fails emailFault(), so that message is given instead
    // of the one about length.
    if (!edit && input.password.isEmpty())
        return emailFault(input, edit);
    // Five characters are refused, six pass. An empty password in an edit passes too, and
    // updateBody() then leaves it out.
    if (!input.password.isEmpty() && input.password.size() < 6)
        return i18n::tr("team.min6");
    return std::nullopt;
}

namespace {

// What both the create and the update send, in this order.
void addPersonFields(Json &body, const UserInput &input)
{
    body["first_name"] = input.firstName.trimmed();
    body["last_name"] = input.lastName.trimmed();
    body["phone"] = input.phone.trimmed();
    body["pbx_extension"] = input.pbxExtension.trimmed();
    body["company_role_id"] = models::orNull(input.roleId);
    body["is_active"] = input.isActive;
}

} // namespace

Json UserFormArea::createBody(const UserInput &input)
{
    Json body = Json::object();
    body["email"] = input.email.trimmed();
    body["password"] = input.password;
    // Registered while the body is being built, so before send() passes it on to a request.
    log_redaction::registerSecret(input.password);
    addPersonFields(body, input);
    return body;
}

Json UserFormArea::updateBody(const UserInput &input) const
{
    Json body = Json::object();
    addPersonFields(body, input);
    log_redaction::registerSecret(input.password);
    if (!input.password.isEmpty())
        body["password"] = input.password;
    // A picked picture wins over the removal: it is uploaded after the update, so no empty address
    // is sent first.
    if (input.avatarRemoved && !input.avatarPath)
        body["avatar_url"] = "";
    if (showAuthorVisible())
        body["author_visible"] = input.authorVisible;
    return body;
}

QCoro::Task<std::optional<QString>> UserFormArea::save(UserInput input)
{
    try {
        co_await send(std::move(input));
    } catch (const std::exception &e) {
        co_return api::failureText(e);
    }
    co_return std::nullopt;
}

QCoro::Task<> UserFormArea::send(UserInput input)
{
    QPointer self(this);
    qint64 target = 0;
    if (user_) {
        target = user_->id;
        const Json body = updateBody(input);
        co_await ApiClient::instance().put(team::userPath(target), body);
    } else if (!created_) {
        const Json body = createBody(input);
        const Json reply = co_await ApiClient::instance().post(team::kUsers, body);
        if (!self)
            co_return;
        // Set before the id is read, so a reply without one still stops the next call from
        // creating a second user.
        created_ = true;
        Q_EMIT changed();   // the e-mail is fixed from now on
        const qint64 id = models::asInt(models::member(models::member(reply, "data"), "id"), 0);
        if (id > 0)
            createdId_ = id;
        target = id;
    } else if (createdId_) {
        // A retry: the created user takes what the fields hold now.
        target = *createdId_;
        const Json body = updateBody(input);
        co_await ApiClient::instance().put(team::userPath(target), body);
    }
    if (!self || !input.avatarPath)
        co_return;
    // Reached when the create answered no positive id: the upload path cannot be built without it.
    if (target <= 0)
        throw ApiException(i18n::tr("team.avatarNoId"));
    const QList<UploadPart> files{UploadPart{QStringLiteral("avatar"), *input.avatarPath, std::nullopt}};
    co_await ApiClient::instance().postMultipart(team::userPath(target) + QStringLiteral("/avatar"), Query(), files);
}
