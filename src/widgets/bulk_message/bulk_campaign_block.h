#pragma once
// The campaign options of a bulk send: the campaign it belongs to (a known
// one, none or a new name), whether recipients who already received it are
// left out and on which channels, and a frequency cap in days.

#include "utils/json.h"

#include <QFrame>
#include <QList>
#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;

class BulkCampaignBlock final : public QFrame
{
    Q_OBJECT
public:
    explicit BulkCampaignBlock(QWidget *parent = nullptr);

    // The known campaigns, offered between "none" and "new".
    void setCampaigns(const QList<Json> &campaigns);
    QString choice() const { return choice_; }

    // What the send carries: campaign_name, exclude_received, exclude_scope, freq_cap_days.
    Json sendFields() const;

private:
    void fillChoices();
    void choose(const QString &value);
    void updateVisibility();

    QList<Json> campaigns_;
    QString choice_;
    QComboBox *campaign_ = nullptr;
    QWidget *nameBox_ = nullptr;
    QLineEdit *name_ = nullptr;
    QCheckBox *exclude_ = nullptr;
    QComboBox *scope_ = nullptr;
    QLineEdit *freqCap_ = nullptr;
};
