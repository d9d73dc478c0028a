/*
 * Builds the bordered form block for a bulk send's campaign options and hands its state out as one
 * value through campaign(). choice_ remembers the data of the chosen entry across refills of the
 * list and decides whether the name input is shown. That input holds the campaign name even while
 * hidden, so campaign() reads the name from there and not from the list.
 */
#include "widgets/bulk_message/bulk_campaign_block.h"

#include "i18n/area_texts.h"
#include "theme.h"
#include "ui/boxes.h"
#include "ui/elided_label.h"
#include "ui/plain_label.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Item data that marks the "new campaign" entry; the other entries carry the campaign's name, or
// an empty string for none.
const QString kNewCampaign = QStringLiteral("__new__");
const QString kSameChannel = QStringLiteral("same_channel");
constexpr int kNameLimit = 191;

} // namespace

BulkCampaignBlock::BulkCampaignBlock(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("campaignBlock"));
    setStyleSheet(QStringLiteral("QFrame#campaignBlock { border: 1px solid %1; border-radius: 10px; }")
                      .arg(theme::css(T::border)));
    auto *column = ui::paddedColumn(this, {12, 10, 12, 12}, 8);

    auto *header = ui::rowIn(column, 6);
    header->addWidget(iconLabel(QStringLiteral("campaign"), T::accent, 18));
    header->addWidget(plainLabel(i18n::contactsText("c2.campaign"), 13, QFont::Bold));
    auto *hint = new ElidedLabel(QStringLiteral("(") + i18n::contactsText("c2.campaignHint") + QLatin1Char(')'));
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(T::muted)));
    header->addWidget(hint, 1);

    campaign_ = new QComboBox;
    campaign_->setObjectName(QStringLiteral("campaignChoice"));
    // activated is emitted only when the user picks an entry, so refilling the list from code does
    // not overwrite the name.
    connect(campaign_, &QComboBox::activated, this,
            [this](int index) { choose(campaign_->itemData(index).toString()); });
    column->addWidget(ui::labeled(i18n::contactsText("c2.campaign"), campaign_));

    name_ = new QLineEdit;
    name_->setObjectName(QStringLiteral("campaignName"));
    name_->setMaxLength(kNameLimit);
    nameBox_ = ui::labeled(i18n::contactsText("c2.campaignNewName"), name_);
    column->addWidget(nameBox_);

    exclude_ = new QCheckBox(i18n::contactsText("c2.excludeReceived"));
    exclude_->setObjectName(QStringLiteral("excludeReceived"));
    connect(exclude_, &QCheckBox::toggled, this, &BulkCampaignBlock::updateVisibility);
    column->addWidget(exclude_);

    scope_ = new QComboBox;
    scope_->setObjectName(QStringLiteral("excludeScope"));
    scope_->addItem(i18n::contactsText("c2.excludeSameChannel"), kSameChannel);
    scope_->addItem(i18n::contactsText("c2.excludeAnyChannel"), QStringLiteral("any_channel"));
    scope_->setAccessibleName(i18n::contactsText("c2.excludeReceived"));
    column->addWidget(scope_);

    freqCap_ = new QLineEdit;
    freqCap_->setObjectName(QStringLiteral("freqCap"));
    freqCap_->setInputMethodHints(Qt::ImhDigitsOnly);
    column->addWidget(ui::labeled(i18n::contactsText("c2.freqCap"), freqCap_));
    QLabel *capHint = mutedLabel(i18n::contactsText("c2.freqCapHint"), 11.5);
    capHint->setWordWrap(true);
    column->addWidget(capHint);

    fillChoices();
    updateVisibility();
}

void BulkCampaignBlock::setCampaigns(const QStringList &campaigns)
{
    campaigns_ = campaigns;
    fillChoices();
}

void BulkCampaignBlock::fillChoices()
{
    // Clearing and refilling changes the current index several times; the blocker keeps those
    // steps from being signalled.
    const QSignalBlocker quiet(campaign_);
    campaign_->clear();
    campaign_->addItem(i18n::contactsText("c2.campaignNone"), QString());
    for (const QString &name : std::as_const(campaigns_))
        campaign_->addItem(name, name);
    campaign_->addItem(i18n::contactsText("c2.campaignNew"), kNewCampaign);
    // findData() gives -1 when the remembered choice is not in the list, and max() turns that into
    // 0, the "none" entry.
    campaign_->setCurrentIndex(std::max(0, campaign_->findData(choice_)));
}

void BulkCampaignBlock::choose(const QString &value)
{
    choice_ = value;
    // Picking a known campaign copies its name into the hidden input, "none" empties it, and "new"
    // empties it for typing.
    name_->setText(value == kNewCampaign ? QString() : value);
    updateVisibility();
}

void BulkCampaignBlock::updateVisibility()
{
    nameBox_->setVisible(choice_ == kNewCampaign);
    scope_->setVisible(exclude_->isChecked());
}

bulk_message::BulkCampaign BulkCampaignBlock::campaign() const
{
    bulk_message::BulkCampaign chosen;
    chosen.name = name_->text().trimmed();
    // Leaving out earlier recipients needs a campaign to compare with, so a ticked box has no
    // effect while the name is empty. The name is trimmed first, so one made of spaces counts as
    // empty too.
    chosen.excludeReceived = exclude_->isChecked() && !chosen.name.isEmpty();
    chosen.excludeScope = scope_->currentData().toString();
    // Passed on as typed apart from the trimming; no conversion to a number takes place here.
    chosen.freqCapDays = freqCap_->text().trimmed();
    return chosen;
}
