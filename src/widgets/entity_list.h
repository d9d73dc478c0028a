#pragma once
// The shared formatters of list cells: status pills and their colours, amounts
// of money and person names.

#include "i18n/dash.h"
#include "utils/json.h"

#include <QColor>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

class Pill;
class QWidget;

// What a status pill shows, as a value (table cells paint it, rows make a Pill of it).
struct PillInfo {
    QString label{};
    QColor color{};
    bool dot = true;

    bool operator==(const PillInfo &) const = default;
};

namespace entity_list {

// The statuses that have a colour, in table order. The entries in the accent
// colour take the accent of the theme in force at each call.
QList<std::pair<QString, QColor>> recordStatusColors();
// The colour of a status word: its table colour, or the accent when the table lacks it.
QColor statusColor(const QString &status);

// A status word as a pill: its "rec." translation (else the word) in its colour.
PillInfo statusPill(const QString &status);
// A record's status from its "status_name", "status_color" and "status" as
// read: the company's own status (name and colour) when it has one, else its
// status word, "pending" when it has none.
PillInfo recordStatusPill(const QString &statusName, const QString &statusColor, const QString &status);
Pill *makePill(const PillInfo &pill, QWidget *parent = nullptr);

// "#RGB" or "#RRGGBB" (the "#" optional, blanks around allowed) as an opaque colour.
std::optional<QColor> parseHexColor(const std::optional<QString> &text);

// Two decimals, commas between thousands, a blank and the currency ("AMD"
// when none is given; an empty one leaves nothing after the blank).
QString money(const Json &value, const Json &currency = Json());

// The two name parts joined by a blank, or the fallback when both are empty.
QString fullName(const Json &object, const char *firstKey, const char *lastKey,
                 const QString &fallback = i18n::kDash);

} // namespace entity_list
