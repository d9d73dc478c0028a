/*
 * Starts the seeded demo server on the loopback address, prints where it listens and how to sign
 * in, then runs the event loop. The data is declared before the server, which keeps a reference to
 * it, and so is destroyed after it.
 */
#include "demo_areas.h"
#include "demo_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kelo-demo-server"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A seeded in-memory server for trying the KELO client."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (0: any free port)."),
                                        QStringLiteral("port"), QStringLiteral("0"));
    parser.addOption(portOption);
    parser.process(app);

    DemoData data;
    DemoServer server(data);
    registerDemoAreas(server);
    const quint16 port = server.listen(parser.value(portOption).toUShort());
    if (!port) {
        QTextStream(stderr) << "kelo-demo-server: cannot listen on 127.0.0.1\n";
        return 1;
    }
    QTextStream out(stdout);
    out << "origin http://127.0.0.1:" << port << "\n"
        << "sign in as " << data.users.first().email << " / " << data.users.first().password
        << " (partner access key " << data.partnerAccessKey << ")\n";
    // The event loop blocks from here on, so without the flush a program reading the pipe might
    // not see the port.
    out.flush();
    return app.exec();
}
