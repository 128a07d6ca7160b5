#pragma once

#include "services/server_settings.h"
#include "services/session_service.h"

#include <QWidget>

#include <memory>

class MacosAccessibilitySettings;
class MacosAccessibilityScope;
class MacosSessionGate;
class ThemeController;

// The root view: owns the accessibility settings for the life of the application and offers
// them to every view through the scope, applies the light or dark theme as the system
// appearance says, and holds the session gate. The settings are read at start and whenever
// the application becomes active again.
class MacosKestrelApp : public QWidget {
    Q_OBJECT
public:
    explicit MacosKestrelApp(ServerSettings settings,
                             std::unique_ptr<SessionService> sessionService = nullptr,
                             QWidget* parent = nullptr);
    ~MacosKestrelApp() override;

    // The least width of the window's content on any screen; a view that needs more (the
    // workspace with its sidebar) raises it while it is shown.
    static constexpr int leastWidth = 420;

    MacosAccessibilitySettings& accessibilitySettings() { return *settings_; }
    MacosSessionGate& gate() { return *gate_; }
    ThemeController* theme() const { return theme_; }

    QSize minimumSizeHint() const override;

private:
    void onApplicationStateChanged(Qt::ApplicationState state);

    MacosAccessibilitySettings* settings_;
    ThemeController* theme_ = nullptr;
    MacosAccessibilityScope* scope_;
    MacosSessionGate* gate_;
};
