#pragma once
// What every e-mail area sends besides its lists: one change or one read,
// ending with the reply's `data` or the server's refusal text, and the send
// of one e-mail.

#include "api/request_types.h"
#include "utils/json.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

// An e-mail the compose sheet sends: new, or a reply within a thread.
struct EmailOutgoing {
    qint64 accountId = 0;
    QStringList to;
    QStringList cc;   // none: no "cc" is sent
    QString subject;
    QString bodyText;
    std::optional<QString> inReplyTo{};
    std::optional<QString> threadId{};
};

namespace email_requests {

// `method` to `path` with `body`: the reply's `data`, or the refusal's text.
QCoro::Task<Fetched<Json>> send(QString method, QString path, std::optional<Json> body = std::nullopt);
// GET `path`: the reply's `data`, or the refusal's text.
QCoro::Task<Fetched<Json>> get(QString path, Query query = {});

// POST "/email/send" with `body`: the refusal's text, or nothing once the server took the e-mail.
QCoro::Task<std::optional<QString>> sendMail(Json body);
// The body of `mail`: subject trimmed, the message as typed.
Json mailBody(const EmailOutgoing &mail);

} // namespace email_requests
