#pragma once
// The frame every dialog form is drawn in, on its save step: the title bar
// (with a Save action unless the form has its own footer buttons) over a
// scrolling body and an optional footer. While a save runs every locked
// button is off; the route closes only once the server said yes, and a
// refusal shows its text with everything typed still in place.

#include "widgets/form/form_save.h"

#include <QList>
#include <QMargins>
#include <QWidget>

class BusyButton;
class DialogShell;
class QPushButton;

namespace form {

// Gives `first` the keyboard focus the first time `form` is shown, after the
// route or modal around it has placed its own.
void focusOnFirstShow(QWidget *form, QWidget *first);
// Keeps each button off while `save` runs; a busy button shows its circle.
void lockWhileBusy(FormSave *save, const QList<QPushButton *> &buttons);
// Fields side by side, aligned at the top, each with its stretch factor (1 when not given).
QWidget *sideBySide(const QList<QWidget *> &cells, const QList<int> &stretch = {});

} // namespace form

class FormFrame : public QWidget
{
    Q_OBJECT
public:
    bool isBusy() const { return save_->isBusy(); }

protected:
    enum class HeaderSave { shown, none };

    FormFrame(const char *objectName, FormSave::Target target, QWidget *parent,
              HeaderSave headerSave = HeaderSave::shown);
    // A form over an area object: its save runs the area's (see FormSave).
    FormFrame(const char *objectName, FormSave::AreaSave save, bool edit, QWidget *parent,
              HeaderSave headerSave = HeaderSave::shown);

    bool isEdit() const { return save_->isEdit(); }
    FormSave *saveStep() const { return save_; }
    // Builds the frame once the fields exist; `first` gets the focus when shown.
    void setFrame(const QString &title, QWidget *body, QWidget *first, QWidget *footer = nullptr,
                  QMargins bodyPadding = QMargins(16, 16, 16, 16));
    // Deletes the frame now, before the members it refers to go.
    void releaseFrame();
    // A button that is off while a save runs.
    void lockWhileBusy(QPushButton *button);
    // The footer of a form without a header Save: Cancel and Save at the
    // right, named `prefix` + "Cancel" and + "Save", both off while a save
    // runs; Save (led by the icon `saveIcon` when given, labelled `saveLabel`
    // in place of "common.save" when given) submits.
    QWidget *cancelSaveFooter(const QString &prefix, const QString &saveIcon = QString(),
                              const QString &saveLabel = QString());
    // The footer of a form whose one button is `save`, at the right: it
    // submits, is the route's primary action and is off while a save runs.
    QWidget *saveFooter(QPushButton *save);
    void toast(const QString &text);
    // Shows the refusal of a save: a snack bar over the form, unless the form shows it its own way.
    virtual void refused(const QString &text);
    // Shows what is wrong at `input` the way every form does, focuses it and
    // gives false, for a check to return.
    bool faultAt(QWidget *input, const QString &message);

    // Starts the save when no save runs and the form's checks pass.
    void submit();
    // The checks before a save; shows the first problem and returns false.
    virtual bool readyToSave() = 0;
    // The request body of a form that sends its own request.
    virtual Json body() const { return Json::object(); }

private:
    FormFrame(const char *objectName, FormSave *save, QWidget *parent, HeaderSave headerSave);

    FormSave *save_;
    DialogShell *shell_ = nullptr;
    BusyButton *headerSave_ = nullptr;
};
