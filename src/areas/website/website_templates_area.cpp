/*
 * Fetches the template library and a single template's detail from the server, and posts a
 * template's import. In both classes load() hands fetch() to loads_, with a ticket that tells
 * after the wait whether that load still counts. A fetch clears the old error and emits changed()
 * at its start, then touches members again only if the object still exists and the ticket is
 * current. Replies are read in the current UI language.
 */
#include "areas/website/website_templates_area.h"

#include "api/api_client.h"
#include "i18n/i18n.h"
#include "models/readers.h"

#include <QPointer>
#include <QUrl>

namespace {

const QString kTemplatesPath = QStringLiteral("/website/templates");

// A key of the library as one segment of a path: a "/" or ".." in it stays inside the segment.
QString segment(const QString &key) { return QString::fromLatin1(QUrl::toPercentEncoding(key)); }

} // namespace

// ---- The library ------------------------------------------------------------

WebsiteTemplatesArea::WebsiteTemplatesArea(QObject *parent) : QObject(parent), loads_([this] { Q_EMIT changed(); }) {}

void WebsiteTemplatesArea::setCategory(const QString &key)
{
    // Choosing the category already shown emits nothing, so views are not redrawn for it.
    if (key == category_)
        return;
    category_ = key;
    Q_EMIT changed();
}

std::optional<QString> WebsiteTemplatesArea::pictureUrl(const WebsiteTemplate &row)
{
    if (row.previewImage.isEmpty())
        return std::nullopt;
    return ApiClient::instance().publicUrl(row.previewImage);
}

QCoro::Task<> WebsiteTemplatesArea::load()
{
    return loads_.run([this](utils::LatestLoad::Ticket ticket) { return fetch(std::move(ticket)); });
}

QCoro::Task<> WebsiteTemplatesArea::fetch(utils::LatestLoad::Ticket ticket)
{
    // The area may be destroyed while a request is awaited; self then turns null and is tested
    // before any member is used.
    QPointer self(this);
    error_.reset();
    Q_EMIT changed();
    // Both tasks are created before either is awaited, so the two requests run side by side rather
    // than one after the other.
    QCoro::Task<Json> categoriesRequest = ApiClient::instance().get(kTemplatesPath + QStringLiteral("/categories"));
    QCoro::Task<Json> templatesRequest = ApiClient::instance().get(kTemplatesPath);
    std::optional<QString> failure;
    Json categoriesReply, templatesReply;
    try {
        categoriesReply = co_await std::move(categoriesRequest);
    } catch (const ApiException &e) {
        failure = e.error;
    }
    // Awaited even when the categories failed; the first failure's text is the one kept.
    try {
        templatesReply = co_await std::move(templatesRequest);
    } catch (const ApiException &e) {
        if (!failure)
            failure = e.error;
    }
    if (!self || !ticket.current())
        co_return;
    const QString lang = L10n::currentLang();
    try {
        // If reading the templates throws, categories_ already holds the new list; the failure
        // branch below empties both, so the two never come from different loads.
        if (!failure) {
            categories_ = website::readCategories(categoriesReply, lang);
            templates_ = website::readTemplates(templatesReply, lang);
        }
    } catch (const models::FormatError &e) {
        failure = api::failureText(e);
    }
    if (failure) {
        error_ = failure;
        categories_.clear();
        templates_.clear();
    }
}

// ---- One template -----------------------------------------------------------

WebsiteTemplateArea::WebsiteTemplateArea(QString category, QString key, QString previewImage, QObject *parent)
    : QObject(parent), category_(std::move(category)), key_(std::move(key)), previewImage_(std::move(previewImage)),
      loads_([this] { Q_EMIT changed(); })
{
}

// Both keys are encoded, so a category "a/b" adds "a%2Fb" and not two segments.
QString WebsiteTemplateArea::path() const { return kTemplatesPath + u'/' + segment(category_) + u'/' + segment(key_); }

void WebsiteTemplateArea::select(const QString &slug)
{
    selectedSlug_ = slug;
    Q_EMIT changed();
}

QString WebsiteTemplateArea::screenshotUrl() const
{
    return ApiClient::instance().publicUrl(website::screenshotPath(segment(category_), segment(key_), previewImage_));
}

QCoro::Task<> WebsiteTemplateArea::load()
{
    return loads_.run([this](utils::LatestLoad::Ticket ticket) { return fetch(std::move(ticket)); });
}

QCoro::Task<> WebsiteTemplateArea::fetch(utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    error_.reset();
    Q_EMIT changed();
    const QString detailPath = path();
    std::optional<QString> failure;
    // Read into a local first, so a failed or outdated load leaves detail_ as it was.
    TemplateDetail detail;
    try {
        const Json reply = co_await ApiClient::instance().get(detailPath);
        detail = website::readTemplateDetail(reply, L10n::currentLang());
    } catch (const ApiException &e) {
        failure = e.error;
    } catch (const models::FormatError &e) {
        failure = api::failureText(e);
    }
    if (!self || !ticket.current())
        co_return;
    error_ = failure;
    // Unlike the library, a failed load keeps the earlier detail and highlighted page beside the
    // error.
    if (failure)
        co_return;
    detail_ = std::move(detail);
    // Each successful load moves the highlight back to the first page, dropping a choice made
    // meanwhile.
    selectedSlug_ = detail_.firstSlug();
}

QCoro::Task<std::optional<QString>> WebsiteTemplateArea::importTemplate(bool clearExisting)
{
    QPointer self(this);
    importing_ = true;
    Q_EMIT changed();
    const QString importPath = path() + QStringLiteral("/import");
    Json body = Json::object();
    body["clear_existing"] = clearExisting;
    const std::optional<QString> refusal = co_await api::refusalOf(ApiClient::instance().post(importPath, body));
    // The caller still gets the outcome when the area is gone, but no member may be touched.
    if (!self)
        co_return refusal;
    // After an import the preview closes, so the flag stays until then.
    if (refusal) {
        importing_ = false;
        Q_EMIT changed();
    }
    co_return refusal;
}
