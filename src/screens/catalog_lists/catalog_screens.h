#pragma once
// What the reference-list pages (product categories and tags, contact statuses
// and lead sources) share, and the two colour pieces the media library uses too.

#include "utils/json.h"

#include <QColor>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLineEdit;
class QLayout;

namespace catalog_screens {

// "#RRGGBB" (exactly: the "#", six hexadecimal digits, nothing around them) as
// an opaque colour; any other value gives the fallback (the accent when none).
QColor hexColor(const QString &value, std::optional<QColor> fallback = std::nullopt);
QColor hexColor(const Json &value, std::optional<QColor> fallback = std::nullopt);

// "#" and six hexadecimal digits in upper case, when the trimmed text is six
// digits with or without a leading "#"; else none.
std::optional<QString> normalHex(const QString &text);

// A transient snack bar with the text, unless the page has gone.
void apiError(QWidget *context, const QString &message);

// The danger question "common.delete?" with the message; the action runs only
// when it is confirmed.
QCoro::Task<> confirmDelete(QWidget *context, QString message, std::function<QCoro::Task<>()> action);

// Asks the delete question, then DELETE `path`; a failure shows its text and
// gives false, a deletion gives true.
QCoro::Task<bool> confirmAndDelete(QWidget *context, QString message, QString path);

// Every product category (the parent choices of the category form); any
// failure gives an empty list.
QCoro::Task<QList<Json>> loadRows();

} // namespace catalog_screens

// Preset swatches and a hexadecimal field. The caller owns the colour: it
// receives every accepted text through `changed` and calls setColor with the
// value it keeps, which the ring and the preview follow.
class ColorPickerField final : public QWidget
{
    Q_OBJECT
public:
    ColorPickerField(QString color, QStringList presets, QWidget *parent = nullptr);

    void setColor(const QString &color);
    QString color() const { return color_; }
    QLineEdit *hexField() const { return hexCtrl_; }

Q_SIGNALS:
    void changed(const QString &color);

private:
    void pick(const QString &preset);
    void typed(const QString &text);
    void showColor();

    QString color_;
    QStringList presets_;
    QList<QWidget *> swatches_;
    QWidget *preview_ = nullptr;
    QLineEdit *hexCtrl_ = nullptr;
};
