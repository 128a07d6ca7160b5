/*
 * Builds the root widget: the accessibility settings, a theme controller when the core application
 * is a QApplication, a scope filling the window, and the session gate laid out inside the scope. A
 * settings change repaints every descendant widget, and the settings are read at construction and
 * again each time the application becomes active.
 */
#include "macos/kestrel_app.h"

#include "macos/session_gate.h"
#include "macos/style/accessibility_settings.h"
#include "macos/style/theme.h"

#include <QApplication>
#include <QBoxLayout>

MacosKestrelApp::MacosKestrelApp(ServerSettings settings,
                                 std::unique_ptr<SessionService> sessionService, QWidget* parent)
    : QWidget(parent) {
    setWindowTitle(QStringLiteral("Kestrel"));
    settings_ = new MacosAccessibilitySettings(this);
    // Under a plain QCoreApplication no controller is made and theme() returns nullptr.
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        theme_ = new ThemeController(application, this);
    }

    scope_ = new MacosAccessibilityScope(settings_, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scope_);

    // The gate is parented to the scope, not to this widget.
    gate_ = new MacosSessionGate(std::move(settings), std::move(sessionService), scope_);
    auto* scopeLayout = new QVBoxLayout(scope_);
    scopeLayout->setContentsMargins(0, 0, 0, 0);
    scopeLayout->addWidget(gate_);

    // Views read the flags when they animate or paint; a change repaints what is shown.
    connect(settings_, &MacosAccessibilitySettings::changed, this, [this] {
        const auto all = findChildren<QWidget*>();
        for (QWidget* widget : all) {
            widget->update();
        }
    });
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            &MacosKestrelApp::onApplicationStateChanged);
    // The first read comes after the connection, so any change it reports already reaches the
    // repaint handler.
    settings_->refresh();
}

MacosKestrelApp::~MacosKestrelApp() {
    // Dropping the qApp connection first keeps a state change from reaching
    // onApplicationStateChanged during teardown.
    disconnect(qApp, nullptr, this, nullptr);
    // The gate and its views go before the settings they read.
    delete gate_;
}

QSize MacosKestrelApp::minimumSizeHint() const {
    // Only the width is raised, to at least 420; the height stays whatever the layout asks for.
    return QWidget::minimumSizeHint().expandedTo(QSize(leastWidth, 0));
}

void MacosKestrelApp::onApplicationStateChanged(Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive) {
        settings_->refresh();
    }
}
