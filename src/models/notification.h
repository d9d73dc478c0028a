#pragma once
// Notifications of the bell.

#include "utils/json.h"

#include <QString>
#include <optional>

struct AppNotification {
    qint64 id = 0;
    QString title;
    std::optional<QString> message;
    bool isRead = false;

    static AppNotification fromJson(const Json &object);
};
