/*
 * Turns a marketplace listing into a product prefill in four stages, each with its own panel.
 * start() opens a page and starts the poll, tryExtract() reads that page until a listing comes
 * back, and confirm() moves the pictures, maps the attributes and closes the route with the
 * result. Stages change through setStage(), and render() then sets which panels and buttons show.
 * The page stays alive after the listing is found, as the pictures may have to be read through it.
 * The steps are coroutines that can outlast the dialog, so a QPointer tells them after a wait
 * whether it still exists.
 */
#include "screens/products/online_import_dialog.h"

#include "api/api_exception.h"
#include "custom_fields/cache.h"
#include "i18n/dash.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "screens/products/online_import_scripts.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/clear_layout.h"
#include "ui/icon_button.h"
#include "ui/icons.h"
#include "ui/modal_route.h"
#include "ui/plain_label.h"
#include "ui/progress_spinner.h"
#include "ui/responsive.h"
#include "utils/detached.h"
#include "utils/pause.h"
#include "web_engine/web_engine_api.h"
#include "widgets/dialog_shell.h"
#include "widgets/form/field_problems.h"
#include "widgets/web_preview.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QDateTime>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <chrono>
#include <cmath>
#include <coroutine>
#include <stdexcept>
#include <tuple>

namespace {

using online_import::ListingPage;

// Both limits are compared on a poll with whole seconds, the fraction dropped. The page shows from
// 13.0 s on because that test is >=, while giving up needs more than 120 and so starts at 121.0 s.
constexpr int kShowPageAfterS = 13;
constexpr int kGiveUpAfterS = 120;
constexpr int kPageHeight = 380;
// Pictures read through the web view are skipped when they decode to fewer bytes; exactly 1024
// still passes.
constexpr int kMinImageBytes = 1024;
constexpr int kDescriptionHeight = 140;

// Empty by default, which makes start() fall back to enginePage(). A function-local static is
// built on first use, so no start-up order matters.
online_import::PageFactory &pageFactory()
{
    static online_import::PageFactory factory;
    return factory;
}

// Each dialog copies this in its constructor, so a later change leaves the dialogs already open as
// they are.
online_import::Timing &timing()
{
    static online_import::Timing value;
    return value;
}

// Waits for a callback. `start` gets the function that ends the wait; the
// coroutine goes on in a later turn of the event loop, never inside the
// engine's call or a destructor that answered it.
template <typename T>
class CallbackWait
{
public:
    using Done = std::function<void(T)>;
    explicit CallbackWait(std::function<void(Done)> start) : start_(std::move(start)) {}

    // Suspends even when the answer comes at once, so the caller goes on through the queued call
    // in both cases.
    bool await_ready() const noexcept { return false; }
    // The callback holds the shared state and the handle but not this object, so a late call
    // touches nothing that has gone. `start` has to call it at some point: without an answer the
    // coroutine stays suspended for good.
    void await_suspend(std::coroutine_handle<> waiting)
    {
        const std::shared_ptr<State> state = state_;
        start_([state, waiting](T value) {
            // Only the first answer counts. A second one would queue another resume of a coroutine
            // that has already moved on, which is undefined.
            if (state->value)
                return;
            state->value = std::move(value);
            QMetaObject::invokeMethod(QCoreApplication::instance(), [waiting] { waiting.resume(); }, Qt::QueuedConnection);
        });
    }
    // The value is there by now, because the callback stores it before it queues the resume. It is
    // moved out, so this can be called only once.
    T await_resume() { return std::move(*state_->value); }

private:
    struct State {
        std::optional<T> value;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
    std::function<void(Done)> start_;
};

// An address without a scheme fails too, as do file: and data: ones. The same test guards load(),
// page navigation and the page's own requests, so a change here reaches all three.
bool isWebAddress(const QUrl &url)
{
    return url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https");
}

// The marketplace in a web view of the engine module: its own memory-only
// profile, no objects of ours in the page, no pop-ups, permissions or local
// files, and nothing but http(s) for the page and what it asks for.
class EnginePage final : public ListingPage
{
public:
    // The hooks capture `this` and live with the view this object owns, so the object has to stay
    // at one address; enginePage() makes it on the heap for that. A throw from here ends in
    // start(), which goes back to the input stage with the failure text.
    explicit EnginePage(web_engine::Engine &engine)
    {
        web_engine::PageHooks hooks;
        hooks.acceptNavigation = [](const QUrl &url, web_engine::NavigationKind, bool) { return isWebAddress(url); };
        hooks.allowRequest = [](const QUrl &url) { return isWebAddress(url); };
        hooks.loadFinished = [this](bool ok) {
            // An earlier load that was cut short reports false; only a finished one counts.
            if (ok)
                scriptsWait_ = false;
        };
        // After a crash there is no document to ask, so scripts are held back until some load
        // finishes again.
        hooks.crashed = [this] { scriptsWait_ = true; };
        web_engine::PageOptions options;
        options.javaScript = true;
        options.ownProfile = true;
        view_ = engine.createView(options, std::move(hooks));
        if (!view_)
            throw std::runtime_error("the web view could not be created");
    }

