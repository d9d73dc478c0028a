#pragma once
// A country's flag, 20 × 14: the server's SVG of the code, fetched once
// through the shared picture cache and drawn at the size shown into one set
// of flags kept for the whole run, so a page of a hundred flags decodes and
// scales none again; the code in small letters while it loads, when it fails
// and while the client knows no server. One painted widget, no children.

#include <QString>
#include <QUrl>
#include <QWidget>

class QImage;

class CountryFlag final : public QWidget
{
    Q_OBJECT
public:
    explicit CountryFlag(QString code, int width = 20, int height = 14, QWidget *parent = nullptr);

    QString code() const { return code_; }
    // The text drawn in place of the picture: the code, or "" once the picture shows.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString key() const;
    void take(const QImage &image);

    QString code_;
    QUrl url_;
};
