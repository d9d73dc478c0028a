// Every built screen in every language: no shown text looks like a text key
// ("contacts.email") or a stored code ("bank_transfer"). The server's free
// texts (names, subjects, notes) are chosen so that none looks like either,
// while its codes are the real ones the screens must turn into labels.
// With markup put into every free text of the server, no label or tooltip
// reads it as rich text.
#include "await.h"
#include "demo_areas.h"
#include "demo_server.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "api/api_client.h"
#include "app/screen_registry.h"
#include "i18n/i18n.h"
#include "nav/app_nav.h"
#include "screens/contacts/lead_card.h"
#include "screens/customers/customer_card.h"
#include "screens/customers/record_detail.h"
#include "screens/shell/shell.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/elided_label.h"
#include "ui/plain_tooltip.h"
#include "widgets/clamp_text.h"
#include "widgets/pill.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QUrlQuery>
#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;
using namespace test::verbs;

namespace {

const QString kApi = u"/api/v1"_s;

// ---- The server's data ---------------------------------------------------------

Json lead()
{
    Json c = test::j(R"({"id": 41, "contact_type": "lead", "first_name": "Ani", "last_name": "Hakobyan",
        "email": "ani@ararat.am", "mobile": "+374 91 123456", "phone": "", "contact_company_name": "Ararat Trade",
        "job_title": "Director", "city": "Gyumri", "country": "Armenia", "status_id": 1, "status_name": "Hot lead",
        "source_name": "Instagram", "lead_score": 64, "assigned_first_name": "Ann",
        "assigned_last_name": "Bee", "notes": "Calls back after six",
        "custom_fields": {"preferred_language": "Armenian", "birth_date": "1990-05-01"},
        "communications_count": 2, "social_messages_count": 3, "created_at": "2026-11-02T10:00:00Z",
        "last_contacted_at": "2026-12-01T09:30:00Z",
        "recent_interactions": [
          {"id": 1, "channel": "phone", "direction": "inbound", "subject": "First call", "summary": "Asked for prices",
           "created_at": "2026-12-01T09:30:00Z"},
          {"id": 2, "channel": "social_media", "direction": "outbound", "created_at": "2026-11-20T12:00:00Z"}]})");
    // Outside the raw literal: moc skips a file whose raw strings hold these characters.
    c["status_color"] = "#2196F3";
    c["tags"] = "[\"VIP\", \"Wholesale\"]";
    return c;
}

Json customer()
{
    Json c = lead();
    c["id"] = 42;
    c["contact_type"] = "customer";
    c["first_name"] = "Gayane";
    c["last_name"] = "Sargsyan";
    c["status_name"] = "Regular";
    c.erase("recent_interactions");
    return c;
}

Json request()
{
    return test::j(R"({"id": 5, "request_number": "REQ-0005", "contact_id": 42, "customer_first_name": "Gayane",
        "customer_last_name": "Sargsyan", "customer_name": "Gayane Sargsyan", "subject": "Wedding cake",
        "request_type": "product_inquiry", "priority": "high", "status": "in_review", "source_channel": "website_form",
        "estimated_value": 120000, "currency": "AMD", "desired_date": "2026-12-20", "created_at": "2026-12-01T10:00:00Z",
        "items": [{"item_name": "Cake", "quantity": 1, "unit_price": 120000}]})");
}

Json order()
{
    return test::j(R"({"id": 5, "order_number": "ORD-0005", "contact_id": 42, "customer_first_name": "Gayane",
        "customer_last_name": "Sargsyan", "customer_name": "Gayane Sargsyan", "order_type": "product_sale",
        "status": "processing", "payment_status": "partial", "total_amount": 1240000, "amount_paid": 500000,
        "amount_due": 740000, "currency": "AMD", "items_count": 3, "requires_delivery": true,
        "delivery_type": "physical_delivery", "created_at": "2026-12-02T10:00:00Z",
        "items": [{"item_name": "Sofa", "quantity": 1, "unit_price": 1240000, "line_total": 1240000}]})");
}

Json delivery()
{
    return test::j(R"({"id": 5, "delivery_number": "DEL-0005", "order_number": "ORD-0005", "contact_id": 42,
        "customer_name": "Gayane Sargsyan", "delivery_type": "service_visit", "service_type": "installation",
        "status": "in_transit", "scheduled_date": "2026-12-18", "scheduled_time_start": "10:00",
        "scheduled_time_end": "12:00", "carrier": "Haypost", "tracking_number": "HP 1234", "items": []})");
}

