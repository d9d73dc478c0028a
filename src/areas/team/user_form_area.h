#pragma once
// The save of the user form: the company roles it offers, its checks, the
// create or update with the avatar upload after it, and a retry that loses
// nothing. After a create whose later step failed, a retry updates the
// created user with the current fields (PUT) and uploads again: one user is
// created, and no edit made since is lost; its e-mail, fixed once created,
// is the one the create sent.

#include "models/team.h"
#include "utils/json.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

// What the user form sends.
struct UserInput {
    QString email;      // trimmed before it goes
    QString password;   // as typed
    QString firstName;
    QString lastName;
    QString phone;
    QString pbxExtension;
    std::optional<qint64> roleId;
    bool isActive = true;
    std::optional<QString> avatarPath;   // a picture picked to upload
    bool avatarRemoved = false;
    bool authorVisible = true;
};

// A company role the form offers.
struct RoleChoice {
    qint64 id = 0;
    QString name;
};

class UserFormArea final : public QObject
{
    Q_OBJECT
public:
    // `user` none: a new user. `raw` is the user's row as listed (for `author_visible`).
    UserFormArea(std::optional<TeamUser> user, Json raw, QObject *parent = nullptr);

    bool isEdit() const { return user_.has_value(); }
    const std::optional<TeamUser> &user() const { return user_; }
    // The edited user is the company's owner: the role stays.
    bool isOwner() const;
    // The owner editing their own record: only then is the visibility switch shown and sent.
    bool showAuthorVisible() const;
    bool initialAuthorVisible() const;

    const QList<RoleChoice> &roles() const { return roles_; }
    std::optional<qint64> roleId() const { return roleId_; }
    void setRoleId(std::optional<qint64> id) { roleId_ = id; }
    // A user has been created by this form (its id may be unknown).
    bool hasCreated() const { return created_; }
    // The e-mail cannot change once the user exists: an update never sends
    // it, so a retry after a create keeps the address it was made with.
    bool emailFixed() const { return isEdit() || created_; }

    // GET "/roles"; a failure leaves the list empty and says nothing.
    QCoro::Task<> loadRoles();
    void start();

    // The faults a save stops at, each with its message: the e-mail and the
    // password of a new user, and a password of 1 to 5 characters.
    static std::optional<QString> emailFault(const UserInput &input, bool edit);
    static std::optional<QString> passwordFault(const UserInput &input, bool edit);
    static Json createBody(const UserInput &input);
    Json updateBody(const UserInput &input) const;

    // The write, then the upload of a picked picture; the refusal text or nothing.
    QCoro::Task<std::optional<QString>> save(UserInput input);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> send(UserInput input);

    std::optional<TeamUser> user_;
    Json raw_;
    QList<RoleChoice> roles_;
    std::optional<qint64> roleId_;
    bool created_ = false;
    std::optional<qint64> createdId_;   // known only when the create answered one
};
