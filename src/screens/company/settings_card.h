#pragma once
// The kit every card of the company settings page is made of:
//
// - SettingsCard, the frame: an icon, a title, an optional subtitle and an
//   optional control at the end of the title row, over the card's body;
// - ToggleRow, the compact bordered switch row cards lay out in a wrapping
//   grid (a FlowLayout), faded while off;
// - SwitchListRow, a switch with a title and a muted description under it;
// - SettingsBinding, what a card is given: the page's settings map (one
//   object, shared by every card, read at the card's start and written by
//   each save), the edit flag, and the card's saves through
//   company_settings_cards::saveCompanySettings, which go out in the order
//   asked, the last one winning, and put the card's controls back when the
//   server refused the newest value of a key.
//
// A card reads stored values through company_settings::settingList and
// settingBool (models/company_settings.h).

#include "utils/json.h"

#include <QCoroTask>
#include <QFrame>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QList>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>

class CompanySettingsArea;
class QScrollArea;
class QVBoxLayout;
class SwitchToggle;

class SettingsCard : public QFrame
{
    Q_OBJECT
public:
    // `icon` is a Material icon name; a blank subtitle shows no line.
    SettingsCard(const QString &objectName, const QString &icon, const QString &title,
                 const QString &subtitle = QString(), QWidget *parent = nullptr);

    // A control at the end of the title row (a search box, a button); taken over.
    void setTrailing(QWidget *trailing);
    // The column the card's content goes into, full width.
    QVBoxLayout *body() const { return body_; }

private:
    QVBoxLayout *titleRowEnd_ = nullptr;
    QVBoxLayout *body_;
};

// A switch with its label in a bordered box of a fixed width. The whole row
// shows faded while the switch is off, whether or not it can be worked.
class ToggleRow final : public QFrame
{
    Q_OBJECT
public:
    // `leading` (an icon, a flag) stands before the label and `trailing`
    // between the label and the switch; both optional and taken over.
    ToggleRow(const QString &objectName, const QString &label, bool value, bool enabled, int width,
              QWidget *leading = nullptr, QWidget *trailing = nullptr, QWidget *parent = nullptr);

    bool value() const;
    // Shows a value without reporting it.
    void setValue(bool value);
    SwitchToggle *toggle() const { return toggle_; }
    // Shown faded (the switch is off).
    bool faded() const;

Q_SIGNALS:
    // The user turned the switch.
    void toggled(bool value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fade();

    SwitchToggle *toggle_;
    QWidget *veil_;
};

// A dense row of a switch list: the title, a muted description under it, the
// switch at the end.
class SwitchListRow final : public QWidget
{
    Q_OBJECT
public:
    SwitchListRow(const QString &objectName, const QString &title, const QString &description, bool value,
                  bool enabled, QWidget *parent = nullptr);

    bool value() const;
    void setValue(bool value);
    SwitchToggle *toggle() const { return toggle_; }

Q_SIGNALS:
    void toggled(bool value);

private:
    SwitchToggle *toggle_;
};

namespace company_settings_cards {

// Saves keys of the settings map for a card, on the card's line of saves
// (CompanySettingsArea::saveSettings: the values go into the map first, then
// to the server as they are, in order). A refusal shows the server's text in
// a snack bar while the card is there. True once the server stored them.
QCoro::Task<bool> saveCompanySettings(QWidget *card, CompanySettingsArea *area, QList<std::pair<QString, Json>> values);

// The scrolling column of a company page, with room at its end for the
// assistant's round button over the corner; the page goes into `scroll`.
struct PageColumn {
    QScrollArea *scroll;
    QVBoxLayout *column;
};
PageColumn pageColumn(const QString &scrollName, int spacing);

} // namespace company_settings_cards

// What the page gives a setting card, kept by the card: the page's area (its
// map as it was when the card was made, and its saves) and the edit flag.
// When a refused save puts back one of `keys`, `reread` shows the map's values again.
class SettingsBinding final : public QObject
{
    Q_OBJECT
public:
    SettingsBinding(CompanySettingsArea *area, bool canManage, QWidget *card, QStringList keys,
                    std::function<void()> reread);

    bool canManage() const { return canManage_; }
    // The map's value of `key`; null when it has none.
    const Json &at(const char *key) const;
    // The whole map, for readers of several keys.
    const Json &map() const { return *settings_; }
    // Every save of the card goes out after the ones asked before it.
    QCoro::Task<bool> save(QString key, Json value) const;
    // Several keys of one change, sent in this order; a refused one stops the rest.
    QCoro::Task<bool> save(QList<std::pair<QString, Json>> values) const;
    // A save nobody awaits: its refusal shows itself and comes back through `reread`.
    void startSave(QString key, Json value) const;
    void startSave(QList<std::pair<QString, Json>> values) const;

private:
    QPointer<CompanySettingsArea> area_;
    std::shared_ptr<Json> settings_;
    bool canManage_;
    QWidget *card_;
};
