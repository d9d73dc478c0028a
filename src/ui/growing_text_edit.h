#pragma once
// A plain-text field that grows with its text from a least to a most number of
// lines and scrolls beyond that. Optionally Enter without a modifier submits
// instead of breaking the line (Shift, Ctrl, Alt or Meta with Enter still
// reach the field).

#include <QPlainTextEdit>

class GrowingTextEdit final : public QPlainTextEdit
{
    Q_OBJECT
public:
    enum class Enter { newLine, submits };

    GrowingTextEdit(int minLines, int maxLines, Enter enter = Enter::newLine, QWidget *parent = nullptr);

    // The height the field asks for with `lines` lines of text.
    int heightForLines(int lines) const;
    // The lines the text takes at the current width, at least one.
    int textLines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void submitted();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fit();

    int minLines_;
    int maxLines_;
    Enter enter_;
};
