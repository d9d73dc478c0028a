#pragma once
// A possibly long text on one line, cut at a word boundary near a character
// limit and followed by an accent ellipsis that opens the whole text.

#include <QCoroTask>
#include <QString>
#include <QWidget>

class ClampText final : public QWidget
{
    Q_OBJECT
public:
    struct Piece {
        QString text;          // what the line shows before any ellipsis
        bool clamped = false;  // cut: shows the ellipsis and opens the whole text on click
    };
    // Characters are UTF-16 code units.
    static Piece clamp(const QString &text, int maxChars);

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
    QCoro::Task<> showFull(QString text);

    QString trimmed_;
    Piece piece_;
};
