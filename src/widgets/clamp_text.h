#pragma once
// A possibly long text on one line, cut at a word boundary near a character
// limit and followed by an accent ellipsis that opens the whole text.

#include <QCoroTask>
#include <QString>
#include <QWidget>

struct TableCell;

class ClampText final : public QWidget
{
    Q_OBJECT
public:
    struct Piece {
        QString text;          // what the line shows before any ellipsis
        bool clamped = false;  // cut: shows the ellipsis and opens the whole text on click
    };
    // Characters are UTF-16 code units; a blank within the last `wordSlack`
    // characters of the cut moves the cut back to it.
    static Piece clamp(const QString &text, int maxChars, int wordSlack = kWordSlack);
    // The dialog with the whole text, selectable, over `context`'s window.
    static QCoro::Task<> openFull(QWidget *context, QString text);
    static constexpr int kWordSlack = 12;
    // The clamped text as a table cell; a click on a cut text opens the whole of it.
    static TableCell tableCell(const QString &text, int maxChars, int wordSlack = kWordSlack);

    ClampText(QString text, int maxChars, QWidget *parent = nullptr);

    QString fullText() const { return trimmed_; }
    Piece piece() const { return piece_; }
    bool isClickable() const { return piece_.clamped; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString trimmed_;
    Piece piece_;
};
