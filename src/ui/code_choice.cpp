/*
 * Fills a combo box with one item per code, showing a label and carrying the code as item data.
 * The prefix overload only supplies a label function and delegates to the other.
 */
#include "ui/code_choice.h"

#include "i18n/i18n.h"

#include <QComboBox>

namespace ui {

QComboBox *codeChoice(const QString &objectName, const QString &accessibleName, const QStringList &codes,
                      const QString &current, const std::function<QString(const QString &)> &labelOf)
{
    auto *box = new QComboBox;
    box->setObjectName(objectName);
    box->setAccessibleName(accessibleName);
    QStringList all = codes;
    // A current code outside the list is still offered: codes a, b with current c give three
    // items, with index 2 selected.
    if (!current.isEmpty() && !all.contains(current))
        all.append(current);
    for (const QString &code : all)
        box->addItem(labelOf(code), code);
    // An empty current that is not among the codes gives index -1, so nothing is selected.
    box->setCurrentIndex(int(all.indexOf(current)));
    return box;
}

QComboBox *codeChoice(const QString &objectName, const QString &accessibleName, const QStringList &codes,
                      const QString &current, const QString &labelPrefix)
{
    return codeChoice(objectName, accessibleName, codes, current,
                      [labelPrefix](const QString &code) { return i18n::codeLabel(labelPrefix, code); });
}

} // namespace ui