Json transaction(int id, const char *method, const char *type)
{
    Json t = test::j(R"({"order_number": "ORD-0005", "contact_id": 42, "customer_name": "Gayane Sargsyan",
        "customer_first_name": "Gayane", "customer_last_name": "Sargsyan", "amount": 135000, "currency": "AMD",
        "status": "completed", "transaction_date": "2026-12-03", "payment_reference": "Receipt 17"})");
    t["id"] = id;
    t["transaction_number"] = QStringLiteral("TRX-%1").arg(id, 4, 10, QLatin1Char('0'));
    t["payment_method"] = method;
    t["transaction_type"] = type;
    return t;
}

Json notification()
{
    return test::j(R"({"id": 9, "title": "Call Ani back", "message": "She asked about the sofa", "channel": "system",
        "type": "scheduled_action", "status": "pending", "is_read": false, "contact_first_name": "Ani",
        "contact_last_name": "Hakobyan", "scheduled_at": "2026-12-20T10:00:00Z", "created_at": "2026-12-01T10:00:00Z"})");
}

Json task()
{
    return test::j(R"({"id": 3, "title": "Prepare the showroom", "description": "Before the weekend",
        "status": "in_progress", "priority": "urgent", "due_date": "2026-12-19", "assigned_to": 7,
        "assigned_first_name": "Ann", "assigned_last_name": "Bee", "created_at": "2026-12-01T10:00:00Z"})");
}

Json activity()
{
    return test::j(R"({"id": 4, "activity_type": "request_created", "category": "requests", "entity_type": "request",
        "entity_id": 5, "entity_number": "REQ-0005", "user_first_name": "Ann", "user_last_name": "Bee",
        "customer_first_name": "Gayane", "customer_last_name": "Sargsyan", "created_at": "2026-12-01T10:00:00Z"})");
}

Json communication()
{
    return test::j(R"({"id": 8, "contact_id": 42, "action_type": "outbound", "channel": "phone",
        "message_title": "Price offer", "message_content": "Sent the prices", "created_at": "2026-12-01T10:00:00Z"})");
}

// The rows a list path answers with.
QList<Json> rowsFor(const QString &path)
{
    const QString p = path.mid(kApi.size());
    if (p == u"/contacts")
        return {lead(), customer()};
    if (p == u"/customer-interactions/requests")
        return {request()};
    if (p == u"/customer-interactions/orders")
        return {order()};
    if (p == u"/customer-interactions/deliveries")
        return {delivery()};
    if (p == u"/customer-interactions/transactions")
        return {transaction(1, "bank_transfer", "payment"), transaction(2, "credit_card", "refund")};
    if (p == u"/customer-interactions/activity-log")
        return {activity()};
    if (p.startsWith(u"/customer-interactions/communications") || p == u"/customer-interactions")
        return {communication()};
    if (p == u"/notifications")
        return {notification()};
    if (p == u"/tasks")
        return {task()};
    return {};
}

// One object a detail path answers with; none for the lists.
std::optional<Json> objectFor(const QString &path)
{
    const QString p = path.mid(kApi.size());
    if (p == u"/contacts/41")
        return lead();
    if (p == u"/contacts/42")
        return customer();
    if (p == u"/customer-interactions/requests/5")
        return request();
    if (p == u"/customer-interactions/orders/5")
        return order();
    if (p == u"/customer-interactions/deliveries/5")
        return delivery();
    if (p == u"/customer-interactions/transactions/5")
        return transaction(5, "bank_transfer", "payment");
    if (p.startsWith(u"/customer-interactions/transactions/customer-summary/"))
        return test::j(R"({"total_debit": 1240000, "total_payment": 135000, "total_refund": 0, "balance": 1105000})");
    if (p.endsWith(u"/stats") || p.endsWith(u"/statistics") || p.endsWith(u"/summary") || p.endsWith(u"/counts"))
        return Json::object();
    return std::nullopt;
}

Json answerBody(const test::RecordedRequest &request)
{
    if (request.method != GET)
        return test::envelope(Json::object());
    if (const std::optional<Json> object = objectFor(request.path))
        return test::envelope(*object);
    return test::pageOf(rowsFor(request.path), request);
}

test::ScriptedReply answer(const test::RecordedRequest &request)
{
    return test::ScriptedReply::json(answerBody(request));
}

