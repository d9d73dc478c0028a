#pragma once
// A round avatar showing the first letters of a name on a colour chosen from the
// name, used where there is no picture (or as a picture's fallback).

#include <QColor>
#include <QString>
#include <QWidget>
#include <optional>

class InitialsAvatar final : public QWidget
{
    Q_OBJECT
public:
    InitialsAvatar(QString name, int size, std::optional<QColor> color = std::nullopt,
                   QWidget *parent = nullptr);

    // The first letter (a whole grapheme: accents, emoji, flags kept intact) of
    // the first word and of the last, in upper case. Empty for a blank name.
    static QString initials(const QString &name);
    // A colour from a fixed set, the same for the same name in every run.
    static QColor colorFor(const QString &name);

    QString shownInitials() const { return initials_; }
    // Letters chosen by the caller's own rule, in place of those of the name.
    void setInitials(const QString &initials);
    QSize sizeHint() const override { return {size_, size_}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString initials_;
    QColor color_;
    int size_;
};
