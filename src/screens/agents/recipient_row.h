#pragma once
// One recipient of an agent's report: a company user or a hand-typed address,
// its type (e-mail or SMS), the address and the name, each under its caption,
// and a remove button. From 560 px wide the five stand in one line, narrower
// in two.

#include "models/agent.h"

#include <QList>
#include <QWidget>
#include <optional>

class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QToolButton;

class RecipientRow final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kOneLineWidth = 560;

    RecipientRow(const QString &type, const QString &value, const QString &name, const QList<AgentUser> &users,
                 QWidget *parent = nullptr);

    QString type() const { return type_; }
    std::optional<qint64> userId() const { return userId_; }
    QLineEdit *address() const { return value_; }
    QLineEdit *name() const { return name_; }
    // The users offered; the choice stays.
    void setUsers(const QList<AgentUser> &users);
    void setUser(std::optional<qint64> id);
    bool isOneLine() const { return oneLine_; }

Q_SIGNALS:
    // A user or a type was chosen: the form fills the address and name from the user.
    void userOrTypeChosen();
    void removeRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(bool oneLine);

    QString type_;
    std::optional<qint64> userId_;
    QList<AgentUser> users_;
    bool oneLine_ = false;
    QComboBox *user_;
    QComboBox *typeBox_;
    QLineEdit *value_;
    QLineEdit *name_;
    QToolButton *remove_;
    // The inputs under their captions, as the row lays them out.
    QWidget *userField_ = nullptr;
    QWidget *typeField_ = nullptr;
    QWidget *valueField_ = nullptr;
    QWidget *nameField_ = nullptr;
    QHBoxLayout *first_;
    QHBoxLayout *second_;
};

namespace agent_form {

// The label of a company user: the full name, else the e-mail, the phone, or "#" and the id.
QString userLabel(const AgentUser &user);

} // namespace agent_form
