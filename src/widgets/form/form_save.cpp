/*
 * Drives one save from submit to `saved` or `failed`. The check runs at once; the optional step
 * before and the area's save follow in a coroutine while `busy_` turns away further submits.
 */
#include "widgets/form/form_save.h"

#include "i18n/i18n.h"
#include "ui/snack_bar.h"
#include "utils/detached.h"

#include <QPointer>
#include <QWidget>

FormSave::FormSave(AreaSave save, bool edit, QObject *parent) : QObject(parent), areaSave_(std::move(save)), edit_(edit) {}

void FormSave::submit()
{
    if (busy_ || (check_ && !check_()))
        return;
    setBusy(true);
    utils::detached(send(), "form save");
}

QCoro::Task<> FormSave::send()
{
    // The form may be deleted while the coroutine is suspended, so `self` is tested before members
    // are touched again.
    QPointer self(this);
    std::optional<QString> refusal;
    try {
        if (proceed_) {
            const bool proceed = co_await proceed_();
            if (!self)
                co_return;
            if (!proceed) {
                setBusy(false);
                co_return;
            }
        }
        refusal = co_await areaSave_();
    } catch (...) {
        // Not the server's refusal, but the form must not stay locked.
        if (self)
            setBusy(false);
        throw;
    }
    if (!self)
        co_return;
    if (!refusal) {
        // Announced first, as a listener of `saved` may close the form. Unless the form stays
        // open, `busy_` remains true, so no second save can start meanwhile.
        announceSaved();
        if (staysOpen_)
            setBusy(false);
        Q_EMIT saved();
        co_return;
    }
    setBusy(false);
    Q_EMIT failed(*refusal);
}

// A short word that it worked, over the window the form sits in.
void FormSave::announceSaved() const
{
    if (quiet_)
        return;
    for (QObject *o = parent(); o; o = o->parent()) {
        if (auto *widget = qobject_cast<QWidget *>(o)) {
            // The function wins over the fixed text; an empty result falls back to the standard
            // words.
            QString text = savedTextOf_ ? savedTextOf_() : savedText_;
            if (text.isEmpty())
                text = i18n::tr(isEdit() ? "form.saved" : "form.created");
            SnackBar::enqueue(widget, text, std::nullopt, std::chrono::milliseconds(2500));
            return;
        }
    }
}

void FormSave::setBusy(bool busy)
{
    busy_ = busy;
    Q_EMIT busyChanged(busy);
}
