/*
 * Builds the widget side of a dialog form around a FormSave it owns. The constructor wires the
 * save's outcomes to the frame, setFrame then puts the form's body and buttons in a DialogShell,
 * and a click on a Save button runs submit. From there FormSave calls back into readyToSave, and
 * its signals lock the buttons, close the route or show the refusal. The free functions in `form`
 * do the same focusing, locking and laying out for widgets outside a FormFrame.
 */
#include "widgets/form/form_frame.h"

#include "i18n/i18n.h"
#include "ui/boxes.h"
#include "ui/busy_button.h"
#include "ui/icons.h"
#include "ui/modal_route.h"
#include "ui/responsive.h"
#include "ui/snack_bar.h"
#include "widgets/dialog_shell.h"
#include "widgets/form/field_problems.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Focuses a form's first input once, when the form is first shown.
class FirstShowFocus final : public QObject
{
public:
    // Parented to the form, so a form that is never shown still takes its filter along when it
    // goes.
    FirstShowFocus(QWidget *form, QWidget *first) : QObject(form), first_(first) { form->installEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && first_) {
            QWidget *first = first_.data();
            // Not when the form has gone again before the turn ends.
            QTimer::singleShot(0, first, [first] {
                if (first->isVisible())
                    first->setFocus(Qt::OtherFocusReason);
            });
            // Emptied at once because deleteLater leaves the filter installed until the event loop
            // runs; a second Show before then finds nothing to do.
            first_ = nullptr;
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> first_;
};

} // namespace

namespace form {

void focusOnFirstShow(QWidget *form, QWidget *first) { new FirstShowFocus(form, first); }

void lockWhileBusy(FormSave *save, const QList<QPushButton *> &buttons)
{
    for (QPushButton *button : buttons) {
        // The button is the connection's context, so a button deleted before the save leaves no
        // call behind.
        QObject::connect(save, &FormSave::busyChanged, button, [button](bool busy) {
            if (auto *busyButton = qobject_cast<BusyButton *>(button))
                busyButton->setBusy(busy);
            else
                button->setEnabled(!busy);
        });
    }
}

QWidget *sideBySide(const QList<QWidget *> &cells, const QList<int> &stretch)
{
    auto *row = new QWidget;
    auto *layout = ui::bareRow(row, 12);
    // A short `stretch` is filled up with 1: three cells with {2} get 2, 1 and 1.
    for (qsizetype i = 0; i < cells.size(); ++i)
        layout->addWidget(cells.at(i), i < stretch.size() ? stretch.at(i) : 1, Qt::AlignTop);
    return row;
}

} // namespace form

FormFrame::FormFrame(const char *objectName, FormSave::AreaSave save, bool edit, QWidget *parent, HeaderSave headerSave)
    : QWidget(parent), save_(new FormSave(std::move(save), edit, this))
{
    setObjectName(QString::fromLatin1(objectName));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // readyToSave is virtual and runs only on a submit, by when the derived form is fully
    // constructed.
    save_->setCheck([this] { return readyToSave(); });
    connect(save_, &FormSave::saved, this, [this] { responsive::closeRoute(this, true); });
    connect(save_, &FormSave::failed, this, &FormFrame::refused);
    if (headerSave == HeaderSave::none)
        return;
    headerSave_ = new BusyButton(QStringLiteral("recordSave"), 18);
    headerSave_->setLabel(i18n::tr("common.save"));
    headerSave_->setProperty("variant", QStringLiteral("text"));
    // Measured after the label is set, since the size hint depends on it; a short label still gets
    // 72 px.
    headerSave_->setMinimumWidth(qMax(headerSave_->sizeHint().width(), 72));
    setRoutePrimary(headerSave_);
    connect(headerSave_, &QPushButton::clicked, this, &FormFrame::submit);
    lockWhileBusy(headerSave_);
}

// `shell_` holds one frame at a time, so releaseFrame comes before a second call.
void FormFrame::setFrame(const QString &title, QWidget *body, QWidget *first, QWidget *footer, QMargins bodyPadding)
{
    if (first)
        form::focusOnFirstShow(this, first);
    QList<QWidget *> actions;
    if (headerSave_)
        actions.append(headerSave_);
    shell_ = new DialogShell(title, body, actions, footer, bodyPadding);
    layout()->addWidget(shell_);
}

void FormFrame::releaseFrame()
{
    // Deleted directly rather than by deleteLater, so nothing in the frame can still reach the
    // form's members afterwards. A second call does nothing.
    delete shell_;
    shell_ = nullptr;
}

void FormFrame::lockWhileBusy(QPushButton *button) { form::lockWhileBusy(save_, {button}); }

QWidget *FormFrame::cancelSaveFooter(const QString &prefix, const QString &saveIcon, const QString &saveLabel)
{
    auto *footer = new QWidget;
    auto *actions = new QHBoxLayout(footer);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->addStretch(1);
    auto *cancel = new QPushButton(i18n::tr("common.cancel"));
    cancel->setObjectName(prefix + QStringLiteral("Cancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    cancel->setAccessibleName(cancel->text());
    // In a QDialog an auto-default button answers Enter; both buttons opt out, so Enter in a field
    // doesn't press them.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, [this] { responsive::maybePop(this); });
    auto *save = new QPushButton(saveLabel.isEmpty() ? i18n::tr("common.save") : saveLabel);
    if (!saveIcon.isEmpty())
        save->setIcon(icons::icon(saveIcon, QColor(Qt::white)));
    save->setObjectName(prefix + QStringLiteral("Save"));
    save->setAccessibleName(save->text());
    save->setAutoDefault(false);
    setRoutePrimary(save);
    connect(save, &QPushButton::clicked, this, [this] { submit(); });
    lockWhileBusy(cancel);
    lockWhileBusy(save);
    actions->addWidget(cancel);
    actions->addWidget(save);
    return footer;
}

QWidget *FormFrame::saveFooter(QPushButton *save)
{
    connect(save, &QPushButton::clicked, this, [this] { submit(); });
    lockWhileBusy(save);
    setRoutePrimary(save);
    auto *footer = new QWidget;
    auto *actions = new QHBoxLayout(footer);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->addStretch(1);
    // Adding the button to the layout makes it a child of the footer, which owns it from here on.
    actions->addWidget(save);
    return footer;
}

void FormFrame::toast(const QString &text) { SnackBar::enqueue(this, text); }

void FormFrame::refused(const QString &text) { toast(text); }

// Focus goes to the input of the latest call, so a check that means the first fault to have it
// returns straight away with this result.
bool FormFrame::faultAt(QWidget *input, const QString &message)
{
    form::showProblem(input, message);
    form::focusProblem(input);
    return false;
}

void FormFrame::submit()
{
    save_->submit();
}
