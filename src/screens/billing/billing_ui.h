#pragma once
// What the three billing pages build the same way: the scrolling page with
// its title, a framed section with an icon, the status pills of their fixed
// tables, a thin usage bar, read-only tables, the error alert of every action,
// and the texts with emphasised values.

#include "models/billing.h"
#include "widgets/entity_list.h"
#include "widgets/responsive_table.h"

#include <QColor>
#include <QMap>
#include <QString>
#include <QWidget>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace billing_ui {

// A page that scrolls as a whole, on the page background: its column, 20 px
// from every edge, starts with the title (21, bold) and the muted subtitle.
QVBoxLayout *scrollingPage(QWidget *page, const QString &objectName, const QString &title, const QString &subtitle);

struct SectionLook {
    std::optional<QColor> border{};   // `T::border` when none
    std::optional<QColor> title{};    // the icon in `T::accent` and the title in `T::text` when none
};
// An empty box whose column `slot` is filled (and refilled) later.
QWidget *slotBox(QVBoxLayout *&slot);

// A card with a header row (icon, bold title) over a divider and `body`.
QWidget *section(const QString &objectName, const QString &icon, const QString &title, QWidget *body,
                 SectionLook look = SectionLook());

// The status pills show the status in capitals, words apart ("PAST DUE").
// The status of the current plan, in the colour of its table.
PillInfo subscriptionPill(const QString &status);
// The status of an invoice, payment or limit request; "—" when empty.
PillInfo recordPill(const QString &status);
// The status of a support ticket; "—" when empty.
PillInfo ticketPill(const QString &status);
// The bar colour of a usage tone.
QColor toneColor(billing::UsageTone tone);

// A thin rounded bar on a `T::border` track, filled to `fraction` (0..1).
class UsageBar final : public QWidget
{
    Q_OBJECT
public:
    UsageBar(double fraction, QColor color, QWidget *parent = nullptr);
    double fraction() const { return fraction_; }
    QColor color() const { return color_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double fraction_;
    QColor color_;
};

// A read-only table in a page that scrolls by itself: the table at every
// width, as tall as its rows.
template <typename Row>
ResponsiveTable *readOnlyTable(const QString &objectName, QList<Row> rows, QList<TableColumnDef<Row>> columns)
{
    auto *table = new ResponsiveTable;
    table->setObjectName(objectName);
    TableSetup<Row> setup;
    setup.breakpoint = 0;
    setup.fitRows = true;
    setup.rows = std::move(rows);
    setup.columns = std::move(columns);
    table->configure(std::move(setup));
    return table;
}

// A centred progress circle of `size` px.
QWidget *spinner(const QString &objectName, int size);
// A money amount or "—" when none.
QString moneyOrDash(const std::optional<qint64> &minor, const QString &currency);
// A date by `format` (one of the i18n helpers), or "—" when none.
QString dateOrDash(const std::optional<QDateTime> &date, QString (*format)(const QDateTime &));

// The error alert of every action of these pages, titled "common.error"; not awaited.
void toast(QWidget *context, const QString &message);

// `text` with every "{name}" replaced by the value of `vars`, as rich text
// whose values are semi-bold; every piece is escaped, so the result shows
// the server's values as they are.
QString richVars(const QString &text, const QMap<QString, QString> &vars);

} // namespace billing_ui
