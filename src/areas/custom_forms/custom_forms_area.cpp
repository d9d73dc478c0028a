#include "areas/custom_forms/custom_forms_area.h"

#include "api/api_client.h"
#include "api/fetched.h"
#include "areas/custom_fields/custom_fields_area.h"
#include "models/readers.h"
#include "state/app_state.h"
#include "utils/detached.h"

#include <QPointer>

namespace {

const QString kForms = QStringLiteral("/custom-forms");

QString formPath(qint64 id) { return kForms + u'/' + QString::number(id); }

// The reply's data when it is an object, else none.
std::optional<Json> dataObject(const Json &reply)
{
    const Json &data = models::member(reply, "data");
    return data.is_object() ? std::optional<Json>(data) : std::nullopt;
}

} // namespace

CustomFormsArea::CustomFormsArea(QObject *parent)
    : QObject(parent),
      forms_(kForms, [](int) { return Query(); }, &CustomForm::fromJson)
{
    forms_.changed = [this] { Q_EMIT changed(); };
}

QCoro::Task<> CustomFormsArea::loadForms() { return forms_.load(1); }

void CustomFormsArea::reloadForms() { forms_.startQuietly(1); }

QCoro::Task<Fetched<CustomForm>> CustomFormsArea::fetchForm(qint64 id)
{
    return api::fetched<CustomForm>(ApiClient::instance().get(formPath(id)),
                                    [](const Json &reply) { return CustomForm::fromJson(models::member(reply, "data")); });
}

QCoro::Task<> CustomFormsArea::fetchCurrent(utils::LatestLoad::Ticket ticket, qint64 id,
                                            std::shared_ptr<std::optional<QString>> failure)
{
    QPointer self(this);
    const Fetched<CustomForm> form = co_await fetchForm(id);
    if (!self || !ticket.current())
        co_return;
    *failure = form.failure;
    if (form.ok()) {
        current_ = form.value;
        Q_EMIT changed();
    }
}

QCoro::Task<std::optional<QString>> CustomFormsArea::showForm(qint64 id)
{
    auto failure = std::make_shared<std::optional<QString>>();
    // Named outside the co_await: GCC 12 destroys a capturing lambda there twice
    // (here: one release too many of the failure it shares).
    const utils::LatestLoad::Load load = [this, id, failure](utils::LatestLoad::Ticket ticket) {
        return fetchCurrent(std::move(ticket), id, failure);
    };
    co_await designerLoads_.run(load);
    co_return *failure;
}

QCoro::Task<std::optional<QString>> CustomFormsArea::openDesigner(qint64 id)
{
    QPointer self(this);
    ++opening_;
    Q_EMIT changed();
    const std::optional<QString> failure = co_await showForm(id);
    if (!self)
        co_return failure;
    --opening_;
    Q_EMIT changed();
    co_return failure;
}

void CustomFormsArea::closeDesigner()
{
    designerLoads_.cancel();
    current_.reset();
    Q_EMIT changed();
    reloadForms();
}

QCoro::Task<std::optional<QString>> CustomFormsArea::reloadCurrent()
{
    if (!current_)
        co_return std::nullopt;
    co_return co_await showForm(current_->id);
}

QString CustomFormsArea::currentPath() const { return current_ ? formPath(current_->id) : QString(); }

QCoro::Task<Fetched<std::optional<qint64>>> CustomFormsArea::saveForm(CustomFormInput input,
                                                                      std::optional<CustomForm> stored)
{
    QPointer self(this);
    Json body = input.body(stored);
    Fetched<std::optional<qint64>> saved;
    const QString path = stored ? formPath(stored->id) : kForms;
    Json reply;
    try {
        reply = co_await api::putOrPost(stored.has_value(), path, std::move(body));
    } catch (const ApiException &e) {
        saved.failure = e.error;
        co_return saved;
    }
    const std::optional<Json> data = dataObject(reply);
    if (!stored && data)
        saved.value = models::asIntOrNull(models::member(*data, "id"));
    if (self && stored && data && current_ && current_->id == stored->id) {
        current_ = CustomForm::fromJson(*data);
        Q_EMIT changed();
    }
    refreshMenu();
    co_return saved;
}

