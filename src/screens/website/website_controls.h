#pragma once
// The small controls the website screens are built from: the top-bar and
// card buttons of the pages list, the state badges, and the section, switch,
// field, drop-down, tab and code pieces that the address dialog, the
// template import and the page editor share.

#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

class ExpansionTile;
class Pill;
class QFrame;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class SwitchToggle;

namespace website_ui {

// The looks of a top-bar button.
enum class TopBtnKind {
    ghost,     // the field colour with a border, icon and label in the text colour
    gold,      // an amber gradient, dark icon and label
    primary,   // filled blue, white icon and label
};

// A rounded top-bar button with its icon and label.
QPushButton *topButton(const QString &objectName, const QString &label, const QString &icon, TopBtnKind kind);

// A button of a card's bottom row: icon and label in `color`; an inactive one
// (no action for this user) is faded in the muted colour and takes no click.
QPushButton *cardButton(const QString &objectName, const QString &icon, const QString &label, const QColor &color,
                        bool active);

// A small pill showing `text` in capitals, bold, in `textColor` on `background`.
Pill *badge(const QString &text, const QColor &background, const QColor &textColor);
enum class PageState { home, published, draft };
// "Home" in amber, "Published" in green, "Draft" in grey.
Pill *stateBadge(PageState state);

// A titled part of a form: the title in small bold capitals after an
// optional icon in the accent colour, the content below.
QWidget *section(const QString &title, const QString &icon, QWidget *content);

// A bordered box whose header (icon, title, an optional trailing piece and a
// chevron) opens and closes the content; closed when made.
ExpansionTile *collapsible(const QString &icon, const QString &title, QWidget *content,
                           std::optional<QColor> iconColor = std::nullopt, QWidget *trailing = nullptr);

// The compact switch of a setting, its label beside it.
SwitchToggle *toggle(const QString &objectName, const QString &label, bool value);

// A one-line field with its hint; `prefix` (a fixed "/", say) shows before the
// text in a muted monospace type. Put it under its caption with ui::labeled.
QLineEdit *lineField(const QString &objectName, const QString &text, const QString &hint,
                     const QString &prefix = QString());
// A field of `lines` lines of text.
QPlainTextEdit *textField(const QString &objectName, const QString &text, const QString &hint, int lines);

// A full-width drop-down of (value, label) items, `current` chosen.
QComboBox *dropdown(const QString &objectName, const QList<std::pair<QString, QString>> &items,
                    const QString &current);

// A tab of the editor's bars: while checked in the accent colour over an
// accent underline with a heavier label, else slate grey.
QPushButton *tabButton(const QString &objectName, const QString &icon, const QString &label);

// A dark code area (HTML, CSS, JS) in a monospace type at a roomy line height.
QPlainTextEdit *codeField(const QString &objectName, const QString &hint);
// Puts `code` into a code area, keeping its line height.
void setCode(QPlainTextEdit *field, const QString &code);

// A 1 px upright line in the border colour, between items of a row.
QFrame *verticalDivider();

// A failed action of these screens: its text in an error alert titled "Error".
QCoro::Task<> showFailure(QWidget *context, QString message);

// Publishes a page (the server's refusal text, or nothing once published).
using Publish = std::function<QCoro::Task<std::optional<QString>>()>;
struct OpenedPage {
    bool published = false;           // the draft was published on the way
    std::optional<QString> failure;   // the publishing or the opening failed: its text
};
// Opens a page's public address in the browser. Without one the warning
// "wp.needDomainFirst" titled `title` says what is missing; a draft is first
// published once the user agreed, when the user may edit pages (anyone else
// opens the address as it is). The caller shows the failure.
QCoro::Task<OpenedPage> openInBrowser(QWidget *context, std::optional<QString> url, bool published, QString title,
                                      Publish publish);

} // namespace website_ui
