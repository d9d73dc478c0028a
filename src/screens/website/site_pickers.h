#pragma once
// The ready-made website's image and colour inputs: the address field of one
// image with its library and upload buttons (both off while its upload runs),
// the picker of the site's free images, and the colour dialog around the
// shared colour picker.

#include "screens/website/site_kit.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>
#include <optional>

class DynamicWebsiteArea;
class QLineEdit;
class QPushButton;

namespace site_pickers {

// A library image's stored address, or a typed one; none when cancelled.
QCoro::Task<std::optional<QString>> pickStockImage(QWidget *context, DynamicWebsiteArea *area);
// A colour text ("#" and six digits), or none when cancelled; `title` names what it colours.
QCoro::Task<std::optional<QString>> pickColour(QWidget *context, QString title, QString current);

} // namespace site_pickers

class SiteImageInput final : public QWidget
{
    Q_OBJECT
public:
    SiteImageInput(SiteBindings *bind, const QString &objectName, FormText ref, bool withPicker,
                   QWidget *parent = nullptr);

    QLineEdit *edit() const { return edit_; }

private:
    QCoro::Task<> pick();
    QCoro::Task<> upload();
    void setUploading(bool on);
    void setAddress(const QString &address);

    SiteBindings *bind_;
    FormText ref_;
    QLineEdit *edit_;
    QPushButton *pick_ = nullptr;
    QPushButton *upload_;
};

// The picker's content: the library's tiles over a field for an address of one's own.
class StockImagePicker final : public QWidget
{
    Q_OBJECT
public:
    explicit StockImagePicker(DynamicWebsiteArea *area, QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(640, 420); }
};

// The colour dialog's content.
class SiteColourDialog final : public QWidget
{
    Q_OBJECT
public:
    SiteColourDialog(const QString &title, const QString &current, QWidget *parent = nullptr);
};
