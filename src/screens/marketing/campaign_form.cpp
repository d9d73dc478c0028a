/*
 * Builds the dialog that creates or edits a campaign. The constructor fills the inputs from the
 * stored JSON, taking the audience and goal keys it knows out of their maps and keeping the rest
 * aside. For a save, readyToSave checks the inputs, and input gathers them together with the kept
 * keys for CampaignsArea::save. The open coroutine shows the dialog in a modal and reports whether
 * it saved.
 */
#include "screens/marketing/campaign_form.h"

#include "areas/marketing/campaigns_area.h"
#include "i18n/i18n.h"
#include "models/campaign.h"
#include "models/readers.h"
#include "screens/marketing/campaign_codes.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/code_choice.h"
#include "ui/plain_label.h"
#include "ui/responsive.h"
#include "widgets/form/date_time_field.h"
#include "widgets/form/form_frame.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <array>
#include <cmath>

namespace campaign_form {
namespace {

// The content is held at exactly this width; open adds 40 px for the 20 px margins left and right,
// which makes the modal 480 px at most.
constexpr int kFormWidth = 440;

// One entry of the audience or goals map and the input that edits it. The percent flag only adds a
// sign to the caption; the value itself is left as typed.
struct KeyField {
    const char *key;
    const char *name;       // object name of the input
    const char *labelKey;
    bool percent = false;
};

// The constructor places these by index: 0 beside 3, 1 alone with its hint, 2 beside 4. A new
// order here moves the inputs on screen, and a further entry needs its own place in the layout.
const std::array<KeyField, 5> kAudienceFields = {{{"age", "campAge", "mkt2.age"},
                                                  {"interests", "campInterests", "mkt2.interests"},
                                                  {"location", "campLocation", "mkt2.location"},
                                                  {"gender", "campGender", "mkt2.gender"},
                                                  {"language", "campLanguage", "mkt2.language"}}};
// Laid out two to a row, so the count has to stay even; with an odd count the last row would read
// past the end of the array.
const std::array<KeyField, 6> kGoalFields = {{{"reach", "campReach", "mkt2.reach"},
                                              {"conversions", "campConversions", "mkt2.conversions"},
                                              {"clicks", "campClicks", "mkt2.clicks"},
                                              {"impressions", "campImpressions", "mkt2.impressions"},
                                              {"engagement_rate", "campEngagement", "mkt2.engagementRate", true},
                                              {"roi", "campRoi", "mkt2.roi", true}}};

// Without a campaign there is no id, and that is how the save call learns that the campaign is
// new.
std::optional<qint64> idOf(const std::optional<Json> &campaign)
{
    return campaign ? std::optional<qint64>(models::asInt(models::member(*campaign, "id"))) : std::nullopt;
}

// Takes `key` out of `map` and gives its value as the field shows it.
QString takeText(Json &map, const char *key)
{
    // A missing key gives an empty input and leaves the map as it was.
    if (!map.contains(key))
        return {};
    // Copied before the erase, which destroys the element in the map.
    const Json value = map[key];
    map.erase(key);
    // A list becomes one line, so the interests "art" and "music" show as "art, music".
    if (value.is_array())
        return models::textForms(value).join(QStringLiteral(", "));
    return models::asString(value);
}

QLineEdit *lineInput(const char *name, const QString &label, const QString &text)
{
    auto *edit = new QLineEdit(text);
    edit->setObjectName(QString::fromLatin1(name));
    // The visible caption is a separate label, so the input carries the same text for screen
    // readers.
    edit->setAccessibleName(label);
    return edit;
}

QLabel *sectionTitle(const QString &text)
{
    QLabel *title = mutedLabel(text.toUpper(), 11.5, QFont::Bold);
    QFont font = title->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    title->setFont(font);
    // The column's 12 px spacing plus 4 gives the 16 px above.
    title->setContentsMargins(0, 4, 0, 0);
    return title;
}

// A finite decimal number, or none.
std::optional<double> finiteNumber(const QString &trimmed)
{
    const std::optional<double> number = models::parseDoubleLiteral(trimmed);
    return number && std::isfinite(*number) ? number : std::nullopt;
}

std::optional<QDateTime> storedDate(const Json &campaign, const char *key)
{
    return models::asDate(models::member(campaign, key));
}

// One dialog serves both modes: whether a campaign is given decides the id, the edit flag and the
// title.
class CampaignFormDialog final : public FormFrame
{
public:
    // The save callback goes to the base class before any input of this class exists. That works
    // because it only stores `this` and the id, and calls input when a save runs, after
    // construction has finished.
    CampaignFormDialog(std::optional<Json> campaign, const QStringList &types, const QStringList &statuses,
                       QWidget *parent)
        : FormFrame(
              "campForm", [this, id = idOf(campaign)] { return CampaignsArea::save(input(), id); }, campaign.has_value(), parent,
              HeaderSave::none)
    {
        // A new campaign reads from an empty object, so the inputs start blank, with type "email"
        // and status "draft".
        const Json c = campaign.value_or(Json::object());
        auto *content = new QWidget;
        content->setMinimumWidth(kFormWidth);
        content->setMaximumWidth(kFormWidth);
        auto *column = ui::bareColumn(content, 12);

        const QString nameLabel = i18n::tr("common.name");
        name_ = lineInput("campName", nameLabel, models::textAt(c, "campaign_name"));
        column->addWidget(ui::labeled(nameLabel + QStringLiteral(" *"), name_));
        desc_ = new QPlainTextEdit(models::textAt(c, "description"));
        desc_->setObjectName(QStringLiteral("campDesc"));
        desc_->setAccessibleName(i18n::tr("common.description"));
        // Tab moves on to the next input instead of being typed into the description.
        desc_->setTabChangesFocus(true);
        desc_->setFixedHeight(QFontMetrics(desc_->font()).lineSpacing() * 2 + 20);
        column->addWidget(ui::labeled(i18n::tr("common.description"), desc_));

        type_ = ui::codeChoice(QStringLiteral("campType"), i18n::tr("common.type"), types,
                          models::asString(models::member(c, "campaign_type"), QStringLiteral("email")),
                          &campaigns_screen::typeLabel);
        status_ = ui::codeChoice(QStringLiteral("campStatus"), i18n::tr("common.status"), statuses,
                            models::asString(models::member(c, "status"), QStringLiteral("draft")),
                            &campaigns_screen::statusLabel);
        column->addWidget(pair(ui::labeled(i18n::tr("common.type"), type_), ui::labeled(i18n::tr("common.status"), status_)));

        const double budget = models::asDouble(models::member(c, "budget"));
        // A budget of 0 shows as an empty input, and input turns an empty one back into 0.
        // Otherwise the text comes from the stored value, not from the double used for the test.
        budget_ = lineInput("campBudget", i18n::tr("camp.budget"),
                            budget > 0 ? models::asString(models::member(c, "budget")) : QString());
        budget_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        column->addWidget(ui::labeled(i18n::tr("camp.budget"), budget_));

        // The pickers' range runs from 1 January five years back to 1 January five years ahead,
        // counted from the day the dialog is built.
        const int year = QDate::currentDate().year();
        const QDate first(year - 5, 1, 1);
        const QDate last(year + 5, 1, 1);
        start_ = new DateTimeField(QStringLiteral("campStart"), i18n::tr("camp.start"), i18n::tr("camp.start"),
                                   storedDate(c, "start_date"), first, last);
        end_ = new DateTimeField(QStringLiteral("campEnd"), i18n::tr("camp.end"), i18n::tr("camp.end"),
                                 storedDate(c, "end_date"), first, last);
        column->addWidget(pair(start_, end_));

        // Each takeText call removes its key from this working copy, so what remains after the
        // loop is exactly what the form has no input for. It may be kept only after the loop, or
        // the edited keys would be sent twice.
        Json audience = campaigns::decodeMap(models::member(c, "target_audience"));
        for (const KeyField &field : kAudienceFields)
            audience_.append(lineInput(field.name, i18n::tr(field.labelKey), takeText(audience, field.key)));
        audExtra_ = audience;
        column->addWidget(sectionTitle(i18n::tr("mkt2.audience")));
        column->addWidget(pair(labeledField(kAudienceFields[0], audience_[0]), labeledField(kAudienceFields[3], audience_[3])));
        column->addWidget(ui::labeled(i18n::tr("mkt2.interests"), audience_[1], mutedLabel(i18n::tr("mkt2.interestsHint"), 11)));
        column->addWidget(pair(labeledField(kAudienceFields[2], audience_[2]), labeledField(kAudienceFields[4], audience_[4])));

        Json goals = campaigns::decodeMap(models::member(c, "goals"));
        for (const KeyField &field : kGoalFields) {
            QLineEdit *edit = lineInput(field.name, i18n::tr(field.labelKey), takeText(goals, field.key));
            edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
            goals_.append(edit);
        }
        // Same rule as for the audience: by now the map holds only keys without an input.
        goalExtra_ = goals;
        column->addWidget(sectionTitle(i18n::tr("mkt2.goals")));
        for (int i = 0; i < int(kGoalFields.size()); i += 2)
            column->addWidget(pair(labeledField(kGoalFields[i], goals_[i]), labeledField(kGoalFields[i + 1], goals_[i + 1])));

        setFrame(i18n::tr(campaign ? "common.edit" : "act.newCampaign"), content, name_, cancelSaveFooter(QStringLiteral("camp")),
                 QMargins(20, 16, 20, 16));
    }

private:
    // Puts two inputs side by side with a 10 px gap. The cast leaves the row as it is if its
    // layout is not a horizontal box.
    static QWidget *pair(QWidget *left, QWidget *right)
    {
        QWidget *row = form::sideBySide({left, right});
        if (auto *line = qobject_cast<QHBoxLayout *>(row->layout()))
            line->setSpacing(10);
        return row;
    }

