#pragma once
// What the bulk message tests share: the server of a bulk send (accounts,
// templates, campaigns, counts, the send and the e-mail job 12), its replies
// as members a case changes before it acts, and readers of what was asked.
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"

#include "i18n/area_texts.h"
#include "models/contact.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>

namespace test::bulk_message {

using namespace test::verbs;

inline const QString kApi = QStringLiteral("/api/v1");
inline const QString kJobPath = QStringLiteral("/api/v1/email-jobs/12");
inline const QString kJobRecipientsPath = QStringLiteral("/api/v1/email-jobs/12/recipients");

// Single quotes stand for double ones.
inline Json quoted(const char *text) { return j(QByteArray(text).replace('\'', '"')); }

// The job poll as the tests speed it up.
inline constexpr int kFastPollMs = 5;
inline constexpr std::chrono::milliseconds kFastPoll{kFastPollMs};

// A text of the contacts' catalogue.
inline QString c2(const char *key) { return i18n::contactsText(key); }

// Contact `id`, named "C<id>", with that e-mail and mobile.
inline Contact contact(qint64 id, const char *email, const char *mobile)
{
    Contact c;
    c.id = id;
    c.firstName = QStringLiteral("C") + QString::number(id);
    c.email = QString::fromUtf8(email);
    c.mobile = QString::fromUtf8(mobile);
    return c;
}

struct Server {
    Json emailSenders = envelope(Json::array());
    Json viberSenders = envelope(quoted("[{'id': 8, 'owner_type': 'company', 'sender_id': 'Shop'}]"));
    Json smsTemplates = envelope(Json::array());
    Json preview = envelope(quoted("{'total': 12, 'with_mobile': 9, 'unique_mobiles': 8, 'with_email': 6,"
                                   " 'unique_emails': 6, 'max_recipients': 500}"));
    int previewStatus = 200;
    bool previewHeld = false;   // the preview replies wait for the test's release
    Json sendReply = envelope(quoted("{'queued': 8, 'failed': 0, 'total': 8}"));
    int sendStatus = 200;
    QList<Json> jobReplies{envelope(quoted("{'status': 'processing', 'sent_count': 1, 'failed_count': 0}"))};   // one per poll; the last repeats
    bool jobHeld = false;
    Json failedRecipients = envelope(Json::array());

    // Answers from these members, as they are when each request comes.
    void script(FakeServer &server)
    {
        const auto json = [](const Json *value) {
            return [value](const RecordedRequest &) { return ScriptedReply::json(*value); };
        };
        server.respond(GET, kApi + QStringLiteral("/contacts/sendable-email-accounts"), json(&emailSenders));
        server.respond(GET, kApi + QStringLiteral("/contacts/sendable-viber-accounts"), json(&viberSenders));
        server.respond(GET, kApi + QStringLiteral("/sms-templates"), json(&smsTemplates));
        server.onJson(GET, kApi + QStringLiteral("/viber-templates"), envelope(Json::array()));
        server.onJson(GET, kApi + QStringLiteral("/email-templates"),
                      envelope(quoted("[{'id': 1, 'template_name': 'Sale', 'subject': 'Big sale',"
                                      " 'body_html': '<p>Hello<br>all</p>'}]")));
        server.onJson(GET, kApi + QStringLiteral("/contacts/campaigns"),
                      envelope(quoted("[{'campaign_name': 'Spring'}, 3, {'campaign_name': 'Autumn'}]")));
        for (const QString &base : {QStringLiteral("/contacts"), QStringLiteral("/cdb-companies")}) {
            for (const QString &channel : {QStringLiteral("sms"), QStringLiteral("viber"), QStringLiteral("email")}) {
                server.respond(GET, kApi + base + QStringLiteral("/bulk-") + channel + QStringLiteral("-preview"),
                               [this](const RecordedRequest &) {
                                   const auto reply = ScriptedReply::json(preview, previewStatus);
                                   return previewHeld ? reply.held() : reply;
                               });
                server.respond(POST, kApi + base + QStringLiteral("/send-bulk-") + channel,
                               [this](const RecordedRequest &) { return ScriptedReply::json(sendReply, sendStatus); });
            }
        }
        server.respond(GET, kJobPath, [this](const RecordedRequest &) {
            const Json reply = jobReplies.size() > 1 ? jobReplies.takeFirst() : jobReplies.value(0);
            return jobHeld ? ScriptedReply::json(reply).held() : ScriptedReply::json(reply);
        });
        server.respond(GET, kJobRecipientsPath, [this](const RecordedRequest &) { return ScriptedReply::json(failedRecipients); });
    }
};

// The paths of a bulk send's own loads, in the order asked.
inline QStringList loadPaths(const FakeServer &server)
{
    QStringList paths;
    for (const RecordedRequest &r : server.requests()) {
        const QString path = r.path.mid(kApi.size());
        if (r.method == GET && (path.contains(QStringLiteral("template")) || path.contains(QStringLiteral("sendable"))
                                || path.contains(QStringLiteral("preview")) || path.contains(QStringLiteral("campaigns"))))
            paths.append(path);
    }
    return paths;
}

} // namespace test::bulk_message
