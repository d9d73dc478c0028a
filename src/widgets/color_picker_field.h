#pragma once
// The colours users pick for what they name (product tags, contact statuses,
// media categories): the strict reading of a stored colour, the normal form of
// a typed one, and the picker of their forms.

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

class QLineEdit;

namespace color_picker {

// "#RRGGBB" (exactly: the "#", six hexadecimal digits, nothing around them) as
// an opaque colour; any other value gives the fallback (the accent when none).
QColor hexColor(const QString &value, std::optional<QColor> fallback = std::nullopt);
// A colour that may be missing: none gives the fallback.
QColor hexColor(const std::optional<QString> &value, std::optional<QColor> fallback = std::nullopt);

// "#" and six hexadecimal digits in upper case, when the trimmed text is six
// digits with or without a leading "#"; else none.
std::optional<QString> normalHex(const QString &text);

} // namespace color_picker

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
    // A preset swatch was clicked (after changed): a picker may close on it.
    void presetPicked(const QString &color);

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
