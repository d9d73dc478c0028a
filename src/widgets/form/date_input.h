#pragma once
// A date field that holds a "yyyy-MM-dd" text: an outlined box showing the
// date (or, while empty, its empty text in the muted colour), never typed
// into. A click opens the date picker on the date held (today when it holds
// none) and offers the days from `first` to `last`; a clear button empties
// the field when it may be cleared.

#include <QCoroTask>
#include <QDate>
#include <QString>
#include <QWidget>

class QPushButton;

class DateInput final : public QWidget
{
    Q_OBJECT
public:
    struct Options {
        QDate first = QDate(2015, 1, 1);
        QDate last = QDate(2035, 1, 1);
        bool clearable = false;
        QString emptyText = QStringLiteral("yyyy-mm-dd");
    };

    // The box is named objectName + "Box", the clear button objectName + "Clear".
    DateInput(const QString &objectName, const QString &label, const QString &text, Options options,
              QWidget *parent = nullptr);
    // With the default range and empty text.
    DateInput(const QString &objectName, const QString &label, const QString &text, bool clearable,
              QWidget *parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString &text);
    QPushButton *box() const { return box_; }
    const Options &options() const { return options_; }

    // The first and last days of the default range.
    static QDate firstDay();
    static QDate lastDay();
    // The day the picker opens on for a text: its date (also of a date-time), else today.
    static QDate pickStart(const QString &text);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> pick();
    void present();

    QString text_;
    Options options_;
    QPushButton *box_;
    QPushButton *clear_;
};
