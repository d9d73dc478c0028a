#pragma once
// The first section of a new agent's form: the catalogue's templates found by a
// search and grouped by category, in a grid inside a fixed-height box. A tap
// hands the template to the form, which fills itself from it.

#include "models/agent.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace template_picker {

// Whether a template matches the search text (trimmed; names and descriptions
// in any letter case, keys only as written).
bool matches(const AgentTemplate &tmpl, const QString &search);

struct Columns {
    int count = 1;
    double width = 0;
};
// The columns for the inner width of the box: one per 235 px, 1 to 4, 10 px
// apart, and no more than the group has cards, so its cards fill the row.
Columns columnsFor(int innerWidth, int cards);

struct Group {
    QString title;      // empty: the single untitled group
    QString icon;
    QList<AgentTemplate> templates;
};
// The groups of the matching templates, in catalogue order; groups without templates are left out.
QList<Group> groups(const QList<AgentTemplate> &matching, const QList<AgentLabelled> &categories);

} // namespace template_picker

class TemplatePicker final : public QWidget
{
    Q_OBJECT
public:
    using Picked = std::function<void(const AgentTemplate &tmpl)>;

    TemplatePicker(QList<AgentTemplate> templates, QList<AgentLabelled> categories, Picked picked, QWidget *parent = nullptr);

    // The key of the marked card.
    void setMarked(const QString &key);
    QString title() const;
    QLineEdit *searchField() const { return search_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    QWidget *templateCard(const AgentTemplate &tmpl, double width);
    QWidget *groupTitle(const QString &icon, const QString &title);

    QList<AgentTemplate> templates_;
    QList<AgentLabelled> categories_;
    Picked picked_;
    QString marked_;
    int builtWidth_ = -1;
    QLabel *title_;
    QLineEdit *search_;
    QScrollArea *scroll_;
};
