#include "widgets/custom_fields.h"

#include "api/api_client.h"
#include "i18n/i18n.h"
#include "models/readers.h"
#include "state/app_state.h"
#include "theme.h"
#include "ui/plain_label.h"
#include "widgets/custom_field_editors.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <algorithm>

using namespace models;

namespace {

bool hasNoValue(const Json &value)
{
    return value.is_null() || (value.is_string() && textForm(value).isEmpty());
}

} // namespace

// ---- CustomFieldsCache --------------------------------------------------------------

QHash<QString, QList<CustomFieldDef>> &CustomFieldsCache::entries()
{
    static QHash<QString, QList<CustomFieldDef>> cache;
    return cache;
}

// Bumped by every clear, so a load that started in an ended session stores nothing.
quint64 &CustomFieldsCache::epoch()
{
    static quint64 value = 0;
    return value;
}

void CustomFieldsCache::watchSession()
{
    // One company's definitions must not show to the next one that signs in.
    static QPointer<AppState> watched;
    AppState *state = AppState::instance();
    if (!state || state == watched)
        return;
    watched = state;
    QObject::connect(state, &AppState::sessionCleared, state, [] { CustomFieldsCache::clear(); });
}

QCoro::Task<QList<CustomFieldDef>> CustomFieldsCache::load(QString entityType)
{
    watchSession();
    if (entries().contains(entityType))
        co_return entries().value(entityType);
    const quint64 startedIn = epoch();
    Json reply;
    try {
        Query query;
        query.append({QStringLiteral("entity_type"), entityType});
        reply = co_await ApiClient::instance().get(QStringLiteral("/custom-fields"), query);
    } catch (const ApiException &) {
        co_return entries().value(entityType);
    }
    const Json &data = member(reply, "data");
    if (!data.is_null() && !data.is_array())
        co_return entries().value(entityType);
    QList<CustomFieldDef> defs;
    for (const Json &row : data) {
        if (!row.is_object())
            continue;
        CustomFieldDef def = CustomFieldDef::fromJson(row);
        if (def.isActive)
            defs.append(std::move(def));
    }
    std::stable_sort(defs.begin(), defs.end(),
                     [](const CustomFieldDef &a, const CustomFieldDef &b) { return a.sortOrder < b.sortOrder; });
    if (epoch() == startedIn)
        entries().insert(entityType, defs);
    co_return defs;
}

void CustomFieldsCache::invalidate(const QString &entityType)
{
    entries().remove(entityType);
}

void CustomFieldsCache::clear()
{
    entries().clear();
    ++epoch();
}

// ---- CfProblem / CustomFieldsController --------------------------------------------

QString CfProblem::message() const
{
    const QString key = kind == Kind::missing ? QStringLiteral("validate.required") : QStringLiteral("cf.notANumber");
    return i18n::tr(key) + QStringLiteral(": ") + label;
}

CustomFieldsController::CustomFieldsController(QList<CustomFieldDef> defs, const Json &initial)
    : defs_(std::move(defs))
{
    for (const CustomFieldDef &def : defs_) {
        const std::string name = def.fieldName.toStdString();
        // A stored null is kept as "no value": the default is only for fields never stored.
        const Json start = initial.is_object() && initial.contains(name) ? initial.at(name)
                                                                          : models::orNull(def.defaultValue);
        if (!start.is_null() && !textForm(start).isEmpty())
            values_[name] = start;
        if (def.fieldType != CfType::autonumber || CustomFieldDef::isAutoCode(value(def.fieldName)))
            continue;
        // A pending choice always names the first series, even when it named another.
        const QList<Json> series = custom_fields::seriesOf(def);
        const QString key = series.isEmpty() ? QString() : asString(member(series.first(), "key"));
        if (!key.isEmpty())
            values_[name] = QString(QStringLiteral("series:") + key);
    }
}

const Json &CustomFieldsController::value(const QString &fieldName) const
{
    return member(values_, fieldName.toUtf8().constData());
}

void CustomFieldsController::set(const QString &fieldName, Json value)
{
    values_[fieldName.toStdString()] = std::move(value);
}

void CustomFieldsController::setUnreadable(const QString &fieldName, bool unreadable)
{
    unreadable_.removeAll(fieldName);
    if (unreadable)
        unreadable_.append(fieldName);
}

std::optional<CfProblem> CustomFieldsController::validate() const
{
    for (const CustomFieldDef &def : defs_) {
        const Json &v = value(def.fieldName);
        const bool missing = v.is_null() || (v.is_string() && textForm(v).trimmed().isEmpty())
                             || (v.is_array() && v.empty());
        if (def.isRequired && missing)
            return CfProblem{def.fieldName, def.fieldLabel, CfProblem::Kind::missing};
        // No silent zeros: a number the server could not read is fixed here, not sent.
        if (!custom_fields::readsAsNumber(def.fieldType, v) || unreadable_.contains(def.fieldName))
            return CfProblem{def.fieldName, def.fieldLabel, CfProblem::Kind::notNumber};
    }
    return std::nullopt;
}

bool CustomFieldsController::autonumberFillsName() const
{
    return std::any_of(defs_.begin(), defs_.end(), [this](const CustomFieldDef &def) {
        return def.fieldType == CfType::autonumber && def.autoFillName()
               && !CustomFieldDef::isAutoCode(value(def.fieldName));
    });
}

