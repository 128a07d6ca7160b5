#pragma once

#include "platform/method_channel.h"

#include <QVariant>

#include <optional>

// The host side of the accessibility channel as a test controls it: answers the two flags it
// holds, or a reply of the test's own shape, or an error; and counts the calls.
struct AccessibilityHost {
    MethodChannelRegistry registry;
    bool reduceMotion = false;
    bool reduceTransparency = false;
    // When set, answered instead of the flags (a reply of any shape).
    std::optional<QVariant> reply;
    bool answerError = false;
    int calls = 0;

    AccessibilityHost();
};
