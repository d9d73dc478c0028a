#pragma once
// A deleted lead or customer as the archive lists it: who created, edited and
// deleted it, and when it went.

#include "utils/json.h"

#include <QDateTime>
#include <QString>
#include <optional>

struct ArchivedContact {
    qint64 id = 0;
    bool customer = false;   // else a lead
    QString name;            // first and last name, empty when both are
    QString email;
    QString mobile;
    QString phone;
    QString creator;
    QString updater;
    QString deleter;
    std::optional<QDateTime> deletedAt;

    static ArchivedContact fromJson(const Json &object);
};