    QWidget *widget() override { return view_->widget(); }

    bool load(const QUrl &url, Scripts scripts) override
    {
        if (!isWebAddress(url))
            return false;
        // Set before loadUrl(), so that a loadFinished arriving during that call is not
        // overwritten. With anyTime the flag is cleared and scripts run straight away, which lets
        // the poll read a page that is still loading.
        scriptsWait_ = scripts == Scripts::afterLoad;
        view_->loadUrl(url);
        return true;
    }

    QCoro::Task<QVariant> run(QString script) override
    {
        // The invalid value reads as notReady in readGrab(), so grabImage() simply tries again
        // after its next pause.
        if (scriptsWait_)
            co_return QVariant();
        web_engine::PageView *view = view_.get();
        // Nothing of this object is touched after the wait: the page may be gone by then.
        const auto startScript = [view, script](CallbackWait<QVariant>::Done done) {
            view->runScript(script, [done](const QVariant &value) { done(value); });
        };
        CallbackWait<QVariant> answered(startScript);
        const QVariant value = co_await answered;
        co_return value;
    }

private:
    bool scriptsWait_ = false;   // before the view: its hooks may still call while it goes
    std::unique_ptr<web_engine::PageView> view_;
};

// A script's value as JSON: text stays text, anything else as its JSON form.
Json jsonOf(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return Json();
    if (value.typeId() == QMetaType::QString)
        return Json(value.toString());
    // QJsonDocument takes only an array or object at the top, so the value travels inside a
    // one-element array and is unwrapped below: the number 5 becomes [5] and comes back as 5.
    const QByteArray wrapped = QJsonDocument(QJsonArray{QJsonValue::fromVariant(value)}).toJson(QJsonDocument::Compact);
    if (wrapped.size() > OlzarImport::kMaxScriptResultBytes)
        return Json();
    const Json parsed = json::parse(wrapped);
    return parsed.is_array() && !parsed.empty() ? parsed.at(0) : Json();
}

// The canvas script's answer: the data address, none when it gave up, or "not yet".
enum class Grab { notReady, failed, image };
// Sorts the answer by its prefix. Anything unknown counts as notReady, so the caller keeps trying
// until its tries run out; only a text starting with ERR ends the wait early.
std::pair<Grab, QString> readGrab(const QVariant &value)
{
    QString text = value.isValid() ? value.toString() : QString();
    if (text.isEmpty() || text == u"null")
        return {Grab::notReady, {}};
    // The text may arrive as a JSON string with its quotes still on; they have to go first, or the
    // prefix tests below would never match.
    if (text.startsWith(u'"')) {
        const Json decoded = json::parse(text.toUtf8());
        if (decoded.is_string())
            text = models::asString(decoded);
    }
    if (text.startsWith(u"data:image"))
        return {Grab::image, text};
    if (text.startsWith(u"ERR"))
        return {Grab::failed, {}};
    return {Grab::notReady, {}};
}

// Position and primary flag come from the entries already stored, not from the picture's place in
// the listing. If picture 0 failed and picture 1 is the first to succeed, picture 1 gets
// sort_order 0 and is_primary true, so there are no gaps and always one primary.
QList<Json> appendedEntry(QList<Json> media, const QString &url)
{
    Json entry = Json::object();
    entry["media_type"] = "image";
    entry["media_url"] = url;
    entry["is_primary"] = media.isEmpty();
    entry["sort_order"] = media.size();
    media.append(entry);
    return media;
}

QPushButton *footerButton(const char *name, const QString &text, const QString &icon, bool filled)
{
    QPushButton *button = ui::labelButton(QLatin1String(name), text, icon,
                                          {.fill = filled ? ui::ButtonFill::filled : ui::ButtonFill::text,
                                           .size = ui::ButtonSize::regular});
    button->setCursor(theme::clickCursor(true));
    return button;
}

// The caller passes one width for all rows, which is what lines the values up in a column. `name`
// becomes the object name of the value label, not of the row.
QWidget *captionRow(const QString &caption, int captionWidth, const QString &value, const char *name)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    QLabel *key = mutedLabel(caption, 13);
    key->setFixedWidth(captionWidth);
    line->addWidget(key, 0, Qt::AlignTop);
    QLabel *shown = wrappedLabel(value, 13, QFont::Medium);
    shown->setObjectName(QLatin1String(name));
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    line->addWidget(shown, 1);
    return row;
}

// Adds to `column` a spinner beside a wrapping text named `name`, and returns the text.
QLabel *addWaitingRow(QVBoxLayout *column, const QString &name)
{
    QLabel *text = namedLabel(name, 13, QFont::Normal, column->parentWidget());
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto *spinner = new ProgressSpinner(18);
    spinner->setAccessibleName(i18n::tr("common.loading"));
    line->addWidget(spinner);
    text->setWordWrap(true);
    line->addWidget(text, 1);
    column->addWidget(row);
    return text;
}

} // namespace

