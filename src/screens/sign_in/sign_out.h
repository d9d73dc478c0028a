#pragma once
// Signing out from anywhere in the shell asks first, the same way each time.

#include <QCoroTask>

class QWidget;

namespace sign_out {

// Asks over `context` and, once confirmed, signs out; the root view then
// replaces the shell, and `context` with it.
QCoro::Task<> confirmSignOut(QWidget *context);

} // namespace sign_out