// ---- Markup in the server's texts ----------------------------------------------

QString describe(const QWidget *w);

// Put after every free text of a reply: read as rich text it turns bold and
// asks for a picture from the disk.
const QString kMarkup = u"<b>x</b><img src=\"seeded.png\">"_s;

// A name, title or sentence, not a code, date, colour, address or number: the
// texts a server fills in from what people typed.
bool isFreeText(const QString &text)
{
    if (text.isEmpty() || text.contains(u"://"_s) || u"0123456789#[{/+-"_s.contains(text.front()))
        return false;
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.isSpace() || c.isUpper() || c.unicode() > 127; });
}

void addMarkup(Json &value)
{
    if (value.is_string()) {
        const QString text = value.get<QString>();
        if (isFreeText(text))
            value = QString(text + kMarkup);
    } else if (value.is_structured()) {
        for (Json &item : value)
            addMarkup(item);
    }
}

test::ScriptedReply answerWithMarkup(const test::RecordedRequest &request)
{
    Json body = answerBody(request);
    addMarkup(body);
    return test::ScriptedReply::json(body);
}

// The demo's answer to what the client asked the fake server, with markup in its texts.
test::ScriptedReply demoWithMarkup(DemoServer &demo, const test::RecordedRequest &recorded)
{
    DemoRequest request;
    request.method = recorded.method;
    request.path = recorded.path;
    request.query = recorded.query;
    request.body = recorded.json.value_or(Json());
    request.token = recorded.header(u"authorization"_s).section(u' ', 1);
    request.language = recorded.header(u"x-language"_s);
    DemoReply reply = demo.answer(request);
    if (!reply.contentType.isEmpty())
        return test::ScriptedReply::raw(reply.bytes, reply.status, reply.contentType);
    addMarkup(reply.body);
    return test::ScriptedReply::json(reply.body, reply.status);
}

// Whether `text` holds the markup as it was sent and would be shown as rich text.
bool readsMarkup(const QString &text, bool rich)
{
    return rich && text.contains(kMarkup);
}

bool richLabel(const QLabel *label)
{
    return label->textFormat() == Qt::RichText
           || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
}

// The tooltips of a widget, its actions, tabs and model; a tooltip guesses rich text.
QStringList toolTipsOf(QWidget *w)
{
    QStringList tips{w->toolTip()};
    for (const QAction *action : w->actions())
        tips << action->toolTip();
    if (auto *tabs = qobject_cast<QTabBar *>(w)) {
        for (int i = 0; i < tabs->count(); ++i)
            tips << tabs->tabToolTip(i);
    }
    if (auto *view = qobject_cast<QAbstractItemView *>(w); view && view->model()) {
        const QAbstractItemModel *model = view->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            for (int c = 0; c < model->columnCount(); ++c)
                tips << model->index(r, c).data(Qt::ToolTipRole).toString();
        }
    }
    return tips;
}

// The labels and tooltips under `root` that would read the server's markup.
QStringList markupShown(QWidget *root)
{
    QStringList faults;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *w : widgets) {
        QStringList found;
        if (auto *label = qobject_cast<QLabel *>(w); label && readsMarkup(label->text(), richLabel(label)))
            found << u"label \""_s + label->text().left(80) + u'"';
        for (const QString &tip : toolTipsOf(w)) {
            if (readsMarkup(tip, Qt::mightBeRichText(tip)))
                found << u"tooltip \""_s + tip.left(80) + u'"';
        }
        for (const QString &what : found) {
            const QString fault = describe(w) + u": " + what;
            if (!faults.contains(fault))
                faults.append(fault);
        }
    }
    return faults;
}

// ---- What looks like a key -----------------------------------------------------

// A dotted key ("contacts.email", "c2.campaign") or a snake_case code
// ("bank_transfer", "credit_ca…" cut by the layout). The Latin abbreviations
// of the English texts ("e.g." of a placeholder) are words.
bool looksLikeKey(const QString &token)
{
    if (token == u"e.g" || token == u"i.e")
        return false;
    static const QRegularExpression dotted(u"^[a-z][a-zA-Z0-9]*(\\.[a-zA-Z][a-zA-Z0-9_]*)+$"_s);
    static const QRegularExpression snake(u"^[a-zA-Z][a-zA-Z0-9]*(_[a-zA-Z0-9]+)+$"_s);
    return dotted.match(token).hasMatch() || snake.match(token).hasMatch();
}