    static QWidget *labeledField(const KeyField &field, QLineEdit *edit)
    {
        const QString label = i18n::tr(field.labelKey);
        return ui::labeled(field.percent ? label + QStringLiteral(" %") : label, edit);
    }

    // Stops at the first fault, so one message shows at a time, in the order of the inputs from
    // top to bottom.
    bool readyToSave() override
    {
        if (name_->text().trimmed().isEmpty())
            return faultAt(name_, i18n::tr("common.required"));
        const QString budget = budget_->text().trimmed();
        // An empty budget is allowed. Other text has to be a finite number; without this check,
        // input would quietly turn it into 0.
        if (!budget.isEmpty() && !finiteNumber(budget))
            return faultAt(budget_, i18n::tr("validate.number"));
        // Compared only when both dates are set; an end equal to the start is accepted.
        if (start_->value() && end_->value() && *end_->value() < *start_->value())
            return faultAt(end_, i18n::tr("camp.endBeforeStart"));
        return true;
    }

    CampaignInput input() const
    {
        CampaignInput input;
        input.name = name_->text();
        input.description = desc_->toPlainText();
        input.type = type_->currentData().toString();
        input.status = status_->currentData().toString();
        // The fallback stands for an empty budget, since readyToSave refuses text that is not a
        // number.
        input.budget = finiteNumber(budget_->text().trimmed()).value_or(0.0);
        input.start = start_->value();
        input.end = end_->value();
        // Inputs and keys are matched by index. Empty inputs are passed on too, so a cleared one
        // reaches the save as an empty text.
        for (int i = 0; i < int(kAudienceFields.size()); ++i)
            input.audience.append({QString::fromLatin1(kAudienceFields[i].key), audience_[i]->text()});
        for (int i = 0; i < int(kGoalFields.size()); ++i)
            input.goals.append({QString::fromLatin1(kGoalFields[i].key), goals_[i]->text()});
        input.keptAudience = audExtra_;
        input.keptGoals = goalExtra_;
        return input;
    }

