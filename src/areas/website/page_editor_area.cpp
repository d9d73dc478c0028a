/*
 * Loads what the page editor needs, then runs its saves and the assistant's job as coroutines. The
 * load must succeed before save sends anything. The page id is shared by all of them: it is none
 * for a new page until save or createPage gets one from the server, and from then on save updates
 * that page. The busy flags go through setFlag, which tells the view, and members are touched
 * after a wait only once a QPointer shows that the editor still exists.
 */
#include "areas/website/page_editor_area.h"

#include "api/api_client.h"
#include "areas/website/website_pages_area.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "state/app_state.h"
#include "utils/detached.h"
#include "utils/pause.h"

#include <QDeadlineTimer>
#include <QPointer>
#include <QUrl>

namespace {

const QString kProductCategoriesPath = QStringLiteral("/products/categories");

// A reply, or an empty one when the request failed: the editor does without it.
QCoro::Task<Json> replyOrEmpty(QCoro::Task<Json> request)
{
    try {
        // The await has to stand inside the try: handing the task on unawaited would let its
        // exception surface in the caller instead.
        co_return co_await std::move(request);
    } catch (const ApiException &) {
    }
    co_return Json::object();
}

// Creates a page and gives its id, the reply's top-level one. A reply without
// one is a failed create: a later save would go to page 0.
QCoro::Task<qint64> postNewPage(Json body)
{
    const Json reply = co_await ApiClient::instance().post(website::kPagesPath, body);
    const qint64 id = models::asInt(models::member(reply, "id"));
    // Thrown inside the coroutine, this reaches whoever awaits it, so save and createPage turn it
    // into a refusal text like a failed request.
    if (id <= 0)
        throw std::runtime_error(i18n::tr("wp.createdNoId").toStdString());
    co_return id;
}

QString companySlug()
{
    const AppState *state = AppState::instance();
    // Empty until the app state exists and has its bootstrap data.
    return state && state->bootstrap() ? state->bootstrap()->company.companySlug : QString();
}

} // namespace

PageEditorArea::PageEditorArea(std::optional<qint64> pageId, QObject *parent) : PageEditorArea(pageId, Timings(), parent) {}

PageEditorArea::PageEditorArea(std::optional<qint64> pageId, Timings timings, QObject *parent)
    : QObject(parent), pageId_(pageId), timings_(timings), loads_([this] { Q_EMIT changed(); })
{
    // Registers fetch once, so that start, which does not wait, and load, which can be awaited,
    // both run the same load.
    loads_.keep([this](utils::LatestLoad::Ticket ticket) { return fetch(std::move(ticket)); }, "page editor");
}

void PageEditorArea::start() { loads_.start(); }

QCoro::Task<> PageEditorArea::load() { return loads_.run(); }

// Sends the requests, gathers their replies into locals and only then writes to the members, so a
// load that failed or was overtaken leaves the earlier data whole.
QCoro::Task<> PageEditorArea::fetch(utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    loadError_.reset();
    Q_EMIT changed();
    // All four go out together; only the page's own failure counts.
    const std::optional<qint64> id = pageId_;
    QCoro::Task<Json> styleRequest = replyOrEmpty(ApiClient::instance().get(website::kStylePath));
    QCoro::Task<Json> categoriesRequest = replyOrEmpty(ApiClient::instance().get(kProductCategoriesPath));
    QCoro::Task<Json> domainRequest = replyOrEmpty(ApiClient::instance().get(website::kDomainPath));
    // Stays empty for a new page. There is then nothing that can fail, and the load succeeds with
    // page_ none.
    std::optional<QCoro::Task<Json>> pageRequest;
    if (id)
        pageRequest.emplace(ApiClient::instance().get(website::pagePath(*id)));
    // The requests are already under way, so awaiting them one after another takes about as long
    // as the slowest, not the sum.
    const Json styleReply = co_await std::move(styleRequest);
    const Json categoriesReply = co_await std::move(categoriesRequest);
    const Json domainReply = co_await std::move(domainRequest);
    std::optional<QString> failure;
    std::optional<PageDetail> page;
    if (pageRequest) {
        try {
            const Json pageReply = co_await std::move(*pageRequest);
            const Json &data = models::member(pageReply, "data");
            // Caught just below, so a reply of the wrong shape is reported the same way as a
            // failed request.
            if (!data.is_object())
                throw models::FormatError("the page is not an object");
            page = PageDetail::fromJson(data);
        } catch (const std::exception &e) {
            failure = api::failureText(e);
        }
    }
    // After the waits the editor may be gone, or a newer load may have started whose result must
    // not be overwritten by this one.
    if (!self || !ticket.current())
        co_return;
    if (failure) {
        loadError_ = failure;
        co_return;
    }
    // An empty reply from replyOrEmpty has no object here, so the style keeps its value: the
    // default on a first load, the earlier one on a repeat. The categories and the address are
    // treated alike.
    if (const Json &data = models::member(styleReply, "data"); data.is_object())
        style_ = GlobalStyle::fromJson(data);
    if (const Json &data = models::member(categoriesReply, "data"); data.is_array())
        categories_ = models::parseObjects(data, &ProductCategoryChoice::fromJson, models::NonObjects::Skip);
    if (const Json &data = models::member(domainReply, "data"); data.is_object())
        domain_ = WebsiteAddress::fromJson(data);
    page_ = std::move(page);
    ready_ = true;
    // Emitted after page_ and ready_ are set, so that a slot reading them sees the new page and
    // may save.
    Q_EMIT pageLoaded();
    // Runs on its own, so the load does not wait for the history. The label arrives later with a
    // changed signal.
    if (id)
        utils::detached(refreshHistory(*id), "page history");
}