// The words of a text that look like keys. Addresses (web, e-mail, a path on
// the server such as "/uploads/logo.png") are data, never keys.
QStringList keyLikeWords(const QString &text)
{
    static const QRegularExpression addresses(u"\\S+://\\S+|\\S+@\\S+|(?<!\\S)/\\S+"_s);
    static const QRegularExpression separators(u"[\\s,;:()\\[\\]{}\"'«»·•|/—–!?]+"_s);
    QStringList found;
    for (QString word : QString(text).remove(addresses).split(separators, Qt::SkipEmptyParts)) {
        while (!word.isEmpty() && (word.endsWith(u'.') || word.endsWith(u'…')))
            word.chop(1);
        if (looksLikeKey(word))
            found.append(word);
    }
    return found;
}

QString plainOf(const QLabel *label)
{
    const bool rich = label->textFormat() == Qt::RichText
                      || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    return rich ? QTextDocumentFragment::fromHtml(label->text()).toPlainText() : label->text();
}

// Every text a widget shows or speaks: its own text, placeholder, tooltip,
// accessible name, the items of its drop-down, tabs, actions or model.
QStringList textsOf(QWidget *w)
{
    QStringList texts{w->toolTip(), w->accessibleName(), w->accessibleDescription(), w->windowTitle()};
    if (auto *label = qobject_cast<QLabel *>(w))
        texts << plainOf(label);
    if (auto *button = qobject_cast<QAbstractButton *>(w))
        texts << button->text();
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        texts << edit->placeholderText() << edit->text();
    if (auto *edit = qobject_cast<QPlainTextEdit *>(w))
        texts << edit->placeholderText();
    if (auto *pill = qobject_cast<Pill *>(w))
        texts << pill->label();
    if (auto *elided = qobject_cast<ElidedLabel *>(w))
        texts << elided->text();
    if (auto *clamp = qobject_cast<ClampText *>(w))
        texts << clamp->piece().text << clamp->fullText();
    if (auto *box = qobject_cast<QComboBox *>(w)) {
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
    }
    if (auto *tabs = qobject_cast<QTabBar *>(w)) {
        for (int i = 0; i < tabs->count(); ++i)
            texts << tabs->tabText(i) << tabs->tabToolTip(i);
    }
    for (const QAction *action : w->actions())
        texts << action->text() << action->toolTip();
    if (auto *view = qobject_cast<QAbstractItemView *>(w); view && view->model()) {
        const QAbstractItemModel *model = view->model();
        for (int c = 0; c < model->columnCount(); ++c)
            texts << model->headerData(c, Qt::Horizontal).toString();
        for (int r = 0; r < model->rowCount(); ++r) {
            for (int c = 0; c < model->columnCount(); ++c) {
                const QModelIndex index = model->index(r, c);
                texts << index.data().toString() << index.data(Qt::ToolTipRole).toString();
            }
        }
    }
    return texts;
}

QString describe(const QWidget *w)
{
    return QString::fromLatin1(w->metaObject()->className()) + u' '
           + (w->objectName().isEmpty() ? u"(unnamed)"_s : w->objectName());
}

// Widgets that show the server's own address, a host name such as "kelo.am".
const QStringList kServerAddresses{u"settingsServerRowSubtitle"_s};
// Widgets whose data are the keys themselves: the rows and sections of the interface texts page.
const QStringList kKeysAsData{u"trpKey"_s, u"trpSection"_s};

bool showsKeysAsData(const QWidget *w)
{
    for (; w; w = w->parentWidget()) {
        if (kKeysAsData.contains(w->objectName()))
            return true;
    }
    return false;
}

// The key-like words shown anywhere under `root`, with where they stand.
QStringList keyLikeTexts(QWidget *root)
{
    QStringList faults;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *w : widgets) {
        if (kServerAddresses.contains(w->objectName()) || showsKeysAsData(w))
            continue;
        for (const QString &text : textsOf(w)) {
            for (const QString &word : keyLikeWords(text)) {
                const QString fault = describe(w) + u": " + word + u" in \"" + text.left(80) + u'"';
                if (!faults.contains(fault))
                    faults.append(fault);
            }
        }
    }
    return faults;
}

