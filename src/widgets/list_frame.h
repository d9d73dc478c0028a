#pragma once
// The frame of a page that lists an area's rows a page at a time: the title
// (with a subtitle under it) with the page's buttons and a refresh, the search
// field, a strip of filter chips, and the rows in a card whose StatusView
// shows loading, failure and nothing. The owner puts a PagingBar under it.

#include <QList>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <utility>

class QButtonGroup;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QObject;
class QWidget;
class StatusView;

namespace list_frame {

struct Heading {
    QHBoxLayout *row = nullptr;
    QLabel *title = nullptr;   // "listTitle"; the owner may add a count (titleWithCount)
};
// The title, `subtitle` under it ("listSubtitle") when given, `actions`, then
// a refresh ("listRefresh") that runs `refresh` within `context`.
Heading heading(const QString &title, const QList<QWidget *> &actions, QObject *context,
                std::function<void()> refresh, const std::optional<QString> &subtitle = std::nullopt);
// "Title  ·  total" once the list counts a row, else the title alone.
QString titleWithCount(const QString &title, qint64 total);

// How long a list's search waits for typing to pause.
inline constexpr std::chrono::milliseconds kSearchPause{400};

// The search field ("listSearch"): what it holds goes to `search` once typing
// has paused for kSearchPause.
QLineEdit *searchField(std::function<void(const QString &text)> search);

// Chips of one choice: "common.all", then each (label, value) of `choices`,
// named "listChip<i>" from 0; "All" starts checked. A press hands `chosen`
// the chip's value, none for "All". In a strip that scrolls sideways.
QWidget *chips(const QList<std::pair<QString, QString>> &choices, QObject *context,
               std::function<void(std::optional<QString> value)> chosen);

struct Card {
    QFrame *frame = nullptr;
    StatusView *status = nullptr;
};
// `rows` inside a card, over a StatusView named after `prefix`; `retry` after
// a failure; `emptyText` ("common.noData" when none) for a list with no rows.
Card card(const QString &prefix, QWidget *rows, std::function<void()> retry,
          const std::optional<QString> &emptyText = std::nullopt);

} // namespace list_frame
