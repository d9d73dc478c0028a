/*
 * Keeps the website editor's state between the server and the screen. A load gathers four replies
 * and, once they all parse, replaces record_, config_, choices_ and form_; the editing methods
 * then work on these in memory. save() folds them into one body through collect(), sends it, and
 * sends the public address afterwards when it differs from record_. Coroutines that touch members
 * after a wait hold a QPointer, since the area may be destroyed meanwhile. Rows live in config_,
 * and idsOf() keeps a parallel list of ids in step with them.
 */
#include "areas/dynamic_website/dynamic_website_area.h"

#include "api/api_client.h"
#include "api/api_exception.h"
#include "api/fetched.h"
#include "areas/media/media_library_area.h"
#include "areas/website/website_pages_area.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "state/app_state.h"

#include <QPointer>

namespace {

const QString kServices = QStringLiteral("services");
const QString kStats = QStringLiteral("stats");
const QString kGallery = QStringLiteral("gallery_images");
const QString kFaqs = QStringLiteral("faqs");
const QString kLinks = QStringLiteral("links");

// One of the four start-up replies, or how it failed.
struct Settled {
    Json reply;
    std::optional<QString> failure;
    bool forbidden = false;
};

// Turns a failed request into a value, so fetch() can collect all four replies and weigh them
// together; otherwise the first failure would end the wait and a 403 in a later reply would go
// unseen.
QCoro::Task<Settled> settled(QCoro::Task<Json> request)
{
    Settled out;
    try {
        out.reply = co_await std::move(request);
    } catch (const ApiException &e) {
        out.failure = e.error;
        out.forbidden = e.statusCode == 403;
    } catch (const std::exception &e) {
        out.failure = api::failureText(e);
    }
    co_return out;
}

// The `data` list of a reply, each entry an object.
const Json &objectList(const Json &reply)
{
    // Static because a reference to it is returned. The other return points into `reply`, which
    // the caller has to keep alive while it uses the list.
    static const Json none = Json::array();
    const Json &data = models::member(reply, "data");
    if (data.is_null())
        return none;
    if (!data.is_array())
        throw models::FormatError("\"data\" is not a list");
    for (const Json &entry : data) {
        if (!entry.is_object())
            throw models::FormatError("list element is not an object");
    }
    return data;
}

// Gives a blank row in the shape of its list. Texts start as empty objects that setRowText() fills
// per language. Any key other than services, stats and faqs gets the link shape, so addRow()
// handles the gallery itself.
Json newRow(const QString &key, const QStringList &iconIds)
{
    Json row = Json::object();
    if (key == kServices) {
        row["icon"] = iconIds.isEmpty() ? QStringLiteral("star") : iconIds.first();
        row["title"] = Json::object();
        row["text"] = Json::object();
    } else if (key == kStats) {
        row["value"] = 0;
        row["suffix"] = "";
        row["label"] = Json::object();
    } else if (key == kFaqs) {
        row["q"] = Json::object();
        row["a"] = Json::object();
    } else {
        row["label"] = Json::object();
        row["url"] = "";
    }
    return row;
}

} // namespace

namespace dynamic_website {

std::optional<QString> domainErrorMessage(const std::optional<QString> &code)
{
    if (code == u"DOMAIN_RESERVED")
        return i18n::tr("dw.domain_reserved") + reservedDomains().join(QStringLiteral(", "));
    if (code == u"DOMAIN_INVALID")
        return i18n::tr("dw.domain_invalid");
    if (code == u"DOMAIN_TAKEN")
        return i18n::tr("dw.domain_taken");
    return std::nullopt;
}

} // namespace dynamic_website

// loading_ starts as true, over the header's false, so a view built before start() sees a load
// under way.
DynamicWebsiteArea::DynamicWebsiteArea(QObject *parent)
    : QObject(parent), loading_(true), loads_([this] { Q_EMIT changed(); }), previews_([this] { Q_EMIT changed(); })
{
}

void DynamicWebsiteArea::start()
{
    loads_.start([this](utils::LatestLoad::Ticket ticket) { return fetch(std::move(ticket)); }, "site settings");
}

QCoro::Task<> DynamicWebsiteArea::load()
{
    return loads_.run([this](utils::LatestLoad::Ticket ticket) { return fetch(std::move(ticket)); });
}

