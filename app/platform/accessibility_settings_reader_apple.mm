#include "platform/accessibility_settings_reader.h"

#import <AppKit/AppKit.h>

// The system's display settings as System Settings > Accessibility > Display shows them,
// read from the shared workspace at the moment of each call.
SystemAccessibilitySettings readDesktopAccessibilitySettings() {
    SystemAccessibilitySettings settings;
    @autoreleasepool {
        NSWorkspace* workspace = [NSWorkspace sharedWorkspace];
        settings.reduceTransparency = [workspace accessibilityDisplayShouldReduceTransparency];
        settings.reduceMotion = [workspace accessibilityDisplayShouldReduceMotion];
    }
    return settings;
}
