/*
 * Feeds a field's text to a callback through a single-shot timer.
 */
#include "ui/search_pause.h"

#include <QLineEdit>
#include <QTimer>

namespace ui {

void searchAfterPause(QLineEdit *field, std::chrono::milliseconds pause,
                      std::function<void(const QString &text)> search)
{
    auto *wait = new QTimer(field);
    wait->setSingleShot(true);
    wait->setInterval(pause);
    // Starting a running timer begins it anew: with a 300 ms pause, changes at 0 and 200 ms search
    // once, at 500 ms.
    QObject::connect(field, &QLineEdit::textChanged, wait, qOverload<>(&QTimer::start));
    QObject::connect(wait, &QTimer::timeout, field, [field, search = std::move(search)] { search(field->text()); });
}

} // namespace ui
