#pragma once

#include <QObject>
#include <QPalette>

class QApplication;

// The application's two themes as palettes: the light one with the accent blue 0xFF1B5FEE
// on the canvas 0xFFF5F5F7, the dark one with 0xFF72A2FF on 0xFF1C1C1E. The text, base and
// button roles carry the product's palette so that standard controls match the components.
QPalette lightPalette();
QPalette darkPalette();

// Whether the system appearance is dark now: KESTREL_APPEARANCE=dark|light when set (tests,
// screenshots), otherwise the lightness of the platform's own window colour. Reading the
// platform palette briefly restores it on the application when a palette of ours is in
// force, so call this only from ThemeController or before a theme has been applied.
bool systemAppearanceIsDark();

// Applies the theme matching the system appearance to the application, and again whenever
// the platform announces a theme change or something replaces the application's palette. Components
// read their colours when they paint or on PaletteChange, so a switch re-colours the whole window
// live.
class ThemeController : public QObject {
    Q_OBJECT

public:
    // Applies the matching palette at once.
    explicit ThemeController(QApplication* application, QObject* parent = nullptr);
    ~ThemeController() override;

    bool dark() const { return dark_; }

    // Reads the system appearance again and applies the matching palette if it differs.
    void update();

signals:
    void appearanceChanged(bool dark);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply(bool dark);
    bool ownPaletteInForce() const;

    QApplication* application_;
    bool dark_ = false;
    bool applying_ = false;
    bool updateScheduled_ = false;
};