// A stored code shown as it is stored, as the whole text of a label, cell,
// pill or menu entry: a snake_case name ("viber_business") or one of the codes
// the demo stores ("completed", "receive"). An English label starts with a
// capital; the other languages use no Latin words for these.
const QSet<QString> kStoredCodes{
    u"receive"_s, u"issue"_s, u"adjustment"_s, u"return"_s, u"damage"_s, u"image"_s, u"video"_s, u"carousel"_s,
    u"reel"_s, u"story"_s, u"link"_s, u"text"_s, u"social"_s, u"email"_s, u"sms"_s, u"viber"_s, u"draft"_s,
    u"schedule"_s, u"manual"_s, u"scheduler"_s, u"event"_s, u"both"_s, u"completed"_s, u"missed"_s, u"meeting"_s,
    u"facebook"_s, u"instagram"_s, u"tiktok"_s, u"twitter"_s, u"youtube"_s, u"linkedin"_s, u"pinterest"_s,
    u"telegram"_s, u"whatsapp"_s, u"discord"_s, u"threads"_s, u"autonumber"_s, u"decimal"_s, u"number"_s,
    u"select"_s, u"color"_s, u"headquarters"_s, u"branch"_s, u"warehouse"_s, u"store"_s, u"office"_s};

bool isBareCode(const QString &text)
{
    static const QRegularExpression snake(u"^[a-z][a-z0-9]*(_[a-z0-9]+)+$"_s);
    const QString t = text.trimmed();
    return kStoredCodes.contains(t) || snake.match(t).hasMatch();
}

// What the demo stores as names of its own: field, form and role keys and account
// handles ("birth_date", "ararat.home"), shown as data where they belong.
QSet<QString> demoNames(DemoServer &demo, const QString &token)
{
    QSet<QString> names;
    const std::function<void(const Json &)> walk = [&](const Json &value) {
        if (value.is_object()) {
            for (auto it = value.begin(); it != value.end(); ++it) {
                const bool name = it.key() == "field_name" || it.key() == "form_key" || it.key() == "account_name"
                                  || it.key() == "role_key";
                if (name && it.value().is_string())
                    names.insert(QString::fromStdString(it.value().get<std::string>()));
                walk(it.value());
            }
        } else if (value.is_array()) {
            for (const Json &item : value)
                walk(item);
        }
    };
    for (const QString &target : {u"/api/v1/custom-fields/all?entity_type=customer"_s,
                                  u"/api/v1/custom-fields/all?entity_type=product"_s, u"/api/v1/custom-forms"_s,
                                  u"/api/v1/social-accounts"_s, u"/api/v1/roles"_s}) {
        DemoRequest request;
        request.method = u"GET"_s;
        request.path = target.section(u'?', 0, 0);
        request.query = QUrlQuery(target.section(u'?', 1));
        request.token = token;
        walk(demo.answer(request).body);
    }
    return names;
}

// The codes shown bare, and key-like words inside texts, under `root`; the
// demo's own names, message placeholders ("{first_name}") and host names are data.
QStringList codeLikeTexts(QWidget *root, const QSet<QString> &dataNames)
{
    static const QRegularExpression placeholders(u"\\{[^}]*\\}"_s);
    static const QRegularExpression host(u"^[a-z0-9-]+\\.(am|com|ru)$"_s);
    QStringList faults;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *w : widgets) {
        if (showsKeysAsData(w))
            continue;
        for (const QString &text : textsOf(w)) {
            QStringList found;
            if (isBareCode(text) && !dataNames.contains(text.trimmed()))
                found.append(text.trimmed());
            for (const QString &word : keyLikeWords(QString(text).remove(placeholders))) {
                if (!dataNames.contains(word) && !host.match(word).hasMatch() && !found.contains(word))
                    found.append(word);
            }
            for (const QString &word : found) {
                const QString fault = describe(w) + u": " + word + u" in \""_s + text.left(80) + u'"';
                if (!faults.contains(fault))
                    faults.append(fault);
            }
        }
    }
    return faults;
}

// ---- The screens ---------------------------------------------------------------

using Build = std::function<QWidget *(QWidget *parent)>;

