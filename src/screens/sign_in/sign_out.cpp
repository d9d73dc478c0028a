/*
 * Asks for confirmation in a danger-type dialog, then logs out through AppState; a std::exception
 * from either step is logged here and does not reach the caller.
 */
#include "screens/sign_in/sign_out.h"

#include "i18n/i18n.h"
#include "state/app_state.h"
#include "widgets/app_dialog.h"

#include <QPointer>
#include <QWidget>

namespace sign_out {

QCoro::Task<> confirmSignOut(QWidget *context)
{
    // The coroutine is suspended while the dialog is open, and the widget may be destroyed
    // meanwhile; the pointer then reads null and no logout follows.
    QPointer guard(context);
    try {
        const app_dialog::ConfirmOptions options{.title = i18n::tr("settings.signOut"), .type = ConfirmType::danger};
        const bool confirmed = co_await app_dialog::showAppConfirm(context, i18n::tr("settings.signOutConfirm"),
                                                                   i18n::tr("settings.signOut"), options);
        if (!guard || !confirmed)
            co_return;
        if (AppState *state = AppState::instance())
            co_await state->logout();
    } catch (const std::exception &e) {
        qWarning("sign-out failed: %s", e.what());
    }
}

} // namespace sign_out
