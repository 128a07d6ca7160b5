#pragma once

#include "platform/method_channel.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QWidget>

// The two accessibility display settings of the system as the host reports them. Both are
// false until a refresh reads something else; listeners hear `changed` once per refresh that
// changed at least one of them.
class MacosAccessibilitySettings : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool reduceTransparency READ reduceTransparency NOTIFY changed)
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY changed)

public:
    // Asks the host over the process's shared channel registry.
    explicit MacosAccessibilitySettings(QObject* parent = nullptr);
    explicit MacosAccessibilitySettings(MethodChannelRegistry& registry, QObject* parent = nullptr);

    bool reduceTransparency() const { return reduceTransparency_; }
    bool reduceMotion() const { return reduceMotion_; }

    // Asks the host for both settings. A flag becomes true only for a boolean true in the
    // reply. A host without a handler, or one answering with an error, leaves both flags as
    // they were, quietly.
    QCoro::Task<> refresh();

signals:
    void changed();

private:
    MethodChannelRegistry* registry_;
    bool reduceTransparency_ = false;
    bool reduceMotion_ = false;
};

// Carries one MacosAccessibilitySettings down the widget tree: every widget below it finds
// the settings with `of`. The root view puts one above everything else. Widgets that depend
// on the flags connect to the settings' `changed` signal.
class MacosAccessibilityScope : public QWidget {
    Q_OBJECT

public:
    // The settings must outlive the scope.
    explicit MacosAccessibilityScope(MacosAccessibilitySettings* settings,
                                     QWidget* parent = nullptr);

    MacosAccessibilitySettings* settings() const { return settings_; }

    // The settings of the nearest scope enclosing the widget (the widget itself included).
    // Asking from outside any scope is a programming error: it asserts in debug builds and
    // answers settings with both flags false otherwise.
    static MacosAccessibilitySettings& of(const QWidget* widget);

private:
    MacosAccessibilitySettings* settings_;
};

// True when animations must be immediate for this widget: the scope's reduceMotion, or the
// platform's own setting to disable animations.
bool motionReduced(const QWidget* widget);