QList<std::pair<QString, Build>> screens()
{
    QList<std::pair<QString, Build>> all;
    for (const QString &id : app_nav::registeredPageIds()) {
        all.append({u"page "_s + id, [id](QWidget *parent) { return app_nav::buildPage(id, std::nullopt, parent); }});
    }
    all.append({u"lead card"_s, [](QWidget *parent) { return new LeadCard(41, parent); }});
    all.append({u"customer card"_s, [](QWidget *parent) { return new CustomerDetailScreen(42, parent); }});
    for (const char *kind : {"requests", "orders", "deliveries", "transactions"}) {
        const QString k = QString::fromLatin1(kind);
        all.append({u"record detail "_s + k, [k](QWidget *parent) {
                        return new RecordDetailScreen(k, 5, u"No. 5"_s, parent);
                    }});
    }
    return all;
}

} // namespace

class TestNoRawKeys : public QObject, test::ScreenFixture
{
    Q_OBJECT

    // Seeded once: the walk only reads.
    std::unique_ptr<DemoData> demoData_;
    std::unique_ptr<DemoServer> demo_;
    QString demoOrigin_;
    QSet<QString> demoNames_;

private Q_SLOTS:
    void initTestCase()
    {
        new L10n(this);
        theme::applyToApp(theme::buildAppThemeNamed(u"light"_s));
        app::registerScreens();
    }

    void init()
    {
        startClient();
        server->setFallback(&answer);
    }

    void cleanup() { endClient(); }

    void cleanupTestCase()
    {
        demo_.reset();
        demoData_.reset();
    }

    // The demo, seeded and listening once for the whole run: the walks only read.
    bool startDemo()
    {
        if (demo_)
            return true;
        demoData_ = std::make_unique<DemoData>();
        demo_ = std::make_unique<DemoServer>(*demoData_);
        registerDemoAreas(*demo_);
        const quint16 port = demo_->listen(0);
        demoOrigin_ = u"http://127.0.0.1:"_s + QString::number(port);
        demoNames_ = demoNames(*demo_, demoData_->issueTokens(demoData_->users.first().id).first);
        return port != 0;
    }

    // Signed in as the demo's first user, whose bootstrap the client reads
    // from wherever it is pointed.
    bool signInToDemo()
    {
        test::storeToken(demoData_->issueTokens(demoData_->users.first().id).first);
        state = std::make_unique<AppState>(&services);
        const auto started = test::await(state->init());
        return started.ok() && state->status() == AuthStatus::signedIn;
    }

