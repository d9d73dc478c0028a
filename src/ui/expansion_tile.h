#pragma once
// A section that opens and closes: a header row with an arrow, and the body
// under it, shown only while the section is open. Closed when made; says so
// each time it opens or closes.

#include <QWidget>

class Glyph;

class ExpansionTile final : public QWidget
{
    Q_OBJECT
public:
    // Takes both widgets; `name` is what screen readers call the header.
    ExpansionTile(QWidget *header, QWidget *body, const QString &name, QWidget *parent = nullptr);

    bool isExpanded() const { return expanded_; }
    void setExpanded(bool expanded);
    QWidget *header() const { return header_; }
    QWidget *body() const { return body_; }

Q_SIGNALS:
    void expandedChanged(bool expanded);

private:
    QWidget *header_;
    QWidget *body_;
    Glyph *down_;
    Glyph *up_;
    bool expanded_ = false;
};
