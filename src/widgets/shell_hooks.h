#pragma once
// What the shell and the settings page reach of other screen sets without
// including them: the overlay of the live calls and the sign-out question.
// The start-up registers both; until then there is no overlay and no question.

#include <QCoroTask>
#include <functional>

class QWidget;

namespace shell_hooks {

// Makes the overlay of the live calls (no parent; the shell adopts it).
using OverlayMaker = std::function<QWidget *()>;
void setCallOverlay(OverlayMaker make);
// A new overlay, or none when no maker is registered.
QWidget *makeCallOverlay();

// Asks over `context` and, once confirmed, signs out.
using SignOut = std::function<QCoro::Task<>(QWidget *context)>;
void setSignOut(SignOut signOut);
QCoro::Task<> signOut(QWidget *context);

} // namespace shell_hooks
