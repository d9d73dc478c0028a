#pragma once
// The company's locations as cards, with their form (the phones edited in it)
// and their deletion.

#include "models/location.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QWidget>
#include <functional>
#include <optional>

class BusyButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

class LocationsScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit LocationsScreen(QWidget *parent = nullptr);

    bool isLoading() const { return loading_; }
    QList<LocationItem> items() const { return items_; }
    // The menu of a card, or none when the user may neither edit nor delete.
    QMenu *cardMenu(const LocationItem &location);

    QCoro::Task<> load();
    QCoro::Task<> openForm(std::optional<LocationItem> location);
    QCoro::Task<> remove(LocationItem location);

private:
    void showState();
    QWidget *card(const LocationItem &location);
    void updatePermissions();
    void reloadLater();

    QList<LocationItem> items_;
    bool loading_ = true;
    std::optional<QString> error_;

    QPushButton *add_;
    QStackedWidget *body_;
    QLabel *errorText_;
    QVBoxLayout *cards_;
};

// The form of a new or an edited location. It saves itself and stays open
// until every request has gone through; after a refusal a retry sends only
// what is not yet done.
class LocationForm final : public QWidget
{
    Q_OBJECT
public:
    // `onPartlySaved` runs when a save stopped after some of its requests went through.
    LocationForm(std::optional<LocationItem> location, std::function<void()> onPartlySaved, QWidget *parent = nullptr);

    bool isBusy() const { return busy_; }
    QCoro::Task<> addPhone();

private:
    struct WorkingPhone {
        LocationPhone phone;
        bool sent = false;   // a new phone the server has taken
    };

    QWidget *buildFields();
    void showPhones();
    bool check();
    Json body() const;
    QCoro::Task<> save();
    QCoro::Task<> sendSteps();
    void setBusy(bool busy);

    std::optional<LocationItem> location_;
    std::function<void()> onPartlySaved_;
    QList<WorkingPhone> phones_;
    QSet<qint64> removedDone_;
    std::optional<Json> putDone_;   // the body the server has taken
    bool busy_ = false;

    QLineEdit *name_;
    QComboBox *type_;
    QLineEdit *line1_;
    QLineEdit *line2_;
    QLineEdit *city_;
    QLineEdit *state_;
    QLineEdit *postal_;
    QLineEdit *country_;
    QLineEdit *lat_;
    QLineEdit *lng_;
    QPlainTextEdit *description_;
    QCheckBox *primary_;
    QCheckBox *active_;
    QVBoxLayout *phonesBox_;
    BusyButton *save_;
};

// Asks for one phone: its type, number and extension. Closes with
// [type, number, extension].
class PhoneDialog final : public QWidget
{
    Q_OBJECT
public:
    explicit PhoneDialog(QWidget *parent = nullptr);

private:
    QComboBox *type_;
    QLineEdit *number_;
    QLineEdit *extension_;
};
