#pragma once
// The save of a form over an area object, without widgets: the form's checks,
// a step before the save that may ask the server or the user, then the area's
// save, which reads the form's input when it runs. While a save runs a second
// one is ignored and `busyChanged` locks the form's buttons. The form closes
// only on `saved`; a refusal comes as `failed` with the area's text, and
// everything typed stays for another try. A save that worked says so in a
// snack bar over the form's window.

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class FormSave final : public QObject
{
    Q_OBJECT
public:
    // The form's checks before a save; false stops it (the check shows why).
    using Check = std::function<bool()>;
    // A step between the checks and the save that may ask the server or the
    // user (a duplicate check); false stops the save without a message.
    using Proceed = std::function<QCoro::Task<bool>()>;
    // An area object's save: the server's refusal text, or nothing once saved.
    using AreaSave = std::function<QCoro::Task<std::optional<QString>>()>;

    // `edit`: the save changes a stored record (the snack bar says "saved", not "created").
    FormSave(AreaSave save, bool edit, QObject *parent = nullptr);

    void setCheck(Check check) { check_ = std::move(check); }
    void setProceed(Proceed proceed) { proceed_ = std::move(proceed); }
    // What the snack bar says after a save that worked, for a form that names
    // its own (else "created" or "saved").
    void setSavedText(QString text) { savedText_ = std::move(text); }
    // The same, for a form whose text is known only once the save is through.
    using SavedTextOf = std::function<QString()>;
    void setSavedText(SavedTextOf textOf) { savedTextOf_ = std::move(textOf); }
    // No snack bar after a save that worked: the form closing says it.
    void setQuietWhenSaved() { quiet_ = true; }
    // For a form that stays open after a save that worked (an add row under
    // its list): the buttons unlock for the next one.
    void setStaysOpen() { staysOpen_ = true; }

    bool isBusy() const { return busy_; }
    bool isEdit() const { return edit_; }

    // Runs the check, the step before and the area's save; ignored while a save runs.
    void submit();

Q_SIGNALS:
    void busyChanged(bool busy);
    void saved();
    void failed(const QString &text);

private:
    QCoro::Task<> send();
    void announceSaved() const;
    void setBusy(bool busy);

    AreaSave areaSave_;
    bool edit_ = false;
    bool quiet_ = false;
    bool staysOpen_ = false;
    Check check_;
    Proceed proceed_;
    QString savedText_;
    SavedTextOf savedTextOf_;
    bool busy_ = false;
};
