#pragma once
// The flags of the five interface languages, painted in code: a round flag of
// any size (language pills, settings) and the small rectangular one of the
// title bar's language switcher.

#include <QPixmap>
#include <QString>
#include <QWidget>

class QPainter;

class LangFlag final : public QWidget
{
    Q_OBJECT
public:
    enum class Shape { round, rectangle };

    // A round flag of `diameter` px.
    explicit LangFlag(QString code, qreal diameter = 16, QWidget *parent = nullptr);
    // The 22 × 15 px rectangular flag.
    static LangFlag *rectangular(QString code, QWidget *parent = nullptr);

    QString code() const { return code_; }
    // Repaints only when the code differs.
    void setCode(const QString &code);
    Shape shape() const { return shape_; }

    // The flag itself over `area`, without outline or clipping.
    static void paintFlag(QPainter &painter, const QRectF &area, const QString &code, Shape shape);
    // The finished flag (clipped and outlined) at its natural size, for menus
    // and buttons that take an icon.
    static QPixmap pixmap(const QString &code, Shape shape, qreal diameter = 16, qreal devicePixelRatio = 2);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    LangFlag(QString code, Shape shape, QSizeF size, QWidget *parent);
    static void paintFinished(QPainter &painter, const QRectF &box, const QString &code, Shape shape);

    QString code_;
    Shape shape_;
    QSizeF size_;
};
