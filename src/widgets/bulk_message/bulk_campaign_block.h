#pragma once
// The campaign options of a bulk send: the campaign it belongs to (a known
// one, none or a new name), whether recipients who already received it are
// left out and on which channels, and a frequency cap in days.

#include "areas/bulk_message/bulk_send.h"

#include <QFrame>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLineEdit;

class BulkCampaignBlock final : public QFrame
{
    Q_OBJECT
public:
    explicit BulkCampaignBlock(QWidget *parent = nullptr);

    // The known campaigns, offered between "none" and "new".
    void setCampaigns(const QStringList &campaigns);
    QString choice() const { return choice_; }

    // What the send carries; receivers are left out only of a named campaign.
    bulk_message::BulkCampaign campaign() const;

private:
    void fillChoices();
    void choose(const QString &value);
    void updateVisibility();

    QStringList campaigns_;
    QString choice_;
    QComboBox *campaign_ = nullptr;
    QWidget *nameBox_ = nullptr;
    QLineEdit *name_ = nullptr;
    QCheckBox *exclude_ = nullptr;
    QComboBox *scope_ = nullptr;
    QLineEdit *freqCap_ = nullptr;
};
