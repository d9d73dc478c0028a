// A custom form's records view: a page whose records hold one value per
// field, every cell read as the table shows it, and the map's chips.
#include "scale.h"
#include "scale_session.h"

#include "custom_form_fixtures.h"

#include "screens/custom_forms/custom_form_view_screen.h"
#include "screens/custom_forms/records_map.h"
#include "widgets/responsive_table.h"

#include <QAbstractItemModel>
#include <QTableView>
#include <QTest>
#include <memory>
#include <string>

namespace {

// Registers two measurements with the scale harness while the program's globals are initialised,
// before main runs. Each registered function prepares its input untimed and returns a closure,
// which is the part that gets timed. The records measurement signs in and scripts a fake server's
// reply, so its closure covers showing the screen, waiting for its table, reading the cells and
// deleting the view. The map measurement only hands ready points to a card that already exists.
constexpr qint64 kFormId = 8;
constexpr int kRecords = 50;

// The record count stays fixed and only the width grows: 25 fields give 1250 values, 200 give
// 10000. Cell reads that searched a record's keys one by one would therefore quadruple per
// doubling instead of doubling.
Json recordsOfWidth(int fields)
{
    Json list = Json::array();
    for (int i = 0; i < fields; ++i) {
        Json field = Json::object();
        field["id"] = 1000 + i;
        field["field_key"] = "field_" + std::to_string(i);
        field["label"] = "Field " + std::to_string(i);
        field["field_type"] = "text";
        field["show_in_list"] = true;
        list.push_back(field);
    }
    Json records = Json::array();
    for (int r = 1; r <= kRecords; ++r) {
        Json data = Json::object();
        // Keys in the reverse order of the fields, as a server's map may give them.
        for (int i = fields - 1; i >= 0; --i)
            data["field_" + std::to_string(i)] = "value " + std::to_string(r) + "/" + std::to_string(i);
        Json record = Json::object();
        record["id"] = r;
        record["created_at"] = "2026-03-02 10:20:00";
        record["data"] = data;
        records.push_back(record);
    }
    Json data = Json::object();
    data["form"] = test::quoted("{'id': 8, 'name': 'Sites', 'icon': 'fa-city', 'settings': {}}");
    data["fields"] = list;
    data["records"] = records;
    data["total"] = kRecords;
    return test::envelope(data);
}

// Every cell of every shown part of the table, read as its painting reads it.
void readCells(QWidget *view)
{
    for (QTableView *part : view->findChildren<QTableView *>()) {
        const QAbstractItemModel *model = part->model();
        for (int r = 0; r < model->rowCount(); ++r)
            for (int c = 0; c < model->columnCount(); ++c)
                (void)model->data(model->index(r, c));
    }
}

const bool records = scale::addPath("custom form records (fields of 50 records)", 25, [](int size) {
    scale::Session &session = scale::session();
    (void)session.signInWith({QStringLiteral("custom_forms.view"), QStringLiteral("custom_forms.data.manage")});
    session.fake().onJson(QStringLiteral("GET"), test::custom_forms::recordsPath(kFormId), recordsOfWidth(size));
    return [&session] {
        auto *view = session.show(new CustomFormViewScreen(kFormId));
        (void)QTest::qWaitFor([view] { return view->findChild<ResponsiveTable *>(QStringLiteral("cfRecordsTable")); }, 10000);
        QApplication::processEvents();
        readCells(view);
        // Teardown counts towards the time, and the next run starts without this view.
        delete view;
    };
});

const bool mapChips = scale::addPath("custom form records map", 1000, [](int size) {
    QList<CustomFormMapPoint> points;
    // Each step shifts both coordinates by 0.0001, so no two points coincide.
    for (int i = 1; i <= size; ++i)
        points.append(CustomFormMapPoint{i, QStringLiteral("Record %1").arg(i), 40.0 + i * 1e-4, 44.5 + i * 1e-4, {}});
    // Shared ownership keeps the card alive as long as the returned closure.
    auto card = std::make_shared<RecordsMapCard>([](qint64) {});
    return [card, points] { card->setPoints(points); };
});

} // namespace
