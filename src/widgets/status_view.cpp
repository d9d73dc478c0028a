#include "widgets/status_view.h"

#include "services/list_loader.h"
#include "ui/progress_spinner.h"
#include "widgets/endless_list.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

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
    if (options_.emptyText)
        emptyPage_ = addWidget(endless_list::emptyPage(prefix, *options_.emptyText));
    contentPage_ = addWidget(content);
    setCurrentIndex(contentPage_);
}

void StatusView::present(bool loading, const std::optional<QString> &error, bool empty)
{
    if (loading) {
        setCurrentIndex(options_.contentWhileLoading ? contentPage_ : spinnerPage_);
        return;
    }
    if (error) {
        errorText_->setText(*error);
        setCurrentIndex(errorPage_);
        return;
    }
    setCurrentIndex(empty && emptyPage_ >= 0 ? emptyPage_ : contentPage_);
}

void StatusView::follow(const ListLoader &list)
{
    const bool none = list.rows().isEmpty();
    present(list.isLoadingShown(), none ? list.error() : std::nullopt, none && !list.hasMore());
}
