/*
 * Builds the light and dark application palettes and keeps the one that matches the system
 * appearance applied. ThemeController filters the application's events. A ThemeChange, or an
 * application palette change that left its own palette out of force, queues one update, which
 * reads the appearance again and re-applies. The applying_ and updateScheduled_ flags are shared
 * by apply, update and eventFilter, so palette changes the controller makes itself never start
 * another reading.
 */
#include "macos/style/theme.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

namespace {

struct ThemeColors {
    QRgb canvas;
    QRgb surface;
    QRgb surfaceAlt;
    QRgb textPrimary;
    QRgb textSecondary;
    QRgb textDisabled;
    QRgb primary;
    QRgb onPrimary;
    QRgb light;
    QRgb mid;
    QRgb dark;
};

QPalette buildPalette(const ThemeColors& c) {
    QPalette palette;
    const auto set = [&palette](QPalette::ColorRole role, QRgb value) {
        palette.setColor(QPalette::All, role, QColor::fromRgba(value));
    };
    set(QPalette::Window, c.canvas);
    set(QPalette::WindowText, c.textPrimary);
    set(QPalette::Base, c.surface);
    set(QPalette::AlternateBase, c.surfaceAlt);
    set(QPalette::ToolTipBase, c.surface);
    set(QPalette::ToolTipText, c.textPrimary);
    set(QPalette::PlaceholderText, c.textSecondary);
    set(QPalette::Text, c.textPrimary);
    set(QPalette::Button, c.surface);
    set(QPalette::ButtonText, c.textPrimary);
    set(QPalette::BrightText, 0xFFFFFFFF);
    set(QPalette::Light, c.light);
    set(QPalette::Midlight, c.surfaceAlt);
    set(QPalette::Mid, c.mid);
    set(QPalette::Dark, c.dark);
    set(QPalette::Shadow, 0xFF000000);
    set(QPalette::Highlight, c.primary);
    set(QPalette::HighlightedText, c.onPrimary);
    set(QPalette::Link, c.primary);
    set(QPalette::LinkVisited, c.primary);
    // These run after the All-group sets so that disabled text and highlight keep their own
    // colours instead of being overwritten.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, QColor::fromRgba(c.textDisabled));
    }
    palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor::fromRgba(c.mid));
    return palette;
}

bool paletteIsDark(const QPalette& palette) {
    return palette.color(QPalette::Window).lightness() < 128;
}

} // namespace

QPalette lightPalette() {
    // Built on the first call and reused. ownPaletteInForce compares the application palette
    // against this same value.
    static const QPalette palette = buildPalette({
        .canvas = 0xFFF5F5F7,
        .surface = 0xFFFFFFFF,
        .surfaceAlt = 0xFFF0F0F3,
        .textPrimary = 0xFF1D1D1F,
        .textSecondary = 0xFF6E6E73,
        .textDisabled = 0xFFAEAEB2,
        .primary = 0xFF1B5FEE,
        .onPrimary = 0xFFFFFFFF,
        .light = 0xFFFFFFFF,
        .mid = 0xFFC7C7CC,
        .dark = 0xFF8E8E93,
    });
    return palette;
}

QPalette darkPalette() {
    static const QPalette palette = buildPalette({
        .canvas = 0xFF1C1C1E,
        .surface = 0xFF2C2C2E,
        .surfaceAlt = 0xFF3A3A3C,
        .textPrimary = 0xFFF5F5F7,
        .textSecondary = 0xFF98989D,
        .textDisabled = 0xFF636366,
        .primary = 0xFF72A2FF,
        .onPrimary = 0xFF1C1C1E,
        .light = 0xFF48484A,
        .mid = 0xFF545458,
        .dark = 0xFF101012,
    });
    return palette;
}

bool systemAppearanceIsDark() {
    // The value is trimmed and lower-cased, so " Dark " forces dark. Any other value falls back to
    // the platform.
    const QString forced = qEnvironmentVariable("KESTREL_APPEARANCE").trimmed().toLower();
    if (forced == u"dark") {
        return true;
    }
    if (forced == u"light") {
        return false;
    }
    // Without AA_SetPalette no application palette has been set, so the current one is the
    // platform's and can be read directly.
    if (!QCoreApplication::testAttribute(Qt::AA_SetPalette)) {
        return paletteIsDark(QGuiApplication::palette());
    }
    // Qt 6.4 tells the system appearance only through the platform's palette, which a
    // palette of our own hides: an empty palette lets the platform's show through for the
    // moment of the reading, then ours is put back.
    const QPalette own = QGuiApplication::palette();
    // Each setPalette call here sends ApplicationPaletteChange. update raises applying_ around
    // this function so the filter ignores both.
    QGuiApplication::setPalette(QPalette());
    const bool dark = paletteIsDark(QGuiApplication::palette());
    QGuiApplication::setPalette(own);
    return dark;
}

ThemeController::ThemeController(QApplication* application, QObject* parent)
    : QObject(parent), application_(application) {
    // The palette is applied before the filter is installed, so this first change never reaches
    // eventFilter.
    apply(systemAppearanceIsDark());
    application_->installEventFilter(this);
}

ThemeController::~ThemeController() {
    if (application_) {
        application_->removeEventFilter(this);
    }
}

void ThemeController::update() {
    // Cleared first so that announcements arriving after this reading can schedule the next one.
    updateScheduled_ = false;
    applying_ = true;
    const bool dark = systemAppearanceIsDark();
    applying_ = false;
    const bool changed = dark != dark_;
    // Re-applies even when the appearance is unchanged if the application palette is no longer the
    // controller's. appearanceChanged is emitted only on a real switch.
    if (changed || !ownPaletteInForce()) {
        apply(dark);
    }
    if (changed) {
        emit appearanceChanged(dark);
    }
}

bool ThemeController::ownPaletteInForce() const {
    // Compares against the cached palette for the current dark_, so any other palette in force,
    // even the other theme's, gives false.
    return QGuiApplication::palette() == (dark_ ? darkPalette() : lightPalette());
}

void ThemeController::apply(bool dark) {
    applying_ = true;
    dark_ = dark;
    QApplication::setPalette(dark ? darkPalette() : lightPalette());
    applying_ = false;
}

bool ThemeController::eventFilter(QObject* watched, QEvent* event) {
    // Every branch returns the base result, so events are watched but never consumed.
    if (applying_ || updateScheduled_) {
        return QObject::eventFilter(watched, event);
    }
    // The platform announces an appearance change to every window; a palette change matters
    // only when it replaced ours (our own changes, reading the platform's palette included,
    // leave ours in force and must not start another reading).
    const auto type = event->type();
    const bool themeChanged = type == QEvent::ThemeChange;
    const bool paletteReplaced =
        type == QEvent::ApplicationPaletteChange && watched == application_ && !ownPaletteInForce();
    if (themeChanged || paletteReplaced) {
        // Read the appearance once, after every window has been told.
        updateScheduled_ = true;
        // A zero-delay timer runs update after the current dispatch, so the many per-window
        // ThemeChange events collapse into one reading. Tied to this, it is dropped if the
        // controller is destroyed first.
        QTimer::singleShot(0, this, &ThemeController::update);
    }
    return QObject::eventFilter(watched, event);
}
