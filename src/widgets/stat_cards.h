#pragma once
// Headline numbers at the top of a page: a grid of cards whose values the
// screen worked out (StatCardsRow), and a strip that loads its own values with
// one statistics call (StatCardsBar).

#include "api/request_types.h"

#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>

class QBoxLayout;
class QFrame;
class QScrollArea;
class QVBoxLayout;
class StatsArea;

struct StatCard {
    QString label{};   // translated
    QString value{};   // formatted by the caller
    QString icon{};    // a Material icon name
    QColor color{};
};

// Columns of 240 px or more (at least two, at most one per card), 76 px rows,
// 10 px apart; as tall as its rows.
class StatCardsRow final : public QWidget
{
    Q_OBJECT
public:
    explicit StatCardsRow(QList<StatCard> cards, QWidget *parent = nullptr);

    // A row of `cards` named `objectName` added to `slot` in place of `row`
    // (none, or the former one: hidden at once and deleted later).
    static StatCardsRow *replace(QWidget *row, QBoxLayout *slot, QList<StatCard> cards, const QString &objectName);

    static int columnsFor(int width, int cardCount);
    QList<QFrame *> cards() const { return cards_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QList<QFrame *> cards_;
};

struct StatSpec {
    QString label{};       // translated
    QString key{};         // the member of the statistics object
    bool money = false;  // shown as an amount in "AMD"
};

// Loads the statistics of `path` (through its StatsArea) when made, and again on reload() (after the
// records they count changed). Until the first arrive, and for good when the
// call fails, it is hidden and takes no space.
class StatCardsBar final : public QWidget
{
    Q_OBJECT
public:
    StatCardsBar(QString path, QList<StatSpec> cards, QWidget *parent = nullptr);

    bool isLoaded() const { return loaded_; }
    // Reads the statistics again; the cards keep their values until the reply.
    void reload();
    // The value texts of the cards, in the order given (empty until loaded).
    QStringList valueTexts() const { return values_; }

protected:
    bool event(QEvent *event) override;

private:
    void fill();

    StatsArea *stats_;
    QList<StatSpec> cards_;
    QVBoxLayout *layout_;
    QScrollArea *scroll_ = nullptr;
    QStringList values_;
    bool loaded_ = false;
};

namespace stat_cards {

// A counter: the list's total, read with a "limit" of 1 from `pagination`
// (the number of rows received when the reply has none).
QCoro::Task<qint64> countOf(QString path, Query query = {});

} // namespace stat_cards
