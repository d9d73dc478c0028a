/*
 * Wraps the team chat's server calls and the reading of its JSON for the screens that share them.
 * The four call functions put their path below tcPath(), hand it to the one ApiClient and let an
 * ApiException through; orNotice() can be put around such a call to turn the exception into a
 * message and an empty result. The name and list helpers give a usable value even when fields are
 * missing.
 */
#include "screens/comms/comms_screens.h"

#include "models/readers.h"
#include "i18n/i18n.h"
#include "theme.h"
#include "ui/plain_label.h"
#include "ui/snack_bar.h"
#include "widgets/entity_list.h"

#include <QLabel>
#include <QPointer>

namespace comms_screens {

// The given path brings its own slash: "/conversations/7" becomes
// "/company/team-chat/conversations/7".
QString tcPath(const QString &path) { return QStringLiteral("/company/team-chat") + path; }

// The arguments of these coroutines are taken by value, since a reference could outlive the
// caller's object while the call is suspended.
QCoro::Task<Json> tcGet(QString path, Query query)
{
    co_return co_await ApiClient::instance().get(tcPath(path), std::move(query), true);
}

QCoro::Task<Json> tcPost(QString path, Json body)
{
    co_return co_await ApiClient::instance().post(tcPath(path), std::move(body), true);
}

QCoro::Task<Json> tcPut(QString path, Json body)
{
    co_return co_await ApiClient::instance().request(QStringLiteral("PUT"), tcPath(path), {}, std::move(body),
                                                     true);
}

QCoro::Task<Json> tcDelete(QString path)
{
    co_return co_await ApiClient::instance().request(QStringLiteral("DELETE"), tcPath(path), {}, std::nullopt,
                                                     true);
}

QCoro::Task<std::optional<Json>> orNotice(QWidget *context, QCoro::Task<Json> call)
{
    // The widget can be destroyed while the call is under way, hence the guarded pointer. Only
    // ApiException is caught; any other exception reaches the caller.
    QPointer<QWidget> alive(context);
    try {
        co_return co_await call;
    } catch (const ApiException &e) {
        if (alive)
            SnackBar::enqueue(alive.data(), e.error);
    }
    co_return std::nullopt;
}

QString contactName(const Json &contact)
{
    const QString person = models::personName(contact, "first_name", "last_name").trimmed();
    if (!person.isEmpty())
        return person;
    const QString snapshot = models::textAt(contact, "snapshot_name").trimmed();
    if (!snapshot.isEmpty())
        return snapshot;
    // Only a null "phone" leads to "mobile". A phone that is an empty text skips "mobile" and goes
    // on to "name".
    const Json &phone = models::member(contact, "phone");
    const QString reach = models::asString(phone.is_null() ? models::member(contact, "mobile") : phone);
    if (!reach.isEmpty())
        return reach;
    return models::asString(models::member(contact, "name"), entity_list::kDash);
}

QString userName(const Json &person) { return entity_list::fullName(person, "first_name", "last_name"); }

QWidget *contactTypePill(const QString &type)
{
    const bool customer = type == u"customer";
    // fromRgb() ignores the alpha byte, so these six-digit values give opaque colours.
    const QColor text = QColor::fromRgb(customer ? 0x166534 : 0x92400E);
    const QColor fill = QColor::fromRgb(customer ? 0xDCFCE7 : 0xFEF3C7);
    QLabel *pill = plainLabel(i18n::tr(customer ? "contacts.customers" : "contacts.leads"), 10.5, QFont::DemiBold);
    pill->setObjectName(QStringLiteral("contactTypePill"));
    pill->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 1px 7px;")
                            .arg(theme::css(text), theme::css(fill)));
    return pill;
}

qint64 idOf(const Json &object, const char *key) { return models::asInt(models::member(object, key)); }

QList<Json> dataRows(const Json &reply)
{
    QList<Json> rows;
    const Json &data = models::member(reply, "data");
    if (!data.is_array())
        return rows;
    for (const Json &row : data) {
        // Entries that are not objects are dropped, so the result can be shorter than the list
        // sent.
        if (row.is_object())
            rows.append(row);
    }
    return rows;
}

Json arrayOf(const QList<Json> &rows)
{
    // Starting from an explicit array makes an empty list come out as [].
    Json array = Json::array();
    for (const Json &row : rows)
        array.push_back(row);
    return array;
}

} // namespace comms_screens
