#pragma once

#include <QImage>
#include <QUrl>
#include <QWidget>

namespace shell {

// The company logo at the top of the sidebar; nothing when it fails to load.
class CompanyLogo final : public QWidget
{
public:
    explicit CompanyLogo(QWidget *parent = nullptr);

    void setUrl(const QUrl &url);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void showImage(const QImage &image);

    QUrl url_;
    QImage image_;
};

} // namespace shell
