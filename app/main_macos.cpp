#include "main_macos.h"

#include "macos/components/image_loader.h"
#include "macos/kestrel_app.h"
#include "platform/window_manager.h"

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