// Asks for the page's history and takes a version label from it. Without a label the previous one
// stays and no signal is sent.
QCoro::Task<> PageEditorArea::refreshHistory(qint64 id)
{
    QPointer self(this);
    const QString path = website::pagePath(id) + QStringLiteral("/history");
    Json reply;
    try {
        reply = co_await ApiClient::instance().get(path);
    } catch (const ApiException &) {
        co_return;   // no version to offer
    }
    if (!self)
        co_return;
    if (const std::optional<QString> label = website::versionLabel(models::member(reply, "data"))) {
        versionLabel_ = label;
        Q_EMIT changed();
    }
}

QString PageEditorArea::origin() const { return ApiClient::instance().baseUrl(); }

// Works from the arguments, not from page_ and style_, so the preview can show edits that were not
// saved. Only the company slug and the origin come from elsewhere.
QString PageEditorArea::previewDocument(const PageInput &input, const GlobalStyle &style) const
{
    return website::buildPreviewDoc(website::PreviewParts{
        .style = style,
        .css = input.cssCode,
        .html = input.htmlCode,
        .js = input.jsCode,
        .productSettings = website::productSettingsBody(input.products),
        .companySlug = companySlug(),
        .origin = origin(),
    });
}

std::optional<QString> PageEditorArea::pageUrl(bool isHome, const QString &slug) const
{
    // Only the home flag and the slug are filled in, so the address follows the form's current
    // values; the site's address is the one last loaded.
    WebsitePage page;
    page.isHome = isHome;
    page.slug = slug;
    return website::buildPageUrl(page, domain_, origin());
}

// The flag is one of this object's own members, passed by reference, so after a wait the caller
// must check that the editor still exists before calling this.
void PageEditorArea::setFlag(bool &flag, bool on)
{
    flag = on;
    Q_EMIT changed();
}

QCoro::Task<std::optional<QString>> PageEditorArea::save(PageInput input)
{
    QPointer self(this);
    // Before a successful load the fields may not hold the page, and writing them could replace
    // its content. The caller gets the load's error, or the loading text when there is none.
    if (!ready_)
        co_return loadError_.value_or(i18n::tr("wp.loading"));
    // The note about the prompt and the media goes along only while an AI result waits to be
    // saved. It is built before the request, so later changes to the media do not reach this save.
    const std::optional<std::pair<QString, QString>> aiNote =
        aiResultUnsaved_ ? std::optional(std::pair(input.aiPrompt, mediaSummary())) : std::nullopt;
    const Json body = website::pageBody(input, aiNote);
    const std::optional<qint64> id = pageId_;
    setFlag(saving_, true);
    std::optional<QString> refusal;
    try {
        if (id) {
            co_await ApiClient::instance().put(website::pagePath(*id), body);
        } else {
            const qint64 made = co_await postNewPage(body);
            // From here on the page exists on the server, and the next save uses PUT. Without the
            // id a second save would create a second page.
            if (self)
                pageId_ = made;
        }
    } catch (const std::exception &e) {
        refusal = api::failureText(e);
    }
    if (!self)
        co_return refusal;
    // Cleared on success only, so that a save tried again after a refusal still carries the AI
    // note.
    if (!refusal)
        aiResultUnsaved_ = false;
    setFlag(saving_, false);
    co_return refusal;
}

QCoro::Task<std::optional<QString>> PageEditorArea::saveStyle(GlobalStyle style)
{
    QPointer self(this);
    // Only the busy flag changes here: style_ keeps what the last load gave it.
    const Json body = style.toJson();
    setFlag(savingStyle_, true);
    const std::optional<QString> refusal = co_await api::refusalOf(ApiClient::instance().put(website::kStylePath, body));
    if (self)
        setFlag(savingStyle_, false);
    co_return refusal;
}

