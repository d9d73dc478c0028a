/*
 * Builds a rows card with a page bar under its lines, puts it into the column and wires the bar's
 * page requests to the given loader.
 */
#include "widgets/sup_paged_list.h"

#include "widgets/paging_bar.h"
#include "widgets/supplier_kit.h"

#include <QVBoxLayout>

namespace supplier_common {

SupPagedList supPagedList(QVBoxLayout *column, SupPagedListOptions options, std::function<void()> retry,
                          std::function<void(int page)> load)
{
    const SupRowsCard list = supRowsCard(options.prefix, options.emptyText, std::move(retry));
    // The lines get a layout of their own, so rebuilding them leaves the bar below in place.
    auto *rows = new QVBoxLayout;
    rows->setSpacing(0);
    list.rows->addLayout(rows);
    PagingBar *pager = supPagingBar(options.prefix, std::move(options.caption), options.shownOnOnePage);
    QObject::connect(pager, &PagingBar::pageWanted, pager, std::move(load));
    list.rows->addWidget(pager);
    column->addWidget(list.card);
    column->addStretch(1);
    return {list.card, rows, pager, list.status};
}

} // namespace supplier_common
