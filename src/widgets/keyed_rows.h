#pragma once
// A scrolling column of rows, a widget each, that follows its list through
// reloads without starting over: a row equal to the one shown under its key
// keeps its widget, a changed row gets a new widget in its place, rows that
// went are removed, and the scroll place stays where the user left it. For
// short lists whose rows hold controls (a reply box, buttons); long lists
// paint their rows (EndlessList, ResponsiveTable).

#include <QHash>
#include <QList>
#include <QScrollArea>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

class QVBoxLayout;

class KeyedColumn : public QScrollArea
{
    Q_OBJECT
public:
    explicit KeyedColumn(const QString &objectName, QWidget *parent = nullptr);

    // The column the rows sit in, for its margins and spacing.
    QVBoxLayout *column() const { return column_; }
    // The widget shown for a row's key, none when no such row is shown.
    QWidget *rowWidget(const QString &key) const { return widgets_.value(key); }
    const QStringList &keys() const { return keys_; }
    // Atop the rows while there are rows (a refresh control); the column owns it.
    void setLeading(QWidget *leading);
    // In place of the rows while there are none; the column owns it.
    void setEmpty(QWidget *empty);

    // Makes what stands between two rows (a divider), as many as needed.
    std::function<QWidget *()> separator;
    // Runs on a row's widget before it goes, to take out what outlives it.
    std::function<void(QWidget *)> retiring;

protected:
    // Shows the rows of `keys` (unique) in that order: `fresh(i)` makes the
    // widget of row i when it is new or changed, or gives none to keep the
    // one shown under its key.
    void arrange(const QStringList &keys, const std::function<QWidget *(qsizetype)> &fresh);

private:
    void retire(QWidget *widget);
    void relayout();

    QVBoxLayout *column_;
    QHash<QString, QWidget *> widgets_;
    QStringList keys_;
    QList<QWidget *> separators_;
    QWidget *leading_ = nullptr;
    QWidget *empty_ = nullptr;
};

// The column over rows of one type, told apart by `key` and compared with ==.
template <typename Row>
class KeyedRows final : public KeyedColumn
{
public:
    using Key = std::function<QString(const Row &)>;
    using Make = std::function<QWidget *(const Row &)>;

    KeyedRows(const QString &objectName, Key key, Make make, QWidget *parent = nullptr)
        : KeyedColumn(objectName, parent), key_(std::move(key)), make_(std::move(make))
    {
    }

    // Rows that share a key are told apart by their order among themselves.
    void present(const QList<Row> &rows)
    {
        QStringList keys;
        keys.reserve(rows.size());
        QHash<QString, int> seen;
        for (const Row &row : rows) {
            const QString key = key_(row);
            const int earlier = seen[key]++;
            keys.append(earlier ? key + u'\x1f' + QString::number(earlier) : key);
        }
        arrange(keys, [this, &keys, &rows](qsizetype i) -> QWidget * {
            const auto shown = shown_.constFind(keys.at(i));
            return shown != shown_.cend() && *shown == rows.at(i) ? nullptr : make_(rows.at(i));
        });
        shown_.clear();
        for (qsizetype i = 0; i < rows.size(); ++i)
            shown_.insert(keys.at(i), rows.at(i));
    }

private:
    Key key_;
    Make make_;
    QHash<QString, Row> shown_;
};
