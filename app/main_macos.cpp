#include "main_macos.h"

#include "macos/components/image_loader.h"
#include "macos/kestrel_app.h"
#include "platform/window_manager.h"

#include <QCoreApplication>
#include <QNetworkProxyFactory>

namespace {

// The API client and the image loader go through the system's proxy settings (on Linux the
// desktop's settings or https_proxy, HTTPS_PROXY and no_proxy, read through libproxy), set as
// the application object is made, before any client exists. Qt never sends connections to
// the local machine (localhost, 127.0.0.0/8, ::1) through a proxy, so the demo server and the
// tests stay reachable when a proxy is set.
void useSystemProxySettings() {
    QNetworkProxyFactory::setUseSystemConfiguration(true);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(useSystemProxySettings)

QCoro::Task<MacosKestrelApp*> kestrelMain(QMainWindow* window, ServerSettings settings) {
    auto* windowManager = new WindowManager(window, window);
    co_await windowManager->ensureInitialized();
    co_await windowManager->applyWindowConfiguration();

    // Photos and evidence files come from the same server: trust what the API client trusts.
    ImageLoader::instance().setExtraCaCertificates(settings.extraCaCertificates);

    const QRect frame = window->geometry();
    auto* root = new MacosKestrelApp(std::move(settings));
    window->setCentralWidget(root);
    window->setGeometry(frame);

    windowManager->waitUntilReadyToShow([windowManager] {
        windowManager->show();
        windowManager->focus();
    });
    co_return root;
}
