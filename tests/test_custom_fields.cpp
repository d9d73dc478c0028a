// Custom fields on records: the definitions cache, the controller's collect and
// validate for every kind, the form's inputs, the view and the list cells.
#include "await.h"
#include "custom_fields/cache.h"
#include "custom_fields/controller.h"
#include "custom_fields/values.h"
#include "fake_server.h"
#include "json_fixtures.h"
#include "screen_fixture.h"
#include "session_fixtures.h"
#include "test_main.h"

#include "api/api_client.h"
#include "i18n/i18n.h"
#include "theme.h"
#include "ui/chips.h"
#include "ui/modal_route.h"
#include "widgets/custom_field_editors.h"
#include "widgets/custom_fields.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeEdit>

using namespace Qt::Literals::StringLiterals;
using namespace test::verbs;

namespace {

// The path the definitions cache reads. Counting GETs on it tells an answer from the cache from a
// new load.
const QString kDefs = u"/api/v1/custom-fields"_s;

// Turns each row into a definition in the order given, without sorting and without dropping
// inactive ones. That selection is the cache's work, so tests using this helper decide the order
// of fields themselves.
QList<CustomFieldDef> defsOf(const QByteArray &list)
{
    QList<CustomFieldDef> defs;
    for (const Json &row : test::j(list))
        defs.append(CustomFieldDef::fromJson(row));
    return defs;
}

using test::dumped;

// A JSON template with %1, %2 ... filled in. (Pieces of JSON with unbalanced
// braces in raw strings would confuse moc, so each template stays whole.)
QByteArray fill(const char *tmpl, const QList<QByteArray> &values)
{
    QByteArray text(tmpl);
    // Goes from the highest number down, because replacing %1 first would also eat the start of
    // %10. Every occurrence of a mark is replaced, and a value put in early that itself contains a
    // lower mark would be filled in turn.
    for (qsizetype i = values.size(); i > 0; --i)
        text.replace(QByteArray(QByteArray("%") + QByteArray::number(i)), values.at(i - 1));
    return text;
}

// Turns the optional problem into a word, so that "no problem" can stand in a data table beside
// the kinds. Any kind other than missing reads as notNumber, so a new kind needs its own branch
// here.
QString problemKind(const std::optional<CfProblem> &problem)
{
    if (!problem)
        return u"none"_s;
    return problem->kind == CfProblem::Kind::missing ? u"missing"_s : u"notNumber"_s;
}

// One row as the server would send it, for the cache tests. The name doubles as the label, and a
// row is active unless the caller says otherwise.
Json defRow(qint64 id, const char *name, const char *type, int sort, bool active = true)
{
    Json row = Json::object();
    row["id"] = id;
    row["field_name"] = name;
    row["field_label"] = name;
    row["field_type"] = type;
    row["sort_order"] = sort;
    row["is_active"] = active;
    return row;
}

Json peekReply(const char *code)
{
    Json data = Json::object();
    data["code"] = code;
    return test::envelope(data);
}

} // namespace

// Three kinds of test share this class. Rules about values build a CustomFieldsController directly
// and need no window; input tests go through openForm, act on widgets found by object name and
// read the result back from the form's controller; cache tests script the fake server and count
// its requests. init gives each test a new client and an empty cache.
class TestCustomFields : public QObject, test::ScreenFixture
{
    Q_OBJECT

    // A shown window holding a form for the definitions and stored values.
    CustomFieldsForm *openForm(const QByteArray &defs, const QByteArray &initial = QByteArray())
    {
        // Only a warning, because QVERIFY returns without a value and cannot be used in a function
        // that returns a pointer.
        if (!showWindow(QSize(900, 900)))
            qWarning("window not exposed");
        // The form and the test share this controller, which is how form->controller() shows what
        // the inputs wrote. Empty bytes are not valid JSON, so they stand for a new record and
        // become an empty object.
        auto controller = std::make_shared<CustomFieldsController>(defsOf(defs), initial.isEmpty() ? Json::object() : test::j(initial));
        auto *form = place(new CustomFieldsForm(controller));
        addStretch();
        return form;
    }

    template <typename W = QWidget>
    W *find(const QString &name) const
    {
        // Searches the whole window by object name and gives null when nothing matches. Tests rely
        // on the null to show that an input or label was not created.
        return window->findChild<W *>(name);
    }


    // A click on the box itself (a stretched checkbox reacts only there).
    static void tick(QCheckBox *box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2)); }

