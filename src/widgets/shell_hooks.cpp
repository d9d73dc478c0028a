/*
 * Keeps two replaceable callbacks in function-local statics, built at first use, so setters and
 * callers share one instance of each.
 */
#include "widgets/shell_hooks.h"

namespace {

shell_hooks::OverlayMaker &callOverlay()
{
    static shell_hooks::OverlayMaker make;
    return make;
}

shell_hooks::SignOut &signOutHook()
{
    static shell_hooks::SignOut signOut;
    return signOut;
}

} // namespace

namespace shell_hooks {

void setCallOverlay(OverlayMaker make) { callOverlay() = std::move(make); }

QWidget *makeCallOverlay() { return callOverlay() ? callOverlay()() : nullptr; }

void setSignOut(SignOut signOut) { signOutHook() = std::move(signOut); }

QCoro::Task<> signOut(QWidget *context)
{
    // With no hook registered the coroutine finishes at once and the caller's await simply
    // continues.
    if (signOutHook())
        co_await signOutHook()(context);
}

} // namespace shell_hooks
