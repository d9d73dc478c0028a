// Readers of outside input on hostile sizes: the JSON parse of a 100,000-key
// object against nlohmann::json (no key order kept) on the same text, and the
// e-mail HTML clean-up of 100,000 unclosed "<style>" tags (700 KB).
#include "models/email.h"
#include "utils/json.h"

#include <QElapsedTimer>
#include <cstdio>
#include <string>

namespace {

QByteArray manyKeys(int count)
{
    std::string text = "{";
    for (int i = 0; i < count; ++i)
        text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
    text += '}';
    return QByteArray::fromStdString(text);
}

template <typename F>
qint64 elapsedMs(F &&work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.elapsed();
}

} // namespace

int main()
{
    const QByteArray object = manyKeys(100000);
    size_t keys = 0;
    const qint64 ours = elapsedMs([&] { keys = json::parse(object).size(); });
    size_t plainKeys = 0;
    const qint64 plain = elapsedMs([&] {
        plainKeys = nlohmann::json::parse(object.constBegin(), object.constEnd(), nullptr, false).size();
    });
    if (plainKeys != keys)
        return 1;
    std::printf("JSON object of %zu keys (%lld bytes): json::parse %lld ms, nlohmann::json %lld ms\n", keys,
                qint64(object.size()), ours, plain);

    const QString body = QStringLiteral("<style>").repeated(100000);
    const qint64 html = elapsedMs([&] { (void)models::htmlToText(body); });
    std::printf("htmlToText of %lld unclosed <style> tags (%lld KB): %lld ms\n", qint64(100000),
                qint64(body.size() / 1000), html);
    return 0;
}
