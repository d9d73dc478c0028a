#pragma once
// The save of a form, without widgets: POST to the path for a new record, PUT
// to path + "/" + id for an edit (or PUT to the path itself for a resource that
// always exists). While a save runs a second one is ignored and `busyChanged`
// locks the form's buttons. The form closes only on `saved`; a refusal comes
// as `failed` with the text to show, and everything typed stays for another try.
// A save that worked says so in a snack bar over the form's window.

#include "utils/json.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class ApiException;

class FormSave final : public QObject
{
    Q_OBJECT
public:
    enum class Method { byEditId, put };
    struct Target {
        QString path;
        std::optional<qint64> editId;
        Method method = Method::byEditId;
    };
    // The form's checks before a save; false stops it (the check shows why).
    using Check = std::function<bool()>;
    // A step between the checks and the request that may ask the server or the
    // user (a duplicate check); false stops the save without a message.
    using Proceed = std::function<QCoro::Task<bool>(Json body)>;
    // The text a refusal shows; the server's `error` when none is set.
    using ErrorText = std::function<QString(const ApiException &failure)>;

    explicit FormSave(Target target, QObject *parent = nullptr);

    void setCheck(Check check) { check_ = std::move(check); }
    void setProceed(Proceed proceed) { proceed_ = std::move(proceed); }
    void setErrorText(ErrorText errorText) { errorText_ = std::move(errorText); }
    // What the snack bar says after a save that worked, for a form that names
    // its own (else "created" or "saved").
    void setSavedText(QString text) { savedText_ = std::move(text); }
    // The same, for a form whose text comes with the server's reply.
    using SavedTextOf = std::function<QString(const Json &reply)>;
    void setSavedText(SavedTextOf textOf) { savedTextOf_ = std::move(textOf); }

    bool isBusy() const { return busy_; }
    bool isEdit() const { return target_.editId.has_value(); }
    // Where the request goes.
    QString path() const;

    // Runs the check, then sends `body()`; ignored while a save runs.
    void submit(const std::function<Json()> &body);

Q_SIGNALS:
    void busyChanged(bool busy);
    void saved();
    void failed(const QString &text);

private:
    QCoro::Task<> send(Json body);
    bool sendsPut() const;
    QString failureText(const ApiException &failure) const;
    void announceSaved(const Json &reply) const;
    void setBusy(bool busy);

    Target target_;
    Check check_;
    Proceed proceed_;
    ErrorText errorText_;
    QString savedText_;
    SavedTextOf savedTextOf_;
    bool busy_ = false;
};
