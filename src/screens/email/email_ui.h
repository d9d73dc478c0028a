#pragma once
// Pieces the inbox and the thread view both use: icon buttons, the three
// states of a loaded body, and the load behind them.

#include "api/api_client.h"
#include "utils/json.h"

#include <QCoroTask>
#include <QStackedWidget>
#include <QString>
#include <functional>
#include <optional>

class QLabel;

namespace email_ui {

// The `data` of a GET, or the text of its ApiException (other failures are thrown).
struct Loaded {
    Json data;
    std::optional<QString> error;
};
QCoro::Task<Loaded> load(QString path, Query query = {});

} // namespace email_ui

// A loaded body: a spinner while loading, the error text over "common.retry"
// after a failed load, else the content. Children are named after `prefix`
// ("Spinner", "ErrorText", "Retry").
class LoadStack final : public QStackedWidget
{
    Q_OBJECT
public:
    LoadStack(const QString &prefix, int spinnerSize, std::function<void()> retry, QWidget *content,
              QWidget *parent = nullptr);
    void present(bool loading, const std::optional<QString> &error);

private:
    QLabel *errorText_;
};
