#pragma once
// A freshly seeded demo server with every area registered, answered in-process
// (no socket) as the first seeded user, who holds every right.
#include "demo_areas.h"
#include "demo_data.h"
#include "demo_server.h"

#include <QUrlQuery>

namespace test {

class DemoFixture
{
public:
    DemoFixture()
        : server_(data_)
    {
        registerDemoAreas(server_);
        token_ = data_.issueTokens(data_.users.first().id).first;
    }

    DemoData &data() { return data_; }
    DemoServer &server() { return server_; }
    const QString &token() const { return token_; }
    // The UI language the requests name ("X-Language"); none by default.
    void setLanguage(const QString &language) { language_ = language; }

    // `target` is the whole path, with an optional "?query".
    DemoReply call(const QString &method, const QString &target, Json body = nullptr)
    {
        DemoRequest request;
        request.method = method;
        request.path = target.section(u'?', 0, 0);
        request.query = formQuery(target.section(u'?', 1));
        request.body = std::move(body);
        request.token = token_;
        request.language = language_;
        return server_.answer(request);
    }

    // api() as another seeded user than the first.
    DemoReply as(qint64 userId, const QString &method, const QString &target, Json body = nullptr)
    {
        DemoRequest request;
        request.method = method;
        request.path = QStringLiteral("/api/v1") + target;
        request.body = std::move(body);
        request.token = data_.issueTokens(userId).first;
        return server_.answer(request);
    }

    // call() with `target` below the API's root.
    DemoReply api(const QString &method, const QString &target, Json body = nullptr)
    {
        return call(method, QStringLiteral("/api/v1") + target, std::move(body));
    }

private:
    DemoData data_;
    DemoServer server_;
    QString token_;
    QString language_;
};

} // namespace test
