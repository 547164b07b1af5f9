// A stand-in application for the single-instance tests:
//   instance_helper SOCKET [ARGUMENTS...]
// prints "primary", "secondary" or "secondary, hand-over failed"; a primary then prints "got <arguments>"
// for every hand-over and ends when one of them is "quit".
#include "app/SingleInstance.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    if (arguments.isEmpty())
        return 2;
    ph::app::SingleInstance instance(arguments.takeFirst());
    const auto role = instance.claim(arguments);
    std::printf("%s\n",
                role == ph::app::SingleInstance::Role::Primary ? "primary"
                    : instance.handedOver()                    ? "secondary"
                                                               : "secondary, hand-over failed");
    std::fflush(stdout);
    if (role == ph::app::SingleInstance::Role::Secondary)
        return 0;
    QObject::connect(&instance, &ph::app::SingleInstance::argumentsReceived, &app, [](const QStringList &received) {
        std::printf("got %s\n", qPrintable(received.join(QLatin1Char(' '))));
        std::fflush(stdout);
        if (received.contains(QStringLiteral("quit")))
            QCoreApplication::quit();
    });
    return app.exec();
}
