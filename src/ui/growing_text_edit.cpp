/*
 * Keeps the field's fixed height in step with the number of wrapped lines, held between two
 * bounds. A text change and a resize both lead to fit(), which counts the lines, turns them into
 * pixels and sets the height only when it differs. That check matters, because a new height brings
 * another resizeEvent() and so another fit().
 */
#include "ui/growing_text_edit.h"

#include <QKeyEvent>
#include <QTextBlock>
#include <QTextLayout>
#include <QtMath>

// The upper bound is raised to the corrected lower one, so (0, -1) becomes 1 and 1 and qBound()
// gets a valid range.
GrowingTextEdit::GrowingTextEdit(int minLines, int maxLines, Enter enter, QWidget *parent)
    : QPlainTextEdit(parent), minLines_(qMax(1, minLines)), maxLines_(qMax(minLines_, maxLines)), enter_(enter)
{
    setTabChangesFocus(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QPlainTextEdit::textChanged, this, &GrowingTextEdit::fit);
    fit();
}

int GrowingTextEdit::heightForLines(int lines) const
{
    // The frame, padding and viewport margins around the text do not change with the height.
    const int chrome = height() - viewport()->height();
    // When the viewport is as high as the widget the difference says nothing, and the frame alone
    // is counted.
    const int around = chrome > 0 ? chrome : 2 * frameWidth();
    return fontMetrics().lineSpacing() * lines + qCeil(2 * document()->documentMargin()) + around;
}

int GrowingTextEdit::textLines() const
{
    int lines = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines += qMax(1, block.layout() ? block.layout()->lineCount() : 1);
    return qMax(1, lines);
}

QSize GrowingTextEdit::sizeHint() const
{
    return {QPlainTextEdit::sizeHint().width(), heightForLines(qBound(minLines_, textLines(), maxLines_))};
}

QSize GrowingTextEdit::minimumSizeHint() const { return {0, sizeHint().height()}; }

void GrowingTextEdit::keyPressEvent(QKeyEvent *event)
{
    constexpr Qt::KeyboardModifiers held =
        Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier;
    const bool enterKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad modifier is not among the held ones, so the keypad's Enter submits too.
    if (enter_ == Enter::submits && enterKey && !(event->modifiers() & held)) {
        event->accept();
        Q_EMIT submitted();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void GrowingTextEdit::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    // Wrapping changes with the width, so the number of lines may too.
    fit();
}

void GrowingTextEdit::fit()
{
    const int lines = textLines();
    const int height = heightForLines(qBound(minLines_, lines, maxLines_));
    setVerticalScrollBarPolicy(lines > maxLines_ ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    if (height != this->height())
        setFixedHeight(height);
}
