#pragma once
// The company's locations as cards, with their form (the phones edited in it)
// and their deletion.

#include "models/location.h"
#include "widgets/form/form_frame.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class LocationArea;
class LocationsArea;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class StatusView;

class LocationsScreen final : public QWidget
{
    Q_OBJECT
public:
    explicit LocationsScreen(QWidget *parent = nullptr);

    LocationsArea *area() const { return area_; }
    bool isLoading() const;
    const QList<LocationItem> &items() const;
    // The menu of a card, or none when the user may neither edit nor delete.
    QMenu *cardMenu(const LocationItem &location);

    QCoro::Task<> openForm(std::optional<LocationItem> location);
    QCoro::Task<> remove(LocationItem location);

private:
    void showState();
    QWidget *card(const LocationItem &location);
    void updatePermissions();

    LocationsArea *area_;
    QPushButton *add_;
    StatusView *status_;
    QVBoxLayout *cards_;
};

// The form of a new or an edited location over its LocationArea. It stays
// open until every request has gone through; after a refusal a retry sends
// only what is not yet done.
class LocationForm final : public FormFrame
{
    Q_OBJECT
public:
    // `onPartlySaved` runs when a save stopped after some of its requests went through.
    LocationForm(std::optional<LocationItem> location, std::function<void()> onPartlySaved, QWidget *parent = nullptr);

    QCoro::Task<> addPhone();

protected:
    bool readyToSave() override;

private:
    QWidget *buildFields(const std::optional<LocationItem> &location);
    void showPhones();
    LocationInput input() const;
    QCoro::Task<std::optional<QString>> send();

    LocationArea *area_;
    std::function<void()> onPartlySaved_;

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