// Takes two requests, the restore and then a fresh read of the page. If either fails its text is
// returned and page_ stays as it was, even where the restore itself had already gone through.
QCoro::Task<std::optional<QString>> PageEditorArea::restore()
{
    QPointer self(this);
    // A new page has no saved version; none means no refusal here, and nothing is sent.
    if (!pageId_)
        co_return std::nullopt;
    const QString path = website::pagePath(*pageId_);
    std::optional<PageDetail> restored;
    try {
        co_await ApiClient::instance().post(path + QStringLiteral("/history/restore"));
        const Json reply = co_await ApiClient::instance().get(path);
        const Json &data = models::member(reply, "data");
        if (!data.is_object())
            throw models::FormatError("the page is not an object");
        restored = PageDetail::fromJson(data);
    } catch (const std::exception &e) {
        co_return api::failureText(e);
    }
    if (!self)
        co_return std::nullopt;
    page_ = std::move(restored);
    Q_EMIT changed();
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> PageEditorArea::publish()
{
    if (!pageId_)
        co_return std::nullopt;
    Json body = Json::object();
    // The body holds this one field, so unsaved edits are not sent along. A caller that wants them
    // published has to save first.
    body["is_published"] = true;
    const QString path = website::pagePath(*pageId_);
    co_return co_await api::refusalOf(ApiClient::instance().put(path, body));
}

// Needed before generate on a new page, since a job belongs to a page id. On a refusal pageId_
// stays none and a later try creates the page afresh.
QCoro::Task<std::optional<QString>> PageEditorArea::createPage(PageInput input)
{
    QPointer self(this);
    const Json body = website::aiPageBody(input);
    setFlag(creating_, true);
    std::optional<QString> refusal;
    qint64 id = 0;
    try {
        id = co_await postNewPage(body);
    } catch (const std::exception &e) {
        refusal = api::failureText(e);
    }
    if (!self)
        co_return refusal;
    if (!refusal) {
        pageId_ = id;
        madePage_ = true;
    }
    setFlag(creating_, false);
    co_return refusal;
}

// Posts the job, then leaves the polling to waitForJob. An exception from either ends up as the
// outcome's failure, so the busy flag is cleared on that path too.
QCoro::Task<PageEditorArea::AiOutcome> PageEditorArea::generate(QString prompt, PageInput input)
{
    QPointer self(this);
    AiOutcome outcome;
    // Without a page the outcome is empty: no result, no failure and not timed out.
    if (!pageId_)
        co_return outcome;
    const qint64 id = *pageId_;
    const Json body = website::aiJobBody(prompt, mediaSummary(), input);
    aiElapsed_.reset();
    setFlag(generating_, true);
    try {
        const Json reply = co_await ApiClient::instance().post(website::pagePath(id) + QStringLiteral("/ai-generate"), body);
        if (!self)
            co_return outcome;
        const QString jobId = models::textAt(reply, "job_id");
        outcome = co_await waitForJob(id, jobId);
    } catch (const std::exception &e) {
        outcome.failure = api::failureText(e);
    }
    if (!self)
        co_return AiOutcome();
    // Makes the next save send the AI note. A failed or timed-out job leaves the flag alone, as an
    // earlier result may still be unsaved.
    if (outcome.result)
        aiResultUnsaved_ = true;
    // Cleared at the end as well as at the start, so no old seconds show beside a finished job.
    aiElapsed_.reset();
    setFlag(generating_, false);
    co_return outcome;
}

// Asks after the job until it is done, reports an error or a limit is reached. Request failures
// are not caught here but pass to generate, so one failed poll ends the waiting.
QCoro::Task<PageEditorArea::AiOutcome> PageEditorArea::waitForJob(qint64 id, QString jobId)
{
    QPointer self(this);
    const QDeadlineTimer deadline(timings_.patience);
    // The job id is percent-encoded to stay one path segment: "a/b" becomes "a%2Fb".
    const QString path = website::pagePath(id) + QStringLiteral("/ai-generate/")
                         + QString::fromLatin1(QUrl::toPercentEncoding(jobId));
    AiOutcome outcome;
    // Whichever limit comes first ends the loop. By default 300 polls with 2000 ms gaps make
    // 600000 ms, equal to the patience, and as the requests take time too, the deadline usually
    // comes first. It is checked between polls, so a request under way is not cut short.
    for (int polls = 0; polls < timings_.maxPolls && !deadline.hasExpired(); ++polls) {
        // The pause comes before the query, so the first question is asked one gap after the job
        // was posted.
        co_await utils::pauseWhileAlive(this, timings_.pollGap);
        // A closed editor asks nothing more; the job's result is dropped.
        if (!self)
            co_return outcome;
        const Json reply = co_await ApiClient::instance().request(QStringLiteral("GET"), path);
        if (!self)
            co_return outcome;
        const AiJobState state = AiJobState::fromReply(reply);
        if (state.isDone()) {
            outcome.result = AiResult::fromJson(state.data);
            co_return outcome;
        }
        if (state.isError()) {
            outcome.failure = state.error.isEmpty() ? QStringLiteral("AI error") : state.error;
            co_return outcome;
        }
        // Reached only while the job is still running; the signal lets the view show the new
        // seconds.
        aiElapsed_ = state.elapsedSeconds;
        Q_EMIT changed();
    }
    outcome.timedOut = true;
    co_return outcome;
}
