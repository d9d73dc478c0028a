#pragma once
// The sheet in which an administrator adds or edits one PBX account: name and
// provider, the address and key the service calls the exchange with, the
// webhook address and secret the exchange reports calls to, the AI and lead
// settings, and, for a stored account, its numbers with their operators.
//
// A new account's secret is made here and sent once, with the create; a
// stored account's secret changes only through the server's regeneration.
// Number changes are stored at once, each by its own request, and leave the
// other fields as typed. The sheet saves through the PbxArea it is lent.

#include "models/pbx.h"
#include "widgets/form/form_frame.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

class BusyButton;
class PbxArea;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace pbx {
// Opens the sheet over the window of `context`; completes when it closes.
QCoro::Task<> openAccountForm(QWidget *context, PbxArea *area, std::optional<PbxAccount> account, QList<User> users);
} // namespace pbx

class PbxAccountForm final : public FormFrame
{
    Q_OBJECT
public:
    PbxAccountForm(PbxArea *area, std::optional<PbxAccount> account, QList<User> users, QWidget *parent = nullptr);

    const QString &secret() const { return secret_; }
    const QList<PbxNumber> &numbers() const { return numbers_; }
    // What a save sends, from what the sheet holds now.
    PbxAccountInput input() const;

    QCoro::Task<> regenerateSecret();
    QCoro::Task<> addNumber();
    QCoro::Task<> reassignNumber(qint64 numberId, std::optional<qint64> userId);
    QCoro::Task<> deleteNumber(qint64 numberId);

protected:
    bool readyToSave() override;

private:
    void buildConnection(QVBoxLayout *column);
    void buildAi(QVBoxLayout *column);
    void buildSwitches(QVBoxLayout *column);
    void buildNumbers(QVBoxLayout *column);
    QWidget *numberRow(const PbxNumber &number);
    QComboBox *operatorChoice(const QString &objectName, bool withNobody);
    QLineEdit *copyableField(QVBoxLayout *column, const QString &objectName, const QString &label,
                             const QString &value, QWidget *extra = nullptr);
    void applySecret(const QString &secret);
    void copy(const QString &text);
    void showNumbers();
    void updateAddButton();
    QCoro::Task<> reloadNumbers();
    qint64 accountId() const { return account_ ? account_->id : 0; }

    QPointer<PbxArea> area_;
    std::optional<PbxAccount> account_;
    QList<User> users_;
    QString secret_;
    QList<PbxNumber> numbers_;

    QLineEdit *label_ = nullptr;
    QComboBox *provider_ = nullptr;
    QWidget *crmToPbx_ = nullptr;
    QLineEdit *baseUrl_ = nullptr;
    QLineEdit *authKey_ = nullptr;
    QLineEdit *webhookField_ = nullptr;
    QLineEdit *secretField_ = nullptr;
    QCheckBox *aiEnabled_ = nullptr;
    QComboBox *language_ = nullptr;
    QWidget *aiPromptBox_ = nullptr;
    QPlainTextEdit *aiPrompt_ = nullptr;
    QCheckBox *autoLead_ = nullptr;
    QCheckBox *syncAutoLead_ = nullptr;
    QCheckBox *isActive_ = nullptr;
    QVBoxLayout *numberRows_ = nullptr;
    QLineEdit *newNumber_ = nullptr;
    QLineEdit *newExtension_ = nullptr;
    QLineEdit *newLabel_ = nullptr;
    QComboBox *newUser_ = nullptr;
    QPushButton *add_ = nullptr;
    BusyButton *save_ = nullptr;
};
