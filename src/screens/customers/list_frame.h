#pragma once
// The frame the paged lists of this folder share: the title with the page's
// buttons and a refresh, the search field, and the rows in a card whose
// StatusView shows loading, failure and nothing.

#include <QList>
#include <QString>
#include <functional>

class QFrame;
class QHBoxLayout;
class QLineEdit;
class QObject;
class QTimer;
class QWidget;
class StatusView;

namespace list_frame {

// The title, `actions`, then a refresh ("listRefresh") that runs `refresh` within `context`.
QHBoxLayout *heading(const QString &title, const QList<QWidget *> &actions, QObject *context,
                     std::function<void()> refresh);
// The search field ("listSearch"); each edit starts `pause` again.
QLineEdit *searchField(QTimer *pause);

struct Card {
    QFrame *frame = nullptr;
    StatusView *status = nullptr;
};
// `rows` inside a card, over a StatusView named after `prefix`; `retry` after a failure.
Card card(const QString &prefix, QWidget *rows, std::function<void()> retry);

} // namespace list_frame
