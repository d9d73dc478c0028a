#include "screens/email/email_ui.h"

#include "i18n/i18n.h"
#include "models/readers.h"
#include "ui/plain_label.h"
#include "ui/progress_spinner.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

enum LoadPage { loadingPage, errorPage, contentPage };

} // namespace

namespace email_ui {

QCoro::Task<Loaded> load(QString path, Query query)
{
    Loaded loaded;
    try {
        const Json reply = co_await ApiClient::instance().get(path, query);
        loaded.data = models::member(reply, "data");
    } catch (const ApiException &e) {
        loaded.error = e.error;
    }
    co_return loaded;
}

} // namespace email_ui

LoadStack::LoadStack(const QString &prefix, int spinnerSize, std::function<void()> retry, QWidget *content,
                     QWidget *parent)
    : QStackedWidget(parent)
{
    auto *spinnerBox = new QWidget;
    auto *spinnerColumn = new QVBoxLayout(spinnerBox);
    auto *spinner = new ProgressSpinner(spinnerSize);
    spinner->setObjectName(prefix + QStringLiteral("Spinner"));
    spinnerColumn->addWidget(spinner, 0, Qt::AlignCenter);
    insertWidget(loadingPage, spinnerBox);

    auto *errorBox = new QWidget;
    auto *errorColumn = new QVBoxLayout(errorBox);
    errorColumn->addStretch(1);
    errorText_ = wrappedLabel(QString(), 13.5);
    errorText_->setObjectName(prefix + QStringLiteral("ErrorText"));
    errorText_->setAlignment(Qt::AlignCenter);
    errorColumn->addWidget(errorText_);
    auto *button = new QPushButton(i18n::tr("common.retry"));
    button->setObjectName(prefix + QStringLiteral("Retry"));
    button->setAccessibleName(button->text());
    connect(button, &QPushButton::clicked, this, [retry = std::move(retry)] { retry(); });
    errorColumn->addWidget(button, 0, Qt::AlignHCenter);
    errorColumn->addStretch(1);
    insertWidget(errorPage, errorBox);

    insertWidget(contentPage, content);
}

void LoadStack::present(bool loading, const std::optional<QString> &error)
{
    if (error)
        errorText_->setText(*error);
    setCurrentIndex(loading ? loadingPage : error ? errorPage : contentPage);
}
