#pragma once
// A drop-down of choices under headers: each header a bold, muted entry that
// cannot be chosen, the choices under it indented.

#include "widgets/bulk_message/bulk_message_rules.h"

#include <QList>
#include <QString>

class QComboBox;

namespace picker_combo {

// A new drop-down named `objectName`, showing no choice.
QComboBox *make(const QString &objectName);
// Replaces the entries; `current` is shown when an entry has it, else no choice.
void fill(QComboBox *combo, const QList<bulk_message::PickerEntry> &entries, const QString &current);

} // namespace picker_combo
