#pragma once
// The body the supplier module's paged lists share: the rows card with the
// lines over the page bar, and the start that keeps them showing the area.

#include "state/app_state.h"

#include <QObject>
#include <QString>
#include <functional>
#include <utility>

class PagingBar;
class QVBoxLayout;
class QWidget;
class StatusView;

namespace supplier_common {

struct SupPagedList {
    QWidget *card = nullptr;
    // One line a row, no spacing between them.
    QVBoxLayout *rows = nullptr;
    PagingBar *pager = nullptr;
    StatusView *status = nullptr;
};

struct SupPagedListOptions {
    QString prefix;
    QString emptyText;
    std::function<QString(int page, int pages, qint64 total)> caption;
    bool shownOnOnePage = false;
};

// The rows card named after `prefix` (as supRowsCard) with the module's page
// bar under the lines, at the end of `column` over a stretch. The status
// view's retry retries the area's page; the bar loads the page it asks for.
SupPagedList supPagedList(QVBoxLayout *column, SupPagedListOptions options, std::function<void()> retry,
                          std::function<void(int page)> load);

template <class Area>
SupPagedList supPagedList(QVBoxLayout *column, Area *area, SupPagedListOptions options)
{
    return supPagedList(
        column, std::move(options), [area] { area->retry(); }, [area](int page) { area->load(page); });
}

struct SupListSteps {
    std::function<void()> header;
    std::function<void()> rows;
    std::function<void()> present;
};

// Starts a list screen once its parts exist: `present` follows every change
// of the area, a change of the signed-in state (the actions and the lines
// follow the permissions) rebuilds the header and the lines, and the header
// is built, the area started and the page presented once now.
template <class Area>
void supStartList(QObject *screen, Area *area, const SupListSteps &steps)
{
    QObject::connect(area, &Area::changed, screen, steps.present);
    QObject::connect(AppState::instance(), &AppState::changed, screen, [steps] {
        steps.header();
        steps.rows();
    });
    steps.header();
    area->start();
    steps.present();
}

} // namespace supplier_common
