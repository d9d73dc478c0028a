#pragma once
// The views of one assistant reply: rich text built only from escaped runs,
// tables drawn as grids that scroll sideways in a narrow bubble, and a "view"
// button for each product the reply names (while the application offers
// product links).

#include "widgets/ai_chat/reply_markup.h"

#include <QColor>
#include <QLabel>
#include <QList>
#include <QString>
#include <QWidget>

class QPushButton;

namespace ai_chat {

// The reply's views in reading order, for a bubble whose text is `color`.
QList<QWidget *> renderChatHtml(const QString &reply, const QColor &color);

// The compact button that opens the product's detail sheet; not waited for.
QPushButton *productViewButton(qint64 productId);

// The rich text of runs: every run escaped, bold and italic as tags around it,
// line breaks kept. No text of the runs can become markup.
QString runsHtml(const QList<TextRun> &runs);

// A wrapping label as wide as its text needs, up to the width of the bubble
// it stands in, then as tall as the wrapped text.
class FitLabel final : public QLabel
{
public:
    explicit FitLabel(Qt::TextFormat format, QWidget *parent = nullptr);
    QSize sizeHint() const override;

private:
    int idealWidth() const;

    mutable QString measured_;
    mutable int ideal_ = 0;
};

// A table block: a grid with thin lines around and between the cells, the
// header row filled; every column as wide as its widest cell.
class TableGrid final : public QWidget
{
public:
    explicit TableGrid(const ReplyTable &table, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool hasHeader_;
};

} // namespace ai_chat