// Ends in one of three ways: forbidden_, loadFailed_ or a whole new editor state. A successful
// load overwrites unsaved edits; a failed one leaves them.
QCoro::Task<> DynamicWebsiteArea::fetch(utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    loading_ = true;
    forbidden_ = false;
    loadFailed_ = false;
    const AppState *state = AppState::instance();
    canEdit_ = state && state->can(dynamic_website::kEditRight);
    Q_EMIT changed();
    // All four go out before any reply is awaited.
    QCoro::Task<Settled> settingsRequest = settled(ApiClient::instance().get(dynamic_website::kSettingsPath));
    QCoro::Task<Settled> themesRequest = settled(ApiClient::instance().get(dynamic_website::kThemesPath));
    QCoro::Task<Settled> imagesRequest = settled(ApiClient::instance().get(dynamic_website::kImagesPath));
    QCoro::Task<Settled> iconsRequest = settled(ApiClient::instance().get(dynamic_website::kIconsPath));
    QList<Settled> replies;
    // The order of appending fixes the indexes used below: 0 settings, 1 themes, 2 images, 3
    // icons.
    replies.append(co_await std::move(settingsRequest));
    replies.append(co_await std::move(themesRequest));
    replies.append(co_await std::move(imagesRequest));
    replies.append(co_await std::move(iconsRequest));
    // The area may be gone, or a newer load may have started, during the waits. An outdated load
    // leaves loading_ untouched, because the newer one still has to clear it.
    if (!self || !ticket.current())
        co_return;
    loading_ = false;
    // A 403 wins over other failures: with the themes timed out and the icons forbidden,
    // forbidden_ is set and loadFailed_ stays false.
    for (const Settled &reply : replies) {
        if (reply.forbidden) {
            forbidden_ = true;
            co_return;
        }
    }
    // Everything is parsed into locals first and reaches the members only after the last reply is
    // accepted, so a bad icon list cannot leave new themes beside an old record.
    try {
        for (const Settled &reply : replies) {
            if (reply.failure)
                throw ApiException(*reply.failure);
        }
        const Json &data = models::member(replies[0].reply, "data");
        if (!data.is_null() && !data.is_object())
            throw models::FormatError("the settings are not an object");
        QList<SiteTheme> themes = models::parseObjects(objectList(replies[1].reply), &SiteTheme::fromJson,
                                                       models::NonObjects::Fail);
        QList<StockImage> images = models::parseObjects(objectList(replies[2].reply), &StockImage::fromJson,
                                                        models::NonObjects::Fail);
        QStringList icons;
        for (const Json &icon : objectList(replies[3].reply))
            icons.append(models::textAt(icon, "id"));
        record_ = data.is_object() ? data : Json::object();
        themes_ = std::move(themes);
        images_ = std::move(images);
        iconIds_ = std::move(icons);
    } catch (const std::exception &) {
        loadFailed_ = true;
        co_return;
    }
    // The order matters: config_ comes from record_, the content language from config_, and the
    // form from all three.
    choices_ = dynamic_website::readChoices(record_);
    const Json &config = models::member(record_, "config");
    config_ = config.is_object() ? config : Json::object();
    contentLang_ = dynamic_website::startLanguage(config_);
    form_ = dynamic_website::readForm(record_, config_, contentLang_);
    // nextRowId_ runs on across loads: three rows numbered 1 to 3 come back as 4 to 6, so an
    // editor keyed by an old id never matches a new row.
    rowIds_.clear();
    badStats_.clear();
    Q_EMIT formFilled();
}

int DynamicWebsiteArea::classicPagesCount() const
{
    return int(models::asInt(models::member(record_, "classic_pages_count")));
}

void DynamicWebsiteArea::setEnabled(bool on)
{
    choices_.enabled = on;
    Q_EMIT changed();
}

void DynamicWebsiteArea::setTheme(const QString &id)
{
    choices_.theme = id;
    Q_EMIT changed();
}

void DynamicWebsiteArea::setPrimaryColor(const std::optional<QString> &colour)
{
    choices_.primaryColor = colour;
    Q_EMIT changed();
}

void DynamicWebsiteArea::setAccentColor(const std::optional<QString> &colour)
{
    choices_.accentColor = colour;
    Q_EMIT changed();
}