namespace online_import {

// A null result means there is no engine, which start() turns into its own message; a view that
// fails to build throws instead.
std::unique_ptr<ListingPage> enginePage()
{
    web_engine::Engine *engine = web_preview::engine();
    if (!engine)
        return nullptr;
    return std::make_unique<EnginePage>(*engine);
}

void setPageFactory(PageFactory factory) { pageFactory() = std::move(factory); }

void setTiming(Timing value) { timing() = std::move(value); }

QString priceText(const OnlineListing &listing)
{
    if (!listing.price)
        return i18n::kDash;
    const double price = *listing.price;
    // A whole number is one that equals its floor: 1500 gives "1500" and 12.5 gives "12.50". A
    // price such as 9.999 is not whole, so it rounds to "10.00" and keeps its decimals.
    const QString amount = std::floor(price) == price ? QString::number(price, 'f', 0) : QString::number(price, 'f', 2);
    return amount + u' ' + listing.currency;
}

} // namespace online_import

// Builds all the panels and buttons once; later stages only show and hide them. The closing
// render() touches every one of them, so it has to stay after the last is made.
OnlineImportDialog::OnlineImportDialog(QWidget *parent) : QWidget(parent), timing_(timing())
{
    auto *body = new QWidget;
    QVBoxLayout *column = ui::bareColumn(body, 12);
    column->addWidget(buildInput());
    column->addWidget(buildLoading());
    previewPanel_ = new QWidget;
    previewRows_ = ui::bareColumn(previewPanel_, 4);
    column->addWidget(previewPanel_);
    column->addWidget(buildTransfer());

    auto *footer = new QWidget;
    auto *actions = new QHBoxLayout(footer);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->addStretch(1);
    cancel_ = footerButton("oimpCancel", i18n::tr("common.cancel"), QString(), false);
    load_ = footerButton("oimpLoad", i18n::tr("oimp.load"), QStringLiteral("download"), true);
    continue_ = footerButton("oimpContinue", i18n::tr("oimp.continue"), QStringLiteral("check"), true);
    // Loading is made the route's primary action here, and no later stage changes that.
    setRoutePrimary(load_);
    actions->addWidget(cancel_);
    actions->addWidget(load_);
    actions->addWidget(continue_);
    connect(cancel_, &QPushButton::clicked, this, [this] { responsive::maybePop(this); });
    connect(load_, &QPushButton::clicked, this, [this] { utils::detached(start(), "listing load"); });
    connect(continue_, &QPushButton::clicked, this, [this] { utils::detached(confirm(), "listing import"); });

    // Only the interval is set here. The timer starts in start(), once there is a page to read.
    poll_.setInterval(timing_.pollMs);
    connect(&poll_, &QTimer::timeout, this, [this] { utils::detached(tryExtract(), "listing poll"); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new DialogShell(i18n::tr("oimp.title"), body, {}, footer));
    render();
}

QWidget *OnlineImportDialog::buildInput()
{
    inputPanel_ = new QWidget;
    url_ = new QLineEdit;
    url_->setObjectName(QStringLiteral("oimpUrl"));
    url_->setPlaceholderText(QStringLiteral("https://…"));
    // The error line is tied to the field, so render() can show or clear a problem by naming the
    // field alone.
    QLabel *urlError = ui::errorLine(QStringLiteral("oimpUrlError"));
    form::setProblemLine(url_, urlError);
    ui::bareColumn(inputPanel_, 0)->addWidget(ui::labeled(i18n::tr("oimp.urlLabel"), url_, urlError));
    return inputPanel_;
}

QWidget *OnlineImportDialog::buildLoading()
{
    loadingPanel_ = new QWidget;
    QVBoxLayout *column = ui::bareColumn(loadingPanel_, 12);
    loadingText_ = addWaitingRow(column, QStringLiteral("oimpLoadingText"));
    pageFrame_ = new QFrame;
    pageFrame_->setObjectName(QStringLiteral("oimpPage"));
    pageFrame_->setFixedHeight(kPageHeight);
    // The rule is bound to the frame's object name, so that the border and background do not
    // spread to the widgets inside it. Renaming the frame means changing both.
    pageFrame_->setStyleSheet(QStringLiteral("#oimpPage { background: white; border: 1px solid %1; border-radius: 8px; }")
                                  .arg(theme::css(T::border)));
    pageSlot_ = new QVBoxLayout(pageFrame_);
    // One pixel on each side keeps the web view from covering the frame's border. The view itself
    // is added by start().
    pageSlot_->setContentsMargins(1, 1, 1, 1);
    column->addWidget(pageFrame_);
    return loadingPanel_;
}

QWidget *OnlineImportDialog::buildTransfer()
{
    transferPanel_ = new QWidget;
    QVBoxLayout *column = ui::bareColumn(transferPanel_, 10);
    transferText_ = addWaitingRow(column, QStringLiteral("oimpTransferText"));
    transferBar_ = new QProgressBar;
    transferBar_->setObjectName(QStringLiteral("oimpTransferBar"));
    transferBar_->setAccessibleName(i18n::tr("oimp.downloading"));
    // The bar's own text is off because the label above already gives the count.
    transferBar_->setTextVisible(false);
    transferBar_->setFixedHeight(6);
    column->addWidget(transferBar_);
    return transferPanel_;
}

// The page goes while the dialog's other members still exist. A script answer given as the view is
// destroyed is only queued by CallbackWait, so the waiting coroutine resumes after this destructor
// and finds its QPointer null.
OnlineImportDialog::~OnlineImportDialog()
{
    poll_.stop();
    page_.reset();
}

qint64 OnlineImportDialog::now() const
{
    return timing_.clockMs ? timing_.clockMs() : QDateTime::currentMSecsSinceEpoch();
}

// Zero before the first load. Division drops the fraction: 12999 ms counts as 12 seconds.
qint64 OnlineImportDialog::secondsSinceStart() const { return startedAt_ ? (now() - *startedAt_) / 1000 : 0; }

// Leaving out `error` clears the previous message, so an old problem does not carry over into the
// next stage.
void OnlineImportDialog::setStage(Stage stage, std::optional<QString> error)
{
    stage_ = stage;
    error_ = std::move(error);
    render();
}

// Stops the poll before the page goes, so the timer does not keep firing without one. The stage is
// left alone; callers that give up set it themselves.
void OnlineImportDialog::dropPage()
{
    poll_.stop();
    page_.reset();
}

// ---- Stages ---------------------------------------------------------------------

QCoro::Task<> OnlineImportDialog::start()
{
    // A second click finds the stage already at loading and ends here, so one press opens one
    // page.
    if (stage_ != Stage::input)
        co_return;
    const std::optional<QString> address = OlzarImport::normalizeUrl(url_->text());
    if (!address) {
        setStage(Stage::input, i18n::tr("oimp.badUrl"));
        co_return;
    }
    setStage(Stage::loading);
    QPointer self(this);
    // A turn for the spinner: the first page also loads the engine.
    const std::chrono::milliseconds oneTurn(0);
    co_await QCoro::sleepFor(oneTurn);
    if (!self)
        co_return;
    try {
        const online_import::PageFactory &factory = pageFactory();
        std::unique_ptr<ListingPage> page = factory ? factory() : online_import::enginePage();
        if (!page)
            throw std::runtime_error(i18n::tr("oimp.noWebview").toStdString());
        // The new page stays in a local until it accepts the address. A refusal throws, and the
        // catch below returns the user to the input with the message.
        if (!page->load(QUrl(*address), ListingPage::Scripts::anyTime))
            throw std::runtime_error(i18n::tr("oimp.badUrl").toStdString());
        dropPage();
        page_ = std::move(page);
        if (QWidget *view = page_->widget()) {
            view->setAccessibleName(i18n::tr("oimp.title"));
            pageSlot_->addWidget(view);
        }
        // The clock starts once loading has begun, so the time spent building the page does not
        // count towards the limits. The stage is already loading, but the frame's visibility
        // depends on page_, hence the extra render().
        startedAt_ = now();
        poll_.start();
        render();
    } catch (const std::exception &e) {
        dropPage();
        setStage(Stage::input, api::failureText(e));
    }
}

// Runs on every tick, even if the previous answer is still pending, so several calls can wait at
// once. The first to find a listing changes the stage, and the others then drop theirs.
QCoro::Task<> OnlineImportDialog::tryExtract()
{
    if (!page_ || stage_ != Stage::loading)
        co_return;
    if (startedAt_ && secondsSinceStart() > kGiveUpAfterS) {
        dropPage();
        setStage(Stage::input, i18n::tr("oimp.timeout"));
        co_return;
    }
    QPointer self(this);
    // Kept only to compare addresses after the wait; it is never dereferenced, as that page may
    // have been destroyed.
    const ListingPage *polled = page_.get();
    const QString script = online_import::extractionScript(OlzarImport::hosts().ads);
    const QVariant raw = co_await page_->run(script);
    // A reply from a page that has gone, or after the listing was found, is stale.
    if (!self || page_.get() != polled || stage_ != Stage::loading)
        co_return;
    try {
        const std::optional<Json> result = OlzarImport::decodeScriptResult(jsonOf(raw));
        if (!result)
            co_return;
        if (std::optional<OnlineListing> listing = OlzarImport::listingFromMap(*result)) {
            // Polling ends but page_ is kept, because transferViaWebview() may need its session
            // for the pictures.
            poll_.stop();
            listing_ = std::move(listing);
            setStage(Stage::preview);
            co_return;
        }
        const QString title = models::asString(models::member(*result, "title")).toLower();
        // Until there is a listing, the script reports the document's title. These two titles mark
        // a check that only the user can pass, so the page is shown without waiting for the time
        // limit.
        const bool check = title.contains(u"just a moment") || title.contains(u"attention required");
        if ((check || secondsSinceStart() >= kShowPageAfterS) && !showPage_) {
            showPage_ = true;
            render();
        }
    } catch (const std::exception &) {
        // An unreadable answer: the next poll asks again.
    }
}

QCoro::Task<> OnlineImportDialog::confirm()
{
    if (stage_ != Stage::preview || !listing_)
        co_return;
    // A local copy, so the steps after each wait do not depend on the member.
    const OnlineListing listing = *listing_;
    // The counters are set before the stage, because setStage() renders the progress at once.
    done_ = 0;
    total_ = int(listing.images.size());
    setStage(Stage::transferring);
    QPointer self(this);

    bool direct = false;
    if (!listing.images.isEmpty()) {
        const QString first = listing.images.first();
        // The first picture decides for all. If a plain download works, every picture goes that
        // way; if not, all are read through the web view.
        const auto probe = co_await OlzarImport::downloadImage(first);
        if (!self)
            co_return;
        direct = probe.has_value();
    }
    QList<Json> media;
    if (direct) {
        // The transfer may still report after the dialog has closed, so the callback checks the
        // QPointer each time.
        const OlzarImport::Progress progress = [self](int done, int total) {
            if (!self)
                return;
            self->done_ = done;
            self->total_ = total;
            self->renderProgress();
        };
        media = co_await OlzarImport::transferImages(listing, progress);
    } else {
        media = co_await transferViaWebview(listing);
    }
    if (!self)
        co_return;
    // When not one picture came through, the user is told once and returns to the preview.
    // Pressing continue again tries once more and, as imageFailed_ stays set, goes on without
    // pictures if that fails too. If only some failed, there is no message and the rest are used.
    if (media.isEmpty() && !listing.images.isEmpty() && !imageFailed_) {
        imageFailed_ = true;
        setStage(Stage::preview, i18n::tr("oimp.imgFail"));
        co_return;
    }
    const auto [values, leftover] = co_await mapAttributes(listing.attrs);
    if (!self)
        co_return;
    const ProductPrefill prefill = OlzarImport::buildPrefill(listing, media, values, leftover);
    responsive::closeRoute(this, QVariant::fromValue(prefill));
}

// The list is taken by value so that it lives in the coroutine's own frame across the wait. The
// pair holds the custom field values and the lines that matched no field.
QCoro::Task<std::pair<Json, QStringList>> OnlineImportDialog::mapAttributes(QList<ListingAttr> attrs)
{
    if (attrs.isEmpty())
        co_return std::pair(Json::object(), QStringList());
    const QString entity = QStringLiteral("product");
    const QList<CustomFieldDef> defs = co_await CustomFieldsCache::load(entity);
    try {
        OlzarImport::AttrMapping mapped = OlzarImport::mapAttributes(attrs, defs);
        co_return std::pair(std::move(mapped.values), std::move(mapped.leftover));
    } catch (const std::exception &) {
        // Every tile goes into the description, so nothing is lost.
        QStringList lines;
        // A labelled tile becomes a line such as "Rooms: 3"; one without a label gives just its
        // value.
        for (const ListingAttr &attr : attrs)
            lines.append(attr.label.isEmpty() ? attr.value : attr.label + QStringLiteral(": ") + attr.value);
        co_return std::pair(Json::object(), lines);
    }
}

// Pictures go one after the other, since they share the single page and each load replaces the
// last. One that fails is skipped, so the result can be shorter than the listing's.
QCoro::Task<QList<Json>> OnlineImportDialog::transferViaWebview(OnlineListing listing)
{
    QList<Json> media;
    if (!page_)
        co_return media;
    QPointer self(this);
    const int total = int(listing.images.size());
    for (int i = 0; i < total; ++i) {
        done_ = i;
        total_ = total;
        renderProgress();
        const std::optional<QString> data = co_await grabImage(listing.images.at(i));
        if (!self)
            co_return media;
        // The bytes follow the first comma of a data address such as "data:image/jpeg;base64,…".
        // Without data or without a comma the index is -1 and the picture is skipped.
        const qsizetype comma = data ? data->indexOf(u',') : -1;
        if (comma < 0)
            continue;
        // Strict decoding, so a damaged answer is skipped rather than uploaded with the bad
        // characters left out.
        const auto decoded = QByteArray::fromBase64Encoding(data->mid(comma + 1).toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded || decoded.decoded.size() < kMinImageBytes)
            continue;
        // Fixed, because canvasScript() encodes as JPEG whatever the source format was. Changing
        // one means changing the other.
        const QString extension = QStringLiteral("jpg");
        const std::optional<QString> stored = co_await OlzarImport::uploadImage(decoded.decoded, extension, i);
        if (!self)
            co_return media;
        if (stored)
            media = appendedEntry(std::move(media), *stored);
    }
    done_ = total;
    total_ = total;
    renderProgress();
    co_return media;
}

// Opens the picture's own address in the page and reads it back. With the default timing it makes
// 30 tries, each after a 500 ms pause, so it gives up after about 15 s plus the scripts' own time.
QCoro::Task<std::optional<QString>> OnlineImportDialog::grabImage(QString url)
{
    // afterLoad matters here: without it the first tries could still read the previous picture and
    // store it twice.
    if (!page_ || !page_->load(QUrl(url), ListingPage::Scripts::afterLoad))
        co_return std::nullopt;
    QPointer self(this);
    const std::chrono::milliseconds interval(timing_.grabIntervalMs);
    const QString script = online_import::canvasScript();
    for (int attempt = 0; attempt < timing_.grabTries; ++attempt) {
        co_await utils::pauseWhileAlive(this, interval);
        if (!self || !page_)
            co_return std::nullopt;
        try {
            const QVariant value = co_await page_->run(script);
            if (!self)
                co_return std::nullopt;
            const auto [grab, address] = readGrab(value);
            if (grab == Grab::image)
                co_return address;
            if (grab == Grab::failed)
                co_return std::nullopt;
        } catch (const std::exception &) {
            // Not ready yet.
        }
    }
    co_return std::nullopt;
}

// ---- Showing ----------------------------------------------------------------------

void OnlineImportDialog::render()
{
    inputPanel_->setVisible(stage_ == Stage::input);
    loadingPanel_->setVisible(stage_ == Stage::loading);
    previewPanel_->setVisible(stage_ == Stage::preview);
    transferPanel_->setVisible(stage_ == Stage::transferring);
    // Hidden while pictures are moving, so this button cannot close the dialog in the middle of a
    // transfer.
    cancel_->setVisible(stage_ != Stage::transferring);
    load_->setVisible(stage_ == Stage::input);
    continue_->setVisible(stage_ == Stage::preview);

    // The error belongs to the address field only in this stage; in the preview, renderPreview()
    // shows it as its own line.
    if (stage_ == Stage::input) {
        if (error_) {
            form::showProblem(url_, *error_);
            form::focusProblem(url_);
        } else {
            form::clearProblem(url_);
        }
    }
    loadingText_->setText(i18n::tr(showPage_ ? "oimp.check" : "oimp.loading"));
    // Until the page needs the user it loads and runs scripts unseen, taking no room.
    pageFrame_->setVisible(showPage_ && page_ && page_->widget());
    if (stage_ == Stage::preview)
        renderPreview();
    if (stage_ == Stage::transferring)
        renderProgress();
}

void OnlineImportDialog::renderPreview()
{
    // The rows are built anew on each call, so the old ones have to go first or a return from a
    // failed transfer would show them twice.
    ui::clearLayout(previewRows_);
    if (!listing_)
        return;
    const OnlineListing &l = *listing_;
    QLabel *heading = plainLabel(i18n::tr("oimp.found"), 14, QFont::Bold);
    previewRows_->addWidget(heading);
    previewRows_->addSpacing(4);
    // Caption and value pairs; the captions take the width of the longest.
    QList<std::tuple<QString, QString, const char *>> rows = {
        {i18n::tr("common.name"), l.title, "oimpName"}, {i18n::tr("oimp.price"), online_import::priceText(l), "oimpPrice"}};
    if (!l.location.isEmpty())
        rows.append({i18n::tr("oimp.location"), l.location, "oimpLocation"});
    if (!l.code.isEmpty())
        rows.append({i18n::tr("oimp.code"), l.code, "oimpCode"});
    rows.append({i18n::tr("oimp.images"), QString::number(l.images.size()), "oimpImages"});
    if (!l.attrs.isEmpty())
        rows.append({i18n::tr("oimp.attrs"), QString::number(l.attrs.size()), "oimpAttrs"});
    // The same size, 13, as the captions in captionRow(); with another one the measured width
    // would no longer fit them. The 16 added below is the gap between the columns.
    const QFontMetrics metrics(theme::font(13));
    int captionWidth = 0;
    for (const auto &[caption, value, name] : rows)
        captionWidth = qMax(captionWidth, metrics.horizontalAdvance(caption));
    for (const auto &[caption, value, name] : rows)
        previewRows_->addWidget(captionRow(caption, captionWidth + 16, value, name));
    if (error_) {
        QLabel *error = wrappedLabel(*error_, 12.5);
        error->setObjectName(QStringLiteral("oimpError"));
        error->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(palette::red)));
        previewRows_->addSpacing(6);
        previewRows_->addWidget(error);
    }
    if (!l.description.isEmpty()) {
        previewRows_->addSpacing(8);
        previewRows_->addWidget(mutedLabel(i18n::tr("common.description"), 12.5));
        auto *text = new QPlainTextEdit(l.description);
        text->setObjectName(QStringLiteral("oimpDescription"));
        text->setAccessibleName(i18n::tr("common.description"));
        text->setReadOnly(true);
        text->setMaximumHeight(kDescriptionHeight);
        previewRows_->addWidget(text);
    }
}

void OnlineImportDialog::renderProgress()
{
    transferText_->setText(i18n::tr("oimp.downloading") + QStringLiteral("  ") + QString::number(done_)
                           + QStringLiteral(" / ") + QString::number(total_));
    // A running bar until the number of pictures is known.
    transferBar_->setRange(0, total_ > 0 ? total_ : 0);
    if (total_ > 0)
        transferBar_->setValue(qBound(0, done_, total_));
}
