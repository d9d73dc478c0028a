#pragma once
// The save of a form, without widgets: POST to the path for a new record, PUT
// to path + "/" + id for an edit (or PUT to the path itself for a resource that
// always exists). While a save runs a second one is ignored and `busyChanged`
// locks the form's buttons. The form closes only on `saved`; a refusal comes
// as `failed` with the text to show, and everything typed stays for another try.
// A save that worked says so in a snack bar over the form's window.
//
// A form over an area object runs the area's save instead of a request of its
// own: the same check, step before it, locking and outcome, with the refusal
// text the area gives.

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
    // user (a duplicate check); false stops the save without a message. Before
    // an area's save it is handed an empty body.
    using Proceed = std::function<QCoro::Task<bool>(Json body)>;
    // The text a refusal shows; the server's `error` when none is set.
    using ErrorText = std::function<QString(const ApiException &failure)>;

    // An area object's save, reading the form's input when it runs: the
    // server's refusal text, or nothing once saved.
    using AreaSave = std::function<QCoro::Task<std::optional<QString>>()>;

    explicit FormSave(Target target, QObject *parent = nullptr);
    // `edit`: the save changes a stored record (the snack bar says "saved", not "created").
    FormSave(AreaSave save, bool edit, QObject *parent = nullptr);

    void setCheck(Check check) { check_ = std::move(check); }
    void setProceed(Proceed proceed) { proceed_ = std::move(proceed); }
    void setErrorText(ErrorText errorText) { errorText_ = std::move(errorText); }
    // What the snack bar says after a save that worked, for a form that names
    // its own (else "created" or "saved").
    void setSavedText(QString text) { savedText_ = std::move(text); }
    // The same, for a form whose text comes with the server's reply.
    using SavedTextOf = std::function<QString(const Json &reply)>;
    void setSavedText(SavedTextOf textOf) { savedTextOf_ = std::move(textOf); }
    // No snack bar after a save that worked: the form closing says it.
    void setQuietWhenSaved() { quiet_ = true; }
    // For a form that stays open after a save that worked (an add row under
    // its list): the buttons unlock for the next one.
    void setStaysOpen() { staysOpen_ = true; }

    bool isBusy() const { return busy_; }
    bool isEdit() const { return edit_; }
    // Where the request goes (empty for an area's save).
    QString path() const;

    // Runs the check, then sends `body()` (or runs the area's save); ignored while a save runs.
    void submit(const std::function<Json()> &body);

Q_SIGNALS:
    void busyChanged(bool busy);
    void saved();
    void failed(const QString &text);

private:
    // Sends `body`, or runs the area's save in place of the request.
    QCoro::Task<> send(Json body);
    bool sendsPut() const;
    QString failureText(const ApiException &failure) const;
    void announceSaved(const Json &reply) const;
    void setBusy(bool busy);

    Target target_;
    AreaSave areaSave_;
    bool edit_ = false;
    bool quiet_ = false;
    bool staysOpen_ = false;
    Check check_;
    Proceed proceed_;
    ErrorText errorText_;
    QString savedText_;
    SavedTextOf savedTextOf_;
    bool busy_ = false;
};