SiteTheme DynamicWebsiteArea::chosenTheme() const
{
    for (const SiteTheme &theme : themes_) {
        if (theme.id == choices_.theme)
            return theme;
    }
    return SiteTheme();
}

void DynamicWebsiteArea::switchContentLang(const QString &code)
{
    // Stashing has to come before contentLang_ changes; otherwise the texts typed for the old
    // language would be stored under the new one.
    dynamic_website::stashContent(config_, form_, contentLang_);
    contentLang_ = code;
    dynamic_website::fillContent(form_, config_, contentLang_);
    Q_EMIT formFilled();
    Q_EMIT changed();
}

void DynamicWebsiteArea::setLanguage(const QString &code, bool on)
{
    QStringList langs = siteLangs();
    if (on && !langs.contains(code))
        langs.append(code);
    else if (!on && langs.size() > 1)
        langs.removeAll(code);
    Json stored = Json::array();
    for (const QString &lang : std::as_const(langs))
        stored.push_back(lang);
    config_["languages"] = std::move(stored);
    // When the language on show was unticked, the inputs move to the first one left: ["hy", "en"]
    // without "hy" switches to "en". The size check above guarantees that one is left.
    if (!langs.contains(contentLang_))
        switchContentLang(langs.first());
    Q_EMIT changed();
}

void DynamicWebsiteArea::setDefaultLanguage(const QString &code)
{
    config_["default_language"] = code;
    Q_EMIT changed();
}

bool DynamicWebsiteArea::feature(const QString &key) const
{
    return models::asBool(models::member(models::member(config_, "features"), key.toUtf8().constData()));
}

void DynamicWebsiteArea::setFeature(const QString &key, bool on)
{
    dynamic_website::objectAt(config_, "features")[key.toStdString()] = on;
    Q_EMIT changed();
}

bool DynamicWebsiteArea::productOption(const QString &key) const
{
    return models::asBool(models::member(models::member(config_, "products"), key.toUtf8().constData()));
}

void DynamicWebsiteArea::setProductOption(const QString &key, bool on)
{
    dynamic_website::objectAt(config_, "products")[key.toStdString()] = on;
    Q_EMIT changed();
}

const Json &DynamicWebsiteArea::rows(const QString &key)
{
    return dynamic_website::listAt(config_, key.toUtf8().constData());
}

// Brings a list's ids in step with its rows. Missing ids are added at the end and surplus ones cut
// from the end, so a removal elsewhere has to take out its own id, as removeRow() does. With ids
// 1, 2, 3, removing the middle row leaves 1, 3, and the next row added gets 4. Ids start at 1,
// which leaves 0 to mean no row.
QList<quint64> &DynamicWebsiteArea::idsOf(const QString &key)
{
    QList<quint64> &ids = rowIds_[key];
    const qsizetype count = qsizetype(rows(key).size());
    while (ids.size() < count)
        ids.append(nextRowId_++);
    ids.resize(count);
    return ids;
}

quint64 DynamicWebsiteArea::rowId(const QString &key, int index)
{
    const QList<quint64> &ids = idsOf(key);
    return index >= 0 && index < ids.size() ? ids.at(index) : 0;
}

Json &DynamicWebsiteArea::row(const QString &key, int index)
{
    Json &list = dynamic_website::listAt(config_, key.toUtf8().constData());
    return list.at(std::size_t(index));
}

void DynamicWebsiteArea::addRow(const QString &key, const QString &image)
{
    Json &list = dynamic_website::listAt(config_, key.toUtf8().constData());
    if (key == kGallery) {
        if (image.isEmpty())
            return;
        list.push_back(image);
    } else {
        list.push_back(newRow(key, iconIds_));
    }
    idsOf(key);
    Q_EMIT rowsChanged(key);
    Q_EMIT changed();
}

void DynamicWebsiteArea::removeRow(const QString &key, int index)
{
    // The ids are matched up while the row is still there. After the erase, idsOf() would cut the
    // last id instead of the removed one, and the rows behind it would take on their neighbours'
    // identities.
    QList<quint64> &ids = idsOf(key);
    if (index < 0 || index >= ids.size())
        return;
    Json &list = dynamic_website::listAt(config_, key.toUtf8().constData());
    list.erase(list.begin() + index);
    badStats_.remove(ids.takeAt(index));
    Q_EMIT rowsChanged(key);
    Q_EMIT changed();
}

