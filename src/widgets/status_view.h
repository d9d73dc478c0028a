#pragma once
// The body of a view over loaded data: a spinner while it loads, the failure's
// text over "common.retry" after a load that failed, a line saying there is
// nothing when a list came back empty, else the content. Children are named
// after `prefix` ("Spinner", "ErrorText", "Retry", "None").
//
// Lists that grow a page at a time keep their content in view while a page
// loads (their own last row spins), and show a failure there once rows exist.
// The keyboard's place in the content outlasts a reload.

#include "ui/tab_order.h"

#include <QPointer>
#include <QStackedWidget>
#include <QString>
#include <functional>
#include <optional>

class ListLoader;
class QLabel;

// A line saying there is nothing, in the place of a short list inside a card,
// where a whole empty page would be too much: muted, wrapped.
struct EmptyNoteOptions {
    bool centred = false;
    int minHeight = 0;     // the height of what it stands in for (a chart), if any
    bool italic = false;   // a note about the data (none yet), not about a list
};

struct StatusViewOptions {
    int spinnerSize = 36;
    std::optional<QString> emptyText{};   // none: an empty list is content too
    bool contentWhileLoading = false;     // an endless list spins in its own last row
};

class StatusView final : public QStackedWidget
{
    Q_OBJECT
public:
    StatusView(const QString &prefix, QWidget *content, std::function<void()> retry,
               StatusViewOptions options = StatusViewOptions(), QWidget *parent = nullptr);

    void present(bool loading, const std::optional<QString> &error, bool empty = false);
    // present() for a list: its failure counts while it has no rows, and it
    // is empty once no rows came and no page remains. A quiet reload keeps
    // what is shown.
    void follow(const ListLoader &list);

    static QLabel *emptyNote(const QString &objectName, const QString &text, EmptyNoteOptions options = {});

private:
    // Shows a page; the keyboard that was in the content comes back to its
    // place there once the content is shown again (a reload rebuilt it).
    void showPage(int page);

    StatusViewOptions options_;
    tab_order::KeptFocus keptFocus_;
    bool focusKept_ = false;
    QPointer<QWidget> droppedFocus_;   // where the focus went while the content was away
    QLabel *errorText_ = nullptr;
    int spinnerPage_ = -1;
    int errorPage_ = -1;
    int emptyPage_ = -1;
    int contentPage_ = -1;
};