    // The stored audience and goal keys the form has no field for: an edit sends them back.
    Json audExtra_ = Json::object();
    Json goalExtra_ = Json::object();
    QLineEdit *name_ = nullptr;
    QPlainTextEdit *desc_ = nullptr;
    QComboBox *type_ = nullptr;
    QComboBox *status_ = nullptr;
    QLineEdit *budget_ = nullptr;
    DateTimeField *start_ = nullptr;
    DateTimeField *end_ = nullptr;
    // Holds one input per entry of kAudienceFields, in the same order; goals_ does the same for
    // kGoalFields.
    QList<QLineEdit *> audience_;
    QList<QLineEdit *> goals_;
};

} // namespace


// The arguments are taken by value because the coroutine waits while the dialog is open, and
// references could outlive what they refer to.
QCoro::Task<bool> open(QWidget *context, std::optional<Json> campaign, QStringList types, QStringList statuses)
{
    responsive::AppModalOptions options;
    options.maxWidth = kFormWidth + 40;
    options.scrollsItself = true;
    // The footer already offers cancel and save.
    options.showCloseButton = false;
    const responsive::ContentBuilder build = [campaign, types, statuses](QWidget *parent) -> QWidget * {
        return new CampaignFormDialog(campaign, types, statuses, parent);
    };
    const std::optional<bool> saved = co_await responsive::showAppModal<bool>(context, build, options);
    // Closing the dialog without a result counts as not saved.
    co_return saved.value_or(false);
}

} // namespace campaign_form
