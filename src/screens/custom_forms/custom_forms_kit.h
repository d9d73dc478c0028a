#pragma once
// What every custom-forms screen and dialog shares: the presenter of their
// dialogs, the short message, the 65 form icons, the names of field types,
// the date part of a server time, opening an address, asking the shell for a
// page, and the small views they are built from. Texts go in translated;
// server texts are shown as plain text.

#include "ui/responsive.h"

#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QMargins>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

class Pill;
class QCheckBox;
class QComboBox;
class QFrame;
class QPushButton;
class QToolButton;
class QWidget;

namespace custom_forms_common {

// Opens a dialog that a click outside does not close, `width` wide (at least
// 320, at most the window less 48) and at most 92 % of the window high; its
// frame's close button gives none.
QCoro::Task<std::optional<QVariant>> showCfModalValue(QWidget *context, responsive::ContentBuilder build, double width);
template <typename R>
QCoro::Task<std::optional<R>> showCfModal(QWidget *context, responsive::ContentBuilder build, double width)
{
    const std::optional<QVariant> value = co_await showCfModalValue(context, std::move(build), width);
    co_return routeValueAs<R>(value);
}
// The presenter's options, for the widths tests measure.
responsive::AppModalOptions cfModalOptions(double width);

// The text of "pages.custom_forms." + key, the designer's and its dialogs' texts.
QString cfTr(const char *key);

// A short message at the bottom of the window for 3.5 s, with a green check,
// or a red sign for an error, in place of the one shown.
void cfToast(QWidget *context, const QString &message, bool error = false);

// The Material glyph of a form icon name; the list glyph for a name outside the 65.
QString cfIcon(const std::optional<QString> &name);
// The 65 form icon names, in the order the icon grid offers them.
QStringList cfIconNames();

// The display name of a field type: its text, or the type itself when it has none.
QString cfTypeLabel(const QString &type);
// The date part of a server time (its first ten characters).
QString cfShortDate(const std::optional<QString> &text);

// Awaits a change and shows its refusal as an error message, unless the
// context has gone meanwhile.
QCoro::Task<> cfReport(QWidget *context, QCoro::Task<std::optional<QString>> change);

// Opens an http(s), mailto: or tel: address in its default handler; anything
// else, or an address no handler takes, goes to the clipboard with a message.
void cfOpenUrl(QWidget *context, const QString &target);
// Asks the shell to show a page.
void cfOpenPage(const QString &pageId);

// ---- Views ------------------------------------------------------------------

// A pill of a text in a colour (muted when none).
Pill *cfBadge(const QString &text, const std::optional<QColor> &color = std::nullopt);
// An icon button; without a tap it is inert and drawn in the border colour.
QToolButton *cfIconBtn(const QString &objectName, const QString &icon, const QString &tooltip,
                       std::function<void()> onTap = {}, const std::optional<QColor> &color = std::nullopt,
                       bool danger = false);
// A filled button with a leading icon, and an outlined one.
QPushButton *cfPrimaryBtn(const QString &objectName, const QString &label, const QString &icon);
QPushButton *cfSecondaryBtn(const QString &objectName, const QString &label, const QString &icon = QString());
// The muted help line under an input.
QWidget *cfHelp(const QString &text);
// The empty state of a list: the icon faded over the centred text.
QWidget *cfEmpty(const QString &objectName, const QString &icon, const QString &text);

// A check box with its label; a change reports the new value.
QCheckBox *cfCheck(const QString &objectName, const QString &label, bool value, std::function<void(bool)> onChange);
// Inputs side by side, each an equal share, from 520 px of width; else one under the other.
QWidget *cfPair(const QList<QWidget *> &cells, int gap = 14);
// The frame's body padding of every custom-forms dialog.
QMargins cfBodyPadding();

// The head of a page: the title block with its buttons at the right, or
// under it (left-aligned) below `breakpoint` px of width.
QWidget *cfPageHead(QWidget *titleBlock, const QList<QWidget *> &actions, int breakpoint = 760);
// A rounded card 20 px inside the room it fills.
QWidget *cfPageCard(QWidget *content);
// A card of the narrow layout: a leading piece (or none), the title over a
// muted line, trailing pieces; a tap runs `onTap` when given.
QFrame *cfListCard(QWidget *leading, const QString &title, const QString &subtitle, const QList<QWidget *> &trailing,
                   const std::function<void()> &onTap);

struct CfItem {
    QVariant value;
    QString text;
};
// A drop-down of items that shows `value` only when an item holds it (else
// its hint and no selection); a choice reports the item's value.
QComboBox *cfDropdown(const QString &objectName, const QList<CfItem> &items, const QVariant &value,
                      std::function<void(const QVariant &)> onChange, const QString &hint = QString());

} // namespace custom_forms_common
