#include "widgets/form/form_save.h"

#include "areas/requests/path_requests.h"
#include "i18n/i18n.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"

#include <QPointer>
#include <QWidget>

FormSave::FormSave(Target target, QObject *parent)
    : QObject(parent), target_(std::move(target)), edit_(target_.editId.has_value())
{
}

FormSave::FormSave(AreaSave save, bool edit, QObject *parent) : QObject(parent), areaSave_(std::move(save)), edit_(edit) {}

QString FormSave::path() const
{
    if (areaSave_)
        return QString();
    if (target_.method == Method::byEditId && target_.editId)
        return target_.path + QLatin1Char('/') + QString::number(*target_.editId);
    return target_.path;
}

bool FormSave::sendsPut() const { return target_.method == Method::put || target_.editId; }

void FormSave::submit(const std::function<Json()> &body)
{
    if (busy_ || (check_ && !check_()))
        return;
    setBusy(true);
    utils::detached(send(areaSave_ ? Json() : body()), "form save");
}

QCoro::Task<> FormSave::send(Json body)
{
    QPointer self(this);
    const QString where = path();
    const bool put = sendsPut();
    std::optional<QString> refusal;
    std::optional<ApiException> failure;
    Json reply;
    try {
        if (proceed_) {
            const bool proceed = co_await proceed_(body);
            if (!self)
                co_return;
            if (!proceed) {
                setBusy(false);
                co_return;
            }
        }
        if (areaSave_) {
            refusal = co_await areaSave_();
        } else {
            const auto verb = put ? path_requests::Verb::put : path_requests::Verb::post;
            path_requests::Saved done = co_await path_requests::save(verb, where, std::move(body));
            reply = std::move(done.reply);
            failure = std::move(done.failure);
        }
    } catch (const ApiException &e) {
        failure = e;
    } catch (...) {
        // Not the server's refusal, but the form must not stay locked.
        if (self)
            setBusy(false);
        throw;
    }
    if (!self)
        co_return;
    if (!failure && !refusal) {
        announceSaved(reply);
        if (staysOpen_)
            setBusy(false);
        Q_EMIT saved();
        co_return;
    }
    setBusy(false);
    // No ?: here: GCC 12 destroys the temporaries of one in a coroutine twice.
    QString text = refusal.value_or(QString());
    if (failure)
        text = failureText(*failure);
    Q_EMIT failed(text);
}

// A short word that it worked, over the window the form sits in.
void FormSave::announceSaved(const Json &reply) const
{
    if (quiet_)
        return;
    for (QObject *o = parent(); o; o = o->parent()) {
        if (auto *widget = qobject_cast<QWidget *>(o)) {
            const bool created = !isEdit() && (areaSave_ || target_.method != Method::put);
            QString text = savedTextOf_ ? savedTextOf_(reply) : savedText_;
            if (text.isEmpty())
                text = i18n::tr(created ? "form.created" : "form.saved");
            SnackBar::enqueue(widget, text, std::nullopt, std::chrono::milliseconds(2500));
            return;
        }
    }
}

QString FormSave::failureText(const ApiException &failure) const
{
    return errorText_ ? errorText_(failure) : failure.error;
}

void FormSave::setBusy(bool busy)
{
    busy_ = busy;
    Q_EMIT busyChanged(busy);
}
