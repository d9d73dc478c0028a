#pragma once
// Chips: small stadium-shaped toggles. A filter chip shows a check mark while
// selected; a ChipGroup lays chips out in wrapping rows and keeps the selection,
// any number (filter) or at most one (choice). A reader meets a chip as a
// toggle button, pressed while selected, or as a radio button when it is one
// choice of several (in an exclusive group).

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

class QButtonGroup;

class Chip final : public QAbstractButton
{
    Q_OBJECT
public:
    Chip(QString label, bool showCheckmark, QWidget *parent = nullptr);

    // An icon before the label (an action chip's), in its own colour.
    void setLeadingIcon(const QString &icon, const QColor &color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool checkmark_;
    QString icon_;
    QColor iconColor_;
};

struct ChipOption {
    QString value;
    QString label;
};

class ChipGroup final : public QWidget
{
    Q_OBJECT
public:
    enum class Mode { filter, choice };

    ChipGroup(QList<ChipOption> options, Mode mode, QWidget *parent = nullptr);

    // The selected values, in the order of the options.
    QStringList selected() const;
    void setSelected(const QStringList &values);
    Chip *chip(const QString &value) const;

Q_SIGNALS:
    void selectionChanged();

private:
    QList<ChipOption> options_;
    QList<Chip *> chips_;
    QButtonGroup *group_;
};
