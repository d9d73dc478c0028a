#pragma once
// A drop-down of stored codes shown by their labels: each entry's data is the
// code, so what is sent is the code whatever the label reads. A stored code
// that is none of the choices stays as an entry of its own.

#include <QString>
#include <QStringList>
#include <functional>

class QComboBox;

namespace ui {

QComboBox *codeChoice(const QString &objectName, const QString &accessibleName, const QStringList &codes,
                      const QString &current, const std::function<QString(const QString &)> &labelOf);
// Labelled by `i18n::codeLabel(labelPrefix, code)`.
QComboBox *codeChoice(const QString &objectName, const QString &accessibleName, const QStringList &codes,
                      const QString &current, const QString &labelPrefix);

} // namespace ui
