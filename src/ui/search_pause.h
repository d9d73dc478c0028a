#pragma once
// A search that goes out once typing pauses: each change of the field starts
// the wait again, and what the field holds when it ends is handed on.

#include <chrono>
#include <functional>

class QLineEdit;
class QString;

namespace ui {

// The wait lives with the field and ends with it.
void searchAfterPause(QLineEdit *field, std::chrono::milliseconds pause,
                      std::function<void(const QString &text)> search);

} // namespace ui
