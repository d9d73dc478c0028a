#pragma once
// The read-only page of one customer record (a request, an order, a delivery or
// a transaction): it loads the record itself and lays it out in titled cards.

#include "models/records.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>
#include <optional>

class QVBoxLayout;

class RecordDetailScreen final : public QWidget
{
    Q_OBJECT
public:
    // kind: the collection's path segment ("requests", "orders", "deliveries",
    // "transactions"); any other kind gets the generic layout.
    // Framed by a DialogShell when `parent` lies in a form route, else a page
    // with a title bar. The record loads at once, a single time.
    RecordDetailScreen(QString kind, int id, QString title, QWidget *parent = nullptr);

private:
    QCoro::Task<void> load();
    void rebuild();
    // The error text, the spinner or the kind's blocks.
    QWidget *buildBody();

    QString kind_;
    int id_;
    QString title_;
    bool hosted_;
    std::optional<RecordDetail> record_;   // none until loaded
    std::optional<QString> error_;   // set when the load was refused
    QVBoxLayout *slot_ = nullptr;
    QWidget *content_ = nullptr;
};

namespace record_detail {

// Opens the page in a form route (800 wide at most, closable by a click beside
// it, as tall as its content) and completes when it closes.
QCoro::Task<void> open(QWidget *parent, QString kind, int id, QString title);

} // namespace record_detail