QCoro::Task<std::optional<QString>> CustomFormsArea::deleteForm(qint64 id)
{
    try {
        co_await ApiClient::instance().del(formPath(id));
    } catch (const ApiException &e) {
        co_return e.error;
    }
    refreshMenu();
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> CustomFormsArea::saveField(CustomFormFieldInput input,
                                                               std::optional<CustomFormField> stored)
{
    if (!current_)
        co_return std::nullopt;
    const QString fields = currentPath() + QStringLiteral("/fields");
    const QString path = stored ? QString(fields + u'/' + QString::number(stored->id)) : fields;
    Json body = input.body(stored ? stored->options : Json::object());
    co_return co_await api::refusalOf(api::putOrPost(stored.has_value(), path, std::move(body)));
}

QCoro::Task<std::optional<QString>> CustomFormsArea::deleteField(qint64 fieldId)
{
    if (!current_)
        co_return std::nullopt;
    const QString path = currentPath() + QStringLiteral("/fields/") + QString::number(fieldId);
    co_return co_await api::refusalOf(ApiClient::instance().del(path));
}

QCoro::Task<std::optional<QString>> CustomFormsArea::setTitleField(qint64 fieldId)
{
    QPointer self(this);
    if (!current_)
        co_return std::nullopt;
    const qint64 formId = current_->id;
    Json body = Json::object();
    body["title_field_id"] = current_->titleFieldId == fieldId ? Json() : Json(fieldId);
    Json reply;
    try {
        reply = co_await ApiClient::instance().put(formPath(formId), std::move(body));
    } catch (const ApiException &e) {
        co_return e.error;
    }
    if (!self)
        co_return std::nullopt;
    if (const std::optional<Json> data = dataObject(reply); data && current_ && current_->id == formId) {
        current_ = CustomForm::fromJson(*data);
        Q_EMIT changed();
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> CustomFormsArea::moveField(qint64 fieldId, int step)
{
    QPointer self(this);
    if (!current_ || reordering_)
        co_return std::nullopt;
    QList<CustomFormField> order = current_->fields;
    const auto found = std::find_if(order.cbegin(), order.cend(), [fieldId](const CustomFormField &f) { return f.id == fieldId; });
    const qsizetype index = found - order.cbegin();
    const qsizetype other = index + step;
    if (found == order.cend() || other < 0 || other >= order.size())
        co_return std::nullopt;
    order.swapItemsAt(index, other);
    current_->fields = order;
    reordering_ = true;
    Q_EMIT changed();
    QList<qint64> ids;
    for (const CustomFormField &field : order)
        ids.append(field.id);
    Json body = CustomFieldsArea::orderBody(ids);
    const qint64 formId = current_->id;
    std::optional<QString> failure;
    try {
        co_await ApiClient::instance().post(formPath(formId) + QStringLiteral("/fields/reorder"), std::move(body));
    } catch (const ApiException &e) {
        failure = e.error;
    }
    if (!self)
        co_return failure;
    // The server keeps its own order after a refusal: show that one, unless
    // the user has left the form meanwhile (Back, or another form opened).
    if (failure && current_ && current_->id == formId)
        co_await showForm(formId);
    if (!self)
        co_return failure;
    reordering_ = false;
    Q_EMIT changed();
    co_return failure;
}

QCoro::Task<std::optional<QString>> CustomFormsArea::saveTranslations(qint64 formId, FormTranslations texts)
{
    Json body = texts.body();
    co_return co_await api::refusalOf(ApiClient::instance().put(formPath(formId) + QStringLiteral("/i18n"), std::move(body)));
}

QCoro::Task<Fetched<CustomForm>> CustomFormsArea::aiTranslate(qint64 formId)
{
    try {
        const Json empty = Json::object();
        co_await ApiClient::instance().post(formPath(formId) + QStringLiteral("/ai-translate"), empty);
    } catch (const ApiException &e) {
        Fetched<CustomForm> refused;
        refused.failure = e.error;
        co_return refused;
    }
    co_return co_await fetchForm(formId);
}

Json CustomFormsArea::aiBuilderBody(const QString &prompt, std::optional<qint64> formId)
{
    Json body = Json::object();
    body["prompt"] = prompt.trimmed();
    if (formId)
        body["form_id"] = *formId;
    return body;
}

QCoro::Task<Fetched<AiBuildSummary>> CustomFormsArea::runAiBuilder(QString prompt, std::optional<qint64> formId)
{
    Json body = aiBuilderBody(prompt, formId);
    Fetched<AiBuildSummary> built;
    try {
        const Json reply = co_await ApiClient::instance().post(kForms + QStringLiteral("/ai-builder"), std::move(body));
        built.value = AiBuildSummary::of(dataObject(reply).value_or(Json::object()));
    } catch (const ApiException &e) {
        built.failure = e.error;
        co_return built;
    }
    refreshMenu();
    co_return built;
}

void CustomFormsArea::refreshMenu()
{
    if (AppState *state = AppState::instance())
        utils::detached(state->refreshCustomFormsMenu(), "custom form menu");
}
