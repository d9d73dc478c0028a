#pragma once
// What the tests of screens with a web preview share: previews without an
// engine, and the addresses they open in the browser kept in place of opening.

#include "widgets/web_preview.h"

#include <QDir>
#include <QList>
#include <QString>
#include <QUrl>

namespace test {

// While it lives, the previews have no engine (they show their fallback, as
// on a machine without one), and the addresses they open outside are kept
// here instead of going to the browser.
class OfflinePreviews
{
public:
    OfflinePreviews()
    {
        web_preview::setEngineModule(QDir::tempPath() + QStringLiteral("/no_such_web_engine.so"));
        web_preview::setUrlOpener([this](const QUrl &url) {
            opened_.append(url);
            return true;
        });
    }
    ~OfflinePreviews() { web_preview::setUrlOpener({}); }
    OfflinePreviews(const OfflinePreviews &) = delete;
    OfflinePreviews &operator=(const OfflinePreviews &) = delete;

    const QList<QUrl> &opened() const { return opened_; }

private:
    QList<QUrl> opened_;
};

} // namespace test