    void everyScreenInEveryLanguage_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<int>("screen");
        const auto all = screens();
        QVERIFY(all.size() > 15);
        for (const UiLanguage &language : L10n::languages()) {
            for (int i = 0; i < all.size(); ++i)
                QTest::newRow(qPrintable(language.code + u' ' + all.at(i).first)) << language.code << i;
        }
    }

    void everyScreenInEveryLanguage()
    {
        QFETCH(QString, lang);
        QFETCH(int, screen);
        L10n::instance()->setLanguage(lang);
        QVERIFY(signIn(u"author"_s));
        QVERIFY(showWindow(QSize(1440, 900)));
        place(screens().at(screen).second(window.get()));
        // Its loads are in, and what their replies started.
        QVERIFY(taken->waitForIdle());
        const QStringList faults = keyLikeTexts(window.get());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // Every page of the shell over the seeded demo data, whose codes are the
    // real ones: none reaches the screen as it is stored.
    void demoPagesInEveryLanguage_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("pageId");
        for (const QString &lang : {u"hy"_s, u"en"_s}) {
            for (const QString &id : app_nav::pageIds())
                QTest::newRow(qPrintable(lang + u' ' + id)) << lang << id;
        }
    }

    void demoPagesInEveryLanguage()
    {
        QFETCH(QString, lang);
        QFETCH(QString, pageId);
        QVERIFY(startDemo());
        L10n::instance()->setLanguage(lang);
        ApiClient::instance().setBaseUrl(demoOrigin_);
        qputenv("KELO_API_URL", demoOrigin_.toUtf8());
        QVERIFY(signInToDemo());
        QVERIFY(showWindow(QSize(1440, 900)));
        AppShell *shell = place(new AppShell);
        shell->openPage(pageId);
        QVERIFY(taken->waitForIdle());
        const QStringList faults = codeLikeTexts(shell->page(), demoNames_);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // Markup in every free text of the server, from the demo's pages (in the
    // shell, whose bar shows the company and the user) and from the screens
    // of the walk above: no label or tooltip reads it as rich text.
    void serverMarkupStaysText_data()
    {
        QTest::addColumn<QString>("pageId");   // empty: a screen of the walk above
        QTest::addColumn<int>("screen");
        for (const QString &id : app_nav::pageIds())
            QTest::newRow(qPrintable(u"demo "_s + id)) << id << -1;
        const auto all = screens();
        for (int i = 0; i < all.size(); ++i)
            QTest::newRow(qPrintable(all.at(i).first)) << QString() << i;
    }

    void serverMarkupStaysText()
    {
        QFETCH(QString, pageId);
        QFETCH(int, screen);
        L10n::instance()->setLanguage(u"en"_s);
        QWidget *shown = nullptr;
        if (screen < 0) {
            QVERIFY(startDemo());
            server->setFallback([this](const test::RecordedRequest &request) {
                return demoWithMarkup(*demo_, request);
            });
            QVERIFY(signInToDemo());
            QVERIFY(showWindow(QSize(1440, 900)));
            AppShell *shell = place(new AppShell);
            shell->openPage(pageId);
            QCOMPARE(shell->currentPage(), pageId);
            shown = shell;
        } else {
            server->setFallback(&answerWithMarkup);
            QVERIFY(signIn(u"author"_s));
            QVERIFY(showWindow(QSize(1440, 900)));
            shown = place(screens().at(screen).second(window.get()));
        }
        QVERIFY(taken->waitForIdle());
        const QStringList faults = markupShown(shown);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // What is seeded and what is caught.
    void markupRule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("seeded");
        QTest::newRow("a name") << u"Ani"_s << true;
        QTest::newRow("a sentence") << u"calls back after six"_s << true;
        QTest::newRow("Armenian") << u"Էլ. փոստ"_s << true;
        QTest::newRow("a code") << u"in_review"_s << false;
        QTest::newRow("a date") << u"2026-12-01T09:30:00Z"_s << false;
        QTest::newRow("a colour") << u"#2196F3"_s << false;
        QTest::newRow("an address") << u"https://Example.am/a b"_s << false;
        QTest::newRow("a phone") << u"+374 91 123456"_s << false;
        QTest::newRow("text holding JSON") << u"[\"VIP\"]"_s << false;
    }

    void markupRule()
    {
        QFETCH(QString, text);
        QFETCH(bool, seeded);
        QCOMPARE(isFreeText(text), seeded);
        const QString sent = text + kMarkup;
        auto *label = new QLabel(sent);
        std::unique_ptr<QLabel> owner(label);
        QVERIFY(readsMarkup(label->text(), richLabel(label)));
        label->setTextFormat(Qt::PlainText);
        QVERIFY(!readsMarkup(label->text(), richLabel(label)));
        QVERIFY(readsMarkup(sent, Qt::mightBeRichText(sent)));
        const QString tip = ui::plainToolTip(sent);
        QVERIFY(!readsMarkup(tip, Qt::mightBeRichText(tip)));
    }

    // The rule itself: keys and codes are caught, data and prose are not.
    void keyLikeWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("a key") << u"contacts.email"_s << QStringList{u"contacts.email"_s};
        QTest::newRow("an area key") << u"c2.campaign"_s << QStringList{u"c2.campaign"_s};
        QTest::newRow("a code") << u"bank_transfer"_s << QStringList{u"bank_transfer"_s};
        QTest::newRow("a cut code") << u"credit_ca…"_s << QStringList{u"credit_ca"_s};
        QTest::newRow("a code inside a sentence") << u"Paid by bank_transfer."_s << QStringList{u"bank_transfer"_s};
        QTest::newRow("a label") << u"Bank transfer"_s << QStringList();
        QTest::newRow("an e-mail") << u"ani.h@ararat.am"_s << QStringList();
        QTest::newRow("an address") << u"https://www.example.am/a_b"_s << QStringList();
        QTest::newRow("a server path") << u"/stock/storefront.jpg"_s << QStringList();
        QTest::newRow("a key after a slash") << u"Saved/contacts.email"_s << QStringList{u"contacts.email"_s};
        QTest::newRow("a sentence") << u"Saved. Next one."_s << QStringList();
        QTest::newRow("money and dates") << u"1,240,000.00 AMD · 15.12.2026"_s << QStringList();
        QTest::newRow("Armenian") << u"Էլ. փոստ"_s << QStringList();
    }

    void keyLikeWords()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, words);
        QCOMPARE(::keyLikeWords(text), words);
    }
};

KELO_TEST_MAIN(TestNoRawKeys)
#include "test_no_raw_keys.moc"