QString DynamicWebsiteArea::rowText(const QString &key, int index, const QString &field)
{
    if (index < 0 || index >= int(rows(key).size()))
        return QString();
    const Json &texts = models::member(row(key, index), field.toUtf8().constData());
    return models::asString(models::member(texts, contentLang_.toUtf8().constData()));
}

// Writes one language's text and leaves the others in place. No signal goes out while typing. A
// row that is no object, such as a gallery address, is left alone, as it cannot hold fields.
void DynamicWebsiteArea::setRowText(const QString &key, int index, const QString &field, const QString &text)
{
    if (index < 0 || index >= int(rows(key).size()))
        return;
    Json &target = row(key, index);
    if (!target.is_object())
        return;
    dynamic_website::objectAt(target, field.toUtf8().constData())[contentLang_.toStdString()] = text;
}

void DynamicWebsiteArea::setRowValue(const QString &key, int index, const QString &field, const QString &value)
{
    if (index < 0 || index >= int(rows(key).size()))
        return;
    Json &target = row(key, index);
    if (target.is_object())
        target[field.toStdString()] = value;
}

// After "12" and then "12a" the row still holds 12, but its id sits in badStats_, so problem()
// blocks the save instead of letting the older number go out unnoticed. The mark is kept by id,
// not index, so it stays with its row when an earlier one is removed.
bool DynamicWebsiteArea::setStatValue(int index, const QString &text)
{
    const quint64 id = rowId(kStats, index);
    if (!id)
        return false;
    const std::optional<qint64> value = dynamic_website::wholeNumber(text);
    const bool wasBad = badStats_.contains(id);
    if (value) {
        badStats_.remove(id);
        Json &target = row(kStats, index);
        if (target.is_object())
            target["value"] = *value;
    } else {
        badStats_.insert(id);
    }
    // Signals only when the value turns from good to bad or back, not on each keystroke.
    if (wasBad != !value)
        Q_EMIT changed();
    return bool(value);
}

std::optional<DynamicWebsiteArea::Problem> DynamicWebsiteArea::problem() const
{
    if (!dynamic_website::wholeNumber(form_.popupDelay))
        return Problem{Fault::popupDelay};
    // Reading rowIds_ directly misses no bad value, because setStatValue() numbers a row through
    // rowId() before marking it. The ids run parallel to the rows, so i is the row index.
    const QList<quint64> ids = rowIds_.value(kStats);
    for (int i = 0; i < ids.size(); ++i) {
        if (badStats_.contains(ids.at(i)))
            return Problem{Fault::statValue, i};
    }
    return std::nullopt;
}

QStringList DynamicWebsiteArea::emptyEnabledSections()
{
    QStringList names;
    for (const auto &[feature, key] : dynamic_website::listFeatures()) {
        if (this->feature(feature) && rows(key).empty())
            names.append(i18n::tr(QStringLiteral("dw.feature_") + feature));
    }
    return names;
}

QString DynamicWebsiteArea::siteUrl() const { return dynamic_website::siteUrl(record_, origin()); }

bool DynamicWebsiteArea::domainChanged() const
{
    const Json &address = models::member(record_, "domain");
    return dynamic_website::addressChanged(address.is_object() ? address : Json::object(), form_);
}

// More than a read: it changes config_ and drops the link ids, so the links' editors have to be
// keyed again. As save() calls it before sending, even a refused save has these effects.
Json DynamicWebsiteArea::collect()
{
    Json body = dynamic_website::collect(config_, form_, choices_, contentLang_);
    // Rows without an address went: the remaining links are keyed anew.
    rowIds_.remove(kLinks);
    Q_EMIT rowsChanged(kLinks);
    return body;
}

QCoro::Task<std::optional<QString>> DynamicWebsiteArea::save(Told tell)
{
    // An empty text and not std::nullopt: refreshPreview() takes any value as a reason to stop, so
    // it does not render while another save is still running.
    if (saving_)
        co_return QString();
    if (problem())
        co_return i18n::tr("dw.whole_number");
    QPointer self(this);
    saving_ = true;
    Q_EMIT changed();
    const Json body = collect();
    std::optional<QString> refusal = co_await api::refusalOf(ApiClient::instance().put(dynamic_website::kSettingsPath, body));
    if (!self)
        co_return refusal;
    // The address goes out only once the settings are accepted. If it is then refused, the
    // settings stay saved and the refusal concerns the address alone.
    if (!refusal) {
        record_["is_enabled"] = body["is_enabled"];
        if (domainChanged()) {
            refusal = co_await saveDomain();
            if (!self)
                co_return refusal;
        }
    }
    // saving_ is still true while `tell` runs, so a second save() in that time returns at the top.
    if (tell) {
        Q_EMIT changed();   // what was saved shows while its alerts do
        co_await tell(refusal);
        if (!self)
            co_return refusal;
    }
    saving_ = false;
    Q_EMIT changed();
    co_return refusal;
}

