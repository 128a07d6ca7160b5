// The program `kestrel`: creates the application and its one window, installs the handler of
// the accessibility channel, and hands over to the application library.

#include "main_window.h"

#include "macos/style/palette.h"
#include "main_macos.h"
#include "platform/accessibility_settings_reader.h"
#include "platform/memory_allocator.h"
#include "platform/single_instance.h"
#include "services/errors.h"
#include "services/server_settings.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QStyleFactory>
#include <QTextStream>

int main(int argc, char* argv[]) {
    configureMemoryAllocator();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrel"));
    QApplication::setApplicationVersion(QStringLiteral(KESTREL_VERSION));
    QApplication::setOrganizationDomain(QStringLiteral("kestrel.id"));
    QApplication::setDesktopFileName(QStringLiteral(KESTREL_APP_ID));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Kestrel: monitoring peserta magang, review logbook, dan feedback."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption({QStringLiteral("host"),
                      QStringLiteral("Server host, optionally with a port (KESTREL_HOST)."),
                      QStringLiteral("host")});
    parser.addOption({QStringLiteral("ca-file"),
                      QStringLiteral("Extra trusted CA certificate, PEM or DER (KESTREL_CA_FILE)."),
                      QStringLiteral("file")});
    parser.process(application);

    // One instance per user: a second start brings the running window to the front and ends.
    SingleInstance instance(SingleInstance::defaultDirectory());
    switch (instance.claim()) {
    case SingleInstance::Role::secondary:
        if (!instance.requestRaise()) {
            QTextStream(stderr) << "kestrel: " << instance.lockProblem() << '\n';
        }
        return 0;
    case SingleInstance::Role::blocked:
        QTextStream(stderr) << "kestrel: " << instance.lockProblem() << '\n';
        return 1;
    case SingleInstance::Role::unguarded:
        if (!instance.lockProblem().isEmpty()) {
            QTextStream(stderr) << "kestrel: " << instance.lockProblem() << '\n';
        }
        break;
    case SingleInstance::Role::primary:
        break;
    }

    ServerSettings settings;
    try {
        settings = ServerSettings::fromApplication();
    } catch (const std::exception& error) {
        QTextStream(stderr) << "kestrel: " << describeFailure(error) << '\n';
        return 2;
    }

#ifndef Q_OS_MACOS
    // The native look on macOS; elsewhere a neutral style that takes the product's palettes.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
#endif
    QApplication::setFont(uiFont(13));

    MainWindow window;
    QObject::connect(&instance, &SingleInstance::raiseRequested, &window, [&window]() {
        // Before its first showing the window comes up on its own once it is ready.
        if (window.isVisible()) {
            window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
            window.show();
            window.raise();
            window.activateWindow();
        }
    });
    installAccessibilityChannelHandler();
    // The entry point completes once the window's showing is scheduled; the event loop does
    // the rest.
    kestrelMain(&window, std::move(settings));
    return application.exec();
}