// ---- CustomFieldsForm ---------------------------------------------------------------

CustomFieldsForm::CustomFieldsForm(std::shared_ptr<CustomFieldsController> controller, QWidget *parent)
    : QWidget(parent), controller_(std::move(controller))
{
    setObjectName(QStringLiteral("customFieldsForm"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (controller_->defs().isEmpty()) {
        setVisible(false);
        return;
    }
    column->addSpacing(6);
    QLabel *heading = mutedLabel(i18n::tr(QStringLiteral("cf.section")), 12, QFont::Bold);
    heading->setObjectName(QStringLiteral("cfHeading"));
    column->addWidget(heading);
    column->addSpacing(8);
    const auto changed = [this] { Q_EMIT valuesChanged(); };
    for (const CustomFieldDef &def : controller_->defs()) {
        if (def.fieldType != CfType::checkbox) {
            const QString mark = def.isRequired ? QStringLiteral(" *") : QString();
            QLabel *label = mutedLabel(def.fieldLabel + mark, 12.5, QFont::DemiBold);
            label->setObjectName(QStringLiteral("cfLabel_") + def.fieldName);
            column->addWidget(label);
            column->addSpacing(5);
        }
        column->addWidget(cf_editors::makeInput(def, controller_, changed, this));
        column->addSpacing(12);
    }
}

// ---- CustomFieldsView ---------------------------------------------------------------

CustomFieldsView::CustomFieldsView(QList<CustomFieldDef> defs, Json values, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("customFieldsView"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(8);
    grid->setColumnStretch(1, 1);
    const QString yes = i18n::tr(QStringLiteral("common.yes"));
    const QString no = i18n::tr(QStringLiteral("common.no"));
    int row = 0;
    for (const CustomFieldDef &def : defs) {
        const Json &value = member(values, def.fieldName.toUtf8().constData());
        if (hasNoValue(value))
            continue;
        QLabel *label = mutedLabel(def.fieldLabel, 12.5);
        label->setObjectName(QStringLiteral("cfViewLabel_") + def.fieldName);
        label->setFixedWidth(130);
        label->setWordWrap(true);
        QLabel *text = plainLabel(def.displayValue(value, yes, no), 13.5);
        text->setObjectName(QStringLiteral("cfViewValue_") + def.fieldName);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(label, row, 0, Qt::AlignTop);
        grid->addWidget(text, row, 1, Qt::AlignTop);
        ++row;
    }
    if (row == 0)
        setVisible(false);
    else
        grid->setContentsMargins(0, 4, 0, 4);
}

// ---- List cells ---------------------------------------------------------------------

namespace custom_fields {

QString cfListCellValue(const CustomFieldDef &def, const Json &value)
{
    if (hasNoValue(value))
        return QStringLiteral("-");
    switch (def.fieldType) {
    case CfType::date:
        return formatCfDate(value, false);
    case CfType::datetime:
        return formatCfDate(value, true);
    case CfType::multiselect:
        return value.is_array() ? textForms(value).join(QStringLiteral(", ")) : def.displayValue(value);
    case CfType::checkbox:
        return asBool(value) ? QStringLiteral("\u2713") : QStringLiteral("\u2717");
    case CfType::gps:
        return def.displayValue(value);
    default:
        return textForm(value);
    }
}

QString formatCfDate(const Json &value, bool withTime)
{
    const QString text = asString(value).trimmed();
    if (text.isEmpty())
        return QString();
    static const QRegularExpression pattern(
        QStringLiteral("([0-9]{4})-([0-9]{2})-([0-9]{2})(?:[ T]([0-9]{2}):([0-9]{2}))?"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (m.hasMatch()) {
        QString result = m.captured(3) + u'/' + m.captured(2) + u'/' + m.captured(1);
        if (withTime && m.hasCaptured(4))
            result += u' ' + m.captured(4) + u':' + m.captured(5);
        return result;
    }
    const std::optional<QDateTime> parsed = asDate(Json(text));
    if (!parsed)
        return text;
    const QDate day = parsed->date();
    QString result = QStringLiteral("%1/%2/%3")
                         .arg(day.day(), 2, 10, QLatin1Char('0'))
                         .arg(day.month(), 2, 10, QLatin1Char('0'))
                         .arg(day.year());
    if (withTime)
        result += u' ' + parsed->time().toString(QStringLiteral("HH:mm"));
    return result;
}

bool isTicked(const Json &value)
{
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number_integer())
        return value.get<qint64>() == 1;
    if (value.is_number_float())
        return value.get<double>() == 1.0;
    return value.is_string() && (textForm(value) == u"1" || textForm(value) == u"true");
}

bool readsAsNumber(CfType type, const Json &value)
{
    if (type != CfType::number && type != CfType::decimal)
        return true;
    if (value.is_null() || value.is_number())
        return true;
    if (!value.is_string())
        return false;
    const QString text = textForm(value).trimmed();
    if (text.isEmpty())
        return true;
    static const QRegularExpression integer(QStringLiteral("^-?[0-9]+$"));
    static const QRegularExpression decimal(QStringLiteral("^-?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)$"));
    return (type == CfType::number ? integer : decimal).match(text).hasMatch();
}

QList<Json> seriesOf(const CustomFieldDef &def)
{
    try {
        return def.autoSeries();
    } catch (const FormatError &) {
        return {};
    }
}

} // namespace custom_fields