QCoro::Task<std::optional<QString>> DynamicWebsiteArea::saveDomain()
{
    QPointer self(this);
    if (dynamic_website::isReservedDomain(form_.domain))
        co_return dynamic_website::domainErrorMessage(QStringLiteral("DOMAIN_RESERVED"));
    const Json body = dynamic_website::addressBody(form_);
    try {
        co_await ApiClient::instance().put(website::kDomainPath, body);
    } catch (const ApiException &e) {
        co_return dynamic_website::domainErrorMessage(e.code).value_or(e.error);
    } catch (const std::exception &e) {
        co_return api::failureText(e);
    }
    if (!self)
        co_return std::nullopt;
    // The saved address goes into record_, so domainChanged() and siteUrl() work with it without a
    // new load.
    Json address = Json::object();
    address["domain_name"] = body["domain_name"];
    address["context_name"] = body["context_name"];
    address["is_active"] = form_.domainActive ? 1 : 0;
    record_["domain"] = std::move(address);
    co_return std::nullopt;
}

void DynamicWebsiteArea::setPreviewPage(const QString &page)
{
    previewPage_ = page.isEmpty() ? QStringLiteral("home") : page;
    Q_EMIT changed();
    loadPreview();
}

void DynamicWebsiteArea::loadPreview()
{
    previews_.start([this](utils::LatestLoad::Ticket ticket) { return fetchPreview(std::move(ticket)); }, "site preview");
}

QCoro::Task<std::optional<QString>> DynamicWebsiteArea::refreshPreview()
{
    QPointer self(this);
    // Only an editor's changes are saved first; anyone else sees what is stored.
    if (canEdit_) {
        const std::optional<QString> refusal = co_await save();
        if (!self || refusal)
            co_return refusal;
    }
    // Runs through previews_ like loadPreview(), so a page switch during this wait counts as the
    // newer request and its result is kept.
    co_await previews_.run([this](utils::LatestLoad::Ticket ticket) { return fetchPreview(std::move(ticket)); });
    co_return std::nullopt;
}

QCoro::Task<> DynamicWebsiteArea::fetchPreview(utils::LatestLoad::Ticket ticket)
{
    QPointer self(this);
    const QString path = dynamic_website::previewPath(previewPage_, L10n::currentLang(), choices_);
    const std::optional<Json> reply = co_await api::quietReply(ApiClient::instance().get(path));
    if (!reply)
        co_return;   // the last page stays
    if (!self || !ticket.current())
        co_return;
    const QString html = models::textAt(*reply, "html");
    // A reply without html is treated like a failed one: the page shown before stays.
    if (!html.isEmpty()) {
        previewHtml_ = html;
        Q_EMIT changed();
    }
}

QString DynamicWebsiteArea::origin() const { return ApiClient::instance().baseUrl(); }

QString DynamicWebsiteArea::imageUrl(const QString &stored) const { return ApiClient::instance().publicUrl(stored); }

QCoro::Task<Fetched<QString>> DynamicWebsiteArea::uploadImage(QString path)
{
    Fetched<QString> out;
    const Query fields{{QStringLiteral("folder"), QStringLiteral("website")}};
    const QList<UploadPart> files{UploadPart{QStringLiteral("file"), path, std::nullopt}};
    try {
        const Json reply = co_await ApiClient::instance().postMultipart(media::kUploadPath, fields, files);
        const QString url = models::textAt(models::member(reply, "data"), "url");
        // An accepted upload that names no address counts as a failure, so a success always
        // carries one.
        if (url.isEmpty())
            out.failure = i18n::tr("dw.upload_invalid_type");
        else
            out.value = url;
    } catch (const std::exception &e) {
        out.failure = api::failureText(e);
    }
    co_return out;
}
