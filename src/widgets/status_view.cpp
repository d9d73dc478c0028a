/*
 * Switches a stack between spinner, error, empty and content pages, and carries the keyboard focus
 * across a reload. follow() reduces a list loader's state to the arguments of present(), which
 * picks one page and hands it to showPage(). Leaving the content with the focus inside it notes
 * the place in keptFocus_ and sets focusKept_; the next return to the content clears that flag and
 * starts restoreFocusLater(), which tries over a few event loop turns.
 */
#include "widgets/status_view.h"

#include "services/list_loader.h"
#include "ui/plain_label.h"
#include "ui/progress_spinner.h"
#include "widgets/endless_list.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

namespace {

// Turns the keyboard's place is looked for: the view fills the content after
// it asked for it to show, and what it adds shows a turn after that.
constexpr int kRestoreTurns = 4;

// Each call tries once and queues the next with one turn fewer, so a start of 4 gives at most four
// tries. The pointers are guarded because the view or the content may be deleted between turns.
void restoreFocusLater(QPointer<StatusView> view, QPointer<QWidget> content, tab_order::KeptFocus place,
                       QPointer<QWidget> dropped, int turns)
{
    QTimer::singleShot(0, view, [view, content, place, dropped, turns] {
        QWidget *now = QApplication::focusWidget();
        // Unless the user has put the keyboard somewhere meanwhile.
        if (!view || !content || (now && now != dropped && !view->isAncestorOf(now)))
            return;
        // The try works on a copy, so the next turn starts from the same noted place. A focus
        // widget that did not change counts as a failed try.
        tab_order::KeptFocus attempt = place;
        attempt.restore(content);
        if (QApplication::focusWidget() == now && turns > 1)
            restoreFocusLater(view, content, place, dropped, turns - 1);
    });
}

} // namespace

StatusView::StatusView(const QString &prefix, QWidget *content, std::function<void()> retry, StatusViewOptions options,
                       QWidget *parent)
    : QStackedWidget(parent), options_(std::move(options))
{
    auto *spinnerBox = new QWidget;
    auto *spinnerColumn = new QVBoxLayout(spinnerBox);
    auto *spinner = new ProgressSpinner(options_.spinnerSize);
    spinner->setObjectName(prefix + QStringLiteral("Spinner"));
    spinnerColumn->addWidget(spinner, 0, Qt::AlignCenter);
    spinnerPage_ = addWidget(spinnerBox);

    const endless_list::ErrorPage error = endless_list::errorPage(prefix);
    errorText_ = error.text;
    error.retry->setProperty("kind", QStringLiteral("primary"));
    error.retry->setAccessibleName(error.retry->text());
    connect(error.retry, &QPushButton::clicked, this, [retry = std::move(retry)] {
        if (retry)
            retry();
    });
    errorPage_ = addWidget(error.page);
    // Without an empty text emptyPage_ stays -1, and present() then shows the content for an empty
    // list.
    if (options_.emptyText)
        emptyPage_ = addWidget(endless_list::emptyPage(prefix, *options_.emptyText));
    contentPage_ = addWidget(content);
    setCurrentIndex(contentPage_);
}

// Loading wins over an error, and an error over emptiness.
void StatusView::present(bool loading, const std::optional<QString> &error, bool empty)
{
    if (loading) {
        showPage(options_.contentWhileLoading ? contentPage_ : spinnerPage_);
        return;
    }
    if (error) {
        errorText_->setText(*error);
        showPage(errorPage_);
        return;
    }
    showPage(empty && emptyPage_ >= 0 ? emptyPage_ : contentPage_);
}

QLabel *StatusView::emptyNote(const QString &objectName, const QString &text, EmptyNoteOptions options)
{
    QLabel *line = mutedLabel(text, 13);
    line->setObjectName(objectName);
    line->setWordWrap(true);
    if (options.centred)
        line->setAlignment(Qt::AlignCenter);
    if (options.minHeight > 0)
        line->setMinimumHeight(options.minHeight);
    if (options.italic) {
        QFont font = line->font();
        font.setItalic(true);
        line->setFont(font);
    }
    return line;
}

void StatusView::showPage(int page)
{
    if (page == currentIndex())
        return;
    QWidget *content = widget(contentPage_);
    const QWidget *focus = QApplication::focusWidget();
    if (currentIndex() == contentPage_ && focus && content->isAncestorOf(focus)) {
        // Noted before the switch, as hiding the content takes the focus out of it.
        keptFocus_.note(content);
        setCurrentIndex(page);
        // Meanwhile the keyboard waits here, not on whatever control comes next in the window.
        setFocus(Qt::OtherFocusReason);
        focusKept_ = true;
        droppedFocus_ = QApplication::focusWidget();
        return;
    }
    setCurrentIndex(page);
    // The flag is cleared only on the way to the content, so going from spinner to error and then
    // to content still restores the place.
    if (page != contentPage_ || !std::exchange(focusKept_, false))
        return;
    restoreFocusLater(this, widget(contentPage_), keptFocus_, droppedFocus_, kRestoreTurns);
}

void StatusView::follow(const ListLoader &list)
{
    // With 20 rows and a failed next page, the error is dropped and `empty` is false, so the rows
    // stay in view.
    const bool none = list.rows().isEmpty();
    present(list.isLoadingShown(), none ? list.error() : std::nullopt, none && !list.hasMore());
}
