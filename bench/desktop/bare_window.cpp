// The yardstick of start-up: the smallest Qt Widgets window with some text.
#include <QApplication>
#include <QLabel>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("A bare window"));
    window.resize(480, 320);
    window.show();
    return app.exec();
}
