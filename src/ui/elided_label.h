#pragma once
// Plain text on one line (or a few), cut with an ellipsis when it does not
// fit; a cut text shows in full on hover, unless a tooltip of its own is set.

#include <QColor>
#include <QFont>
#include <QStringList>
#include <QWidget>

class ElidedLabel final : public QWidget
{
    Q_OBJECT
public:
    explicit ElidedLabel(QString text = QString(), QWidget *parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString &text);
    // True when the text is cut at the current width.
    bool isElided() const;
    // Wraps over at most `lines` lines, the last one cut (1 by default); a
    // line break of the text stays one.
    void setMaxLines(int lines);
    // The distance of wrapped lines as a multiple of the font's line spacing.
    void setLineHeight(double factor);
    // The lines as they show at a width, the last one with its ellipsis; none for no text.
    QStringList linesAt(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return lines_ > 1; }
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString shownAt(int width) const;
    int lineStep() const;

    QString text_;
    int lines_ = 1;
    double lineHeight_ = 1.0;
};

// `text` laid out in `width` px, kept to `lines` lines with an ellipsis on the
// last one when more would follow, and on any line a word longer than the
// width would overrun; the lines are joined by line breaks (a line break of
// the text stays one).
QString elideToLines(const QString &text, const QFont &font, int width, int lines);

// A line of the theme's font at `pixels` in `color`, as wide as its place
// allows (it never widens the row it is in).
ElidedLabel *elidedLine(const QString &text, double pixels, const QColor &color,
                        QFont::Weight weight = QFont::Normal);
