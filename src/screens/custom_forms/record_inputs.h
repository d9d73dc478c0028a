#pragma once
// The pick fields of the records view and the record dialog: a day (from
// 1900-01-01 to 2100-01-01) and a time of day, each shown as a field that a
// click, Enter or Space opens the picker of; a set value has a clear button.

#include <QLineEdit>
#include <functional>

class QAction;

class PickField : public QLineEdit
{
    Q_OBJECT
public:
    using Changed = std::function<void(const QString &text)>;

    void setValue(const QString &text);
    void setOnChanged(Changed onChanged) { onChanged_ = std::move(onChanged); }

protected:
    // `pickName` and `clearName` name the trailing button's two roles.
    PickField(const QString &value, Changed onChanged, const QString &hint, QString idleIcon, QString pickName,
              QString clearName);
    // Opens the picker; a pick hands the new text on through `changed`.
    virtual void pick() = 0;
    void changed(const QString &text);

    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showTrailing();

    Changed onChanged_;
    QString idleIcon_;
    QString pickName_;
    QString clearName_;
    QAction *trailing_ = nullptr;
};

// "YYYY-MM-DD", "" when empty.
class DatePickField final : public PickField
{
    Q_OBJECT
public:
    DatePickField(const QString &value, Changed onChanged, const QString &hint = QString());

private:
    void pick() override;
};

// "HH:MM", "" when empty.
class TimePickField final : public PickField
{
    Q_OBJECT
public:
    TimePickField(const QString &value, Changed onChanged, const QString &hint = QString());

private:
    void pick() override;
};
