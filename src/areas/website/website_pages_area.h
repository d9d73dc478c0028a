#pragma once
// The company's website pages and the address the site is served at, loaded
// together (a failed address only leaves the site without one; a failed page
// list keeps the pages it had), the latest load winning; a draft published in
// place, a page deleted, and the address saved.

#include "models/website.h"
#include "utils/json.h"
#include "utils/latest_load.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

class WebsitePagesArea final : public QObject
{
    Q_OBJECT
public:
    explicit WebsitePagesArea(QObject *parent = nullptr);

    const QList<WebsitePage> &pages() const { return pages_; }
    // None until a load brought one (or when the server has none).
    const std::optional<WebsiteAddress> &address() const { return address_; }
    bool isLoading() const { return loads_.isRunning(); }
    const std::optional<QString> &error() const { return error_; }

    // The pages and the address again; a reload asked for while one runs follows it.
    void reload();
    QCoro::Task<> load();

    // The page's public address on the server's origin, or none while the site has none.
    std::optional<QString> pageUrl(const WebsitePage &page) const;

    // Publishes a draft ({"is_published": true} and nothing else); the page
    // shows as published at once, without a reload.
    QCoro::Task<std::optional<QString>> publish(qint64 id);
    // Deletes a page, then loads the list again.
    QCoro::Task<std::optional<QString>> remove(qint64 id);
    // Saves the site's address (both names trimmed).
    QCoro::Task<std::optional<QString>> saveDomain(DomainInput input);
    static Json domainBody(const DomainInput &input);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> fetch(utils::LatestLoad::Ticket ticket);

    QList<WebsitePage> pages_;
    std::optional<WebsiteAddress> address_;
    std::optional<QString> error_;
    utils::LatestLoad loads_;
};

namespace website {

inline const QString kPagesPath = QStringLiteral("/website/pages");
inline const QString kDomainPath = QStringLiteral("/website/domain");
// The right to change pages: edit, publish, restore and keep the site's address and style.
inline const QString kEditPages = QStringLiteral("pages.edit");

// The path of one page.
QString pagePath(qint64 id);

} // namespace website
