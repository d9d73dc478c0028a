#pragma once
// The month field of the payroll sheets: its caption, the "YYYY-MM" text and,
// while that text is no month, the hint saying how to write one.

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;

class PeriodField final : public QWidget
{
    Q_OBJECT
public:
    // The input is named `prefix` + "Period", the hint `prefix` + "PeriodHint".
    PeriodField(const QString &prefix, const QString &period, QWidget *parent = nullptr);

    QLineEdit *input() const { return input_; }
    // The text, trimmed.
    QString period() const;
    bool isMonth() const;

Q_SIGNALS:
    // After every edit of the text.
    void edited(const QString &text);

private:
    void present();

    QLineEdit *input_;
    QLabel *hint_;
};
