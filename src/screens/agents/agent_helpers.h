#pragma once
// What the agent views share: the texts of agents, catalogue entries and runs
// in the UI language, and the status colours and chips of agents and runs.

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

struct Agent;
struct AgentLabelled;
struct AgentTemplate;
class QLabel;
class QToolButton;
class QWidget;

namespace agent_screens {

// The agent accent and the status colours of agents and runs.
inline constexpr QRgb kAccent = 0xFF6D5DF6;
inline constexpr QRgb kRed = 0xFFB91C1C;

// An opaque colour from "#RRGGBB" or "RRGGBB"; the accent for anything else.
QColor hexColor(const QString &text);
// The Material icon name for a catalogue icon name; the robot for unknown ones.
QString faIcon(const QString &name);
// The translated text of `key` with each "{name}" replaced, in the map's order.
QString trv(const QString &key, const QList<std::pair<QString, QString>> &values);
// The schedule of an agent in words.
QString schedText(const Agent &agent);
QColor statusColor(const QString &status);
// A small pill in the status colour.
QWidget *statusChip(const QString &status, const QString &label);
// A short local date and time, or "—".
QString fmtDt(const std::optional<QDateTime> &value);

// The two-language text `field` of a template, in the UI language.
QString tplText(const AgentTemplate &tmpl, const QString &field);
// The text of two languages in the UI language: an empty one gives way to the other.
QString inUiLanguage(const QString &hy, const QString &en);
// The label of a data-source key: its dictionary text, else the catalogue's.
QString srcLabel(const QString &key, const AgentLabelled *source = nullptr);
// The label of a catalogue entry in the UI language; `fallback` when it has none.
QString labelOf(const AgentLabelled &entry, const QString &fallback);
// The plain text of an e-mail's HTML: no style blocks, no tags, blanks folded.
QString stripHtml(const QString &html);

// The columns of the card grid for the width inside its margin: one per 360 px, 1 to 4.
int gridColumns(int width);
// The first character (a whole grapheme) of a text, upper-cased; "?" for an empty text.
QString avatarLetter(const QString &text);
// The first line of an agent's card: its role title, else its name, else the default role.
QString cardTitle(const Agent &agent);
// The channels of an agent as labels: e-mail unless "sms", SMS unless "email".
QStringList channelLabels(const Agent &agent);
// A run's stored channel ("email", "sms", "both") as its label.
QString runChannelLabel(const QString &channel);
// The next run of an agent: "—" unless it is active.
QString nextRunText(const Agent &agent);
// Milliseconds as seconds with one decimal and "s"; empty for 0 or less.
QString durationText(qint64 ms);

// A style sheet rule for a box of `objectName`: `color` at `fill` opacity inside,
// at `border` opacity around, with rounded corners.
QString tintedBox(const QString &objectName, const QColor &color, double fill, double border, int radius);
// The top bar of an agent sheet: the icon in the accent colour, the bold title
// (named `titleName`) and the close button at the end.
QWidget *sheetHeader(const QString &icon, const QString &title, const QString &titleName, QToolButton *close);
// The text colour of a widget that paints its own text.
void setInk(QWidget *widget, const QColor &color);
// A grey wrapped hint line of the agent form.
QLabel *hintLabel(const QString &text);
// A section of the agent form: the icon and the bold title, an optional grey hint, then the content.
QWidget *formSection(const QString &icon, QLabel *title, const QString &hint, QWidget *content);

} // namespace agent_screens