private Q_SLOTS:
    void initTestCase() { theme::applyToApp(theme::buildAppThemeNamed(u"light"_s)); }

    void init()
    {
        startClient();
        // The cache is static and keeps its entries between tests. With an entry left over, a test
        // that expects exactly one GET would see none.
        CustomFieldsCache::clear();
    }

    void cleanup() { endClient(); }

    // ---- collect and validate, for every kind -----------------------------------

    void collectAndValidate_data()
    {
        // Collected values are compared as compact JSON text, so the number 5 and the text "5"
        // count as different. The problem column holds one of the words problemKind returns.
        QTest::addColumn<QByteArray>("def");
        QTest::addColumn<QByteArray>("initial");
        QTest::addColumn<QByteArray>("collected");
        QTest::addColumn<QString>("problem");

        // The extra part follows the required flag directly and so has to begin with its own
        // comma: R"(, "default_value": "M")" gives "is_required": true, "default_value": "M".
        const auto def = [](const char *type, bool required, const char *extra = "") {
            return fill(R"({"id": 4, "field_name": "f", "field_label": "Field", "field_type": "%1", "is_required": %2%3})",
                        {type, required ? "true" : "false", extra});
        };
        // Required fields and what counts as no value.
        QTest::newRow("text: kept untrimmed") << def("text", true) << QByteArray(R"({"f": "  Ann "})")
                                              << QByteArray(R"({"f":"  Ann "})") << u"none"_s;
        // Collecting and validating judge blanks differently: three spaces are collected as they
        // stand, yet they do not satisfy a required field.
        QTest::newRow("text: blanks are missing") << def("text", true) << QByteArray(R"({"f": "   "})")
                                                  << QByteArray(R"({"f":"   "})") << u"missing"_s;
        // With neither a stored entry nor a default there is nothing to send, and validate still
        // reports the field.
        QTest::newRow("textarea: never stored, no default") << def("textarea", true) << QByteArray("{}")
                                                            << QByteArray("{}") << u"missing"_s;
        // A default is used only when the record has no entry for the field, and once used it also
        // satisfies the required check.
        QTest::newRow("textarea: the default fills a new record")
            << def("textarea", true, R"(, "default_value": "M")") << QByteArray("{}") << QByteArray(R"({"f":"M"})")
            << u"none"_s;
        // A null is an entry, so it counts as a cleared field and not as a new one. The default
        // stays out, and the null itself is not collected either.
        QTest::newRow("a stored null keeps the default out")
            << def("text", false, R"(, "default_value": "M")") << QByteArray(R"({"f": null})") << QByteArray("{}")
            << u"none"_s;
        // Empty text is dropped from the result, unlike the three spaces above, which are kept.
        QTest::newRow("an empty stored text is no value") << def("text", false) << QByteArray(R"({"f": ""})")
                                                          << QByteArray("{}") << u"none"_s;
        // Numbers: the text is sent as typed, and only when it reads as a number.
        QTest::newRow("number: digits") << def("number", true) << QByteArray(R"({"f": "-12"})")
                                        << QByteArray(R"({"f":"-12"})") << u"none"_s;
        // A stored JSON number is passed on as a number, while digits held as text stay text as in
        // the row before.
        QTest::newRow("number: a stored number stays one") << def("number", false) << QByteArray(R"({"f": 5})")
                                                           << QByteArray(R"({"f":5})") << u"none"_s;
        // collect does not filter: text that is no number is still in its result. Only validate
        // reports it, so both have to be asked before a record is sent.
        QTest::newRow("number: a lone minus") << def("number", false) << QByteArray(R"({"f": "-"})")
                                              << QByteArray(R"({"f":"-"})") << u"notNumber"_s;
        QTest::newRow("number: minus inside") << def("number", false) << QByteArray(R"({"f": "1-2"})")
                                              << QByteArray(R"({"f":"1-2"})") << u"notNumber"_s;
        // The point is refused for a number field, whereas the decimal rows below accept one.
        QTest::newRow("number: a decimal point") << def("number", false) << QByteArray(R"({"f": "1.5"})")
                                                 << QByteArray(R"({"f":"1.5"})") << u"notNumber"_s;
        QTest::newRow("decimal: a point") << def("decimal", true) << QByteArray(R"({"f": "3.25"})")
                                          << QByteArray(R"({"f":"3.25"})") << u"none"_s;
        // A sign and a point without a digit before it still read as a decimal.
        QTest::newRow("decimal: a leading point") << def("decimal", false) << QByteArray(R"({"f": "-.5"})")
                                                  << QByteArray(R"({"f":"-.5"})") << u"none"_s;
        QTest::newRow("decimal: two points") << def("decimal", false) << QByteArray(R"({"f": "1.2.3"})")
                                             << QByteArray(R"({"f":"1.2.3"})") << u"notNumber"_s;
        QTest::newRow("decimal: stored words") << def("decimal", false) << QByteArray(R"({"f": "ten"})")
                                               << QByteArray(R"({"f":"ten"})") << u"notNumber"_s;
        // Blank text is no number either, but the check for a value runs first, so the user is
        // told that the field is missing.
        QTest::newRow("decimal: required comes first") << def("decimal", true) << QByteArray(R"({"f": " "})")
                                                       << QByteArray(R"({"f":" "})") << u"missing"_s;
        // Dates, choices and flags.
        QTest::newRow("date: as stored") << def("date", true) << QByteArray(R"({"f": "2024-03-05"})")
                                         << QByteArray(R"({"f":"2024-03-05"})") << u"none"_s;
        QTest::newRow("datetime: missing") << def("datetime", true) << QByteArray("{}") << QByteArray("{}")
                                           << u"missing"_s;
        // The options are given as one comma-separated text here and as a JSON list in the
        // multiselect rows; in both cases the value is the option's text and not its index.
        QTest::newRow("select: the option's text") << def("select", true, R"(, "options": "S,M,L")")
                                                   << QByteArray(R"({"f": "M"})") << QByteArray(R"({"f":"M"})")
                                                   << u"none"_s;
        // An empty list is collected, unlike null or empty text, but it does not satisfy a
        // required field.
        QTest::newRow("multiselect: an empty list is missing")
            << def("multiselect", true, R"(, "options": ["a", "b"])") << QByteArray(R"({"f": []})")
            << QByteArray(R"({"f":[]})") << u"missing"_s;
        QTest::newRow("multiselect: a list") << def("multiselect", true, R"(, "options": ["a", "b"])")
                                             << QByteArray(R"({"f": ["b"]})") << QByteArray(R"({"f":["b"]})")
                                             << u"none"_s;
        // An unticked box is an answer, so required does not mean that it must be ticked. The
        // stored 0 in the next row passes for the same reason and keeps its type.
        QTest::newRow("checkbox: false passes") << def("checkbox", true) << QByteArray(R"({"f": false})")
                                                << QByteArray(R"({"f":false})") << u"none"_s;
        QTest::newRow("checkbox: 0 passes") << def("checkbox", true) << QByteArray(R"({"f": 0})")
                                            << QByteArray(R"({"f":0})") << u"none"_s;
        QTest::newRow("url") << def("url", true) << QByteArray(R"({"f": "www.aura.am"})")
                             << QByteArray(R"({"f":"www.aura.am"})") << u"none"_s;
        QTest::newRow("email: missing") << def("email", true) << QByteArray("{}") << QByteArray("{}")
                                        << u"missing"_s;
        QTest::newRow("phone") << def("phone", false) << QByteArray(R"({"f": "+37499123456"})")
                               << QByteArray(R"({"f":"+37499123456"})") << u"none"_s;
        // An object is enough to count as a value, whatever it holds. Coordinates typed wrongly
        // are caught by another route, shown in the gps form test further down.
        QTest::newRow("gps: an object passes, even empty") << def("gps", true) << QByteArray(R"({"f": {}})")
                                                           << QByteArray(R"({"f":{}})") << u"none"_s;
        QTest::newRow("form relation") << def("form", false) << QByteArray(R"({"f": "17"})")
                                       << QByteArray(R"({"f":"17"})") << u"none"_s;
        QTest::newRow("color") << def("color", true) << QByteArray("{\"f\": \"#1E88E5\"}")
                               << QByteArray("{\"f\":\"#1E88E5\"}") << u"none"_s;
        // The null counts as no value on both sides: it is left out of the result and the required
        // check fails.
        QTest::newRow("file: missing") << def("file", true) << QByteArray(R"({"f": null})") << QByteArray("{}")
                                       << u"missing"_s;
        // Autonumber: a pending choice always names the first series.
        const char *series = R"(, "options": {"series": [{"key": "INV", "prefix": "INV-"}, {"key": "ORD"}]})";
        // With nothing stored, the controller itself writes a choice, made of "series:" and the
        // key of the first series. This also satisfies the required check.
        QTest::newRow("autonumber: a new record") << def("autonumber", true, series) << QByteArray("{}")
                                                  << QByteArray(R"({"f":"series:INV"})") << u"none"_s;
        // Only the stored choice is reset, when the controller is built. A series picked in the
        // form afterwards is kept, as the test of the offered series shows with ORD.
        QTest::newRow("autonumber: another series is reset")
            << def("autonumber", true, series) << QByteArray(R"({"f": "series:ORD"})")
            << QByteArray(R"({"f":"series:INV"})") << u"none"_s;
        // Text without the "series:" mark is a code already issued and must survive an edit of the
        // record unchanged.
        QTest::newRow("autonumber: an issued code stays") << def("autonumber", true, series)
                                                          << QByteArray(R"({"f": "INV-0042"})")
                                                          << QByteArray(R"({"f":"INV-0042"})") << u"none"_s;
        // Here "series" is a text and not a list, so there is no first series to choose and the
        // required field has no value.
        QTest::newRow("autonumber: without series") << def("autonumber", true, R"(, "options": {"series": "x"})")
                                                    << QByteArray("{}") << QByteArray("{}") << u"missing"_s;
    }

    void collectAndValidate()
    {
        QFETCH(QByteArray, def);
        QFETCH(QByteArray, initial);
        QFETCH(QByteArray, collected);
        QFETCH(QString, problem);
        // defsOf expects a list, hence the brackets around the single definition. The controller
        // is const, so collecting cannot influence what validate finds afterwards.
        const CustomFieldsController controller(defsOf("[" + def + "]"), test::j(initial));
        QCOMPARE(dumped(controller.collect()), QString::fromUtf8(collected));
        const std::optional<CfProblem> found = controller.validate();
        QCOMPARE(problemKind(found), problem);
        if (found) {
            QCOMPARE(found->fieldName, u"f"_s);
            QCOMPARE(found->label, u"Field"_s);
        }
    }

    void validateNamesTheFirstFailingFieldInOrder()
    {
        // Alpha is optional and passes, Beta holds "4-4" and Gamma is required but empty. Beta is
        // reported because it comes first, so a missing value does not take precedence over a
        // wrong number in an earlier field.
        const CustomFieldsController controller(
            defsOf(R"([{"field_name": "a", "field_label": "Alpha"},
                       {"field_name": "b", "field_label": "Beta", "field_type": "number"},
                       {"field_name": "c", "field_label": "Gamma", "is_required": true}])"),
            test::j(R"({"b": "4-4"})"));
        const std::optional<CfProblem> problem = controller.validate();
        QVERIFY(problem);
        QCOMPARE(problem->label, u"Beta"_s);
        // The message is the translated reason, a colon and the field's label. The reason depends
        // on the kind, which is why the second controller below checks the text for a missing
        // value.
        QCOMPARE(problem->message(), i18n::tr(u"cf.notANumber"_s) + u": Beta"_s);
        const CustomFieldsController second(
            defsOf(R"([{"field_name": "c", "field_label": "Gamma", "is_required": true}])"), Json::object());
        QCOMPARE(second.validate()->message(), i18n::tr(u"validate.required"_s) + u": Gamma"_s);
    }

    void collectKeepsTheOrderOfWriting()
    {
        // The stored values are taken up in the order of the definitions, so b comes before a
        // although the record has them the other way round. The member zz has no definition and is
        // left out.
        CustomFieldsController controller(defsOf(R"([{"field_name": "b"}, {"field_name": "a"}])"),
                                          test::j(R"({"a": "1", "b": "2", "zz": "other"})"));
        QCOMPARE(dumped(controller.collect()), uR"({"b":"2","a":"1"})"_s);
        // A field written for the first time joins at the end, and writing b again changes its
        // value but not its place. The entry c is collected although no definition names it.
        controller.set(u"c"_s, "3");
        controller.set(u"b"_s, "9");
        QCOMPARE(dumped(controller.collect()), uR"({"b":"9","a":"1","c":"3"})"_s);
    }

    // The answer is true only while a series choice is pending and the option fill_name is the
    // JSON value true; the rows take away one condition at a time.
    void autonumberFillsName_data()
    {
        QTest::addColumn<QByteArray>("options");
        QTest::addColumn<QByteArray>("initial");
        QTest::addColumn<bool>("fills");
        QTest::newRow("pending, fill_name") << QByteArray(R"({"series": [{"key": "Au"}], "fill_name": true})")
                                            << QByteArray("{}") << true;
        // An issued code is no pending choice, so the option has no effect any more.
        QTest::newRow("issued code") << QByteArray(R"({"series": [{"key": "Au"}], "fill_name": true})")
                                     << QByteArray(R"({"sku": "Au0007"})") << false;
        // The option is read strictly: the text "true" does not switch it on, although the same
        // text ticks a checkbox in the table below.
        QTest::newRow("fill_name is the text true") << QByteArray(R"({"series": [{"key": "Au"}], "fill_name": "true"})")
                                                    << QByteArray("{}") << false;
    }

    void autonumberFillsName()
    {
        QFETCH(QByteArray, options);
        QFETCH(QByteArray, initial);
        QFETCH(bool, fills);
        const CustomFieldsController controller(
            defsOf(fill(R"([{"field_name": "sku", "field_type": "autonumber", "options": %1}])", {options})),
            test::j(initial));
        QCOMPARE(controller.autonumberFillsName(), fills);
    }

    // ---- checkbox truthiness: form, list cell and view differ on purpose ----------

    void checkboxTruthiness_data()
    {
        // The form's tick is the strictest reading: true, 1, "1" and "true" in exactly that case.
        // The list cell and the view also accept "TRUE" and 2, and all three agree that "yes" is
        // not true. Making one follow another would break the rows where they differ.
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<bool>("viewYes");
        QTest::newRow("true") << QByteArray("true") << true << u"\u2713"_s << true;
        QTest::newRow("1") << QByteArray("1") << true << u"\u2713"_s << true;
        QTest::newRow("text 1") << QByteArray(R"("1")") << true << u"\u2713"_s << true;
        QTest::newRow("text true") << QByteArray(R"("true")") << true << u"\u2713"_s << true;
        QTest::newRow("text TRUE") << QByteArray(R"("TRUE")") << false << u"\u2713"_s << true;
        QTest::newRow("2") << QByteArray("2") << false << u"\u2713"_s << true;
        QTest::newRow("text yes") << QByteArray(R"("yes")") << false << u"\u2717"_s << false;
        QTest::newRow("false") << QByteArray("false") << false << u"\u2717"_s << false;
    }

    void checkboxTruthiness()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, ticked);
        QFETCH(QString, cell);
        QFETCH(bool, viewYes);
        const QByteArray def = R"([{"field_name": "vip", "field_label": "VIP", "field_type": "checkbox"}])";
        // The helper is checked by itself and again through the form's box below, so the two
        // cannot drift apart unnoticed.
        QCOMPARE(custom_fields::isTicked(test::j(value)), ticked);
        QCOMPARE(custom_fields::cfListCellValue(defsOf(def).first(), test::j(value)), cell);

        openForm(def, fill(R"({"vip": %1})", {value}));
        auto *box = find<QCheckBox>(u"cfInput_vip"_s);
        QVERIFY(box);
        QCOMPARE(box->isChecked(), ticked);
        QCOMPARE(box->text(), u"VIP"_s);   // the label beside the box, no label above

        // The view is never shown; its labels and texts exist as soon as it is built. It lives on
        // the stack and goes away with the test.
        CustomFieldsView view(defsOf(def), test::j(fill(R"({"vip": %1})", {value})));
        QCOMPARE(view.findChild<QLabel *>(u"cfViewValue_vip"_s)->text(),
                 i18n::tr(viewYes ? u"common.yes"_s : u"common.no"_s));
    }

    // ---- the form's inputs, as a person uses them --------------------------------

    void textInputsWriteTheWholeText()
    {
        CustomFieldsForm *form = openForm(
            R"([{"field_name": "nick", "field_label": "Nick", "is_required": true, "placeholder": "e.g. Ani"},
                {"field_name": "bio", "field_label": "Bio", "field_type": "textarea"},
                {"field_name": "locked", "field_label": "Locked", "is_readonly": true}])",
            R"({"nick": "Ani", "locked": "keep"})");
        QSignalSpy changed(form, &CustomFieldsForm::valuesChanged);
        QCOMPARE(find<QLabel>(u"cfHeading"_s)->text(), i18n::tr(u"cf.section"_s));
        QCOMPARE(find<QLabel>(u"cfLabel_nick"_s)->text(), u"Nick *"_s);
        auto *nick = find<QLineEdit>(u"cfInput_nick"_s);
        QCOMPARE(nick->placeholderText(), u"e.g. Ani"_s);
        // The stored "Ani" is selected so that typing replaces it instead of adding to it.
        nick->selectAll();
        QTest::keyClicks(nick, u" Ani B "_s);
        find<QPlainTextEdit>(u"cfInput_bio"_s)->setFocus();
        QTest::keyClicks(find<QPlainTextEdit>(u"cfInput_bio"_s), u"line"_s);
        QVERIFY(!find<QLineEdit>(u"cfInput_locked"_s)->isEnabled());
        // The stored fields nick and locked come first, and bio joins when its first character is
        // typed. The outer spaces of nick are kept, and the disabled field is still sent with its
        // stored value.
        QCOMPARE(dumped(form->controller()->collect()), uR"({"nick":" Ani B ","locked":"keep","bio":"line"})"_s);
        QVERIFY(changed.count() > 0);
        nick->clear();
        QCOMPARE(dumped(form->controller()->value(u"nick"_s)), uR"("")"_s);   // the entry stays
        // Clearing leaves an entry with empty text, which the required check treats as no value.
        QCOMPARE(problemKind(form->controller()->validate()), u"missing"_s);
    }

    void numberInputFlagsWhatIsNotANumber_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("readable");
        // Letters and points are dropped while typing, so "1a2.5" leaves "125", which reads as a
        // number.
        QTest::newRow("number drops letters and points") << u"number"_s << u"1a2.5"_s << u"125"_s << true;
        // A minus is let through at any place because the filter looks at characters and not at
        // the whole text. The result is then flagged below the input and by validate.
        QTest::newRow("number: minus inside") << u"number"_s << u"12-"_s << u"12-"_s << false;
        QTest::newRow("decimal keeps the point") << u"decimal"_s << u"-2.5kg"_s << u"-2.5"_s << true;
        QTest::newRow("decimal: two points") << u"decimal"_s << u"1.2.3"_s << u"1.2.3"_s << false;
    }

    void numberInputFlagsWhatIsNotANumber()
    {
        QFETCH(QString, type);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(bool, readable);
        CustomFieldsForm *form = openForm(
            fill(R"([{"field_name": "qty", "field_label": "Qty", "field_type": "%1"}])", {type.toUtf8()}));
        auto *edit = find<QLineEdit>(u"cfInput_qty"_s);
        // Typed key by key, as a person would, so every character meets the input's filter.
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), shown);
        // The controller receives the text as shown, even when it is no number, and holds it as a
        // JSON text.
        QCOMPARE(dumped(form->controller()->value(u"qty"_s)), QString(u'"' + shown + u'"'));
        // A child widget is visible only inside a shown window, so this check depends on openForm
        // having shown one.
        QCOMPARE(find<QLabel>(u"cfError_qty"_s)->isVisible(), !readable);
        QCOMPARE(problemKind(form->controller()->validate()), readable ? u"none"_s : u"notNumber"_s);
    }

    void selectWritesTheChosenOption()
    {
        CustomFieldsForm *form = openForm(
            R"([{"field_name": "size", "field_type": "select", "options": ["S", "M", "L"], "placeholder": "Pick"},
                {"field_name": "old", "field_type": "select", "options": ["S", "M"]}])",
            R"({"old": "XL"})");
        auto *size = find<QComboBox>(u"cfInput_size"_s);
        // Without a stored value nothing is selected, which lets the placeholder show in place of
        // the first option.
        QCOMPARE(size->currentIndex(), -1);
        QCOMPARE(size->placeholderText(), u"Pick"_s);
        QCOMPARE(find<QComboBox>(u"cfInput_old"_s)->currentIndex(), -1);   // not an option: no choice
        size->setCurrentIndex(2);
        // Changing the index in code does not emit activated, which Qt keeps for a user's choice,
        // so the test emits it to have the value written.
        Q_EMIT size->activated(2);
        // XL is no option and the box cannot show it, yet it stays in the record because that box
        // was not used. Opening a form must not lose such values.
        QCOMPARE(dumped(form->controller()->collect()), uR"({"old":"XL","size":"L"})"_s);
    }

    void multiselectWritesTheSetInTheOrderOfJoining()
    {
        // The stored text is split at its commas and trimmed, which ticks two chips. The entry
        // "legacy" has no chip but remains part of the set.
        CustomFieldsForm *form = openForm(
            R"([{"field_name": "tags", "field_type": "multiselect", "options": ["red", "green", "blue"]}])",
            R"({"tags": "blue, legacy, red"})");
        QVERIFY(find<Chip>(u"cfChip_red"_s)->isChecked());
        QVERIFY(!find<Chip>(u"cfChip_green"_s)->isChecked());
        QVERIFY(find<Chip>(u"cfChip_blue"_s)->isChecked());
        QTest::mouseClick(find<Chip>(u"cfChip_green"_s), Qt::LeftButton);
        // From the first change on the value is a JSON list, and a newly chosen option is added at
        // its end.
        QCOMPARE(dumped(form->controller()->value(u"tags"_s)), uR"(["blue","legacy","red","green"])"_s);
        QTest::mouseClick(find<Chip>(u"cfChip_blue"_s), Qt::LeftButton);
        QTest::mouseClick(find<Chip>(u"cfChip_blue"_s), Qt::LeftButton);
        // Traced: switching blue off leaves legacy, red, green, and switching it on again adds it
        // last. The order is that of joining and not that of the options.
        QCOMPARE(dumped(form->controller()->value(u"tags"_s)), uR"(["legacy","red","green","blue"])"_s);
    }

    void checkboxWritesABoolean()
    {
        CustomFieldsForm *form = openForm(
            R"([{"field_name": "vip", "field_label": "VIP", "field_type": "checkbox"},
                {"field_name": "ro", "field_label": "RO", "field_type": "checkbox", "is_readonly": true}])");
        QVERIFY(!find<QLabel>(u"cfLabel_vip"_s));
        tick(find<QCheckBox>(u"cfInput_vip"_s));
        // The other box was not touched and has no entry, so an untouched checkbox is left out of
        // the result and not sent as false.
        QCOMPARE(dumped(form->controller()->collect()), uR"({"vip":true})"_s);
        // A click on a read-only box must change nothing.
        tick(find<QCheckBox>(u"cfInput_ro"_s));
        QVERIFY(!find<QCheckBox>(u"cfInput_ro"_s)->isChecked());
    }

    void gpsReadsAndWritesBothCoordinates_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("lat");
        QTest::addColumn<QString>("lng");
        // Only the first two parts of a text are read as coordinates; the third, 9, is ignored.
        QTest::newRow("text") << QByteArray(R"("40.18, 44.51, 9")") << u"40.18"_s << u"44.51"_s;
        // The long and the short member names can be mixed, and a coordinate stored as text is
        // read as a number. A whole number is shown with a decimal place, so 40 appears as 40.0.
        QTest::newRow("object, long names") << QByteArray(R"({"latitude": "40", "lng": 44.5})") << u"40.0"_s
                                            << u"44.5"_s;
        // Each coordinate is read separately: the unreadable latitude leaves its input empty while
        // the longitude is still shown.
        QTest::newRow("unreadable member") << QByteArray(R"({"lat": "north", "lng": 1})") << QString() << u"1.0"_s;
        // A bare number is neither a pair in text nor an object, so both inputs stay empty.
        QTest::newRow("a number") << QByteArray("40") << QString() << QString();
    }

    void gpsReadsAndWritesBothCoordinates()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, lat);
        QFETCH(QString, lng);
        CustomFieldsForm *form = openForm(R"([{"field_name": "pos", "field_label": "Shop", "field_type": "gps"}])",
                                          fill(R"({"pos": %1})", {stored}));
        auto *latEdit = find<QLineEdit>(u"cfInput_pos_lat"_s);
        auto *lngEdit = find<QLineEdit>(u"cfInput_pos_lng"_s);
        QCOMPARE(latEdit->text(), lat);
        QCOMPARE(lngEdit->text(), lng);
        QCOMPARE(latEdit->placeholderText(), u"lat"_s);

        lngEdit->clear();
        QTest::keyClicks(lngEdit, u"44.51"_s);
        latEdit->clear();
        // These inputs accept letters, unlike the number input, so the fault has to be shown and
        // kept out of the record afterwards.
        QTest::keyClicks(latEdit, u"abc"_s);
        // The unreadable latitude goes as null, and the record cannot be saved so.
        QCOMPARE(dumped(form->controller()->value(u"pos"_s)), uR"({"lat":null,"lng":44.51})"_s);
        QVERIFY(find<QLabel>(u"cfError_pos"_s)->isVisible());
        QCOMPARE(problemKind(form->controller()->validate()), u"notNumber"_s);
        latEdit->clear();
        QTest::keyClicks(latEdit, u"40.1"_s);
        // Both coordinates are written as JSON numbers, whatever form the stored value had. One
        // readable latitude is enough to take back both the message and the problem.
        QCOMPARE(dumped(form->controller()->value(u"pos"_s)), uR"({"lat":40.1,"lng":44.51})"_s);
        QVERIFY(!find<QLabel>(u"cfError_pos"_s)->isVisible());
        QCOMPARE(problemKind(form->controller()->validate()), u"none"_s);
    }

    void dateBoxPicksADayAndATime_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("pickTime");
        QTest::addColumn<QString>("written");
        QTest::newRow("date") << u"date"_s << false << u"2024-03-09"_s;
        QTest::newRow("datetime") << u"datetime"_s << true << u"2024-03-09 07:45:00"_s;
        // Cancelling the time keeps the chosen day and writes midnight, not the 14:07 that was
        // stored before.
        QTest::newRow("datetime, time cancelled") << u"datetime"_s << false << u"2024-03-09 00:00:00"_s;
    }

    void dateBoxPicksADayAndATime()
    {
        QFETCH(QString, type);
        QFETCH(bool, pickTime);
        QFETCH(QString, written);
        CustomFieldsForm *form = openForm(
            fill(R"([{"field_name": "d", "field_label": "Day", "field_type": "%1"},
                     {"field_name": "e", "field_type": "date", "placeholder": "When?"}])",
                 {type.toUtf8()}),
            R"({"d": "2024-03-05 14:07:00"})");
        // The box shows the stored text without formatting it, so the time appears even in the run
        // where the field is a plain date.
        QCOMPARE(find<QLabel>(u"cfDateText_d"_s)->text(), u"2024-03-05 14:07:00"_s);   // as stored
        QCOMPARE(find<QLabel>(u"cfDateText_e"_s)->text(), u"When?"_s);
        QTest::mouseClick(find(u"cfInput_d"_s), Qt::LeftButton);
        QTRY_VERIFY(route());
        auto *calendar = route()->findChild<QCalendarWidget *>(u"datePickerCalendar"_s);
        // The calendar opens on the stored day; the time part of the text does not prevent it from
        // being read.
        QCOMPARE(calendar->selectedDate(), QDate(2024, 3, 5));
        const int year = QDate::currentDate().year();
        // The range runs from 1 January ten years back to 1 January ten years ahead. In 2030, for
        // example, that is 2020-01-01 to 2040-01-01, so of the last year only the first day can be
        // chosen.
        QCOMPARE(calendar->minimumDate(), QDate(year - 10, 1, 1));
        QCOMPARE(calendar->maximumDate(), QDate(year + 10, 1, 1));
        calendar->setSelectedDate(QDate(2024, 3, 9));
        QTest::mouseClick(route()->findChild<QPushButton *>(u"pickerOk"_s), Qt::LeftButton);
        if (type == u"datetime") {
            // Looks for the time edit itself, because the route still open at this moment may be
            // the calendar's.
            QTRY_VERIFY(route() && route()->findChild<QTimeEdit *>(u"timePickerEdit"_s));
            auto *time = route()->findChild<QTimeEdit *>(u"timePickerEdit"_s);
            QCOMPARE(time->time(), QTime(14, 7));
            // The time is changed in both runs, so the cancelled one proves that the change is
            // thrown away.
            time->setTime(QTime(7, 45));
            QTest::mouseClick(route()->findChild<QPushButton *>(pickTime ? u"pickerOk"_s : u"pickerCancel"_s),
                              Qt::LeftButton);
        }
        // The value is written after the picker has closed, so it is waited for. The written text
        // is also what the box shows from then on.
        QTRY_COMPARE(dumped(form->controller()->value(u"d"_s)), QString(u'"' + written + u'"'));
        QCOMPARE(find<QLabel>(u"cfDateText_d"_s)->text(), written);
    }

    void colourCanBeTypedOrPicked()
    {
        CustomFieldsForm *form = openForm(R"([{"field_name": "tone", "field_type": "color"}])");
        auto *edit = find<QLineEdit>(u"cfInput_tone"_s);
        QCOMPARE(edit->placeholderText(), u"#RRGGBB"_s);
        // Any text is accepted here, with no check that it names a colour.
        QTest::keyClicks(edit, u"teal"_s);   // taken as typed
        QCOMPARE(dumped(form->controller()->value(u"tone"_s)), uR"("teal")"_s);
        edit->findChild<QAction *>(u"cfPickColor_tone"_s)->trigger();
        QColorDialog *dialog = nullptr;
        // The dialog appears some time after the action, so the lookup is repeated inside the wait
        // and the pointer is kept from the last try.
        QTRY_VERIFY((dialog = window->findChild<QColorDialog *>(u"cfColorDialog"_s)) && dialog->isVisible());
        dialog->setCurrentColor(QColor(0x1e, 0x88, 0xe5));
        dialog->accept();
        // A picked colour is written as # and six upper-case hex digits: 1e, 88 and e5 become
        // #1E88E5.
        QTRY_COMPARE(dumped(form->controller()->value(u"tone"_s)), u"\"#1E88E5\""_s);
    }

    void fileIsUploadedAndItsAddressKept()
    {
        // The directory and the file in it are removed when this object goes out of scope, so it
        // has to live until the upload is over.
        QTemporaryDir dir;
        const QString path = dir.filePath(u"price-list.pdf"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4 demo");
        // Closing writes out what is still buffered; otherwise the upload could read an empty
        // file.
        file.close();
        Json data = Json::object();
        data["url"] = "/uploads/price-list.pdf";
        server->onJson(u"POST"_s, u"/api/v1/custom-forms/upload"_s, test::envelope(data));

        CustomFieldsForm *form = openForm(R"([{"field_name": "doc", "field_type": "file", "placeholder": "ignored"}])");
        auto *edit = find<QLineEdit>(u"cfInput_doc"_s);
        // The placeholder of the definition is not used for this type.
        QCOMPARE(edit->placeholderText(), u"URL"_s);
        edit->findChild<QAction *>(u"cfUpload_doc"_s)->trigger();
        QFileDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = window->findChild<QFileDialog *>(u"fileDialog"_s)) && dialog->isVisible());
        dialog->selectFile(path);
        // accept is protected in QFileDialog, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
        // The text changes only after the server's reply, and it is the address from that reply
        // and not the local path.
        QTRY_COMPARE(edit->text(), u"/uploads/price-list.pdf"_s);
        QCOMPARE(dumped(form->controller()->value(u"doc"_s)), uR"("/uploads/price-list.pdf")"_s);
        const auto uploads = server->requestsTo(u"POST"_s, u"/api/v1/custom-forms/upload"_s);
        QCOMPARE(uploads.size(), 1);
        QCOMPARE(uploads.first().part(u"file"_s)->fileName, u"price-list.pdf"_s);
        // The name and the bytes are compared in the recorded multipart request, which shows that
        // the file itself was sent.
        QCOMPARE(uploads.first().part(u"file"_s)->body, QByteArray("%PDF-1.4 demo"));
    }

    void autonumberOffersTheSeriesWithTheNextCode()
    {
        // The reply depends on the series asked for, so a preview left over from the other series
        // would show the wrong code.
        server->respond(GET, u"/api/v1/custom-fields/9/autonumber/peek"_s, [](const test::RecordedRequest &r) {
            return test::ScriptedReply::json(peekReply(r.queryValue(u"series"_s) == u"ORD" ? "ORD-0003" : "INV-0042"));
        });
        CustomFieldsForm *form = openForm(
            R"([{"id": 9, "field_name": "code", "field_type": "autonumber",
                 "options": {"series": [{"key": "INV", "prefix": "INV-", "label": "Invoices"}, {"key": "ORD"}]}}])");
        auto *combo = find<QComboBox>(u"cfInput_code"_s);
        QCOMPARE(combo->count(), 2);
        // The text joins the prefix and the label with a dash; the second series has neither and
        // is shown by its key.
        QCOMPARE(combo->itemText(0), u"INV- \u2014 Invoices"_s);
        QCOMPARE(combo->itemText(1), u"ORD"_s);
        QCOMPARE(combo->currentIndex(), 0);
        auto *preview = find<AutonumberPreview>(u"cfPreview_code"_s);
        // The code is an optional that is empty while a request runs. value_or turns that state
        // into a word no reply contains, so the wait goes on until a code has arrived.
        QTRY_COMPARE(preview->code().value_or(u"loading"_s), u"INV-0042"_s);
        QCOMPARE(preview->findChild<QLabel *>(u"cfPreviewText"_s)->text(),
                 i18n::tr(u"prod.an_next"_s) + u" INV-0042"_s);

        combo->setCurrentIndex(1);
        // activated is emitted by hand because setting the index in code does not do so, and the
        // form writes the choice on that signal.
        Q_EMIT combo->activated(1);
        QCOMPARE(dumped(form->controller()->value(u"code"_s)), uR"("series:ORD")"_s);
        // No events have run since the choice, so the reply cannot be in yet. The old code must be
        // gone at once, or it would stand beside the wrong series.
        QVERIFY(!preview->code());   // loading again
        QTRY_COMPARE(preview->code().value_or(u"loading"_s), u"ORD-0003"_s);
        const auto peeks = server->requestsTo(GET, u"/api/v1/custom-fields/9/autonumber/peek"_s);
        // One request per choice: the first series when the form opens and ORD after the change.
        QCOMPARE(peeks.size(), 2);
        QCOMPARE(peeks.at(1).queryValue(u"series"_s), u"ORD"_s);
    }

    void autonumberPreviewHidesOnFailureAndIssuedCodesAreReadOnly()
    {
        server->onJson(GET, u"/api/v1/custom-fields/9/autonumber/peek"_s, test::failure("no counter"), 500);
        openForm(R"([{"id": 9, "field_name": "code", "field_type": "autonumber", "options": {"series": [{"key": "A"}]}},
                     {"id": 10, "field_name": "done", "field_type": "autonumber", "is_readonly": true,
                      "options": {"series": [{"key": "A"}]}}])",
                 R"({"done": "A0007"})");
        auto *preview = find<AutonumberPreview>(u"cfPreview_code"_s);
        // A failed request ends in an empty text, not in the unset state that means loading. The
        // two must stay distinct, or a failure would look like endless loading.
        QTRY_COMPARE(preview->code().value_or(u"loading"_s), QString());
        QVERIFY(!preview->findChild<QLabel *>(u"cfPreviewText"_s)->isVisible());
        // A code already issued is shown in a disabled line edit, with no list of series and no
        // preview.
        auto *issued = find<QLineEdit>(u"cfInput_done"_s);
        QCOMPARE(issued->text(), u"A0007"_s);
        QVERIFY(!issued->isEnabled());
        QVERIFY(!find<AutonumberPreview>(u"cfPreview_done"_s));
        // Only the field with a pending choice asked.
        QCOMPARE(server->requestsTo(GET, u"/api/v1/custom-fields/10/autonumber/peek"_s).size(), 0);
    }

    void formWithoutDefinitionsTakesNoSpace()
    {
        CustomFieldsForm *form = openForm("[]");
        // The window is shown, so an invisible form means that it has hidden itself.
        QVERIFY(!form->isVisible());
        QVERIFY(!find<QLabel>(u"cfHeading"_s));
    }

    // ---- the view and the list cells ----------------------------------------------

    void viewLeavesOutFieldsWithoutValue()
    {
        // Labels and values come from users, so both are shown as plain text and the tags appear
        // as typed. Field b has empty text and gets no row, and the list in c is joined with
        // commas.
        CustomFieldsView view(defsOf(R"([{"field_name": "a", "field_label": "<b>A</b>"},
                                         {"field_name": "b", "field_label": "B"},
                                         {"field_name": "c", "field_label": "C", "field_type": "multiselect"}])"),
                              test::j(R"({"a": "<i>x</i>", "b": "", "c": ["r", "g"]})"));
        QCOMPARE(view.findChild<QLabel *>(u"cfViewLabel_a"_s)->text(), u"<b>A</b>"_s);
        QCOMPARE(view.findChild<QLabel *>(u"cfViewLabel_a"_s)->textFormat(), Qt::PlainText);
        QCOMPARE(view.findChild<QLabel *>(u"cfViewValue_a"_s)->textFormat(), Qt::PlainText);
        QVERIFY(!view.findChild<QLabel *>(u"cfViewLabel_b"_s));
        QCOMPARE(view.findChild<QLabel *>(u"cfViewValue_c"_s)->text(), u"r, g"_s);
        QCOMPARE(view.findChild<QLabel *>(u"cfViewLabel_a"_s)->width(), 130);

        CustomFieldsView empty(defsOf(R"([{"field_name": "a"}])"), test::j(R"({"a": null})"));
        // isHidden tells whether the view hid itself; isVisible would be false in any case,
        // because this view is never shown.
        QVERIFY(empty.isHidden());

        // A series chosen for a code the server has not issued is no stored value.
        const QList<CustomFieldDef> card = defsOf(R"([{"field_name": "card", "field_label": "Card", "field_type": "autonumber"}])");
        QVERIFY(CustomFieldsView(card, test::j(R"({"card": "series:LC"})")).isHidden());
        CustomFieldsView issued(card, test::j(R"({"card": "LC-00128"})"));
        QCOMPARE(issued.findChild<QLabel *>(u"cfViewValue_card"_s)->text(), u"LC-00128"_s);
    }

    void listCells_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("cell");
        // No value gives a dash, and so does empty text, even for a date, which would otherwise
        // have nothing to format.
        QTest::newRow("null") << u"text"_s << QByteArray("null") << u"-"_s;
        QTest::newRow("empty text") << u"date"_s << QByteArray(R"("")") << u"-"_s;
        QTest::newRow("date") << u"date"_s << QByteArray(R"("2024-03-05")") << u"05/03/2024"_s;
        QTest::newRow("datetime") << u"datetime"_s << QByteArray(R"("2024-03-05 14:07:00")") << u"05/03/2024 14:07"_s;
        // List items are joined with a comma and a space, and the number 2 is turned into text.
        // The comma text in the next row is split first, so both forms of storage look the same in
        // the list.
        QTest::newRow("multiselect list") << u"multiselect"_s << QByteArray(R"(["a", 2])") << u"a, 2"_s;
        QTest::newRow("multiselect text") << u"multiselect"_s << QByteArray(R"("a,b")") << u"a, b"_s;
        QTest::newRow("gps") << u"gps"_s << QByteArray(R"({"lat": 40.18, "lng": 44.51})") << u"40.18, 44.51"_s;
        QTest::newRow("number") << u"number"_s << QByteArray("5") << u"5"_s;
        QTest::newRow("issued code") << u"autonumber"_s << QByteArray(R"("LC-00128")") << u"LC-00128"_s;
        // As in the view, a pending choice is no value, because the key of a series must not be
        // taken for a code.
        QTest::newRow("code not issued yet") << u"autonumber"_s << QByteArray(R"("series:LC")") << u"-"_s;
    }

    void listCells()
    {
        QFETCH(QString, type);
        QFETCH(QByteArray, value);
        QFETCH(QString, cell);
        const QList<CustomFieldDef> defs =
            defsOf(fill(R"([{"field_name": "x", "field_type": "%1"}])", {type.toUtf8()}));
        QCOMPARE(custom_fields::cfListCellValue(defs.first(), test::j(value)), cell);
    }

    void formatCfDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("withTime");
        QTest::addColumn<QString>("formatted");
        QTest::newRow("date and time") << u"2024-03-05 14:07:00"_s << true << u"05/03/2024 14:07"_s;
        QTest::newRow("time not wanted") << u"2024-03-05 14:07:00"_s << false << u"05/03/2024"_s;
        // Asking for the time adds none when the text has none; midnight is not made up here.
        QTest::newRow("no time to show") << u"2024-03-05"_s << true << u"05/03/2024"_s;
        // The date is found inside the longer text and the words around it are dropped. A T
        // between day and time is accepted as well as a space.
        QTest::newRow("inside other text") << u"due 2024-03-05T09:30"_s << true << u"05/03/2024 09:30"_s;
        // Eight digits without separators are treated differently from the dashed form: when the
        // time is asked for, 00:00 is shown.
        QTest::newRow("compact, with time") << u"20240305"_s << true << u"05/03/2024 00:00"_s;
        QTest::newRow("compact, without") << u"20240305"_s << false << u"05/03/2024"_s;
        // Text without a date in it is returned trimmed, so the user still sees what was stored.
        QTest::newRow("words") << u" soon "_s << true << u"soon"_s;
        // Blanks give an empty text here, whereas the list cell puts a dash for an empty value.
        QTest::newRow("blanks") << u"   "_s << true << QString();
    }

    void formatCfDate()
    {
        QFETCH(QString, text);
        QFETCH(bool, withTime);
        QFETCH(QString, formatted);
        QCOMPARE(custom_fields::formatCfDate(Json(text), withTime), formatted);
    }

    // ---- the definitions cache ----------------------------------------------------

    void cacheLoadsOnceAndSharesTheList()
    {
        Json rows = Json::array();
        // The rows cover one rule each: "off" would be first by its order but is inactive, "late"
        // and "tie" share the order 5, and the last entry is no object and must be skipped without
        // losing the others.
        rows.push_back(defRow(1, "late", "text", 5));
        rows.push_back(defRow(2, "off", "text", 0, false));
        rows.push_back(defRow(3, "first", "date", 1));
        rows.push_back(defRow(4, "tie", "select", 5));
        rows.push_back("not an object");
        server->onJson(GET, kDefs, test::envelope(rows));
        const auto first = test::await(CustomFieldsCache::load(u"customer"_s));
        QVERIFY2(first.ok(), qPrintable(first.failure()));
        QStringList names;
        for (const CustomFieldDef &def : *first.value)
            names.append(def.fieldName);
        QCOMPARE(names, (QStringList{u"first"_s, u"late"_s, u"tie"_s}));   // active only, by sort order, stable
        const auto second = test::await(CustomFieldsCache::load(u"customer"_s));
        // The second load was answered from the cache, so the count is still one.
        QCOMPARE(server->requestsTo(GET, kDefs).size(), 1);
        QCOMPARE(server->requestsTo(GET, kDefs).first().queryValue(u"entity_type"_s), u"customer"_s);
        QVERIFY(second.value->constData() == first.value->constData());   // the same list, not a copy

        // Each entity type has its own entry; invalidate forgets one.
        QVERIFY(test::await(CustomFieldsCache::load(u"product"_s)).ok());
        QCOMPARE(server->requestsTo(GET, kDefs).size(), 2);
        CustomFieldsCache::invalidate(u"customer"_s);
        // Traced: product is still cached and sends nothing, while customer was forgotten and
        // loads again, which takes the count from 2 to 3.
        QVERIFY(test::await(CustomFieldsCache::load(u"product"_s)).ok());
        QVERIFY(test::await(CustomFieldsCache::load(u"customer"_s)).ok());
        QCOMPARE(server->requestsTo(GET, kDefs).size(), 3);
    }

    // The labels come in the language the client asks in: a new language loads them anew.
    void cacheLoadsAgainInANewLanguage()
    {
        L10n languages;
        // Puts the old language back even when a check below returns early. It is read when the
        // guard is made, before the first change, and the guard is declared after languages so
        // that it runs while that object still exists.
        const auto back = qScopeGuard([&languages, before = L10n::currentLang()] { languages.setLanguage(before); });
        languages.setLanguage(u"en"_s);
        server->onJson(GET, kDefs, test::envelope(Json::array({defRow(1, "birth_date", "date", 1)})));
        QVERIFY(test::await(CustomFieldsCache::load(u"customer"_s)).ok());
        languages.setLanguage(u"hy"_s);
        // The entity type is the same as before, so only the change of language can cause this
        // second request.
        QVERIFY(test::await(CustomFieldsCache::load(u"customer"_s)).ok());
        const QList<test::RecordedRequest> loads = server->requestsTo(GET, kDefs);
        QCOMPARE(loads.size(), 2);
        QCOMPARE(loads.at(0).header(u"X-Language"_s), u"en"_s);
        QCOMPARE(loads.at(1).header(u"X-Language"_s), u"hy"_s);
        languages.setLanguage(u"hy"_s);
        QVERIFY(test::await(CustomFieldsCache::load(u"customer"_s)).ok());
        QCOMPARE(server->requestsTo(GET, kDefs).size(), 2);   // the same language again changes nothing
    }

    void cacheFailureIsSilentAndStoresNothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        // The two rows fail at different points: one reply is refused by the server, the other
        // arrives well but its data is an object where a list is expected.
        QTest::newRow("refused") << 500 << QByteArray(R"({"success": false, "error": "down"})");
        QTest::newRow("data not a list") << 200 << QByteArray(R"({"success": true, "data": {"a": 1}})");
    }

    void cacheFailureIsSilentAndStoresNothing()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        server->onJson(GET, kDefs, test::j(reply), status);
        const auto failed = test::await(CustomFieldsCache::load(u"customer"_s));
        // The load reports success with an empty list, so a caller cannot tell a failure from a
        // type without fields, and a form simply shows none.
        QVERIFY(failed.ok());
        QVERIFY(failed.value->isEmpty());
        Json rows = Json::array();
        rows.push_back(defRow(1, "a", "text", 0));
        server->onJson(GET, kDefs, test::envelope(rows));
        const auto next = test::await(CustomFieldsCache::load(u"customer"_s));
        QCOMPARE(next.value->size(), 1);
        // The second request proves that the empty list was not stored; otherwise the fields would
        // stay away after the server recovered.
        QCOMPARE(server->requestsTo(GET, kDefs).size(), 2);
    }

    void cacheIsClearedWhenTheSessionEnds()
    {
        QVERIFY(signIn(u"author"_s));
        Json rows = Json::array();
        rows.push_back(defRow(1, "shop_a_field", "text", 0));
        server->onJson(GET, kDefs, test::envelope(rows));
        QVERIFY(test::await(CustomFieldsCache::load(u"customer"_s)).ok());
        // Loaded twice to show that the entry was really in the cache before the logout. Without
        // that, the second request below would prove nothing.
        QVERIFY(test::await(CustomFieldsCache::load(u"customer"_s)).ok());
        QCOMPARE(server->requestsTo(GET, kDefs).size(), 1);

        server->onJson(u"POST"_s, u"/api/v1/auth/logout"_s, test::envelope(nullptr));
        // The test does not clear the cache itself, so the new request afterwards can only come
        // from the logout having done it.
        QVERIFY(test::await(state->logout()).ok());
        QVERIFY(test::await(CustomFieldsCache::load(u"customer"_s)).ok());
        QCOMPARE(server->requestsTo(GET, kDefs).size(), 2);
    }

    void loadCutOffBySignOutStoresNothing()
    {
        Json rows = Json::array();
        rows.push_back(defRow(1, "old_company", "text", 0));
        // The first reply is held back on the server, and the standing reply behind it serves the
        // later load.
        server->on(GET, kDefs, test::ScriptedReply::json(test::envelope(rows)).held());
        server->onJson(GET, kDefs, test::envelope(rows));
        auto late = CustomFieldsCache::load(u"customer"_s);
        // The request must have reached the server before the cache is cleared; otherwise the load
        // would not be under way at that moment.
        QVERIFY(server->waitForHeld(1));
        // Clears the cache while the load is still waiting, which is the state a sign-out leaves
        // behind.
        CustomFieldsCache::clear();
        QVERIFY(server->release(GET, kDefs));
        QCOMPARE(test::await(std::move(late)).value->size(), 1);   // the caller still gets its answer
        QVERIFY(test::await(CustomFieldsCache::load(u"customer"_s)).ok());
        // Two requests show that the late reply was not stored. Had it been, the definitions of
        // the previous session would answer the next one.
        QCOMPARE(server->requestsTo(GET, kDefs).size(), 2);
    }
};

KELO_TEST_MAIN(TestCustomFields)
#include "test_custom_fields.moc"
