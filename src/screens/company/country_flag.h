#pragma once
// A country's flag, 20 × 14: the server's SVG of the code (fetched once
// through the shared picture cache), and the code in small letters while it
// loads, when it fails and while the client knows no server.

#include <QString>
#include <QWidget>

class CountryFlag final : public QWidget
{
    Q_OBJECT
public:
    explicit CountryFlag(QString code, int width = 20, int height = 14, QWidget *parent = nullptr);

    QString code() const { return code_; }

private:
    QString code_;
};
